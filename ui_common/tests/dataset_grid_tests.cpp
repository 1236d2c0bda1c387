// The grid's current row and the dataset's: the user's moves post the row being left, the rows the
// dataset itself drops (a cancelled insert, a deleted row) never read as a move.
#include "core/testing/catalogue_fixture.h"

#include "ui_common/dataset_grid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

using namespace vorta;
using namespace vorta::widgets;

namespace {

class GridMoves : public test::CatalogueFixture
{
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        for (const char* brand : {"1001, 'ALPHA'", "1002, 'BETA'", "1003, 'GAMMA'"})
            exec(QStringLiteral("INSERT INTO MARQUES (ID_MARQUE, MARQUE) VALUES (%1)")
                     .arg(QLatin1String(brand)));
        ds().open();
        grid = std::make_unique<DatasetGrid>(ds(), ui);
        grid->setColumns({GridColumn::plain("MARQUE", "Marque")});
        grid->setAppending(true);
        grid->resize(400, 300);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }
    data::Dataset& ds() { return dm->ds("MARQUES"); }
    ColumnsModel& model() { return *grid->columnsModel(); }
    void type(const QString& text) { ASSERT_TRUE(model().setData(model().index(ds().recNo(), 0), text)); }
    qint64 stored(const QString& brand)
    {
        return count("SELECT COUNT(*) FROM MARQUES WHERE MARQUE = :M", {{"M", brand}});
    }
    void expectInStep() { EXPECT_EQ(grid->currentIndex().row(), ds().recNo()); }
    std::unique_ptr<DatasetGrid> grid;
};

} // namespace

