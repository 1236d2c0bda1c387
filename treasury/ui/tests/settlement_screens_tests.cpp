// The settlement entry as a user drives it, on the test company: its checks, its numbering and the
// balances it stores, the open-invoice picker, the cheque-number warning, the receipt and the
// cheques read back from their PDF files, and the sales and purchase entries' "Règlement" opening it.
#include "core/money/amount_in_words.h"
#include "core/procedures/balances.h"
#include "core/report/report_project.h"
#include "core/rules/stamp_duty.h"
#include "core/testing/db_fixture.h"
#include "core/testing/documents.h"
#include "core/testing/money_literals.h"
#include "core/testing/pdf_text.h"
#include "core/testing/ui/typing.h"
#include "documents/document_data.h"
#include "purchases/purchase_schema.h"
#include "purchases/rules/purchase_rules.h"
#include "purchases/ui/edit_achat.h"
#include "purchases/ui/liste_achats.h"
#include "sales/ui/edit_vente.h"
#include "sales/ui/liste_ventes.h"
#include "sales/ui/sales_commands.h"
#include "sales_ui_company.h"
#include "screen_input.h"
#include "stock/entry_document_rules.h"
#include "treasury/cheque.h"
#include "treasury/fund_transfers.h"
#include "treasury/notes.h"
#include "treasury/service_purchases.h"
#include "treasury/settlement_list.h"
#include "treasury/settlement_prints.h"
#include "treasury/settlement_rules.h"
#include "treasury/ui/edit_reglt_tiers.h"
#include "treasury/ui/edit_vir_fonds.h"
#include "treasury/ui/imp_cheque.h"
#include "treasury/ui/liste_vir_fonds.h"
#include "treasury/ui/notes_screens.h"
#include "treasury/ui/reglt_tiers.h"
#include "treasury/ui/service_purchase_screens.h"
#include "treasury/ui/treasury_commands.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"
#include "ui_common/lookup_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <tuple>

using namespace vorta;
using namespace vorta::treasury;
using namespace vorta::treasury::ui;
using vorta::sales::ui::test::choose;
using vorta::sales::ui::test::money;
using vorta::sales::ui::test::SalesUiCompany;
using vorta::test::typeInto;
using namespace vorta::test::literals;

namespace {

constexpr qint64 kNour = 1;      // customer "SARL El Nour"
constexpr qint64 kSupplier = 10; // a supplier
// Account 1 is the one the entry screens show as "Caisse".
constexpr qint64 kCashAccount = 1;

// Plays the user for the treasury, sales and purchase screens. A test stores its rows, sets the
// script of each screen it expects, then opens the first one from the menu, a list, or the shared
// dataset; the company's run hook recognises each dialog by its type, shows it and calls the
// matching script. Dialogs nest: a list's script may open an entry, whose own script runs before
// the click returns. Previews are collected in previewed and cheques in printed, and the results
// are read back with SQL.
class SettlementScreens : public ::testing::Test
{
protected:
    // The purchases' rules installed, the cashier logged in with the purchase screens' rights (no
    // deleting, no printing).
    void purchasesAsCashier()
    {
        // The rules receive a function for the user's name rather than the name itself, so they
        // take the one logged in when they run, not the one logged in when they are installed.
        stock::installEntryDocumentRules(dm(), {&company->clock, [this] { return company->login.userName; }});
        purchases::rules::installPurchaseRules(dm());
        // Four rows of rights with the keys 111, 112, 128 and 135, one for each table number; the
        // last two columns, deleting and printing, are 0.
        db::executeSql(
            dm().T_GEST_DOS,
            "INSERT INTO ROLES (ID_ROLE, ID_USER, ID_TABLE, OUVRIR, AJOUTER, MODIFIER, SUPPRIMER, IMPRIMER) "
            "SELECT 100 + ID_TABLE, :U, ID_TABLE, 1, 1, 1, 0, 0 FROM (SELECT 11 AS ID_TABLE FROM "
            "RDB$DATABASE "
            "UNION SELECT 12 FROM RDB$DATABASE UNION SELECT 28 FROM RDB$DATABASE UNION SELECT 35 FROM "
            "RDB$DATABASE)",
            {{"U", SalesUiCompany::kCashier}});
        company->loginAs(SalesUiCompany::kCashier);
    }

    void SetUp() override
    {
        company = std::make_unique<SalesUiCompany>(vorta::test::currentTestName());
        installSettlementRules(dm(), [this] { return company->login.userName; });
        installNoteRules(dm());
        // With the opening balances at zero, a balance expected by a test comes from the documents
        // and payments it stores itself: 5 000.00 of sales less 1 000.00 paid gives 4 000.00.
        company->exec("UPDATE CLIENTS SET SOLDE_INI = 0, SOLDE_INI_CLIENT = 0, SOLDE_INI_FOURN = 0");
        // Each payment mode is tied to account 1, which is the account the settlement of a sales
        // document is expected to propose.
        company->exec("UPDATE REGLEMENTS SET ID_COMPTE = 1");
        dm().TR_VORTA.commitRetaining();
        reports = report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
        company->reports = &reports;
        company->preview = [this](const report::Document& d, QWidget*) { previewed.push_back(d); };
        // Replaces the modal execution of every dialog these tests open. The branches differ by
        // how much the screen needs: entries that depend on focus are activated first, lists are
        // closed after their script, and some scripts show or close their screen themselves. A
        // type with no branch is rejected, so a new screen needs one here before a test can drive
        // it.
        company->run = [this](QDialog& d) -> int {
            if (auto* s = qobject_cast<TEDIT_REGLT_TIERS*>(&d)) {
                ++entriesShown;
                s->show();
                QApplication::setActiveWindow(s);
                // Leaving and entering a box is seen through focus changes, which Qt delivers only
                // in the active window. Typing before the activation would miss the checks made on
                // leaving a box.
                EXPECT_TRUE(QTest::qWaitForWindowActive(s));
                s->FormShow();
                if (entryScript)
                    entryScript(*s);
                // The script decides the outcome: the result read here is whatever its "Valider",
                // "Annuler" or Escape left in the screen.
                return s->result();
            }
            if (auto* l = qobject_cast<TLISTE_VIR_FONDS*>(&d)) {
                l->show();
                if (transferListScript)
                    transferListScript(*l);
                l->cxButton4Click();
                return l->result();
            }
            if (auto* e = qobject_cast<TEDIT_VIR_FONDS*>(&d)) {
                e->show();
                QApplication::setActiveWindow(e);
                EXPECT_TRUE(QTest::qWaitForWindowActive(e));
                e->FormShow();
                if (transferScript)
                    transferScript(*e);
                return e->result();
            }
            if (auto* l = qobject_cast<TLISTE_ACHAT_PRESTATIONS*>(&d)) {
                l->show();
                if (serviceListScript)
                    serviceListScript(*l);
                l->cxButton4Click();
                return l->result();
            }
            if (auto* e = qobject_cast<TEDIT_ACHAT_PRESTATION*>(&d)) {
                e->show();
                QApplication::setActiveWindow(e);
                EXPECT_TRUE(QTest::qWaitForWindowActive(e));
                e->FormShow();
                if (serviceScript)
                    serviceScript(*e);
                return e->result();
            }
            // Both note lists go through this branch, and both note entries through the next one;
            // a script that needs the boxes of one kind casts the form itself.
            if (auto* l = qobject_cast<NoteListScreen*>(&d)) {
                l->show();
                if (noteListScript)
                    noteListScript(*l);
                l->cxButton4Click();
                return l->result();
            }
            if (auto* e = qobject_cast<NoteForm*>(&d)) {
                e->show();
                QApplication::setActiveWindow(e);
                EXPECT_TRUE(QTest::qWaitForWindowActive(e));
                e->FormShow();
                if (noteScript)
                    noteScript(*e);
                return e->result();
            }
            if (auto* l = qobject_cast<TREGLT_TIERS*>(&d)) {
                l->show();
                if (listScript)
                    listScript(*l);
                l->cxButton4Click();
                return l->result();
            }
            // The list of sales needs no script: it goes straight to adding a document or to
            // changing the current one, according to salesListModifies, and closes.
            if (auto* l = qobject_cast<sales::ui::TLISTE_VENTES*>(&d)) {
                l->FormShow();
                if (salesListModifies)
                    l->MODIFIERClick();
                else
                    l->AJOUTERClick();
                l->cxButton4Click();
                return l->result();
            }
            // Neither shown nor closed here. The sales script calls FormShow, shows the window
            // when it needs real clicks, and ends the entry itself.
            if (auto* e = qobject_cast<sales::ui::TEDIT_VENTE*>(&d)) {
                if (salesScript)
                    salesScript(*e);
                return e->result();
            }
            // The purchase entry is closed after its script in case the script left it open.
            if (auto* e = qobject_cast<purchases::ui::TEDIT_ACHAT*>(&d)) {
                e->show();
                if (purchaseScript)
                    purchaseScript(*e);
                e->close();
                return e->result();
            }
            if (auto* c = qobject_cast<TIMP_CHEQUE*>(&d)) {
                if (chequeScript)
                    chequeScript(*c);
                return c->result();
            }
            return QDialog::Rejected;
        };
    }
    // The company goes first. Declared before the other members, it would otherwise be destroyed
    // after the scripts, the collected prints and the report project that its hooks and its
    // pointer refer to.
    void TearDown() override { company.reset(); }

    TDM& dm() { return company->dm(); }
    QVariant value(const QString& sql, const QVariantMap& params = {}) { return company->value(sql, params); }

    TreasuryScreenContext context()
    {
        TreasuryScreenContext c;
        static_cast<widgets::ScreenContext&>(c) = company->context();
        // Cheques go to their own printer function, apart from the preview. They land in printed,
        // which lets a test tell a cheque from a receipt printed by the same screen.
        c.chequePrinter = [this](const report::Document& d) { printed.push_back(d); };
        return c;
    }

    // The settlement list's "Ajouter" (a new row of `kind` over the fiscal year) and "Modifier" (the
    // row of key `id` in edit), then the entry shown on it.
    bool addFromList(int kind, bool chequeShown = false)
    {
        // This entry only prepares the shared dataset: it opens the fiscal year and appends the
        // row. The screen shown next works on that same row. The result is true when the
        // settlement was validated and false when it was given up.
        SettlementEntry opener(dm(), company->ui, company->clock);
        opener.openFor(kind, QDate(2026, 1, 1), QDate(2026, 12, 31));
        opener.appendNew(kind);
        return showSettlementEntry(context(), {kind, SettlementOrigin::List, true, chequeShown});
    }
    bool changeFromList(int kind, qint64 id, bool chequeShown = false)
    {
        SettlementEntry opener(dm(), company->ui, company->clock);
        opener.openFor(kind, QDate(2026, 1, 1), QDate(2026, 12, 31));
        // The screen edits whichever row the dataset stands on, so the row must be found before
        // edit() is called; the key must belong to a settlement of this kind dated in 2026.
        EXPECT_TRUE(dm().REGLT_TIERS().locate("ID_REGL", id));
        dm().REGLT_TIERS().edit();
        return showSettlementEntry(context(), {kind, SettlementOrigin::List, false, chequeShown});
    }
    // What a user types for a new customer payment: account, third party (left, so its balance
    // shows), amount.
    void fill(TEDIT_REGLT_TIERS& s, qint64 party, const char* amount)
    {
        // The order matters: the exit of the third party's box is called after the choice, since
        // choosing alone does not stand for leaving the box, and it is the leaving that brings up
        // the balance.
        choose(s.COMPTE, kCashAccount);
        choose(s.TIERS, party);
        s.TIERSExit();
        typeInto(s.MONTANT, QString::fromLatin1(amount));
    }
    QVariantMap stored(qint64 id)
    {
        // Reads the row with SQL through the session's own transaction, so it shows what has been
        // posted there even if it is not committed yet. The short keys of the map name the columns
        // in the order of the SELECT.
        db::Query q(dm().TR_VORTA,
                    "SELECT NUM_PIECE, MONTANT, SOLDE_ANT, SOLDE_FIN, DENOMINATION, UTILISATEUR, "
                    "DATETIME_PIECE FROM REGL_TIERS WHERE ID_REGL = :ID");
        q.bind("ID", id);
        q.open();
        EXPECT_TRUE(q.next());
        return {{"NUM", q.value(0)}, {"MONTANT", q.value(1)}, {"ANT", q.value(2)},   {"FIN", q.value(3)},
                {"NOM", q.value(4)}, {"USER", q.value(5)},    {"MOMENT", q.value(6)}};
    }
    // The latest settlement entered, on the understanding that new rows take higher keys. An empty
    // table gives 0, because the null maximum converts to 0.
    qint64 lastId() { return value("SELECT MAX(ID_REGL) FROM REGL_TIERS").toLongLong(); }

