// The serial-number lookup, the storage locations and the qualities, opened by their menu commands
// on the test company and driven with the keyboard and the mouse.
#include "core/commands/rights.h"
#include "core/testing/data_module.h"
#include "core/testing/documents.h"
#include "core/testing/rows.h"
#include "core/testing/scripted_interaction.h"
#include "masterdata/ui/emplacements.h"
#include "masterdata/ui/qualites.h"
#include "stock/ui/info_num_serie.h"
#include "stock/ui/stock_commands.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::stock::ui;

namespace {

constexpr const char* kNoRights = "Vous n'avez pas les autorisatins nécessaires";

// Each test runs a menu command on a company of its own and drives the dialog it opens. The
// context's run hook stands in for the modal loop: it shows the dialog, waits until it is exposed,
// hands it to script, then hides it and returns its result. The hooks reach the fixture through
// this, so a script or a user id set after SetUp still counts when the command runs.
class StockLookupScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm = test::openDataModule(test::freshTestCompany(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        dm->setCurrentUserId(test::company::kCashier);
        login = {test::company::kCashier, "caisse"};
        StockCommandDeps deps;
        deps.context = [this] {
            StockScreenContext c;
            c.dm = dm.get();
            c.ui = &ui;
            // Asked at the moment of the check, for the user dm holds then; a test can change the
            // user after SetUp and get that user's rights.
            c.rights = [this](int screen) { return rightsFor(*dm, screen); };
            c.run = [this](QDialog& d) -> int {
                d.show();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
                // Counted before the script runs, so a script cut short by an ASSERT still counts
                // its dialog, while a command refused before its dialog adds nothing.
                ++shown;
                if (script)
                    script(d);
                const int result = d.result();
                d.hide();
                return result;
            };
            // The stock commands receive the master data screens through these two factories; the
            // caller owns the dialog returned.
            c.locationsScreen = [](const widgets::ScreenContext& s, Rights r, QWidget* p) {
                return std::make_unique<masterdata::ui::TEMPLACEMENTS>(*s.dm, *s.ui, r, p);
            };
            c.qualitiesScreen = [](const widgets::ScreenContext& s, Rights r, QWidget* p) {
                return std::make_unique<masterdata::ui::TQUALITES>(*s.dm, *s.ui, r, p);
            };
            return c;
        };
        registerStockLookupCommands(table, deps);
    }

    // Returns what runCommand returns. The lookup is checked with EXPECT because ASSERT can't be
    // used in a function that returns a value; the test on c then keeps an unknown command from
    // being dereferenced.
    bool run(const char* command)
    {
        const Command* c = table.find(QString::fromLatin1(command));
        EXPECT_NE(c, nullptr) << command;
        CommandEnv env{*dm, login, ui};
        return c && runCommand(*c, env);
    }
    qint64 count(const QString& sql) { return db::selectValue(dm->TR_VORTA, sql).toLongLong(); }

    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm;
    LoginState login;
    CommandTable table;
    std::function<void(QDialog&)> script;
    // Runs over the whole test, not reset by run(): two commands that each open one dialog leave
    // 2.
    int shown = 0;
};

} // namespace