TEST_F(GridMoves, ARowAppendedThenDroppedIsNeverPosted)
{
    struct Case
    {
        const char* what;
        int startRow;
        const char* typed; // nullptr: nothing typed
    };
    const Case cases[] = {
        {"typed in, from the last row", 2, "DELTA"},
        {"typed in, from the first row", 0, "DELTA"},
        {"left empty", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ds().moveTo(c.startRow);
        grid->setFocus();
        QTest::keyClick(grid.get(), Qt::Key_Insert);
        ASSERT_EQ(ds().state(), data::DatasetState::Insert);
        expectInStep();
        if (c.typed)
            type(QString::fromLatin1(c.typed));
        ds().cancel(); // the screen's "Annuler"
        EXPECT_EQ(ds().state(), data::DatasetState::Browse);
        EXPECT_EQ(count("SELECT COUNT(*) FROM MARQUES"), 3);
        EXPECT_EQ(ds().recordCount(), 3);
        expectInStep();
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
}

TEST_F(GridMoves, TheUserLeavingAnEditedRowPostsIt)
{
    struct Case
    {
        const char* what;
        bool inserted; // a new row rather than a change of row 0
        Qt::Key key;   // the move: a key, or a click on row 2 when Key_unknown
    };
    const Case cases[] = {
        {"a changed row, left with the arrow", false, Qt::Key_Down},
        {"a changed row, left by a click", false, Qt::Key_unknown},
        {"a new row, left with the arrow", true, Qt::Key_Up},
        {"a new row, left by a click", true, Qt::Key_unknown},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("NOUVEAU %1").arg(++n);
        grid->setFocus();
        if (c.inserted) {
            ds().last();
            QTest::keyClick(grid.get(), Qt::Key_Insert);
        } else {
            ds().first();
        }
        type(name);
        const int from = ds().recNo();
        if (c.key != Qt::Key_unknown) {
            QTest::keyClick(grid.get(), c.key);
        } else {
            const QRect cell = grid->visualRect(model().index(c.inserted ? 0 : 2, 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        }
        EXPECT_NE(ds().recNo(), from);
        EXPECT_EQ(ds().state(), data::DatasetState::Browse);
        EXPECT_EQ(stored(name), 1);
        expectInStep();
    }
}

// A new row nothing was typed in is given up when the user leaves it for another row: it is neither
// stored empty nor kept, and the grid stands on the row the user went to.
TEST_F(GridMoves, ANewRowLeftUntouchedIsGivenUp)
{
    struct Case
    {
        const char* what;
        Qt::Key key; // the move: a key, or a click on row 0 when Key_unknown
        int to;      // the row the user lands on
    };
    const Case cases[] = {
        {"left with the arrow", Qt::Key_Up, 2},
        {"left by a click", Qt::Key_unknown, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grid->setFocus();
        ds().last();
        QTest::keyClick(grid.get(), Qt::Key_Down);
        ASSERT_EQ(ds().state(), data::DatasetState::Insert);
        if (c.key != Qt::Key_unknown) {
            QTest::keyClick(grid.get(), c.key);
        } else {
            const QRect cell = grid->visualRect(model().index(0, 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        }
        EXPECT_EQ(ds().state(), data::DatasetState::Browse);
        EXPECT_EQ(ds().recordCount(), 3);
        EXPECT_EQ(count("SELECT COUNT(*) FROM MARQUES"), 3);
        EXPECT_EQ(ds().recNo(), c.to);
        expectInStep();
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
}

TEST_F(GridMoves, ARowDeletedByTheDatasetIsNoMoveOfTheUser)
{
    int entered = 0;
    QObject::connect(grid.get(), &DatasetGrid::rowEntered, [&] { ++entered; });
    ds().moveTo(1);
    ds().remove();
    EXPECT_EQ(count("SELECT COUNT(*) FROM MARQUES"), 2);
    EXPECT_EQ(ds().field("MARQUE").asString(), "GAMMA");
    expectInStep();
    EXPECT_EQ(entered, 0);
    // A click is one.
    const QRect cell = grid->visualRect(model().index(0, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(ds().field("MARQUE").asString(), "ALPHA");
}

// The program moving the dataset (a line placed by a scan, a list's pick) takes the grid along: from a
// cell of a hidden column it lands on the first shown column, so the arrows move on from there; with no
// cell yet it keeps to the first column, where the entries place a new line's cell themselves.
TEST_F(GridMoves, AProgramMoveStandsOnACellTheArrowsCanLeave)
{
    grid->setColumns({GridColumn::plain("ID_MARQUE", "N°"), GridColumn::plain("MARQUE", "Marque")});
    grid->setColumnHidden(0, true);
    struct Case
    {
        const char* what;
        bool onHiddenCell;
        int column; // where the grid stands once the dataset moved
    };
    const Case cases[] = {
        {"from a hidden cell", true, 1},
        {"without a cell", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ds().first();
        grid->setCurrentIndex(c.onHiddenCell ? model().index(0, 0) : QModelIndex());
        ds().moveTo(2);
        EXPECT_EQ(grid->currentIndex().row(), 2);
        EXPECT_EQ(grid->currentIndex().column(), c.column);
        if (c.onHiddenCell) {
            grid->setFocus();
            QTest::keyClick(grid.get(), Qt::Key_Up);
            EXPECT_EQ(ds().recNo(), 1);
            expectInStep();
        }
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
}

// A cell editor left as it opened (the user went through the cell without typing) stores nothing: the
// row is not put in edit and the field's rules do not run again; a changed text is stored as ever.
TEST_F(GridMoves, AnEditorLeftAsItOpenedStoresNothing)
{
    int runs = 0;
    ds().field("MARQUE").onChange.add([&](data::Field&) { ++runs; });
    struct Case
    {
        const char* what;
        const char* typed; // nullptr: the editor is left with the text it opened with
        int runs;
    };
    const Case cases[] = {{"left untouched", nullptr, 0}, {"typed in", "ALPHA BIS", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runs = 0;
        ds().first();
        const QModelIndex cell = model().index(0, 0);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto* editor = grid->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), "ALPHA");
        if (c.typed)
            editor->setText(QString::fromLatin1(c.typed));
        emit grid->itemDelegate()->commitData(editor);
        emit grid->itemDelegate()->closeEditor(editor);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(ds().state(), c.typed ? data::DatasetState::Edit : data::DatasetState::Browse);
        if (c.typed)
            ds().cancel();
    }
}

// A long heading is shown whole: the column starts as wide as its caption needs.
TEST_F(GridMoves, AColumnIsAsWideAsItsHeading)
{
    grid->setColumns({GridColumn::plain("MARQUE", "NOM COMPLET DE LA MARQUE DU PRODUIT")});
    const QHeaderView* header = grid->horizontalHeader();
    EXPECT_GT(header->sectionSizeHint(0), header->defaultSectionSize());
    EXPECT_GE(header->sectionSize(0), header->sectionSizeHint(0));
}