    std::unique_ptr<SalesUiCompany> company;
    report::ReportProject reports;
    // Receipts, vouchers and statements arrive in previewed, cheques in printed. Neither is
    // emptied by the hooks, so a test that counts prints clears them itself.
    std::vector<report::Document> previewed, printed;
    // Scripts usually capture locals of the test by reference. They must be replaced or no longer
    // called once those locals are gone, and an empty one means the screen is shown and left
    // untouched.
    std::function<void(TEDIT_REGLT_TIERS&)> entryScript;
    std::function<void(sales::ui::TEDIT_VENTE&)> salesScript;
    bool salesListModifies =
        false; // the sales list's runner: "Modifier" on its current document, not "Ajouter"
    std::function<void(purchases::ui::TEDIT_ACHAT&)> purchaseScript;
    std::function<void(TIMP_CHEQUE&)> chequeScript;
    std::function<void(TREGLT_TIERS&)> listScript;
    std::function<void(TLISTE_VIR_FONDS&)> transferListScript;
    std::function<void(TEDIT_VIR_FONDS&)> transferScript;
    std::function<void(NoteListScreen&)> noteListScript;
    std::function<void(NoteForm&)> noteScript;
    std::function<void(TLISTE_ACHAT_PRESTATIONS&)> serviceListScript;
    std::function<void(TEDIT_ACHAT_PRESTATION&)> serviceScript;
    // Counts the settlement entries opened, which shows that a button really opened one, and that
    // it did so only once.
    int entriesShown = 0;

    // Every right of the settlement lists' rows (26, 28) and of the fund transfers (35) given to the
    // cashier.
    void settlementRights()
    {
        // The keys are 226, 228 and 235, apart from the 111 to 135 of the purchases' rights, so
        // that a test could hold both sets of rows.
        db::executeSql(
            dm().T_GEST_DOS,
            "INSERT INTO ROLES (ID_ROLE, ID_USER, ID_TABLE, OUVRIR, AJOUTER, MODIFIER, SUPPRIMER, "
            "IMPRIMER) SELECT 200 + ID_TABLE, :U, ID_TABLE, 1, 1, 1, 1, 1 FROM (SELECT 26 AS ID_TABLE "
            "FROM RDB$DATABASE UNION SELECT 28 FROM RDB$DATABASE UNION SELECT 35 FROM RDB$DATABASE)",
            {{"U", SalesUiCompany::kCashier}});
        dm().T_GEST_DOS.commitRetaining();
        company->loginAs(SalesUiCompany::kCashier);
    }

    // A treasury item of the main menu run as the main window runs it; false when refused.
    bool runMenu(const char* command)
    {
        // A fresh table is filled for each call, and the context is built when the command runs,
        // so it reflects the company as it is at that moment. The name must exist in the table, as
        // the result of find is dereferenced directly.
        CommandTable commands;
        registerTreasuryCommands(commands, {[this] { return context(); }, nullptr});
        CommandEnv env{dm(), company->login, company->ui};
        return runCommand(*commands.find(QLatin1String(command)), env);
    }
};

QString pdfOf(const report::Document& d, const QString& name)
{
    // The directory lives until the program ends, and a name used twice overwrites the earlier
    // file; the text is returned before that can matter.
    static QTemporaryDir dir;
    const QString path = dir.filePath(name + ".pdf");
    d.writePdf(path);
    return vorta::test::pdfText(path);
}

// The crossing of a cheque: the lines drawn on it.
int crossingLines(const report::Document& d)
{
    // Counts the line items of the first page. A cheque drawn without its crossing has none, so
    // the expected counts are simply 2 when crossed and 0 when open.
    int lines = 0;
    for (const report::PageItem& item : d.items(0))
        lines += item.kind == report::PageItem::Line;
    return lines;
}

} // namespace

TEST_F(SettlementScreens, CustomerPaymentsStoreTheBalancesBeforeAndAfterAlsoWhenAnOlderOneChanges)
{
    // 5 000.00 of sales before the payments.
    vorta::test::writeSalesHeader(dm().TR_VORTA, {.id = 1,
                                                  .number = "00001",
                                                  .date = QDate(2026, 3, 2),
                                                  .moment = QDateTime(QDate(2026, 3, 2), QTime(8, 0)),
                                                  .customer = int(kNour),
                                                  .total = 5000_m});
    dm().TR_VORTA.commitRetaining();

    // The three required boxes, one at a time and in order, each sending the focus back.
    entryScript = [&](TEDIT_REGLT_TIERS& s) {
        // Each step fills one more box and then expects the focus on the next one still empty. The
        // first step types nothing, which makes the account the first box refused.
        const QList<QPair<std::function<void()>, QWidget*>> steps = {
            {[] {}, s.COMPTE},
            {[&] { choose(s.COMPTE, kCashAccount); }, s.TIERS},
            {[&] { choose(s.TIERS, kNour); }, s.MONTANT},
        };
        const QStringList said = {"Compte obligatoire", "Tier obligatoire", "Montant obligatoire"};
        for (int i = 0; i < steps.size(); ++i) {
            steps[i].first();
            QTest::mouseClick(s.VALIDER, Qt::LeftButton);
            QApplication::processEvents();
            // The message is taken out of the list as it is checked, so that the test can ask at
            // its end for no message at all.
            EXPECT_EQ(company->ui.messages.takeLast(), said[i]);
            EXPECT_EQ(s.refocused(), steps[i].second) << i;
            EXPECT_TRUE(s.isVisible());
        }
        s.TIERSExit();
        EXPECT_EQ(s.solde->text(), "5 000.00");
        typeInto(s.MONTANT, "1000");
        QTest::mouseClick(s.VALIDER, Qt::LeftButton);
    };
    ASSERT_TRUE(addFromList(1));
    const qint64 first = lastId();
    // The first payment is number 1 and carries 5 000.00 before and 5 000.00 - 1 000.00 = 4 000.00
    // after. The customer's name, the user and the time of the clock are stored with it.
    QVariantMap row = stored(first);
    EXPECT_EQ(row["NUM"].toInt(), 1);
    EXPECT_EQ(money(row["ANT"]), "5000.00");
    EXPECT_EQ(money(row["FIN"]), "4000.00");
    EXPECT_EQ(row["NOM"].toString(), "SARL El Nour");
    EXPECT_EQ(row["USER"].toString(), company->login.userName);
    EXPECT_EQ(row["MOMENT"].toDateTime(), QDateTime(QDate(2026, 3, 20), QTime(9, 30, 15)));

    entryScript = [&](TEDIT_REGLT_TIERS& s) {
        fill(s, kNour, "500");
        QTest::mouseClick(s.VALIDER, Qt::LeftButton);
    };
    ASSERT_TRUE(addFromList(1));
    const qint64 second = lastId();
    // The second payment starts from what the first one left: 4 000.00 before, 4 000.00 - 500.00 =
    // 3 500.00 after.
    row = stored(second);
    EXPECT_EQ(row["NUM"].toInt(), 2);
    EXPECT_EQ(money(row["ANT"]), "4000.00");
    EXPECT_EQ(money(row["FIN"]), "3500.00");

    // The older one changed keeps the balance it was entered on; the last one is balanced anew.
    struct Change
    {
        // The order of the two changes counts. The first payment raised to 1 200 gives 5 000.00 -
        // 1 200.00 = 3 800.00; the second, changed after it to 300, no longer starts from 4 000.00
        // but from that 3 800.00, and ends at 3 500.00.
        qint64 id;
        const char* amount;
        const char* before;
        const char* after;
    };
    for (const Change& c :
         {Change{first, "1200", "5000.00", "3800.00"}, Change{second, "300", "3800.00", "3500.00"}}) {
        SCOPED_TRACE(c.amount);
        entryScript = [&](TEDIT_REGLT_TIERS& s) {
            typeInto(s.MONTANT, QString::fromLatin1(c.amount));
            QTest::mouseClick(s.VALIDER, Qt::LeftButton);
        };
        ASSERT_TRUE(changeFromList(1, c.id));
        row = stored(c.id);
        EXPECT_EQ(money(row["ANT"]), c.before);
        EXPECT_EQ(money(row["FIN"]), c.after);
    }
    // Changing a settlement does not give it another number.
    EXPECT_EQ(stored(first)["NUM"].toInt(), 1);
    EXPECT_TRUE(company->ui.messages.isEmpty()) << company->ui.messages.join(" | ").toStdString();

    // "Annuler" on a new row leaves nothing.
    entryScript = [&](TEDIT_REGLT_TIERS& s) {
        fill(s, kNour, "50");
        QTest::mouseClick(s.ANNULER, Qt::LeftButton);
    };
    // A false result and a count still at 2 show together that the appended row was neither
    // validated nor left behind.
    EXPECT_FALSE(addFromList(1));
    EXPECT_EQ(value("SELECT COUNT(*) FROM REGL_TIERS").toInt(), 2);
}

TEST_F(SettlementScreens, TheOpenInvoicePickerSetsThePickedInvoicesPaid)
{
    db::Transaction& tr = dm().TR_VORTA;
    // The customer has two sales, 1 200 and 800, and the third belongs to another customer: it
    // must not be offered, whatever its state.
    vorta::test::writeSalesHeader(
        tr, {.id = 1, .number = "00001", .date = QDate(2026, 3, 2), .customer = int(kNour), .total = 1200_m});
    vorta::test::writeSalesHeader(
        tr, {.id = 2, .number = "00002", .date = QDate(2026, 3, 5), .customer = int(kNour), .total = 800_m});
    vorta::test::writeSalesHeader(
        tr, {.id = 3, .number = "00003", .date = QDate(2026, 3, 6), .customer = 2, .total = 999_m});
    // The sales are set unpaid explicitly, since the picker offers only what is still open.
    company->exec("UPDATE ENTETE_SORTIES SET REGLEE = 0");
    company->exec("INSERT INTO FACT_ANT (ID_FACT, ID_TIERS, NUM_FACT, DATE_FACT, MONTANT, REGLEE) "
                  "VALUES (1, 1, 'A-2025-9', '2025-11-30', 450, 0)");
    tr.commitRetaining();

    entryScript = [&](TEDIT_REGLT_TIERS& s) {
        // The amount of 1 is a throwaway: it shows later that the picked total replaces what was
        // typed.
        fill(s, kNour, "1");
        // The same button does two jobs. The first click opens the grid of open invoices and
        // renames the button; the second accepts the selection and closes the grid.
        QTest::mouseClick(s.factures, Qt::LeftButton);
        ASSERT_TRUE(s.FACT_CLIENTS->isVisible());
        EXPECT_EQ(s.factures->text(), "Selectionner");
        auto* model = s.FACT_CLIENTS->model();
        ASSERT_EQ(model->rowCount(), 3); // the earlier year's invoice, then the two sales
        EXPECT_EQ(model->index(0, 0).data().toString(), "A-2025-9");
        auto* selection = s.FACT_CLIENTS->selectionModel();
        // Rows 0 and 2 are the earlier year's 450 and the sale of 800, so the total is 1 250. Row
        // 1, the sale of 1 200, is skipped to prove that only the selected rows count.
        for (int row : {0, 2})
            selection->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        EXPECT_EQ(s.pickedTotal->text(), "1 250.00");
        QTest::mouseClick(s.factures, Qt::LeftButton);
        EXPECT_EQ(company->ui.messages.takeLast(), QString::fromUtf8(settlement_texts::kMarkPaid));
        EXPECT_FALSE(s.FACT_CLIENTS->isVisible());
        // Once the invoices are picked the button is disabled, so the selection cannot be made a
        // second time for this settlement.
        EXPECT_FALSE(s.factures->isEnabled());
        EXPECT_EQ(vorta::test::shown(s.MONTANT), "1250.00");
        QTest::mouseClick(s.VALIDER, Qt::LeftButton);
    };
    ASSERT_TRUE(addFromList(1));
    // Both sources are marked when the settlement is validated: the earlier invoice in FACT_ANT
    // and sale 2 in ENTETE_SORTIES. LIST joins the keys of the paid sales, so "2" alone also
    // proves that sale 1 stayed open.
    EXPECT_EQ(value("SELECT REGLEE FROM FACT_ANT WHERE ID_FACT = 1").toInt(), 1);
    EXPECT_EQ(value("SELECT LIST(ID_ENT_SORT) FROM ENTETE_SORTIES WHERE REGLEE = 1").toString(), "2");
    EXPECT_EQ(money(stored(lastId())["MONTANT"]), "1250.00");
}

