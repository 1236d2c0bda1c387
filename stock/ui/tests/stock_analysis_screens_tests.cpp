// The stock analysis reports opened by their menu commands on the test company: the grid prints
// (company header, title, period line, the chart above the table, the total) read back from the PDF,
// the double-click to the article's stock card, and the consumption's right checked after its flags
// are filled.
#include "core/commands/rights.h"
#include "core/report/document.h"
#include "core/report/report_project.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/documents.h"
#include "core/testing/money_literals.h"
#include "core/testing/pdf_text.h"
#include "core/testing/scripted_interaction.h"
#include "stock/ui/stock_analysis_screen.h"
#include "stock/ui/stock_commands.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/filter_row.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::stock::ui;
using namespace vorta::test::literals;

namespace {

class StockAnalysisScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm = test::openDataModule(test::freshTestCompany(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        dm->setCurrentUserId(test::company::kCashier);
        dm->PARAMETRES().open();
        project = report::ReportProject::load(QDir(test::runtimeDir()).filePath("reports"));
        StockCommandDeps deps;
        deps.context = [this] {
            StockScreenContext c;
            c.dm = dm.get();
            c.ui = &ui;
            c.clock = clock;
            c.rights = [this](int screen) { return screenRights(screen); };
            c.run = [this](QDialog& d) -> int {
                d.show();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
                if (auto* s = qobject_cast<StockAnalysisScreen*>(&d); s && script)
                    script(*s);
                d.hide();
                return d.result();
            };
            c.preview = [this](const report::Document& doc, QWidget*) {
                const QString path = dir.filePath(QStringLiteral("print%1.pdf").arg(++printed));
                doc.writePdf(path);
                lastPdf = path;
            };
            c.reports = &project;
            c.openStockCard = [this](const StockScreenContext&, int article, int depot, QDate from, QDate to,
                                     QWidget*) {
                card = QStringLiteral("%1|%2|%3|%4")
                           .arg(article)
                           .arg(depot)
                           .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
            };
            return c;
        };
        registerStockCommands(table, deps);
    }

    void run(const char* command)
    {
        const Command* c = table.find(QString::fromLatin1(command));
        ASSERT_NE(c, nullptr) << command;
        LoginState login;
        CommandEnv env{*dm, login, ui};
        runCommand(*c, env);
    }

    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm;
    report::ReportProject project;
    CommandTable table;
    std::function<void(StockAnalysisScreen&)> script;
    std::function<Rights(int)> screenRights = [](int) { return Rights::all(); };
    const Clock* clock = nullptr; // none: the system's
    QTemporaryDir dir;
    QString lastPdf, card;
    int printed = 0;
};

} // namespace

