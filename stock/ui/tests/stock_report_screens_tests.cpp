// The stock status and balance screens opened by their menu commands on the test company, driven with
// the mouse: the list, "Tous les mouvements", the card of a row and its print.
#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/report/report_project.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/documents.h"
#include "core/testing/money_literals.h"
#include "core/testing/scripted_interaction.h"
#include "core/testing/test_company.h"
#include "stock/ui/stock_commands.h"
#include "stock/ui/stock_report_screens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::stock::ui;

namespace {

// Menu commands open the stock status and balance screens on a company of the test's own, under a
// fixed clock. Each dialog passes through one run hook, which notes its name in shown and runs the
// script stored under that name. A script may open a further dialog, such as an article's card,
// which goes through the same hook before the first script resumes. Prints go to a hook that keeps
// their page counts, unless a test turns it off before running its command.
class StockReportScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm = test::openDataModule(test::freshTestCompany(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        ref = std::make_unique<TDM_REF_ENTREE>(*dm);
        dm->setCurrentUserId(test::company::kCashier);
        dm->DOSSIERS().open();
        dm->PARAMETRES().open();
        login = {test::company::kCashier, "caisse"};
        project = report::ReportProject::load(QDir(test::runtimeDir()).filePath("reports"));
        // The bags all sold: their line has no stock left.
        test::StockDocuments(dm->TR_VORTA).sell(QDate(2026, 2, 1), 50, "00001", test::company::kCement);
        StockCommandDeps deps;
        deps.context = [this] {
            StockScreenContext c;
            c.dm = dm.get();
            c.dmRef = ref.get();
            c.ui = &ui;
            c.clock = &clock;
            c.login.userId = test::company::kCashier;
            c.reports = &project;
            // Copied when the context is built, as previewHook is read then; a test sets both
            // before run(). The scripts are looked up later, when a dialog is shown.
            c.askPeriod = askPeriod;
            if (previewHook)
                c.preview = [this](const report::Document& doc, QWidget*) {
                    previews.push_back(doc.pageCount());
                };
            c.run = [this](QDialog& d) -> int {
                d.show();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
                // A dialog without an object name, such as the report preview, is listed by its
                // class name with its namespaces.
                shown << (d.objectName().isEmpty() ? QString::fromLatin1(d.metaObject()->className())
                                                   : d.objectName());
                // A dialog with no script is only shown and hidden, so an unexpected one doesn't
                // block the test but appears in shown.
                if (auto it = scripts.find(d.objectName()); it != scripts.end())
                    it->second(d);
                d.hide();
                return d.result();
            };
            return c;
        };
        registerStockReportCommands(table, deps);
    }

    void run(const char* command)
    {
        const Command* c = table.find(QString::fromLatin1(command));
        // A failed ASSERT leaves only this helper, not the test; the checks on shown then fail
        // too, as no dialog was opened.
        ASSERT_NE(c, nullptr) << command;
        CommandEnv env{*dm, login, ui};
        runCommand(*c, env);
    }

    // Sends a single click and then the double-click to the centre of the row's cell in column 3.
    // visualRect gives viewport coordinates, so the events go to the viewport and not to the grid.
    static void doubleClickRow(QTableView& grid, int row)
    {
        const QRect r = grid.visualRect(grid.model()->index(row, 3));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, r.center());
    }

    ScriptedInteraction ui;
    FixedClock clock{QDate(2026, 3, 14)};
    std::unique_ptr<TDM> dm;
    // Built on *dm and declared after it, so it is destroyed first.
    std::unique_ptr<TDM_REF_ENTREE> ref;
    LoginState login;
    CommandTable table;
    report::ReportProject project;
    // Keyed by the dialog's object name. The scripts cast without a check, so the key must match
    // the class they cast to.
    std::map<QString, std::function<void(QDialog&)>> scripts;
    QStringList shown;
    // One entry for each print sent to the hook, holding its page count; the tests use the size as
    // the number of prints.
    std::vector<int> previews;
    bool previewHook = true;
    std::function<void(QDate&, QDate&, QWidget*)> askPeriod;
};

} // namespace