TEST_F(StockLookupScreens, TheNumberTypedInSmallLettersIsLookedUpInCapitals)
{
    test::insertRow(dm->TR_VORTA, "ENTETE_ENTREES",
                    {{"ID_ENT_ENT", 101},
                     {"NATURE_ENTREE", 1},
                     {"NUM_FACT", "IMP-7"},
                     {"DATE_FACT", QDate(2026, 1, 12)},
                     {"ID_FOURN", 10}});
    test::SalesHeader sale;
    sale.id = 201;
    sale.number = "000042";
    sale.date = QDate(2026, 3, 9);
    test::writeSalesHeader(dm->TR_VORTA, sale);
    // The serial number ties the two documents together: ID_ENTREE 101 is the purchase IMP-7 and
    // ID_SORTIE 201 the sale 000042, from which the labels are expected to be filled.
    test::insertRow(
        dm->TR_VORTA, "NUM_SERIES",
        {{"ID_NUM", 1}, {"ID_ARTICLE", 1}, {"NUM_SERIE", "SN-42A"}, {"ID_ENTREE", 101}, {"ID_SORTIE", 201}});
    struct Case
    {
        const char* typed;
        const char* capitals;
        const char* message; // nullptr: none
        const char *serial, *supplier, *purchase, *purchaseDate, *customer, *sale, *saleDate;
    };
    // The order matters: the known number fills the labels first, so the blanks expected for
    // "sn-43" also prove that the previous result was cleared.
    const Case cases[] = {
        {"sn-42a", "SN-42A", nullptr, "SN-42A", "SARL Argiles des Bibans", "IMP-7", "12/01/2026",
         "SARL El Nour", "000042", "09/03/2026"},
        {"sn-43", "SN-43", "Numéro de série introuvable", "", "", "", "", "", "", ""},
    };
    script = [&](QDialog& d) {
        auto* s = qobject_cast<TINFO_NUM_SERIE*>(&d);
        ASSERT_NE(s, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            // Each case compares the whole message list, so what an earlier case left must go
            // first; a number that is found must add no message.
            ui.messages.clear();
            s->num_serie->setFocus();
            QTest::keyClicks(s->num_serie, QString::fromLatin1(c.typed));
            EXPECT_EQ(s->num_serie->text(), c.capitals);
            QTest::keyClick(s->num_serie, Qt::Key_Return);
            EXPECT_EQ(ui.messages, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
            // After Return the box is empty and still focused, whether or not the number was
            // found, so the next one can be typed at once.
            EXPECT_EQ(s->num_serie->text(), "");
            EXPECT_TRUE(s->num_serie->hasFocus());
            EXPECT_EQ(s->SERIAL->text(), c.serial);
            EXPECT_EQ(s->FOURNISSEUR->text(), QString::fromUtf8(c.supplier));
            EXPECT_EQ(s->NUM_FACT_ACHAT->text(), c.purchase);
            EXPECT_EQ(s->DATE_ACHAT->text(), c.purchaseDate);
            EXPECT_EQ(s->CLIENT->text(), c.customer);
            EXPECT_EQ(s->NUM_FACT_VENTE->text(), c.sale);
            EXPECT_EQ(s->DATE_VENTE->text(), c.saleDate);
        }
        QTest::mouseClick(s->cxLabel1, Qt::LeftButton);
        // Checked inside the script, before the run hook hides the dialog itself, so only the
        // click can have closed it.
        EXPECT_FALSE(d.isVisible());
    };
    EXPECT_TRUE(run("VrifierNumrodesrie1Click"));
    EXPECT_EQ(shown, 1);
}

TEST_F(StockLookupScreens, ARowTypedInTheListIsStoredWhenTheListCloses)
{
    struct Case
    {
        const char* command;
        const char* dataset;
        const char* typed;
        const char* stored;
    };
    // Only the name is typed; the queries also require the key column, so a row stored without its
    // identifier counts 0 and fails.
    const Case cases[] = {
        {"Emplacements1Click", "EMPLACEMENTS", "Rayon A",
         "SELECT COUNT(*) FROM EMPLACEMENTS WHERE EMPLACEMENT = 'Rayon A' AND ID_EMPL IS NOT NULL"},
        {"Qualits1Click", "QUALITES", "Premier choix",
         "SELECT COUNT(*) FROM QUALITES WHERE QUALITE = 'Premier choix' AND ID_QUALITE IS NOT NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        script = [&](QDialog& d) {
            // Both lists share this base class, which lets one script drive either.
            auto* list = qobject_cast<masterdata::ui::ReferenceListScreen*>(&d);
            ASSERT_NE(list, nullptr);
            QTest::mouseClick(list->navAppend, Qt::LeftButton);
            widgets::DatasetGrid* grid = list->cxGrid1;
            grid->setFocus();
            // Relies on the append button leaving a current cell in the grid; the text goes into
            // that cell.
            const QModelIndex cell = grid->currentIndex();
            ASSERT_TRUE(cell.isValid());
            grid->edit(cell);
            // Lets the pending events through so that the cell's editor holds the focus before
            // focusWidget() is read.
            QApplication::processEvents();
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr);
            QTest::keyClicks(editor, QString::fromLatin1(c.typed));
            // Return ends the cell's edit; the click on the label then closes the list, and
            // nothing else in the script saves the row.
            QTest::keyClick(editor, Qt::Key_Return);
            QTest::mouseClick(list->cxLabel1, Qt::LeftButton);
        };
        EXPECT_TRUE(run(c.command));
        // Committed by "X": a rollback of what follows keeps it.
        dm->TR_VORTA.rollbackRetaining();
        EXPECT_EQ(count(QString::fromLatin1(c.stored)), 1);
        EXPECT_FALSE(dm->ds(QString::fromLatin1(c.dataset)).isActive());
    }
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
}

TEST_F(StockLookupScreens, TheQualitiesNeedTheProductsRight)
{
    // The clerk has no rights rows; the locations ask for none.
    dm->setCurrentUserId(7);
    // Drops the rows the dataset may still hold for the cashier set in SetUp.
    dm->ds("ROLES").close();
    login = {7, "ALI"};
    EXPECT_FALSE(run("Qualits1Click"));
    EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(kNoRights)});
    EXPECT_FALSE(dm->ds("QUALITES").isActive());
    // Leaves the dialog with a rejected result; run() must still return true, since false here
    // means that the command was refused, as for the qualities above.
    script = [](QDialog& d) { d.reject(); };
    EXPECT_TRUE(run("Emplacements1Click"));
    // Only the locations reached the run hook; the refused qualities never showed a dialog.
    EXPECT_EQ(shown, 1);
}
