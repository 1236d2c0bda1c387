// The product multi-pick and the small dialogs of the sales screens, driven as a user drives them on a
// real company database: each modal screen is handed to a script instead of its event loop.
#include "core/excel/desktop_opener.h"
#include "core/excel/workbook_reader.h"
#include "core/report/document.h"
#include "core/report/report_project.h"
#include "core/testing/db_fixture.h"
#include "core/testing/pdf_text.h"
#include "core/testing/scripted_interaction.h"
#include "core/testing/test_company.h"
#include "core/testing/ui/typing.h"
#include "sales/entry_extras.h"
#include "sales/ui/edit_vente.h"
#include "sales/ui/entry_dialogs.h"
#include "sales/ui/liste_produits.h"
#include "sales/ui/liste_ventes.h"
#include "sales/ui/sale_lines.h"
#include "sales/ui/small_dialogs.h"
#include "sales_ui_company.h"
#include "screen_input.h"
#include "ui_common/line_cell_delegate.h"
#include "ui_common/lookup_box.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::sales::ui::test;
using namespace vorta::sales;
using namespace vorta::sales::ui;
using vorta::sales::ui::test::SalesUiCompany;
using vorta::test::typeInto;

namespace {

// These ids must match the articles the test company is created with. The cement's id is also
// written as a plain 3 in some of the SQL below, and the checks on stored lines rely on tile,
// service and cement sorting in that order.
constexpr qint64 kTile = 1, kService = 2, kCement = vorta::test::company::kCement;

// Types `text` into the cell of `grid` at `index` through its editor, as a user does, then Enter.
void typeInCell(QTableView* grid, const QModelIndex& index, const QString& text)
{
    // The cell has to be current and the events processed before the editor is looked up, because
    // it is found as the application's focus widget. If the assertion fails, it leaves this helper
    // alone: the calling test goes on to its next line.
    grid->setCurrentIndex(index);
    grid->edit(index);
    QApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "no editor opened";
    // Whatever the editor already holds is selected first, so the typed text replaces it instead
    // of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's item delegates queue the commit that Return asks for, so the events are processed here
    // before the caller reads the model.
    QApplication::processEvents();
}

// Base of the tests below. A test fills in the scripts, then runs a menu command; the sales list,
// the entry screen and the small dialogs then reach the run hook one inside the other, each
// handled by the script of its type. Expectations therefore run inside nested calls, and what a
// script captures by reference must live until runMenuCommand returns.
class SalesDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        company = std::make_unique<SalesUiCompany>(vorta::test::currentTestName());
        // Stands in for the modal loop: shows the dialog, lets its script act on it, hides it and
        // hands back its result. It is re-entrant, since a script that clicks a button opening
        // another dialog comes back here before that click returns.
        company->run = [this](QDialog& d) -> int {
            d.show();
            QApplication::processEvents();
            // The two big screens are told apart by type first, so dialogScript receives the
            // remaining dialogs only. A list or entry screen whose script is empty is shown and
            // hidden without falling through to dialogScript.
            if (auto* l = qobject_cast<TLISTE_VENTES*>(&d)) {
                if (listScript)
                    listScript(*l);
            } else if (auto* e = qobject_cast<TEDIT_VENTE*>(&d)) {
                if (entryScript)
                    entryScript(*e);
            } else if (dialogScript) {
                dialogScript(d);
            }
            // A script that closes nothing leaves the dialog's initial result, which in Qt is
            // Rejected, so the caller sees a cancelled dialog.
            const int result = d.result();
            d.hide();
            return result;
        };
        // Default path through the list: show it, add a document, then press cxButton4. The add
        // opens the entry screen inside that call, so a test that only cares about an entry sets
        // entryScript and leaves this one alone. A test that replaces it has to drive the list to
        // its end itself.
        listScript = [](TLISTE_VENTES& l) {
            l.FormShow();
            l.AJOUTERClick();
            l.cxButton4Click();
        };
    }
    void TearDown() override { company.reset(); }

    TDM& dm() { return company->dm(); }
    ScriptedInteraction& ui() { return company->ui; }
    QVariant value(const QString& sql, const QVariantMap& params = {}) { return company->value(sql, params); }

    // A new invoice of customer 1 on 18/03/2026 with the lines given (article, quantity), the focus
    // left in the header.
    void startInvoice(TEDIT_VENTE& e, const QList<QPair<qint64, const char*>>& lines)
    {
        // The handlers for showing and leaving are called directly, in the order a user would
        // trigger them: date, customer, then the grid. The assertions here return from this helper
        // only, so a failed step leaves the script running with an incomplete invoice.
        e.FormShow();
        typeInto(e.date_fact, "18/03/2026");
        e.DATE_FACTExit();
        choose(e.CODE_CLIENT, 1);
        ASSERT_TRUE(e.CLIENTExit());
        ASSERT_TRUE(e.cxGrid1Enter()) << ui().messages.join(" | ").toStdString();
        for (int i = 0; i < lines.size(); ++i) {
            ASSERT_TRUE(e.pickArticle("DETAIL_VENTEREF", listRowOf(dm(), lines[i].first)));
            ASSERT_TRUE(setCell(e, "QUANTITE", QString::fromLatin1(lines[i].second)));
            // The answer is queued before the key, because Return in the VAT column raises the
            // question and the scripted answer must already be waiting. It is yes while another
            // line follows and no on the last: two lines give yes, then no.
            ui().confirmAnswers << (i + 1 < lines.size());
            EXPECT_TRUE(e.DETAIL_VENTEEditKeyDown("TAUX_TVA", Qt::Key_Return));
        }
        ASSERT_TRUE(e.cxGrid1Exit());
    }

    // Created anew for each test in SetUp, so the rows one test inserts or alters are not what the
    // next one starts from. The accessors above dereference it and are valid only between SetUp
    // and TearDown.
    std::unique_ptr<SalesUiCompany> company;
    std::function<void(TLISTE_VENTES&)> listScript;
    std::function<void(TEDIT_VENTE&)> entryScript;
    // Called for the dialogs that are neither the list nor the entry screen. One test may meet
    // several kinds, so scripts cast to the type they expect; left empty, the dialog is shown and
    // hidden untouched.
    std::function<void(QDialog&)> dialogScript;
};

// Reads the state from the delegate of the reference column, which stands for the article pickers
// of the lines. A delegate of another type gives false.
bool pickersReadOnly(TEDIT_VENTE& e)
{
    auto* ref = qobject_cast<widgets::LineCellDelegate*>(
        e.DETAIL_VENTE->itemDelegateForColumn(e.lineColumn("DETAIL_VENTEREF")));
    return ref && ref->isReadOnly();
}

} // namespace

