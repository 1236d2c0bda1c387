// The purchase list and its entry screen shown and typed in as a user does, on a real company
// database: each modal screen is shown and handed to a script instead of its event loop.
#include "core/dm/tdm.h"
#include "core/excel/desktop_opener.h"
#include "core/excel/workbook_reader.h"
#include "core/excel/workbook_writer.h"
#include "core/money/format.h"
#include "core/report/document.h"
#include "core/report/report_project.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/documents.h"
#include "core/testing/money_literals.h"
#include "core/testing/pdf_text.h"
#include "core/testing/scripted_interaction.h"
#include "core/testing/ui/previews.h"
#include "core/testing/ui/typing.h"
#include "documents/document_list.h"
#include "masterdata/rights.h"
#include "masterdata/rules.h"
#include "masterdata/serial_numbers.h"
#include "masterdata/ui/ajout_article.h"
#include "masterdata/ui/clients.h"
#include "masterdata/ui/num_series.h"
#include "masterdata/ui/pickers.h"
#include "purchases/attached_invoices.h"
#include "purchases/import_file.h"
#include "purchases/import_file_list.h"
#include "purchases/purchase_entry.h"
#include "purchases/purchase_schema.h"
#include "purchases/rules/purchase_rules.h"
#include "purchases/tests/purchase_print_rows.h"
#include "purchases/ui/bon_tr_achats.h"
#include "purchases/ui/edit_achat.h"
#include "purchases/ui/edition_d10.h"
#include "purchases/ui/edition_d10_form.h"
#include "purchases/ui/fact_dd_joint.h"
#include "purchases/ui/liste_achats.h"
#include "purchases/ui/liste_d10.h"
#include "purchases/ui/purchase_prints.h"
#include "purchases/ui/supplier_order_screens.h"
#include "stock/entry_document_rules.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"
#include "ui_common/entry_form.h"
#include "ui_common/lookup_box.h"
#include "ui_common/scan_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <iostream>
#include <tuple>

// Texts shown as text when an expectation fails.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace vorta;
using namespace vorta::purchases;
using namespace vorta::purchases::ui;

