// The lot sales list and entry driven as a user drives them from the "Ventes par lots" commands, on a
// real company database: each modal screen is handed to a script instead of its event loop. Beyond
// the screens' company, the cement has two lots in the main depot, L1 (10 bags at 100.00) and L2 (4
// bags at 100.00).
#include "core/procedures/balances.h"
#include "core/report/document.h"
#include "core/report/report_project.h"
#include "core/testing/db_fixture.h"
#include "core/testing/pdf_text.h"
#include "core/testing/test_company.h"
#include "core/testing/ui/typing.h"
#include "sales/lots/lot_stock.h"
#include "sales/lots/ui/edit_vente_lot.h"
#include "sales/lots/ui/lot_sales_commands.h"
#include "sales/ui/edit_vente.h"
#include "sales/ui/liste_produits.h"
#include "sales/ui/liste_ventes.h"
#include "sales_ui_company.h"
#include "screen_input.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::sales;
using namespace vorta::sales::ui;
using namespace vorta::sales::ui::test;
using vorta::test::typeInto;

namespace {

constexpr qint64 kCement = vorta::test::company::kCement;

struct LotInput
{
    const char* lot;
    const char* quantity;
};

class LotSaleScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        company = std::make_unique<SalesUiCompany>(vorta::test::currentTestName());
        company->exec(
            "INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, "
            "COUT, VALEUR, REF_ENTREE) VALUES (801, '2026-01-01', 3, 1, 10, 100, 1000, 'L1')");
        company->exec(
            "INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, "
            "COUT, VALEUR, REF_ENTREE) VALUES (802, '2026-01-01', 3, 1, 4, 100, 400, 'L2')");
        company->dm().TR_VORTA.commitRetaining();
        lots::ui::registerLotSalesCommands(company->commands,
                                           {[this] { return company->context(); }, nullptr});
        company->run = [this](QDialog& d) -> int {
            if (auto* l = qobject_cast<TLISTE_VENTES*>(&d)) {
                EXPECT_EQ(l->objectName(), "LISTE_VENTES_LOT");
                if (listScript)
                    listScript(*l);
                return l->result();
            }
            if (auto* e = qobject_cast<TEDIT_VENTE*>(&d)) {
                EXPECT_EQ(e->objectName(), "EDIT_VENTE_LOT");
                if (entryScript)
                    entryScript(*e);
                return e->result();
            }
            if (otherScript)
                otherScript(d);
            return QDialog::Rejected;
        };
    }
    void TearDown() override { company.reset(); }

    TDM& dm() { return company->dm(); }
    ScriptedInteraction& ui() { return company->ui; }
    QVariant value(const QString& sql, const QVariantMap& params = {}) { return company->value(sql, params); }

    double lotStock(const char* lot)
    {
        return value("SELECT SUM(QTE_INI) + SUM(QTE_ENT) - SUM(QTE_SRT) FROM VIEW_MOUVEMENTS WHERE "
                     "ID_ARTICLE = 3 AND ID_MAGAZIN = 1 AND REF_ENTREE = :L",
                     {{"L", QString::fromLatin1(lot)}})
            .toDouble();
    }
    Money balance()
    {
        return procedures::customerBalance(dm().TR_VORTA, 1, QDate(2026, 1, 1), QDate(2026, 12, 31));
    }
    // The program's own layouts, as the build delivers them.
    void useProgramReports()
    {
        reports = report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
        company->reports = &reports;
    }
    // The list opens, "Ajouter" runs the entry script, then the list closes.
    void addThroughTheList()
    {
        listScript = [](TLISTE_VENTES& l) {
            l.FormShow();
            l.AJOUTERClick();
            l.cxButton4Click();
        };
    }
    int stored(const char* table)
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }

    // The row of a lot of cement in the entry's lot list.
    int lotRow(TEDIT_VENTE& e, const char* lot)
    {
        data::Dataset& list = e.articleList();
        list.fetchAll();
        for (int r = 0; r < list.recordCount(); ++r)
            if (list.valueAt(r, list.field("ID_ART").index()).toInt() == kCement &&
                list.valueAt(r, list.field("NUM_LOT").index()).toString() == QLatin1String(lot))
                return r;
        return -1;
    }

    // The entry's date and customer typed, then the lines grid entered.
    void enterHeader(TEDIT_VENTE& e)
    {
        e.FormShow();
        typeInto(e.date_fact, "18/03/2026");
        e.DATE_FACTExit();
        choose(e.CODE_CLIENT, 1);
        EXPECT_TRUE(e.CLIENTExit());
        ASSERT_TRUE(e.cxGrid1Enter()) << ui().messages.join(" | ").toStdString();
    }

    // Date, customer and one line per lot picked in the lot picker, as a user types them.
    void enterLots(TEDIT_VENTE& e, const QList<LotInput>& lines)
    {
        ASSERT_NO_FATAL_FAILURE(enterHeader(e));
        for (int i = 0; i < lines.size(); ++i) {
            const int row = lotRow(e, lines[i].lot);
            ASSERT_GE(row, 0) << lines[i].lot;
            ASSERT_TRUE(e.pickArticle("DETAIL_VENTEREF1", row));
            EXPECT_EQ(dm().SORTIES().field("REF_ENTREE").asString(), lines[i].lot);
            ASSERT_TRUE(setCell(e, "QUANTITE", QString::fromLatin1(lines[i].quantity)));
            e.DETAIL_VENTEFocusedItemChanged("QUANTITE", "P_U_A_REM");
            ui().confirmAnswers << (i + 1 < lines.size());
            EXPECT_TRUE(e.DETAIL_VENTEEditKeyDown("TAUX_TVA", Qt::Key_Return));
        }
        ASSERT_TRUE(e.cxGrid1Exit());
    }

    report::ReportProject reports; // outlives the company pointing at it
    std::unique_ptr<SalesUiCompany> company;
    std::function<void(TLISTE_VENTES&)> listScript;
    std::function<void(TEDIT_VENTE&)> entryScript;
    std::function<void(QDialog&)> otherScript; // the screens the entry opens
};

} // namespace