// The purchase list carries every article at its last purchase price and no stock figure.
TEST_F(SalesDialogs, TheMultiPickShowsTheStockColumnWhereItsListHasOne)
{
    // The column exists in the model for all three lists, and only its hidden flag differs. The
    // dialog is built directly here, without going through the run hook, since nothing has to be
    // clicked.
    for (const auto& [tag, shown] :
         {std::pair{ProductMultiPick::SaleLines, true}, std::pair{ProductMultiPick::TransferLines, true},
          std::pair{ProductMultiPick::PurchaseLines, false}}) {
        SCOPED_TRACE(tag);
        TLISTE_PRODUITS pick(dm(), ui(), tag, nullptr, nullptr);
        EXPECT_EQ(!pick.cxGrid1->isColumnHidden(TLISTE_PRODUITS::plainColumn("STOCK")), shown);
    }
}

// Opens the multi-pick twice from one invoice: the first visit is cancelled, the second types
// quantities for an article already invoiced, for a service and for a stocked article. The stored
// lines are then read back to see what was really appended.
TEST_F(SalesDialogs, TheMultiPickAppendsTheArticlesNotYetOnTheInvoiceAtTheirOwnPrice)
{
    // Counts the visits and also picks the behaviour: cancel on the first, fill in on the second.
    int shown = 0;
    dialogScript = [&](QDialog& d) {
        auto* p = qobject_cast<TLISTE_PRODUITS*>(&d);
        ASSERT_NE(p, nullptr);
        ++shown;
        if (shown == 1) {
            // Looked at, then "Annuler ": nothing is appended and the pickers stay as they were.
            QTest::mouseClick(p->cxButton3, Qt::LeftButton);
            return;
        }
        EXPECT_FALSE(p->cxGrid2 && p->cxGrid2->isVisible());
        QTableView* grid = p->cxGrid1;
        QAbstractItemModel* model = grid->model();
        // Finds the row by reference at each use instead of keeping a number, so the checks do not
        // depend on the order of the list. It gives -1 when the article is missing, which the
        // assertions below stop on before any cell is edited.
        auto rowOf = [&](const char* ref) {
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->index(r, TLISTE_PRODUITS::plainColumn("REF")).data().toString() == ref)
                    return r;
            return -1;
        };
        const int qte = TLISTE_PRODUITS::plainColumn("QTE");
        const int price = TLISTE_PRODUITS::plainColumn("PRIX_HT");
        ASSERT_GE(rowOf("CR30"), 0);
        ASSERT_GE(rowOf("POSE"), 0);
        ASSERT_GE(rowOf("CIM"), 0);
        typeInCell(grid, model->index(rowOf("CR30"), qte), "5"); // already on the invoice
        typeInCell(grid, model->index(rowOf("POSE"), qte), "3");
        // Ten bags are in stock: fifteen are refused, four taken; the price typed is the list's only.
        ui().messages.clear();
        typeInCell(grid, model->index(rowOf("CIM"), qte), "15");
        EXPECT_EQ(ui().messages, QStringList{"Quantité plus que stock"});
        // A refused quantity leaves the cell empty: it is neither kept at 15 nor cut down to the
        // ten in stock.
        EXPECT_EQ(model->index(rowOf("CIM"), qte).data().toString(), "");
        typeInCell(grid, model->index(rowOf("CIM"), qte), "4");
        // Shown at the price its line takes, not at the list of articles' 0.00.
        EXPECT_EQ(model->index(rowOf("CIM"), price).data().toString(), "750.00");
        // With the cement's 9 % VAT, and following the price typed.
        const int ttc = TLISTE_PRODUITS::plainColumn("PRIX_TTC");
        const int ttcValue = TLISTE_PRODUITS::plainColumn("VALEUR_TTC");
        // 750.00 with 9 % added is 817.50. Once the price is overtyped with 1.00, four bags come
        // to 4.00 before tax, the unit price with tax to 1.09 and the value with tax to 4.36.
        EXPECT_EQ(model->index(rowOf("CIM"), ttc).data().toString(), "817.50");
        typeInCell(grid, model->index(rowOf("CIM"), price), "1.00");
        EXPECT_EQ(model->index(rowOf("CIM"), TLISTE_PRODUITS::plainColumn("VALEUR_HT")).data().toString(),
                  "4.00");
        EXPECT_EQ(model->index(rowOf("CIM"), ttc).data().toString(), "1.09");
        EXPECT_EQ(model->index(rowOf("CIM"), ttcValue).data().toString(), "4.36");
        // The filter row narrows the list, whatever the case typed.
        QTest::keyClicks(p->cxGrid1Filter, "ciment");
        EXPECT_EQ(model->rowCount(), 1);
        // The filter is emptied before adding, so the picks are added with the whole list showing
        // again and not just the cement.
        p->cxGrid1Filter->clear();
        QTest::mouseClick(p->Ajouter, Qt::LeftButton);
        EXPECT_EQ(p->result(), QDialog::Accepted);
    };
    entryScript = [&](TEDIT_VENTE& e) {
        startInvoice(e, {{kTile, "2"}});
        ui().messages.clear();
        QTest::mouseClick(e.cxButton3, Qt::LeftButton);
        // After the cancelled visit the reference column still accepts a pick; it turns read-only
        // only once the second visit has appended lines.
        EXPECT_FALSE(pickersReadOnly(e));
        QTest::mouseClick(e.cxButton3, Qt::LeftButton);
        // The dialog script cleared the messages just before typing 15, so this exact comparison
        // also shows that the append itself said nothing, not even about the tile already
        // invoiced.
        EXPECT_EQ(ui().messages, QStringList{"Quantité plus que stock"});
        // One line typed by startInvoice plus the service and the cement. The 5 typed for the tile
        // neither adds a fourth line nor changes the first.
        EXPECT_EQ(dm().SORTIES().recordCount(), 3);
        EXPECT_TRUE(pickersReadOnly(e));
        e.validerClick();
        EXPECT_EQ(e.result(), QDialog::Accepted) << ui().messages.join(" | ").toStdString();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    EXPECT_EQ(shown, 2);

    // Sorted by article so that the rows come in the same order as the expected lines below. HT is
    // read at index 4 because STOCK sits at 3.
    db::Query q(dm().TR_VORTA,
                "SELECT ID_ARTICLE, QUANTITE, P_U_A_REM, STOCK, HT FROM SORTIES ORDER BY ID_ARTICLE");
    q.open();
    struct Line
    {
        qint64 article;
        double quantity;
        const char* price;
        const char* ht;
    };
    // The tile keeps its one line of 2; the cement takes its list price, not the 1.00 typed.
    for (const Line& want : {Line{kTile, 2, "1000.00", "2000.00"}, Line{kService, 3, "0.00", "0.00"},
                             Line{kCement, 4, "750.00", "3000.00"}}) {
        SCOPED_TRACE(want.article);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toLongLong(), want.article);
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), want.quantity);
        EXPECT_EQ(money(q.value(2)), want.price);
        EXPECT_EQ(money(q.value(4)), want.ht);
    }
    // The three expected rows have been consumed, so another one here would mean that the tile was
    // added a second time. The header total below is 2 000.00 + 0.00 + 3 000.00.
    EXPECT_FALSE(q.next());
    EXPECT_EQ(money(value("SELECT TOTAL_HT FROM ENTETE_SORTIES")), "5000.00");
}