namespace {

class PurchaseScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        copies = vorta::test::freshTestCompany(vorta::test::currentTestName());
        dm = vorta::test::openDataModule(copies);
        stock::installEntryDocumentRules(*dm, {&clock, [] { return QStringLiteral("ALI"); }});
        purchases::rules::installPurchaseRules(*dm);
        dm->setCurrentUserId(7);
        for (const char* name : {"REGLEMENTS", "UNITES", "DEVISES"})
            dm->ds(name).open();
        dm->PARAMETRES().open();
        dm->DOSSIERS().open();
        dm->MAGAZINS().open();
        dm->ARTICLES().open();
        context.dm = dm.get();
        context.ui = &ui;
        context.clock = &clock;
        context.login.userName = "ALI";
        context.run = [this](QDialog& d) -> int {
            d.show();
            QApplication::setActiveWindow(&d);
            if (auto* e = qobject_cast<TEDIT_ACHAT*>(&d); e && entryScript)
                entryScript(*e);
            else if (dialogScript)
                dialogScript(d);
            d.close();
            return d.result();
        };
    }
    void TearDown() override { dm.reset(); }

    // What "Locaux" and "Avoirs achats" open before the list.
    void openKind(int kind)
    {
        data::Dataset& h = dm->ENTET_ENTREES();
        h.close();
        h.setParam("NATURE_ENTREE", kind);
        h.setParam("D1", QDate(2026, 1, 1));
        h.setParam("D2", QDate(2026, 12, 31));
        h.setSqlLine(2, purchaseSchema().periodText);
        h.open();
    }

    QVariant value(const QString& sql) { return db::selectValue(dm->TR_VORTA, sql); }
    double stockOfFirstArticle()
    {
        return value("SELECT STOCK FROM EN_STOCK(1, 1, DATE '2026-12-31')").toDouble();
    }

    static void key(QWidget* w, Qt::Key k)
    {
        QTest::keyClick(w ? w : QApplication::focusWidget(), k);
        // What the key sets off once its event is done (the next cell's editor, a question) has run.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    static void type(const QString& text)
    {
        QTest::keyClicks(QApplication::focusWidget(), text);
        QApplication::processEvents();
    }
    static void focus(QWidget* w)
    {
        w->setFocus();
        QApplication::processEvents();
    }

    // The header as a user fills it: the supplier picked, the invoice number typed, then the lines.
    void typeHeader(TEDIT_ACHAT& e, int supplier, const QString& invoice)
    {
        focus(e.FOURNISSEUR);
        e.FOURNISSEUR->setCurrentIndex(e.FOURNISSEUR->findData(supplier));
        emit e.FOURNISSEUR->activated(e.FOURNISSEUR->currentIndex());
        focus(e.NUM_FACT);
        type(invoice);
        focus(e.DETAIL_ACHAT);
        ASSERT_TRUE(e.entry().kind() == kPurchase || e.entry().kind() == kCreditNote);
        ASSERT_TRUE(dm->ENTREES().isEditing()) << ui.messages.join(" | ").toStdString();
    }
    // One line typed in the grid: the reference picked in its drop-down, the quantity and the price
    // (and the discount rate when given), then the "H.T." cell left.
    void typeLine(TEDIT_ACHAT& e, const QString& reference, const QString& quantity, const QString& price,
                  const QString& rate = {})
    {
        e.DETAIL_ACHAT->focusColumn("ID_ARTICLE");
        key(e.DETAIL_ACHAT, Qt::Key_F2);
        type(reference);
        key(nullptr, Qt::Key_Return);
        ASSERT_FALSE(dm->ENTREES().field("ID_ARTICLE").isNull()) << ui.messages.join(" | ").toStdString();
        e.DETAIL_ACHAT->focusColumn("QUANTITE");
        key(e.DETAIL_ACHAT, Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        type(quantity);
        key(nullptr, Qt::Key_Return);
        if (price.isEmpty())
            return;
        EXPECT_EQ(e.DETAIL_ACHAT->currentIndex().column(), e.lineColumn("P_U_DA_AV_REM"));
        type(price);
        key(nullptr, Qt::Key_Return);
        if (!rate.isEmpty()) {
            type(rate);
            key(nullptr, Qt::Key_Return);
        }
        e.DETAIL_ACHAT->focusColumn("HT");
        QApplication::processEvents();
        key(nullptr, Qt::Key_Return);
    }

    vorta::test::CompanyCopies copies;
    std::unique_ptr<TDM> dm;
    ScriptedInteraction ui;
    FixedClock clock{QDate(2026, 3, 14)};
    PurchaseScreenContext context;
    std::function<void(TEDIT_ACHAT&)> entryScript;
    std::function<void(QDialog&)> dialogScript; // the dialogs the entry screen opens

    // "Ajouter" of the purchase list, the entry shown to `entryScript`.
    void addPurchase()
    {
        openKind(kPurchase);
        TLISTE_ACHATS list(context, kPurchase, Rights::all());
        list.show();
        QTest::mouseClick(list.AJOUTER, Qt::LeftButton);
        QApplication::processEvents();
    }
    // A purchase's header and one line of 10 x 500 at 19 % VAT, "Ajouter une nouvelle ligne?"
    // answered No.
    void typeOneLine(TEDIT_ACHAT& e)
    {
        typeHeader(e, 10, "F-9");
        ui.confirmAnswers << false;
        typeLine(e, value("SELECT REF FROM ARTICLES WHERE ID_ART = 1").toString(), "10", "500");
        ASSERT_FALSE(dm->ENTREES().isEditing()) << ui.messages.join(" | ").toStdString();
    }
    static void choose(QComboBox* box, const QVariant& key)
    {
        box->setFocus();
        box->setCurrentIndex(box->findData(key));
        emit box->activated(box->currentIndex());
        QApplication::processEvents();
    }
};

// Two lines typed with the keyboard, "Ajouter une nouvelle ligne?" answered Yes then No, "Valider":
// the purchase is numbered, totalled, and the stock and the line's cost follow.
TEST_F(PurchaseScreens, APurchaseOfTwoLinesIsSavedNumberedAndStocked)
{
    const QString secondRef = value("SELECT REF FROM ARTICLES WHERE ID_ART = 3").toString();
    const double stockBefore = stockOfFirstArticle();
    entryScript = [&](TEDIT_ACHAT& e) {
        typeHeader(e, 10, "F-77");
        ui.confirmAnswers << true << false;
        typeLine(e, value("SELECT REF FROM ARTICLES WHERE ID_ART = 1").toString(), "10", "500", "10");
        ASSERT_TRUE(dm->ENTREES().isEditing()) << ui.messages.join(" | ").toStdString();
        typeLine(e, secondRef, "4", "700");
        EXPECT_EQ(ui.messages.count(QString::fromUtf8(widgets::entry_texts::kAddLine)), 2)
            << ui.messages.join(" | ").toStdString();
        EXPECT_FALSE(dm->ENTREES().isEditing());
        // The footer per VAT rate: 19 % on 4 500.00 and 9 % on 2 800.00.
        EXPECT_EQ(e.PIED_FACT->model()->rowCount(), 2);
        for (const char* part :
             {"TOTAL H.T. : 7 300.00", "TOTAL T.V.A. : 1 107.00", "TOTAL T.T.C. : 8 407.00"})
            EXPECT_TRUE(e.PIED_FACTFooter->text().contains(QLatin1String(part)))
                << e.PIED_FACTFooter->text().toStdString();
        QTest::mouseClick(e.cxButton5, Qt::LeftButton);
        QApplication::processEvents();
    };
    openKind(kPurchase);
    TLISTE_ACHATS list(context, kPurchase, Rights::all());
    list.show();
    QTest::mouseClick(list.AJOUTER, Qt::LeftButton);
    QApplication::processEvents();

    EXPECT_EQ(
        value("SELECT NUM_DOS || '/' || LOCKED || '/' || TOTAL_HT || '/' || NUM_FACT FROM ENTETE_ENTREES "
              "WHERE NATURE_ENTREE = 2")
            .toString(),
        "1/1/7300.00/F-77")
        << ui.messages.join(" | ").toStdString();
    // The date proposed and never left: the VAT is still recovered in the invoice's month.
    EXPECT_EQ(
        value("SELECT IIF(MOIS = EXTRACT(MONTH FROM DATE_FACT) AND ANNEE = EXTRACT(YEAR FROM DATE_FACT), "
              "'month of the invoice', COALESCE(MOIS || '/' || ANNEE, 'none')) FROM ENTETE_ENTREES "
              "WHERE NATURE_ENTREE = 2")
            .toString(),
        "month of the invoice");
    EXPECT_EQ(value("SELECT LIST(CAST(QUANTITE AS INTEGER) || '@' || COUT_ACHAT, ' ') FROM "
                    "(SELECT * FROM ENTREES ORDER BY ID_ENTREE)")
                  .toString(),
              "10@450.00 4@700.00");
    EXPECT_DOUBLE_EQ(stockOfFirstArticle(), stockBefore + 10);
    EXPECT_EQ(list.ACHATS->model()->rowCount(), 1);
    EXPECT_TRUE(list.documentsFooter->text().startsWith("Nombre de facture = 1"));
}

// In a company costing lot by lot the receipt line takes the expiry of the lot it brings in, which the
// lot picker of the sales then shows; elsewhere the column stays out of sight.
TEST_F(PurchaseScreens, TheExpiryOfALotIsTypedOnItsReceiptLine)
{
    const QDate expiry(2027, 6, 30);
    for (const bool byLot : {false, true}) {
        SCOPED_TRACE(byLot ? "lot by lot" : "by average cost");
        db::executeSql(dm->T_GEST_DOS, "UPDATE LISTE_DOS SET TAUX_IFU = :T WHERE ID_DOS = 1",
                       {{"T", byLot ? 2 : 0}});
        dm->T_GEST_DOS.commitRetaining();
        dm->DOSSIERS().close();
        dm->DOSSIERS().open();
        entryScript = [&](TEDIT_ACHAT& e) {
            const int column = e.lineColumn("DATE_PEREMPTION");
            ASSERT_GE(column, 0);
            EXPECT_EQ(e.DETAIL_ACHAT->isColumnHidden(column), !byLot);
            EXPECT_EQ(e.DETAIL_ACHAT->model()->headerData(column, Qt::Horizontal).toString(), "PEREMPTION");
            if (!byLot)
                return;
            typeOneLine(e);
            QAbstractItemModel* model = e.DETAIL_ACHAT->model();
            ASSERT_TRUE(model->setData(model->index(0, column), expiry, Qt::EditRole));
            if (dm->ENTREES().isEditing())
                dm->ENTREES().post();
            QTest::mouseClick(e.cxButton5, Qt::LeftButton);
            QApplication::processEvents();
        };
        addPurchase();
    }
    EXPECT_EQ(vorta::test::committedValue(copies.company,
                                          "SELECT MAX(DATE_PEREMPTION) FROM ENTREES WHERE NATURE_ENTREE = 2")
                  .toDate(),
              expiry)
        << ui.messages.join(" | ").toStdString();
    // The line's lot is the invoice number typed, in the header's depot.
    EXPECT_EQ(value("SELECT DATE_PEREMPTION FROM INVENTAIRE_LOT_DEPOT(1, DATE '2026-12-31') "
                    "WHERE ID_ART = 1 AND NUM_LOT = 'F-9'")
                  .toDate(),
              expiry);
}

// Lot by lot, the keys walk a receipt line through its expiry before "H.T." ends it; the line the
// answer Yes leaves waiting, empty, is no rate of the VAT footer, nor stored when the user clicks back
// on the line above.
TEST_F(PurchaseScreens, TheKeysReachTheExpiryAndTheWaitingLineStaysOutOfTheFooter)
{
    db::executeSql(dm->T_GEST_DOS, "UPDATE LISTE_DOS SET TAUX_IFU = 2 WHERE ID_DOS = 1");
    dm->T_GEST_DOS.commitRetaining();
    dm->DOSSIERS().close();
    dm->DOSSIERS().open();
    QList<int> walked;
    int footerRows = -1;
    QString footerRate;
    entryScript = [&](TEDIT_ACHAT& e) {
        typeHeader(e, 10, "F-9");
        ui.confirmAnswers << true;
        typeLine(e, value("SELECT REF FROM ARTICLES WHERE ID_ART = 1").toString(), "10", {});
        const int expiry = e.lineColumn("DATE_PEREMPTION");
        const int ht = e.lineColumn("HT");
        type("500");
        for (int i = 0; i < 8 && e.DETAIL_ACHAT->currentIndex().column() != expiry &&
                        e.DETAIL_ACHAT->currentIndex().column() != ht;
             ++i) {
            key(nullptr, Qt::Key_Return);
            walked << e.DETAIL_ACHAT->currentIndex().column();
        }
        ASSERT_EQ(e.DETAIL_ACHAT->currentIndex().column(), expiry) << ui.messages.join(" | ").toStdString();
        type("30/06/2027");
        key(nullptr, Qt::Key_Return);
        EXPECT_EQ(e.DETAIL_ACHAT->currentIndex().column(), ht);
        key(nullptr, Qt::Key_Return); // leaves "H.T.": Yes, another line
        // From an open editor the move itself waits a turn, and the question one more.
        QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_EQ(ui.messages.count(QString::fromUtf8(widgets::entry_texts::kAddLine)), 1)
            << ui.messages.join(" | ").toStdString();
        ASSERT_TRUE(dm->ENTREES().isEditing());
        const QRect above =
            e.DETAIL_ACHAT->visualRect(e.DETAIL_ACHAT->model()->index(0, e.lineColumn("QUANTITE")));
        QTest::mouseClick(e.DETAIL_ACHAT->viewport(), Qt::LeftButton, {}, above.center());
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(e.DETAIL_ACHAT->model()->rowCount(), 1);
        EXPECT_EQ(value("SELECT COUNT(*) FROM ENTREES").toInt(), 1);
        footerRows = e.PIED_FACT->model()->rowCount();
        if (footerRows > 0)
            footerRate = e.PIED_FACT->model()->index(0, 0).data().toString();
        QTest::mouseClick(e.cxButton5, Qt::LeftButton);
        QApplication::processEvents();
    };
    addPurchase();
    EXPECT_EQ(footerRows, 1);
    EXPECT_FALSE(footerRate.trimmed().isEmpty());
    EXPECT_EQ(value("SELECT MAX(DATE_PEREMPTION) FROM ENTREES WHERE NATURE_ENTREE = 2").toDate(),
              QDate(2027, 6, 30))
        << ui.messages.join(" | ").toStdString();
}

// On a 1366 x 768 screen (the window 740 high with its title bar, the task bar below), the lines grid
// of a new purchase shows at least ten lines.
TEST_F(PurchaseScreens, TheLinesGridShowsTenLinesAt1366By768)
{
    int rows = 0;
    entryScript = [&](TEDIT_ACHAT& e) {
        e.resize(1366, 740 - (e.frameGeometry().height() - e.geometry().height()));
        QApplication::processEvents();
        const QSize least = e.minimumSizeHint().expandedTo(e.layout()->minimumSize());
        EXPECT_LE(least.height(), 740);
        EXPECT_LE(least.width(), 1366);
        QTableView* grid = e.DETAIL_ACHAT;
        const int lineHeight = grid->verticalHeader()->defaultSectionSize();
        rows = (grid->viewport()->height()) / lineHeight;
        e.cancelEntry();
    };
    addPurchase();
    EXPECT_GE(rows, 10);
}

// Whatever the fonts, the window cannot open with the lines grid shorter than ten lines under its
// header row.
TEST_F(PurchaseScreens, TheLinesGridKeepsTenLinesWhateverTheFonts)
{
    int rows = 0;
    entryScript = [&](TEDIT_ACHAT& e) {
        QApplication::processEvents();
        QTableView* grid = e.DETAIL_ACHAT;
        const int lines = grid->minimumHeight() - grid->horizontalHeader()->sizeHint().height();
        rows = lines / grid->verticalHeader()->defaultSectionSize();
        e.cancelEntry();
    };
    addPurchase();
    EXPECT_GE(rows, 10);
}

// "Liste de produits": the lines the list appends count in the header's totals at once, before
// "Valider", as typed lines do once the grid is left.
TEST_F(PurchaseScreens, TheProductListsLinesCountInTheTotalsAtOnce)
{
    // What the product list does with its rows: one posted line each.
    context.productMultiPick = [this](TEDIT_ACHAT&) {
        data::Dataset& l = dm->ENTREES();
        for (const auto& [article, quantity, price] : {std::tuple{1, 10, "500"}, std::tuple{3, 4, "700"}}) {
            l.append();
            if (l.field("ID_ENTETE").isNull())
                l.field("ID_ENTETE").setValue(l.param("ID_ENT_ENT"));
            l.field("ID_ARTICLE").setValue(article);
            l.field("QUANTITE").setValue(quantity);
            l.field("P_U_DA_AV_REM").set(*Money::parse(price));
            l.post();
        }
    };
    entryScript = [&](TEDIT_ACHAT& e) {
        typeHeader(e, 10, "F-9");
        QTest::mouseClick(e.Button1, Qt::LeftButton);
        QApplication::processEvents();
        const data::Dataset& h = dm->ENTET_ENTREES();
        EXPECT_EQ(formatNumber(h.field("TOTAL_HT").asMoney(), "0.00"), "7800.00")
            << ui.messages.join(" | ").toStdString();
        EXPECT_EQ(formatNumber(h.field("TOTAL_TTC").asMoney(), "0.00"), "9002.00");
        ui.confirmAnswers << true;
        QTest::mouseClick(e.ANNULEE, Qt::LeftButton);
        QApplication::processEvents();
    };
    addPurchase();
    EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_ENTREES").toInt(), 0);
}

// A credit note taking out more than the depot holds: the quantity is refused with its message,
// "Valider" refuses it again, and "Annuler" leaves nothing behind.
TEST_F(PurchaseScreens, ACreditNoteBeyondTheStockIsRefused)
{
    const double stockBefore = stockOfFirstArticle();
    entryScript = [&](TEDIT_ACHAT& e) {
        typeHeader(e, 10, "A-1");
        typeLine(e, value("SELECT REF FROM ARTICLES WHERE ID_ART = 1").toString(),
                 QString::number(stockBefore + 50), {});
        EXPECT_EQ(ui.messages.count(QString::fromUtf8(purchase_texts::kCreditShort)), 1)
            << ui.messages.join(" | ").toStdString();
        EXPECT_EQ(e.DETAIL_ACHAT->currentIndex().column(), e.lineColumn("QUANTITE"));
        QTest::mouseClick(e.cxButton5, Qt::LeftButton);
        QApplication::processEvents();
        // Leaving the grid for the button and "Valider" itself both meet the guard.
        EXPECT_GT(ui.messages.count(QString::fromUtf8(purchase_texts::kCreditShort)), 1);
        EXPECT_TRUE(e.isVisible());
        QTest::mouseClick(e.ANNULEE, Qt::LeftButton);
        QApplication::processEvents();
    };
    openKind(kCreditNote);
    TLISTE_ACHATS list(context, kCreditNote, Rights::all());
    list.show();
    QTest::mouseClick(list.AJOUTER, Qt::LeftButton);
    QApplication::processEvents();

    EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_ENTREES").toInt(), 0)
        << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM ENTREES").toInt(), 0);
    EXPECT_DOUBLE_EQ(stockOfFirstArticle(), stockBefore);
}

// The supplier chosen by its code is the supplier of the other box, and its checks run as for a name.
TEST_F(PurchaseScreens, TheSupplierCodeBoxChoosesTheSupplier)
{
    entryScript = [&](TEDIT_ACHAT& e) {
        choose(e.CODE_FOURN, 11);
        EXPECT_EQ(e.CODE_FOURN->currentText(), "F0002");
        EXPECT_EQ(e.FOURNISSEUR->currentText(), "Cimenterie de Ain Touta");
        EXPECT_EQ(dm->ENTET_ENTREES().field("ID_FOURN").value().toInt(), 11);
        focus(e.NUM_FACT);
        type("C-1");
        focus(e.DETAIL_ACHAT);
        EXPECT_TRUE(dm->ENTREES().isEditing()) << ui.messages.join(" | ").toStdString();
        ui.confirmAnswers << true;
        QTest::mouseClick(e.ANNULEE, Qt::LeftButton);
        QApplication::processEvents();
    };
    addPurchase();
    EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_ENTREES").toInt(), 0);
}

// "+" in a supplier box opens the suppliers' list, and the supplier left current there fills the box:
// both boxes of the purchase entry and both of its attached invoices.
TEST_F(PurchaseScreens, PlusInASupplierBoxPicksFromTheSuppliersList)
{
    masterdata::ui::giveMasterDataScreens(context);
    context.rights = [](int) { return Rights::all(); };
    struct Case
    {
        const char* box;
        bool attached; // a box of "Factures jointes"
    } cases[] = {
        {"FOURNISSEUR", false}, {"CODE_FOURN", false}, {"ID_FOURN", true}, {"ID_FOURN_FISCAL", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        QString listShown;
        bool supplierListed = false;
        QVariant boxValue;
        auto plus = [](QWidget* parent, const char* name) {
            auto* box = parent->findChild<widgets::LookupBox*>(QLatin1String(name));
            ASSERT_NE(box, nullptr);
            focus(box);
            QTest::keyClick(box, Qt::Key_Plus);
            QApplication::processEvents();
        };
        dialogScript = [&](QDialog& d) {
            if (auto* list = qobject_cast<masterdata::ui::TCLIENTS*>(&d)) {
                listShown = list->Label1->text();
                supplierListed = dm->CLIENTS().locate(QStringLiteral("ID_CLIENT"), 11);
                return;
            }
            auto* f = qobject_cast<TFACT_DD_JOINT*>(&d);
            ASSERT_NE(f, nullptr);
            QTest::mouseClick(f->AJOUTER, Qt::LeftButton);
            plus(f, c.box);
            boxValue = f->findChild<widgets::LookupBox*>(QLatin1String(c.box))->currentData();
            QTest::mouseClick(f->ANNULER, Qt::LeftButton);
            QTest::mouseClick(f->FERMER, Qt::LeftButton);
        };
        entryScript = [&](TEDIT_ACHAT& e) {
            if (c.attached) {
                QTest::mouseClick(e.fact_j, Qt::LeftButton);
            } else {
                plus(&e, c.box);
                boxValue = dm->ENTET_ENTREES().field("ID_FOURN").value();
                EXPECT_EQ(e.FOURNISSEUR->currentText(), "Cimenterie de Ain Touta");
            }
            ui.confirmAnswers << true;
            QTest::mouseClick(e.ANNULEE, Qt::LeftButton);
            QApplication::processEvents();
        };
        addPurchase();
        EXPECT_EQ(listShown, "Liste des fournisseur");
        EXPECT_TRUE(supplierListed);
        EXPECT_EQ(boxValue.toInt(), 11) << ui.messages.join(" | ").toStdString();
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_ENTREES").toInt(), 0);
}

// "Transport": the quantity proposed from the lines once, the destination's price unless one is
// typed, the amount kept; "Valider" then spreads the lines' quantity x that price over them.
TEST_F(PurchaseScreens, TheTransportDialogProposesTheQuantityAndTheDestinationsPrice)
{
    db::executeSql(dm->TR_VORTA, "INSERT INTO DESTINATION (ID_DESTINATION, DEPRAT, ARRIVE, PU_TR) "
                                 "VALUES (1, 'Bordj', 'Oran', 120)");
    dm->TR_VORTA.commitRetaining();
    int shown = 0;
    dialogScript = [&](QDialog& d) {
        auto* t = qobject_cast<TBON_TR_ACHATS*>(&d);
        ASSERT_NE(t, nullptr);
        ++shown;
        if (shown == 1) {
            EXPECT_EQ(t->QTE_TR->text(), "10");
            choose(t->DESTINATION, 1);
            EXPECT_EQ(t->ARRIVE->text(), "Oran");
            EXPECT_EQ(t->PU_TR->text(), "120.0000");
            EXPECT_EQ(t->MONTANT_TR->text(), "1 200.00");
            // A price and a quantity of the user's own.
            vorta::test::typeInto(t->QTE_TR, "4");
            vorta::test::typeInto(t->PU_TR, "50");
        } else {
            EXPECT_EQ(t->QTE_TR->text(), "4");
            choose(t->DESTINATION, 1);
            EXPECT_EQ(t->PU_TR->text(), "50.0000");
        }
        QTest::mouseClick(t->Fermer, Qt::LeftButton);
    };
    entryScript = [&](TEDIT_ACHAT& e) {
        typeOneLine(e);
        QTest::mouseClick(e.BitBtn1, Qt::LeftButton);
        QTest::mouseClick(e.BitBtn1, Qt::LeftButton);
        QTest::mouseClick(e.cxButton5, Qt::LeftButton);
        QApplication::processEvents();
    };
    addPurchase();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(value("SELECT ID_DEPART || '/' || CAST(QTE_TR AS INTEGER) || '/' || PU_TR || '/' || MONTANT_TR "
                    "|| '/' || "
                    "TOTAL_TRANSPORT_HT FROM ENTETE_ENTREES")
                  .toString(),
              "1/4/50.0000/200.00/500.00")
        << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(value("SELECT TRANSPORT || '/' || COUT_DINARS FROM ENTREES").toString(), "500.00/5500.00");
}

// "Factures jointes": a transport invoice typed, its total with tax, the supplier's account; "Fermer"
// answered Yes writes the sums per kind into the header; "Annuler" of the new purchase takes the
// attached invoice away with it.
TEST_F(PurchaseScreens, AttachedInvoicesGiveTheirSumsToTheHeaderAndGoWithIt)
{
    db::executeSql(dm->TR_VORTA, "UPDATE CLIENTS SET CPTE = '401011' WHERE ID_CLIENT = 11");
    dm->TR_VORTA.commitRetaining();
    dialogScript = [&](QDialog& d) {
        auto* f = qobject_cast<TFACT_DD_JOINT*>(&d);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), "Edition factures jointes achat local");
        EXPECT_EQ(f->TYPE_FACT->count(), 2);
        QTest::mouseClick(f->AJOUTER, Qt::LeftButton);
        vorta::test::typeInto(f->NUM_FACT, "T-9");
        choose(f->ID_FOURN, 11);
        vorta::test::typeInto(f->MNT_HT, "1000");
        vorta::test::typeInto(f->TVA, "190");
        vorta::test::typeInto(f->TIMBRE, "10");
        focus(f->CPTE_DEBIT);
        EXPECT_EQ(f->TTC->text(), "1200.00");
        f->TYPE_FACT->setCurrentIndex(f->TYPE_FACT->findText("TRANSPORT"));
        emit f->TYPE_FACT->activated(f->TYPE_FACT->currentIndex());
        QTest::mouseClick(f->VALIDER, Qt::LeftButton);
        EXPECT_EQ(f->cxGrid1->model()->rowCount(), 1);
        EXPECT_TRUE(f->footer->text().contains("TTC : 1 200.00")) << f->footer->text().toStdString();
        ui.confirmAnswers << true;
        QTest::mouseClick(f->FERMER, Qt::LeftButton);
    };
    entryScript = [&](TEDIT_ACHAT& e) {
        typeOneLine(e);
        QTest::mouseClick(e.fact_j, Qt::LeftButton);
        EXPECT_EQ(value("SELECT TTC || '/' || CPTE_TIER || '/' || TYPE_FACT FROM FACT_DD_JOINTE").toString(),
                  "1200.00/401011/TRANSPORT");
        const data::Dataset& h = dm->ENTET_ENTREES();
        for (const auto& [column, expected] :
             {std::pair{"TOTAL_TRANSPORT_HT", "1000.00"}, std::pair{"TOTAL_TRANSPORT_TVA", "190.00"},
              std::pair{"TOTAL_TRANSPORT_TTC", "1200.00"}, std::pair{"TOTAL_AUTRES_HT", "0.00"},
              std::pair{"TOTAL_DD_TTC", "0.00"}})
            EXPECT_EQ(formatNumber(h.field(column).asMoney(), "0.00"), expected) << column;
        ui.confirmAnswers << true;
        QTest::mouseClick(e.ANNULEE, Qt::LeftButton);
        QApplication::processEvents();
    };
    addPurchase();
    EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_ENTREES").toInt(), 0)
        << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM FACT_DD_JOINTE").toInt(), 0);
}

// "Gestion des numéros de série": the numbers of the focused line, kept by article and document, no
// more than its quantity.
TEST_F(PurchaseScreens, SerialNumbersOfALineAreKeptByArticleAndDocument)
{
    // The numbers take their line's article and document through the master data's rules.
    masterdata::installMasterDataRules(*dm, {&ui, {}});
    masterdata::ui::giveMasterDataScreens(context);
    dialogScript = [&](QDialog& d) {
        auto* s = qobject_cast<masterdata::ui::TNUM_SERIES*>(&d);
        ASSERT_NE(s, nullptr);
        for (const char* number : {"SN-1", "SN-2", "SN-3"}) {
            vorta::test::typeInto(s->num_serie, QString::fromLatin1(number));
            s->num_serieKeyPress();
        }
        EXPECT_EQ(ui.messages.count(QString::fromUtf8(masterdata::kSerialCountReached)), 1);
        QTest::mouseClick(s->cxLabel1, Qt::LeftButton);
    };
    QVariant header;
    entryScript = [&](TEDIT_ACHAT& e) {
        typeHeader(e, 10, "F-9");
        ui.confirmAnswers << false;
        typeLine(e, value("SELECT REF FROM ARTICLES WHERE ID_ART = 1").toString(), "2", "500");
        header = dm->ENTET_ENTREES().field("ID_ENT_ENT").value();
        QTest::mouseClick(e.cxButton7, Qt::LeftButton);
        EXPECT_FALSE(dm->ds("NUM_SERIES").isActive());
        EXPECT_FALSE(dm->ds("NUM_SERIES").hasFlag(data::DatasetFlag::EntrySerials));
        QTest::mouseClick(e.cxButton5, Qt::LeftButton);
        QApplication::processEvents();
    };
    addPurchase();
    EXPECT_EQ(value("SELECT LIST(NUM_SERIE || '@' || ID_ARTICLE || '@' || ID_ENTREE, ' ') FROM "
                    "(SELECT * FROM NUM_SERIES ORDER BY NUM_SERIE)")
                  .toString(),
              QStringLiteral("SN-1@1@%1 SN-2@1@%1").arg(header.toString()))
        << ui.messages.join(" | ").toStdString();
}

// The print entries of both lists are enabled and print from the list; the by-product and flat line
// views show their figures, hide the document commands while shown, and "Recap" prints the period of
// the flat line view once it was opened.
TEST_F(PurchaseScreens, ThePrintsAndViewsOfTheListWork)
{
    purchases::test::writePrintedPurchases(dm->TR_VORTA);
    const report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
    context.reports = &project;
    QTemporaryDir dir;
    QStringList previews; // the text of each document shown
    context.preview = vorta::test::previewTexts(dir.path(), previews);
    struct Entry
    {
        int kind;
        const char* caption;
        bool enabled;
        const char* printed; // what its print shows of the listed document
    } entries[] = {
        {kPurchase, "L'etat des factures", true, "LISTE DES FACTURES D'ACHATS"},
        {kPurchase, "Le bon de reception standard", true, "B.R. N° : 00007"},
        {kPurchase, "Bon de reception détaillé", true, "BON DE RECEPTION DETAILLE"},
        {kPurchase, "Facture fournisseur", true, "FACTURE FOURNISSEUR"},
        {kPurchase, "Feuille d'imputation", false, nullptr},
        {kCreditNote, "L'etat des factures d'avoir", true, "LISTE DES FACTURES D'AVOIR FOURNISSEUR"},
        {kCreditNote, "Bon de retour", true, "Avoir N° : 00003"},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.caption);
        openKind(e.kind);
        TLISTE_ACHATS list(context, e.kind, Rights::all());
        list.show();
        QAction* action = list.printAction({QString::fromUtf8(e.caption)});
        ASSERT_TRUE(action);
        EXPECT_EQ(action->isEnabled(), e.enabled);
        if (!e.printed)
            continue;
        previews.clear();
        action->trigger();
        ASSERT_EQ(previews.size(), 1) << ui.messages.join(" | ").toStdString();
        EXPECT_TRUE(previews[0].contains(QString::fromUtf8(e.printed))) << previews[0].toStdString();
    }

    openKind(kPurchase);
    TLISTE_ACHATS list(context, kPurchase, Rights::all());
    list.show();
    PurchaseListPrints& p = *list.prints;
    EXPECT_FALSE(p.recap->isVisible());
    QTest::mouseClick(p.SpeedButton1, Qt::LeftButton);
    EXPECT_TRUE(p.cxGridDBTableView2->isVisible());
    EXPECT_FALSE(list.ACHATS->isVisible());
    EXPECT_FALSE(list.DETAIL_ACHAT->isVisible());
    EXPECT_FALSE(list.AJOUTER->isVisible());
    EXPECT_TRUE(p.imp2->isVisible());
    EXPECT_EQ(p.byProductFooter->text().toStdString(),
              "Nombre de facture = 3    QUANTITE : 16    TOTAL H.T. : 9 769.00    TOTAL TVA : 1 107.00    "
              "REMISE : 500.00    NET A PAYER : 10 876.00");
    // A period without purchase lines empties the view.
    list.DU->setDate(QDate(2026, 4, 1));
    list.DUExit();
    EXPECT_TRUE(p.byProductFooter->text().startsWith("Nombre de facture = 0"));
    list.DU->setDate(QDate(2026, 1, 1));
    list.DUExit();
    // "Imprimer" of the views: No to the workbook prints the transport services.
    previews.clear();
    ui.confirmAnswers << false;
    QTest::mouseClick(p.imp2, Qt::LeftButton);
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(previews[0].contains("ETAT DES PRESTATIONS DE TRANSPORT"));
    QTest::mouseClick(p.SpeedButton1, Qt::LeftButton);
    EXPECT_TRUE(list.ACHATS->isVisible());
    EXPECT_TRUE(list.AJOUTER->isVisible());
    EXPECT_TRUE(p.recap->isVisible());

    // No flat line view opened yet: "Recap" has no period and prints nothing.
    previews.clear();
    QTest::mouseClick(p.recap, Qt::LeftButton);
    EXPECT_TRUE(previews.isEmpty());
    QTest::mouseClick(p.SpeedButton2, Qt::LeftButton);
    EXPECT_TRUE(p.flatFooter->text().startsWith("Nombre de facture = 5    QTE : 18"));
    // The lines pane follows the flat line focused: the credit note's one line.
    EXPECT_TRUE(list.DETAIL_ACHAT->isVisible());
    QTest::mouseClick(p.cxGridDBTableView1->viewport(), Qt::LeftButton, {},
                      p.cxGridDBTableView1->visualRect(p.cxGridDBTableView1->model()->index(4, 3)).center());
    EXPECT_EQ(dm->ENTREES().field("ID_ENTETE").asInt(), purchases::test::kPrintedCreditNote);
    EXPECT_EQ(list.DETAIL_ACHAT->model()->rowCount(), 1);
    QTest::mouseClick(p.SpeedButton2, Qt::LeftButton);
    QTest::mouseClick(p.recap, Qt::LeftButton);
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(previews[0].contains("Ciment 50 kg 700.00 6 4 200.00")) << previews[0].toStdString();
}