TEST_F(SettlementScreens, AChequeNumberAlreadyCountedForTheSamePartyIsOnlyAWarning)
{
    vorta::test::writeSettlement(
        dm().TR_VORTA, {.id = 1, .kind = 1, .party = int(kNour), .amount = 100_m, .date = QDate(2026, 3, 1)});
    // The cheque number is added by a separate statement to the settlement written just before,
    // together with its account.
    company->exec("UPDATE REGL_TIERS SET NUM_CHEQUE = '0045781', ID_CPTE = 1 WHERE ID_REGL = 1");
    dm().TR_VORTA.commitRetaining();
    const QString warning = QString::fromUtf8(settlement_texts::kChequeCounted);

    struct Case
    {
        qint64 party;
        bool warned;
    };
    // Same number for both, but only the party that already has it is warned. The second case
    // shows that the check goes by party and number, not by number alone.
    for (const Case& c : {Case{kNour, true}, Case{2, false}}) {
        SCOPED_TRACE(c.party);
        company->ui.messages.clear();
        entryScript = [&](TEDIT_REGLT_TIERS& s) {
            fill(s, c.party, "200");
            typeInto(s.NUM_CHEQUE, "0045781");
            // The exit is called directly, because it is on leaving the box that the number is
            // looked up.
            s.NUM_CHEQUEExit();
            EXPECT_EQ(company->ui.messages.contains(warning), c.warned);
            // "Valider" is pressed in both cases and the settlement is expected to be stored: the
            // warning informs the user and does not stop the entry.
            QTest::mouseClick(s.VALIDER, Qt::LeftButton);
        };
        EXPECT_TRUE(addFromList(1));
    }
    // The settlement changed keeps its own cheque without a word.
    company->ui.messages.clear();
    entryScript = [&](TEDIT_REGLT_TIERS& s) {
        s.NUM_CHEQUEExit();
        QTest::mouseClick(s.VALIDER, Qt::LeftButton);
    };
    EXPECT_TRUE(changeFromList(1, lastId())); // the second party's, the only one with that cheque
    EXPECT_TRUE(company->ui.messages.isEmpty()) << company->ui.messages.join(" | ").toStdString();
}

TEST_F(SettlementScreens, TheSalesEntrysReglementOpensTheSettlementEntryOnTheDocumentsPayment)
{
    // The right on row 26 is what the settlement of a sale needs; deleting and printing stay at 0,
    // as this path uses neither.
    db::executeSql(dm().T_GEST_DOS,
                   "INSERT INTO ROLES (ID_ROLE, ID_USER, ID_TABLE, OUVRIR, AJOUTER, MODIFIER, SUPPRIMER, "
                   "IMPRIMER) VALUES (100, :U, 26, 1, 1, 1, 0, 0)",
                   {{"U", SalesUiCompany::kCashier}});
    company->loginAs(SalesUiCompany::kCashier);
    // The sales screens as the program gives them: "Règlement" opens the settlement entry.
    CommandTable commands;
    // The sales module does not open the settlement entry by itself: it calls the function placed
    // in its context. Here that function opens the entry for kind 1 with the document as its
    // origin and the sales window as its parent.
    sales::ui::registerSalesCommands(
        commands, {[this] {
                       sales::ui::SalesScreenContext c = company->context();
                       c.settlementForm = [this](sales::ui::TEDIT_VENTE& e) {
                           return showSettlementEntry(context(), {1, SettlementOrigin::Document}, &e);
                       };
                       return c;
                   },
                   nullptr});
    // Follows the user's path: date, customer, then one line of 3 pieces. The exits are called by
    // hand because the window is not shown yet; it is shown only before the click on the
    // settlement button.
    salesScript = [&](sales::ui::TEDIT_VENTE& e) {
        e.FormShow();
        typeInto(e.date_fact, "18/03/2026");
        e.DATE_FACTExit();
        choose(e.CODE_CLIENT, kNour);
        ASSERT_TRUE(e.CLIENTExit());
        ASSERT_TRUE(e.cxGrid1Enter());
        ASSERT_TRUE(e.pickArticle("DETAIL_VENTEREF", vorta::sales::ui::test::listRowOf(dm(), 1)));
        ASSERT_TRUE(vorta::sales::ui::test::setCell(e, "QUANTITE", "3"));
        e.DETAIL_VENTEFocusedItemChanged("QUANTITE", "P_U_A_REM");
        // The answer is queued before the key is pressed, because a question is answered at the
        // moment it is asked and there is no user to wait for.
        company->ui.confirmAnswers << false;
        EXPECT_TRUE(e.DETAIL_VENTEEditKeyDown("TAUX_TVA", Qt::Key_Return));
        ASSERT_TRUE(e.cxGrid1Exit());
        e.show();
        QApplication::processEvents();
        QTest::mouseClick(e.cxButton6, Qt::LeftButton);
        QApplication::processEvents();
        // The amount paid comes back into the sales entry before the sale itself is validated.
        EXPECT_EQ(e.ENCAISSE->text(), "3000.00");
        e.validerClick();
    };
    // Checks what the entry proposes before changing it: the customer, the account, the wording
    // with the document's number, and the full 3 605.70. Only 3 000 is then paid, so that a
    // remainder can be checked.
    entryScript = [&](TEDIT_REGLT_TIERS& s) {
        EXPECT_EQ(s.tag(), 1);
        EXPECT_EQ(s.TIERS->currentText(), "SARL El Nour");
        EXPECT_EQ(s.COMPTE->currentText(), "Caisse");
        EXPECT_EQ(vorta::test::shown(s.LIBELLE), "REGL CLIENT SARL El Nour REF N° 00001");
        EXPECT_EQ(vorta::test::shown(s.MONTANT), "3605.70");
        typeInto(s.MONTANT, "3000");
        QTest::mouseClick(s.VALIDER, Qt::LeftButton);
    };
    const Command* c = commands.find("Facruresdeventes1Click");
    ASSERT_NE(c, nullptr);
    CommandEnv env{dm(), company->login, company->ui};
    ASSERT_TRUE(runCommand(*c, env));
    EXPECT_EQ(entriesShown, 1);
    // The join goes through ID_ENTET_PIECE, so finding a row proves that the payment is tied to
    // the sale. What is left is 3 605.70 - 3 000.00 = 605.70.
    db::Query r(dm().TR_VORTA, "SELECT R.MONTANT, R.NUM_PIECE, R.SOLDE_ANT, R.SOLDE_FIN, E.ENCAISSE "
                               "FROM REGL_TIERS R JOIN ENTETE_SORTIES E ON E.ID_ENT_SORT = R.ID_ENTET_PIECE");
    r.open();
    ASSERT_TRUE(r.next());
    EXPECT_EQ(money(r.value(0)), "3000.00");
    EXPECT_EQ(r.value(1).toInt(), 1);
    EXPECT_EQ(money(r.value(2)), "3605.70"); // the invoice, before its payment
    EXPECT_EQ(money(r.value(3)), "605.70");
    EXPECT_EQ(money(r.value(4)), "3000.00");
    // A second row would mean that validating the sale had recorded its payment again.
    EXPECT_FALSE(r.next());
}

// "Règlement" of a stored sales document being changed: the settlement entry's "Valider" commits the
// payment only, its balances those of the stored document; giving the document up then gives it back
// as it was stored, the payment staying.
TEST_F(SettlementScreens, TheSettlementOfAStoredSalesDocumentBeingChangedCommitsOnlyItself)
{
    db::executeSql(dm().T_GEST_DOS,
                   "INSERT INTO ROLES (ID_ROLE, ID_USER, ID_TABLE, OUVRIR, AJOUTER, MODIFIER, SUPPRIMER, "
                   "IMPRIMER) VALUES (100, :U, 26, 1, 1, 1, 0, 0)",
                   {{"U", SalesUiCompany::kCashier}});
    company->loginAs(SalesUiCompany::kCashier);
    CommandTable commands;
    sales::ui::registerSalesCommands(
        commands, {[this] {
                       sales::ui::SalesScreenContext c = company->context();
                       c.settlementForm = [this](sales::ui::TEDIT_VENTE& e) {
                           return showSettlementEntry(context(), {1, SettlementOrigin::Document}, &e);
                       };
                       return c;
                   },
                   nullptr});
    const Command* command = commands.find("Facruresdeventes1Click");
    ASSERT_NE(command, nullptr);
    CommandEnv env{dm(), company->login, company->ui};
    // The line of the document's grid: `quantity` tiles, left with Return.
    auto typeLine = [&](sales::ui::TEDIT_VENTE& e, const char* quantity) {
        // A failed ASSERT in this lambda leaves the lambda only, so the script that called it goes
        // on and later checks may fail as a consequence.
        ASSERT_TRUE(e.cxGrid1Enter());
        ASSERT_TRUE(e.pickArticle("DETAIL_VENTEREF", vorta::sales::ui::test::listRowOf(dm(), 1)));
        ASSERT_TRUE(vorta::sales::ui::test::setCell(e, "QUANTITE", quantity));
        e.DETAIL_VENTEFocusedItemChanged("QUANTITE", "P_U_A_REM");
        company->ui.confirmAnswers << false;
        EXPECT_TRUE(e.DETAIL_VENTEEditKeyDown("TAUX_TVA", Qt::Key_Return));
        ASSERT_TRUE(e.cxGrid1Exit());
    };
    // The document stored with 3 tiles (3 605.70 with the duty).
    salesScript = [&](sales::ui::TEDIT_VENTE& e) {
        e.FormShow();
        typeInto(e.date_fact, "18/03/2026");
        e.DATE_FACTExit();
        choose(e.CODE_CLIENT, kNour);
        ASSERT_TRUE(e.CLIENTExit());
        typeLine(e, "3");
        e.validerClick();
    };
    // The first run only creates the document, with no settlement; entriesShown must still be 0
    // after it for the count below to mean one.
    ASSERT_TRUE(runCommand(*command, env));
    ASSERT_EQ(value("SELECT COUNT(*) FROM SORTIES").toInt(), 1)
        << company->ui.messages.join(" | ").toStdString();
    const QVariant document = value("SELECT ID_ENT_SORT FROM ENTETE_SORTIES");
    // Unlocked, as "Modifier" opens it.
    company->exec("UPDATE ENTETE_SORTIES SET LOCKED = 0");
    dm().TR_VORTA.commitRetaining();

    // Changed to 2 tiles, the line posted in the session, then settled through the entry and given up.
    salesListModifies = true;
    // The list now opens the stored document for a change. The line is retyped as 2 pieces and
    // posted, and the settlement is then made while that change is still uncommitted, which is the
    // situation under test.
    salesScript = [&](sales::ui::TEDIT_VENTE& e) {
        e.FormShow();
        typeLine(e, "2");
        e.show();
        QApplication::processEvents();
        QTest::mouseClick(e.cxButton6, Qt::LeftButton);
        QApplication::processEvents();
        // The payment typed in the settlement entry is already shown on the document, although the
        // document is about to be given up.
        EXPECT_EQ(e.ENCAISSE->text(), "1000.00");
        // Given up as a changed document is, by closing its window.
        company->ui.confirmAnswers << true;
        e.close();
        QApplication::processEvents();
    };
    entryScript = [&](TEDIT_REGLT_TIERS& s) {
        typeInto(s.MONTANT, "1000");
        QTest::mouseClick(s.VALIDER, Qt::LeftButton);
    };
    ASSERT_TRUE(runCommand(*command, env));
    // An answer that no question used would otherwise wait for the next confirmation.
    company->ui.confirmAnswers.clear();
    EXPECT_EQ(entriesShown, 1) << company->ui.messages.join(" | ").toStdString();
    // Seen from another workstation: the document as it was stored, and its payment.
    db::Transaction other(dm().VORTA);
    auto committed = [&](const char* sql) {
        return db::selectValue(other, QLatin1String(sql), {{"ID", document}});
    };
    // LIST joins the quantities as text. With one line it converts to 3; with two lines the joined
    // text would not convert, and the check would fail.
    EXPECT_EQ(committed("SELECT LIST(QUANTITE) FROM SORTIES WHERE ID_ENTETE = :ID").toDouble(), 3.0);
    EXPECT_EQ(money(committed("SELECT TOTAL_FACTURE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = :ID")),
              "3605.70");
    EXPECT_EQ(money(committed("SELECT MONTANT FROM REGL_TIERS WHERE ID_ENTET_PIECE = :ID")), "1000.00");
    // Balanced on the stored invoice.
    EXPECT_EQ(money(committed("SELECT SOLDE_ANT FROM REGL_TIERS WHERE ID_ENTET_PIECE = :ID")), "3605.70");
    // Balanced on the stored 3 605.70 and not on the 2 pieces typed since: 3 605.70 - 1 000.00 = 2
    // 605.70.
    EXPECT_EQ(money(committed("SELECT SOLDE_FIN FROM REGL_TIERS WHERE ID_ENTET_PIECE = :ID")), "2605.70");
    // And nothing of the change is left pending in the session.
    EXPECT_EQ(value("SELECT LIST(QUANTITE) FROM SORTIES").toDouble(), 3.0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REGL_TIERS").toInt(), 1);
}

// The same from the purchase entry: "Règlement" of a stored purchase being changed commits the supplier
// payment only, and "Annuler" gives the purchase back as it was stored, the payment staying.
TEST_F(SettlementScreens, TheSettlementOfAStoredPurchaseBeingChangedCommitsOnlyItself)
{
    purchasesAsCashier();
    // The purchase is stored unlocked, so that the list can open it for a change, and counts in
    // the supplier's debts with 1 000 to pay.
    company->exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_DOS, NUM_FACT, DATE_FACT, "
                  "DATE_DOS, ID_FOURN, ID_MAGAZIN, ID_REGLEMENT, TOTAL_HT, TOTAL_TTC, NET_A_PAYER, "
                  "AJOUTER_DETTES, STOCKER, LOCKED) VALUES (620, 2, '1', 'F-90', DATE '2026-03-10', "
                  "DATE '2026-03-10', 10, 1, 1, 1000, 1000, 1000, 1, 0, 0)");
    dm().TR_VORTA.commitRetaining();
    entryScript = [&](TEDIT_REGLT_TIERS& s) { QTest::mouseClick(s.VALIDER, Qt::LeftButton); };
    purchaseScript = [&](purchases::ui::TEDIT_ACHAT& e) {
        // The invoice number changed, the header posted by "Règlement" in the session.
        data::Dataset& h = dm().ENTET_ENTREES();
        // edit() is called only when the header is not being edited already.
        if (!h.isEditing())
            h.edit();
        h.field("NUM_FACT").setValue("F-91");
        QTest::mouseClick(e.cxButton4, Qt::LeftButton);
        QApplication::processEvents();
        // The confirmation is queued after the settlement, just before "Annuler", so that it is
        // the giving up that uses it.
        company->ui.confirmAnswers << true;
        QTest::mouseClick(e.ANNULEE, Qt::LeftButton);
    };
    data::Dataset& h = dm().ENTET_ENTREES();
    // The list is built directly rather than from a menu command, so the test prepares the shared
    // dataset itself: closed first, then given its kind, its period and the period's filter text,
    // and only then opened.
    h.close();
    h.setParam("NATURE_ENTREE", purchases::kPurchase);
    h.setParam("D1", QDate(2026, 1, 1));
    h.setParam("D2", QDate(2026, 12, 31));
    h.setSqlLine(2, purchases::purchaseSchema().periodText);
    h.open();
    vorta::documents::reopenWith(dm().CLIENTS(), "C", 0);
    purchases::ui::PurchaseScreenContext pc;
    static_cast<widgets::ScreenContext&>(pc) = company->context();
    // As the program gives it: a purchase its entry did not add is stored.
    pc.settlementForm = [this](purchases::ui::TEDIT_ACHAT& e) {
        DocumentSettlement d = purchaseSettlement(dm().ENTET_ENTREES(), e.FOURNISSEUR->currentText());
        // Tells the settlement that the purchase already exists in the database. That is what
        // makes it commit the payment alone and leave the pending change of the header out.
        d.storedDocument = !e.entry().inserted();
        return settleDocument(context(), d, &e);
    };
    {
        // The block ends the list's life before the dataset it displays is closed and its query
        // line put back.
        purchases::ui::TLISTE_ACHATS list(pc, purchases::kPurchase, Rights::all());
        list.show();
        QTest::mouseClick(list.MODIFIER, Qt::LeftButton);
        QApplication::processEvents();
    }
    h.close();
    h.restoreSqlLine(2);
    company->ui.confirmAnswers.clear();
    EXPECT_EQ(entriesShown, 1);
    db::Transaction other(dm().VORTA);
    // Read from a second transaction: the number is still F-90, so the F-91 typed in the header
    // was not committed along with the payment.
    EXPECT_EQ(db::selectValue(other, "SELECT NUM_FACT FROM ENTETE_ENTREES WHERE ID_ENT_ENT = 620").toString(),
              "F-90")
        << company->ui.messages.join(" | ").toStdString();
    // Amount, balance before and balance after in one text: 1 000.00 owed, 1 000.00 paid, nothing
    // left.
    EXPECT_EQ(db::selectValue(other, "SELECT MONTANT || '/' || SOLDE_ANT || '/' || SOLDE_FIN FROM REGL_TIERS "
                                     "WHERE ID_ENTET_PIECE = 620 AND TYPE_REGT = 0")
                  .toString(),
              "1000.00/1000.00/0.00");
    // The session itself also reads F-90 again: giving up the purchase left no pending change
    // behind.
    EXPECT_EQ(value("SELECT NUM_FACT FROM ENTETE_ENTREES WHERE ID_ENT_ENT = 620").toString(), "F-90");
}

