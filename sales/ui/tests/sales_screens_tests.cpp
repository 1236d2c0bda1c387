// The sales list and the entry screen driven as a user drives them, on a real company database: each
// modal screen is handed to a script instead of its event loop.
#include "core/db/database.h"
#include "core/excel/desktop_opener.h"
#include "core/excel/workbook_reader.h"
#include "core/report/document.h"
#include "core/report/report_project.h"
#include "core/report/ui/report_preview_dialog.h"
#include "core/rules/stamp_duty.h"
#include "core/testing/db_fixture.h"
#include "core/testing/pdf_text.h"
#include "core/testing/scripted_interaction.h"
#include "core/testing/test_company.h"
#include "core/testing/ui/typing.h"
#include "masterdata/ui/articles.h"
#include "masterdata/ui/clients.h"
#include "masterdata/ui/comptes.h"
#include "masterdata/ui/reference_list.h"
#include "sales/sales_kind.h"
#include "sales/ui/edit_vente.h"
#include "sales/ui/line_delegates.h"
#include "sales/ui/liste_ventes.h"
#include "sales/ui/sale_lines.h"
#include "sales/ui/sales_commands.h"
#include "sales_ui_company.h"
#include "screen_input.h"
#include "ui_common/file_choice.h"
#include "ui_common/filter_row.h"
#include "ui_common/lookup_box.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::sales::ui::test;
using namespace vorta::sales;
using namespace vorta::sales::ui;
using namespace vorta::widgets;
using vorta::sales::ui::test::SalesUiCompany;
using vorta::test::typeInto;

namespace {

// Messages are compared as whole strings, so this must match what the screens say letter for
// letter, spelling included.
const QString kNoRights = QStringLiteral("Vous n'avez pas les autorisatins nécessaires");
constexpr qint64 kCement = vorta::test::company::kCement;

Money m(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// One line to type in the entry screen: the article is picked by its id, while the quantity stays
// text because it goes through the cell's editor as typed input.
struct LineInput
{
    qint64 article;
    const char* quantity;
};

// Gives each test its own company and replaces the modal loop by scripts. A menu command opens the
// list, which runs listScript; a click on "Ajouter" or "Modifier" there opens the entry, which
// runs entryScript, nested inside the first. Both scripts have ended by the time runMenuCommand
// returns, and the tests then read the database.
class SalesScreens : public ::testing::Test
{
protected:
    // The stock mode is read here, so a derived fixture has to set it in its constructor; after
    // this call the company already exists in the other mode.
    void SetUp() override
    {
        company = std::make_unique<SalesUiCompany>(vorta::test::currentTestName(), mode);
        // Chooses the script by the type of the dialog. The scripts are looked up when a dialog
        // opens, not when this is installed, so a test may assign or replace them at any time
        // before the command. A dialog without a script is left at once with its own result, or
        // rejected if its type is unknown here.
        company->run = [this](QDialog& d) -> int {
            if (auto* l = qobject_cast<TLISTE_VENTES*>(&d)) {
                ++listsShown;
                if (listScript)
                    listScript(*l);
                return l->result();
            }
            if (auto* e = qobject_cast<TEDIT_VENTE*>(&d)) {
                if (entryScript)
                    entryScript(*e);
                return e->result();
            }
            if (otherScript)
                return otherScript(d);
            return QDialog::Rejected;
        };
    }
    // Destroys the company at the end of the test body's run, while the fixture's other members,
    // to which the run callback refers through this, still exist.
    void TearDown() override { company.reset(); }

    TDM& dm() { return company->dm(); }
    ScriptedInteraction& ui() { return company->ui; }
    // Reads through the company's own working transaction, so rows the entry screen has stored but
    // not committed are counted too.
    QVariant value(const QString& sql, const QVariantMap& params = {}) { return company->value(sql, params); }
    // What the user was told, without the question that follows each line.
    QStringList told() const
    {
        // Works on a copy, so the complete list of messages stays available to tests that count
        // the questions themselves.
        QStringList out = company->ui.messages;
        out.removeAll(QString::fromUtf8(widgets::entry_texts::kAddLine));
        return out;
    }

    // Fills the entry screen as a user does: date, customer, then each line (article picked in the list,
    // quantity typed, Enter in the VAT column answering whether another line follows), then "Valider".
    void enterDocument(TEDIT_VENTE& e, std::optional<QDate> date, std::optional<qint64> customer,
                       const QList<LineInput>& lines, bool save = true)
    {
        // The screen is not run by a modal loop here, so its opening and focus handlers are called
        // by hand, in the order a user would trigger them. An ASSERT that fails in this helper
        // leaves the helper only; the calling script goes on.
        e.FormShow();
        // Without a date or a customer the step is skipped altogether, which leaves the values the
        // screen proposes by itself, as a counter sale needs.
        if (date) {
            typeInto(e.date_fact, date->toString("dd/MM/yyyy"));
            e.DATE_FACTExit();
        }
        if (customer) {
            choose(e.CODE_CLIENT, *customer);
            EXPECT_TRUE(e.CLIENTExit());
        }
        // Entering the grid is refused while the header is not acceptable, and the messages then
        // say why; no line can be typed before this succeeds.
        ASSERT_TRUE(e.cxGrid1Enter()) << ui().messages.join(" | ").toStdString();
        for (int i = 0; i < lines.size(); ++i) {
            ASSERT_TRUE(e.pickArticle("DETAIL_VENTEREF", listRowOf(dm(), lines[i].article)));
            ASSERT_TRUE(setCell(e, "QUANTITE", QString::fromLatin1(lines[i].quantity)));
            // Moving from the quantity to the price is the moment the quantity is checked against
            // the stock.
            e.DETAIL_VENTEFocusedItemChanged("QUANTITE", "P_U_A_REM");
            // The answer is queued before the key that asks the question. It is yes for each line
            // but the last: with two lines the answers are yes, then no, so no empty line is left
            // behind.
            ui().confirmAnswers << (i + 1 < lines.size());
            EXPECT_TRUE(e.DETAIL_VENTEEditKeyDown("TAUX_TVA", Qt::Key_Return));
        }
        ASSERT_TRUE(e.cxGrid1Exit());
        // With save set to false the screen stays open with its lines stored, for tests that go on
        // working in it before "Valider".
        if (save)
            e.validerClick();
    }

    // Average cost unless a derived fixture says otherwise before SetUp runs.
    stock::StockMode mode = stock::StockMode::AverageCost;
    std::unique_ptr<SalesUiCompany> company;
    std::function<void(TLISTE_VENTES&)> listScript;
    std::function<void(TEDIT_VENTE&)> entryScript;
    // The other screens the entry opens (the master-data lists of its "+").
    std::function<int(QDialog&)> otherScript;
    // Counts the sales lists opened by the run callback, which shows whether a refused command
    // stopped before its screen.
    int listsShown = 0;
};

} // namespace

TEST_F(SalesScreens, AnInvoiceAtTwoVatRatesIsNumberedTotalledAndListed)
{
    QString footer;
    QString numberShown;
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        EXPECT_EQ(l.Label1->text(), "Liste Factures de ventes");
        EXPECT_TRUE(l.AJOUTER->isEnabled());
        // The entry screen opens, runs its script and closes within this call, so the list can be
        // checked for the new document right after it.
        l.AJOUTERClick();
        data::Dataset& h = l.list().documents();
        ASSERT_EQ(h.recordCount(), 1);
        numberShown = l.VENTES->model()->index(0, l.documentColumn("NUM_PIECE")).data().toString();
        footer = l.VENTESFooter->text();
        // The signal is counted because the list is not in a modal loop: a closed dialog would
        // otherwise leave no trace that Escape reached it.
        QSignalSpy closed(&l, &QDialog::rejected);
        QTest::keyClick(&l, Qt::Key_Escape); // closes the list as "Fermer" does
        EXPECT_EQ(closed.count(), 1);
    };
    entryScript = [&](TEDIT_VENTE& e) {
        EXPECT_EQ(e.windowTitle(), "Edition facture de vente");
        EXPECT_EQ(e.numLabel->text(), "N° Facture");
        // 3 carreaux at 1 000.00 (19 %) and 4 bags of cement at 750.00 (9 %).
        enterDocument(e, QDate(2026, 3, 18), 1, {{1, "3"}, {kCement, "4"}});
        EXPECT_EQ(e.result(), QDialog::Accepted) << ui().messages.join(" | ").toStdString();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    ASSERT_EQ(listsShown, 1);
    EXPECT_TRUE(told().isEmpty()) << told().join(" | ").toStdString();
    // The question comes once after each of the two lines, including the last one, where the
    // answer is no.
    EXPECT_EQ(ui().messages.count("Ajouter une nouvelle ligne?"), 2);

    db::Query q(dm().TR_VORTA,
                "SELECT NUM_PIECE, DATE_PIECE, ID_CLIENT, DENOMINATION, TOTAL_HT, TOTAL_TVA, "
                "TOTAL_TTC, TIMBRE, TOTAL_FACTURE, LOCKED, UTILISATEUR FROM ENTETE_SORTIES WHERE "
                "NATURE_SORTIE = 1");
    q.open();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.fieldValue("NUM_PIECE").toString(), "00001");
    EXPECT_EQ(q.fieldValue("DATE_PIECE").toDate(), QDate(2026, 3, 18));
    EXPECT_EQ(q.fieldValue("ID_CLIENT").toInt(), 1);
    EXPECT_EQ(q.fieldValue("DENOMINATION").toString(), "SARL El Nour");
    EXPECT_EQ(money(q.fieldValue("TOTAL_HT")), "6000.00");
    EXPECT_EQ(money(q.fieldValue("TOTAL_TVA")), "840.00");
    EXPECT_EQ(money(q.fieldValue("TOTAL_TTC")), "6840.00");
    EXPECT_EQ(money(q.fieldValue("TIMBRE")), "68.40"); // 1 % of the TTC, cash payment
    EXPECT_EQ(money(q.fieldValue("TOTAL_FACTURE")), "6908.40");
    // Saving a document locks it; other tests have to clear this flag before "Modifier" can open
    // it again.
    EXPECT_EQ(q.fieldValue("LOCKED").toInt(), 1);
    EXPECT_EQ(q.fieldValue("UTILISATEUR").toString(), "caisse");
    EXPECT_FALSE(q.next());

    // The VAT by rate, as the footer of the entry screen and the printed invoice show it.
    db::Query vat(dm().TR_VORTA,
                  "SELECT TAUX_TVA, SUM(HT), SUM(TVA), COUNT(*) FROM SORTIES GROUP BY TAUX_TVA "
                  "ORDER BY TAUX_TVA");
    vat.open();
    // The groups come sorted by rate, so the 9 % row is read first and the 19 % row second.
    ASSERT_TRUE(vat.next());
    EXPECT_EQ(money(vat.value(0)), "9.00");
    EXPECT_EQ(money(vat.value(1)), "3000.00");
    EXPECT_EQ(money(vat.value(2)), "270.00");
    ASSERT_TRUE(vat.next());
    EXPECT_EQ(money(vat.value(0)), "19.00");
    EXPECT_EQ(money(vat.value(1)), "3000.00");
    EXPECT_EQ(money(vat.value(2)), "570.00");
    EXPECT_FALSE(vat.next());

    EXPECT_EQ(numberShown, "00001");
    EXPECT_TRUE(footer.startsWith("Nombre de facture = 1")) << footer.toStdString();
    EXPECT_TRUE(footer.contains("NET A PAYER : 6 908.40")) << footer.toStdString();
}

