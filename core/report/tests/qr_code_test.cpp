// The QR codes of the printed pages: what the encoder gives is what a reader finds.
#include "core/report/qr_code.h"
#include "core/report/report_project.h"
#include "core/report/report_runner.h"
#include "core/testing/qr_reader.h"

#include <gtest/gtest.h>

namespace vorta::report {
namespace {

TEST(QrCode, ReadsBackAsWrittenWithAWhiteQuietZoneOfFourModules)
{
    const QString texts[] = {QStringLiteral("SARL Nour|Alimentation||"),
                             QString::fromUtf8("Café moulu|2.5|310|"),
                             QString::fromUtf8("زيت المائدة|12|745.5|")};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QImage code = qrCodeImage(text);
        ASSERT_FALSE(code.isNull());
        EXPECT_EQ(code.width(), code.height());
        // Smallest symbol: 21 modules, plus 4 white ones on each side.
        EXPECT_GE(code.width(), 21 + 8);
        for (int i = 0; i < code.width(); ++i)
            for (int q = 0; q < 4; ++q) {
                EXPECT_EQ(code.pixel(i, q), qRgb(255, 255, 255));
                EXPECT_EQ(code.pixel(q, i), qRgb(255, 255, 255));
            }
        EXPECT_EQ(vorta::test::decodeQr(code.scaled(code.size() * 8)), text);
    }
    EXPECT_TRUE(qrCodeImage(QString(4000, QChar('x'))).isNull());
}

// An image the program made takes the place of the picture object's file for one run.
TEST(QrCode, APictureImageOfTheProgramReplacesTheLayoutsFileForOneRun)
{
    ReportRunner runner(ReportProject::fromXml(
        R"(<layout name="Q"><band type="title" name="t" height="40"><picture name="QRCode" x="0" y="0" w="30" h="30" file="blanc.jpg"/></band></layout>)"));
    runner.setPictureImage(QStringLiteral("qrcode"), qrCodeImage(QStringLiteral("abc|")));
    const Document first = runner.preview(QStringLiteral("Q"));
    ASSERT_EQ(first.items(0).size(), 1);
    EXPECT_EQ(vorta::test::decodeQr(first.pageImage(0, 200)), QStringLiteral("abc|"));
    EXPECT_TRUE(runner.preview(QStringLiteral("Q")).items(0).first().image.isNull());
}

} // namespace
} // namespace vorta::report