// The list opens on the first document's lines; a double click on the flat line view toggles the
// lock of the line's document on its lock column and locks it anywhere else, as on the documents; a
// line of a document the list does not show (the credit note) leaves it as it is.
TEST_F(PurchaseScreens, TheFlatLineViewTogglesTheLockOfItsDocument)
{
    purchases::test::writePrintedPurchases(dm->TR_VORTA);
    openKind(kPurchase);
    TLISTE_ACHATS list(context, kPurchase, Rights::all());
    list.show();
    QApplication::processEvents();
    EXPECT_EQ(list.DETAIL_ACHAT->model()->rowCount(), 3);
    EXPECT_TRUE(list.linesFooter->text().startsWith("H.T. : 7 300.00"))
        << list.linesFooter->text().toStdString();
    PurchaseListPrints& p = *list.prints;
    QTest::mouseClick(p.SpeedButton2, Qt::LeftButton);
    widgets::DatasetGrid& flat = *p.cxGridDBTableView1;
    // The lines pane follows the view's first line as it opens.
    const auto linesOf = [&](const QVariant& document) {
        return value(QString("SELECT COUNT(*) FROM ENTREES WHERE ID_ENTETE = %1").arg(document.toInt()))
            .toInt();
    };
    const QVariant first = flat.dataset().field("ID_ENT_ENT").value();
    EXPECT_EQ(dm->ENTREES().param("ID_ENT_ENT"), first);
    EXPECT_EQ(list.DETAIL_ACHAT->model()->rowCount(), linesOf(first));
    struct Click
    {
        int document;
        const char* column;
        int lockedAfter;
        const char* shown; // the flat view's lock cell afterwards
    } clicks[] = {
        {purchases::test::kPrintedPurchase, "LOCKED", 0, "Libre"},
        {purchases::test::kPrintedPurchase, "NUM_FACT", 1, "Verouillée"},
        {purchases::test::kPrintedPurchase, "LOCKED", 0, "Libre"},
        {purchases::test::kPrintedCreditNote, "LOCKED", 1, "Verouillée"},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.column);
        const std::optional<int> row = flat.dataset().find("ID_ENT_ENT", c.document);
        ASSERT_TRUE(row);
        const QModelIndex cell = flat.model()->index(*row, flat.columnsModel()->columnOf(c.column));
        QTest::mouseClick(flat.viewport(), Qt::LeftButton, {}, flat.visualRect(cell).center());
        QTest::mouseDClick(flat.viewport(), Qt::LeftButton, {}, flat.visualRect(cell).center());
        QApplication::processEvents();
        EXPECT_EQ(
            value(QString("SELECT LOCKED FROM ENTETE_ENTREES WHERE ID_ENT_ENT = %1").arg(c.document)).toInt(),
            c.lockedAfter);
        const int shownRow = *flat.dataset().find("ID_ENT_ENT", c.document);
        EXPECT_EQ(flat.model()->index(shownRow, 0).data().toString(), QString::fromUtf8(c.shown));
    }
    // Back under the documents, the lines are the focused purchase's again (the credit note's line was
    // the last focused in the view). Unlocked from the flat view, the purchase can be deleted from the
    // list; declining locks it again.
    QTest::mouseClick(p.SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(list.DETAIL_ACHAT->model()->rowCount(), 3);
    ui.confirmAnswers << false;
    QTest::mouseClick(list.SUPPRIMER, Qt::LeftButton);
    EXPECT_EQ(value("SELECT LOCKED FROM ENTETE_ENTREES WHERE ID_ENT_ENT = 501").toInt(), 1);
}