// A counter sale whose payment mode, account and depot are not chosen yet: each list it opens after
// its message stands on the column that message asks to tick, not on a new row.
TEST_F(SalesScreens, ACounterSaleWithoutItsModeAccountOrDepotOpensEachListOnTheColumnToTick)
{
    // Removes the default payment mode, account and depot of counter sales, so the entry has
    // nothing to propose and has to send the user to the lists.
    company->exec("UPDATE REGLEMENTS SET REG_V_C = 0");
    company->exec("UPDATE COMPTES_TRESORIE SET REG_V_C = 0");
    company->exec("UPDATE MAGAZINS SET VAC = 0");
    // Commits the prepared rows while keeping the transaction open for the datasets that work in
    // it.
    dm().TR_VORTA.commitRetaining();
    // The treasury accounts' list is opened under its own rights row: the cashier is given it.
    db::executeSql(dm().T_GEST_DOS,
                   "INSERT INTO ROLES (ID_ROLE, ID_USER, ID_TABLE, OUVRIR, AJOUTER, MODIFIER, SUPPRIMER, "
                   "IMPRIMER) VALUES (101, :U, 24, 1, 1, 1, 1, 1)",
                   {{"U", SalesUiCompany::kCashier}});
    // Logs in again once the new rights row is written, so the session runs with it.
    company->loginAs(SalesUiCompany::kCashier);
    QStringList opened;
    // A copy of the fixture's handler, taken before company->run is replaced. The new handler
    // passes on to it whatever is not a reference list; calling company->run itself would recurse.
    const auto entries = company->run;
    company->run = [&, entries](QDialog& d) -> int {
        auto* list = qobject_cast<masterdata::ui::ReferenceListScreen*>(&d);
        if (!list)
            return entries(d);
        // The list is really shown and its events processed, because the current cell, which this
        // test is about, is set as part of the opening.
        list->show();
        QApplication::setActiveWindow(list);
        QApplication::processEvents();
        const QModelIndex at = list->cxGrid1->currentIndex();
        const QString name = QString::fromLatin1(list->metaObject()->className()).section("::", -1);
        // Records the class name without its namespaces and the field of the current column, for
        // instance "TMAGAZINS:VAC"; an empty field would mean that no cell is current.
        opened << name + ":" +
                      (at.isValid() ? list->cxGrid1->columnsModel()->column(at.column()).field : QString());
        // Browse means that the list stands on an existing row. On a new row the dataset would be
        // in Insert.
        EXPECT_EQ(list->dataset().state(), data::DatasetState::Browse) << name.toStdString();
        list->cxLabel1Click();
        return list->result();
    };
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        l.AJOUTERClick();
        l.cxButton4Click();
    };
    entryScript = [&](TEDIT_VENTE& e) { e.annulerClick(); };
    ASSERT_TRUE(company->runMenuCommand("icketsdecaisse1Click"));
    // The cashier may not open the payment modes (their rights row): the account and depot lists open.
    EXPECT_TRUE(ui().messages.contains(QStringLiteral("Vous n'avez pas les autorisatins nécessaires")))
        << ui().messages.join(" | ").toStdString();
    // Two lists, not three: the payment modes are refused to this user, and the entry carries on
    // to the account and the depot all the same.
    EXPECT_EQ(opened, (QStringList{"TCOMPTES:REG_V_C", "TMAGAZINS:VAC"}));
    EXPECT_TRUE(ui().messages.contains(QString::fromUtf8(vorta::sales::entry_texts::kNoCounterDepot)));
}

// Two tiles at 1 000.00 make 2 380.00 with 19 % of VAT; 1 % of stamp duty adds 23.80, which gives
// 2 403.80. The header's collected amount and the single payment row must both carry that sum.
TEST_F(SalesScreens, ACounterSaleTakesTheCounterCustomerAndIsSettledInFull)
{
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        EXPECT_EQ(l.Label1->text(), "Reçu de caisse");
        l.AJOUTERClick();
        l.cxButton4Click();
    };
    entryScript = [&](TEDIT_VENTE& e) {
        EXPECT_EQ(e.windowTitle(), "Edition Vente au comptoire");
        EXPECT_EQ(e.numLabel->text(), "N° B.L.");
        // The entry is not shown at this point, so isVisible() would be false for each of its
        // widgets. isVisibleTo tells whether this box has been hidden within its window.
        EXPECT_FALSE(e.reglee->isVisibleTo(&e));
        // Neither date nor customer is given: the sale must come up with today's date and the
        // counter customer on its own.
        enterDocument(e, std::nullopt, std::nullopt, {{1, "2"}});
    };
    ASSERT_TRUE(company->runMenuCommand("icketsdecaisse1Click"));
    EXPECT_TRUE(told().isEmpty()) << told().join(" | ").toStdString();

    db::Query h(dm().TR_VORTA,
                "SELECT E.ID_ENT_SORT, E.NUM_PIECE, E.DATE_PIECE, C.CODE, E.REGLEE, E.ENCAISSE, "
                "E.TOTAL_TTC, E.TIMBRE, E.TOTAL_FACTURE FROM ENTETE_SORTIES E JOIN CLIENTS C ON "
                "C.ID_CLIENT = E.ID_CLIENT WHERE E.NATURE_SORTIE = 3");
    h.open();
    ASSERT_TRUE(h.next());
    const QVariant id = h.fieldValue("ID_ENT_SORT");
    EXPECT_EQ(h.fieldValue("NUM_PIECE").toString(), "00001");
    EXPECT_EQ(h.fieldValue("DATE_PIECE").toDate(), QDate(2026, 3, 20)); // today
    EXPECT_EQ(h.fieldValue("CODE").toString(), "C0000");
    EXPECT_EQ(h.fieldValue("REGLEE").toInt(), 1);
    EXPECT_EQ(money(h.fieldValue("TOTAL_TTC")), "2380.00");
    EXPECT_EQ(money(h.fieldValue("TIMBRE")), "23.80");
    EXPECT_EQ(money(h.fieldValue("TOTAL_FACTURE")), "2403.80");
    EXPECT_EQ(money(h.fieldValue("ENCAISSE")), "2403.80");

    db::Query r(dm().TR_VORTA, "SELECT TYPE_REGT, MONTANT, ETAT, DENOMINATION, ID_CPTE, DATE_REGT, LOCKED, "
                               "LIBELLE FROM REGL_TIERS WHERE ID_ENTET_PIECE = :ID");
    // The payment is found through the id of the document it settles, read from the header above.
    r.bind("ID", id);
    r.open();
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.fieldValue("TYPE_REGT").toInt(), 1);
    EXPECT_EQ(money(r.fieldValue("MONTANT")), "2403.80");
    EXPECT_EQ(r.fieldValue("ETAT").toString(), "OK");
    EXPECT_EQ(r.fieldValue("DENOMINATION").toString(), "VENTES AU COMPTOIRE");
    EXPECT_EQ(r.fieldValue("ID_CPTE").toInt(), 1);
    EXPECT_EQ(r.fieldValue("DATE_REGT").toDate(), QDate(2026, 3, 20));
    EXPECT_TRUE(r.fieldValue("LIBELLE").toString().endsWith("REF N° 00001"))
        << r.fieldValue("LIBELLE").toString().toStdString();
    // A single payment row: the settlement made on saving must not be stored twice.
    EXPECT_FALSE(r.next());
    // The counter customer exists once.
    EXPECT_EQ(value("SELECT COUNT(*) FROM CLIENTS WHERE CODE = 'C0000'").toInt(), 1);
}

// Two bounds are tried on the date. Being earlier than the last invoice of the kind gives a
// warning and the date is kept; being outside the company's year is refused and the focus goes
// back to the box.
TEST_F(SalesScreens, ASecondInvoiceDatedBeforeTheLastOneWarnsAndMayBeCancelled)
{
    int entries = 0;
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        l.AJOUTERClick();
        l.AJOUTERClick();
        l.cxButton4Click();
    };
    entryScript = [&](TEDIT_VENTE& e) {
        ++entries;
        // The first entry stores the invoice of 18 March that the second one is compared with.
        if (entries == 1) {
            enterDocument(e, QDate(2026, 3, 18), 1, {{1, "1"}});
            return;
        }
        e.FormShow();
        // The new document starts on the last date of the kind.
        EXPECT_EQ(e.date_fact->text(), "18/03/2026");
        ui().messages.clear();
        typeInto(e.date_fact, "10/03/2026");
        EXPECT_TRUE(e.DATE_FACTExit()); // a warning: the date stays
        EXPECT_EQ(ui().messages,
                  QStringList{
                      "Vous allez ajouter une facture à une date anterieur à celle de la dernière facture"});
        ui().messages.clear();
        typeInto(e.date_fact, "10/03/2025");
        // False means that the box may not be left. The date is in March 2025 while the company's
        // year is 2026.
        EXPECT_FALSE(e.DATE_FACTExit());
        EXPECT_EQ(ui().messages, QStringList{"Date hors exercice"});
        EXPECT_EQ(e.refocused(), e.date_fact);
        e.annulerClick();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    EXPECT_EQ(entries, 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_SORTIES").toInt(), 1);
    // The count stays at one line: the second entry was cancelled and left neither header nor
    // line.
    EXPECT_EQ(value("SELECT COUNT(*) FROM SORTIES").toInt(), 1);
}

// The cement has 10 bags in stock. Quantities of 15 and later 12 must be refused on each way out
// of the cell or the grid, while 8 is accepted: 6 000.00 before tax, 6 540.00 with 9 % of VAT,
// hence a stamp duty of 65.40.
TEST_F(SalesScreens, ALineOverTheStockIsRefusedWhicheverKeyTheUserPresses)
{
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        l.AJOUTERClick();
        l.cxButton4Click();
    };
    entryScript = [&](TEDIT_VENTE& e) {
        e.FormShow();
        choose(e.CODE_CLIENT, 1);
        e.CLIENTExit();
        ASSERT_TRUE(e.cxGrid1Enter());
        ASSERT_TRUE(e.pickArticle("DETAIL_VENTEREF", listRowOf(dm(), kCement))); // 10 bags in stock
        ASSERT_TRUE(setCell(e, "QUANTITE", "15"));
        ui().messages.clear();
        e.DETAIL_VENTEFocusedItemChanged("QUANTITE", "P_U_A_REM");
        EXPECT_EQ(ui().messages, QStringList{"Quantité insuffisante en stock"});

        // Space in the quantity shows the totals only of a line the stock can supply.
        ui().messages.clear();
        EXPECT_TRUE(e.DETAIL_VENTEEditKeyDown("QUANTITE", Qt::Key_Space));
        EXPECT_EQ(ui().messages, QStringList{"Quantité insuffisante en stock"});
        // The refused line is still being typed: it has not been posted, so the table is empty and
        // the totals of the header have not moved.
        EXPECT_EQ(dm().SORTIES().state(), data::DatasetState::Insert);
        EXPECT_EQ(value("SELECT COUNT(*) FROM SORTIES").toInt(), 0);
        EXPECT_EQ(money(dm().ENTET_SORTIES().field("TOTAL_HT").value()), "0.00");

        ASSERT_TRUE(setCell(e, "QUANTITE", "8"));
        ui().messages.clear();
        EXPECT_TRUE(e.DETAIL_VENTEEditKeyDown("QUANTITE", Qt::Key_Space));
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join(" | ").toStdString();
        // Space has stored the line, as the totals are computed from stored lines; the dataset
        // then goes back to Edit so that the user can continue on the same row.
        EXPECT_EQ(value("SELECT QUANTITE FROM SORTIES").toDouble(), 8.0);
        EXPECT_EQ(dm().SORTIES().state(), data::DatasetState::Edit); // back in edit, as after Space
        EXPECT_EQ(money(dm().ENTET_SORTIES().field("TOTAL_HT").value()), "6000.00");
        EXPECT_EQ(money(dm().ENTET_SORTIES().field("TIMBRE").value()), "65.40");
        EXPECT_EQ(e.total("TIMBRE")->text(), "65.40");

        // The line edited back over the stock is refused again when the grid is left.
        ASSERT_TRUE(setCell(e, "QUANTITE", "12"));
        ui().messages.clear();
        // Leaving the grid is refused as a whole, and the stored row keeps the last accepted
        // quantity of 8.
        EXPECT_FALSE(e.cxGrid1Exit());
        EXPECT_EQ(ui().messages, QStringList{"Quantité insuffisante en stock"});
        EXPECT_EQ(value("SELECT QUANTITE FROM SORTIES").toDouble(), 8.0);
        e.annulerClick();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    // "Annuler" takes back what had already been written in the entry's transaction, the header as
    // well as the line of 8 bags.
    EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_SORTIES").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM SORTIES").toInt(), 0);
}

