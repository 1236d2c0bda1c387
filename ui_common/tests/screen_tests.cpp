// The screen base on the display: a window is clamped to the available area and centred, a layout
// that cannot shrink to it scrolls so that its buttons stay reachable, and the size the user gives a
// screen comes back the next time it opens (per screen and mode), clamped again. Also what "Vers
// Excel" says once the workbook is written.
#include "core/settings/ini_file.h"
#include "core/testing/catalogue_fixture.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/grid_export.h"
#include "ui_common/screen.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace vorta;
using namespace vorta::widgets;

namespace {

// A screen with `rows` boxes of `rowHeight` pixels above its buttons.
class TallScreen : public Screen
{
public:
    TallScreen(TDM& dm, UserInteraction& ui, int rows, int rowHeight = 40) : Screen(dm, ui, Rights::all())
    {
        setObjectName(QStringLiteral("TTALL"));
        auto* layout = new QVBoxLayout(this);
        for (int i = 0; i < rows; ++i) {
            auto* box = new QWidget(this);
            box->setMinimumHeight(rowHeight);
            layout->addWidget(box);
        }
        valider = new QPushButton(QStringLiteral("Valider"), this);
        layout->addWidget(valider);
    }
    QPushButton* valider = nullptr;
};

class ScreenOnTheDisplay : public test::CatalogueFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        qputenv("VORTA_DATA", data.path().toUtf8());
        CatalogueFixture::SetUp();
    }
    void TearDown() override
    {
        CatalogueFixture::TearDown();
        qunsetenv("VORTA_DATA");
    }
    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    void showOf(QDialog& d)
    {
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    }
    // Whether the button can be seen inside the screen: itself, or once its scroll area is moved to it.
    static bool reachable(QDialog& d, QPushButton* b)
    {
        if (QScrollArea* area = screenScrollArea(d))
            area->ensureWidgetVisible(b);
        const QRect onScreen(b->mapToGlobal(QPoint(0, 0)), b->size());
        return b->isVisible() && !b->visibleRegion().isEmpty() && available().contains(onScreen);
    }

    QTemporaryDir data;
};

} // namespace

TEST_F(ScreenOnTheDisplay, AWindowFitsTheScreenAndScrollsOnlyWhenItsLayoutMust)
{
    const int roomy = available().height() / 80;   // fits at ease
    const int tooTall = available().height() / 30; // its layout's minimum exceeds the screen
    struct Case
    {
        const char* what;
        int rows;
        QSize asked; // the size the screen gives itself; empty: its own size hint
        bool scrolls;
    };
    const Case cases[] = {
        {"small, at its own size", roomy, {}, false},
        {"asked for more than the screen", roomy, {3000, 2000}, false},
        {"a layout taller than the screen", tooTall, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TallScreen s(*dm, ui, c.rows);
        if (c.asked.isValid())
            s.resize(c.asked);
        showOf(s);
        EXPECT_TRUE(available().contains(s.frameGeometry()));
        EXPECT_EQ(screenScrollArea(s) != nullptr, c.scrolls);
        EXPECT_TRUE(reachable(s, s.valider));
        // Centred in the available area.
        EXPECT_LE(std::abs(s.frameGeometry().center().x() - available().center().x()), 1);
        EXPECT_LE(std::abs(s.frameGeometry().center().y() - available().center().y()), 1);
        // The buttons of a scrolled screen still work.
        bool clicked = false;
        QObject::connect(s.valider, &QPushButton::clicked, [&] { clicked = true; });
        QTest::mouseClick(s.valider, Qt::LeftButton);
        EXPECT_TRUE(clicked);
        s.reject();
    }
}

TEST_F(ScreenOnTheDisplay, TheSizeTheUserGivesAScreenComesBackClampedPerScreenAndMode)
{
    {
        TallScreen s(*dm, ui, 3);
        showOf(s);
        s.resize(420, 330); // the user drags its border
        s.reject();
    }
    {
        TallScreen sameMode(*dm, ui, 3);
        showOf(sameMode);
        EXPECT_EQ(sameMode.size(), QSize(420, 330));
        sameMode.reject(); // left as it came: nothing new is kept
    }
    {
        TallScreen otherMode(*dm, ui, 3);
        otherMode.setTag(2);
        showOf(otherMode);
        EXPECT_NE(otherMode.size(), QSize(420, 330));
        otherMode.reject();
    }
    const IniFile kept(screenSizesFile());
    EXPECT_EQ(kept.readInteger("TTALL", "Width"), 420);
    EXPECT_EQ(kept.readInteger("TTALL", "Height"), 330);
    EXPECT_FALSE(kept.hasKey("TTALL.2", "Width"));

    // A size kept on a larger screen is clamped to this one.
    IniFile larger(screenSizesFile());
    larger.writeInteger("TTALL", "Width", 4000);
    larger.writeInteger("TTALL", "Height", 3000);
    ASSERT_TRUE(larger.save());
    TallScreen s(*dm, ui, 3);
    showOf(s);
    EXPECT_TRUE(available().contains(s.frameGeometry()));
    s.reject();
}

TEST_F(ScreenOnTheDisplay, AnExportSaysItWasWrittenAndAFailedOneDoesNot)
{
    dm->ds("UNITES").open();
    DatasetGrid grid(dm->ds("UNITES"), ui);
    grid.setColumns({GridColumn::plain("UNITE", "Unité")});
    const QString written = data.filePath("unites.xlsx");
    exportGrid(grid, written, nullptr, &ui);
    EXPECT_EQ(ui.statuses, QStringList{"Export écrit : " + written});
    ui.statuses.clear();
    EXPECT_ANY_THROW(exportGrid(grid, data.filePath("absent/unites.xlsx"), nullptr, &ui));
    EXPECT_TRUE(ui.statuses.isEmpty());
}