// "Organiser les numéros": every purchase of the list gets a reception number of five characters at
// least; the credit notes are not the list's; the focused document stays focused with its lines.
TEST_F(PurchaseScreens, OrganisingTheNumbersPadsThemAndKeepsTheFocusedDocument)
{
    purchases::test::writePrintedPurchases(dm->TR_VORTA);
    struct Number
    {
        int document;
        const char* before; // nullptr: a purchase of the printed ones
        const char* after;
    } numbers[] = {
        {511, "7", "00007"},
        {512, "00012", "00012"},
        {513, "123456", "123456"},
        {514, "", "00000"},
        {515, "12", "00012"},
        {purchases::test::kPrintedPurchase, nullptr, "00007"},
        {purchases::test::kPrintedCreditNote, nullptr, "00003"},
    };
    for (const Number& n : numbers)
        if (n.before)
            db::executeSql(
                dm->TR_VORTA,
                QString("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NUM_DOS, NUM_FACT, DATE_FACT, ID_FOURN, "
                        "NATURE_ENTREE, ID_MAGAZIN, ID_REGLEMENT, LOCKED) VALUES (%1, '%2', 'N-%1', "
                        "DATE '2026-03-01', 10, 2, 1, 1, 1)")
                    .arg(n.document)
                    .arg(QString::fromLatin1(n.before)));
    dm->TR_VORTA.commitRetaining();
    openKind(kPurchase);
    TLISTE_ACHATS list(context, kPurchase, Rights::all());
    list.show();
    data::Dataset& h = list.list().documents();
    const int printed = *h.find("ID_ENT_ENT", purchases::test::kPrintedPurchase);
    QTest::mouseClick(list.ACHATS->viewport(), Qt::LeftButton, {},
                      list.ACHATS->visualRect(list.ACHATS->model()->index(printed, 4)).center());
    ASSERT_EQ(list.DETAIL_ACHAT->model()->rowCount(), 3);
    list.Organiserlesnumros1->trigger();
    for (const Number& n : numbers)
        EXPECT_EQ(value(QString("SELECT NUM_DOS FROM ENTETE_ENTREES WHERE ID_ENT_ENT = %1").arg(n.document))
                      .toString(),
                  QString::fromLatin1(n.after))
            << n.document;
    EXPECT_EQ(h.field("ID_ENT_ENT").asInt(), purchases::test::kPrintedPurchase);
    EXPECT_EQ(list.DETAIL_ACHAT->model()->rowCount(), 3);
}

// "Etat des achats par produit": the period asked first; the screen only when it has lines, with its
// footer; leaving a date box reopens it.
TEST_F(PurchaseScreens, PurchasesByProductShowTheLinesOfThePeriodAsked)
{
    purchases::test::writePrintedPurchases(dm->TR_VORTA);
    CommandTable table;
    registerPurchaseReportCommands(
        table, [this] { return context; }, nullptr);
    const Command* command = table.find("Etatdesacharsparproduit1Click");
    ASSERT_TRUE(command);
    struct Case
    {
        QDate from, to;
        bool shown;
        const char* footer;
    } cases[] = {
        {QDate(2026, 3, 1), QDate(2026, 3, 31), true,
         "FOURNISSEURS : 3    HT : 9 769.00    TVA : 1 107.00    TTC : 10 876.00"},
        {QDate(2026, 3, 6), QDate(2026, 3, 31), true,
         "FOURNISSEURS : 2    HT : 7 300.00    TVA : 1 107.00    TTC : 8 407.00"},
        {QDate(2026, 4, 1), QDate(2026, 4, 30), false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toString().toStdString());
        context.askPeriod = [&](QDate& from, QDate& to, QWidget*) {
            EXPECT_EQ(from, QDate(2026, 1, 1)); // the fiscal year, as the dialog opens
            from = c.from;
            to = c.to;
        };
        bool shown = false;
        context.run = [&](QDialog& d) -> int {
            auto* screen = qobject_cast<widgets::ReportScreen*>(&d);
            EXPECT_TRUE(screen && screen->objectName() == "TLISTE_achat_PRODUITS");
            shown = true;
            d.show();
            EXPECT_EQ(screen->DU->date(), c.from);
            // The sums and the count under their columns.
            auto footer = [&] {
                return QStringLiteral("FOURNISSEURS : %1    HT : %2    TVA : %3    TTC : %4")
                    .arg(screen->footerText("FOURNISSEUR"), screen->footerText("HT"),
                         screen->footerText("TVA"), screen->footerText("TTC"))
                    .toStdString();
            };
            EXPECT_EQ(footer(), c.footer);
            screen->DU->setDate(QDate(2026, 1, 1));
            screen->reload();
            EXPECT_EQ(screen->footerText("FOURNISSEUR"), "3");
            QTest::mouseClick(screen->fermer, Qt::LeftButton);
            return d.result();
        };
        command->handler();
        EXPECT_EQ(shown, c.shown);
        EXPECT_FALSE(dm->ds("LISTE_ACHAT_PRODUITS").isActive());
    }
}

// ---- import files