// A master-data list opened from an entry with a pending line saves through a transaction of its own:
// its "Valider", "Fermer" or "X" publish neither the line nor anything else the entry holds, the entry
// reads the new customer, article or treasury account at once, and the entry's "Annuler" takes the line back
// while the saved row stays.
TEST_F(SalesScreens, AListOpenedFromTheEntryLeavesItsPendingLinePending)
{
    // One round per master-data list. The table and the condition are put together into the query
    // that tells whether the list's own row has been committed.
    struct Case
    {
        const char* name;
        const char* table; // where the list saves
        const char* where; // the saved row
    } cases[] = {{"customers", "CLIENTS", "CODE = 'C0777'"},
                 {"articles", "ARTICLES", "REF = 'PLUS-1'"},
                 {"accounts", "COMPTES_TRESORIE", "NOM_CPTE = 'Banque du +'"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool customers = QLatin1String(c.name) == QLatin1String("customers");
        const bool articles = QLatin1String(c.name) == QLatin1String("articles");
        // A second connection to the same database. Rows still pending in the entry's transaction
        // stay invisible to it, which is what separates "stored" from "committed" in this test.
        db::Database other; // another workstation: sees only what is committed
        other.setParams(dm().VORTA.params());
        other.connect();
        // Opens a new transaction for each reading, so that it sees what has been committed up to
        // that moment and not the state of an earlier snapshot.
        auto committed = [&](const QString& sql) {
            db::Transaction tr(other);
            return db::selectValue(tr, sql).toInt();
        };
        const QString savedRow = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                                     .arg(QLatin1String(c.table), QLatin1String(c.where));
        bool listShown = false;
        // Plays the list that the entry opens. Each branch checks that it is the list expected in
        // this round, adds one row, saves it and looks at once through the second connection
        // whether the save was committed.
        otherScript = [&](QDialog& d) -> int {
            if (auto* l = qobject_cast<masterdata::ui::TCLIENTS*>(&d)) {
                listShown = customers;
                l->FormShow();
                l->AJOUTERClick();
                typeInto(l->box("CODE"), "C0777");
                typeInto(l->box("DENOMINATION"), QString::fromUtf8("Client ajouté par le +"));
                l->ValiderClick();
                EXPECT_EQ(committed(savedRow), 1) << "the list's own save is committed";
                l->fermerClick();
                return l->result();
            }
            if (auto* l = qobject_cast<masterdata::ui::TCOMPTES*>(&d)) {
                listShown = !customers && !articles;
                l->FormShow(); // on a new row, as "+" opens it
                ColumnsModel* m = l->cxGrid1->columnsModel();
                // The list opened from the entry already stands on a new row, so the cell is
                // written in the dataset's current record and no "Ajouter" is needed.
                const int row = l->dataset().recNo();
                EXPECT_TRUE(m->setData(m->index(row, m->columnOf("NOM_CPTE")), "Banque du +"));
                l->cxLabel1Click();
                EXPECT_EQ(committed(savedRow), 1) << "the list's own save is committed";
                return l->result();
            }
            if (auto* l = qobject_cast<masterdata::ui::TARTICLES*>(&d)) {
                listShown = articles;
                l->FormShow();
                l->AJOUTERClick();
                typeInto(l->box("REF"), "PLUS-1");
                typeInto(l->box("DESIGNATION"), QString::fromUtf8("Article ajouté par le +"));
                l->validerClick();
                EXPECT_EQ(committed(savedRow), 1) << "the list's own save is committed";
                l->fermerClick();
                return l->result();
            }
            return QDialog::Rejected;
        };
        listScript = [&](TLISTE_VENTES& l) {
            l.FormShow();
            l.AJOUTERClick();
            l.cxButton4Click();
        };
        entryScript = [&](TEDIT_VENTE& e) {
            e.FormShow();
            choose(e.CODE_CLIENT, 1);
            e.CLIENTExit();
            ASSERT_TRUE(e.cxGrid1Enter());
            ASSERT_TRUE(e.pickArticle("DETAIL_VENTEREF", listRowOf(dm(), 1)));
            ASSERT_TRUE(setCell(e, "QUANTITE", "2"));
            ui().confirmAnswers << false;
            EXPECT_TRUE(e.DETAIL_VENTEEditKeyDown("TAUX_TVA", Qt::Key_Return));
            ASSERT_TRUE(e.cxGrid1Exit());
            // The starting point of the test: the line is there for the entry's own transaction
            // and absent for the other connection. The same pair is checked again after the list
            // has closed.
            ASSERT_EQ(value("SELECT COUNT(*) FROM SORTIES").toInt(), 1);
            ASSERT_EQ(committed("SELECT COUNT(*) FROM SORTIES"), 0);
            ui().messages.clear();
            // The customers are reached with the real "+" key in the customer box; the articles
            // and accounts go through the same pickList callback that the screen context carries.
            if (customers) {
                e.CLIENT->setFocus();
                QTest::keyClick(e.CLIENT, Qt::Key_Plus);
            } else {
                // The context is a copy, so giving full rights here leaves those of the company
                // unchanged.
                SalesScreenContext ctx = company->context();
                ctx.rights = [](int) { return Rights::all(); }; // the cashier keeps no treasury rights
                ASSERT_TRUE(ctx.pickList(ctx, articles ? MasterList::Articles : MasterList::Accounts, &e));
            }
            EXPECT_TRUE(listShown);
            EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join(" | ").toStdString();
            EXPECT_EQ(committed("SELECT COUNT(*) FROM SORTIES"), 0) << "the entry's line is still pending";
            EXPECT_EQ(value("SELECT COUNT(*) FROM SORTIES").toInt(), 1);
            if (customers) {
                // The key is read back from the database by the code just typed, so the check does
                // not depend on the id the generator gave.
                EXPECT_EQ(dm().ENTET_SORTIES().field("ID_CLIENT").value(),
                          value("SELECT ID_CLIENT FROM CLIENTS WHERE CODE = 'C0777'"))
                    << "the entry took the new customer";
                EXPECT_EQ(e.CLIENT->currentText(), QString::fromUtf8("Client ajouté par le +"));
            } else if (articles) {
                // The row was committed by another transaction while the entry's was open, so
                // finding it here shows that the entry's list was read again after the master-data
                // list closed.
                EXPECT_TRUE(dm().ARTICLES().locate(QStringLiteral("REF"), QStringLiteral("PLUS-1")))
                    << "the entry's article list reads the new article";
            } else {
                EXPECT_TRUE(
                    dm().ds("COMPTES").locate(QStringLiteral("NOM_CPTE"), QStringLiteral("Banque du +")))
                    << "the entry's account list reads the new account";
            }
            e.annulerClick();
        };
        ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
        // After "Annuler" the line is gone from the working transaction too, and it was at no
        // point published; the row saved by the list remains.
        EXPECT_EQ(value("SELECT COUNT(*) FROM SORTIES").toInt(), 0);
        EXPECT_EQ(committed("SELECT COUNT(*) FROM SORTIES"), 0);
        EXPECT_EQ(committed(savedRow), 1) << "the saved row stays";
    }
}

// One complete line is stored, then the grid is left while the next, empty line is still in
// insertion. That line must vanish without a message and without touching the total of 2 x 1
// 000.00.
TEST_F(SalesScreens, LeavingTheGridOnALineWithoutArticleDropsItSilently)
{
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        l.AJOUTERClick();
        l.cxButton4Click();
    };
    entryScript = [&](TEDIT_VENTE& e) {
        e.show();
        QApplication::processEvents();
        choose(e.CODE_CLIENT, 1);
        e.CLIENTExit();
        ASSERT_TRUE(e.cxGrid1Enter());
        ASSERT_TRUE(e.pickArticle("DETAIL_VENTEREF", listRowOf(dm(), 1)));
        ASSERT_TRUE(setCell(e, "QUANTITE", "2"));
        // Yes to "another line", which opens the empty line this test needs.
        ui().confirmAnswers << true;
        EXPECT_TRUE(e.DETAIL_VENTEEditKeyDown("TAUX_TVA", Qt::Key_Return));
        QApplication::processEvents();
        ASSERT_EQ(dm().SORTIES().state(), data::DatasetState::Insert); // the next line, still empty
        ui().messages.clear();
        EXPECT_TRUE(e.cxGrid1Exit());
        QApplication::processEvents();
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join(" | ").toStdString();
        // Only the complete line remains; the pending insertion was given up and not posted.
        EXPECT_EQ(dm().SORTIES().recordCount(), 1);
        EXPECT_EQ(money(dm().ENTET_SORTIES().field("TOTAL_HT").value()), "2000.00");
        e.validerClick();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM SORTIES").toInt(), 1);
    EXPECT_EQ(money(value("SELECT TOTAL_HT FROM ENTETE_SORTIES")), "2000.00");
}

// Covers the refusals one by one for the guest: the invoices command itself, the buttons of a list
// that may be opened, the transfer of a note into an invoice, and the unlocking of a note. After
// the last two the database is read to show that nothing changed.
TEST_F(SalesScreens, AUserWithoutTheInvoicesRightIsRefusedAndTheButtonsFollowTheRights)
{
    company->loginAs(SalesUiCompany::kGuest);
    // The command is refused before its list opens and before the documents' dataset is activated,
    // as the two checks after the message show.
    EXPECT_FALSE(company->runMenuCommand("Facruresdeventes1Click"));
    EXPECT_EQ(ui().messages, QStringList{kNoRights});
    EXPECT_EQ(listsShown, 0);
    EXPECT_FALSE(dm().ENTET_SORTIES().isActive());

    // Delivery notes: open, but nothing may be added, changed, deleted or printed.
    ui().messages.clear();
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        EXPECT_EQ(l.Label1->text(), "Liste Bons de livraison");
        for (QPushButton* b : {l.AJOUTER, l.MODIFIER, l.SUPPRIMER, l.IMPRIMER})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        l.cxButton4Click();
    };
    EXPECT_TRUE(company->runMenuCommand("Bonsdelivraison1Click"));
    EXPECT_EQ(listsShown, 1);
    EXPECT_TRUE(ui().messages.isEmpty());

    // Nor may a note be turned into the invoice this user may not add.
    company->exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
                  "DENOMINATION, ID_MAGAZIN, ID_REGLEMENT, TOTAL_HT, TOTAL_TVA, TOTAL_TTC, TIMBRE, REMISE, "
                  "TOTAL_FACTURE, LOCKED, F_POSE, REFACTION, CESSION, REGLEE) VALUES (9001, 2, '00001', "
                  "'2026-03-18', 1, 'SARL El Nour', 1, 1, 100, 19, 119, 0, 0, 119, 0, 0, 0, 0, 0)");
    // Commits the note inserted above before the command opens the list on it.
    dm().TR_VORTA.commitRetaining();
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        l.VENTES->selectAll();
        ASSERT_EQ(l.VENTES->selectionModel()->selectedRows().size(), 1);
        // The transfer needs the right to add invoices, not just the right to see the notes, so it
        // is refused although the note is listed and selected.
        l.ransfererenfactures1Click();
        l.cxButton4Click();
    };
    EXPECT_TRUE(company->runMenuCommand("Bonsdelivraison1Click"));
    EXPECT_EQ(ui().messages, QStringList{kNoRights});
    EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE NATURE_SORTIE = 1").toInt(), 0);
    // The note must not be marked as invoiced when no invoice was made.
    EXPECT_EQ(value("SELECT FACTURE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = 9001").toInt(), 0);

    // Nor free a note for change: the double click on its lock keeps it locked, at every try.
    company->exec("UPDATE ENTETE_SORTIES SET LOCKED = 1 WHERE ID_ENT_SORT = 9001");
    dm().TR_VORTA.commitRetaining();
    ui().messages.clear();
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        // Two double clicks in a row, because a first refusal must not leave the lock half
        // released for the second: each one has to give its own message.
        l.VENTESDblClick(l.documentColumn("LOCKED"));
        l.VENTESDblClick(l.documentColumn("LOCKED"));
        l.cxButton4Click();
    };
    EXPECT_TRUE(company->runMenuCommand("Bonsdelivraison1Click"));
    EXPECT_EQ(ui().messages, (QStringList{kNoRights, kNoRights}));
    EXPECT_EQ(value("SELECT LOCKED FROM ENTETE_SORTIES WHERE ID_ENT_SORT = 9001").toInt(), 1);
}

namespace {

// Records the workbooks instead of opening them. The anonymous namespace keeps this class private
// to the file, so a class of the same name elsewhere does not clash with it.
class RecordingOpener : public excel::DesktopOpener
{
public:
    QStringList opened;
    void open(const QString& path) override { opened << path; }
};

// Stores a locked invoice header without lines. The given total is used before tax, with tax and
// to pay, with neither VAT nor stamp duty, so sums in the tests are plain additions. The insert is
// not committed here; callers commit after their last invoice.
void addInvoice(SalesUiCompany& c, int id, const char* number, const char* date, int customer,
                const char* name, const char* total)
{
    c.exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
           "DENOMINATION, "
           "ID_MAGAZIN, ID_REGLEMENT, TOTAL_HT, TOTAL_TVA, TOTAL_TTC, TIMBRE, REMISE, TOTAL_FACTURE, LOCKED, "
           "F_POSE, "
           "REFACTION, CESSION, REGLEE) VALUES (:ID, 1, :NUM, :D, :C, :N, 1, 2, :T, 0, :T, 0, 0, :T, 1, 0, "
           "0, 0, 0)",
           {{"ID", id},
            {"NUM", QString::fromLatin1(number)},
            {"D", QDate::fromString(QString::fromLatin1(date), "yyyy-MM-dd")},
            {"C", customer},
            {"N", QString::fromUtf8(name)},
            {"T", QVariant::fromValue(m(total))}});
}

} // namespace