// "Imprimer" of the grid reports prints the company header, the title, the period and the total; the
// monthly variation puts its chart above the table.
TEST_F(StockAnalysisScreens, GridPrintsCarryHeaderPeriodTotalAndChart)
{
    test::StockDocuments docs(dm->TR_VORTA);
    test::SaleLine l;
    l.kind = 1;
    l.number = "7";
    l.date = QDate(2026, 2, 1);
    l.quantity = 10;
    l.price = 1000_m;
    docs.sale(l);
    db::executeSql(dm->TR_VORTA, "UPDATE SORTIES SET HT = 10000, PRIX_UNITAIRE = 1000");
    struct Case
    {
        const char* command;
        QStringList expected;
        bool picture;
        int choice; // the first choice box set to this item first; -1: none
    };
    const Case cases[] = {
        {"Listedessorties1Click",
         {"du Hodna", "Liste des sorties", "Du: 01/01/2026 Au: 31/12/2026", "Carreau 30x30", "10 000.00"},
         false,
         -1},
        // "Produits finis": the tiles and the cement.
        {"Variationmensuelle1Click",
         {"du Hodna", "Variation des stocks", "STOCK FINAL", "85 000.00"},
         true,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        lastPdf.clear();
        script = [&c](StockAnalysisScreen& s) {
            if (c.choice >= 0) {
                QComboBox* box = s.choiceBox(s.setup().choices.front().name);
                box->setCurrentIndex(c.choice);
                emit box->activated(c.choice);
            }
            QTest::mouseClick(s.IMPRIMER, Qt::LeftButton);
        };
        run(c.command);
        ASSERT_FALSE(lastPdf.isEmpty());
        const QString text = test::pdfText(lastPdf);
        for (const QString& e : c.expected)
            EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
        const QString images = test::popplerOutput("pdfimages", {"-list", lastPdf});
        EXPECT_EQ(images.count(QStringLiteral("image")) > 0, c.picture) << images.toStdString();
    }
}

// The sales-exit journal keeps to the rows matching the text typed in its filter row.
TEST_F(StockAnalysisScreens, TheSalesExitJournalFiltersItsRows)
{
    test::StockDocuments docs(dm->TR_VORTA);
    docs.sell(QDate(2026, 2, 1), 3, "00001", 1);
    docs.sell(QDate(2026, 2, 2), 2, "00002", int(test::company::kCement));
    QStringList seen;
    script = [&](StockAnalysisScreen& s) {
        ASSERT_NE(s.filterRow(), nullptr);
        seen << QString::number(s.dataset().recordCount());
        QLineEdit* ref = s.filterRow()->box(QStringLiteral("REF"));
        ASSERT_NE(ref, nullptr);
        QTest::keyClicks(ref, QStringLiteral("CIM"));
        s.filterRow()->apply();
        seen << QString::number(s.dataset().recordCount()) << s.dataset().field("REF").asString().trimmed();
    };
    run("Listedessorties1Click");
    EXPECT_EQ(seen, (QStringList{"2", "1", "CIM"}));
}

// A double-click on a row of the negative-stock check opens the article's card in its depot, from the
// start of the fiscal year to the screen's date.
TEST_F(StockAnalysisScreens, DoubleClickOpensTheArticlesStockCard)
{
    test::StockDocuments docs(dm->TR_VORTA);
    docs.sell(QDate(2026, 4, 1), 130);
    script = [](StockAnalysisScreen& s) {
        ASSERT_EQ(s.dataset().recordCount(), 1);
        widgets::DatasetGrid* grid = s.grid();
        const QRect cell = grid->visualRect(grid->model()->index(0, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    };
    run("Etatdesstocksngtifs1Click");
    EXPECT_EQ(card, "1|1|2026-01-01|2026-12-31");
}

// The consumption gives its lines their flags first, then checks the right.
TEST_F(StockAnalysisScreens, ConsumptionFillsFlagsBeforeItsRightIsChecked)
{
    test::StockDocuments docs(dm->TR_VORTA);
    docs.sell(QDate(2026, 4, 1), 3);
    screenRights = [](int) { return Rights{}; };
    bool shown = false;
    script = [&](StockAnalysisScreen&) { shown = true; };
    run("Consommation1Click");
    EXPECT_FALSE(shown);
    EXPECT_EQ(db::selectValue(dm->TR_VORTA, "SELECT COUNT(*) FROM SORTIES WHERE GROS IS NULL OR F_P IS NULL")
                  .toInt(),
              0);
    EXPECT_TRUE(ui.messages.contains(QString::fromUtf8("Vous n'avez pas les autorisatins nécessaires")));
}

// Each family of analysis reports through its menu command: the screen opens, computes again, prints
// (its first layout, or its grid) to a PDF that carries its title, and closes.
TEST_F(StockAnalysisScreens, EachReportOpensReloadsPrintsAndCloses)
{
    test::StockDocuments docs(dm->TR_VORTA);
    docs.sell(QDate(2026, 2, 1), 3);
    struct Case
    {
        const char* command;
        const char* screen;
        const char* printed;
    };
    const Case cases[] = {
        {"Inventaire2Click", "TINVENTAIRES", "INVENTAIRE DES PRODUIT"},
        {"Inventairepardpt1Click", "TINVENTAIRE_DEPOT", "INVENTAIRE DES PRODUIT"},
        {"Listedesprix1Click", "TLISTE_PRIX", "LISTE DES PRIX"},
        {"Consommation1Click", "TALL_CONSOMMATION", "ETAT DES CONSOMMATIONS"},
        {"Consommationpardpot1Click", "Tconsommation_depot", "ETAT DES CONSOMMATIONS"},
        {"Variationmensuelle1Click", "TVARIATION_STOCK", "Variation des stocks"},
        {"Variationmensuellepardpot1Click", "TVARIATION_STOCK_DEPOT", "Variation des stocks"},
        {"Recapmensueldesventes1Click", "TRECAP_MENS_VENTES", "Recap mensuelle des ventes"},
        {"Listedessorties1Click", "TMVT_SORTIES", "Liste des sorties"},
        {"ableudebord011Click", "Tdashboard_01", "Tableau de bord 01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        lastPdf.clear();
        QString shown;
        bool reloaded = false, closed = false;
        script = [&](StockAnalysisScreen& s) {
            shown = s.objectName();
            reloaded = s.reload();
            if (s.printMenu)
                s.printMenu->actions().front()->trigger();
            else
                QTest::mouseClick(s.IMPRIMER, Qt::LeftButton);
            QTest::mouseClick(s.fermer, Qt::LeftButton);
            closed = s.result() == QDialog::Accepted;
        };
        run(c.command);
        EXPECT_EQ(shown, QString::fromLatin1(c.screen));
        EXPECT_TRUE(reloaded);
        EXPECT_TRUE(closed);
        ASSERT_FALSE(lastPdf.isEmpty());
        const QString text = test::pdfText(lastPdf);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.printed))) << text.left(400).toStdString();
    }
}

// The dashboard opens on the week of today, or of the open year's nearest day when today lies outside
// it, its days kept within the year.
TEST_F(StockAnalysisScreens, TheDashboardsWeekLiesInTheOpenYear)
{
    const struct
    {
        QDate today, du, au;
    } cases[] = {
        {QDate(2026, 3, 11), QDate(2026, 3, 9), QDate(2026, 3, 15)},
        {QDate(2027, 1, 10), QDate(2026, 12, 28), QDate(2026, 12, 31)},
        {QDate(2025, 12, 20), QDate(2026, 1, 1), QDate(2026, 1, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        FixedClock today(c.today);
        clock = &today;
        QDate du, au;
        script = [&](StockAnalysisScreen& s) {
            ASSERT_NE(s.DU, nullptr);
            du = s.DU->date();
            au = s.AU->date();
            QTest::mouseClick(s.fermer, Qt::LeftButton);
        };
        run("ableudebord011Click");
        EXPECT_EQ(du, c.du);
        EXPECT_EQ(au, c.au);
        clock = nullptr;
    }
}