// A credit note may take back any article: its "Liste des produits" lists every article, the first
// time it is opened as well.
TEST_F(SalesDialogs, TheCreditNotesMultiPickListsEveryArticle)
{
    // Starts at -1, a value no row count can take, so the final comparison fails if the dialog
    // never opens.
    int listed = -1;
    dialogScript = [&](QDialog& d) {
        auto* p = qobject_cast<TLISTE_PRODUITS*>(&d);
        ASSERT_NE(p, nullptr);
        listed = p->cxGrid1->model()->rowCount();
        QTest::mouseClick(p->cxButton3, Qt::LeftButton);
    };
    entryScript = [&](TEDIT_VENTE& e) {
        e.FormShow();
        choose(e.CODE_CLIENT, 1);
        ASSERT_TRUE(e.CLIENTExit());
        // Closing the dataset puts the entry screen back in the state of a first opening, where
        // the list has not been loaded yet. Without this, rows already loaded could hide a list
        // that is not opened on demand.
        dm().ds("PRODUIT_A_VENDRE").close();
        QTest::mouseClick(e.cxButton3, Qt::LeftButton);
        // The answer to the cancel question has to be queued before annulerClick asks it.
        ui().confirmAnswers << true;
        e.annulerClick();
    };
    ASSERT_TRUE(company->runMenuCommand("Avoirvente1Click"));
    EXPECT_EQ(listed, value("SELECT COUNT(*) FROM ARTICLES").toInt())
        << ui().messages.join(" | ").toStdString();
}

// The lines the transfer's multi-pick appends carry their article's designation from the start, as
// the lines picked one by one do: the grid shows it before the transfer is saved.
TEST_F(SalesDialogs, TheTransfersMultiPickGivesEachLineItsDesignation)
{
    db::executeSql(dm().TR_VORTA,
                   "INSERT INTO ENTETE_TRANSFERT (ID_ENTETE, NUM_PIECE, DATE_PIECE, ID_MAGAZIN_1, "
                   "ID_MAGAZIN_2) VALUES (900, 1, '2026-03-18', 1, 1)");
    // The header dataset takes its period from parameters, so it is closed, given a range that
    // contains 18/03/2026 and reopened. Outside that range the locate below would not find
    // transfer 900.
    data::Dataset& h = dm().ds("ENTET_TRANSFERT");
    h.close();
    h.setParam("DU", QDate(2026, 1, 1));
    h.setParam("AU", QDate(2026, 12, 31));
    h.open();
    ASSERT_TRUE(h.locate("ID_ENTETE", 900));
    // The lines are opened for the same header id as the one located above, so both datasets stand
    // on transfer 900 before anything is appended.
    data::Dataset& lines = dm().ds("LIGNES_TRANSFERT");
    lines.close();
    lines.setParam("ID_ENTETE", 900);
    lines.open();
    // Works on the pick object without its dialog. The row is added by hand with ten in stock,
    // enough for the two asked for, and carries no designation, so the text checked below cannot
    // come from the row.
    ProductMultiPick pick(dm(), ui(), ProductMultiPick::TransferLines);
    ProductPickRow row;
    row.article = kCement;
    row.stock = 10;
    pick.addRow(row);
    ASSERT_TRUE(pick.setQuantity(0, 2));
    EXPECT_EQ(pick.AjouterClick().appended, 1);
    // Loads the remaining rows first, so that the record count covers the whole result.
    lines.fetchAll();
    ASSERT_EQ(lines.recordCount(), 1) << ui().messages.join(" | ").toStdString();
    EXPECT_EQ(lines.field("DESIGNATION").asString(),
              value("SELECT DESIGNATION FROM ARTICLES WHERE ID_ART = :A", {{"A", kCement}}).toString());
    lines.close();
    h.close();
}

// The purchase's multi-pick: every article at its last purchase price, and that price with the
// article's own VAT rate.
TEST_F(SalesDialogs, ThePurchaseMultiPickAddsEachArticlesVatToItsLastPurchasePrice)
{
    // The order matters: the first update has no condition and touches every article, and the
    // second then sets the cement apart. Two different rates show that the tax comes from the
    // article and not from one rate for the whole list.
    db::executeSql(dm().TR_VORTA, "UPDATE ARTICLES SET DERNIER_P_ACHAT = 200, TAUX_TVA = 19");
    db::executeSql(dm().TR_VORTA,
                   "UPDATE ARTICLES SET DERNIER_P_ACHAT = 50.55, TAUX_TVA = 9 WHERE ID_ART = :A",
                   {{"A", kCement}});
    ProductMultiPick pick(dm(), ui(), ProductMultiPick::PurchaseLines);
    pick.fillWithLastPurchasePrices();
    ASSERT_FALSE(pick.rows().empty());
    for (const ProductPickRow& row : pick.rows()) {
        SCOPED_TRACE(row.reference.toStdString());
        const bool cement = row.article == kCement;
        // For the cement, 50.55 x 1.09 = 55.0995, rounded to 55.10; for the others, 200.00 x 1.19
        // = 238.00.
        EXPECT_EQ(money(QVariant::fromValue(row.unitPrice)), cement ? "50.55" : "200.00");
        EXPECT_EQ(money(QVariant::fromValue(row.unitPriceWithTax)), cement ? "55.10" : "238.00");
    }
}