// A new company has no stamp-duty rate: the first cash invoice says where to set it, once, rather
// than carrying a duty of 0.00 without a word.
TEST_F(SalesScreens, TheFirstCashDocumentWithoutAStampRateSaysWhereToSetItOnce)
{
    // All three settings are cleared, the rate and both limits, to reproduce a company whose stamp
    // duty has not been set up.
    company->exec("UPDATE PARAMETRES SET TAUX_TIMBRE = NULL, VAL_MIN_TIMBRE = NULL, VAL_MAX_TIMBRE = NULL");
    dm().TR_VORTA.commitRetaining();
    // Closes the settings dataset so that the next use reads the cleared values instead of the row
    // already loaded.
    dm().PARAMETRES().close();
    int typed = 0;
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        l.AJOUTERClick();
        l.AJOUTERClick();
        l.cxButton4Click();
    };
    entryScript = [&](TEDIT_VENTE& e) {
        ++typed;
        enterDocument(e, QDate(2026, 3, 18), 1, {{1, "3"}});
        EXPECT_EQ(e.result(), QDialog::Accepted) << ui().messages.join(" | ").toStdString();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    EXPECT_EQ(typed, 2);
    // Two invoices were entered and the message must appear once; told() leaves out the questions
    // about another line, so any other message would make the lists differ.
    EXPECT_EQ(told(), QStringList{QString::fromUtf8(vorta::rules::kStampRateMissing)});
    EXPECT_TRUE(told().value(0).contains(QString::fromUtf8("« Paramètres »")));
    // The missing rate does not stop the sale: both invoices are saved, each with a duty of 0.
    EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE NATURE_SORTIE = 1 AND TIMBRE = 0").toInt(), 2);
}

// The command is run twice on purpose. The first run filters, rearranges the columns and exports;
// the second checks that the list opens with the layout left by the first. The four totals add up
// to 1 190 + 2 380 + 595 + 100 = 4 265.00.
TEST_F(SalesScreens, TheListFiltersOnTheServerKeepsItsLayoutAndExportsWhatItShows)
{
    addInvoice(*company, 101, "00001", "2026-02-02", 1, "SARL El Nour", "1190.00");
    addInvoice(*company, 102, "00002", "2026-02-10", 2, "EURL Atlas Bâtiment", "2380.00");
    addInvoice(*company, 103, "00003", "2026-03-01", 1, "SARL El Nour", "595.00");
    company->exec("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE) VALUES (3, 'C0003', "
                  "'Quincaillerie de l''Ouest', 1, 0)");
    addInvoice(*company, 104, "00004", "2026-03-05", 3, "Quincaillerie de l'Ouest", "100.00");
    company->dm().TR_VORTA.commitRetaining();

    RecordingOpener opener;
    // The name is given without an extension, and the export is expected to add ".xlsx".
    const QString workbook = QDir(company->programFolder.path()).filePath("ventes");
    const QString iniPath = QDir(company->programFolder.path()).filePath("ventes.ini");
    int run = 0;
    listScript = [&](TLISTE_VENTES& l) {
        ++run;
        l.FormShow();
        data::Dataset& h = l.list().documents();
        const int number = l.documentColumn("NUM_PIECE");
        const int name = l.documentColumn("DENOMINATION");
        const int total = l.documentColumn("TOTAL_FACTURE");
        QHeaderView* header = l.VENTES->horizontalHeader();
        if (run == 1) {
            // Loads the remaining rows first, since the record count covers the rows fetched so
            // far.
            h.fetchAll();
            EXPECT_EQ(h.recordCount(), 4);
            EXPECT_TRUE(l.VENTESFooter->text().contains("NET A PAYER : 4 265.00"))
                << l.VENTESFooter->text().toStdString();

            // A quote in the typed text is a value like any other.
            QLineEdit* byName = l.VENTESFilter->box("DENOMINATION");
            ASSERT_NE(byName, nullptr);
            byName->setText("de l'Ouest");
            l.VENTESFilter->apply();
            h.fetchAll();
            ASSERT_EQ(h.recordCount(), 1);
            EXPECT_EQ(h.field("NUM_PIECE").asString(), "00004");
            // The typed text must not become part of the SQL. It is passed as a value, which is
            // why the apostrophe in it does no harm to the statement.
            EXPECT_FALSE(h.selectText().contains("Ouest"));
            // Two filters together: "nour" matches invoices 00001 and 00003 whatever the case of
            // the letters, and ">= 1000" keeps 1 190.00 and drops 595.00, so one document is left.
            byName->setText("nour");
            l.VENTESFilter->box("TOTAL_FACTURE")->setText(">= 1000");
            l.VENTESFilter->apply();
            h.fetchAll();
            ASSERT_EQ(h.recordCount(), 1);
            EXPECT_EQ(h.field("NUM_PIECE").asString(), "00001");
            EXPECT_TRUE(l.VENTESFooter->text().startsWith("Nombre de facture = 1"))
                << l.VENTESFooter->text().toStdString();
            // Both boxes are emptied and the filter applied again, so the export further down
            // covers the four documents.
            byName->clear();
            l.VENTESFilter->box("TOTAL_FACTURE")->clear();
            l.VENTESFilter->apply();

            // The user puts the customers first, widens them and hides the stamp duty.
            header->moveSection(header->visualIndex(name), 0);
            header->resizeSection(name, 333);
            l.VENTES->setColumnHidden(l.documentColumn("TIMBRE"), true);

            // Exports while the moved, widened and hidden columns are in place, because the
            // workbook has to follow the grid as shown.
            l.VersExcel1Click();
        } else {
            // Second run, on a new list screen: the order, the width and the hidden column must
            // come back from what the first run saved.
            EXPECT_EQ(header->visualIndex(name), 0);
            EXPECT_EQ(header->sectionSize(name), 333);
            EXPECT_TRUE(l.VENTES->isColumnHidden(l.documentColumn("TIMBRE")));
            EXPECT_FALSE(l.VENTES->isColumnHidden(number));
            EXPECT_FALSE(l.VENTES->isColumnHidden(total));
        }
        l.cxButton4Click();
    };
    // The file dialog and the program that opens workbooks stand outside the tests.
    company->askExcelFile = [&](QWidget*) { return workbook; };
    company->opener = &opener;
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    ASSERT_TRUE(QFile::exists(iniPath));
    ASSERT_EQ(opener.opened, QStringList{workbook + ".xlsx"});

    // The workbook holds the grid as shown: the customers first, no stamp duty, every document.
    excel::WorkbookReader reader(workbook + ".xlsx");
    const auto sheet = reader.sheet(0);
    ASSERT_TRUE(sheet);
    // One row of captions and the four documents.
    ASSERT_EQ(sheet->rowCount(), 5);
    QStringList captions;
    for (const QVariant& v : sheet->rows[0])
        captions << v.toString();
    EXPECT_EQ(captions.value(0), "CLIENTS");
    EXPECT_FALSE(captions.contains("TIMBRE"));
    EXPECT_FALSE(captions.contains("CLASSE")); // classes are not used by this company
    // Columns are looked up by caption, since their place in the workbook depends on how the user
    // arranged the grid.
    const int number = captions.indexOf("N° FACT");
    const int total = captions.indexOf("NET A PAYER");
    ASSERT_GE(number, 0);
    ASSERT_GE(total, 0);
    QStringList numbers;
    for (int r = 1; r < sheet->rowCount(); ++r)
        numbers << sheet->cell(r, number).toString();
    EXPECT_EQ(numbers, (QStringList{"00004", "00003", "00002", "00001"})); // newest first
    // The newest invoice comes first, so row 4 is the oldest, 00001 with 1 190.00, and row 1 is
    // 00004.
    EXPECT_DOUBLE_EQ(sheet->cell(4, total).toDouble(), 1190.0);
    EXPECT_EQ(sheet->cell(1, 0).toString(), "Quincaillerie de l'Ouest");
    // Dates are date cells (a spreadsheet sorts them), shown day/month/year.
    const int date = captions.indexOf("DATE");
    ASSERT_GE(date, 0);
    // Compared as a QVariant holding a QDate, so a cell containing the date as text would not be
    // equal.
    EXPECT_EQ(sheet->cell(4, date), QVariant(QDate(2026, 2, 2)));
    EXPECT_EQ(sheet->cell(1, date), QVariant(QDate(2026, 3, 5)));

    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    EXPECT_EQ(run, 2);
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join(" | ").toStdString();
}

// Goes through the print menu both ways: one document to the preview, then the whole selection to
// PDF files. Invoice 101 has a line and 102 has none, and a file is expected for each.
TEST_F(SalesScreens, ThePrintMenuOffersTheLayoutsOfTheProjectAndPrintsTheSelection)
{
    addInvoice(*company, 101, "00001", "2026-02-02", 1, "SARL El Nour", "1190.00");
    addInvoice(*company, 102, "00002", "2026-02-10", 2, "EURL Atlas Bâtiment", "2380.00");
    company->exec(
        "INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, ID_UNITE, DESIGNATION, "
        "QUANTITE, P_U_A_REM, PRIX_UNITAIRE, HT, TAUX_TVA, TVA, TTC) VALUES (901, 101, 1, 1, 1, "
        "'Carreau 30x30', 1, 1000, 1000, 1000, 19, 190, 1190)");
    company->dm().TR_VORTA.commitRetaining();
    // The layouts are loaded from the reports folder of the test runtime. The company receives a
    // pointer, so the project has to outlive the command.
    const report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
    company->reports = &project;
    QTemporaryDir pdfFolder;
    company->askPdfFolder = [&](QWidget*) { return pdfFolder.path(); };
    int previewPages = 0;
    company->preview = [&](const report::Document& d, QWidget*) { previewPages = d.pageCount(); };

    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        ASSERT_NE(l.printPopup, nullptr);
        EXPECT_EQ(l.printPopup->objectName(), "AdvPopupMenu1");
        // An entry of the menu is found by its path of captions from the top level down, which is
        // why "Model 01" occurs twice: once for the submenu and once for the entry in it.
        QAction* model01 = l.printAction({"Imprimer une facture", "Model 01", "Model 01"});
        ASSERT_NE(model01, nullptr);
        EXPECT_TRUE(model01->isEnabled());
        QAction* model02 = l.printAction({"Imprimer une facture", "Model 02"});
        ASSERT_NE(model02, nullptr);
        EXPECT_TRUE(model02->isEnabled()); // its layouts are in the project
        QAction* consumption = l.printAction({"Fiche de consommation"});
        ASSERT_NE(consumption, nullptr);
        EXPECT_TRUE(consumption->isVisible()); // the cashier is a super-administrator

        data::Dataset& h = l.list().documents();
        // The single print works on the current document, so the cursor is placed on 101 first.
        ASSERT_TRUE(h.locate("ID_ENT_SORT", 101));
        model01->trigger();
        EXPECT_GE(previewPages, 1);

        l.VENTES->selectAll();
        l.printAction({"Selection vers PDF", "Model 01", "Model 01"})->trigger();
        l.cxButton4Click();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join(" | ").toStdString();
    QStringList files = QDir(pdfFolder.path()).entryList({"*.pdf"}, QDir::Files, QDir::Name);
    // One file per selected document, each named after the company's file and the number of the
    // invoice.
    EXPECT_EQ(files, (QStringList{"Dos_C01_Fact_00001.pdf", "Dos_C01_Fact_00002.pdf"}));
}