// A purchase and a purchase credit note of 1 000.00 net: "Règlement" of the purchase entry opens the
// settlement entry on the supplier payment of the document, negated for the credit note, with the
// supplier's balance before and after; the document's payment is the one stored.
TEST_F(SettlementScreens, ThePurchaseEntrysReglementOpensTheSupplierPaymentOfTheDocument)
{
    purchasesAsCashier();
    // The name is read from the database instead of being written in the test, and serves below
    // for the box, the wording and the inserted row.
    const QString supplier = value("SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = 10").toString();

    struct Case
    {
        int kind;
        const char* number;
        const char* shown;  // the amount the entry opens with
        const char* before; // the supplier's balance before this payment
        const char* after;
    };
    // The credit note is stored with the same positive 1 000 as the purchase; only its kind makes
    // the payment negative. The first case leaves the supplier at 0.00, so the credit note brings
    // the balance to -1 000.00, and a payment of -1 000.00 brings it back to -1 000.00 + 1 000.00
    // = 0.00.
    const Case cases[] = {{purchases::kPurchase, "F-77", "1000.00", "1000.00", "0.00"},
                          {purchases::kCreditNote, "A-3", "-1000.00", "-1000.00", "0.00"}};
    int id = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The keys are 501 and 502, so each case looks up the payment of its own document.
        ++id;
        company->exec(
            "INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_DOS, NUM_FACT, DATE_FACT, DATE_DOS, "
            "ID_FOURN, DENOMINATION, ID_MAGAZIN, ID_REGLEMENT, TOTAL_HT, TOTAL_TTC, NET_A_PAYER, "
            "AJOUTER_DETTES, STOCKER, LOCKED) VALUES (:ID, :K, '1', :N, DATE '2026-03-10', DATE "
            "'2026-03-10', "
            "10, :S, 1, 1, 1000, 1000, 1000, 1, 0, 0)",
            {{"ID", id}, {"K", c.kind}, {"N", QString::fromLatin1(c.number)}, {"S", supplier}});
        dm().TR_VORTA.commitRetaining();
        entryScript = [&](TEDIT_REGLT_TIERS& s) {
            EXPECT_EQ(s.TIERS->currentText(), supplier);
            // The expected wording is cut at 64 characters like the one the entry shows, so a long
            // supplier name does not break the comparison.
            EXPECT_EQ(vorta::test::shown(s.LIBELLE), QStringLiteral("REGL FOURN. %1 FACTURE N° %2")
                                                         .arg(supplier, QLatin1String(c.number))
                                                         .left(64));
            EXPECT_EQ(vorta::test::shown(s.MONTANT), c.shown);
            QTest::mouseClick(s.VALIDER, Qt::LeftButton);
        };
        // The payment is validated first and the purchase is then given up with "Annuler"; the
        // payment is still expected in the table afterwards.
        purchaseScript = [&](purchases::ui::TEDIT_ACHAT& e) {
            EXPECT_EQ(e.FOURNISSEUR->currentText(), supplier);
            QTest::mouseClick(e.cxButton4, Qt::LeftButton);
            QApplication::processEvents();
            QTest::mouseClick(e.ANNULEE, Qt::LeftButton);
        };
        data::Dataset& h = dm().ENTET_ENTREES();
        h.close();
        h.setParam("NATURE_ENTREE", c.kind);
        h.setParam("D1", QDate(2026, 1, 1));
        h.setParam("D2", QDate(2026, 12, 31));
        h.setSqlLine(2, purchases::purchaseSchema().periodText);
        h.open();
        vorta::documents::reopenWith(dm().CLIENTS(), "C", 0);
        purchases::ui::PurchaseScreenContext pc;
        static_cast<widgets::ScreenContext&>(pc) = company->context();
        pc.settlementForm = [this](purchases::ui::TEDIT_ACHAT& e) {
            return settleDocument(context(),
                                  purchaseSettlement(dm().ENTET_ENTREES(), e.FOURNISSEUR->currentText()), &e);
        };
        {
            purchases::ui::TLISTE_ACHATS list(pc, c.kind, Rights::all());
            list.show();
            QTest::mouseClick(list.MODIFIER, Qt::LeftButton);
            QApplication::processEvents();
        }
        h.close();
        h.restoreSqlLine(2);
        db::Query r(dm().TR_VORTA, "SELECT TYPE_REGT, MONTANT, SOLDE_ANT, SOLDE_FIN FROM REGL_TIERS "
                                   "WHERE ID_ENTET_PIECE = :ID");
        r.bind("ID", id);
        r.open();
        // Exactly one payment must be tied to the document, of the supplier's kind and with the
        // sign shown in the entry.
        ASSERT_TRUE(r.next()) << company->ui.messages.join(" | ").toStdString();
        EXPECT_EQ(r.value(0).toInt(), settlement_kinds::SupplierPayment);
        EXPECT_EQ(money(r.value(1)), c.shown);
        EXPECT_EQ(money(r.value(2)), c.before);
        EXPECT_EQ(money(r.value(3)), c.after);
        EXPECT_FALSE(r.next());
    }
    EXPECT_EQ(entriesShown, 2);
}

// "Régler la facture" of the purchase list records the supplier payment of the focused invoice before
// marking it paid; a payment given up in the settlement entry leaves the invoice unpaid.
TEST_F(SettlementScreens, ThePurchaseListsReglerLaFactureRecordsThePaymentItMarks)
{
    purchasesAsCashier();
    const QString supplier = value("SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = 10").toString();
    // The invoice is locked and unpaid: settling from the list concerns stored invoices and does
    // not open the purchase for a change.
    company->exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_DOS, NUM_FACT, DATE_FACT, "
                  "DATE_DOS, ID_FOURN, DENOMINATION, ID_MAGAZIN, ID_REGLEMENT, TOTAL_HT, TOTAL_TTC, "
                  "NET_A_PAYER, AJOUTER_DETTES, STOCKER, LOCKED, REGLEE) VALUES (601, :K, '1', 'F-81', "
                  "DATE '2026-03-10', DATE '2026-03-10', 10, :S, 1, 1, 1000, 1000, 1000, 1, 0, 1, 0)",
                  {{"K", purchases::kPurchase}, {"S", supplier}});
    dm().TR_VORTA.commitRetaining();
    data::Dataset& h = dm().ENTET_ENTREES();
    h.close();
    h.setParam("NATURE_ENTREE", purchases::kPurchase);
    h.setParam("D1", QDate(2026, 1, 1));
    h.setParam("D2", QDate(2026, 12, 31));
    h.setSqlLine(2, purchases::purchaseSchema().periodText);
    h.open();
    purchases::ui::PurchaseScreenContext pc;
    static_cast<widgets::ScreenContext&>(pc) = company->context();
    // The list has its own settlement function, which receives the text shown for the supplier and
    // uses the purchase the dataset stands on.
    pc.listSettlementForm = [this](QWidget& parent, const QString& shown) {
        return settleDocument(context(), purchaseSettlement(dm().ENTET_ENTREES(), shown), &parent);
    };
    // Puts the paid mark and the number of payments in one text, so that "1/0", an invoice marked
    // paid with no payment, or "0/1" would be seen at once.
    auto settled = [&] {
        return value("SELECT REGLEE || '/' || (SELECT COUNT(*) FROM REGL_TIERS WHERE ID_ENTET_PIECE = 601 "
                     "AND TYPE_REGT = 0) FROM ENTETE_ENTREES WHERE ID_ENT_ENT = 601")
            .toString();
    };
    {
        purchases::ui::TLISTE_ACHATS list(pc, purchases::kPurchase, Rights::all());
        list.show();
        QApplication::processEvents();
        // The payment given up comes first, while the invoice is still unpaid; the same invoice is
        // then settled for good. In the other order the first result could not be observed.
        const struct
        {
            bool validate;
            const char* after; // REGLEE / payments recorded
        } steps[] = {{false, "0/0"}, {true, "1/1"}};
        for (const auto& step : steps) {
            SCOPED_TRACE(step.validate);
            entryScript = [&](TEDIT_REGLT_TIERS& s) {
                EXPECT_EQ(vorta::test::shown(s.MONTANT), "1000.00");
                EXPECT_EQ(vorta::test::shown(s.LIBELLE),
                          QStringLiteral("REGL FOURN. %1 FACTURE N° F-81").arg(supplier).left(64));
                QTest::mouseClick(step.validate ? s.VALIDER : s.ANNULER, Qt::LeftButton);
            };
            // Triggered once for each step on the same open list, so the second settlement also
            // shows that the one given up left the list usable.
            list.Rgle1->trigger();
            QApplication::processEvents();
            EXPECT_EQ(settled().toStdString(), step.after) << company->ui.messages.join(" | ").toStdString();
        }
    }
    h.close();
    h.restoreSqlLine(2);
    EXPECT_EQ(entriesShown, 2);
}