// Two lines, one on each lot, saved or given up: the lots and the customer's balance move only when
// the sale is validated.
TEST_F(LotSaleScreens, ALotSaleOfTwoLinesIsSavedOrLeavesNothing)
{
    for (const bool validated : {false, true}) {
        SCOPED_TRACE(validated ? "Valider" : "Annuler");
        const Money before = balance();
        const int headers = stored("ENTETE_SORTIES"), lines = stored("SORTIES");
        addThroughTheList();
        entryScript = [&](TEDIT_VENTE& e) {
            enterLots(e, {{"L1", "3"}, {"L2", "4"}});
            if (validated)
                e.validerClick();
            else
                e.annulerClick();
        };
        ui().confirmAnswers << true; // "Abandonner les modifications ?" on Annuler
        ASSERT_TRUE(company->runMenuCommand("FacturesdeventesLot1Click"));
        EXPECT_EQ(stored("ENTETE_SORTIES"), headers + (validated ? 1 : 0))
            << ui().messages.join(" | ").toStdString();
        EXPECT_EQ(stored("SORTIES"), lines + (validated ? 2 : 0));
        EXPECT_DOUBLE_EQ(lotStock("L1"), validated ? 7 : 10);
        EXPECT_DOUBLE_EQ(lotStock("L2"), validated ? 0 : 4);
        const Money total =
            validated
                ? value("SELECT TOTAL_FACTURE FROM ENTETE_SORTIES WHERE NATURE_SORTIE = 1").value<Money>()
                : Money();
        EXPECT_EQ(balance(), before + total);
        if (validated)
            EXPECT_GT(total, Money());
        ui().confirmAnswers.clear();
    }
}