// The preview's "Fichier PDF" asks where to write, proposing the document's own file name, and
// writes nothing anywhere else; the folder of "Selection vers PDF" may be typed new, and is created
// once the user confirms.
TEST_F(SalesScreens, PdfOutputsAskWhereToWriteAndANewFolderIsCreated)
{
    addInvoice(*company, 101, "00001", "2026-02-02", 1, "SARL El Nour", "1190.00");
    company->dm().TR_VORTA.commitRetaining();
    const report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
    company->reports = &project;
    QTemporaryDir chosen;
    QString proposed;
    // Keeps the name proposed and answers with another one without its extension, to see that
    // ".pdf" is added.
    company->askPdfFile = [&](QWidget*, const QString& name) {
        proposed = name;
        return QDir(chosen.path()).filePath("facture de mars"); // ".pdf" added
    };
    // A copy of the fixture's handler, so that this test can answer the output dialog itself and
    // leave the sales screens to the scripts.
    const auto listRun = company->run;
    QString folderDialogStart;
    company->run = [&, listRun](QDialog& d) -> int {
        if (auto* options = qobject_cast<report::OutputOptionsDialog*>(&d)) {
            options->setOutput(report::ReportOutput::PdfFile);
            return QDialog::Accepted;
        }
        return listRun(d);
    };
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        ASSERT_TRUE(l.list().documents().locate("ID_ENT_SORT", 101));
        l.printAction({"Imprimer une facture", "Model 01", "Model 01"})->trigger();
        l.VENTES->selectAll();
        // The folder dialog as the user meets it: a folder that is not there yet typed in its name box.
        std::function<void(int)> answer = [&](int attempts) {
            // The folder dialog blocks in its own event loop once the menu entry is triggered, so
            // a timer that fires inside that loop does the typing. It looks every 100 ms and
            // starts again while attempts remain. The count is captured by value because the
            // parameter is gone when the timer fires.
            QTimer::singleShot(100, [&, attempts] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* folder = qobject_cast<widgets::PdfFolderDialog*>(w);
                        folder && folder->isVisible()) {
                        folderDialogStart = folder->directory().absolutePath();
                        // "fileNameEdit" is the object name Qt gives the name box of its own,
                        // non-native file dialog.
                        auto* name = folder->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                        EXPECT_NE(name, nullptr);
                        if (name) {
                            name->setFocus();
                            name->setText(QDir(chosen.path()).filePath("Factures/Mars"));
                            QTest::keyClick(name, Qt::Key_Return);
                        }
                        // Closes the dialog if Return did not, as an open modal dialog would keep
                        // the whole test waiting.
                        if (folder->isVisible())
                            folder->reject();
                        return;
                    }
                if (attempts > 0)
                    answer(attempts - 1);
            });
        };
        // Must be started before the trigger on the next line, which does not return until the
        // dialog is closed. Starting at 50 gives it about five seconds to appear.
        answer(50);
        l.printAction({"Selection vers PDF", "Model 01", "Model 01"})->trigger();
        l.cxButton4Click();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    EXPECT_EQ(proposed, "Dos_C01_Fact_00001.pdf");
    EXPECT_TRUE(QFileInfo::exists(QDir(chosen.path()).filePath("facture de mars.pdf")));
    // Listing the folder shows that the preview wrote its file under the chosen name and put no
    // second copy there under the proposed one.
    EXPECT_EQ(QDir(chosen.path()).entryList({"*.pdf"}), QStringList{"facture de mars.pdf"});
    // The selection went into the subfolder that did not exist before, under the document's own
    // file name.
    EXPECT_EQ(QDir(QDir(chosen.path()).filePath("Factures/Mars")).entryList({"*.pdf"}),
              QStringList{"Dos_C01_Fact_00001.pdf"});
    // The single message is the question about creating the missing folder; saving through the
    // preview asks nothing.
    ASSERT_EQ(ui().messages.size(), 1) << ui().messages.join(" | ").toStdString();
    EXPECT_TRUE(ui().messages[0].startsWith(QString::fromUtf8("Le dossier « ")))
        << ui().messages[0].toStdString();
    EXPECT_FALSE(folderDialogStart.isEmpty());
}

// Runs each kind of sale through its menu command. While the list is open, the shared datasets
// carry the SQL and parameters of that kind; once it has closed, they must be closed and their
// texts put back, or the next command would start from the settings of the previous one.
TEST_F(SalesScreens, EachSalesCommandOpensItsListAndPutsBackWhatItChanged)
{
    // The texts as they stand after the company was opened, kept for the comparison after each
    // command.
    const QStringList plainArticles = dm().ds("PRODUIT_A_VENDRE").selectSql();
    data::Dataset& batches = company->dmRef().ds("PRODUIT_A_VENDRE");
    const QStringList batchArticles = batches.selectSql();
    // The settings' CLASSE is 0 in the test company: "Classée" stays hidden.
    const QMap<int, QStringList> expectedPopup{
        {1, {"Règlée", "Transferer en avoir", "Régler les factures en éspèce", "Ajouter mention BL N°"}},
        {2,
         {"Règlée", "Transferer en factures", "Transferer en retour", "Régler les B.L. en éspèce",
          "Ajouter mention BL N°"}},
        {10, {"Règlée"}}};
    for (const SalesKind& kind : salesKinds()) {
        SCOPED_TRACE(kind.menuCaption.toStdString());
        listsShown = 0;
        listScript = [&](TLISTE_VENTES& l) {
            l.FormShow();
            data::Dataset& h = dm().ENTET_SORTIES();
            // Period and kind reach the documents' query as parameters; the period is the
            // company's whole year.
            EXPECT_EQ(l.kind(), kind.nature);
            EXPECT_EQ(h.param("NATURE_SORTIE").toInt(), kind.nature);
            EXPECT_EQ(h.param("D1").toDate(), QDate(2026, 1, 1));
            EXPECT_EQ(h.param("D2").toDate(), QDate(2026, 12, 31));
            EXPECT_EQ(l.Label1->text(), kind.listTitle);
            EXPECT_EQ(l.VENTES->model()->headerData(l.documentColumn("NUM_PIECE"), Qt::Horizontal).toString(),
                      kind.numberColumn);
            for (const QString& name : kind.referenceDatasets)
                EXPECT_TRUE(dm().ds(name).isActive()) << name.toStdString();
            // The counter customer is offered only to counter sales.
            EXPECT_EQ(dm().CLIENTS().sqlLine(1).contains("ID_CLIENT>0"), kind.nature != 3);
            // Credit notes and returns may take any article, at no stock and no price.
            EXPECT_EQ(dm().ds("PRODUIT_A_VENDRE").selectSql() == creditNoteArticleList(),
                      bringsStockBack(kind.nature));
            EXPECT_EQ(batches.selectSql() == TDM_REF_ENTREE::storedText("PRIX_A_VENDRE_RETOUR"),
                      bringsStockBack(kind.nature));
            EXPECT_EQ(l.VENTES->isColumnHidden(l.documentColumn("REGLEE")), bringsStockBack(kind.nature));
            // The documents grid's popup by kind, every command working.
            QStringList shown;
            if (l.AdvPopupMenu2)
                for (QAction* a : l.AdvPopupMenu2->actions())
                    if (a->isVisible() && !a->isSeparator())
                        shown << a->text() + (a->isEnabled() ? "" : " (off)");
            // Kinds absent from the map yield an empty list, which means that their popup must
            // show no entry.
            EXPECT_EQ(shown.join(" | "), expectedPopup.value(kind.nature).join(" | "));
            l.cxButton4Click();
        };
        ASSERT_TRUE(company->runMenuCommand(kind.command));
        EXPECT_EQ(listsShown, 1);
        EXPECT_FALSE(dm().ENTET_SORTIES().isActive());
        EXPECT_FALSE(dm().CLIENTS().isActive());
        // The customers' query is back to the version without the counter customer, also after a
        // counter sale, which had removed that condition.
        EXPECT_EQ(dm().CLIENTS().sqlLine(1), "WHERE ((CLIENT = :C) or (MIXTE = 1)) AND(ID_CLIENT>0)");
        // After a kind that brings stock back, the article list returns to the stored text
        // PRIX_A_VENDRE_S_P; after the others it is the text recorded at the start, since they did
        // not replace it.
        if (bringsStockBack(kind.nature))
            EXPECT_EQ(dm().ds("PRODUIT_A_VENDRE").selectSql(), TDM::storedText("PRIX_A_VENDRE_S_P"));
        else
            EXPECT_EQ(dm().ds("PRODUIT_A_VENDRE").selectSql(), plainArticles);
        EXPECT_EQ(batches.selectSql(), TDM_REF_ENTREE::storedText("PRIX_A_VENDRE_SORTIES"));
        EXPECT_EQ(batches.selectSql(), batchArticles);
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join(" | ").toStdString();
        // The next command starts from the data module as opening the company left it.
        dm().ds("PRODUIT_A_VENDRE").setSelectSql(plainArticles);
    }
}

TEST_F(SalesScreens, TwoDeliveryNotesOfOneCustomerBecomeOneInvoiceFromTheListsPopup)
{
    // Two notes of El Nour and one of Atlas, one tile line each.
    struct Note
    {
        int id;
        const char* number;
        const char* date;
        int customer;
        const char* name;
        double quantity;
    };
    for (const Note& n : {Note{201, "00001", "2026-03-02", 1, "SARL El Nour", 2},
                          Note{202, "00002", "2026-03-03", 2, "EURL Atlas", 4},
                          Note{203, "00003", "2026-03-04", 1, "SARL El Nour", 3}}) {
        // The quantity times the tile's price of 1 000: 2 000, 4 000 and 3 000 for the three
        // notes.
        const Money ht = m("1000") * n.quantity;
        company->exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, "
                      "ID_CLIENT, DENOMINATION, ID_MAGAZIN, ID_REGLEMENT, TOTAL_HT, TOTAL_TVA, TOTAL_TTC, "
                      "TIMBRE, REMISE, TOTAL_FACTURE, LOCKED, F_POSE, REFACTION, CESSION, REGLEE, FACTURE) "
                      "VALUES (:ID, 2, :NUM, :D, :C, :N, 1, 1, :HT, 0, :HT, 0, 0, :HT, 1, 0, 0, 0, 0, 0)",
                      {{"ID", n.id},
                       {"NUM", n.number},
                       {"D", QDate::fromString(n.date, Qt::ISODate)},
                       {"C", n.customer},
                       {"N", n.name},
                       {"HT", QVariant::fromValue(ht)}});
        company->exec(
            "INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, ID_UNITE, "
            "DESIGNATION, QUANTITE, P_U_A_REM, PRIX_UNITAIRE, HT, TAUX_TVA, DATE_PIECE, ID_MAGAZIN, "
            "DESTOCKER, AJOUTER_CREANCE) VALUES (:ID, :H, 2, 1, 1, 'Carreau 30x30', :Q, 1000, 1000, "
            ":HT, 19, :D, 1, 1, 1)",
            {{"ID", n.id * 10},
             {"H", n.id},
             {"Q", n.quantity},
             {"HT", QVariant::fromValue(ht)},
             {"D", QDate::fromString(n.date, Qt::ISODate)}});
    }
    company->dm().TR_VORTA.commitRetaining();

    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        l.show();
        QApplication::setActiveWindow(&l);
        // Real mouse clicks follow, so the window has to be active before they are sent.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&l));
        // Newest first: 203, 202, 201. The user clicks 203 and control-clicks 201.
        QTableView* grid = l.VENTES;
        const int number = l.documentColumn("NUM_PIECE");
        // The centre of a cell on the viewport; clicks go to the viewport because the cells are
        // drawn there, not on separate widgets.
        const auto cell = [&](int row) {
            return grid->visualRect(grid->model()->index(row, number)).center();
        };
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell(0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cell(2));
        ASSERT_EQ(grid->selectionModel()->selectedRows().size(), 2);
        // The popup opens under the pointer and the user picks "Transferer en factures".
        emit grid->customContextMenuRequested(cell(2));
        QMenu* menu = l.AdvPopupMenu2;
        // The menu is open while the script goes on running, so it can be clicked like any other
        // widget.
        ASSERT_TRUE(menu->isVisible());
        QAction* toInvoice = menu->findChild<QAction*>("ransfererenfactures1");
        ASSERT_NE(toInvoice, nullptr);
        ASSERT_TRUE(toInvoice->isEnabled());
        // Clicks the entry where it is drawn in the menu instead of triggering the action, which
        // also covers the path from the popup to the command.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(toInvoice).center());
        EXPECT_EQ(ui().messages,
                  QStringList{"Fin opération de transfert des bons d'interventions en facture"});
        // The mark is read from the list's own dataset, so the rows on screen must have been
        // refreshed after the transfer.
        EXPECT_EQ(l.list().documents().field("FACTURE").asInt(), 1); // the focused note is marked
        l.cxButton4Click();
    };
    ASSERT_TRUE(company->runMenuCommand("Bonsdelivraison1Click"));
    ASSERT_EQ(listsShown, 1);

    const QVariant invoice = value("SELECT ID_ENT_SORT FROM ENTETE_SORTIES WHERE NATURE_SORTIE = 1");
    ASSERT_FALSE(invoice.isNull());
    // Invoices have their own numbering: this one is 00001 although a delivery note bears the same
    // number.
    EXPECT_EQ(
        value("SELECT NUM_PIECE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = :ID", {{"ID", invoice}}).toString(),
        "00001");
    // The sum of the totals stored in the two note headers, 2 000.00 + 3 000.00, which carry no
    // VAT.
    EXPECT_EQ(
        money(value("SELECT TOTAL_FACTURE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = :ID", {{"ID", invoice}})),
        "5000.00");
    // The lines follow the order of the list, newest note first: 3 from note 203, then 2 from note
    // 201.
    EXPECT_EQ(value("SELECT LIST(Q, ' ') FROM (SELECT CAST(QUANTITE AS INTEGER) AS Q FROM SORTIES WHERE "
                    "ID_ENTETE = :ID "
                    "ORDER BY ID_SORTIE)",
                    {{"ID", invoice}})
                  .toString(),
              "3 2");
    // The notes point to their invoice through ID_FACTURE; note 202 is missing from the result
    // because it was not selected.
    EXPECT_EQ(value("SELECT LIST(ID_ENT_SORT, ' ') FROM (SELECT ID_ENT_SORT FROM ENTETE_SORTIES WHERE "
                    "ID_FACTURE = :ID ORDER BY ID_ENT_SORT)",
                    {{"ID", invoice}})
                  .toString(),
              "201 203");
}