class ImportFileScreen : public PurchaseScreens
{
protected:
    // "Ajouter" of the import file list: a new file's header, the entry shown to `importScript`.
    bool addImportFile(const std::function<void(TEDITION_D10&)>& importScript)
    {
        data::Dataset& h = dm->ENTET_ENTREES();
        h.close();
        h.setParam("NATURE_ENTREE", kImportNature);
        h.setParam("D1", QDate(2026, 1, 1));
        h.setParam("D2", QDate(2026, 12, 31));
        h.setSqlLine(2, importEntrySchema().periodText);
        h.open();
        dm->CLIENTS().open();
        dialogScript = [&](QDialog& d) {
            auto* e = qobject_cast<TEDITION_D10*>(&d);
            if (!e && nestedScript)
                return nestedScript(d);
            ASSERT_NE(e, nullptr);
            importScript(*e);
        };
        documents::DocumentList list(*dm, ui, clock, importEntrySchema(), kImportNature, {7, false});
        bool saved = false;
        list.add([&] {
            widgets::Screen opener(*dm, ui, Rights::all());
            opener.setModalRunner(context.run);
            opener.setRightsLookup(context.rights);
            saved = editImportFile(opener, context, true);
        });
        return saved;
    }
    // The header of the worked file: 1 000 $ at 150 DA, 100 $ of freight, and the charges in dinars.
    void workedHeader(TEDITION_D10& e)
    {
        data::Dataset& h = dm->ENTET_ENTREES();
        h.field("ID_FOURN").setValue(10);
        h.field("ID_TYPE_AUTRES_ENTREES").setValue(1);
        h.field("NUM_D10").setValue("D10-7");
        h.field("DATE_D10").setValue(QDate(2026, 3, 10));
        focus(e.TXCHANGE);
        type("150");
        for (const auto& [column, amount] :
             std::vector<std::pair<const char*, const char*>>{{"MONTANT_DEVISE", "1000"},
                                                              {"FRET", "100"},
                                                              {"FRET_DA", "3000"},
                                                              {"TOTAL_DD_HT", "20000"},
                                                              {"TOTAL_TRANSITE_HT", "5000"},
                                                              {"TOTAL_TRANSPORT_HT", "3000"},
                                                              {"TOTAL_AUTRES_HT", "1000"}})
            h.field(column).set(vorta::test::m(amount));
    }
    // One line typed in the grid: the reference picked, the quantity and unit price typed with Enter,
    // then "CHARGES" left.
    void typeImportLine(TEDITION_D10& e, const QString& reference, const QString& quantity,
                        const QString& price)
    {
        e.DETAILD10->focusColumn("ID_ARTICLE");
        key(e.DETAILD10, Qt::Key_F2);
        type(reference);
        key(nullptr, Qt::Key_Return);
        ASSERT_FALSE(dm->ENTREES().field("ID_ARTICLE").isNull()) << ui.messages.join(" | ").toStdString();
        e.DETAILD10->focusColumn("QUANTITE");
        key(e.DETAILD10, Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        type(quantity);
        key(nullptr, Qt::Key_Return);
        ASSERT_EQ(e.DETAILD10->currentIndex().column(), e.lineColumn("P_U_DEVISE_N"));
        key(e.DETAILD10, Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        type(price);
        key(nullptr, Qt::Key_Return);
        e.DETAILD10->focusColumn("AUTRES_CHARGES");
        QApplication::processEvents();
        e.DETAILD10->focusColumn("PRIX_VENTE");
        QApplication::processEvents();
        QApplication::processEvents();
    }
    double number(const QString& sql) { return moneyFromVariant(value(sql)).toDouble(); }
    std::function<void(QDialog&)> nestedScript; // the screens the entry opens
};

// Two lines typed in the grid and "Valider": each article enters stock at its landed cost, its
// weighted average follows, and "Recalculer PAMP et consommation" re-costs a later delivery note.
TEST_F(ImportFileScreen, AnImportFileOfTwoLinesStocksItsLandedCostsAndRecostsALaterNote)
{
    vorta::test::StockDocuments docs(dm->TR_VORTA);
    const int noteLine = docs.sale({2, "BL9", QDate(2026, 3, 12), 1, 1, 2, vorta::test::m("600")});
    dm->TR_VORTA.commitRetaining();
    auto stockOf = [&](int article) {
        return value(QStringLiteral("SELECT STOCK FROM EN_STOCK(%1, 1, DATE '2026-12-31')").arg(article))
            .toDouble();
    };
    auto averageOf = [&](int article) {
        return number(QStringLiteral("SELECT P_PAMP FROM PAMP_DEPOT(%1, 1, '2026-03-10')").arg(article));
    };
    const double stock1 = stockOf(1), stock3 = stockOf(3);
    const double average1 = averageOf(1);
    // The average weighs the stock on the declaration's date, before the later note took its part.
    const double held1 = value("SELECT STOCK FROM EN_STOCK(1, 1, DATE '2026-03-10')").toDouble();
    const bool saved = addImportFile([&](TEDITION_D10& e) {
        workedHeader(e);
        focus(e.DETAILD10);
        ASSERT_TRUE(dm->ENTREES().isEditing());
        typeImportLine(e, value("SELECT REF FROM ARTICLES WHERE ID_ART = 1").toString(), "10", "60");
        ASSERT_TRUE(dm->ENTREES().isEditing()) << ui.messages.join(" | ").toStdString();
        typeImportLine(e, value("SELECT REF FROM ARTICLES WHERE ID_ART = 3").toString(), "20", "20");
        EXPECT_FALSE(dm->ENTREES().isEditing());
        EXPECT_EQ(e.DETAILD10->currentIndex().column(), e.lineColumn("ECART"));
        EXPECT_TRUE(e.linesFooter->text().contains("TOTAL D.A. : 197 000.00"))
            << e.linesFooter->text().toStdString();
        QTest::mouseClick(e.cxButton8, Qt::LeftButton);
        QTest::mouseClick(e.cxButton5, Qt::LeftButton);
        QApplication::processEvents();
    });
    ASSERT_TRUE(saved) << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(vorta::test::committedValue(
                  copies.company,
                  "SELECT LIST(ID_ARTICLE || '@' || COUT_ACHAT || '/' || DATE_ENTREE, ' ') FROM "
                  "(SELECT * FROM ENTREES WHERE NATURE_ENTREE = 1 ORDER BY ID_ENTREE)")
                  .toString(),
              "1@11820.00/2026-03-10 3@3940.00/2026-03-10");
    EXPECT_DOUBLE_EQ(stockOf(1), stock1 + 10);
    EXPECT_DOUBLE_EQ(stockOf(3), stock3 + 20);
    const double expected = held1 <= 0 ? 11820 : (held1 * average1 + 10 * 11820) / (held1 + 10);
    EXPECT_NEAR(averageOf(1), expected, 0.01);
    EXPECT_NEAR(number(QStringLiteral("SELECT CR_U FROM SORTIES WHERE ID_SORTIE = %1").arg(noteLine)),
                number("SELECT P_PAMP FROM PAMP_DEPOT(1, 1, '2026-03-12')"), 0.01);
    EXPECT_NE(number(QStringLiteral("SELECT CR_U FROM SORTIES WHERE ID_SORTIE = %1").arg(noteLine)), 600);
}

// "Annuler" and Escape on a new file whose first line stored its header leave nothing behind.
// "Liste des articles" shows the article file over the import file; without one to show, it is off.
TEST_F(ImportFileScreen, ListeDesArticlesShowsTheArticleFile)
{
    int shown = 0;
    context.articlesFile = [&](QWidget& parent) {
        EXPECT_NE(qobject_cast<TEDITION_D10*>(&parent), nullptr);
        ++shown;
    };
    addImportFile([&](TEDITION_D10& e) {
        ASSERT_NE(e.cxButton1, nullptr);
        EXPECT_EQ(e.cxButton1->text(), "Liste des articles");
        EXPECT_TRUE(e.cxButton1->isEnabled());
        QTest::mouseClick(e.cxButton1, Qt::LeftButton);
        ui.confirmAnswers << true;
        QTest::mouseClick(e.ANNULEE, Qt::LeftButton);
        QApplication::processEvents();
    });
    EXPECT_EQ(shown, 1);
}

TEST_F(ImportFileScreen, GivingUpANewFileLeavesNothing)
{
    const std::pair<const char*, std::function<void(TEDITION_D10&)>> ways[] = {
        {"Annuler", [](TEDITION_D10& e) { QTest::mouseClick(e.ANNULEE, Qt::LeftButton); }},
        {"Escape", [](TEDITION_D10& e) { QTest::keyClick(&e, Qt::Key_Escape); }}};
    for (const auto& [name, giveUp] : ways) {
        SCOPED_TRACE(name);
        const bool saved = addImportFile([&, &giveUp = giveUp](TEDITION_D10& e) {
            workedHeader(e);
            focus(e.DETAILD10);
            typeImportLine(e, value("SELECT REF FROM ARTICLES WHERE ID_ART = 1").toString(), "10", "60");
            ASSERT_NE(value("SELECT COUNT(*) FROM ENTREES WHERE NATURE_ENTREE = 1").toInt(), 0);
            ui.confirmAnswers << true;
            giveUp(e);
            QApplication::processEvents();
        });
        EXPECT_FALSE(saved);
        for (const char* sql : {"SELECT COUNT(*) FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 1",
                                "SELECT COUNT(*) FROM ENTREES WHERE NATURE_ENTREE = 1"}) {
            EXPECT_EQ(value(sql).toInt(), 0) << sql;
            EXPECT_EQ(vorta::test::committedValue(copies.company, sql).toInt(), 0) << sql;
        }
    }
}

// "Fonctionnement" goes back once a line exists; the rate keeps five decimals.
TEST_F(ImportFileScreen, OperatingSwitchIsLockedByTheLinesAndTheRateKeepsFiveDecimals)
{
    addImportFile([&](TEDITION_D10& e) {
        workedHeader(e);
        focus(e.TXCHANGE);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        type("1.2345678");
        focus(e.MNTFACT);
        EXPECT_DOUBLE_EQ(dm->ENTET_ENTREES().field("TAUX_CHANGE").asDouble(), 1.23457);
        focus(e.DETAILD10);
        typeImportLine(e, value("SELECT REF FROM ARTICLES WHERE ID_ART = 1").toString(), "10", "60");
        const bool was = e.FONCTIONNEMENT->isChecked();
        QTest::mouseClick(e.FONCTIONNEMENT, Qt::LeftButton);
        EXPECT_EQ(e.FONCTIONNEMENT->isChecked(), was);
        EXPECT_TRUE(ui.messages.contains(QString::fromUtf8(import_texts::kLinesNotEmpty)));
        EXPECT_EQ(dm->ENTET_ENTREES().field("FONCTIONNEMENT").asInt(), was ? 1 : 0);
        // "Investissement" reaches every line.
        e.tabs->setCurrentIndex(1);
        QApplication::processEvents();
        e.cxDBCheckBox3->click();
        QApplication::processEvents();
        EXPECT_EQ(dm->ENTET_ENTREES().field("INVESTISSMENT").asInt(), 1);
        EXPECT_EQ(value("SELECT LIST(INVESTISSEMENT) FROM ENTREES WHERE NATURE_ENTREE = 1")
                      .toString()
                      .toStdString(),
                  "1");
        ui.confirmAnswers << true;
        QTest::mouseClick(e.ANNULEE, Qt::LeftButton);
    });
}

// The two reception notes show the file as typed; "Vers Excel" writes the lines grid to the workbook
// named and opens it.
TEST_F(ImportFileScreen, ThePrintsShowTheFileAndTheWorkbookHoldsItsLines)
{
    const report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
    context.reports = &project;
    QTemporaryDir dir;
    QStringList previews;
    context.preview = vorta::test::previewTexts(dir.path(), previews);
    struct Opened : excel::DesktopOpener
    {
        QStringList paths;
        void open(const QString& path) override { paths << path; }
    } opened;
    context.opener = &opened;
    const QString workbook = dir.filePath("lignes");
    context.askExcelFile = [&](QWidget*) { return workbook; };
    addImportFile([&](TEDITION_D10& e) {
        workedHeader(e);
        focus(e.DETAILD10);
        typeImportLine(e, value("SELECT REF FROM ARTICLES WHERE ID_ART = 1").toString(), "10", "60");
        typeImportLine(e, value("SELECT REF FROM ARTICLES WHERE ID_ART = 3").toString(), "20", "20");
        e.standardReception->trigger();
        e.detailedReception->trigger();
        QTest::mouseClick(e.cxButton9, Qt::LeftButton);
        ui.confirmAnswers << true;
        QTest::mouseClick(e.ANNULEE, Qt::LeftButton);
    });
    ASSERT_EQ(previews.size(), 2) << ui.messages.join(" | ").toStdString();
    EXPECT_TRUE(previews[0].contains("D10 N° : D10-7")) << previews[0].toStdString();
    EXPECT_TRUE(previews[1].contains("BON DE RECEPTION DETAILLE")) << previews[1].toStdString();
    EXPECT_TRUE(previews[1].contains("D10 N° : D10-7")) << previews[1].toStdString();
    ASSERT_EQ(opened.paths, QStringList{workbook + ".xlsx"});
    const std::optional<excel::Sheet> sheet = excel::WorkbookReader(workbook + ".xlsx").sheet(0);
    ASSERT_TRUE(sheet);
    QStringList cells;
    for (int r = 0; r < sheet->rowCount(); ++r)
        for (int c = 0; c < 30; ++c)
            cells << sheet->cell(r, c).toString();
    for (const char* shown : {"COUT DA", "TOTAL D.A.", "ECART", "11820", "3940"})
        EXPECT_TRUE(cells.contains(QLatin1String(shown)) || !cells.filter(QLatin1String(shown)).isEmpty())
            << shown;
}

// Without a D10 date nothing is saved and the focus goes to it; the numbers of new files are compared
// as integers ("9" and "10" on record: "11"); "Actualiser Ref. entrée" gives every line the D10 number
// in a company costing lot by lot.
TEST_F(ImportFileScreen, TheD10DateIsRequiredFilesAreNumberedAsIntegersAndLotsFollowTheD10)
{
    for (const auto& [id, number] : {std::pair{600001, "9"}, {600002, "10"}})
        db::executeSql(dm->TR_VORTA,
                       "INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_DOS, DATE_D10, LOCKED) "
                       "VALUES (:ID, 1, :N, DATE '2026-02-01', 1)",
                       {{"ID", id}, {"N", QString::fromLatin1(number)}});
    db::executeSql(dm->T_GEST_DOS, "UPDATE LISTE_DOS SET TAUX_IFU = 2 WHERE ID_DOS = 1");
    dm->T_GEST_DOS.commitRetaining();
    dm->TR_VORTA.commitRetaining();
    dm->DOSSIERS().close();
    dm->DOSSIERS().open();
    const bool saved = addImportFile([&](TEDITION_D10& e) {
        workedHeader(e);
        EXPECT_TRUE(e.ref_entree_btn->isVisibleTo(&e));
        dm->ENTET_ENTREES().field("DATE_D10").clear();
        focus(e.DETAILD10);
        typeImportLine(e, value("SELECT REF FROM ARTICLES WHERE ID_ART = 1").toString(), "10", "60");
        typeImportLine(e, value("SELECT REF FROM ARTICLES WHERE ID_ART = 3").toString(), "20", "20");
        QTest::mouseClick(e.cxButton5, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(ui.messages.contains(QString::fromUtf8(import_texts::kD10DateRequired)));
        EXPECT_EQ(e.refocused(), e.DTD10);
        EXPECT_TRUE(e.isVisible());
        dm->ENTET_ENTREES().field("DATE_D10").setValue(QDate(2026, 3, 10));
        dm->ENTET_ENTREES().field("NUM_D10").setValue("D10-LOT");
        db::executeSql(dm->TR_VORTA, "UPDATE ENTREES SET REF_ENTREE = 'MAIN' WHERE NATURE_ENTREE = 1");
        dm->ENTREES().reopen();
        QTest::mouseClick(e.ref_entree_btn, Qt::LeftButton);
        EXPECT_TRUE(ui.messages.contains(QString::fromUtf8(import_texts::kLotsDone)));
        QTest::mouseClick(e.cxButton5, Qt::LeftButton);
        QApplication::processEvents();
    });
    ASSERT_TRUE(saved) << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(vorta::test::committedValue(
                  copies.company, "SELECT LIST(NUM_DOS, ' ') FROM (SELECT NUM_DOS FROM ENTETE_ENTREES "
                                  "WHERE NATURE_ENTREE = 1 ORDER BY DATE_D10, ID_ENT_ENT)")
                  .toString(),
              "9 10 11");
    EXPECT_EQ(vorta::test::committedValue(
                  copies.company, "SELECT LIST(DISTINCT REF_ENTREE) FROM ENTREES WHERE NATURE_ENTREE = 1")
                  .toString(),
              "D10-LOT");
}

// "Modifier" of a stored file: "Annuler" takes back what was changed; "Valider" keeps its number,
// even "0" (only a new file is numbered), and locks it.
TEST_F(ImportFileScreen, AStoredFileIsRolledBackByAnnulerAndKeepsItsNumberOnValider)
{
    db::executeSql(
        dm->TR_VORTA,
        "INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_DOS, NUM_D10, DATE_D10, ID_FOURN, "
        "ID_MAGAZIN, TAUX_CHANGE, MONTANT_DEVISE, LOCKED) VALUES (600010, 1, '0', 'D10-S', "
        "DATE '2026-03-01', 10, 1, 100, 50, 0)");
    db::executeSql(
        dm->TR_VORTA,
        "INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, DATE_ENTREE, ID_ARTICLE, ID_MAGAZIN, "
        "QUANTITE, P_U_DEVISE_N, MNT_DEVISE, TAUX_CHANGE, COUT_ACHAT) VALUES (6000101, 600010, 1, "
        "DATE '2026-03-01', 1, 1, 5, 10, 50, 100, 1000)");
    dm->TR_VORTA.commitRetaining();
    data::Dataset& h = dm->ENTET_ENTREES();
    h.close();
    h.setParam("NATURE_ENTREE", kImportNature);
    h.setParam("D1", QDate(2026, 1, 1));
    h.setParam("D2", QDate(2026, 12, 31));
    h.setSqlLine(2, importEntrySchema().periodText);
    h.open();
    dm->CLIENTS().open();
    documents::DocumentList list(*dm, ui, clock, importEntrySchema(), kImportNature, {7, false});
    const std::pair<const char*, bool> stays[] = {{"Annuler", false}, {"Valider", true}};
    for (const auto& [name, validate] : stays) {
        SCOPED_TRACE(name);
        dialogScript = [&, validate = validate](QDialog& d) {
            auto& e = *qobject_cast<TEDITION_D10*>(&d);
            ASSERT_EQ(dm->ENTREES().recordCount(), 1);
            focus(e.DETAILD10);
            dm->ENTREES().edit();
            dm->ENTREES().field("TAUX_DD").set(vorta::test::m("10"));
            dm->ENTREES().post();
            if (validate) {
                QTest::mouseClick(e.cxButton5, Qt::LeftButton);
            } else {
                ui.confirmAnswers << true;
                QTest::mouseClick(e.ANNULEE, Qt::LeftButton);
            }
            QApplication::processEvents();
        };
        bool saved = false;
        ASSERT_TRUE(list.modify([&] {
            widgets::Screen opener(*dm, ui, Rights::all());
            opener.setModalRunner(context.run);
            saved = editImportFile(opener, context, false);
        })) << ui.messages.join(" | ").toStdString();
        EXPECT_EQ(saved, validate);
        EXPECT_EQ(vorta::test::committedValue(
                      copies.company, "SELECT COALESCE(CAST(TAUX_DD AS VARCHAR(20)), '-') FROM ENTREES "
                                      "WHERE ID_ENTREE = 6000101")
                      .toString(),
                  validate ? "10.00" : "-");
        EXPECT_EQ(vorta::test::committedValue(copies.company,
                                              "SELECT NUM_DOS || '/' || LOCKED FROM ENTETE_ENTREES "
                                              "WHERE ID_ENT_ENT = 600010")
                      .toString(),
                  "0/1"); // the list locks the file again either way
        db::executeSql(dm->TR_VORTA, "UPDATE ENTETE_ENTREES SET LOCKED = 0 WHERE ID_ENT_ENT = 600010");
        dm->TR_VORTA.commitRetaining();
        h.reopen();
        h.locate("ID_ENT_ENT", 600010);
    }
}

// On a 1366 x 768 screen the import file's header, tabs and buttons fit, and its lines grid shows at
// least eight lines.
TEST_F(ImportFileScreen, TheEntryFitsA1366By768Screen)
{
    int rows = 0;
    addImportFile([&](TEDITION_D10& e) {
        e.resize(1366, 740 - (e.frameGeometry().height() - e.geometry().height()));
        QApplication::processEvents();
        const QSize least = e.minimumSizeHint().expandedTo(e.layout()->minimumSize());
        EXPECT_LE(least.height(), 740);
        EXPECT_LE(least.width(), 1366);
        rows = e.DETAILD10->viewport()->height() / e.DETAILD10->verticalHeader()->defaultSectionSize();
        e.cancelEntry();
    });
    EXPECT_GE(rows, 8);
}

// "Nouveau article" of a file for the company's own use: the quick article form creates an imported
// raw material, which goes into the line.
TEST_F(ImportFileScreen, ANewArticleOfTheImportIsAnImportedRawMaterialForOwnUse)
{
    masterdata::ui::giveMasterDataScreens(context);
    context.rights = [](int) { return Rights::all(); };
    dm->ds("FAMILLES_ARTICLES").open();
    nestedScript = [&](QDialog& d) {
        auto* form = qobject_cast<masterdata::ui::TAJOUT_ARTICLE*>(&d);
        ASSERT_NE(form, nullptr) << d.objectName().toStdString();
        dm->ARTICLES().field("REF").setValue("IMP-1");
        dm->ARTICLES().field("DESIGNATION").setValue("Moteur");
        form->binder()->reload(true);
        focus(form->AJOUTER);
        QTest::mouseClick(form->AJOUTER, Qt::LeftButton);
        QApplication::processEvents();
    };
    addImportFile([&](TEDITION_D10& e) {
        workedHeader(e);
        QTest::mouseClick(e.FONCTIONNEMENT, Qt::LeftButton);
        EXPECT_EQ(dm->ENTET_ENTREES().field("FONCTIONNEMENT").asInt(), 1);
        focus(e.DETAILD10);
        QTest::mouseClick(e.cxButton6, Qt::LeftButton);
        QApplication::processEvents();
        const QVariant article = dm->ENTREES().field("ID_ARTICLE").value();
        ASSERT_FALSE(article.isNull()) << ui.messages.join(" | ").toStdString();
        EXPECT_EQ(
            value(QStringLiteral("SELECT COALESCE(MATIERE, -1) || '/' || COALESCE(IMPORTATION, -1) || '/' || "
                                 "COALESCE(DESIGNATION, '-') FROM ARTICLES "
                                 "WHERE ID_ART = %1")
                      .arg(article.toInt()))
                .toString()
                .toStdString(),
            "2/1/Moteur");
        ui.confirmAnswers << true;
        QTest::mouseClick(e.ANNULEE, Qt::LeftButton);
    });
}

// "Factures jointes" of an import file: a customs invoice typed, "Fermer" answered Yes writes its sum
// into the file's duties, which "Répartir les frais d'approches" then spreads over the lines;
// "Annuler" of the new file takes the invoice away with it.
TEST_F(ImportFileScreen, AttachedInvoicesGiveTheFileItsDutiesToSpread)
{
    nestedScript = [&](QDialog& d) {
        auto* f = qobject_cast<TFACT_DD_JOINT*>(&d);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), "Edition factures jointes dossier importation");
        EXPECT_EQ(f->TYPE_FACT->count(), 4);
        QTest::mouseClick(f->AJOUTER, Qt::LeftButton);
        vorta::test::typeInto(f->NUM_FACT, "DD-1");
        choose(f->ID_FOURN, 11);
        vorta::test::typeInto(f->MNT_HT, "30000");
        vorta::test::typeInto(f->TVA, "5700");
        focus(f->CPTE_DEBIT);
        f->TYPE_FACT->setCurrentIndex(f->TYPE_FACT->findText("D.D."));
        emit f->TYPE_FACT->activated(f->TYPE_FACT->currentIndex());
        QTest::mouseClick(f->VALIDER, Qt::LeftButton);
        ui.confirmAnswers << true;
        QTest::mouseClick(f->FERMER, Qt::LeftButton);
    };
    addImportFile([&](TEDITION_D10& e) {
        workedHeader(e);
        focus(e.DETAILD10);
        typeImportLine(e, value("SELECT REF FROM ARTICLES WHERE ID_ART = 1").toString(), "10", "60");
        typeImportLine(e, value("SELECT REF FROM ARTICLES WHERE ID_ART = 3").toString(), "20", "20");
        QTest::mouseClick(e.fact_j, Qt::LeftButton);
        EXPECT_EQ(formatNumber(dm->ENTET_ENTREES().field("TOTAL_DD_HT").asMoney(), "0.00"), "30000.00")
            << ui.messages.join(" | ").toStdString();
        QTest::mouseClick(e.cxButton3, Qt::LeftButton);
        EXPECT_TRUE(ui.messages.contains(QString::fromUtf8(import_texts::kSpreadDone)));
        EXPECT_EQ(value("SELECT LIST(DD, ' ') FROM (SELECT DD FROM ENTREES WHERE NATURE_ENTREE = 1 "
                        "ORDER BY ID_ENTREE)")
                      .toString()
                      .toStdString(),
                  "18000.00 12000.00");
        ui.confirmAnswers << true;
        QTest::mouseClick(e.ANNULEE, Qt::LeftButton);
        QApplication::processEvents();
    });
    EXPECT_EQ(value("SELECT COUNT(*) FROM FACT_DD_JOINTE").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 1").toInt(), 0);
}

} // namespace

namespace {

// The workbooks written, none opened by a program.
struct KeptWorkbooks : excel::DesktopOpener
{
    QStringList opened;
    void open(const QString& path) override { opened << path; }
};

} // namespace

// From the import file list the attached invoices are only shown: no button changes them and
// "Fermer" writes no total into the file. Both workbooks carry the company's name over three columns
// and the focused declaration over seven above the grid they export.
TEST_F(PurchaseScreens, ImportFileListShowsItsInvoicesOnlyAndTitlesItsWorkbooks)
{
    db::executeSql(
        dm->TR_VORTA,
        "INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_DOS, DATE_DOS, NUM_D10, DATE_D10, "
        "ID_FOURN, DENOMINATION, TOTAL_TRANSITE_HT, LOCKED) VALUES (500, 1, '3', '2026-03-01', "
        "'D-55', '2026-03-02', 10, 'SARL Argiles des Bibans', 777, 1)");
    db::executeSql(
        dm->TR_VORTA,
        "INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, DATE_ENTREE, ID_ARTICLE, QUANTITE, "
        "ID_MAGAZIN) VALUES (900, 500, 1, '2026-03-02', 1, 5, 1)");
    db::executeSql(
        dm->TR_VORTA,
        "INSERT INTO FACT_DD_JOINTE (ID_FACT, ID_DD, NUM_FACT, ID_FOURN, MNT_HT, TVA, TIMBRE, TTC, "
        "TYPE_FACT) VALUES (1, 500, 'TR-1', 11, 1000, 190, 10, 1200, 'TRANSIT')");
    dm->TR_VORTA.commitRetaining();
    QTemporaryDir dir;
    QString path;
    KeptWorkbooks kept;
    context.askExcelFile = [&](QWidget*) { return path; };
    context.opener = &kept;
    openImportFiles(*dm, QDate(2026, 1, 1), QDate(2026, 12, 31));
    {
        TLISTE_D10 list(context, Rights::all());
        list.openOn(QDate(2026, 1, 1), QDate(2026, 12, 31));
        list.show();
        QApplication::processEvents();
        ASSERT_EQ(list.LISTEDD->model()->rowCount(), 1);
        bool shown = false;
        dialogScript = [&](QDialog& d) {
            auto* f = qobject_cast<TFACT_DD_JOINT*>(&d);
            ASSERT_NE(f, nullptr);
            shown = true;
            EXPECT_EQ(f->windowTitle(), "Edition factures jointes dossier importation");
            EXPECT_EQ(f->TYPE_FACT->count(), 4);
            for (QPushButton* b : {f->AJOUTER, f->VALIDER, f->ANNULER, f->Supprimer})
                EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
            EXPECT_TRUE(f->NUM_FACT->isReadOnly());
            EXPECT_EQ(f->cxGrid1->model()->rowCount(), 1);
            QTest::mouseClick(f->FERMER, Qt::LeftButton);
        };
        QTest::mouseClick(list.cxButton2, Qt::LeftButton);
        EXPECT_TRUE(shown);
        EXPECT_FALSE(ui.messages.contains(QString::fromUtf8(attached_texts::kUpdateTotals)));
        EXPECT_EQ(formatNumber(moneyFromVariant(value(
                                   "SELECT TOTAL_TRANSITE_HT FROM ENTETE_ENTREES WHERE ID_ENT_ENT = 500")),
                               "0.00"),
                  "777.00");

        struct Export
        {
            const char* entry;
            const char* file;
            const char* firstTitle;
        } exports[] = {{"Vers Excel", "files.xlsx", "LOCKED"},
                       {"Bon de reception détaillé vers Excel", "lines.xlsx", "REF"}};
        for (const Export& e : exports) {
            SCOPED_TRACE(e.entry);
            path = dir.filePath(QLatin1String(e.file));
            QAction* action = list.printAction({QString::fromUtf8(e.entry)});
            ASSERT_NE(action, nullptr);
            action->trigger();
            ASSERT_TRUE(kept.opened.contains(path)) << ui.messages.join(" | ").toStdString();
            const std::optional<excel::Sheet> sheet = excel::WorkbookReader(path).sheet(0);
            ASSERT_TRUE(sheet);
            EXPECT_EQ(sheet->cell(0, 0).toString(), dm->DOSSIERS().field("DENOMINATION").asString());
            EXPECT_EQ(sheet->cell(1, 0).toString(), "Numéro D.D. : D-55 Du : 02/03/2026");
            EXPECT_TRUE(sheet->merged.contains(excel::CellRange{0, 0, 0, 2}));
            EXPECT_TRUE(sheet->merged.contains(excel::CellRange{1, 0, 1, 6}));
            EXPECT_EQ(sheet->cell(2, 0).toString(), e.firstTitle);
            EXPECT_EQ(sheet->rowCount(), 4);
        }
        list.cxButton4Click();
    }
    closeImportFiles(*dm);
}

// "eDocs" of the purchase list: the focused purchase's archive, a two-page PDF opened and filed as
// two JPEG pages, a page turned in the view only, one deleted after its confirmation; opened again
// once a page file is gone, the archive says so; a computer without a scanner is told.
TEST_F(PurchaseScreens, EDocsFilesAndShowsThePagesOfTheFocusedPurchase)
{
    QTemporaryDir archive(vorta::test::tempRoot() + QStringLiteral("/edocs-XXXXXX"));
    QTemporaryDir sane(vorta::test::tempRoot() + QStringLiteral("/sane-XXXXXX"));
    QFile none(sane.filePath(QStringLiteral("dll.conf")));
    ASSERT_TRUE(none.open(QIODevice::WriteOnly));
    none.close();
    context.company = {archive.path(), QStringLiteral("C01"), QStringLiteral("2026")};
    const QString pdf = archive.filePath(QStringLiteral("facture fournisseur.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A5));
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, 500, 300), Qt::black);
        writer.newPage();
        painter.fillRect(QRect(0, 0, 300, 500), Qt::black);
    }
    purchases::test::writePrintedPurchases(dm->TR_VORTA);
    openKind(kPurchase);
    TLISTE_ACHATS list(context, kPurchase, Rights::all());
    list.show();
    QApplication::processEvents();
    ASSERT_NE(list.eDocs, nullptr);
    ASSERT_TRUE(list.eDocs->isEnabled());
    const qint64 purchase = dm->ENTET_ENTREES().field("ID_ENT_ENT").asInt();