// A quantity over what is left of its lot, the document's earlier line of that lot counted, is
// refused on leaving QTE: the quantity goes back to 0 and the focus stays in QTE, so that the first
// click on "Annuler" closes the entry, leaving nothing.
TEST_F(LotSaleScreens, ALineOverItsLotIsRefusedAndItsQuantityCleared)
{
    const struct
    {
        const char* name;
        QList<LotInput> lines; // the last one is refused
    } cases[] = {
        {"over the lot", {{"L2", "5"}}},
        {"over the lot with the line before", {{"L2", "3"}, {"L2", "2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int headers = stored("ENTETE_SORTIES"), lines = stored("SORTIES");
        addThroughTheList();
        entryScript = [&](TEDIT_VENTE& e) {
            ASSERT_NO_FATAL_FAILURE(enterHeader(e));
            data::Dataset& s = dm().SORTIES();
            for (int i = 0; i < c.lines.size(); ++i) {
                ASSERT_TRUE(e.pickArticle("DETAIL_VENTEREF1", lotRow(e, c.lines[i].lot)));
                ASSERT_TRUE(setCell(e, "QUANTITE", QString::fromLatin1(c.lines[i].quantity)));
                e.DETAIL_VENTEFocusedItemChanged("QUANTITE", "P_U_A_REM");
                if (i + 1 < c.lines.size()) {
                    ui().confirmAnswers << true; // "Ajouter une nouvelle ligne?"
                    EXPECT_TRUE(e.DETAIL_VENTEEditKeyDown("TAUX_TVA", Qt::Key_Return));
                }
            }
            QApplication::processEvents();
            EXPECT_TRUE(ui().messages.contains("Quantité insuffisante en stock"))
                << ui().messages.join(" | ").toStdString();
            EXPECT_TRUE(s.isEditing());
            EXPECT_DOUBLE_EQ(s.field("QUANTITE").asDouble(), 0);
            EXPECT_EQ(e.DETAIL_VENTE->currentIndex().column(), e.lineColumn("QUANTITE"));
            ui().messages.clear();
            ui().confirmAnswers << true; // "Abandonner les modifications ?"
            e.annulerClick();
            EXPECT_EQ(e.result(), QDialog::Rejected) << ui().messages.join(" | ").toStdString();
        };
        ASSERT_TRUE(company->runMenuCommand("FacturesdeventesLot1Click"));
        EXPECT_EQ(stored("ENTETE_SORTIES"), headers);
        EXPECT_EQ(stored("SORTIES"), lines);
        EXPECT_DOUBLE_EQ(lotStock("L2"), 4);
        ui().confirmAnswers.clear();
        ui().messages.clear();
    }
}

// Two lot delivery notes of one customer merged into one invoice from the delivery-note list: the
// invoice carries the sum of their totals and their references.
TEST_F(LotSaleScreens, TwoLotDeliveryNotesMergeIntoOneInvoice)
{
    for (const LotInput note : {LotInput{"L1", "3"}, LotInput{"L2", "2"}}) {
        addThroughTheList();
        entryScript = [&](TEDIT_VENTE& e) {
            enterLots(e, {note});
            e.validerClick();
            EXPECT_EQ(e.result(), QDialog::Accepted) << ui().messages.join(" | ").toStdString();
        };
        ASSERT_TRUE(company->runMenuCommand("BonsdelivraisonsLot1Click"));
    }
    ASSERT_EQ(stored("ENTETE_SORTIES"), 2);
    const Money owed = balance();
    ui().messages.clear();
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        l.VENTES->selectAll();
        ASSERT_EQ(l.VENTES->selectionModel()->selectedRows().size(), 2);
        l.ransfererenfactures1Click();
        l.cxButton4Click();
    };
    entryScript = {};
    ASSERT_TRUE(company->runMenuCommand("BonsdelivraisonsLot1Click"));
    EXPECT_EQ(ui().messages, QStringList{"Fin opération de transfert des bons d'interventions en facture"});

    db::Query q(dm().TR_VORTA,
                "SELECT I.TOTAL_HT, I.TOTAL_TVA, I.TOTAL_TTC, I.TOTAL_FACTURE, I.OBS, "
                "(SELECT SUM(N.TOTAL_HT) FROM ENTETE_SORTIES N WHERE N.ID_FACTURE = I.ID_ENT_SORT), "
                "(SELECT SUM(N.TOTAL_TTC) FROM ENTETE_SORTIES N WHERE N.ID_FACTURE = I.ID_ENT_SORT), "
                "(SELECT COUNT(*) FROM SORTIES S WHERE S.ID_ENTETE = I.ID_ENT_SORT) "
                "FROM ENTETE_SORTIES I WHERE I.NATURE_SORTIE = 1");
    q.open();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(money(q.value(0)), money(q.value(5)));
    EXPECT_EQ(money(q.value(2)), money(q.value(6)));
    EXPECT_GT(q.value(0).value<Money>(), Money());
    EXPECT_EQ(q.value(7).toInt(), 2);
    EXPECT_TRUE(q.value(4).toString().contains("BL N° : ")) << q.value(4).toString().toStdString();
    EXPECT_FALSE(q.next());
    // The customer owes what the notes made him owe, now through the invoice; the lots moved once.
    EXPECT_EQ(balance(), owed);
    EXPECT_DOUBLE_EQ(lotStock("L1"), 7);
    EXPECT_DOUBLE_EQ(lotStock("L2"), 2);
}

// "Selection vers PDF" writes one file per document inside the folder chosen, whatever its number
// holds, and two documents of one number (two depots) into two files.
TEST_F(LotSaleScreens, SelectionToPdfKeepsEveryFileInTheFolder)
{
    struct Invoice
    {
        int id;
        const char* number;
        int depot;
    };
    const Invoice invoices[] = {
        {501, "../../evil", 1}, {502, "A/B", 1}, {503, "00007", 1}, {504, "00007", 2}};
    for (const Invoice& i : invoices)
        company->exec(
            "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
            "DENOMINATION, ID_MAGAZIN, ID_REGLEMENT, F_POSE, REFACTION, CESSION, LOCKED, TOTAL_HT, "
            "TOTAL_TVA, TOTAL_TTC, TOTAL_FACTURE) VALUES (:ID, 1, :N, '2026-02-02', 1, 'SARL El Nour', "
            ":M, 1, 0, 0, 0, 1, 100, 19, 119, 119)",
            {{"ID", i.id}, {"N", QString::fromLatin1(i.number)}, {"M", i.depot}});
    company->dm().TR_VORTA.commitRetaining();
    useProgramReports();
    QTemporaryDir root;
    const QString folder = QDir(root.path()).filePath("a/b/pdf");
    ASSERT_TRUE(QDir().mkpath(folder));
    company->askPdfFolder = [&](QWidget*) { return folder; };
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        l.VENTES->selectAll();
        QAction* pdf = l.printAction({"Selection vers PDF", "Model 01"});
        ASSERT_NE(pdf, nullptr);
        pdf->trigger();
        l.cxButton4Click();
    };
    ASSERT_TRUE(company->runMenuCommand("FacturesdeventesLot1Click"));
    QStringList everywhere;
    for (QDirIterator it(root.path(), {"*.pdf"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        everywhere << QDir(root.path()).relativeFilePath(it.next());
    EXPECT_EQ(everywhere.size(), 4) << everywhere.join(" | ").toStdString();
    for (const QString& f : everywhere)
        EXPECT_TRUE(f.startsWith("a/b/pdf/") && f.count('/') == 3) << f.toStdString();
}

// A lot delivery note printed through the delivery-note list's first model: the page names the lot
// each line drew on.
TEST_F(LotSaleScreens, TheLotModelPrintsEachLinesLot)
{
    addThroughTheList();
    entryScript = [&](TEDIT_VENTE& e) {
        enterLots(e, {{"L2", "2"}});
        e.validerClick();
        EXPECT_EQ(e.result(), QDialog::Accepted) << ui().messages.join(" | ").toStdString();
    };
    ASSERT_TRUE(company->runMenuCommand("BonsdelivraisonsLot1Click"));

    useProgramReports();
    QTemporaryDir out;
    const QString pdf = QDir(out.path()).filePath("bl.pdf");
    company->preview = [&](const report::Document& d, QWidget*) { d.writePdf(pdf); };
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        QAction* lots = l.printAction({"Imprimer B.L.", "Bon de livraison M1"});
        ASSERT_NE(lots, nullptr);
        lots->trigger();
        l.cxButton4Click();
    };
    entryScript = {};
    ASSERT_TRUE(company->runMenuCommand("BonsdelivraisonsLot1Click"));
    const QString text = vorta::test::pdfText(pdf);
    EXPECT_TRUE(text.contains("N° Lot")) << text.toStdString();
    EXPECT_TRUE(text.contains("L2")) << text.toStdString();
}

// F1 and F2 in a line cell show the line's lot cost and the article's stock in the depot at the
// document's date in the title bar; any other key hides them again.
TEST_F(LotSaleScreens, FunctionKeysShowTheLinesCostAndStock)
{
    addThroughTheList();
    entryScript = [&](TEDIT_VENTE& e) {
        auto* lotEntry = dynamic_cast<lots::ui::TEDIT_VENTE_LOT*>(&e);
        ASSERT_NE(lotEntry, nullptr);
        ASSERT_NO_FATAL_FAILURE(enterHeader(e));
        ASSERT_TRUE(e.pickArticle("DETAIL_VENTEREF1", lotRow(e, "L2")));
        EXPECT_FALSE(lotEntry->COUT->isVisibleTo(&e));
        EXPECT_TRUE(e.DETAIL_VENTEEditKeyDown("QUANTITE", Qt::Key_F1));
        EXPECT_TRUE(lotEntry->COUT->isVisibleTo(&e));
        EXPECT_EQ(lotEntry->COUT->text(), "100.00");
        EXPECT_TRUE(e.DETAIL_VENTEEditKeyDown("QUANTITE", Qt::Key_F2));
        EXPECT_TRUE(lotEntry->STOCK->isVisibleTo(&e));
        EXPECT_FALSE(lotEntry->COUT->isVisibleTo(&e));
        // Both lots of the cement in the main depot, whatever the line's lot.
        EXPECT_EQ(lotEntry->STOCK->text().toDouble(),
                  value("SELECT STOCK FROM EN_STOCK(3, 1, '2026-03-18')").toDouble());
        e.DETAIL_VENTEEditKeyDown("QUANTITE", Qt::Key_5);
        EXPECT_FALSE(lotEntry->STOCK->isVisibleTo(&e));
        ui().confirmAnswers << true; // "Abandonner les modifications ?"
        e.annulerClick();
    };
    ASSERT_TRUE(company->runMenuCommand("FacturesdeventesLot1Click"));
}

// A lot invoice printed from the lot list names each line's lot and its expiry date, on the invoice
// models and on the delivery-note model alike.
TEST_F(LotSaleScreens, LotInvoicesPrintEachLinesLotAndExpiry)
{
    company->exec("UPDATE INVENTAIRE SET DATE_PEREMPTION = '2027-06-30' WHERE ID_INVENTAIRE = 802");
    company->dm().TR_VORTA.commitRetaining();
    addThroughTheList();
    entryScript = [&](TEDIT_VENTE& e) {
        enterLots(e, {{"L2", "2"}, {"L1", "1"}});
        e.validerClick();
        EXPECT_EQ(e.result(), QDialog::Accepted) << ui().messages.join(" | ").toStdString();
    };
    ASSERT_TRUE(company->runMenuCommand("FacturesdeventesLot1Click"));
    entryScript = {};

    useProgramReports();
    QTemporaryDir out;
    const struct
    {
        const char* name;
        QStringList path;
    } models[] = {
        {"Model 01", {"Imprimer une facture", "Model 01"}},
        {"Facture 1/2 P", {"Imprimer une facture", "Facture 1/2 P"}},
        {"Bon de livraison", {"Bon de livraison", "Bon de livraison 01"}},
    };
    for (const auto& m : models) {
        SCOPED_TRACE(m.name);
        const QString pdf = QDir(out.path()).filePath(QString::fromLatin1(m.name).replace('/', '_') + ".pdf");
        company->preview = [&](const report::Document& d, QWidget*) { d.writePdf(pdf); };
        bool found = false;
        listScript = [&](TLISTE_VENTES& l) {
            l.FormShow();
            if (QAction* a = l.printAction(m.path)) {
                found = true;
                a->trigger();
            }
            l.cxButton4Click();
        };
        ASSERT_TRUE(company->runMenuCommand("FacturesdeventesLot1Click"));
        if (!found) {
            ADD_FAILURE() << "no print entry " << m.path.join(" > ").toStdString();
            continue;
        }
        const QString text = vorta::test::pdfText(pdf);
        EXPECT_TRUE(text.contains("N° Lot")) << text.toStdString();
        EXPECT_TRUE(text.contains("L2") && text.contains("30/06/2027")) << text.toStdString();
        EXPECT_TRUE(text.contains("L1")) << text.toStdString();
        // A heading wider than its column runs into the next one's ("PéremptionUnité").
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Péremption\\s")))) << text.toStdString();
    }
}

// "Imprimer" of the lot entry previews the document being typed, lines not yet validated included,
// on each model of its kind's menu; printing stores nothing, so "Annuler" still leaves nothing.
TEST_F(LotSaleScreens, TheEntryPrintsTheDocumentAsTypedAndStoresNothing)
{
    company->exec("UPDATE INVENTAIRE SET DATE_PEREMPTION = '2027-06-30' WHERE ID_INVENTAIRE = 802");
    company->dm().TR_VORTA.commitRetaining();
    useProgramReports();
    QTemporaryDir out;
    const struct
    {
        const char* command;
        QStringList models;
    } kinds[] = {
        {"FacturesdeventesLot1Click",
         {"Model sans logo", "Model 01", "Model 01 Listing", "Model 02", "Model 02 Listing",
          "La facture sans remise", "La facture avec remise", "Facture 1/2 P", "Le bon de livraison"}},
        {"BonsdelivraisonsLot1Click",
         {"Le bon de livraison 01", "Le bon de livraison 02", "Le bon de livraison 03",
          "Le bon de livraison 04"}},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.command);
        const int headers = stored("ENTETE_SORTIES"), lines = stored("SORTIES");
        QStringList printed;
        QString pdf;
        company->preview = [&](const report::Document& d, QWidget*) {
            d.writePdf(pdf);
            printed << vorta::test::pdfText(pdf);
        };
        addThroughTheList();
        entryScript = [&](TEDIT_VENTE& e) {
            auto* lot = qobject_cast<lots::ui::TEDIT_VENTE_LOT*>(&e);
            ASSERT_NE(lot, nullptr);
            enterLots(e, {{"L2", "2"}, {"L1", "1"}});
            for (const QString& model : k.models) {
                QAction* a = lot->printAction({model});
                ASSERT_NE(a, nullptr) << model.toStdString();
                EXPECT_TRUE(a->isEnabled()) << model.toStdString();
                pdf = QDir(out.path()).filePath(QString(model).replace('/', '_') + ".pdf");
                a->trigger();
            }
            // The lines stay on the screen as they were typed.
            EXPECT_EQ(dm().SORTIES().recordCount(), 2);
            ui().confirmAnswers << true;
            e.annulerClick();
        };
        ASSERT_TRUE(company->runMenuCommand(k.command));
        ASSERT_EQ(printed.size(), k.models.size()) << ui().messages.join(" | ").toStdString();
        for (int i = 0; i < printed.size(); ++i) {
            SCOPED_TRACE(k.models[i].toStdString());
            EXPECT_TRUE(printed[i].contains("L2") && printed[i].contains("30/06/2027") &&
                        printed[i].contains("L1"))
                << printed[i].toStdString();
        }
        EXPECT_EQ(stored("ENTETE_SORTIES"), headers);
        EXPECT_EQ(stored("SORTIES"), lines);
        EXPECT_DOUBLE_EQ(lotStock("L2"), 4);
        ui().confirmAnswers.clear();
    }
}

// Every command of the lot lists' menus has its layout in the program's report project, and "Imprimer
// la selection" prints the documents grid without the depot and payment-mode columns, which the
// list shows again afterwards.
TEST_F(LotSaleScreens, TheListsMenusPrintTheirModelsAndTheGrid)
{
    company->exec(
        "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
        "DENOMINATION, ID_MAGAZIN, ID_REGLEMENT, F_POSE, REFACTION, CESSION, LOCKED, TOTAL_HT, "
        "TOTAL_TVA, TOTAL_TTC, TOTAL_FACTURE) VALUES (601, 1, '0042', '2026-02-02', 1, 'SARL El Nour', "
        "1, 1, 0, 0, 0, 1, 100, 19, 119, 119)");
    company->dm().TR_VORTA.commitRetaining();
    useProgramReports();
    QString printed;
    company->preview = [&](const report::Document& d, QWidget*) {
        QTemporaryDir out;
        const QString pdf = QDir(out.path()).filePath("grid.pdf");
        d.writePdf(pdf);
        printed = vorta::test::pdfText(pdf);
    };
    for (const char* command : {"FacturesdeventesLot1Click", "BonsdelivraisonsLot1Click"}) {
        SCOPED_TRACE(command);
        printed.clear();
        listScript = [&](TLISTE_VENTES& l) {
            l.FormShow();
            QStringList disabled;
            const std::function<void(const QMenu*, const QStringList&)> walk = [&](const QMenu* m,
                                                                                   const QStringList& path) {
                for (QAction* a : m->actions()) {
                    if (a->isSeparator())
                        continue;
                    if (a->menu())
                        walk(a->menu(), path + QStringList{a->text()});
                    else if (!a->isEnabled())
                        disabled << (path + QStringList{a->text()}).join(" > ");
                }
            };
            walk(l.printPopup, {});
            EXPECT_TRUE(disabled.isEmpty()) << disabled.join(" | ").toStdString();
            const int depot = l.documentColumn("ID_MAGAZIN");
            ASSERT_GE(depot, 0);
            ASSERT_FALSE(l.VENTES->isColumnHidden(depot));
            QAction* grid = l.printAction({"Imprimer la selection"});
            ASSERT_NE(grid, nullptr);
            grid->trigger();
            EXPECT_FALSE(l.VENTES->isColumnHidden(depot));
            l.cxButton4Click();
        };
        ASSERT_TRUE(company->runMenuCommand(command));
        if (QString(command).startsWith("Factures")) {
            EXPECT_TRUE(printed.contains("0042")) << printed.toStdString();
            EXPECT_FALSE(printed.contains("DEPOTS")) << printed.toStdString();
            EXPECT_FALSE(printed.contains("M. Reg.")) << printed.toStdString();
        } else {
            EXPECT_TRUE(printed.isEmpty()) << "an empty list printed " << printed.toStdString();
        }
    }
}

// "Liste des produits" of the lot entry shows the depot's lots to look at: only the lot picker writes
// a lot line (with its lot's cost, two lots of one article apart), so the list adds nothing.
TEST_F(LotSaleScreens, TheProductListShowsTheLotsAndAddsNothing)
{
    QStringList shown;
    bool canAdd = true;
    otherScript = [&](QDialog& d) {
        auto* list = qobject_cast<TLISTE_PRODUITS*>(&d);
        ASSERT_NE(list, nullptr) << d.objectName().toStdString();
        ASSERT_NE(list->cxGrid2, nullptr);
        EXPECT_TRUE(list->cxGrid2->isVisibleTo(list));
        data::Dataset& lots = list->cxGrid2->dataset();
        for (int r = 0; r < lots.recordCount(); ++r)
            shown << lots.valueAt(r, lots.field("NUM_LOT").index()).toString();
        canAdd = list->Ajouter->isEnabled();
        list->AjouterClick();
    };
    addThroughTheList();
    entryScript = [&](TEDIT_VENTE& e) {
        enterLots(e, {{"L2", "2"}});
        e.cxButton3Click();
        EXPECT_EQ(dm().SORTIES().recordCount(), 1);
        e.validerClick();
        EXPECT_EQ(e.result(), QDialog::Accepted) << ui().messages.join(" | ").toStdString();
    };
    ASSERT_TRUE(company->runMenuCommand("FacturesdeventesLot1Click"));
    EXPECT_TRUE(shown.contains("L1") && shown.contains("L2")) << shown.join(" | ").toStdString();
    EXPECT_FALSE(canAdd);
    EXPECT_EQ(stored("SORTIES"), 1);
    EXPECT_DOUBLE_EQ(lotStock("L2"), 2);
}

// The cession and supply-and-fit flags change only while the document has no line: a line already
// priced would otherwise stand under the other kind of sale.
// The lot entry names its controls with its own captions, not with the sales entry's.
TEST_F(LotSaleScreens, TheEntryShowsTheLotEntrysCaptions)
{
    addThroughTheList();
    entryScript = [&](TEDIT_VENTE& e) {
        for (const auto& [label, caption] :
             {std::pair{"LabelREGLEMENT", "M.Regl."}, std::pair{"LabelNUM_BC", "Bon de Commande"},
              std::pair{"Label14", "Nom du Chauffeur"}, std::pair{"Label15", "Matricule Camion"},
              std::pair{"LabelOBS", "Obs."}}) {
            auto* l = e.findChild<QLabel*>(QLatin1String(label));
            ASSERT_NE(l, nullptr) << label;
            EXPECT_EQ(l->text(), QString::fromUtf8(caption)) << label;
        }
        EXPECT_EQ(e.Gros->text(), "Réfaction");
        EXPECT_EQ(e.cession->text(), "Facture deCession");
        ui().confirmAnswers << true;
        e.annulerClick();
    };
    ASSERT_TRUE(company->runMenuCommand("FacturesdeventesLot1Click"));
}

TEST_F(LotSaleScreens, TheKindOfSaleStaysOnceLinesArePriced)
{
    addThroughTheList();
    entryScript = [&](TEDIT_VENTE& e) {
        e.FormShow();
        // No line yet: the flag takes the click.
        e.cession->click();
        EXPECT_EQ(dm().ENTET_SORTIES().field("CESSION").asInt(), 1);
        e.cession->click();
        EXPECT_EQ(dm().ENTET_SORTIES().field("CESSION").asInt(), 0);
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join(" | ").toStdString();
        enterLots(e, {{"L2", "2"}});
        for (widgets::DbCheckBox* flag : {e.cession, e.fp}) {
            SCOPED_TRACE(flag->objectName().toStdString());
            ui().messages.clear();
            const bool before = flag->isChecked();
            flag->click();
            EXPECT_EQ(ui().messages, QStringList{"Lignes articles n'est pas vide"});
            EXPECT_EQ(flag->isChecked(), before);
        }
        EXPECT_EQ(dm().ENTET_SORTIES().field("CESSION").asInt(), 0);
        EXPECT_EQ(dm().ENTET_SORTIES().field("F_POSE").asInt(), 0);
        ui().confirmAnswers << true;
        e.annulerClick();
    };
    ASSERT_TRUE(company->runMenuCommand("FacturesdeventesLot1Click"));
}

// The documents grid's popup holds the two conversions of the lot lists, the lines listing's the
// same: the merge on the delivery notes only, since invoices taken as notes would be billed twice.
// No list offers the quarry sale or the weighing tickets. The documents grid shows the lot lists'
// columns.
TEST_F(LotSaleScreens, ThePopupHoldsTheConversionsOfItsKind)
{
    const struct
    {
        const char* command;
        QStringList popup;
    } cases[] = {
        {"FacturesdeventesLot1Click", {"Transferer en avoir"}},
        {"BonsdelivraisonsLot1Click", {"Transferer en factures", "Transferer en avoir"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        listScript = [&](TLISTE_VENTES& l) {
            l.FormShow();
            for (QMenu* menu : {l.AdvPopupMenu2, l.listingPopup}) {
                ASSERT_NE(menu, nullptr);
                QStringList shown;
                for (QAction* a : menu->actions())
                    if (a->isVisible() && !a->isSeparator())
                        shown << a->text() + (a->isEnabled() ? "" : " (off)");
                EXPECT_EQ(shown.join(" | ").toStdString(), c.popup.join(" | ").toStdString());
            }
            // The grid's columns (the screens' user sees the cost of sales).
            QStringList fields;
            for (int column = 0; column < l.VENTES->model()->columnCount(); ++column)
                if (!l.VENTES->isColumnHidden(column))
                    fields << l.VENTES->columnsModel()->column(column).field;
            EXPECT_EQ(fields.join(" ").toStdString(),
                      "LOCKED CESSION REGLEE NUM_PIECE DATE_PIECE DENOMINATION TOTAL_CONSOMMATION TOTAL_HT "
                      "TOTAL_TVA "
                      "TOTAL_TTC TIMBRE REMISE TOTAL_FACTURE ID_MAGAZIN ID_REGLEMENT");
            EXPECT_EQ(l.BPESEE, nullptr);
            EXPECT_EQ(l.imp_bon, nullptr);
            EXPECT_EQ(l.imp_bon_a4, nullptr);
            l.cxButton4Click();
        };
        ASSERT_TRUE(company->runMenuCommand(c.command));
    }
}

// A document added through a lot list is numbered as it is validated, padded to four digits, or kept
// whole from 10000 on; until then the entry shows the number of a document not numbered yet. Its
// copy into a credit note is numbered in the credit notes' series as drawn, and so is the invoice of
// merged delivery notes.
TEST_F(LotSaleScreens, TheListsNumberTheirDocumentsOnFourDigits)
{
    const struct
    {
        const char* command;
        int kind;
        const char* before; // the number of a document of the kind stored already
        const char* number;
    } cases[] = {
        {"FacturesdeventesLot1Click", 1, nullptr, "0001"},
        {"FacturesdeventesLot1Click", 1, "0122", "0123"},
        {"FacturesdeventesLot1Click", 1, "9999", "10000"},
        {"BonsdelivraisonsLot1Click", 2, nullptr, "0001"},
    };
    // The number of the kind's document stored last.
    const auto newestNumber = [this](int kind) {
        return value("SELECT FIRST 1 NUM_PIECE FROM ENTETE_SORTIES WHERE NATURE_SORTIE = :K ORDER BY "
                     "ID_ENT_SORT DESC",
                     {{"K", kind}})
            .toString()
            .trimmed()
            .toStdString();
    };
    int id = 700;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.number);
        if (c.before) {
            company->exec(QStringLiteral("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, "
                                         "DATE_PIECE, ID_CLIENT, DENOMINATION, ID_MAGAZIN, LOCKED) VALUES "
                                         "(%1, %2, '%3', '2026-02-02', 1, 'SARL El Nour', 1, 1)")
                              .arg(++id)
                              .arg(c.kind)
                              .arg(QLatin1String(c.before)));
            dm().TR_VORTA.commitRetaining();
        }
        QString shown;
        addThroughTheList();
        entryScript = [&](TEDIT_VENTE& e) {
            enterLots(e, {{"L1", "1"}});
            shown = e.NUM_FACT->text();
            e.validerClick();
            EXPECT_EQ(e.result(), QDialog::Accepted) << ui().messages.join(" | ").toStdString();
        };
        ASSERT_TRUE(company->runMenuCommand(c.command));
        EXPECT_EQ(shown.toStdString(), "00000");
        EXPECT_EQ(newestNumber(c.kind), c.number);
    }

    // The popup's conversions, on the list's newest document.
    const struct
    {
        const char* command;
        const char* action;
        int kind;
        const char* number;
    } conversions[] = {
        {"FacturesdeventesLot1Click", "ransfrerenavoir1", 5, "1"},
        {"BonsdelivraisonsLot1Click", "ransfererenfactures1", 1, "10001"},
    };
    entryScript = {};
    for (const auto& c : conversions) {
        SCOPED_TRACE(c.action);
        listScript = [&](TLISTE_VENTES& l) {
            l.FormShow();
            l.VENTES->selectRow(0);
            QAction* a = nullptr;
            for (QAction* each : l.AdvPopupMenu2->actions())
                if (each->objectName() == QLatin1String(c.action))
                    a = each;
            ASSERT_NE(a, nullptr);
            a->trigger();
            l.cxButton4Click();
        };
        ui().messages.clear();
        ASSERT_TRUE(company->runMenuCommand(c.command));
        EXPECT_EQ(newestNumber(c.kind), c.number) << ui().messages.join(" | ").toStdString();
    }
}

// The lot lists keep no layout of their grid: what the sales lists stored is neither shown nor
// written over, whatever the user changed in the grid.
TEST_F(LotSaleScreens, TheListsKeepNoGridLayout)
{
    const QString file = QDir(company->programFolder.path()).filePath("ventes.ini");
    const QByteArray stored("[VENTES]\nDENOMINATION=12,300,0\n");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(stored);
    }
    for (const char* command : {"FacturesdeventesLot1Click", "BonsdelivraisonsLot1Click"}) {
        SCOPED_TRACE(command);
        listScript = [&](TLISTE_VENTES& l) {
            l.FormShow();
            EXPECT_FALSE(l.VENTES->isColumnHidden(l.documentColumn("DENOMINATION")));
            l.VENTES->setColumnHidden(l.documentColumn("TIMBRE"), true);
            l.cxButton4Click();
        };
        ASSERT_TRUE(company->runMenuCommand(command));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), stored);
    }
}