// A new purchase settled from its own entry before "Valider": the payment is of the purchase as typed,
// its balances count the purchase (before: what is owed with it, after: what is left), and "Valider"
// of the purchase keeps the payment and its balances.
TEST_F(SettlementScreens, ANewPurchaseSettledBeforeValiderKeepsItsPaymentAndBalances)
{
    purchasesAsCashier();
    // The supplier owes nothing before, and is owed 300.00 by an earlier purchase.
    company->exec(
        "INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_DOS, NUM_FACT, DATE_FACT, DATE_DOS, "
        "ID_FOURN, ID_MAGAZIN, ID_REGLEMENT, TOTAL_HT, TOTAL_TTC, NET_A_PAYER, AJOUTER_DETTES, STOCKER, "
        "LOCKED) VALUES (600, 2, '1', 'F-1', DATE '2026-03-01', DATE '2026-03-01', 10, 1, 1, 300, 300, 300, "
        "1, 0, 1)");
    dm().TR_VORTA.commitRetaining();

    // Kept outside the script and compared at the end, once both screens have closed.
    QString shownAmount;
    entryScript = [&](TEDIT_REGLT_TIERS& s) {
        shownAmount = vorta::test::shown(s.MONTANT);
        QTest::mouseClick(s.VALIDER, Qt::LeftButton);
    };
    // The boxes are filled through the datasets they display. The header must have its supplier,
    // number, date and payment mode before gridEnter is called, and that call must succeed before
    // a line can be typed.
    purchaseScript = [&](purchases::ui::TEDIT_ACHAT& e) {
        data::Dataset& h = dm().ENTET_ENTREES();
        if (!h.isEditing())
            h.edit();
        h.field("ID_FOURN").setValue(10);
        h.field("NUM_FACT").setValue("F-2");
        h.field("DATE_FACT").setValue(QDate(2026, 3, 10));
        h.field("ID_REGLEMENT").setValue(1);
        ASSERT_TRUE(e.entry().gridEnter().ok) << company->ui.messages.join(" | ").toStdString();
        data::Dataset& l = dm().ENTREES();
        // Two pieces at 500 without V.A.T. make a net of 1 000.00, the amount the settlement entry
        // is expected to propose.
        l.field("ID_ARTICLE").setValue(1);
        l.field("QUANTITE").setValue(2.0);
        l.field("P_U_DA_AV_REM").set(500_m);
        l.field("TAUX_TVA").setValue(0);
        e.entry().lineDone(false);
        // The settlement is made while the purchase is still new; the second click then validates
        // the purchase itself.
        QTest::mouseClick(e.cxButton4, Qt::LeftButton);
        QApplication::processEvents();
        QTest::mouseClick(e.cxButton5, Qt::LeftButton);
        QApplication::processEvents();
    };
    data::Dataset& h = dm().ENTET_ENTREES();
    h.close();
    h.setParam("NATURE_ENTREE", purchases::kPurchase);
    h.setParam("D1", QDate(2026, 1, 1));
    h.setParam("D2", QDate(2026, 12, 31));
    h.setSqlLine(2, purchases::purchaseSchema().periodText);
    h.open();
    vorta::documents::reopenWith(dm().CLIENTS(), "C", 0);
    purchases::ui::PurchaseScreenContext pc;
    static_cast<widgets::ScreenContext&>(pc) = company->context();
    pc.settlementForm = [this](purchases::ui::TEDIT_ACHAT& e) {
        return settleDocument(context(),
                              purchaseSettlement(dm().ENTET_ENTREES(), e.FOURNISSEUR->currentText()), &e);
    };
    {
        purchases::ui::TLISTE_ACHATS list(pc, purchases::kPurchase, Rights::all());
        list.show();
        QTest::mouseClick(list.AJOUTER, Qt::LeftButton);
        QApplication::processEvents();
    }
    h.close();
    h.restoreSqlLine(2);
    EXPECT_EQ(entriesShown, 1);
    EXPECT_EQ(shownAmount, "1000.00");
    const QString said = company->ui.messages.join(" | ");
    // The purchase takes number 2, after the earlier one numbered 1, and keeps its net of 1
    // 000.00.
    EXPECT_EQ(
        value("SELECT NUM_DOS || '/' || NET_A_PAYER FROM ENTETE_ENTREES WHERE NUM_FACT = 'F-2'").toString(),
        "2/1000.00")
        << said.toStdString();
    // The balance before counts both purchases, 300.00 + 1 000.00 = 1 300.00, and the one after is
    // what the earlier purchase leaves, 300.00. Joining on the header shows that the payment still
    // points to the purchase once it has been validated.
    EXPECT_EQ(value("SELECT R.MONTANT || '/' || R.SOLDE_ANT || '/' || R.SOLDE_FIN FROM REGL_TIERS R "
                    "JOIN ENTETE_ENTREES H ON H.ID_ENT_ENT = R.ID_ENTET_PIECE WHERE H.NUM_FACT = 'F-2'")
                  .toString(),
              "1000.00/1300.00/300.00")
        << said.toStdString();
    // The database's own balance procedure must agree with the balance stored on the payment.
    EXPECT_EQ(value("SELECT CAST(SOLDE AS VARCHAR(20)) FROM SOLDE_FOURN(10, DATE '2026-12-31')").toString(),
              "300.00");
}

TEST_F(SettlementScreens, AReceiptAndCrossedOrOpenChequesPrintWithTheAmountInWordsOnTheChequesLines)
{
    // A supplier payment from the list's suppliers' side: its receipt, then its cheque, crossed.
    entryScript = [&](TEDIT_REGLT_TIERS& s) {
        // The cheque button is visible because the settlement was opened with its cheque option
        // on.
        ASSERT_TRUE(s.IMP_CHEQUE->isVisible());
        fill(s, kSupplier, "1987654.32");
        typeInto(s.REPRESENTANT, "M. Saidi");
        // The click aims near the left edge, at half the height, where a check box draws its mark;
        // the middle of a wide box may fall outside the part that reacts.
        QTest::mouseClick(s.BARRE, Qt::LeftButton, {}, QPoint(8, s.BARRE->height() / 2));
        QTest::mouseClick(s.VALIDER, Qt::LeftButton);
    };
    ASSERT_TRUE(addFromList(0, true));
    // The stored settlement is opened again only to print its receipt and its cheque, then left
    // with "Annuler". That is why the result of changeFromList is not checked.
    entryScript = [&](TEDIT_REGLT_TIERS& s) {
        QTest::mouseClick(s.IMPRIMER, Qt::LeftButton);
        QTest::mouseClick(s.IMP_CHEQUE, Qt::LeftButton);
        QTest::mouseClick(s.ANNULER, Qt::LeftButton);
    };
    changeFromList(0, lastId(), true);
    ASSERT_EQ(previewed.size(), 1u);
    ASSERT_EQ(printed.size(), 1u);
    const QString words = convertir(1987654.32_m);
    // simplified() turns line breaks into single spaces, so a text that wraps on the receipt can
    // still be found whole.
    const QString receipt = pdfOf(previewed[0], "receipt").simplified();
    const QString supplierName = value("SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = 10").toString();
    for (const QString& expected :
         {QStringLiteral("REGLEMENT FOURNISSEUR N° 1"), supplierName,
          QStringLiteral("Montant : 1 987 654.32 DA"), QStringLiteral("M. Saidi"), words.simplified()})
        EXPECT_TRUE(receipt.contains(expected)) << expected.toStdString() << "\n" << receipt.toStdString();

    // The words wrap over three lines of the entry's box: the second and third print together.
    const QStringList lines = wrappedLines(words, chequeFont(), kSettlementChequeWidth);
    ASSERT_GE(lines.size(), 3) << lines.join("|").toStdString();
    const QStringList cheque = pdfOf(printed[0], "cheque").split('\n');
    // Compares whole lines, whereas contains() would also accept the words when they are broken in
    // another place.
    const auto printedLine = [&](const QString& text) {
        for (const QString& l : cheque)
            if (l.simplified() == text.simplified())
                return true;
        return false;
    };
    EXPECT_TRUE(printedLine(lines[0])) << cheque.join('\n').toStdString();
    EXPECT_TRUE(printedLine(lines[1] + lines[2])) << cheque.join('\n').toStdString();
    EXPECT_TRUE(printedLine("#1 987 654.32#"));
    EXPECT_EQ(crossingLines(printed[0]), 2); // "Chèque barré" ticked

    // The free cheque: a short amount on one line, crossed as the screen opens, or not.
    struct Case
    {
        bool crossed;
        int crossingLines;
    };
    for (const Case& c : {Case{true, 2}, Case{false, 0}}) {
        SCOPED_TRACE(c.crossed);
        printed.clear();
        // The crossing is ticked when the screen opens, so the crossed case leaves it alone and
        // the open one clicks it off. Escape closes the screen after the printing.
        chequeScript = [&](TIMP_CHEQUE& s) {
            EXPECT_TRUE(s.barre->isChecked());
            EXPECT_EQ(s.du->date(), QDate(2026, 3, 20));
            QTest::keyClicks(s.montant, "250");
            QTest::keyClicks(s.ordre, "Sonelgaz");
            if (!c.crossed)
                QTest::mouseClick(s.barre, Qt::LeftButton);
            QTest::mouseClick(s.Imprimer, Qt::LeftButton);
            QTest::keyClick(&s, Qt::Key_Escape);
        };
        CommandTable commands;
        registerTreasuryCommands(commands, {[this] { return context(); }, nullptr});
        CommandEnv env{dm(), company->login, company->ui};
        ASSERT_TRUE(runCommand(*commands.find("Imprimerchque1Click"), env));
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(crossingLines(printed[0]), c.crossingLines);
        // The free cheque has its own width, and 250 is small enough for its words to fit on one
        // line of it.
        const QStringList oneLine = wrappedLines(convertir(250_m), chequeFont(), kFreeChequeWidth);
        ASSERT_EQ(oneLine.size(), 1);
        const QString text = pdfOf(printed[0], c.crossed ? "crossed" : "open");
        EXPECT_TRUE(text.simplified().contains(oneLine[0].simplified())) << text.toStdString();
        EXPECT_TRUE(text.contains("Sonelgaz"));
        EXPECT_TRUE(text.contains("20/03/2026"));
    }

    // Opened after the year, the free cheque proposes its last day rather than a day of no open year.
    company->clock.set(QDateTime(QDate(2027, 1, 10), QTime(9, 30)));
    // Carried out of the script, so the date is compared after the screen has closed.
    QDate proposed;
    chequeScript = [&](TIMP_CHEQUE& s) {
        proposed = s.du->date();
        QTest::keyClick(&s, Qt::Key_Escape);
    };
    CommandTable commands;
    registerTreasuryCommands(commands, {[this] { return context(); }, nullptr});
    CommandEnv env{dm(), company->login, company->ui};
    ASSERT_TRUE(runCommand(*commands.find("Imprimerchque1Click"), env));
    EXPECT_EQ(proposed, QDate(2026, 12, 31));
}

// ------------------------------------------------------------------ the settlement lists

namespace {

// The customer's balance over the fiscal year, as the statements read it.
Money nourBalance(TDM& dm)
{
    // Goes through the balance procedure rather than the amounts stored on the payments, which
    // gives the test a second source to compare them with.
    return procedures::customerBalance(dm.TR_VORTA, int(kNour), QDate(2026, 1, 1), QDate(2026, 12, 31));
}

// Puts the list on the settlement of key `id`.
void focus(TREGLT_TIERS& l, qint64 id)
{
    // When the row is missing the ASSERT leaves only this function: the failure is recorded, but
    // the caller goes on with the row it had.
    ASSERT_TRUE(l.list().documents().locate("ID_REGL", id));
}

} // namespace

