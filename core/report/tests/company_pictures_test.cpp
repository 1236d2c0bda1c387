/*
 * Checks which picture files a company gets from an archive folder and that they reach the printed
 * pages. Each test works in its own temporary archive and writes small JPEG files of distinct
 * sizes, so that the size of a printed image tells which file it came from. Results are read from
 * the preview's items or from the image list of the PDF.
 */
#include "core/report/company_pictures.h"
#include "core/report/report_runner.h"
#include "core/testing/pdf_text.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorta::report {
namespace {

// A failed ASSERT_TRUE leaves this helper only; the calling test goes on with its failure
// recorded.
void writeJpeg(const QString& path, const QSize& size, QColor color)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    ASSERT_TRUE(img.save(path, "JPG"));
}

// Gives each test an empty archive with the folder CLI001, where the pictures of company code
// "001" are looked up. The folder is deleted with the fixture.
class CompanyPictures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(archive()).mkpath("CLI001"));
    }
    QString archive() const { return m_dir.path(); }
    QString file(const QString& name) const { return QDir(archive()).filePath(name); }

private:
    QTemporaryDir m_dir;
};

TEST_F(CompanyPictures, EachPictureFallsBackToTheBlankOne)
{
    writeJpeg(file("CLI001/logo.jpg"), {40, 20}, Qt::red);
    writeJpeg(file("CLI001/fond1.jpg"), {40, 20}, Qt::blue); // not read: "fond1" takes fond.jpg
    // Without blanc.jpg only the company's own logo is given; the other objects keep their pictures.
    EXPECT_EQ(
        companyPictureFiles(archive(), "001"),
        (QHash<QString, QString>{{"logo", file("CLI001/logo.jpg")}, {"logo1", file("CLI001/logo.jpg")}}));

    writeJpeg(file("blanc.jpg"), {10, 10}, Qt::white);
    const QString blank = file("blanc.jpg");
    EXPECT_EQ(companyPictureFiles(archive(), "001"),
              (QHash<QString, QString>{{"entete", blank},
                                       {"pied", blank},
                                       {"fond", blank},
                                       {"fond1", blank},
                                       {"logo", file("CLI001/logo.jpg")},
                                       {"logo1", file("CLI001/logo.jpg")}}));

    // A code that would leave the archive folder is not followed.
    writeJpeg(file("logo.jpg"), {40, 20}, Qt::green);
    // The green logo.jpg lies in the archive itself, where "CLI" followed by "/.." would lead.
    // Were such a code followed, that file would turn up in place of the blank one.
    for (const char* code : {"", "/..", "../CLI001", "001/../..", "a\\b"}) {
        SCOPED_TRACE(code);
        const auto files = companyPictureFiles(archive(), code);
        // One entry for each object name: entete, pied, fond, fond1, logo and logo1.
        EXPECT_EQ(files.size(), 6);
        for (const QString& f : files)
            EXPECT_EQ(f, blank);
    }
}

TEST_F(CompanyPictures, PrintedInThePictureObjectsOfTheirName)
{
    writeJpeg(file("CLI001/entete.jpg"), {300, 60}, Qt::darkBlue);
    writeJpeg(file("defaut.jpg"), {50, 50}, Qt::gray);
    // The file of "entete" does not exist, so an image there can come only from the company's
    // picture. The company has no logo and there is no blanc.jpg, so "logo" keeps the file its
    // parameter names.
    const QByteArray xml = R"(<layout name="L">
      <band type="pageHeader" height="40">
        <picture name="entete" x="0" y="0" w="190" h="30" file="absent.jpg"/>
        <picture name="logo" x="0" y="30" w="10" h="10" file="[IMAGE]"/>
      </band>
    </layout>)";
    ReportRunner runner(ReportProject::fromXml(xml, archive()));
    setCompanyPictures(runner, archive(), "001");
    runner.setParameter("IMAGE", "defaut.jpg"); // relative to the project's folder
    const Document doc = runner.preview("L");
    ASSERT_EQ(doc.items(0).size(), 2);
    EXPECT_EQ(doc.items(0)[0].image.size(), QSize(300, 60));
    EXPECT_EQ(doc.items(0)[1].image.size(), QSize(50, 50));

    // The next run has no company pictures: the missing designed file prints nothing.
    const QString pdf = file("entete.pdf");
    // The preview used up the parameter as well as the pictures, so [IMAGE] is empty here too.
    runner.renderToPdf("L", pdf);
    const QString images = vorta::test::popplerOutput("pdfimages", {"-list", pdf});
    EXPECT_EQ(images.split('\n', Qt::SkipEmptyParts).size(), 2) << images.toStdString(); // titles only

    setCompanyPictures(runner, archive(), "001");
    runner.renderToPdf("L", pdf);
    const QStringList rows =
        vorta::test::popplerOutput("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts);
    // Two title lines and one image: IMAGE was not set again, so just the header picture prints.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[2].contains(QRegularExpression(R"(\s300\s+60\s)"))) << rows[2].toStdString();
}

TEST_F(CompanyPictures, APictureChangedBetweenTwoPrintsIsReadAgain)
{
    const QByteArray xml = R"(<layout name="L">
      <band type="pageHeader" height="30">
        <picture name="logo" x="0" y="0" w="30" h="30" file="logo.jpg"/>
      </band>
    </layout>)";
    // One runner serves all the steps, so an image kept from an earlier print would show up as a
    // wrong size.
    ReportRunner runner(ReportProject::fromXml(xml, archive()));
    // Missing, then given, then replaced by another, then removed: each print shows the file as it
    // stands at that print.
    const struct
    {
        QSize size; // 0 x 0: no file
    } steps[] = {{{0, 0}}, {{40, 20}}, {{64, 32}}, {{0, 0}}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.size.width());
        // Removed at each step, so that the 0 x 0 steps really find no file; the result is ignored
        // because there may be none yet.
        QFile::remove(file("logo.jpg"));
        if (!step.size.isEmpty())
            writeJpeg(file("logo.jpg"), step.size, Qt::red);
        const Document doc = runner.preview("L");
        // The picture object keeps its item even without a file; its image is then null, with size
        // 0 x 0.
        ASSERT_EQ(doc.items(0).size(), 1);
        EXPECT_EQ(doc.items(0)[0].image.size(), step.size);
    }
}

} // namespace
} // namespace vorta::report