namespace {

// A company keeping its stock by entry reference: its cement (article 3, no opening stock) bought
// twice, batch "A1" of 10 bags at 50.00 and batch "A2" of 5 bags at 60.00, sold at 25 % over the
// batch's cost.
class SalesScreensByEntryReference : public SalesScreens
{
protected:
    // Set in the constructor because the base SetUp creates the company with this mode.
    SalesScreensByEntryReference() { mode = stock::StockMode::EntryReference; }

    void SetUp() override
    {
        // The company has to exist before its tables can be filled, so the base goes first.
        SalesScreens::SetUp();
        // The rate of 25 takes precedence over the fixed price of 1000; the test would notice a
        // mix-up, since batch "A2" must sell at 75.00.
        company->exec("UPDATE ARTICLES SET TAUX_M1 = 25, PRIX_V1 = 1000 WHERE ID_ART = 3");
        // Removes the counted opening stock of the article, so that its stock comes from the two
        // batches and nothing else.
        company->exec("DELETE FROM INVENTAIRE WHERE ID_ARTICLE = 3");
        const struct
        {
            int id;
            const char* number;
            const char* date;
            const char* batch;
            int quantity;
            int cost;
        } entries[] = {{1, "F-0101", "2026-02-02", "A1", 10, 50}, {2, "F-0117", "2026-02-20", "A2", 5, 60}};
        // Each purchase has one header and one line with the same id. REF_ENTREE on the line names
        // the batch, and COUT_ACHAT is the cost its selling price is based on.
        for (const auto& en : entries) {
            const QDate date = QDate::fromString(QString::fromLatin1(en.date), "yyyy-MM-dd");
            company->exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, DATE_FACT) "
                          "VALUES (:ID, 1, :NUM, :D)",
                          {{"ID", en.id}, {"NUM", QString::fromLatin1(en.number)}, {"D", date}});
            company->exec(
                "INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, DATE_ENTREE, ID_ARTICLE, "
                "STOCKER, ID_MAGAZIN, QUANTITE, COUT_ACHAT, REF_ENTREE) VALUES (:ID, :ID, 1, :D, 3, 1, "
                "1, :Q, :C, :REF)",
                {{"ID", en.id},
                 {"D", date},
                 {"Q", en.quantity},
                 {"C", en.cost},
                 {"REF", QString::fromLatin1(en.batch)}});
        }
        dm().TR_VORTA.commitRetaining();
    }

    // Asks the database's stored procedure what is left of one batch of article 3 in depot 1 at
    // the end of the year. It reads the working transaction, so it includes sales that are not
    // committed yet.
    double batchStock(const char* batch)
    {
        return value("SELECT STOCK FROM EN_STOCK_REF_ENTREE(:REF, 3, 1, '2026-12-31')",
                     {{"REF", QString::fromLatin1(batch)}})
            .toDouble();
    }
};

} // namespace

// Sells 4 bags of batch "A2" through the picker in the grid and checks that cost, price and stock
// come from that batch: 60.00, 75.00 and 5 bags. "A2" must fall to 1 and "A1" stay at 10. The
// invoice is then unlocked and opened again to check what the list is opened on.
TEST_F(SalesScreensByEntryReference, AnInvoiceDrawsOnTheBatchPickedInThePerReferenceList)
{
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        l.AJOUTERClick();
        l.cxButton4Click();
    };
    entryScript = [&](TEDIT_VENTE& e) {
        ASSERT_TRUE(e.entryReferenceMode());
        // In this mode the picker columns ending in 1 and the batch reference replace the ordinary
        // article columns, which are hidden.
        for (const char* shown : {"DETAIL_VENTEREF1", "DETAIL_VENTEDESIGNATION1", "REF_ENTREE"})
            EXPECT_FALSE(e.DETAIL_VENTE->isColumnHidden(e.lineColumn(shown))) << shown;
        for (const char* hidden : {"DETAIL_VENTEREF", "DETAIL_VENTEDESIGANTION"})
            EXPECT_TRUE(e.DETAIL_VENTE->isColumnHidden(e.lineColumn(hidden))) << hidden;
        e.show();
        QApplication::processEvents();
        e.FormShow();
        typeInto(e.date_fact, "18/03/2026");
        e.DATE_FACTExit();
        choose(e.CODE_CLIENT, 1);
        EXPECT_TRUE(e.CLIENTExit());
        ASSERT_TRUE(e.cxGrid1Enter()) << ui().messages.join(" | ").toStdString();
        QApplication::processEvents();

        // The picker offers each batch of the rice as its own choice; the user takes "A2".
        data::Dataset& list = company->dmRef().ds("PRODUIT_A_VENDRE");
        ASSERT_TRUE(list.isActive());
        list.fetchAll();
        // Finds the row of a batch in the list, or -1. The reference is trimmed first, so padding
        // in the column does not matter.
        auto rowOf = [&](const char* batch) {
            for (int r = 0; r < list.recordCount(); ++r)
                if (list.valueAt(r, list.field("ID_ART").index()).toInt() == 3 &&
                    list.valueAt(r, list.field("REF_ENTREE").index()).toString().trimmed() == batch)
                    return r;
            return -1;
        };
        const int a1 = rowOf("A1"), a2 = rowOf("A2");
        ASSERT_GE(a1, 0);
        ASSERT_GE(a2, 0);
        auto* model = e.DETAIL_VENTE->columnsModel();
        const int pickerColumn = e.lineColumn("DETAIL_VENTEREF1");
        // The cell in the row of the line being entered, in the picker's column.
        const QModelIndex cell = model->index(dm().SORTIES().recNo(), pickerColumn);
        e.DETAIL_VENTE->setCurrentIndex(cell);
        e.DETAIL_VENTE->edit(cell);
        // The cell's editor is created as a child of the grid's viewport, so it is searched for
        // there.
        auto* box = e.DETAIL_VENTE->viewport()->findChild<QComboBox*>();
        ASSERT_NE(box, nullptr);
        // Each item of the box carries the row of the list as its data, so a batch is found by row
        // and not by its text.
        const int a1Item = box->findData(a1), a2Item = box->findData(a2);
        ASSERT_GE(a1Item, 0);
        ASSERT_GE(a2Item, 0);
        EXPECT_NE(box->itemText(a1Item), box->itemText(a2Item));
        EXPECT_TRUE(box->itemText(a2Item).endsWith("A2")) << box->itemText(a2Item).toStdString();
        box->setCurrentIndex(a2Item);
        ui().messages.clear();
        // Commits the open editor through its delegate; setting the index of the box alone does
        // not write the choice to the line.
        static_cast<LineCellDelegate*>(e.DETAIL_VENTE->itemDelegateForColumn(pickerColumn))->commitOpen(true);
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join(" | ").toStdString();

        data::Dataset& s = dm().SORTIES();
        EXPECT_EQ(s.field("ID_ARTICLE").asInt(), 3);
        EXPECT_EQ(s.field("REF_ENTREE").asString(), "A2");
        EXPECT_EQ(money(s.field("CR_U").value()), "60.00");
        EXPECT_DOUBLE_EQ(s.field("STOCK").asDouble(), 5.0);
        EXPECT_EQ(money(s.field("P_U_A_REM").value()), "75.00"); // the batch's cost + 25 %

        // The batch holds 5 bags, whatever the other batch holds.
        ASSERT_TRUE(setCell(e, "QUANTITE", "6"));
        e.DETAIL_VENTEFocusedItemChanged("QUANTITE", "P_U_A_REM");
        // Six bags are refused although the two batches hold 15 together, because the limit is the
        // 5 bags of "A2".
        EXPECT_EQ(ui().messages, QStringList{"Quantité insuffisante en stock"});
        ASSERT_TRUE(setCell(e, "QUANTITE", "4"));
        ui().messages.clear();
        e.DETAIL_VENTEFocusedItemChanged("QUANTITE", "P_U_A_REM");
        ui().confirmAnswers << false;
        EXPECT_TRUE(e.DETAIL_VENTEEditKeyDown("TAUX_TVA", Qt::Key_Return));
        ASSERT_TRUE(e.cxGrid1Exit());
        e.validerClick();
        EXPECT_EQ(e.result(), QDialog::Accepted) << ui().messages.join(" | ").toStdString();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    EXPECT_TRUE(told().isEmpty()) << told().join(" | ").toStdString();

    db::Query q(dm().TR_VORTA,
                "SELECT S.REF_ENTREE, S.QUANTITE, S.CR_U, S.P_U_A_REM, E.LOCKED FROM SORTIES S "
                "JOIN ENTETE_SORTIES E ON E.ID_ENT_SORT = S.ID_ENTETE");
    q.open();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "A2");
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 4.0);
    EXPECT_EQ(money(q.value(2)), "60.00");
    EXPECT_EQ(money(q.value(3)), "75.00");
    EXPECT_EQ(q.value(4).toInt(), 1);
    EXPECT_FALSE(q.next());
    // 5 - 4 = 1 bag left in "A2", while "A1" has lost nothing.
    EXPECT_DOUBLE_EQ(batchStock("A2"), 1.0);
    EXPECT_DOUBLE_EQ(batchStock("A1"), 10.0);

    // Changing the invoice later opens the per-reference list for its depot, date and lines.
    company->exec("UPDATE ENTETE_SORTIES SET LOCKED = 0");
    // The saved invoice was locked; the update above frees it, and the commit makes that visible
    // to the list opened next.
    dm().TR_VORTA.commitRetaining();
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        l.MODIFIERClick();
        l.cxButton4Click();
    };
    bool seen = false;
    entryScript = [&](TEDIT_VENTE& e) {
        data::Dataset& list = company->dmRef().ds("PRODUIT_A_VENDRE");
        EXPECT_TRUE(list.isActive());
        // The list is given the invoice's own id and its date, not today's.
        EXPECT_EQ(list.param("ID_ENTET"), dm().ENTET_SORTIES().field("ID_ENT_SORT").value());
        EXPECT_EQ(list.param("D").toDate(), QDate(2026, 3, 18));
        seen = true;
        e.annulerClick();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    // The expectations stand inside a script; without this flag the test would pass if "Modifier"
    // opened nothing.
    EXPECT_TRUE(seen);
    EXPECT_FALSE(company->dmRef().ds("PRODUIT_A_VENDRE").isActive());
}

// ------------------------------------------------------------------ the entry screen under the hands

namespace {

// Handling one event may post others, such as a focus change followed by a delayed update, so the
// queue is run several times.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Shows the entry as the active window, without which focus changes and keys do not behave as for
// a user. A failed wait ends this helper only, not the calling script.
void showActive(TEDIT_VENTE& e)
{
    e.show();
    QApplication::setActiveWindow(&e);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    settle();
}

// A click as the user makes it. A drop-down box only takes the focus, as the click does before its
// list opens (the choice in the list is choose()'s): the offscreen platform keeps no active window
// once a popup has closed.
void click(QWidget* w)
{
    // Covers each lookup field of the entry that is a combo box; the other widgets get a real
    // click.
    if (qobject_cast<QComboBox*>(w))
        w->setFocus(Qt::MouseFocusReason);
    else
        QTest::mouseClick(w, Qt::LeftButton);
    settle();
}

void key(QWidget* w, Qt::Key k)
{
    QTest::keyClick(w, k);
    settle();
}

} // namespace

