// Where the archive screen's "Print" puts the page on the sheet, for each print option.
#include "ui_common/scan_form.h"

#include <gtest/gtest.h>

namespace vorta::widgets {
namespace {

// Checks the rectangle scanPrintTarget returns for a picture, a print option and a printable area,
// in printer pixels. The pictures carry only a size and a resolution; their pixels are never
// filled in. QImage stores the resolution in dots per metre, so 300 dpi is kept as 11811.
QImage pictureAt(int width, int height, int dotsPerInch)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    return image;
}

struct PrintCase
{
    const char* what;
    QImage image;
    ScanPrintOptions options;
    QRect expected;
};

TEST(ScanPrintTarget, PlacesThePageAsEachOptionSays)
{
    using Mode = ScanPrintOptions::Mode;
    // A 1200 dpi printer whose printable area is 4000 x 6000 pixels, 100 pixels from the corner.
    const QRect area(100, 100, 4000, 6000);
    // Every expected rectangle is centred in the area, whose corner offset of 100 is added. At 150
    // dpi, 300 pixels are 2 inches, so 2400 wide, and x is 100 + (4000 - 2400) / 2 = 900. For 8
    // cm, 8 / 2.54 × 1200 rounds to 3780, and x is 100 + 220 / 2 = 210.
    const PrintCase cases[] = {
        {"fitted: as wide as the area, centred down the sheet",
         pictureAt(1000, 500, 300),
         {Mode::FitPage, 0, 0},
         QRect(100, 2100, 4000, 2000)},
        {"a small picture fitted grows to the area",
         pictureAt(100, 300, 300),
         {Mode::FitPage, 0, 0},
         QRect(1100, 100, 2000, 6000)},
        {"actual size: 300 pixels at 300 dpi are one inch",
         pictureAt(300, 150, 300),
         {Mode::ActualSize, 0, 0},
         QRect(1500, 2800, 1200, 600)},
        {"actual size at 150 dpi: twice as large",
         pictureAt(300, 150, 150),
         {Mode::ActualSize, 0, 0},
         QRect(900, 2500, 2400, 1200)},
        {"given size: 8 x 5 cm, whatever the picture's proportions",
         pictureAt(1000, 500, 300),
         {Mode::GivenSize, 8.0, 5.0},
         QRect(210, 1919, 3780, 2362)},
        {"a given size larger than the sheet shrinks, its proportions kept",
         pictureAt(1000, 500, 300),
         {Mode::GivenSize, 100.0, 50.0},
         QRect(100, 2100, 4000, 2000)},
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(scanPrintTarget(area, 1200, c.image, c.options), c.expected);
    }
}

} // namespace
} // namespace vorta::widgets