TEST_F(SettlementScreens, CustomerPaymentsKeepTheBalanceAndTheReceiptBalancesRightWhateverTheOrderOfEntry)
{
    settlementRights();
    // 5 000.00 of sales before the payments.
    vorta::test::writeSalesHeader(dm().TR_VORTA, {.id = 1,
                                                  .number = "00001",
                                                  .date = QDate(2026, 3, 2),
                                                  .moment = QDateTime(QDate(2026, 3, 2), QTime(8, 0)),
                                                  .customer = int(kNour),
                                                  .total = 5000_m});
    dm().TR_VORTA.commitRetaining();

    // What the entry does on each "Ajouter" and "Modifier": the boxes typed, then "Valider".
    QString typedDate, typedAmount, typedState;
    // One script serves every opening: an empty text means that the box is left as it is, which
    // lets the steps below choose what to type by setting the three variables.
    entryScript = [&](TEDIT_REGLT_TIERS& s) {
        if (!typedAmount.isEmpty())
            fill(s, kNour, typedAmount.toLatin1().constData());
        if (!typedDate.isEmpty()) {
            // The box already holds a proposed date, so it is emptied before another one is typed.
            s.DATE_REGT->clear();
            typeInto(s.DATE_REGT, typedDate);
            EXPECT_TRUE(s.DATE_REGTExit());
        }
        if (!typedState.isEmpty()) {
            const int index = s.ETAT->findText(typedState);
            s.ETAT->setCurrentIndex(index);
            // Changing the index from code does not emit activated, which Qt keeps for a choice
            // made by the user; it is emitted by hand so that the screen reacts.
            emit s.ETAT->activated(index);
        }
        QTest::mouseClick(s.VALIDER, Qt::LeftButton);
    };
    // Zero means not entered yet. The keys are known only after the steps that create the rows, so
    // the steps refer to these variables and read them when they run.
    qint64 first = 0, second = 0;
    struct Step
    {
        const char* what;
        std::function<void(TREGLT_TIERS&)> act;
        const char* balance;       // the customer's balance afterwards
        int rows;                  // the list's rows afterwards
        const char* firstReceipt;  // "Model 02" of the first payment: before / after; null: gone
        const char* secondReceipt; // of the second one; null: not entered yet
    };
    // Returns an action that sets what the entry will type and then clicks "Ajouter". The empty
    // date of the first step keeps the one proposed, today.
    auto add = [&](const char* date, const char* amount) {
        return [this, &typedDate, &typedAmount, &typedState, date, amount](TREGLT_TIERS& l) {
            typedDate = QLatin1String(date);
            typedAmount = QLatin1String(amount);
            typedState.clear();
            QTest::mouseClick(l.AJOUTER, Qt::LeftButton);
        };
    };
    // A new settlement is locked, and a double click on its LOCKED column releases it; changing or
    // deleting it needs this first.
    auto unlock = [](TREGLT_TIERS& l) { l.documentsDblClick(l.documentColumn("LOCKED")); };
    // The second payment is dated 10/03, before the first, so the receipts follow the dates and
    // not the order of entry: 5 000.00 - 300.00 = 4 700.00 for the later entered one, then 4
    // 700.00 - 1 000.00 = 3 700.00 for the first. Deleting the first leaves 5 000.00 - 300.00 = 4
    // 700.00.
    const std::vector<Step> steps = {
        {"a payment of 1 000.00 today", add("", "1000"), "4000.00", 1, "5000.00/4000.00", nullptr},
        {"an earlier one of 300.00 entered after it", add("10/03/2026", "300"), "3700.00", 2,
         "4700.00/3700.00", "5000.00/4700.00"},
        {"the first one cancelled",
         [&](TREGLT_TIERS& l) {
             focus(l, first);
             unlock(l);
             // Date and amount are emptied so that the entry changes nothing but the state.
             typedDate.clear();
             typedAmount.clear();
             typedState = QString::fromUtf8("Annulé");
             QTest::mouseClick(l.MODIFIER, Qt::LeftButton);
             EXPECT_EQ(value("SELECT ETAT FROM REGL_TIERS WHERE ID_REGL = :ID", {{"ID", first}}).toString(),
                       QString::fromUtf8("Annulé"));
             // Validating the change has locked the settlement again, which is why the next step
             // unlocks it once more.
             EXPECT_EQ(value("SELECT LOCKED FROM REGL_TIERS WHERE ID_REGL = :ID", {{"ID", first}}).toInt(),
                       1);
         },
         // A cancelled settlement still counts in the balances, as every balance procedure reads them.
         "3700.00", 2, "4700.00/3700.00", "5000.00/4700.00"},
        {"the first one deleted",
         [&](TREGLT_TIERS& l) {
             focus(l, first);
             unlock(l);
             QTest::mouseClick(l.SUPPRIMER, Qt::LeftButton);
             EXPECT_EQ(company->ui.messages.takeLast(), "Confirmer la suppression");
         },
         "4700.00", 1, nullptr, "5000.00/4700.00"},
    };
    listScript = [&](TREGLT_TIERS& l) {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.act(l);
            // The highest key is taken as the first payment after the first step and as the second
            // one when it changes. Once set, neither moves, so the deletion at the end does not
            // disturb them.
            if (!first)
                first = lastId();
            else if (!second && lastId() != first)
                second = lastId();
            EXPECT_EQ(nourBalance(dm()).toString(2), step.balance);
            EXPECT_EQ(l.list().documents().recordCount(), step.rows);
            for (const auto& [id, expected] :
                 {std::pair{first, step.firstReceipt}, {second, step.secondReceipt}}) {
                if (!expected) {
                    // A receipt not expected means a row that must not be found: either its key is
                    // still 0 or the row has been deleted.
                    EXPECT_FALSE(id && l.list().documents().locate("ID_REGL", id));
                    continue;
                }
                focus(l, id);
                const ReceiptBalances b = l.list().receiptBalances();
                EXPECT_EQ(b.before.toString(2) + "/" + b.after.toString(2), expected) << id;
            }
        }
    };
    ASSERT_TRUE(runMenu("ReglementsClients1Click"));
    // Two additions and one change open the entry; the deletion opens none.
    EXPECT_EQ(entriesShown, 3);
    // The number follows the order of entry, not the date: the payment of 10/03 is number 2.
    EXPECT_EQ(stored(second)["NUM"].toInt(), 2);
}

TEST_F(SettlementScreens, APaymentAddedFromReglementsClientsPrintsItsReceiptsAndAnnulerOrEscapeLeaveNothing)
{
    settlementRights();
    vorta::test::writeSalesHeader(dm().TR_VORTA, {.id = 1,
                                                  .number = "00001",
                                                  .date = QDate(2026, 3, 2),
                                                  .moment = QDateTime(QDate(2026, 3, 2), QTime(8, 0)),
                                                  .customer = int(kNour),
                                                  .total = 5000_m});
    dm().TR_VORTA.commitRetaining();
    const qint64 before = value("SELECT COUNT(*) FROM REGL_TIERS").toLongLong();
    // The entry given up twice, then filled and validated.
    const QList<std::function<void(TEDIT_REGLT_TIERS&)>> entries = {
        [&](TEDIT_REGLT_TIERS& s) {
            fill(s, kNour, "700");
            company->ui.confirmAnswers = {true};
            QTest::mouseClick(s.ANNULER, Qt::LeftButton);
        },
        [&](TEDIT_REGLT_TIERS& s) {
            fill(s, kNour, "700");
            company->ui.confirmAnswers = {true};
            QTest::keyClick(s.MONTANT, Qt::Key_Escape);
        },
        [&](TEDIT_REGLT_TIERS& s) {
            fill(s, kNour, "1250.50");
            QTest::mouseClick(s.VALIDER, Qt::LeftButton);
        },
    };
    int shown = 0;
    // Each opening takes the next script in turn, so the number of openings must not exceed the
    // three scripts given.
    entryScript = [&](TEDIT_REGLT_TIERS& s) { entries[shown++](s); };
    listScript = [&](TREGLT_TIERS& l) {
        EXPECT_EQ(l.Label1->text(), "Reglements clients");
        ASSERT_NE(l.eDocs, nullptr);
        EXPECT_TRUE(l.eDocs->isEnabled()) << "the archive of the focused settlement";
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            QTest::mouseClick(l.AJOUTER, Qt::LeftButton);
            // Checked in the table and in the list: no row stored, no row shown, and the dataset
            // no longer in edit, which an appended row left pending would betray.
            EXPECT_EQ(value("SELECT COUNT(*) FROM REGL_TIERS").toLongLong(), before);
            EXPECT_EQ(l.list().documents().recordCount(), 0);
            EXPECT_FALSE(l.list().documents().isEditing());
        }
        QTest::mouseClick(l.AJOUTER, Qt::LeftButton);
        ASSERT_EQ(l.list().documents().recordCount(), 1);
        EXPECT_TRUE(l.documentsFooter->text().contains("1 250.50"))
            << l.documentsFooter->text().toStdString();
        // Newly added, the settlement is locked: "Modifier" shows nothing until it is unlocked.
        QTest::mouseClick(l.MODIFIER, Qt::LeftButton);
        // Still 3: the click opened no entry, as a fourth opening would have raised the count.
        EXPECT_EQ(shown, 3);

        previewed.clear();
        // The two receipts are printed in this order, and the indexes below rely on it.
        l.Lafacture1->trigger();
        l.Model021->trigger();
        ASSERT_EQ(previewed.size(), 2u);
        const QString model01 = pdfOf(previewed[0], "model01");
        // The first model shows only what is left, 5 000.00 - 1 250.50 = 3 749.50; the second
        // shows the balance before as well.
        EXPECT_TRUE(model01.contains("Solde : 3 749.50")) << model01.toStdString();
        const QString model02 = pdfOf(previewed[1], "model02");
        EXPECT_TRUE(model02.contains("Ancien solde : 5 000.00")) << model02.toStdString();
        EXPECT_TRUE(model02.contains("Nouveau solde : 3 749.50")) << model02.toStdString();
        // Only the first 30 characters of the amount in words are compared, enough to recognise it
        // without depending on how the rest is laid out.
        EXPECT_TRUE(model02.simplified().contains(convertir(1250.50_m).simplified().left(30)))
            << model02.toStdString();
        EXPECT_TRUE(model02.contains("SARL El Nour"));

        // "Paiement reçu" puts a pending settlement back to "Ok".
        company->exec("UPDATE REGL_TIERS SET ETAT = 'Instance'");
        // The state was changed behind the list's back, so the list is given its own period again
        // to read the row anew before the menu item acts on it.
        l.list().setPeriod(l.list().from(), l.list().to());
        l.MenuItem3->trigger();
        dm().TR_VORTA.commitRetaining();
        EXPECT_EQ(value("SELECT ETAT FROM REGL_TIERS").toString(), "Ok");
    };
    ASSERT_TRUE(runMenu("ReglementsClients1Click"));
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REGL_TIERS").toLongLong(), before + 1);
}