TEST_F(StockReportScreens, TheStatusListsTheStockAndOpensTheCardOfARow)
{
    scripts["TETAT_STOCK"] = [&](QDialog& d) {
        auto& s = static_cast<TETAT_STOCK&>(d);
        ASSERT_TRUE(s.cxGrid1->isVisible());
        EXPECT_EQ(s.D->date(), QDate(2026, 3, 14));
        EXPECT_EQ(s.cxGrid1->model()->rowCount(), 2); // tiles, and the bags sold out
        QTest::mouseClick(s.tm, Qt::LeftButton);      // "Tous les mouvements" cleared
        // ASSERT, since the next steps read and double-click the one row left: clearing the box
        // takes the list from 2 rows to 1 by dropping the bags.
        ASSERT_EQ(s.cxGrid1->model()->rowCount(), 1);
        EXPECT_EQ(s.list().field("REF").asString().trimmed(), "CR30");
        // The card's script runs to its end inside this call; the list must then still answer,
        // going back from 1 row to 2.
        doubleClickRow(*s.cxGrid1, 0);
        QTest::mouseClick(s.tm, Qt::LeftButton);
        EXPECT_EQ(s.cxGrid1->model()->rowCount(), 2);
    };
    scripts["TFICHE_STOCK"] = [&](QDialog& d) {
        auto& card = static_cast<TFICHE_STOCK&>(d);
        // A double-click titles the card with the designation alone.
        EXPECT_FALSE(card.PRODUIT->text().isEmpty());
        EXPECT_FALSE(card.PRODUIT->text().startsWith("Ref. :"));
        EXPECT_EQ(card.cxGrid1->model()->rowCount(), 1); // the opening inventory
        // The card of the row's depot names it.
        const QVariant depot = dm->ds("ETAT_STOCK_SC").field("ID_MAGAZIN").value();
        ASSERT_FALSE(depot.isNull());
        EXPECT_TRUE(card.depot->isVisibleTo(&card));
        EXPECT_EQ(
            card.depot->text(),
            db::selectValue(dm->TR_VORTA, "SELECT MAGAZIN FROM MAGAZINS WHERE ID_MAG = :M", {{"M", depot}})
                .toString());
        card.Fichedestock1Click();
    };
    run("Etatdestok1Click");
    EXPECT_EQ(shown, (QStringList{"TETAT_STOCK", "TFICHE_STOCK"}));
    EXPECT_EQ(previews.size(), 1u);
    EXPECT_FALSE(dm->ds("ETAT_STOCK_SC").isActive()); // closed by the command
}