    QStringList pagePaths;
    int shown = 0;
    dialogScript = [&](QDialog& d) {
        auto* scan = qobject_cast<widgets::TSCAN_FORM*>(&d);
        ASSERT_NE(scan, nullptr);
        ++shown;
        EXPECT_EQ(scan->tag(), archive::kPurchaseDocuments);
        EXPECT_LE(scan->frameGeometry().height(), 768);
        if (shown == 1) {
            EXPECT_EQ(scan->cxGrid1->rowCount(), 0);
            EXPECT_TRUE(scan->emptyText->isVisible());
            EXPECT_TRUE(scan->shownImage().isNull());
            qputenv("SANE_CONFIG_DIR", sane.path().toLocal8Bit());
            QTest::mouseClick(scan->ScanBtn, Qt::LeftButton);
            qunsetenv("SANE_CONFIG_DIR");
            EXPECT_EQ(ui.messages.value(ui.messages.size() - 1),
                      QStringLiteral("Aucun scanner n'est configuré sur votre ordinateur"));
            scan->askPageFile = [&](QWidget*) { return pdf; };
            QTest::mouseClick(scan->OpenBtn, Qt::LeftButton);
            ASSERT_EQ(scan->cxGrid1->rowCount(), 2) << ui.messages.join(" | ").toStdString();
            EXPECT_FALSE(scan->emptyText->isVisible());
            // The last page filed is shown: the second, taller than wide.
            ASSERT_FALSE(scan->shownImage().isNull());
            const QSize page = scan->shownImage().size();
            EXPECT_EQ(scan->zoomPercent(), scan->ZoomEdit->text().toInt());
            // An area drawn with the mouse goes to the clipboard once the user says so.
            QWidget* view = scan->ImageScrollBox->widget();
            const QPoint corner((view->width() - page.width() * scan->zoomPercent() / 100) / 2 + 2,
                                (view->height() - page.height() * scan->zoomPercent() / 100) / 2 + 2);
            ui.confirmAnswers << true;
            QTest::mousePress(view, Qt::LeftButton, {}, corner);
            QMouseEvent move(QEvent::MouseMove, QPointF(corner + QPoint(40, 30)),
                             view->mapToGlobal(QPointF(corner + QPoint(40, 30))), Qt::NoButton,
                             Qt::LeftButton, {});
            QApplication::sendEvent(view, &move);
            QTest::mouseRelease(view, Qt::LeftButton, {}, corner + QPoint(40, 30));
            EXPECT_EQ(ui.messages.value(ui.messages.size() - 1),
                      QStringLiteral("Copy selection to clipboard ?"));
            const QImage copied = QApplication::clipboard()->image();
            EXPECT_FALSE(copied.isNull());
            EXPECT_GT(copied.width(), 40) << "the area in the page's own pixels, larger than on the screen";
            // "Print" at a size typed in the options: the page is 8 cm wide and 5 cm high on the sheet;
            // the options cancelled, nothing is printed.
            const QString printed = archive.filePath(QStringLiteral("page imprimee.pdf"));
            scan->askPrintOptions = [](QWidget*) { return std::optional<widgets::ScanPrintOptions>(); };
            scan->askPrinter = [&](QWidget*, QPrinter& printer) {
                printer.setOutputFileName(printed);
                return true;
            };
            QTest::mouseClick(scan->PrintBtn, Qt::LeftButton);
            EXPECT_FALSE(QFileInfo::exists(printed));
            scan->askPrintOptions = [](QWidget*) {
                return std::optional<widgets::ScanPrintOptions>(
                    {widgets::ScanPrintOptions::Mode::GivenSize, 8.0, 5.0});
            };
            QTest::mouseClick(scan->PrintBtn, Qt::LeftButton);
            // pdfimages -list: page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
            const QStringList images =
                vorta::test::popplerOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), printed})
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            ASSERT_EQ(images.size(), 3) << images.join(QLatin1Char('\n')).toStdString();
            const QStringList columns = images[2].split(QLatin1Char(' '), Qt::SkipEmptyParts);
            ASSERT_GE(columns.size(), 14);
            EXPECT_NEAR(columns[3].toDouble() / columns[12].toDouble() * 2.54, 8.0, 0.05);
            EXPECT_NEAR(columns[4].toDouble() / columns[13].toDouble() * 2.54, 5.0, 0.05);
            QTest::mouseClick(scan->B90, Qt::LeftButton);
            EXPECT_EQ(scan->shownImage().size(), page.transposed());
            for (int row = 0; row < 2; ++row)
                pagePaths << scan->pages().pagePath(scan->cxGrid1->item(row, 0)->text().toLongLong());
            // Back on the second page after the first: unturned, as filed.
            scan->cxGrid1->setCurrentCell(0, 0);
            scan->cxGrid1->setCurrentCell(1, 0);
            EXPECT_EQ(scan->shownImage().size(), page);
            ui.confirmAnswers << true;
            QTest::mouseClick(scan->SUPPRIMER, Qt::LeftButton);
            EXPECT_EQ(ui.messages.value(ui.messages.size() - 1), QStringLiteral("Confirmer la suppression?"));
            EXPECT_EQ(scan->cxGrid1->rowCount(), 1);
            EXPECT_FALSE(QFileInfo::exists(pagePaths[1]));
        } else {
            EXPECT_EQ(scan->cxGrid1->rowCount(), 1);
            EXPECT_TRUE(scan->shownImage().isNull());
        }
        QTest::mouseClick(scan->Fermer, Qt::LeftButton);
    };
    QTest::mouseClick(list.eDocs, Qt::LeftButton);
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(ID_CAT || ':' || ID_PIECE) FROM ARCHIVES")).toString(),
              QStringLiteral("1:%1").arg(purchase));
    ASSERT_EQ(pagePaths.size(), 2);
    EXPECT_TRUE(pagePaths[0].startsWith(archive.path() + QStringLiteral("/ARHICVES/CLIC01/2026/")));
    const QImage kept(pagePaths[0]);
    EXPECT_EQ(qRound(kept.dotsPerMeterX() * 0.0254), 300);
    EXPECT_NEAR(kept.width(), 1748, 2) << "an A5 page at 300 dpi";

    ASSERT_TRUE(QFile::remove(pagePaths[0]));
    ui.messages.clear();
    QTest::mouseClick(list.eDocs, Qt::LeftButton);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral("Fichier archive supprimé ou déplacé")});
}

