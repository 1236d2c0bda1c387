// The fraud list opened from its item of the menu, a number typed in its grid as a user does, and
// the customer screen warning on that number.
#include "core/testing/ui/typing.h"
#include "masterdata/tests/md_fixture.h"

#include "core/commands/commands.h"
#include "core/common/clock.h"
#include "masterdata/third_parties.h"
#include "masterdata/ui/clients.h"
#include "masterdata/ui/fraudeurs.h"
#include "masterdata/ui/masterdata_commands.h"

#include <QPushButton>
#include <QTest>

using namespace vorta;
using namespace vorta::masterdata;
using namespace vorta::masterdata::ui;

namespace {

// Drives the fraud list from its menu command to the customer screen with real mouse and key
// events. The command's handler opens the list through the runModal callback, where a row is
// appended, typed and posted; the table is then queried and the customer screen is given a
// matching number. The helpers run the event loop after acting, so the next step finds the grid
// and its editors up to date.
void settle()
{
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

void clickCell(QTableView* grid, int row, const QString& caption)
{
    int column = -1;
    // The column is found by the caption the user reads, and hidden columns are passed over
    // because they have no cell to click.
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == caption && !grid->isColumnHidden(c))
            column = c;
    ASSERT_GE(column, 0) << caption.toStdString();
    const QModelIndex at = grid->model()->index(row, column);
    // Scrolling comes first: visualRect gives viewport coordinates, and a cell out of view could
    // not take the click.
    grid->scrollTo(at);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(at).center());
    settle();
}

void typeHere(const QString& text)
{
    // The focus widget is asked for again at each key, since the first key may open a cell editor
    // that takes the focus.
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
}

} // namespace

using FraudListScreen = test::MasterDataFixture;

TEST_F(FraudListScreen, TypedFromItsMenuItemAndWarnedOnInTheCustomerScreen)
{
    FixedClock clock(QDate(2025, 3, 14));
    CommandContext c;
    c.dm = dm.get();
    c.ui = &ui;
    c.clock = &clock;
    c.programFolder = settingsDir.path();
    c.login = [] { return LoginState{}; };
    c.rights = [](int) { return Rights::all(); };
    c.company = [] { return OpenCompany{}; };
    int shown = 0;
    c.runModal = [&](QDialog& d) {
        ++shown;
        auto* list = dynamic_cast<TFRAUDEURS*>(&d);
        // EXPECT and a return, not ASSERT: the callback returns an int, and ASSERT compiles only
        // in a void function.
        EXPECT_NE(list, nullptr) << d.objectName().toStdString();
        if (!list)
            return 0;
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        QApplication::setActiveWindow(&d);
        QTest::mouseClick(list->navAppend, Qt::LeftButton);
        settle();
        // The appended record's position serves as its grid row, and is read once for both cells.
        const int row = list->dataset().recNo();
        clickCell(list->cxGrid1, row, "NOM");
        typeHere("SARL FANTOME");
        clickCell(list->cxGrid1, row, "R.C.");
        typeHere("16B0999999");
        QTest::mouseClick(list->navPost, Qt::LeftButton);
        QTest::mouseClick(list->cxLabel1, Qt::LeftButton);
        settle();
        return d.result();
    };
    CommandTable table;
    registerMasterdataCommands(table, c, {});
    const Command* item = table.find("Listedesfraudeurs1Click");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->label, "Liste des fraudeurs");
    item->handler();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM FRAUDEURS WHERE NOM = 'SARL FANTOME' AND RC = '16B0999999'"), 1);

    // A register number beginning with the listed one's first ten characters is warned about.
    data::Dataset& clients = openClients(1);
    ASSERT_TRUE(clients.locate("CODE", "C0001"));
    TCLIENTS screen(*dm, ui, Rights::all());
    screen.setTag(1);
    screen.show();
    screen.modifierClick();
    test::typeInto(screen.cxDBTextEdit16, "16B0999999/16-01");
    EXPECT_EQ(ui.messages.last(), QString::fromUtf8(kFraudWarning));
    EXPECT_EQ(fraudListMatches(dm->TR_VORTA, "16B0999999/16-01"), 1);
    // This number parts from the listed one at the fifth character, 8 against 9, so the
    // ten-character comparison finds nothing.
    EXPECT_EQ(fraudListMatches(dm->TR_VORTA, "16B0888888"), 0);
}
