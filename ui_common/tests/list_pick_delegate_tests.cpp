// The list-pick cell editor on a real list: the choices it offers, the row the line holds picked
// again (no change), and the cell opening on an empty list.
#include "core/testing/catalogue_fixture.h"

#include "ui_common/list_pick_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace vorta;
using namespace vorta::widgets;

namespace {

// Opens the delegate's drop-down in the single cell of a shown table, types into it as a user
// would, and records the dataset rows handed to onPicked. A test fills MARQUES if it needs
// choices, opens the dataset, installs a delegate with picker(), then calls open() and enter().
// The view, the one-cell model and the picked list are shared by these steps.
class ListPick : public test::CatalogueFixture
{
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        // The model returns no item for a cell until one is set, and open() writes through this
        // one.
        lines.setItem(0, 0, new QStandardItem);
        view.setModel(&lines);
        view.resize(500, 200);
        view.show();
        // The keys go to the application's focus widget, so the window must be on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    void addBrands()
    {
        // Each text is pasted as it stands between the parentheses of VALUES, so it carries its
        // own quotes.
        for (const char* brand : {"1001, 'ALPHA'", "1002, 'BETA'", "1003, 'GAMMA'"})
            exec(QStringLiteral("INSERT INTO MARQUES (ID_MARQUE, MARQUE) VALUES (%1)")
                     .arg(QLatin1String(brand)));
    }
    data::Dataset& brands() { return dm->ds("MARQUES"); }
    ListPickDelegate* picker()
    {
        // The view is the parent and deletes the delegate at the latest with itself; a test may
        // delete it sooner.
        auto* d = new ListPickDelegate(
            brands(), {{QStringLiteral("MARQUE")}, {QStringLiteral("ID_MARQUE"), QStringLiteral("#,0.00")}},
            &view);
        d->onPicked = [this](int row) { picked << row; };
        view.setItemDelegateForColumn(0, d);
        return d;
    }
    // Opens the line's cell holding `held` (null: nothing) and returns its drop-down.
    QComboBox* open(const QVariant& held)
    {
        lines.item(0, 0)->setData(held, Qt::EditRole);
        view.setFocus();
        view.edit(lines.index(0, 0));
        QApplication::processEvents();
        // Null when the cell has no open editor or the editor is not a combo box, so callers check
        // it before use.
        return qobject_cast<QComboBox*>(view.indexWidget(lines.index(0, 0)));
    }
    void enter(const QString& typed)
    {
        QWidget* editor = QApplication::focusWidget();
        if (!typed.isEmpty())
            QTest::keyClicks(editor, typed);
        // The focus widget is asked for again, as typing may have moved the focus. An empty text
        // sends Return alone, which accepts the cell as it opened.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    }

    // Declared before the view, so the model is destroyed after it.
    QStandardItemModel lines{1, 1};
    QTableView view;
    QList<int> picked;
};

} // namespace

TEST_F(ListPick, ChoicesAreTheListRowsAndTheHeldRowPickedAgainIsNoChange)
{
    addBrands();
    brands().open();
    struct Case
    {
        const char* what;
        bool keyed;
        QVariant held;
        const char* shownAtOpen;
        const char* typed;
        QList<int> picked;
    };
    // The last value is the zero-based dataset row expected: "GA" finds GAMMA, row 2, and "al"
    // finds ALPHA, row 0, whatever the case. With a key, 1002 opens on BETA and Return hands
    // nothing; without one the cell opens blank.
    const Case cases[] = {
        {"keyed, the held row kept", true, 1002, "BETA  —  1 002.00", "", {}},
        {"keyed, another row typed", true, 1002, "BETA  —  1 002.00", "GA", {2}},
        {"keyed, nothing held", true, QVariant(), "", "al", {0}},
        {"without key, every pick handed", false, 1002, "", "BE", {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListPickDelegate* d = picker();
        if (c.keyed)
            d->setKey(QStringLiteral("ID_MARQUE"));
        // The list is shared by the cases, so picks of the one before must go.
        picked.clear();
        QComboBox* box = open(c.held);
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->count(), 3);
        EXPECT_EQ(box->itemText(0), QStringLiteral("ALPHA  —  1 001.00"));
        EXPECT_EQ(box->currentText(), QString::fromUtf8(c.shownAtOpen));
        enter(QString::fromLatin1(c.typed));
        EXPECT_EQ(picked, c.picked);
        // Taken off the column before it is deleted, so the view keeps no pointer to it.
        view.setItemDelegateForColumn(0, nullptr);
        delete d;
    }
}

TEST_F(ListPick, AnEmptyListSaysSoOnceTheCellIsOpen)
{
    brands().open();
    ListPickDelegate* d = picker();
    d->setKey(QStringLiteral("ID_MARQUE"));
    d->setEmptyText(QStringLiteral("Aucune marque"));
    int told = 0;
    d->onEmptyList = [&] { ++told; };
    QComboBox* box = open(QVariant());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 0);
    EXPECT_EQ(box->lineEdit()->placeholderText(), QStringLiteral("Aucune marque"));
    // One more round of events, so that a late or repeated call would be counted too.
    QApplication::processEvents();
    EXPECT_EQ(told, 1);
    // With no row to match, typing and Return must hand nothing.
    enter(QStringLiteral("X"));
    EXPECT_TRUE(picked.isEmpty());
}

// A narrow cell still drops down its choices whole: the list is as wide as its longest choice.
TEST_F(ListPick, TheDropDownShowsEachChoiceWhole)
{
    exec("INSERT INTO MARQUES (ID_MARQUE, MARQUE) VALUES (1001, 'UNE MARQUE AU NOM BIEN PLUS LONG QUE SA "
         "CELLULE')");
    brands().open();
    // Far narrower than the brand's name, so a list merely as wide as the cell would fail.
    view.setColumnWidth(0, 60);
    ListPickDelegate* d = picker();
    QComboBox* box = open(QVariant());
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), 1);
    // The width is read with the list dropped down, once its events have run.
    box->showPopup();
    QApplication::processEvents();
    EXPECT_GE(box->view()->width(), QFontMetrics(box->font()).horizontalAdvance(box->itemText(0)));
    box->hidePopup();
    view.setItemDelegateForColumn(0, nullptr);
    delete d;
}