// A double click switches the lock of the document when it is made on the lock column, and changes
// nothing elsewhere.
TEST_F(LotSaleScreens, ADoubleClickSwitchesTheLockOnItsColumnOnly)
{
    company->exec(
        "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
        "DENOMINATION, ID_MAGAZIN, F_POSE, REFACTION, CESSION, LOCKED) VALUES (610, 2, '0042', '2026-02-02', "
        "1, 'SARL El Nour', 1, 0, 0, 0, 0)");
    dm().TR_VORTA.commitRetaining();
    const struct
    {
        const char* column;
        int locked;
    } clicks[] = {{"DENOMINATION", 0}, {"NUM_PIECE", 0}, {"LOCKED", 1}, {"TOTAL_FACTURE", 1}, {"LOCKED", 0}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.column);
        listScript = [&](TLISTE_VENTES& l) {
            l.FormShow();
            l.VENTESDblClick(l.documentColumn(QString::fromLatin1(c.column)));
            l.cxButton4Click();
        };
        ASSERT_TRUE(company->runMenuCommand("BonsdelivraisonsLot1Click"));
        EXPECT_EQ(value("SELECT LOCKED FROM ENTETE_SORTIES WHERE ID_ENT_SORT = 610").toInt(), c.locked);
    }
    // The lines listing's double click is not on the lock column.
    listScript = [&](TLISTE_VENTES& l) {
        l.FormShow();
        l.VENTESDblClick(-1);
        l.cxButton4Click();
    };
    ASSERT_TRUE(company->runMenuCommand("BonsdelivraisonsLot1Click"));
    EXPECT_EQ(value("SELECT LOCKED FROM ENTETE_SORTIES WHERE ID_ENT_SORT = 610").toInt(), 0);
}