// Enters two invoices, then walks between them. Leaving a document with changes asks first: "no"
// keeps the screen where it is, "yes" drops the changes and moves on. The ids seen by the script,
// compared with the order of the list, show which documents were opened.
TEST_F(SalesScreens, PrecedentAndSuivantLeaveTheDocumentForItsNeighbourInTheList)
{
    // Looks for a visible top-level window named "WaitBox", which must be gone by the time an
    // entry is in the user's hands.
    const auto waitBoxShown = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "WaitBox" && w->isVisible())
                return true;
        return false;
    };
    // Two invoices, entered through "Ajouter"; a new document has no neighbour to go to.
    int added = 0;
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        l.AJOUTERClick();
        l.AJOUTERClick();
        l.cxButton4Click();
    };
    entryScript = [&](TEDIT_VENTE& e) {
        EXPECT_FALSE(e.precedent->isEnabled());
        EXPECT_FALSE(e.suivant->isEnabled());
        // The second invoice is dated 19 March, a day after the first, so no warning about an
        // earlier date gets in the way. The increment also counts the entries made.
        enterDocument(e, QDate(2026, 3, 18 + added++), 1, {{1, "1"}});
        EXPECT_EQ(e.result(), QDialog::Accepted) << ui().messages.join(" | ").toStdString();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    ASSERT_EQ(added, 2);

    company->exec("UPDATE ENTETE_SORTIES SET LOCKED = 0");
    dm().TR_VORTA.commitRetaining();
    QList<QVariant> listed, seen;
    QList<bool> waited;
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        data::Dataset& h = l.list().documents();
        h.fetchAll();
        // Keeps the order of the rows as listed, against which the documents opened are compared
        // at the end.
        for (int row = 0; row < h.recordCount(); ++row)
            listed << h.valueAt(row, h.field("ID_ENT_SORT").index());
        h.first();
        l.MODIFIERClick();
        l.cxButton4Click();
    };
    // Runs once for each document opened. The length of "seen" tells which visit this is: change
    // and move on, go back, or cancel.
    entryScript = [&](TEDIT_VENTE& e) {
        seen << dm().ENTET_SORTIES().field("ID_ENT_SORT").value();
        waited << waitBoxShown();
        EXPECT_TRUE(e.precedent->isEnabled());
        EXPECT_TRUE(e.suivant->isEnabled());
        if (seen.size() == 1) {
            // A change the user keeps holds the screen on its document.
            showActive(e);
            // Two kinds of change, a typed text and a tick box, both of which must be gone at the
            // end.
            click(e.cxDBMemo1);
            QTest::keyClicks(e.cxDBMemo1, "garde");
            click(e.cxDBCheckBox3);
            ui().confirmAnswers << false;
            click(e.suivant);
            EXPECT_TRUE(e.isVisible());
            // Zero means that no move is pending: the refusal must not leave a request that would
            // take effect when the screen closes.
            EXPECT_EQ(e.requestedMove(), 0);
            ui().confirmAnswers << true;
            click(e.suivant);
            EXPECT_FALSE(e.isVisible());
        } else if (seen.size() == 2) {
            e.precedentClick();
        } else {
            e.annulerClick();
        }
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    ASSERT_EQ(listed.size(), 2);
    // The first document, then the one below it; each one left is locked again, so going back up
    // opens nothing and the list stands on the first one.
    EXPECT_EQ(seen, (QList<QVariant>{listed[0], listed[1]}));
    EXPECT_EQ(waited, (QList<bool>{false, false}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE LOCKED = 1").toInt(), 2);
    // Neither the text nor the tick was stored, as the user agreed to give the changes up.
    EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE OBS LIKE 'garde%' OR CLASSE = 1").toInt(), 0);
}

// A new invoice shows "00000" until it is saved. Each case walks through the boxes along a
// different path, with and without a depot, and the placeholder must survive in the field as well
// as in the box.
TEST_F(SalesScreens, ANewInvoiceKeepsItsUnnumberedNumberWhicheverWayTheNumberBoxIsLeft)
{
    struct Case
    {
        const char* what;
        QStringList path; // boxes clicked in turn; "DEPOT=1" chooses the depot there
    };
    const Case cases[] = {
        {"to the depot, chosen there", {"NUM_FACT", "DEPOT=1", "date_fact"}},
        {"to the date without a depot", {"NUM_FACT", "date_fact"}},
        {"to the customer without a depot, then the depot", {"NUM_FACT", "CLIENT", "DEPOT=1", "echeance"}},
        {"to the depot, left empty", {"NUM_FACT", "DEPOT", "date_fact", "NUM_FACT", "CLIENT"}},
    };
    int at = 0;
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        // Opens one entry per case; the script reads the same counter to know which case it is
        // playing.
        for (at = 0; at < int(std::size(cases)); ++at)
            l.AJOUTERClick();
        l.cxButton4Click();
    };
    entryScript = [&](TEDIT_VENTE& e) {
        const Case& c = cases[at];
        SCOPED_TRACE(c.what);
        data::Dataset& h = dm().ENTET_SORTIES();
        // Takes away the depot proposed for the new document, so the cases that choose none really
        // have none.
        h.field("ID_MAGAZIN").setValue(QVariant());
        showActive(e);
        // The field was changed behind the widgets, so the boxes are filled again from the
        // dataset.
        e.binder()->reload(true);
        EXPECT_EQ(e.NUM_FACT->text(), "00000");
        for (const QString& step : c.path) {
            // The part before "=" is the object name of the box: "DEPOT=1" gives "DEPOT", and a
            // step without "=" is the name itself.
            QWidget* w = e.findChild<QWidget*>(step.section('=', 0, 0));
            ASSERT_NE(w, nullptr) << step.toStdString();
            click(w);
            if (step.contains('='))
                choose(static_cast<LookupBox*>(w), step.section('=', 1).toInt());
        }
        settle();
        EXPECT_EQ(h.field("NUM_PIECE").asString(), "00000");
        EXPECT_EQ(e.NUM_FACT->text(), "00000");
        // Never two messages for one move.
        for (int i = 1; i < ui().messages.size(); ++i)
            EXPECT_NE(ui().messages[i], ui().messages[i - 1]) << ui().messages.join(" | ").toStdString();
        e.annulerClick();
        // Each case starts with an empty list, so its messages are not compared with those of the
        // previous one.
        ui().messages.clear();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_SORTIES").toInt(), 0);
}

// Cancelling must not depend on the line being correct: with 15 bags typed and 10 in stock, the
// user is asked whether to give the changes up and gets no complaint about the stock.
TEST_F(SalesScreens, AnnulerLeavesANewInvoiceWithALineOverTheStockAndStoresNothing)
{
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        l.AJOUTERClick();
        l.cxButton4Click();
    };
    bool shown = false;
    entryScript = [&](TEDIT_VENTE& e) {
        showActive(e);
        click(e.CODE_CLIENT);
        choose(e.CODE_CLIENT, 1);
        // Clicking into the grid enters it, which opens the first line in insertion, as the next
        // check confirms.
        click(e.DETAIL_VENTE);
        ASSERT_EQ(dm().SORTIES().state(), data::DatasetState::Insert)
            << ui().messages.join(" | ").toStdString();
        ASSERT_TRUE(e.pickArticle("DETAIL_VENTEREF", listRowOf(dm(), kCement))); // 10 bags in stock
        ASSERT_TRUE(setCell(e, "QUANTITE", "15"));
        // The header is stored (uncommitted) with the first line: the way out must take it back.
        EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_SORTIES").toInt(), 1);
        ui().messages.clear();
        ui().confirmAnswers = {true};
        click(e.annuler);
        shown = true;
        // The whole list is compared, so a stock message before or after the question would fail
        // the test.
        EXPECT_EQ(ui().messages, QStringList{QString::fromUtf8(widgets::kGiveUpChanges)});
        EXPECT_FALSE(e.isVisible());
        EXPECT_EQ(e.result(), QDialog::Rejected);
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    // Confirms that the script ran to the end; an ASSERT that fails inside it returns early from
    // the lambda.
    EXPECT_TRUE(shown);
    EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_SORTIES").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM SORTIES").toInt(), 0);
}

// Follows the totals as lines come and go: 2 x 1 000.00 with 19 % is 2 380.00, 4 x 750.00 with 9 %
// is 3 270.00, together 5 650.00. Once the first line is deleted, 3 270.00 must remain.
TEST_F(SalesScreens, LinesComeWithInsertAndDownGoWithDeleteAndTheTotalsFollow)
{
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        l.AJOUTERClick();
        l.cxButton4Click();
    };
    entryScript = [&](TEDIT_VENTE& e) {
        showActive(e);
        click(e.CODE_CLIENT);
        choose(e.CODE_CLIENT, 1);
        click(e.DETAIL_VENTE);
        data::Dataset& s = dm().SORTIES();
        data::Dataset& footer = dm().ds("PIED_VENTE");
        ASSERT_EQ(s.state(), data::DatasetState::Insert);
        // 2 carreaux at 1 000.00 (19 %), then Insert: the line is stored and a new one starts.
        ASSERT_TRUE(e.pickArticle("DETAIL_VENTEREF", listRowOf(dm(), 1)));
        ASSERT_TRUE(setCell(e, "QUANTITE", "2"));
        key(e.DETAIL_VENTE, Qt::Key_Insert);
        EXPECT_EQ(s.state(), data::DatasetState::Insert);
        // The stored line and the new empty one.
        EXPECT_EQ(s.recordCount(), 2);
        EXPECT_EQ(e.total("TOTAL_TTC")->text(), "2 380.00");
        // The footer dataset has one row per VAT rate: one with the tiles alone, two once the
        // cement at 9 % is added, and one again after the tiles are deleted.
        EXPECT_EQ(footer.recordCount(), 1);
        // The new line starts in the article column, ready for the next choice.
        EXPECT_EQ(e.DETAIL_VENTE->currentIndex().column(), e.lineColumn("DETAIL_VENTEREF"));
        // 4 bags of cement at 750.00 (9 %), then Down on the last line.
        ASSERT_TRUE(e.pickArticle("DETAIL_VENTEREF", listRowOf(dm(), kCement)));
        ASSERT_TRUE(setCell(e, "QUANTITE", "4"));
        key(e.DETAIL_VENTE, Qt::Key_Down);
        EXPECT_EQ(s.recordCount(), 3);
        EXPECT_EQ(e.total("TOTAL_TTC")->text(), "5 650.00");
        footer.fetchAll();
        EXPECT_EQ(footer.recordCount(), 2);
        EXPECT_TRUE(e.PIED_FACTFooter->text().contains("TOTAL T.T.C. : 5 650.00"))
            << e.PIED_FACTFooter->text().toStdString();

        // Delete gives up the empty new line, then, asked, deletes the carreaux.
        ui().messages.clear();
        // Two questions are coming, one for the empty line and one for the stored line, each
        // answered yes.
        ui().confirmAnswers = {true, true};
        key(e.DETAIL_VENTE, Qt::Key_Delete);
        EXPECT_EQ(s.recordCount(), 2);
        // Goes back to the first row; the check on the article makes sure that it is the tiles
        // that are about to be deleted.
        e.DETAIL_VENTE->setCurrentIndex(e.DETAIL_VENTE->model()->index(0, e.lineColumn("QUANTITE")));
        settle();
        ASSERT_EQ(s.field("ID_ARTICLE").asInt(), 1);
        key(e.DETAIL_VENTE, Qt::Key_Delete);
        EXPECT_EQ(ui().messages, (QStringList{"Confirmer la suppression", "Confirmer la suppression"}));
        EXPECT_EQ(s.recordCount(), 1);
        EXPECT_EQ(e.total("TOTAL_TTC")->text(), "3 270.00");
        footer.fetchAll();
        EXPECT_EQ(footer.recordCount(), 1);
        e.validerClick();
        EXPECT_EQ(e.result(), QDialog::Accepted) << ui().messages.join(" | ").toStdString();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM SORTIES").toInt(), 1);
    EXPECT_EQ(money(value("SELECT TOTAL_TTC FROM ENTETE_SORTIES")), "3270.00");
}

// The first entry finds articles in stock and the second has none to offer. In both, the keys
// typed on the closed cell must arrive complete in its editor, the first one included; in the
// second, the explanation must not be repeated when the cell is opened again.
TEST_F(SalesScreens, TheArticleCellKeepsTheFirstKeysAndAnEmptyListSaysWhyOnce)
{
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        l.AJOUTERClick();
        l.AJOUTERClick();
        l.cxButton4Click();
    };
    int entries = 0;
    const QString empty = QString::fromUtf8(kNoArticleInStock);
    entryScript = [&](TEDIT_VENTE& e) {
        ++entries;
        showActive(e);
        click(e.CODE_CLIENT);
        choose(e.CODE_CLIENT, 1);
        if (entries == 2) {
            // Nothing in stock in the second depot, and no service article to offer either.
            company->exec("DELETE FROM ARTICLES WHERE ID_ART = 2");
            click(e.DEPOT);
            choose(e.DEPOT, 2);
        }
        click(e.DETAIL_VENTE);
        ASSERT_EQ(dm().SORTIES().state(), data::DatasetState::Insert)
            << ui().messages.join(" | ").toStdString();
        ASSERT_EQ(e.DETAIL_VENTE->currentIndex().column(), e.lineColumn("DETAIL_VENTEREF"));
        ui().messages.clear();
        // Typed on the grid, not in an editor: this key has to open the cell and also count as the
        // first letter.
        key(e.DETAIL_VENTE, Qt::Key_C);
        ASSERT_TRUE(e.DETAIL_VENTE->isEditing());
        // The editor has taken the focus, so the next letters go to it as they would from the
        // keyboard.
        auto* box = qobject_cast<QComboBox*>(QApplication::focusWidget());
        ASSERT_NE(box, nullptr);
        QTest::keyClicks(box, "r");
        settle();
        if (entries == 1) {
            // Both letters were kept: "c" opened the cell, "r" followed, and the box completed
            // them to an article beginning with "CR".
            EXPECT_TRUE(box->currentText().startsWith("CR", Qt::CaseInsensitive))
                << box->currentText().toStdString();
            key(box, Qt::Key_Return);
            EXPECT_EQ(dm().SORTIES().field("ID_ARTICLE").asInt(), 1);
            EXPECT_FALSE(ui().messages.contains(empty));
        } else {
            EXPECT_EQ(box->count(), 0);
            // There is nothing to complete, so the text stays exactly as typed, first letter
            // included.
            EXPECT_EQ(box->currentText(), "cr");
            key(box, Qt::Key_Escape);
            key(e.DETAIL_VENTE, Qt::Key_C);
            // Opening the cell a second time adds no second message; the count runs from the clear
            // before the first key.
            EXPECT_EQ(ui().messages.count(empty), 1) << ui().messages.join(" | ").toStdString();
        }
        e.annulerClick();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    EXPECT_EQ(entries, 2);
}