// The order list as a user works it: a model of the print menu previewed, the entry's "Imprimer",
// then the filter row under the number column typed in.
TEST_F(PurchaseScreens, TheOrderListPrintsAndFiltersItsOrders)
{
    for (int n : {1, 2})
        db::executeSql(
            dm->TR_VORTA,
            QStringLiteral("INSERT INTO ENTET_BC_F (ID_ENT_BD_F, NUM_BC, DATE_BC, ID_TIER, ID_REGLEMENT, "
                           "TOTAL_HT, TOTAL_TVA, TOTAL_TTC, TIMBRE, TOTAL_BCF, LOCKED) VALUES (%1, %1, "
                           "DATE '2026-03-0%1', 10, 1, 1000, 190, 1190, 0, 1190, 1)")
                .arg(n));
    db::executeSql(dm->TR_VORTA,
                   "INSERT INTO BC_F (ID_BC_F, ID_ENTET, ID_FOUR, ID_ART, TAUX_TVA, QTE, P_U_6, HT, "
                   "TVA, TTC, DESIGNATION) VALUES (1, 2, 10, 1, 19, 4, 250, 1000, 190, 1190, 'Carreau')");
    dm->TR_VORTA.commitRetaining();
    purchases::installSupplierOrderRules(*dm);
    dm->ds("ENTET_BC_F").open();
    dm->CLIENTS().setParam("C", 0);
    dm->CLIENTS().open();
    const report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
    context.reports = &project;
    QTemporaryDir dir;
    QStringList previews;
    context.preview = vorta::test::previewTexts(dir.path(), previews);
    {
        TLISTE_BC_F list(context, Rights::all());
        list.resize(1366, 768);
        list.show();
        ASSERT_TRUE(dm->ds("ENTET_BC_F").locate("NUM_BC", 2));
        QAction* preview = list.printAction({"Bon de commande M_00", "Aperçu"});
        ASSERT_TRUE(preview);
        ASSERT_TRUE(preview->isEnabled());
        preview->trigger();
        ASSERT_EQ(previews.size(), 1) << ui.messages.join(" | ").toStdString();
        EXPECT_TRUE(previews[0].contains("BON DE COMMANDE")) << previews[0].toStdString();
        EXPECT_TRUE(previews[0].contains("N° : 2"));
        EXPECT_TRUE(previews[0].contains("Carreau"));
        EXPECT_TRUE(previews[0].contains("1 190.00"));
        ASSERT_TRUE(list.printAction({"Bon de commande M_05", "Aperçu"}));
    }

    // The entry's "Imprimer" shows the order being changed.
    ASSERT_TRUE(dm->ds("ENTET_BC_F").locate("NUM_BC", 1));
    db::executeSql(dm->TR_VORTA, "UPDATE ENTET_BC_F SET LOCKED = 0 WHERE NUM_BC = 1");
    dm->ds("ENTET_BC_F").refresh();
    context.run = [&](QDialog& d) -> int {
        d.show();
        if (auto* e = qobject_cast<TEDIT_BC_F*>(&d)) {
            QTest::mouseClick(e->Imprimer, Qt::LeftButton);
            QTest::mouseClick(e->Annuler, Qt::LeftButton);
        }
        d.close();
        return d.result();
    };
    TLISTE_BC_F again(context, Rights::all());
    again.show();
    previews.clear();
    QTest::mouseClick(again.MODIFIER, Qt::LeftButton);
    ASSERT_EQ(previews.size(), 1) << ui.messages.join(" | ").toStdString();
    EXPECT_TRUE(previews[0].contains("N° : 1")) << previews[0].toStdString();

    // "2" typed under "N° B.C.": one order left; the box emptied: both again.
    QLineEdit* box = again.documentsFilter->box("NUM_BC");
    ASSERT_TRUE(box);
    focus(box);
    QTest::keyClicks(box, "2");
    key(box, Qt::Key_Return);
    EXPECT_EQ(dm->ds("ENTET_BC_F").recordCount(), 1);
    EXPECT_EQ(dm->ds("ENTET_BC_F").field("NUM_BC").asInt(), 2);
    focus(box);
    box->clear();
    key(box, Qt::Key_Return);
    EXPECT_EQ(dm->ds("ENTET_BC_F").recordCount(), 2);
    key(again.VENTES, Qt::Key_Escape);
    EXPECT_FALSE(again.isVisible());
}