// A new settlement proposes a date its own check accepts: today within the open year, else the year's
// nearest day (the next year's file opened before New Year, an older year opened afterwards).
TEST_F(SettlementScreens, ANewSettlementProposesADateOfTheOpenYear)
{
    settlementRights();
    // One day inside the year, one before it and one after it: the last two are brought to the
    // nearest end, 01/01/2026 and 31/12/2026.
    const struct
    {
        QDate today, proposed;
    } cases[] = {
        {QDate(2026, 3, 20), QDate(2026, 3, 20)},
        {QDate(2025, 12, 20), QDate(2026, 1, 1)},
        {QDate(2027, 1, 10), QDate(2026, 12, 31)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        company->clock.set(QDateTime(c.today, QTime(9, 30)));
        company->ui.messages.clear();
        // The checks sit in the script, so without this flag the test would pass if the entry
        // never opened.
        bool seen = false;
        entryScript = [&](TEDIT_REGLT_TIERS& s) {
            seen = true;
            EXPECT_EQ(dm().REGLT_TIERS().field("DATE_REGT").asDate(), c.proposed);
            // The proposed date is passed through the check made on leaving the box, which must
            // accept it unchanged.
            EXPECT_TRUE(s.DATE_REGTExit()) << company->ui.messages.join("\n").toStdString();
            company->ui.confirmAnswers = {true};
            QTest::mouseClick(s.ANNULER, Qt::LeftButton);
        };
        addFromList(settlement_kinds::CustomerPayment);
        EXPECT_TRUE(seen);
    }
}

TEST_F(SettlementScreens, EachSettlementListOpensOnItsKindBehindItsRightsRow)
{
    settlementRights();
    // What distinguishes one list from the others: its command, the kind it filters on, its title,
    // the row of rights that guards it and whether it offers the cheque item. Three of the four
    // share row 26.
    struct Case
    {
        const char* command;
        int kind;
        const char* title;
        int rightsRow;
        bool chequeItem;
    };
    const Case cases[] = {
        {"ReglementsClients1Click", 1, "Reglements clients", 26, false},
        {"RglementsFournisseurs1Click", 0, "Reglements fournisseurs", 28, true},
        {"AvoirscommercialsClients1Click", 2, "Avoir commercial clients", 26, false},
        {"AvoirscommercialsFournisseurs1Click", 3, "Avoir commercial Fournisseurs", 26, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // One settlement of every kind in the year.
        company->exec("DELETE FROM REGL_TIERS");
        // Four rows with the keys 1 to 4, one for each kind, and with a customer or a supplier
        // according to the side of the kind. A list that shows one row only must therefore have
        // filtered by kind.
        for (int kind : {0, 1, 2, 3})
            company->exec(
                "INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, DATE_REGT, ID_TIER, NUM_PIECE, MONTANT, "
                "LOCKED) VALUES (:K + 1, :K, '2026-03-01', :T, 1, 100, 1)",
                {{"K", kind}, {"T", sideOf(kind) == 1 ? kNour : kSupplier}});
        dm().TR_VORTA.commitRetaining();
        bool shown = false;
        listScript = [&](TREGLT_TIERS& l) {
            shown = true;
            EXPECT_EQ(l.list().kind(), c.kind);
            EXPECT_EQ(l.Label1->text(), c.title);
            ASSERT_EQ(l.list().documents().recordCount(), 1);
            EXPECT_EQ(l.list().documents().field("TYPE_REGT").asInt(), c.kind);
            EXPECT_EQ(l.Remisedechque->isVisible(), c.chequeItem);
            EXPECT_EQ(l.BONDECAISSE1->isEnabled(), true);
        };
        // Without the row's OUVRIR the list does not open.
        const auto mayOpen = [&](int ouvrir) {
            // The right is changed in the table and the cashier logged in again, so that the new
            // value is the one in force when the command runs.
            db::executeSql(dm().T_GEST_DOS, "UPDATE ROLES SET OUVRIR = :O WHERE ID_TABLE = :T",
                           {{"O", ouvrir}, {"T", c.rightsRow}});
            dm().T_GEST_DOS.commitRetaining();
            company->loginAs(SalesUiCompany::kCashier);
        };
        mayOpen(0);
        // The refusal is tried first: the command must return false, and the flag proves that no
        // list was shown in the meantime.
        EXPECT_FALSE(runMenu(c.command));
        EXPECT_FALSE(shown);
        mayOpen(1);
        ASSERT_TRUE(runMenu(c.command));
        EXPECT_TRUE(shown);
        // Closed, the list leaves the shared dataset closed and its filter line as it was.
        EXPECT_FALSE(dm().REGLT_TIERS().isActive());
        EXPECT_EQ(dm().REGLT_TIERS().sqlLine(4), "AND ID_TIER IS NOT NULL");
    }
}

// ------------------------------------------------------------------ fund transfers

TEST_F(SettlementScreens, AFundTransferNeverGoesFromAnAccountToItselfAndIsNumberedWhenValidated)
{
    settlementRights();
    company->exec(
        "INSERT INTO COMPTES_TRESORIE (ID_CPTE, CPTE, NOM_CPTE, REG_V_C) VALUES (2, '512', 'Banque BNA', 1)");
    // The existing transfer has a negative key, which lets the last query pick out the new one
    // with ID_VIR > 0, and the number 4, from which the next number must follow.
    company->exec(
        "INSERT INTO VIR_FONDS (ID_VIR, NUM_VIR_FOND, DATE_OPER, ID_COMPTE_CREDIT, ID_COMPTE_DEBIT, "
        "LIBELLE, MONTANT, LOCKED) VALUES (-1, 4, '2026-01-10', 2, 1, 'Retrait', 100, 1)");
    dm().TR_VORTA.commitRetaining();

    // "Valider" runs every check again, in the boxes' order, whatever the boxes the user left.
    struct Step
    {
        const char* what;
        std::function<void(TEDIT_VIR_FONDS&)> type;
        const char* said; // null: stored
        std::function<QWidget*(TEDIT_VIR_FONDS&)> focus;
    };
    const std::vector<Step> steps = {
        {"nothing chosen", [](TEDIT_VIR_FONDS&) {}, "COMPTE A CREDITER OBLIGATOIRE",
         [](TEDIT_VIR_FONDS& s) -> QWidget* { return s.COMPTE1; }},
        {"no wording",
         [](TEDIT_VIR_FONDS& s) {
             choose(s.COMPTE1, kCashAccount);
             choose(s.COMPTE2, 2);
         },
         "CHAMPS LIBELLE OBLIGATOIRE", [](TEDIT_VIR_FONDS& s) -> QWidget* { return s.LIBELLE; }},
        {"no amount", [](TEDIT_VIR_FONDS& s) { typeInto(s.LIBELLE, "Versement banque"); },
         "CHAMPS MONTANT OBLIGATOIRE", [](TEDIT_VIR_FONDS& s) -> QWidget* { return s.MONTANT; }},
        // Leaving "Crédit" checks only that it is chosen: "Valider" itself refuses the account debited
        // being the one credited.
        {"the credit account changed to the debited one",
         [](TEDIT_VIR_FONDS& s) {
             typeInto(s.MONTANT, "5000");
             choose(s.COMPTE1, 2);
         },
         "COMPTE A DEBITER DOIT ETRE <> DU COMPTE A CREDITER",
         [](TEDIT_VIR_FONDS& s) -> QWidget* { return s.COMPTE2; }},
        {"complete", [](TEDIT_VIR_FONDS& s) { choose(s.COMPTE1, kCashAccount); }, nullptr, {}},
    };
    // Tells the two openings apart: the first is given up with Escape, the second goes through the
    // steps.
    int entries = 0;
    transferScript = [&](TEDIT_VIR_FONDS& s) {
        ++entries;
        if (entries == 1) {
            // A new transfer given up leaves nothing.
            choose(s.COMPTE1, kCashAccount);
            company->ui.confirmAnswers = {true};
            QTest::keyClick(s.COMPTE1, Qt::Key_Escape);
            return;
        }
        EXPECT_EQ(s.DATE_OPER->text(), "20/03/2026");
        {
            // Leaving "Débit" with both accounts empty says both.
            FundTransferEntry logic(dm(), company->ui);
            company->ui.messages.clear();
            EXPECT_EQ(logic.debitLeft().focus, documents::EntryField::DebitAccount);
            EXPECT_EQ(company->ui.messages,
                      QStringList({"COMPTE A DEBITER OBLIGATOIRE",
                                   "COMPTE A DEBITER DOIT ETRE <> DU COMPTE A CREDITER"}));
        }
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            // Emptied at each step, so the last message is the one raised by this click.
            company->ui.messages.clear();
            step.type(s);
            QTest::mouseClick(s.VALIDER, Qt::LeftButton);
            QApplication::processEvents();
            if (!step.said) {
                EXPECT_TRUE(company->ui.messages.isEmpty()) << company->ui.messages.join("|").toStdString();
                // A step without a message is the one that stores the transfer, and it ends the
                // series.
                break;
            }
            ASSERT_FALSE(company->ui.messages.isEmpty());
            EXPECT_EQ(company->ui.messages.last(), step.said);
            EXPECT_EQ(s.refocused(), step.focus(s));
            // Each refusal must leave the table with the earlier transfer alone.
            EXPECT_EQ(value("SELECT COUNT(*) FROM VIR_FONDS").toInt(), 1);
        }
    };
    transferListScript = [&](TLISTE_VIR_FONDS& l) {
        EXPECT_EQ(l.list().documents().recordCount(), 1);
        QTest::mouseClick(l.AJOUTER, Qt::LeftButton);
        // The first click ends in Escape and adds nothing; the second ends in "Valider" and brings
        // the list to two rows.
        EXPECT_EQ(value("SELECT COUNT(*) FROM VIR_FONDS").toInt(), 1);
        QTest::mouseClick(l.AJOUTER, Qt::LeftButton);
        ASSERT_EQ(l.list().documents().recordCount(), 2);
        // The footer adds the two transfers: 100 + 5 000 = 5 100.
        EXPECT_TRUE(l.documentsFooter->text().contains("5 100.00"))
            << l.documentsFooter->text().toStdString();
        // In date order: the new transfer comes last.
        l.list().documents().last();
        previewed.clear();
        QTest::mouseClick(l.IMPRIMER, Qt::LeftButton);
        ASSERT_EQ(previewed.size(), 1u);
        const QString voucher = pdfOf(previewed[0], "virement");
        // The number is 4 + 1 = 5: the transfer given up before did not use one.
        EXPECT_TRUE(voucher.contains(QString::fromUtf8("VIREMENT DE FONDS N° 5"))) << voucher.toStdString();
        EXPECT_TRUE(voucher.contains(QString::fromUtf8("Compte crédité : Caisse")));
        EXPECT_TRUE(voucher.contains(QString::fromUtf8("Compte débité : Banque BNA")));
        EXPECT_TRUE(voucher.contains("5 000.00"));
    };
    ASSERT_TRUE(runMenu("Virementdefonds1Click"));
    EXPECT_EQ(entries, 2);
    db::Query q(dm().TR_VORTA,
                "SELECT NUM_VIR_FOND, ID_COMPTE_CREDIT, ID_COMPTE_DEBIT, MONTANT, LOCKED, DATE_OPER "
                "FROM VIR_FONDS WHERE ID_VIR > 0");
    q.open();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 5);
    EXPECT_EQ(q.value(1).toInt(), kCashAccount);
    EXPECT_EQ(q.value(2).toInt(), 2);
    EXPECT_EQ(money(q.value(3)), "5000.00");
    // Validated, the transfer is stored locked.
    EXPECT_EQ(q.value(4).toInt(), 1);
    EXPECT_EQ(q.value(5).toDate(), QDate(2026, 3, 20));
    EXPECT_FALSE(q.next());
}

namespace {

// Every right of the note lists' rows (40 expense notes, 39 receipt notes) given to the cashier,
// logged in.
void noteRights(SalesUiCompany& company)
{
    // The keys are 339 and 340, from 300 plus the table number. The rights are committed before
    // the login that follows, so that the login can read them.
    db::executeSql(company.dm().T_GEST_DOS,
                   "INSERT INTO ROLES (ID_ROLE, ID_USER, ID_TABLE, OUVRIR, AJOUTER, MODIFIER, SUPPRIMER, "
                   "IMPRIMER) SELECT 300 + ID_TABLE, :U, ID_TABLE, 1, 1, 1, 1, 1 FROM (SELECT 39 AS ID_TABLE "
                   "FROM RDB$DATABASE UNION SELECT 40 FROM RDB$DATABASE)",
                   {{"U", SalesUiCompany::kCashier}});
    company.dm().T_GEST_DOS.commitRetaining();
    company.loginAs(SalesUiCompany::kCashier);
}

// The focus put where the user clicks, inside the entry screen.
void clickInto(QWidget* w)
{
    // Waiting events are processed before and after the change of focus: first for the window to
    // become active, then for the box being left to run its checks, which several amounts and sums
    // depend on.
    QApplication::setActiveWindow(w->window());
    QApplication::processEvents();
    w->setFocus();
    QApplication::processEvents();
}

} // namespace