TEST_F(SalesScreens, TheEntryScreenFitsAScreenOf1366By768)
{
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        l.AJOUTERClick();
        l.cxButton4Click();
    };
    entryScript = [&](TEDIT_VENTE& e) {
        showActive(e);
        // The larger of the window's hint and the layout's minimum, in each direction, since
        // either can keep the window from getting smaller.
        const QSize least = e.minimumSizeHint().expandedTo(e.layout()->minimumSize());
        EXPECT_LE(least.width(), 1366);
        // The limit stays 28 pixels under the screen's 768 lines, as the window cannot count on
        // the full height.
        EXPECT_LE(least.height(), 740);
        EXPECT_LE(e.height(), 740);
        e.annulerClick();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
}

// Types 500.00 and then 700.00 as the amount collected. The row for the first amount must be
// replaced and not joined by a second, so the count is taken after each typing and the row left at
// the end is compared with the header.
TEST_F(SalesScreens, TheCollectedAmountTypedTwiceLeavesOnePaymentRowOfTheLastAmount)
{
    company->exec("UPDATE REGLEMENTS SET ID_COMPTE = 1");
    QList<int> rowsSeen;
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        l.AJOUTERClick();
        l.cxButton4Click();
    };
    entryScript = [&](TEDIT_VENTE& e) {
        // Enters the line without saving, because the amount is typed while the document is still
        // open.
        enterDocument(e, QDate(2026, 3, 18), 1, {{1, "3"}}, false);
        e.show();
        QApplication::setActiveWindow(&e);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        const QVariant document = dm().ENTET_SORTIES().field("ID_ENT_SORT").value();
        for (const char* amount : {"500.00", "700.00"}) {
            e.ENCAISSE->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            // Selects the old amount so that the new one replaces it; the second round would
            // otherwise type into 500.00.
            e.ENCAISSE->selectAll();
            QTest::keyClicks(e.ENCAISSE, QString::fromLatin1(amount));
            // Leaving the box is what stores the payment, so the key matters as much as the text.
            QTest::keyClick(e.ENCAISSE, Qt::Key_Tab);
            for (int i = 0; i < 4; ++i)
                QApplication::processEvents();
            rowsSeen << value("SELECT COUNT(*) FROM REGL_TIERS WHERE ID_ENTET_PIECE = :ID",
                              {{"ID", document}})
                            .toInt();
        }
        e.validerClick();
        EXPECT_EQ(e.result(), QDialog::Accepted) << ui().messages.join(" | ").toStdString();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    EXPECT_EQ(rowsSeen, (QList<int>{1, 1}));
    EXPECT_TRUE(told().isEmpty()) << told().join(" | ").toStdString();
    db::Query r(dm().TR_VORTA, "SELECT R.MONTANT, R.NUM_PIECE, R.ID_CPTE, E.ENCAISSE FROM REGL_TIERS R "
                               "JOIN ENTETE_SORTIES E ON E.ID_ENT_SORT = R.ID_ENTET_PIECE");
    r.open();
    ASSERT_TRUE(r.next());
    EXPECT_EQ(money(r.value(0)), "700.00");
    EXPECT_EQ(r.value(1).toInt(), 2); // numbered anew when the amount changed
    EXPECT_EQ(r.value(2).toInt(), 1);
    EXPECT_EQ(money(r.value(3)), "700.00");
    EXPECT_FALSE(r.next());
}

// Three tiles make 3 570.00 with VAT, and 1 % of stamp duty adds 35.70, hence 3 605.70. The
// settlement button numbers the invoice and stores its payment before "Valider"; from then on the
// document can no longer be cancelled.
TEST_F(SalesScreens, ReglementNumbersANewInvoiceStoresItsSettlementAndLeavesOnlySaving)
{
    company->exec("UPDATE REGLEMENTS SET ID_COMPTE = 1");
    // The cashier may record customer settlements.
    db::executeSql(dm().T_GEST_DOS,
                   "INSERT INTO ROLES (ID_ROLE, ID_USER, ID_TABLE, OUVRIR, AJOUTER, MODIFIER, SUPPRIMER, "
                   "IMPRIMER) VALUES (100, :U, 26, 1, 1, 1, 0, 0)",
                   {{"U", SalesUiCompany::kCashier}});
    // Logs in again so that the session runs with the rights row just added for settlements.
    company->loginAs(SalesUiCompany::kCashier);
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        l.AJOUTERClick();
        l.cxButton4Click();
    };
    entryScript = [&](TEDIT_VENTE& e) {
        enterDocument(e, QDate(2026, 3, 18), 1, {{1, "3"}}, false);
        e.show();
        QApplication::processEvents();
        ASSERT_TRUE(e.annuler->isEnabled());
        // The settlement is made within this click: the number, the disabled "Annuler" and the
        // amount collected are checked before anything is saved.
        QTest::mouseClick(e.cxButton6, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(e.NUM_FACT->text(), "00001");
        EXPECT_FALSE(e.annuler->isEnabled());
        EXPECT_EQ(e.ENCAISSE->text(), "3605.70"); // cash: 3 570.00 and its stamp duty
        // Its payment stored, the document can only be saved: Escape and the close button say so.
        QTest::keyClick(&e, Qt::Key_Escape);
        e.close();
        QApplication::processEvents();
        EXPECT_TRUE(e.isVisible());
        // One message for Escape and one for closing the window, and the entry is still open after
        // both.
        EXPECT_EQ(ui().messages.count(QString::fromUtf8(kSettledCannotCancel)), 2);
        // Removes the two expected messages, so that the check after the command can demand that
        // nothing else was said.
        ui().messages.removeAll(QString::fromUtf8(kSettledCannotCancel));
        e.validerClick();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    EXPECT_TRUE(told().isEmpty()) << told().join(" | ").toStdString();
    db::Query r(dm().TR_VORTA, "SELECT R.MONTANT, R.LIBELLE, E.NUM_PIECE, E.ENCAISSE FROM REGL_TIERS R "
                               "JOIN ENTETE_SORTIES E ON E.ID_ENT_SORT = R.ID_ENTET_PIECE");
    r.open();
    ASSERT_TRUE(r.next());
    EXPECT_EQ(money(r.value(0)), "3605.70");
    // The label holds the final number of the invoice, which shows that the numbering came before
    // the payment was written.
    EXPECT_EQ(r.value(1).toString(), "REGL CLIENT SARL El Nour REF N° 00001");
    EXPECT_EQ(r.value(2).toString(), "00001");
    EXPECT_EQ(money(r.value(3)), "3605.70");
    EXPECT_FALSE(r.next());
}

// The delivery-note list's "Bulletin de pesée" says what was weighed: the note's product and quantity
// beside its weights.
TEST_F(SalesScreens, TheWeighingTicketOfANoteShowsItsProductAndQuantity)
{
    // The net weight on the ticket is the gross less the tare: 38 500 - 14 500 = 24 000 Kg.
    company->exec("insert into ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
                  "LOCKED, F_POSE, REFACTION, BRUTE, TARE) values (77, 2, '00007', '2026-03-20', 1, 1, 0, 0, "
                  "38500, 14500)");
    // Takes the first article present and its unit, while the designation is written on the line
    // itself; the ticket has to print the line's text.
    company->exec(
        "insert into SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, ID_CLIENT, ID_ARTICLE, "
        "DESIGNATION, QUANTITE, ID_UNITE) select 7701, 77, 2, '2026-03-20', 1, ID_ART, 'GRAVIER 15/25', "
        "24, ID_UNITE from ARTICLES where ID_ART = (select min(ID_ART) from ARTICLES)");
    dm().TR_VORTA.commitRetaining();
    // The unit depends on the test data, so it is read from the line and not written into the
    // expectation.
    const QString unit =
        value(
            "select U.UNITE from SORTIES L join UNITES U on U.ID_UNITE = L.ID_UNITE where L.ID_SORTIE = 7701")
            .toString()
            .trimmed();
    const report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
    company->reports = &project;
    const QString pdf = vorta::test::tempRoot() + "/bulletin_pesee.pdf";
    int previews = 0;
    company->preview = [&](const report::Document& d, QWidget*) {
        d.writePdf(pdf);
        ++previews;
    };
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        ASSERT_NE(l.imp_bon, nullptr);
        ASSERT_TRUE(l.list().documents().locate("ID_ENT_SORT", 77));
        // Prints the note the cursor stands on, which is why it was located first.
        l.imp_bon->click();
    };
    ASSERT_TRUE(company->runMenuCommand(QStringLiteral("Bonsdelivraison1Click")));
    ASSERT_EQ(previews, 1) << company->ui.messages.join("\n").toStdString();
    // Runs of spaces and line breaks from the PDF are reduced to single spaces, so the layout does
    // not matter to the searches below.
    const QString text = vorta::test::pdfText(pdf).simplified();
    EXPECT_TRUE(text.contains("Poids net : 24 000 Kg")) << text.toStdString();
    EXPECT_TRUE(text.contains("Produit : GRAVIER 15/25")) << text.toStdString();
    // When the line's article has no unit, the quantity is expected to stand alone, without a
    // trailing space.
    EXPECT_TRUE(text.contains(QString::fromUtf8("Quantité : 24") + (unit.isEmpty() ? QString() : " " + unit)))
        << text.toStdString();
}

// Each list is opened twice: without a quarry sale, when the button must be disabled, and with
// one, when it must pass on the kind of the list and show the load saved in the meantime.
TEST_F(SalesScreens, WeighingButtonOpensTheQuarrySaleOfTheListsKind)
{
    struct Case
    {
        const char* command;
        int kind;
    } cases[] = {{"Bonsdelivraison1Click", 2}, {"Facruresdeventes1Click", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        QList<int> opened;
        bool enabledWithout = true;
        // An empty function stands for a program without a quarry sale; it also removes the one
        // set in the previous round.
        company->quarrySale = {};
        listScript = [&](TLISTE_VENTES& l) { enabledWithout = l.BPESEE->isEnabled(); };
        ASSERT_TRUE(company->runMenuCommand(QString::fromLatin1(c.command)));
        EXPECT_FALSE(enabledWithout) << "no quarry sale given: the button cannot be pressed";

        // Plays the quarry sale: it notes the kind received and stores one document of that kind,
        // which the list has to pick up by itself afterwards.
        company->quarrySale = [&](int kind, QWidget*) {
            opened << kind;
            // A load saved meanwhile is a document of the list.
            company->exec(
                "insert into ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
                "LOCKED, F_POSE, REFACTION) values (gen_id(ENTETE_SORTIES_ID_ENT_SORT_GEN, 1), :K, '00009', "
                "'2026-03-20', 1, 1, 0, 0)",
                {{"K", kind}});
        };
        // Starts at -1, so a script that stopped early cannot be taken for an empty list.
        int listed = -1;
        listScript = [&](TLISTE_VENTES& l) {
            l.FormShow();
            ASSERT_TRUE(l.BPESEE->isEnabled());
            l.BPESEE->click();
            // Read straight after the click, without reopening the list by hand: the button's
            // handler has to do that.
            listed = l.list().documents().recordCount();
        };
        ASSERT_TRUE(company->runMenuCommand(QString::fromLatin1(c.command)));
        EXPECT_EQ(opened, QList<int>{c.kind});
        EXPECT_EQ(listed, 1) << "the list reopened on the load saved";
        // Empties the table so that the next round starts without documents.
        company->exec("delete from ENTETE_SORTIES");
    }
}