// An article never bought yet is offered at 0.00: the price typed gets the article's VAT, as the
// last purchase price does.
TEST_F(SalesDialogs, ThePurchaseMultiPicksPriceTypedTakesTheArticlesVat)
{
    db::executeSql(dm().TR_VORTA, "UPDATE ARTICLES SET DERNIER_P_ACHAT = NULL, TAUX_TVA = 19");
    ProductMultiPick pick(dm(), ui(), ProductMultiPick::PurchaseLines);
    pick.fillWithLastPurchasePrices();
    ASSERT_FALSE(pick.rows().empty());
    EXPECT_EQ(money(QVariant::fromValue(pick.rows()[0].unitPriceWithTax)), "0.00");
    // Row 0 may be any article, since all were given the same 19 % rate. The price typed gives 100
    // x 1.19 = 119.00, and the quantity of 3 brings the value to 357.00.
    pick.setUnitPrice(0, Money::fromInt(100));
    ASSERT_TRUE(pick.setQuantity(0, 3));
    EXPECT_EQ(money(QVariant::fromValue(pick.rows()[0].unitPriceWithTax)), "119.00");
    EXPECT_EQ(money(QVariant::fromValue(pick.rows()[0].valueWithTax)), "357.00");
}

// Ctrl pressed on its way to another key (Ctrl+A in a cell) opens "TTC Facture"; closed with no
// total typed, it changes no price and says nothing.
TEST_F(SalesDialogs, TheWantedTotalLeftEmptyChangesNothing)
{
    dialogScript = [&](QDialog& d) {
        if (auto* t = qobject_cast<TTTC_FACT*>(&d))
            QTest::mouseClick(t->Button1, Qt::LeftButton);
    };
    entryScript = [&](TEDIT_VENTE& e) {
        startInvoice(e, {{kTile, "2"}, {kCement, "4"}});
        data::Dataset& s = dm().SORTIES();
        ASSERT_TRUE(s.locate("ID_ARTICLE", kCement));
        // The price is kept as text with two decimals, so the comparison after the dialog is
        // exact.
        const QString before = s.field("P_U_A_REM").asMoney().toString(2);
        ui().messages.clear();
        e.wantedTotal();
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join(" | ").toStdString();
        // The line is located again because the call may have moved the dataset's current record,
        // and the field is read from whichever record is current.
        ASSERT_TRUE(s.locate("ID_ARTICLE", kCement));
        EXPECT_EQ(s.field("P_U_A_REM").asMoney().toString(2), before);
        ui().confirmAnswers << true;
        e.annulerClick();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
}

// Both shortcuts are sent as real keys to the editor of a quantity cell, so the path from the cell
// to the dialog is covered too. The results are checked on the open line first and in the database
// after saving.
TEST_F(SalesDialogs, F1EditsTheDetailedDesignationAndCtrlBringsTheInvoiceToTheWantedTotal)
{
    QStringList dialogs;
    dialogScript = [&](QDialog& d) {
        dialogs << d.objectName();
        if (auto* f = qobject_cast<TFULL_DESIGNATION*>(&d)) {
            EXPECT_EQ(f->windowTitle(), "Designation détaillée");
            f->FULL_DESIGNATION_VENTE->setFocus();
            f->FULL_DESIGNATION_VENTE->selectAll();
            QTest::keyClicks(f->FULL_DESIGNATION_VENTE, "Ciment gris CPJ 45, sacs de 50 kg");
            QTest::mouseClick(f->Button2, Qt::LeftButton);
        } else if (auto* t = qobject_cast<TTTC_FACT*>(&d)) {
            EXPECT_EQ(t->ttc->text(), "0");
            t->ttc->setFocus();
            typeInto(t->ttc, "6000");
            QTest::keyClick(t->ttc, Qt::Key_Return); // Enter goes to "Fermer"
            // Enter in the total only moves the focus to the button; the dialog still needs the
            // click that follows to close.
            EXPECT_EQ(QApplication::focusWidget(), t->Button1);
            QTest::mouseClick(t->Button1, Qt::LeftButton);
        }
    };
    entryScript = [&](TEDIT_VENTE& e) {
        // 2 tiles at 1 000.00 + 19 % and 4 bags at 750.00 + 9 %: 2 380.00 + 3 270.00 = 5 650.00.
        startInvoice(e, {{kTile, "2"}, {kCement, "4"}});
        data::Dataset& s = dm().SORTIES();
        // Opens the quantity editor of the cement's line and sends it one key. The window must be
        // active first, because the application has no focus widget otherwise and the key would
        // have nowhere to go.
        auto keyInQuantity = [&](Qt::Key key) {
            e.activateWindow();
            QApplication::setActiveWindow(&e);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
            e.DETAIL_VENTE->setFocus();
            QApplication::processEvents();
            // Locating the line moves the dataset to it, so its record number can serve directly
            // as the row of the grid. The fields read after the key press also belong to this
            // line.
            ASSERT_TRUE(s.locate("ID_ARTICLE", kCement));
            const QModelIndex cell =
                e.DETAIL_VENTE->columnsModel()->index(s.recNo(), e.lineColumn("QUANTITE"));
            e.DETAIL_VENTE->setCurrentIndex(cell);
            e.DETAIL_VENTE->edit(cell);
            QApplication::processEvents();
            QWidget* editor = QApplication::focusWidget();
            ASSERT_NE(editor, nullptr);
            QTest::keyClick(editor, key);
            QApplication::processEvents();
        };
        keyInQuantity(Qt::Key_F1);
        EXPECT_EQ(s.field("FULL_DESIGNATION").asString(), "Ciment gris CPJ 45, sacs de 50 kg");

        ui().messages.clear();
        keyInQuantity(Qt::Key_Control);
        // The difference is said, then shared over the bags before tax: 350 / 4 / 1.09 = 80.28.
        EXPECT_EQ(ui().messages, QStringList{"350.00"});
        // 750.00 + 80.28 = 830.28, and four bags with 9 % make 3 620.0208, kept as 3 620.02. With
        // the tiles' 2 380.00 the invoice comes to 6 000.02: rounding the unit price leaves it two
        // centimes above the 6 000.00 asked for, which is what the stored total below expects.
        EXPECT_EQ(s.field("P_U_A_REM").asMoney().toString(2), "830.28");
        EXPECT_EQ(s.field("TTC").asMoney().toString(2), "3620.02");
        e.validerClick();
        EXPECT_EQ(e.result(), QDialog::Accepted) << ui().messages.join(" | ").toStdString();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    // Compares names and order together: F1 opened the first dialog, Ctrl the second, and no other
    // dialog appeared.
    EXPECT_EQ(dialogs, (QStringList{"FULL_DESIGNATION", "TTC_FACT"}));
    EXPECT_EQ(value("SELECT FULL_DESIGNATION FROM SORTIES WHERE ID_ARTICLE = 3").toString(),
              "Ciment gris CPJ 45, sacs de 50 kg");
    EXPECT_EQ(money(value("SELECT P_U_A_REM FROM SORTIES WHERE ID_ARTICLE = 3")), "830.28");
    EXPECT_EQ(money(value("SELECT TOTAL_TTC FROM ENTETE_SORTIES")), "6000.02");
}

// The wanted total rewrites a line's price: a seller without the sale-price right (row 42) may no
// more reach it by Ctrl than by typing into the price.
TEST_F(SalesDialogs, WithoutTheSalePriceRightCtrlLeavesThePriceAsItIs)
{
    // The rights are kept in a different database from the documents, reached through T_GEST_DOS.
    // The change is committed before the login, so the cashier's session starts with the right
    // already withdrawn.
    db::executeSql(dm().T_GEST_DOS, "UPDATE ROLES SET MODIFIER = 0 WHERE ID_TABLE = 42 AND ID_USER = :U",
                   {{"U", SalesUiCompany::kCashier}});
    dm().T_GEST_DOS.commitRetaining();
    company->loginAs(SalesUiCompany::kCashier);
    QStringList dialogs;
    // Only records the names, so the empty list checked at the end shows that the refusal comes
    // before the total is asked for.
    dialogScript = [&](QDialog& d) { dialogs << d.objectName(); };
    entryScript = [&](TEDIT_VENTE& e) {
        startInvoice(e, {{kCement, "4"}});
        data::Dataset& s = dm().SORTIES();
        ASSERT_TRUE(s.locate("ID_ARTICLE", kCement));
        ui().messages.clear();
        // The key is reported as handled although it is refused: the return value tells that the
        // key was dealt with, not that the price changed.
        EXPECT_TRUE(e.DETAIL_VENTEEditKeyDown("QUANTITE", Qt::Key_Control));
        EXPECT_EQ(ui().messages, QStringList{QString::fromUtf8(kNoRightsMessage)});
        EXPECT_EQ(s.field("P_U_A_REM").asMoney().toString(2), "750.00");
        e.validerClick();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join(',').toStdString();
    EXPECT_EQ(money(value("SELECT P_U_A_REM FROM SORTIES WHERE ID_ARTICLE = 3")), "750.00");
}

// Checks the calculation alone, without a screen or a database: the difference divided by the
// quantity, then by one plus the rate, is added to the price. For example, -119.00 over one unit
// at 19 % is -100.00, which takes 1 000.00 to 900.00. A zero difference gives the same price back,
// while a zero quantity gives no value at all.
TEST(WantedTotalPrice, SharesTheDifferenceOverTheQuantityBeforeTax)
{
    struct Case
    {
        const char* price;
        const char* difference;
        double quantity;
        const char* rate;
        const char* expected; // empty: no adjustment
    } cases[] = {
        {"750.00", "350.00", 4, "9", "830.28"},
        {"1000.00", "-119.00", 1, "19", "900.00"},
        {"100.00", "0.00", 3, "19", "100.00"},
        {"100.00", "10.00", 0, "19", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difference);
        const std::optional<Money> p = wantedTotalPrice(*Money::parse(c.price), *Money::parse(c.difference),
                                                        c.quantity, *Money::parse(c.rate));
        // The first character of an empty literal is its terminating zero, which marks the case
        // without a result. In the other branch a missing result is read as a zero amount, so it
        // fails the comparison instead of being dereferenced.
        if (!*c.expected)
            EXPECT_FALSE(p.has_value());
        else
            EXPECT_EQ(p.value_or(Money()).toString(2).toStdString(), c.expected);
    }
}

// Stores three documents, opens both recaps from the list's print menu and compares titles,
// columns and footers on screen with the text of the PDF files produced. The second recap is
// narrowed to one depot, so the same data gives different totals.
TEST_F(SalesDialogs, TheVatRecapsListEveryDocumentOfThePeriodAndPrintWhatTheyShow)
{
    auto header = [&](int id, int kind, const char* number, const char* date, int customer, int depot) {
        company->exec(
            "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
            "ID_MAGAZIN, ID_REGLEMENT, LOCKED, F_POSE, REFACTION, CESSION, REGLEE) "
            "VALUES (:ID, :K, :NUM, :D, :C, :M, 1, 0, 0, 0, 0, 0)",
            {{"ID", id},
             {"K", kind},
             {"NUM", QString::fromLatin1(number)},
             {"D", QDate::fromString(QString::fromLatin1(date), "yyyy-MM-dd")},
             {"C", customer},
             {"M", depot}});
    };
    // The total with tax is computed by the insert itself from the two amounts bound, so a fixture
    // line cannot carry a total that disagrees with them.
    auto line = [&](int id, int document, int kind, double rate, const char* ht, const char* vat) {
        company->exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, QUANTITE, "
                      "TAUX_TVA, HT, TVA, TTC) VALUES (:ID, :H, :K, 1, 1, :R, :HT, :TVA, :HT + :TVA)",
                      {{"ID", id},
                       {"H", document},
                       {"K", kind},
                       {"R", rate},
                       {"HT", QVariant::fromValue(*Money::parse(ht))},
                       {"TVA", QVariant::fromValue(*Money::parse(vat))}});
    };
    // An invoice at 9 % and 19 % in the central depot, a credit note in Algiers, an invoice of
    // another month.
    header(101, 1, "00001", "2026-03-05", 1, 1);
    line(901, 101, 1, 9, "1000.00", "90.00");
    line(902, 101, 1, 19, "2000.00", "380.00");
    header(102, 5, "00001", "2026-03-06", 2, 2);
    line(903, 102, 5, 19, "500.00", "95.00");
    header(103, 1, "00002", "2026-04-02", 1, 1);
    line(904, 103, 1, 19, "700.00", "133.00");
    company->dm().TR_VORTA.commitRetaining();

    const report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
    // The hook keeps a pointer to a local object, so the project has to stay alive until the menu
    // command has returned.
    company->reports = &project;
    QTemporaryDir out;
    QStringList pdfs;
    // Writes the document to a file instead of showing a preview. The name uses the list's size
    // before the new entry is added, giving recap0.pdf for the first recap and recap1.pdf for the
    // second.
    company->preview = [&](const report::Document& d, QWidget*) {
        pdfs << out.filePath(QStringLiteral("recap%1.pdf").arg(pdfs.size()));
        d.writePdf(pdfs.last());
    };
    QStringList footers, depots, titles, headings;
    dialogScript = [&](QDialog& d) {
        // Serves both recaps: the depot screen derives from the general one, so this cast succeeds
        // for either, and the second cast below picks out the depot label.
        auto* recap = qobject_cast<TFACT_TAUX_TVA*>(&d);
        ASSERT_NE(recap, nullptr);
        footers << recap->VENTESFooter->text();
        titles << recap->windowTitle();
        QStringList captions;
        // Hidden columns are skipped, so the headings compared later are those a user sees, in
        // model order.
        for (int c = 0; c < recap->VENTES->model()->columnCount(); ++c)
            if (!recap->VENTES->isColumnHidden(c))
                captions << recap->VENTES->model()->headerData(c, Qt::Horizontal).toString();
        headings << captions.join(" | ");
        if (auto* byDepot = qobject_cast<TFACT_TAUX_TVA_DEPOT*>(&d))
            depots << byDepot->DEPOT_LIBEL->text();
        QTest::mouseClick(recap->IMPRIMER, Qt::LeftButton);
        QTest::mouseClick(recap->cxButton4, Qt::LeftButton);
    };
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        // March takes in documents 101 and 102 and leaves out 103, dated 2 April.
        l.DU->setDate(QDate(2026, 3, 1));
        l.AU->setDate(QDate(2026, 3, 31));
        // The depot recap is expected for the depot of the selected document, so the list must
        // stand on invoice 101 before the menu entry is triggered. With 102 selected it would be
        // the other depot.
        ASSERT_TRUE(l.list().documents().locate("ID_ENT_SORT", 101));
        for (const char* caption : {"Recap ventes par taux tva", "Recap ventes par taux tva / dépôt"}) {
            QAction* a = l.printAction({QString::fromUtf8(caption)});
            ASSERT_NE(a, nullptr) << caption;
            ASSERT_TRUE(a->isEnabled()) << caption;
            a->trigger();
        }
        // This entry is only looked up and checked for being enabled; it is not triggered, so no
        // third dialog reaches the script.
        QAction* infos = l.printAction({"Infos Poids et Volumes"});
        ASSERT_NE(infos, nullptr);
        EXPECT_TRUE(infos->isEnabled());
        l.cxButton4Click();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join(" | ").toStdString();
    ASSERT_EQ(footers.size(), 2);
    // The credit note counts as a document and its amounts are added, not subtracted: 1 000 + 2
    // 000 + 500 = 3 500.00 before tax and 90 + 380 + 95 = 565.00 of VAT. The depot recap drops the
    // 500 and the 95, leaving 3 000.00 and 470.00.
    EXPECT_TRUE(footers[0].startsWith("Nombre de facture = 2")) << footers[0].toStdString();
    EXPECT_TRUE(footers[0].contains("CA : 3 500.00")) << footers[0].toStdString();
    EXPECT_TRUE(footers[1].startsWith("Nombre de facture = 1")) << footers[1].toStdString();
    EXPECT_EQ(depots, QStringList{"DEPOT : Dépôt central"});
    // What each screen shows, read whole: its title, its columns and its footer line.
    struct Shown
    {
        const char* title;
        const char* footer;
    };
    const Shown shown[] = {
        {"Recap ventes par taux tva",
         "Nombre de facture = 2    CA TX 00 : 0.00    TVA 00 : 0.00    CA 09 : 1 000.00    TVA 09 : 90.00    "
         "CA 19 : 2 500.00    TVA 19 : 475.00    CA : 3 500.00    TVA : 565.00"},
        {"Recap ventes par taux tva / dépôt",
         "Nombre de facture = 1    CA TX 00 : 0.00    TVA 00 : 0.00    CA 09 : 1 000.00    TVA 09 : 90.00    "
         "CA 19 : 2 000.00    TVA 19 : 380.00    CA : 3 000.00    TVA : 470.00"},
    };
    ASSERT_EQ(titles.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(shown[i].title);
        EXPECT_EQ(titles[i], QString::fromUtf8(shown[i].title));
        EXPECT_EQ(
            headings[i],
            "N° FACT | DATE | CLIENTS | CA TX 00 | TVA 00 | CA 09 | TVA 09 | CA 19 | TVA 19 | CA | TVA");
        EXPECT_EQ(footers[i].toStdString(), shown[i].footer);
    }

    ASSERT_EQ(pdfs.size(), 2);
    const QString all = vorta::test::pdfText(pdfs[0]);
    for (const char* shown :
         {"DU : 01/03/2026 AU : 31/03/2026", "CA 09", "TVA 19", "SARL El Nour", "EURL Atlas", "1 000.00",
          "2 000.00", "380.00", "500.00", "Nombre de facture = 2", "3 500.00", "565.00"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(shown))) << shown << "\n" << all.toStdString();
    // 700.00 appears in no document of March and is no sum of them, so finding it would mean that
    // the period was ignored.
    EXPECT_FALSE(all.contains("700.00")) << "April's invoice is outside the period";
    const QString depot = vorta::test::pdfText(pdfs[1]);
    EXPECT_TRUE(depot.contains(QString::fromUtf8("DEPOT : Dépôt central"))) << depot.toStdString();
    EXPECT_TRUE(depot.contains("Nombre de facture = 1")) << depot.toStdString();
    EXPECT_FALSE(depot.contains("EURL Atlas")) << depot.toStdString();
}

// Uses two separate dialogs, shown without the run hook, and reads the values after the button has
// been clicked. Left untouched, both texts are empty: the date is not filled in with a default.
TEST_F(SalesDialogs, TheFreeNumberDialogHandsBackWhatWasTypedOrNothing)
{
    Tnum_fact_fisc untouched(dm(), ui());
    untouched.show();
    QTest::mouseClick(untouched.cxButton1, Qt::LeftButton);
    EXPECT_EQ(untouched.numberText(), "");
    EXPECT_EQ(untouched.dateText(), "");

    Tnum_fact_fisc typed(dm(), ui());
    typed.show();
    EXPECT_EQ(typed.windowTitle(), "Numéro et date");
    typeInto(typed.num, "F-2026/117");
    typeInto(typed.DU, "12/03/2026");
    QTest::mouseClick(typed.cxButton1, Qt::LeftButton);
    EXPECT_EQ(typed.numberText(), "F-2026/117");
    EXPECT_EQ(typed.dateText(), "12/03/2026");
}

namespace {

// Notes the paths it is asked to open and starts no program, so a test can check which file would
// have been shown.
class OpenedFiles : public excel::DesktopOpener
{
public:
    QStringList opened;
    void open(const QString& path) override { opened << path; }
};

// Leaves `box` as the user does, the focus going on to `next`.
void leave(QWidget* box, QWidget* next)
{
    // The box must hold the focus before it can lose it; otherwise moving to the next one would
    // not trigger what the screen does on leaving the box.
    box->setFocus();
    QApplication::processEvents();
    next->setFocus();
    QApplication::processEvents();
}

} // namespace

// Opens the transport note twice on one unsaved invoice. What the first visit typed must still be
// there on the second, and a new destination must not replace a price that is already set. The
// header is read back once the invoice is saved.
TEST_F(SalesDialogs, TheTransportNoteStartsFromTheLinesAndKeepsWhatIsAlreadyThere)
{
    company->exec(
        "INSERT INTO DESTINATION (ID_DESTINATION, DEPRAT, ARRIVE, PU_TR) VALUES (1, 'Setif', 'Alger', 1200)");
    company->exec(
        "INSERT INTO DESTINATION (ID_DESTINATION, DEPRAT, ARRIVE, PU_TR) VALUES (2, 'Setif', 'Oran', 1500)");
    // The truck carries supplier 11, so choosing the truck is what fills in the carrier's name on
    // the dialog and ID_FOUR_TR on the stored header.
    company->exec("INSERT INTO CAMION (ID_CAMION, NOM, MATRICULE, ID_FOURNISSEUR) VALUES (1, 'Porteur', "
                  "'01234-116-19', 11)");
    company->exec("INSERT INTO CHAUFFEURS (ID_CHAUFFEUR, NOM) VALUES (1, 'Karim')");
    company->dm().TR_VORTA.commitRetaining();
    struct Visit
    {
        const char* quantityShown;
        qint64 destination;
        const char* priceAfter;
        const char* amountAfter;
        const char* quantityTyped; // nullptr: left as shown
    };
    // The first visit takes the lines' 10 + 5 + 2.5 and the destination's price, then the user
    // types 20; the second finds 20 and keeps the price whatever the new destination's.
    const Visit visits[] = {{"17.5", 1, "1200", "21 000.00", "20"}, {"20", 2, "1200", "24 000.00", nullptr}};
    int visit = 0;
    dialogScript = [&](QDialog& d) {
        auto* t = qobject_cast<TBON_TRANSPORT*>(&d);
        ASSERT_NE(t, nullptr);
        // Stops a third opening from reading past the end of the two expected visits.
        ASSERT_LT(visit, 2);
        const Visit& v = visits[visit++];
        SCOPED_TRACE(visit);
        EXPECT_EQ(t->QTE_TR->text().toStdString(), v.quantityShown);
        t->DESTINATION->setFocus();
        choose(t->DESTINATION, v.destination);
        leave(t->DESTINATION, t->CAMION);
        choose(t->CAMION, 1);
        leave(t->CAMION, t->CHAUFFEUR);
        choose(t->CHAUFFEUR, 1);
        leave(t->CHAUFFEUR, t->QTE_TR);
        // Only the beginning is compared, so the check holds whatever decimals follow the price.
        EXPECT_TRUE(t->PU->text().startsWith(v.priceAfter)) << t->PU->text().toStdString();
        EXPECT_EQ(t->fournisseur->text(), "Cimenterie de Ain Touta");
        // Checked before any new quantity is typed: 17.5 x 1 200 = 21 000.00 on the first visit
        // and 20 x 1 200 = 24 000.00 on the second. At the new destination's 1 500 the second
        // amount would have been 30 000.00.
        EXPECT_EQ(t->MONTANT_TR->text().toStdString(), v.amountAfter);
        if (v.quantityTyped) {
            typeInto(t->QTE_TR, v.quantityTyped);
            leave(t->QTE_TR, t->PU);
        }
        QTest::mouseClick(t->cxButton1, Qt::LeftButton);
    };
    entryScript = [&](TEDIT_VENTE& e) {
        startInvoice(e, {{kTile, "10"}, {kCement, "5"}, {kService, "2.5"}});
        // Each click returns only when its dialog has been scripted and hidden, so the second
        // visit starts from what the first one left on the header.
        QTest::mouseClick(e.cxButton9, Qt::LeftButton);
        QTest::mouseClick(e.cxButton9, Qt::LeftButton);
        e.validerClick();
        EXPECT_EQ(e.result(), QDialog::Accepted) << ui().messages.join(" | ").toStdString();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    EXPECT_EQ(visit, 2);
    EXPECT_EQ(value("SELECT QTE_TR FROM ENTETE_SORTIES").toDouble(), 20.0);
    EXPECT_EQ(money(value("SELECT PU_TR FROM ENTETE_SORTIES")), "1200.00");
    EXPECT_EQ(money(value("SELECT MONTANT_TR FROM ENTETE_SORTIES")), "24000.00");
    // The destination stored is the second one while the price above is still the first one's: the
    // two are kept independently.
    EXPECT_EQ(value("SELECT ID_DESTINATION FROM ENTETE_SORTIES").toInt(), 2);
    EXPECT_EQ(value("SELECT ID_FOUR_TR FROM ENTETE_SORTIES").toInt(), 11);
    EXPECT_EQ(value("SELECT ID_CHAUF1 FROM ENTETE_SORTIES").toInt(), 1);
}

// Follows one customer's purchases through three periods, checking for each the rows, the footer
// and the workbook exported. The last period is empty and must export nothing.
TEST_F(SalesDialogs, TheCustomersProductsFollowThePeriodAndGoToAWorkbook)
{
    // Stores one header with a single line, both for customer 1 and both dated alike, since each
    // table carries its own customer and date.
    auto sale = [&](int header, int line, const char* date, qint64 article, double quantity,
                    const char* price) {
        const QDate d = QDate::fromString(QString::fromLatin1(date), "yyyy-MM-dd");
        company->exec(
            "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
            "ID_MAGAZIN, ID_REGLEMENT, LOCKED, F_POSE, REFACTION, CESSION, REGLEE) "
            "VALUES (:ID, 1, :NUM, :D, 1, 1, 1, 1, 0, 0, 0, 0)",
            {{"ID", header}, {"NUM", QString::number(header)}, {"D", d}});
        company->exec(
            "INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_CLIENT, ID_ARTICLE, DATE_PIECE, "
            "QUANTITE, PRIX_UNITAIRE) VALUES (:ID, :H, 1, 1, :A, :D, :Q, :P)",
            {{"ID", line},
             {"H", header},
             {"A", article},
             {"D", d},
             {"Q", quantity},
             {"P", QVariant::fromValue(*Money::parse(price))}});
    };
    sale(101, 901, "2026-01-15", kTile, 4, "1000.00");
    sale(102, 902, "2026-02-10", kCement, 6, "700.00");
    sale(103, 903, "2026-03-02", kTile, 2, "900.00");
    company->dm().TR_VORTA.commitRetaining();
    QTemporaryDir dir;
    OpenedFiles opened;
    // The opener is a local object reached through a pointer, so it has to live until the menu
    // command is over.
    company->opener = &opened;
    int asked = 0;
    // Gives a name without an extension, while the path opened is expected to end in .xlsx: the
    // extension is added by the export.
    company->askExcelFile = [&](QWidget*) {
        ++asked;
        return dir.filePath("achats");
    };
    struct Period
    {
        const char *from, *to;
        int rows;
        const char* footer;
    };
    // The invoice being typed (one tile at 1 000.00 on 18/03/2026) counts with the stored ones.
    const Period periods[] = {
        {"01/01/2026", "31/12/2026", 4, "QTE : 13    PRIX UNI. moyen : 900.00"},
        {"01/02/2026", "31/12/2026", 3, "QTE : 9    PRIX UNI. moyen : 866.67"},
        {"01/04/2026", "31/12/2026", 0, "QTE : 0    PRIX UNI. moyen : 0.00"},
    };
    dialogScript = [&](QDialog& d) {
        auto* p = qobject_cast<TVENTE_CLIENT_PRODUITS*>(&d);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->client->text(), "SARL El Nour");
        EXPECT_EQ(p->DU->text(), "01/01/2026");
        EXPECT_EQ(p->AU->text(), "31/12/2026");
        for (const Period& period : periods) {
            SCOPED_TRACE(period.from);
            p->DU->setFocus();
            typeInto(p->DU, period.from);
            QTest::keyClick(p->DU, Qt::Key_Return); // Enter goes on to "Au"
            EXPECT_EQ(QApplication::focusWidget(), p->AU);
            // The average in the footer is taken over the lines, not weighted by quantity: (1 000
            // + 700 + 900 + 1 000) / 4 = 900.00 for the full year, then (700 + 900 + 1 000) / 3 =
            // 866.67 from February. The quantities are 4 + 6 + 2 + 1 = 13, then 9.
            EXPECT_EQ(p->cxGrid1->model()->rowCount(), period.rows);
            EXPECT_EQ(p->cxGrid1Footer->text(), period.footer);
            // Emptied at each period, so a path left from the previous export cannot satisfy the
            // check, and the list is still empty after the last period.
            opened.opened.clear();
            QTest::mouseClick(p->IMPRIMER, Qt::LeftButton);
            if (period.rows == 0)
                continue; // an empty grid asks for no file
            ASSERT_EQ(opened.opened, QStringList{dir.filePath("achats.xlsx")});
            const std::optional<excel::Sheet> sheet = excel::WorkbookReader(opened.opened[0]).sheet(0);
            ASSERT_TRUE(sheet.has_value());
            EXPECT_EQ(sheet->rowCount(), period.rows + 1); // the headings, then the rows shown
            // Row 0 holds the headings, so row 1 is the first sale. It is January's tile for the
            // full year and February's cement once the period starts in February.
            EXPECT_EQ(sheet->cell(1, 0).toString(), period.rows == 4 ? "CR30" : "CIM");
        }
        // Three periods but two questions: the empty one is not even asked for a file name.
        EXPECT_EQ(asked, 2);
        EXPECT_TRUE(opened.opened.isEmpty());
        QTest::mouseClick(p->cxButton3, Qt::LeftButton);
    };
    entryScript = [&](TEDIT_VENTE& e) {
        startInvoice(e, {{kTile, "1"}});
        QTest::mouseClick(e.cxButton13, Qt::LeftButton);
        // The dialog's dataset must be closed again once its button click has returned.
        EXPECT_FALSE(dm().ds("VENTE_CLIENT_PRODUITS").isActive());
        e.validerClick();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
}

// The issuer's identity is opened twice, with the address changed on the first visit, to show that
// the second keeps the change instead of filling it in again. The weights dialog is then read from
// the same invoice before it is saved.
TEST_F(SalesDialogs, TheIssuerIdentityIsFilledOnceAndTheWeightsAreThoseOfThePostedHeader)
{
    company->exec("UPDATE ARTICLES SET POIDS = 25, CBM = 0.5 WHERE ID_ART = 1");
    company->exec("UPDATE ARTICLES SET POIDS = 50, CBM = 0.25 WHERE ID_ART = 3");
    company->dm().TR_VORTA.commitRetaining();
    QStringList identities;
    QString weights;
    dialogScript = [&](QDialog& d) {
        if (auto* f = qobject_cast<TENTET_FACTURE*>(&d)) {
            // The boxes are found by object name, and a name that does not match gives a null
            // pointer, hence the assertion before their texts are read.
            auto* name = f->findChild<QLineEdit*>("RAISON_SOCIALE");
            auto* address = f->findChild<QLineEdit*>("ADRESSE_RAISON_SOCIALE");
            auto* activity = f->findChild<QLineEdit*>("ACTIVITE_RAISON_SOCIALE");
            ASSERT_TRUE(name && address && activity);
            identities << name->text() + " | " + activity->text() + " | " + address->text();
            // The list already holds the current visit, so a size of one means the first; the
            // texts were noted before the address was overtyped.
            if (identities.size() == 1) {
                address->setFocus();
                typeInto(address, "Route de Bordj, Sétif");
            }
            QTest::mouseClick(f->Imprimer, Qt::LeftButton);
        } else if (auto* i = qobject_cast<TINFOS_FACTURE*>(&d)) {
            weights = i->poids->text() + " / " + i->cbm->text();
            QTest::mouseClick(i->cxLabel1, Qt::LeftButton);
        }
    };
    entryScript = [&](TEDIT_VENTE& e) {
        startInvoice(e, {{kTile, "10"}, {kCement, "5"}});
        QTest::mouseClick(e.cxButton1, Qt::LeftButton);
        QTest::mouseClick(e.cxButton1, Qt::LeftButton); // already filled: shown as it stands
        QTest::mouseClick(e.cxButton8, Qt::LeftButton);
        e.validerClick();
        EXPECT_EQ(e.result(), QDialog::Accepted) << ui().messages.join(" | ").toStdString();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    const QString company = QString::fromUtf8(vorta::test::company::kName);
    const QString activity = QString::fromUtf8(vorta::test::company::kMainDepotActivity);
    EXPECT_EQ(identities, (QStringList{company + " | " + activity + " | " +
                                           QString::fromUtf8(vorta::test::company::kMainDepotAddress),
                                       company + " | " + activity + " | Route de Bordj, Sétif"}));
    // Weight: 10 x 25 + 5 x 50 = 500.00. Volume: 10 x 0.5 + 5 x 0.25 = 6.25.
    EXPECT_EQ(weights, "500.00 / 6.25");
    // The address typed is stored on the invoice header, next to the company name that was filled
    // in and left as it was.
    EXPECT_EQ(value("SELECT ADRESSE_RAISON_SOCIALE FROM ENTETE_SORTIES").toString(), "Route de Bordj, Sétif");
    EXPECT_EQ(value("SELECT RAISON_SOCIALE FROM ENTETE_SORTIES").toString(), company);
}