// An order line typed with the keyboard: Enter goes from the reference to the quantity and the price,
// and Enter on the price asks for another line (the amount before tax follows from the price); No
// posts the line and sends the focus to "Valider".
TEST_F(PurchaseScreens, AnOrderLineIsTypedWithEnterUpToItsPrice)
{
    purchases::installSupplierOrderRules(*dm);
    dm->ds("ENTET_BC_F").open();
    dm->CLIENTS().setParam("C", 0);
    dm->CLIENTS().open();
    dialogScript = [&](QDialog& d) {
        auto* e = qobject_cast<TEDIT_BC_F*>(&d);
        ASSERT_NE(e, nullptr);
        choose(e->Fournisseur, 10);
        choose(e->REGLEMENT, 1);
        focus(e->DETAIL_VENTE);
        e->DETAIL_VENTE->focusColumn("ID_ART");
        key(e->DETAIL_VENTE, Qt::Key_F2);
        type("CR30");
        key(nullptr, Qt::Key_Return);
        key(nullptr, Qt::Key_Return); // the designation, as chosen
        EXPECT_EQ(e->DETAIL_VENTE->currentIndex().column(), e->DETAIL_VENTE->columnsModel()->columnOf("QTE"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        type("4");
        key(nullptr, Qt::Key_Return);
        EXPECT_EQ(e->DETAIL_VENTE->currentIndex().column(),
                  e->DETAIL_VENTE->columnsModel()->columnOf("P_U_6"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        type("250");
        ui.messages.clear();
        ui.confirmAnswers << false;
        key(nullptr, Qt::Key_Return);
        EXPECT_EQ(ui.messages, QStringList{"Ajouter une nouvelle ligne?"});
        EXPECT_FALSE(dm->ds("LIGNES_BC_F").isEditing());
        QApplication::processEvents(); // the focus is placed once the question's event is done
        EXPECT_EQ(QApplication::focusWidget(), e->Valider);
        QTest::mouseClick(e->Valider, Qt::LeftButton);
    };
    TLISTE_BC_F list(context, Rights::all());
    list.show();
    QTest::mouseClick(list.AJOUTER, Qt::LeftButton);
    QApplication::processEvents();
    dm->TR_VORTA.rollbackRetaining();
    EXPECT_EQ(value("SELECT CAST(QTE AS INTEGER) || ' x ' || CAST(HT AS VARCHAR(20)) FROM BC_F").toString(),
              "4 x 1000.00");
}

// "Ajouter un nouveau article" of an order: the article typed in the quick form goes into the order's
// line with its price, and stays whether the order is validated or given up; without the articles'
// AJOUTER right the form does not open.
TEST_F(PurchaseScreens, AnOrderLineTakesTheArticleCreatedFromTheOrder)
{
    purchases::installSupplierOrderRules(*dm);
    masterdata::ui::giveMasterDataScreens(context);
    dm->ds("ENTET_BC_F").open();
    dm->ds("FAMILLES_ARTICLES").open();
    dm->CLIENTS().setParam("C", 0);
    dm->CLIENTS().open();
    const struct
    {
        const char* ref;
        bool mayAddArticles;
        bool validate;
        int orders, articles; // stored afterwards
    } cases[] = {
        {"PERC-1", true, true, 1, 1},
        {"PERC-2", true, false, 1, 1},
        {"PERC-3", false, false, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ref);
        context.rights = [&c](int screen) {
            Rights r = Rights::all();
            if (screen == masterdata::screens::Articles)
                r.ajouter = c.mayAddArticles;
            return r;
        };
        bool formShown = false;
        dialogScript = [&](QDialog& d) {
            if (auto* form = qobject_cast<masterdata::ui::TAJOUT_ARTICLE*>(&d)) {
                formShown = true;
                dm->ARTICLES().field("REF").setValue(c.ref);
                dm->ARTICLES().field("DESIGNATION").setValue("Perceuse");
                dm->ARTICLES().field("PRIX_V1").setValue(QVariant::fromValue(Money::fromInt(250)));
                form->binder()->reload(true);
                QTest::mouseClick(form->AJOUTER, Qt::LeftButton);
                return;
            }
            auto* e = qobject_cast<TEDIT_BC_F*>(&d);
            ASSERT_NE(e, nullptr) << d.objectName().toStdString();
            choose(e->Fournisseur, 10);
            choose(e->REGLEMENT, 1);
            ui.messages.clear();
            QTest::mouseClick(e->NouvelArticle, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(formShown, c.mayAddArticles);
            data::Dataset& line = dm->ds("LIGNES_BC_F");
            if (c.mayAddArticles) {
                EXPECT_EQ(line.field("DESIGNATION").asString(), "Perceuse")
                    << ui.messages.join(" | ").toStdString();
                EXPECT_EQ(line.field("P_U_6").asMoney(), Money::fromInt(250));
                EXPECT_EQ(line.field("HT").asMoney(), Money::fromInt(250));
            } else {
                EXPECT_EQ(ui.messages, QStringList{"Vous n'avez pas les autorisatins nécessaires"});
            }
            if (c.validate) {
                QTest::mouseClick(e->Valider, Qt::LeftButton);
            } else {
                QTest::mouseClick(e->Annuler, Qt::LeftButton);
            }
        };
        TLISTE_BC_F list(context, Rights::all());
        list.show();
        QTest::mouseClick(list.AJOUTER, Qt::LeftButton);
        QApplication::processEvents();
        dm->TR_VORTA.rollbackRetaining(); // what was not committed is not kept
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ARTICLES WHERE REF = '%1'").arg(c.ref)).toInt(),
                  c.articles);
        EXPECT_EQ(value("SELECT COUNT(*) FROM ENTET_BC_F").toInt(), c.orders);
    }
    EXPECT_EQ(value("SELECT B.DESIGNATION || ' ' || CAST(B.HT AS VARCHAR(20)) FROM BC_F B JOIN ARTICLES A ON "
                    "A.ID_ART = B.ID_ART WHERE A.REF = 'PERC-1'")
                  .toString(),
              "Perceuse 250.00");
}

// An article created from an order being changed is saved on its own: the order's changed line stays
// pending, and the order's "Annuler" takes it back while the article stays.
TEST_F(PurchaseScreens, AnArticleCreatedFromAnOrderCommitsNothingOfTheOrder)
{
    db::executeSql(dm->TR_VORTA,
                   "INSERT INTO ENTET_BC_F (ID_ENT_BD_F, NUM_BC, DATE_BC, ID_TIER, ID_REGLEMENT, TOTAL_HT, "
                   "TOTAL_TVA, TOTAL_TTC, TIMBRE, TOTAL_BCF, LOCKED) VALUES (1, 1, DATE '2026-03-02', 10, 1, "
                   "1000, 190, 1190, 0, 1190, 0)");
    db::executeSql(dm->TR_VORTA,
                   "INSERT INTO BC_F (ID_BC_F, ID_ENTET, ID_FOUR, ID_ART, TAUX_TVA, QTE, P_U_6, HT, "
                   "TVA, TTC, DESIGNATION) VALUES (1, 1, 10, 1, 19, 4, 250, 1000, 190, 1190, 'Carreau')");
    dm->TR_VORTA.commitRetaining();
    purchases::installSupplierOrderRules(*dm);
    masterdata::ui::giveMasterDataScreens(context);
    context.rights = [](int) { return Rights::all(); };
    dm->ds("ENTET_BC_F").open();
    dm->ds("FAMILLES_ARTICLES").open();
    dm->CLIENTS().setParam("C", 0);
    dm->CLIENTS().open();
    const auto committed = [&](const QString& sql) {
        return vorta::test::committedValue(copies.company, sql);
    };
    dialogScript = [&](QDialog& d) {
        if (auto* form = qobject_cast<masterdata::ui::TAJOUT_ARTICLE*>(&d)) {
            dm->ARTICLES().field("REF").setValue("PERC-9");
            dm->ARTICLES().field("DESIGNATION").setValue("Perceuse");
            form->binder()->reload(true);
            QTest::mouseClick(form->AJOUTER, Qt::LeftButton);
            return;
        }
        auto* e = qobject_cast<TEDIT_BC_F*>(&d);
        ASSERT_NE(e, nullptr) << d.objectName().toStdString();
        data::Dataset& line = dm->ds("LIGNES_BC_F");
        ASSERT_TRUE(line.locate("ID_BC_F", 1));
        line.edit();
        line.field("QTE").setValue(9.0);
        line.post();
        QTest::mouseClick(e->NouvelArticle, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(committed("SELECT COUNT(*) FROM ARTICLES WHERE REF = 'PERC-9'").toInt(), 1)
            << "the article is saved at once " << ui.messages.join(" | ").toStdString();
        EXPECT_EQ(committed("SELECT CAST(QTE AS INTEGER) FROM BC_F WHERE ID_BC_F = 1").toInt(), 4)
            << "the order's changed line is not published with it";
        QTest::mouseClick(e->Annuler, Qt::LeftButton);
    };
    TLISTE_BC_F list(context, Rights::all());
    list.show();
    ASSERT_TRUE(dm->ds("ENTET_BC_F").locate("NUM_BC", 1));
    QTest::mouseClick(list.MODIFIER, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(committed("SELECT CAST(QTE AS INTEGER) FROM BC_F WHERE ID_BC_F = 1").toInt(), 4)
        << "\"Annuler\" took the changed line back";
    EXPECT_EQ(committed("SELECT COUNT(*) FROM BC_F WHERE ID_ENTET = 1").toInt(), 1)
        << "the new article's line went with the order's other changes";
    EXPECT_EQ(committed("SELECT COUNT(*) FROM ARTICLES WHERE REF = 'PERC-9'").toInt(), 1)
        << "the article stays";
}

// "Imôrter depuis Excel" of the purchase list's menu: the workbook named, the rows become
// documents of the list, the end message says what was done.
TEST_F(PurchaseScreens, AWorkbookIsImportedFromThePurchaseList)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("livraisons.xlsx");
    {
        excel::WorkbookWriter w(path);
        w.writeText(0, 0, "N° dossier");
        const auto row = [&](int r, const char* invoice, double quantity) {
            w.writeText(r, 0, QString::number(r));
            w.writeText(r, 1, invoice);
            w.writeDate(r, 2, QDate(2026, 3, 5));
            w.writeText(r, 3, "F0001");
            w.writeNumber(r, 4, 1);
            w.writeText(r, 5, "00123-116-19");
            w.writeText(r, 6, "Karim");
            w.writeText(r, 8, "Dépôt central");
            w.writeText(r, 9, "CR30");
            w.writeNumber(r, 11, quantity);
            w.writeNumber(r, 12, 100);
            w.writeNumber(r, 13, quantity * 100);
            w.writeNumber(r, 14, quantity * 19);
            w.writeNumber(r, 15, quantity * 119);
        };
        row(1, "X-1", 3);
        row(2, "X-2", 2);
        row(3, "X-2", 2); // the same invoice again
        row(4, "X-3", 0);
        w.close();
    }
    openKind(kPurchase);
    TLISTE_ACHATS list(context, kPurchase, Rights::all());
    list.askWorkbook = [&](QWidget*) { return path; };
    list.show();
    ASSERT_TRUE(list.ImrterdepuisExcelTransport1->isEnabled());
    list.ImrterdepuisExcelTransport1->trigger();
    QApplication::processEvents();
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.last(),
              "Fin opération d'importation...!\n2 document(s) créé(s).\n2 ligne(s) ignorée(s) : 1 en double "
              "(facture déjà enregistrée pour ce fournisseur), 1 de quantité nulle.\n1 camion(s) et 1 "
              "chauffeur(s) ajouté(s).");
    EXPECT_EQ(dm->ENTET_ENTREES().recordCount(), 2);
    EXPECT_EQ(vorta::test::committedValue(copies.company, "select count(*) from ENTREES").toInt(), 2);

    // A workbook that is no workbook: the reader's message, nothing imported.
    QFile notes(dir.filePath("notes.xlsx"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("texte");
    notes.close();
    list.askWorkbook = [&](QWidget*) { return notes.fileName(); };
    ui.messages.clear();
    list.ImrterdepuisExcelTransport1->trigger();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(dm->ENTET_ENTREES().recordCount(), 2);
}

// "Imôrter depuis Excel Kestovia": the supplier picked once, then "Arrêter" in the progress box of a
// long workbook keeps nothing; run to its end, every row is the picked supplier's.
TEST_F(PurchaseScreens, AKestoviaImportCanBeStoppedAndFilesThePickedSupplier)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kestovia.xlsx");
    {
        excel::WorkbookWriter w(path);
        w.writeText(0, 0, "titres");
        for (int r = 1; r <= 60; ++r) {
            w.writeText(r, 1, QStringLiteral("K-%1").arg(r));
            w.writeText(r, 2, "Ciment 50 kg");
            w.writeDate(r, 3, QDate(2026, 3, 5));
            w.writeNumber(r, 7, 2);
            w.writeNumber(r, 9, 500);
            w.writeNumber(r, 10, 45);
            w.writeNumber(r, 11, 545);
            w.writeText(r, 12, "1");
        }
        w.close();
    }
    int picked = 0;
    context.pickList = [&](const widgets::ScreenContext&, widgets::MasterList list, QWidget*) {
        EXPECT_EQ(list, widgets::MasterList::Suppliers);
        ++picked;
        return dm->CLIENTS().locate("ID_CLIENT", 11);
    };
    openKind(kPurchase);
    TLISTE_ACHATS list(context, kPurchase, Rights::all());
    int asked = 0;
    list.askWorkbook = [&](QWidget*) {
        ++asked;
        return path;
    };
    list.show();
    // Without the settings' purchase depot, told so before the workbook is asked for.
    list.ImrterdepuisExcelKestovia1->trigger();
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.messages.last().startsWith("Le « Dépôt d'achat » n'est pas choisi dans « Paramètres »"))
        << ui.messages.last().toStdString();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(picked, 0);
    // The documents go into the default purchase depot of the settings.
    db::executeSql(dm->TR_VORTA, "UPDATE PARAMETRES SET ID_DEPOT_ACHAT = 1");
    dm->TR_VORTA.commitRetaining();
    // "Arrêter" clicked while the rows go in.
    QTimer::singleShot(0, &list, [&] {
        if (auto* progress = list.findChild<QProgressDialog*>("importProgress"))
            if (auto* stop = progress->findChild<QPushButton*>())
                QTest::mouseClick(stop, Qt::LeftButton);
    });
    list.ImrterdepuisExcelKestovia1->trigger();
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.last(), "Importation interrompue : aucun document n'a été enregistré.");
    EXPECT_EQ(vorta::test::committedValue(copies.company, "select count(*) from ENTETE_ENTREES").toInt(), 0);

    list.ImrterdepuisExcelKestovia1->trigger();
    EXPECT_EQ(picked, 2);
    EXPECT_TRUE(ui.messages.last().contains("60 document(s) créé(s)")) << ui.messages.last().toStdString();
    EXPECT_EQ(vorta::test::committedValue(copies.company,
                                          "select count(*) from ENTETE_ENTREES where ID_FOURN = 11 and "
                                          "NATURE_ENTREE = 2")
                  .toInt(),
              60);
}