// "Notes de depenses": a note added with two lines takes their sum as its amount when the lines are
// left, is numbered "00001" by "Valider", and its voucher reads back with its lines and its amount in
// words.
TEST_F(SettlementScreens, AnExpenseNoteFromTheMenuTakesItsLinesSumIsNumberedAndPrintsItsVoucher)
{
    noteRights(*company);
    noteScript = [&](NoteForm& form) {
        // The command opens expense notes only, so the form can be cast to their type without a
        // check.
        auto& e = static_cast<TEDIT_NOTE_DEPENSE&>(form);
        typeInto(e.LIBELLE, QStringLiteral("Fournitures de bureau"));
        clickInto(e.MONTANT);
        // A deliberately wrong amount, to show below that the sum of the lines takes its place.
        typeInto(e.MONTANT, QStringLiteral("5"));
        // Enter goes on from the amount into the lines.
        QTest::keyClick(e.MONTANT, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_TRUE(e.LIGNES->isAncestorOf(QApplication::focusWidget()) || e.LIGNES->hasFocus());
        data::Dataset& l = e.entry().lines();
        // Entering the grid must already have put a line in edit, as the fields are set without
        // appending one first.
        ASSERT_TRUE(l.isEditing()) << company->ui.messages.join(" | ").toStdString();
        EXPECT_FALSE(e.entry().note().field("ID_NOTE_DEP").isNull()) << "the lines need the note's key";
        l.field("DESIGNATION").setValue("Papier");
        l.field("QTE").setValue(2.0);
        l.field("MONTANT").set(700_m);
        l.append();
        l.field("DESIGNATION").setValue("Encre");
        l.field("QTE").setValue(1.0);
        l.field("MONTANT").set(500.25_m);
        // Leaving the grid is what computes the sum: 700 + 500.25 = 1 200.25. The first line's
        // quantity of 2 does not multiply its amount.
        clickInto(e.LIBELLE);
        EXPECT_EQ(e.MONTANT->text(), "1200.25") << "the typed amount gives way to the lines' sum";
        EXPECT_EQ(e.linesFooter->text(), "1 200.25");
        QTest::mouseClick(e.VALIDER, Qt::LeftButton);
        EXPECT_FALSE(e.isVisible()) << company->ui.messages.join(" | ").toStdString();
    };
    noteListScript = [&](NoteListScreen& l) {
        EXPECT_EQ(l.Label1->text(), "Liste  des notes de depenses");
        QTest::mouseClick(l.AJOUTER, Qt::LeftButton);
        ASSERT_EQ(l.list().documents().recordCount(), 1);
        // The footer shows the count of notes and their total with grouped thousands, while the
        // entry's box above shows the amount without grouping.
        EXPECT_EQ(l.documentsFooter->text(), "NUM = 1    MONTANTS : 1 200.25");
        previewed.clear();
        QTest::mouseClick(l.IMPRIMER, Qt::LeftButton);
        ASSERT_EQ(previewed.size(), 1u);
        const QString voucher = pdfOf(previewed[0], "note_depense");
        EXPECT_TRUE(voucher.contains(QString::fromUtf8("NOTE DE DEPENSE N° 00001"))) << voucher.toStdString();
        EXPECT_TRUE(voucher.contains("Encre")) << voucher.toStdString();
        EXPECT_TRUE(voucher.contains("1 200.25")) << voucher.toStdString();
        EXPECT_TRUE(voucher.simplified().contains(convertir(1200.25_m).simplified().left(30)))
            << voucher.toStdString();
    };
    ASSERT_TRUE(runMenu("Notesdedepenses1Click"));
    // The number and the amount are read back together, and both lines are counted, so a note
    // stored without one of them would be noticed.
    EXPECT_EQ(value("SELECT NUM_NOTE_DEP || ' ' || MONTANT_NOTE_DEP FROM NOTES_DEPENSES").toString(),
              "00001 1200.25");
    EXPECT_EQ(value("SELECT COUNT(*) FROM DET_NTE_DEP").toInt(), 2);
}

// A new note whose lines (or operation) were typed, given up by "Annuler", by Escape or by its "X",
// leaves no note and no line, neither in this workstation's transaction nor committed.
TEST_F(SettlementScreens, ANewNoteGivenUpAfterItsLinesWereTypedLeavesNothing)
{
    noteRights(*company);
    enum class Leave { Annuler, Escape, X };
    const struct
    {
        const char* command;
        Leave by;
    } cases[] = {{"Notesdedepenses1Click", Leave::Annuler},   {"Notesdedepenses1Click", Leave::Escape},
                 {"Notesdedepenses1Click", Leave::X},         {"Notesdencaissement1Click", Leave::Annuler},
                 {"Notesdencaissement1Click", Leave::Escape}, {"Notesdencaissement1Click", Leave::X}};
    // Six cases: two kinds of note, each left in three ways. They run on the same company, so a
    // note left behind by one case would also spoil the counts of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(int(c.by)));
        noteScript = [&](NoteForm& form) {
            typeInto(form.LIBELLE, QStringLiteral("Objet"));
            if (auto* e = qobject_cast<TEDIT_NOTE_DEPENSE*>(&form)) {
                clickInto(e->LIGNES);
                data::Dataset& l = e->entry().lines();
                ASSERT_TRUE(l.isEditing());
                l.field("DESIGNATION").setValue("Papier");
                l.field("MONTANT").set(100_m);
                // One line is posted and the second is still in edit when the note is given up, so
                // both states have to be undone.
                l.post();
                l.append();
                l.field("DESIGNATION").setValue("Encre");
                clickInto(e->LIBELLE);
            } else {
                auto* r = static_cast<TEDIT_NOTE_RECETTE*>(&form);
                clickInto(r->PRESTATIONS);
                QTest::keyClicks(r->PRESTATIONS, QStringLiteral("Vente"));
                // In this box Return belongs to the text, so it must neither move the focus on nor
                // validate the note.
                QTest::keyClick(r->PRESTATIONS, Qt::Key_Return);
                QTest::keyClicks(r->PRESTATIONS, QStringLiteral("de cartons"));
                EXPECT_EQ(r->PRESTATIONS->toPlainText(), "Vente\nde cartons") << "Enter makes a new line";
                EXPECT_TRUE(form.isVisible());
            }
            // The list of answers is replaced, not extended, so each case starts with exactly one
            // yes.
            company->ui.confirmAnswers = {true};
            if (c.by == Leave::Annuler)
                QTest::mouseClick(form.ANNULER, Qt::LeftButton);
            else if (c.by == Leave::Escape)
                QTest::keyClick(form.LIBELLE, Qt::Key_Escape);
            else
                QTest::mouseClick(form.X, Qt::LeftButton);
            EXPECT_FALSE(form.isVisible());
        };
        noteListScript = [&](NoteListScreen& l) { QTest::mouseClick(l.AJOUTER, Qt::LeftButton); };
        // The command succeeds even though the entry was given up: its result concerns the opening
        // of the list.
        ASSERT_TRUE(runMenu(c.command));
        EXPECT_EQ(value("SELECT (SELECT COUNT(*) FROM NOTES_DEPENSES) || ' ' || (SELECT COUNT(*) FROM "
                        "DET_NTE_DEP) || ' ' || (SELECT COUNT(*) FROM NOTES_RECETTES) FROM RDB$DATABASE")
                      .toString(),
                  "0 0 0");
        dm().TR_VORTA.commitRetaining();
    }
}

// A note's number is the next of its series as a whole number, written with five digits at least:
// after "00006" comes "00007", after "123455" comes "123456"; numbers that are not plain digits are
// left out of the series.
TEST_F(SettlementScreens, ANoteIsNumberedAfterTheHighestNumberOfItsSeriesWithFiveDigitsAtLeast)
{
    noteRights(*company);
    const struct
    {
        const char* stored;
        const char* next;
    } cases[] = {{"00006", "00007"}, {"123455", "123456"}, {"A-99", "00001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Each case starts from a single stored number; the note added by the case before would
        // otherwise lead the series.
        company->exec("DELETE FROM NOTES_RECETTES");
        // The key comes from the table's own generator, so it cannot collide with the one a new
        // note takes from it.
        company->exec(
            "INSERT INTO NOTES_RECETTES (ID_NOTE_REC, NUM_NOTE_REC, DATE_NOTE_REC, MONTANT_NOTE_REC) "
            "VALUES (GEN_ID(NOTES_RECETTES_ID_NOTE_REC_GEN, 1), :N, '2026-02-01', 10)",
            {{"N", QString::fromLatin1(c.stored)}});
        dm().TR_VORTA.commitRetaining();
        noteScript = [&](NoteForm& form) {
            // The amount of 250 marks the new note, as the stored one has 10, and the last query
            // finds it by that.
            typeInto(form.MONTANT, QStringLiteral("250"));
            QTest::mouseClick(form.VALIDER, Qt::LeftButton);
            EXPECT_FALSE(form.isVisible()) << company->ui.messages.join(" | ").toStdString();
        };
        noteListScript = [&](NoteListScreen& l) { QTest::mouseClick(l.AJOUTER, Qt::LeftButton); };
        ASSERT_TRUE(runMenu("Notesdencaissement1Click"));
        EXPECT_EQ(value("SELECT NUM_NOTE_REC FROM NOTES_RECETTES WHERE MONTANT_NOTE_REC = 250").toString(),
                  c.next);
    }
}

// "Services et prestations": a new purchase of services dated like the latest one, its T.T.C. the sum
// of H.T. and T.V.A., the stamp duty of a payment mode that bears it (none for one that does not,
// whatever was typed), its receipt numbered after the highest of its kind as whole numbers ("10"
// before "11", the purchases' own series apart), the supplier's name stored, and its receipt
// "service_fait" read back.
TEST_F(SettlementScreens, AServicePurchaseFollowsItsAmountsAndPaymentModeAndIsNumberedInItsKind)
{
    stock::installEntryDocumentRules(dm(), {&company->clock, [this] { return company->login.userName; }});
    purchases::rules::installPurchaseRules(dm());
    // Only the opening is granted on row 11. Adding stays at 0, and the list is nevertheless
    // expected to let the user add.
    db::executeSql(dm().T_GEST_DOS,
                   "INSERT INTO ROLES (ID_ROLE, ID_USER, ID_TABLE, OUVRIR, AJOUTER, MODIFIER, SUPPRIMER, "
                   "IMPRIMER) VALUES (311, :U, 11, 1, 0, 0, 0, 0)",
                   {{"U", SalesUiCompany::kCashier}});
    dm().T_GEST_DOS.commitRetaining();
    company->loginAs(SalesUiCompany::kCashier);
    // Each row excludes a wrong rule. "9" is greater than "10" as text but not as a number, so the
    // next must be 11. The date comes from "9", dated 05/03, and not from the highest number. The
    // row of kind 2 is later and higher than both, and must affect neither.
    for (const auto& [kind, number, date] :
         {std::tuple{5, "9", QDate(2026, 3, 5)}, std::tuple{5, "10", QDate(2026, 2, 10)},
          std::tuple{2, "50", QDate(2026, 3, 10)}})
        company->exec(
            "INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_DOS, DATE_FACT, LOCKED, STOCKER) "
            "VALUES (GEN_ID(ENTETE_ENTREES_ID_ENT_ENT_GEN, 1), :K, :N, :D, 1, 0)",
            {{"K", kind}, {"N", QString::fromLatin1(number)}, {"D", date}});
    dm().TR_VORTA.commitRetaining();
    // The expected duty is computed with the rule itself, and checked not to be zero, because a
    // zero duty would look the same as a mode that bears none.
    const Money stamp = rules::StampDuty(dm()).F_calcul_timbre(1190_m);
    ASSERT_FALSE(stamp.isZero());

    serviceScript = [&](TEDIT_ACHAT_PRESTATION& e) {
        data::Dataset& h = e.entry().header();
        // Reads a column of the header as an amount, so the checks follow the dataset and not the
        // text in the boxes.
        const auto amount = [&](const char* column) { return h.field(QLatin1String(column)).asMoney(); };
        EXPECT_EQ(h.field("DATE_FACT").asDate(), QDate(2026, 3, 5));
        choose(e.Fournisseur, kSupplier);
        // The moves between boxes are part of the test: an amount is taken into account when its
        // box is left, so each check comes after a click into another box.
        clickInto(e.MONTANT_HT);
        typeInto(e.MONTANT_HT, QStringLiteral("1000"));
        clickInto(e.MONTANT_TVA);
        typeInto(e.MONTANT_TVA, QStringLiteral("190"));
        clickInto(e.REGLEMENT);
        EXPECT_EQ(amount("TOTAL_TTC"), 1190_m);
        // The payment mode is emptied and its box left, which must bring the message. The box is
        // then entered again for a real choice.
        h.field("ID_REGLEMENT").setValue(QVariant());
        clickInto(e.info_reglement);
        EXPECT_TRUE(company->ui.messages.contains(QString::fromUtf8("Mode de règlement obligatoire")))
            << company->ui.messages.join(" | ").toStdString();
        clickInto(e.REGLEMENT);
        choose(e.REGLEMENT, 2); // "Espèces", which bears the stamp duty
        clickInto(e.info_reglement);
        EXPECT_EQ(amount("TIMBRE"), stamp);
        EXPECT_EQ(amount("NET_A_PAYER"), 1190_m + stamp);
        clickInto(e.MONTANT_TIMBRE);
        // A duty typed by hand, to be wiped out when a mode without duty is chosen and its box
        // left.
        typeInto(e.MONTANT_TIMBRE, QStringLiteral("50"));
        clickInto(e.REGLEMENT);
        choose(e.REGLEMENT, 1); // "A terme", without stamp duty
        clickInto(e.REMISE);
        EXPECT_EQ(amount("TIMBRE"), Money());
        typeInto(e.REMISE, QStringLiteral("100"));
        clickInto(e.AUTRES_TAXES);
        // 1 190 less the discount of 100 makes 1 090, with no duty left in it.
        EXPECT_EQ(amount("NET_A_PAYER"), 1090_m);
        // The other taxes stay in the total whichever amount is changed after them.
        typeInto(e.AUTRES_TAXES, QStringLiteral("20"));
        clickInto(e.REMISE);
        EXPECT_EQ(amount("NET_A_PAYER"), 1110_m);
        // The discount becomes 50 while the other taxes of 20 remain: 1 190 + 20 - 50 = 1 160.
        typeInto(e.REMISE, QStringLiteral("50"));
        clickInto(e.LIBELLE);
        EXPECT_EQ(amount("NET_A_PAYER"), 1160_m);
        QTest::mouseClick(e.VALIDER, Qt::LeftButton);
        EXPECT_FALSE(e.isVisible()) << company->ui.messages.join(" | ").toStdString();
    };
    serviceListScript = [&](TLISTE_ACHAT_PRESTATIONS& l) {
        EXPECT_EQ(l.Label1->text(), "Liste  des achats de services et de prestations");
        EXPECT_TRUE(l.AJOUTER->isEnabled()) << "the list follows no finer right than opening it";
        QTest::mouseClick(l.AJOUTER, Qt::LeftButton);
        // The new purchase is looked up by its number, which checks the numbering and also puts
        // the list on the row to print.
        ASSERT_TRUE(l.list().documents().locate("NUM_DOS", "11"));
        previewed.clear();
        l.Lebondereception1->trigger();
        ASSERT_EQ(previewed.size(), 1u);
        const QString receipt = pdfOf(previewed[0], "service_fait");
        EXPECT_TRUE(receipt.contains(QString::fromUtf8("SERVICE FAIT N° 11"))) << receipt.toStdString();
        EXPECT_TRUE(receipt.contains("1 160.00")) << receipt.toStdString();
    };
    ASSERT_TRUE(runMenu("Servicesetprestations1Click"));
    // The three figures after the supplier's name are the flags of the stored row: not put into
    // stock, locked, and counted in the debts.
    EXPECT_EQ(value("SELECT E.DENOMINATION || ' ' || E.STOCKER || ' ' || E.LOCKED || ' ' || E.AJOUTER_DETTES "
                    "FROM ENTETE_ENTREES E WHERE NATURE_ENTREE = 5 AND NUM_DOS = '11'")
                  .toString(),
              value("SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = 10").toString() + " 0 1 1");
}