// The status opens on a date of the open year: today within it, else the year's nearest day, so that
// the next year's file opened before New Year, or an older year looked at afterwards, shows its stock.
TEST_F(StockReportScreens, TheStatusOpensOnADateOfTheOpenYear)
{
    const struct
    {
        QDate today, shown;
    } cases[] = {
        {QDate(2026, 3, 14), QDate(2026, 3, 14)},
        {QDate(2025, 12, 20), QDate(2026, 1, 1)},
        {QDate(2027, 2, 1), QDate(2026, 12, 31)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        // The context holds a pointer to this clock, so the new day reaches the commands without
        // registering them again.
        clock.set(QDateTime(c.today, QTime(10, 0)));
        shown.clear();
        for (const char* screen : {"TETAT_STOCK", "TETAT_STOCK_DEPOT"})
            scripts[screen] = [&](QDialog& d) {
                auto& s = static_cast<StockReportScreen&>(d);
                EXPECT_EQ(s.D->date(), c.shown) << d.objectName().toStdString();
            };
        run("Etatdestok1Click");
        run("Etatdestokpardpt1Click");
        // Also proves that both scripts ran: had a screen not opened, its date check would have
        // been skipped without a failure.
        EXPECT_EQ(shown, (QStringList{"TETAT_STOCK", "TETAT_STOCK_DEPOT"}));
        scripts.clear();
    }
}

// The program itself sets no preview hook: the prints then open the preview window.
TEST_F(StockReportScreens, WithoutAPreviewHookThePrintsOpenThePreviewWindow)
{
    previewHook = false;
    scripts["TETAT_STOCK"] = [&](QDialog& d) {
        auto& s = static_cast<TETAT_STOCK&>(d);
        // Opens the card, whose script prints at once: the first preview window comes from inside
        // the card, the second from the status once the card is closed.
        s.cxButton1Click(); // "Fiche de stock"
        s.Etatdesstockparfamille1Click();
    };
    scripts["TFICHE_STOCK"] = [&](QDialog& d) { static_cast<TFICHE_STOCK&>(d).Fichedestock1Click(); };
    run("Etatdestok1Click");
    EXPECT_EQ(shown, (QStringList{"TETAT_STOCK", "TFICHE_STOCK", "vorta::report::ReportPreviewDialog",
                                  "vorta::report::ReportPreviewDialog"}));
}

// By average cost the balance asks its period first, on the fiscal year, and runs on the dates chosen.
TEST_F(StockReportScreens, TheBalanceRunsOnThePeriodAskedFirst)
{
    // The dates come in holding the proposed year and go out holding the choice, changed in place
    // through the references.
    askPeriod = [](QDate& from, QDate& to, QWidget*) {
        EXPECT_EQ(from, QDate(2026, 1, 1));
        EXPECT_EQ(to, QDate(2026, 12, 31));
        from = QDate(2026, 3, 1);
        to = QDate(2026, 3, 31);
    };
    scripts["TBALANCE_STOCK"] = [&](QDialog& d) {
        auto& s = static_cast<TBALANCE_STOCK&>(d);
        EXPECT_EQ(s.DU->date(), QDate(2026, 3, 1));
        EXPECT_EQ(s.AU->date(), QDate(2026, 3, 31));
        // Looks at the query's own parameter too, so the list must run on the chosen start and not
        // merely display it.
        EXPECT_EQ(s.list().param("DU").toDate(), QDate(2026, 3, 1));
    };
    run("Balancedesstocks1Click");
    EXPECT_EQ(shown, QStringList{"TBALANCE_STOCK"});
}

TEST_F(StockReportScreens, TheDepotBalanceListsTheFirstDepotOverTheYear)
{
    scripts["TBALANCE_STOCK_DEPOT"] = [&](QDialog& d) {
        // The depot balance is the same class under another object name, hence the cast.
        auto& s = static_cast<TBALANCE_STOCK&>(d);
        EXPECT_EQ(s.depot->currentText(), QString::fromUtf8("Dépôt central"));
        EXPECT_EQ(s.DU->date(), QDate(2026, 1, 1));
        EXPECT_EQ(s.AU->date(), QDate(2026, 12, 31));
        EXPECT_EQ(s.cxGrid1->model()->rowCount(), 2);
        // Leaves only the tiles, so the card opened below must be that of CR30.
        QTest::mouseClick(s.tm, Qt::LeftButton);
        EXPECT_EQ(s.cxGrid1->model()->rowCount(), 1);
        // The only print of this test; the card's script makes none, which gives the single
        // preview expected at the end.
        s.Etatdesstock1Click();
        s.cxButton1Click();
    };
    scripts["TFICHE_STOCK_DU_AU_DEPOT"] = [&](QDialog& d) {
        auto& card = static_cast<TFICHE_STOCK&>(d);
        EXPECT_EQ(card.depot->text(), QString::fromUtf8("Dépôt central"));
        // Opened by the button, the card's title starts with the reference, unlike the one opened
        // by a double-click in the status.
        EXPECT_TRUE(card.PRODUIT->text().startsWith("Ref. : CR30"));
    };
    run("Balancedesstockpardpot1Click");
    EXPECT_EQ(shown, (QStringList{"TBALANCE_STOCK_DEPOT", "TFICHE_STOCK_DU_AU_DEPOT"}));
    EXPECT_EQ(previews.size(), 1u);
}
