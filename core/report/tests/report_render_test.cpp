/*
 * Runs layouts through the report engine and checks the result at three depths: the placed items
 * and texts of a preview, the pixels of a page image, and the text and fonts poppler reads back
 * from a written PDF. The invoice tests share a fixture holding a runner with its sources already
 * bound, and a run clears the runner's parameters, so each run sets its own. The other tests build
 * a small layout in place, bind their own rows where they need them, and compare against amounts
 * and positions worked out by hand.
 */
#include "core/money/format.h"
#include "core/money/money.h"
#include "core/report/report_error.h"
#include "core/report/report_runner.h"
#include "core/report/value_format.h"
#include "core/testing/pdf_text.h"
#include "core/testing/write_limits.h"
#include "invoice_fixture.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace vorta::report {
namespace {

using test::InvoicePrint;
using test::kArabicName;
using test::lineAmount;
using test::referencesByPage;
using vorta::test::logicalArabic;
using vorta::test::pdfPages;
using vorta::test::popplerOutput;

// Sixty lines, line i being worth i x 123.4567, run over three pages. The title, header and column
// headings must come back on each page, while the total belongs to the last one.
TEST_F(InvoicePrint, PdfCarriesParametersEveryLineRepeatedHeadersPageNumbersAndTotal)
{
    runner.setParameter("TITRE", "FACTURE");
    // Written "Lettre" here and "LETTRE" in a later test; both reach the layout, so parameter
    // names are matched without regard to case.
    runner.setParameter("Lettre", "Deux cent vingt-cinq mille neuf cent vingt-cinq Dinars");
    runner.renderToPdf("FACT_TEST", path("facture.pdf"));

    const QStringList pages = pdfPages(path("facture.pdf"));
    ASSERT_EQ(pages.size(), 3);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p + 1);
        const QString& page = pages[p];
        EXPECT_TRUE(page.contains("FACTURE"));
        EXPECT_TRUE(page.contains(QString::fromUtf8("Facture N° : FA000123 du 05/03/2025")));
        EXPECT_TRUE(page.contains("SARL El Amel"));
        EXPECT_TRUE(page.contains(QString::fromUtf8("Désignation")));
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1/3").arg(p + 1)));
    }

    // Every line once, in order, broken 27 / 28 / 5 over the pages.
    const QList<QStringList> refs = referencesByPage(pages);
    // Stops here if a page is missing, since the lines below index all three.
    ASSERT_EQ(refs.size(), 3);
    EXPECT_EQ(refs[0].size(), 27);
    EXPECT_EQ(refs[1].size(), 28);
    EXPECT_EQ(refs[2].size(), 5);
    EXPECT_EQ(refs[1].value(0), "REF-028");
    EXPECT_EQ(refs[2].value(0), "REF-056");
    // Joined in page order, so comparing position i - 1 with reference i catches a lost, repeated
    // or misplaced line in one go. value() gives an empty string past the end, so a short list
    // fails the comparison without crashing.
    const QStringList all = refs[0] + refs[1] + refs[2];
    const QString text = pages.join('\n');
    for (int i = 1; i <= 60; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all.value(i - 1), QStringLiteral("REF-%1").arg(i, 3, 10, QChar('0')));
        // pdftotext -layout pads the columns with a varying number of spaces, hence \s+ between
        // the cells. The formatted amounts are escaped because their decimal point would otherwise
        // match any character.
        const QString row = QStringLiteral(R"(REF-%1\s+Article %2\s+%3\s+%4)")
                                .arg(i, 3, 10, QChar('0'))
                                .arg(i)
                                .arg(QRegularExpression::escape(formatNumber(0.5 * i, "#,0.00")),
                                     QRegularExpression::escape(formatNumber(lineAmount(i), "#,0.00")));
        EXPECT_TRUE(text.contains(QRegularExpression(row)));
    }
    // The patterns above get their amounts from formatNumber itself, so they would follow it into
    // an error. This row is spelled out by hand: 10 x 0.5 gives 5.00, and 10 x 123.4567 = 1
    // 234.567 gives 1 234.57.
    EXPECT_TRUE(text.contains(QRegularExpression(R"(REF-010\s+Article 10\s+5.00\s+1 234.57)")));

    // 1 830 x 123.4567 = 225 925.761, rounded when shown.
    EXPECT_TRUE(pages[2].contains("Total HT : 225 925.76"));
    EXPECT_TRUE(pages[2].contains("Lignes : 60"));
    EXPECT_TRUE(pages[2].contains("Deux cent vingt-cinq mille"));
    EXPECT_FALSE(pages[0].contains("Total HT"));
    // The running total at each page's foot counts the lines of that page and those before, not
    // the line whose page break closed it: 378 and 1 540 times 123.4567.
    EXPECT_TRUE(pages[0].contains("Cumul : 46 666.63"));
    EXPECT_TRUE(pages[1].contains("Cumul : 190 123.32"));
    // On the last page the running total has taken in all 60 lines, so it meets the grand total.
    EXPECT_TRUE(pages[2].contains("Cumul : 225 925.76"));
}

TEST_F(InvoicePrint, ArabicIsShapedRightToLeftAndItsFontEmbedded)
{
    runner.renderToPdf("FACT_TEST", path("arabe.pdf"));
    const QString page1 = pdfPages(path("arabe.pdf")).value(0);
    // pdftotext gives joined Arabic back as contextual presentation forms: the glyphs were shaped.
    bool shaped = false;
    // U+FE70 to U+FEFF is the block of Arabic presentation forms B. Text left unshaped would come
    // back as base letters, which lie around U+0600, and the flag would stay false.
    for (const QChar c : page1)
        shaped = shaped || (c.unicode() >= 0xFE70 && c.unicode() <= 0xFEFF);
    EXPECT_TRUE(shaped);
    // The name is typed in plain letters, so the page has to be turned back from presentation
    // forms before the two can match.
    EXPECT_TRUE(logicalArabic(page1).contains(kArabicName)) << page1.toStdString();

    const QString fonts = popplerOutput("pdffonts", {path("arabe.pdf")});
    for (const QString& line : fonts.split('\n')) {
        if (line.startsWith("NotoNaskhArabic") || line.startsWith("NotoSans-")) {
            EXPECT_TRUE(line.contains(QRegularExpression(R"(\s+yes\s+\S+\s+yes\s)"))) << line.toStdString();
        }
    }
    EXPECT_TRUE(fonts.contains("NotoNaskhArabic"));
    EXPECT_TRUE(fonts.contains("NotoSans-Bold"));
}

TEST_F(InvoicePrint, ParametersOfOneRunDoNotReachTheNext)
{
    runner.setParameter("TITRE", "FACTURE");
    runner.setParameter("LETTRE", "Mille Dinars");
    runner.renderToPdf("FACT_TEST", path("premiere.pdf"));
    EXPECT_TRUE(pdfPages(path("premiere.pdf")).join('\n').contains("Mille Dinars"));
    // The runner empties its parameters at the end of a run, so a caller has to set them again
    // before each one.
    EXPECT_TRUE(runner.parameter("LETTRE").isEmpty());

    runner.setParameter("TITRE", "AVOIR");
    // The layout name in lower case finds the same layout.
    runner.renderToPdf("fact_test", path("seconde.pdf"));
    const QString second = pdfPages(path("seconde.pdf")).join('\n');
    EXPECT_TRUE(second.contains("AVOIR"));
    EXPECT_FALSE(second.contains("Mille Dinars"));
    EXPECT_FALSE(second.contains("FACTURE"));

    // A run that fails forgets its parameters as well.
    runner.setParameter("LETTRE", "Cent Dinars");
    // Taking away a source the layout reads makes the run throw after the parameter was set, which
    // is the case to check.
    runner.unbindSource("SORTIES");
    EXPECT_THROW(runner.preview("FACT_TEST"), ReportError);
    runner.bindSource("SORTIES", &lines);
    // Page index 2 is where the amount in words is printed, as the first test shows. No parameter
    // is set for this run: one left unset is not an error.
    EXPECT_FALSE(runner.preview("FACT_TEST").texts(2).join('\n').contains("Cent Dinars"));
}

TEST_F(InvoicePrint, UnboundSourceStopsTheRunWithItsName)
{
    runner.unbindSource("ENTET_SORTIES");
    try {
        runner.preview("FACT_TEST");
        FAIL() << "ran without its header";
    } catch (const ReportError& e) {
        // The whole message is compared, because the user needs both names from it: the layout
        // that was run and the source it lacks.
        EXPECT_EQ(e.message(),
                  QString::fromUtf8("L'état « FACT_TEST » lit la source de données « ENTET_SORTIES », "
                                    "qui n'est pas liée."));
    }
}

TEST_F(InvoicePrint, PdfThatCannotBeWrittenIsReported)
{
    // The folder "absent" is not there, and the engine is expected to throw, not to create it.
    EXPECT_THROW(runner.renderToPdf("FACT_TEST", path("absent/facture.pdf")), ReportError);
}

// A PDF larger than the room left for it: the user is told the disk is full, the earlier PDF of
// that name is still there whole, and nothing half-written lies beside it.
TEST(ReportPdfFile, APdfThatDoesNotFitIsToldAndTheEarlierOneKept)
{
    Document earlier(QStringLiteral("Bonne version"), QPageSize(QPageSize::A4), QPageLayout::Portrait);
    PageItem text;
    text.rect = QRectF(20, 20, 150, 10);
    text.text = QStringLiteral("bonne version");
    earlier.addPage().append(text);

    // Pages of noise pictures, which no compression makes small.
    Document large(QStringLiteral("Trop grand"), QPageSize(QPageSize::A4), QPageLayout::Portrait);
    // A fixed seed gives the same pictures, and so the same file size, at each run. Six pictures
    // of 500 x 500 pixels with three random bytes each make about 4.5 MB, far above either limit
    // below.
    QRandomGenerator noise(7);
    for (int p = 0; p < 6; ++p) {
        QImage image(500, 500, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, noise.generate() | 0xff000000u);
        // Each noise page carries a single picture, 190 mm square, placed 10 mm from the page's
        // left and top edges.
        PageItem picture;
        picture.kind = PageItem::Picture;
        picture.rect = QRectF(10, 10, 190, 190);
        picture.image = image;
        large.addPage().append(picture);
    }

    struct Case
    {
        const char* what;
        bool smallDisk; // otherwise: a limit on the size of the files written
    };
    QTemporaryDir dir;
    const Case cases[] = {{"a full disk", true}, {"a file-size limit", false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = dir.filePath(QString::number(++n));
        QDir().mkpath(folder);
        // Declared inside the loop, so the small disk is released at the end of its case, before
        // the temporary folder that contains it is removed.
        std::unique_ptr<vorta::test::SmallDisk> disk;
        if (c.smallDisk) {
            disk = std::make_unique<vorta::test::SmallDisk>(folder, 256 * 1024);
            // Where such a disk cannot be mounted, only this case is left out; the file-size case
            // still runs.
            if (!disk->mounted()) {
                std::printf("skipped: %s\n", disk->why().c_str());
                continue;
            }
        }
        const QString target = folder + QStringLiteral("/etat.pdf");
        // Written before the failing attempt, and small enough to fit on the 256 KiB disk. Its
        // bytes are kept to compare with what is there afterwards.
        earlier.writePdf(target);
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray good = f.readAll();
        f.close();
        try {
            // Held inside the try block: when writePdf throws, unwinding lifts the limit before
            // the handler runs, so later writes by the test are not cut short. The limit is the
            // good file plus 64 KiB, enough for the earlier document but not for the large one.
            std::unique_ptr<vorta::test::FileSizeLimit> sizeLimit;
            if (!c.smallDisk)
                sizeLimit = std::make_unique<vorta::test::FileSizeLimit>(good.size() + 64 * 1024);
            large.writePdf(target);
            // ADD_FAILURE does not leave the test, so the state of the old file is still checked
            // below.
            ADD_FAILURE() << "a PDF that did not fit was reported written";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("Écriture impossible du fichier « %1 » : ").arg(target)))
                << e.what();
            // The reason is checked for the full disk alone; a file-size limit has another cause,
            // and its wording is left open.
            if (c.smallDisk)
                EXPECT_TRUE(e.message().contains(QStringLiteral("le disque est plein"))) << e.what();
            EXPECT_TRUE(e.message().endsWith(QStringLiteral("Le fichier existant est conservé tel quel.")));
        }
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Compared through EXPECT_TRUE so that a failure does not dump two binary files into the
        // log.
        EXPECT_TRUE(f.readAll() == good);
        f.close();
        EXPECT_TRUE(vorta::test::pdfText(target).contains(QStringLiteral("bonne version")));
        // Hidden files are listed too, since a temporary file left behind may have a name starting
        // with a dot. ".filler" is allowed for and taken out before the comparison.
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral(".filler"));
        EXPECT_EQ(left, QStringList{QStringLiteral("etat.pdf")});
    }
}

// The VAT footer of a document: one row per rate, grouped, with sub-totals and a grand total.
TEST(ReportGroups, FootersCloseEachGroupWithItsOwnTotals)
{
    // A format after the bar inside a field wins over the one of the text: [PIED.TAUX|0] prints 9,
    // not 9.00, in a text formatted "#,0.00". COUNT keeps its plain form there and prints (2).
    const QByteArray xml = R"(<layout name="TVA">
      <data source="PIED">
        <group field="TAUX">
          <band type="groupHeader" height="5"><text w="100" h="5">Taux [PIED.TAUX] %</text></band>
          <band type="groupFooter" height="5"><text w="100" h="5" format="#,0.00">Sous-total [PIED.TAUX|0] % : [SUM(PIED.HT)] ([COUNT(PIED)])</text></band>
        </group>
        <band type="detail" height="5"><text w="100" h="5" format="#,0.00">[PIED.HT]</text></band>
      </data>
      <band type="summary" height="5"><text w="100" h="5" format="#,0.00">Total : [SUM(PIED.HT)] dernier [PIED.TAUX|#,0.00]</text></band>
    </layout>)";
    // Money counts 10 000 units to one, so 1000000 is 100.00 and 25000 is 2.50. The last row holds
    // a plain double, which the sums must add to Money values.
    MemoryDataSource pied({"TAUX", "HT"});
    pied.appendRow({qint64(9), QVariant::fromValue(Money::fromUnits(1000000))});
    pied.appendRow({qint64(9), QVariant::fromValue(Money::fromUnits(25000))});
    pied.appendRow({qint64(19), QVariant::fromValue(Money::fromUnits(12345678))});
    pied.appendRow({qint64(0), 10.0});
    ReportRunner runner(ReportProject::fromXml(xml));
    runner.bindSource("PIED", &pied);
    // Groups follow the order of the rows, 9, 19 then 0: a footer is printed when the rate
    // changes, without sorting. The grand total is 100 + 2.5 + 1234.5678 + 10 = 1347.0678, shown
    // as 1 347.07. In the summary the plain field still reads the last row, whose rate is 0.
    EXPECT_EQ(runner.preview("TVA").texts(0),
              (QStringList{"Taux 9 %", "100.00", "2.50", "Sous-total 9 % : 102.50 (2)", "Taux 19 %",
                           "1 234.57", "Sous-total 19 % : 1 234.57 (1)", "Taux 0 %", "10.00",
                           "Sous-total 0 % : 10.00 (1)", "Total : 1 347.07 dernier 0.00"}));

    pied.clear();
    // Without rows no group or detail band is printed, but the summary is. The sum is then 0.00,
    // while the field is empty and leaves the space after "dernier".
    EXPECT_EQ(runner.preview("TVA").texts(0), (QStringList{"Total : 0.00 dernier "}));
}

TEST(ReportBands, GrowingTextPushesTheNextRowsDown)
{
    // The text may grow below its 4 mm and the frame, marked stretch, has to follow it; the detail
    // band is 6 mm high to begin with.
    const QByteArray xml = R"(<layout name="L">
      <data source="S">
        <band type="detail" height="6">
          <rect name="cadre" x="0" y="0" w="60" h="6" stretch="true"/>
          <text name="d" x="1" y="1" w="40" h="4" wrap="true" canGrow="true">[S.D]</text>
        </band>
      </data>
    </layout>)";
    MemoryDataSource s({"D"});
    s.appendRow({QStringLiteral("court")});
    s.appendRow(
        {QStringLiteral("une désignation longue qui tient sur plusieurs lignes de la colonne étroite")});
    s.appendRow({QStringLiteral("fin")});
    ReportRunner runner(ReportProject::fromXml(xml));
    runner.bindSource("S", &s);
    const Document doc = runner.preview("L");
    QList<QRectF> frames, texts;
    // Each row yields one frame and one text, and items come in row order, so the same index in
    // both lists means the same row.
    for (const PageItem& item : doc.items(0))
        (item.kind == PageItem::Rect ? frames : texts).append(item.rect);
    ASSERT_EQ(frames.size(), 3);
    EXPECT_DOUBLE_EQ(frames[0].height(), 6);
    EXPECT_GT(texts[1].height(), 8); // three lines or more
    // The stretched frame ends where the text ends. As the text starts 1 mm down, a text 12 mm
    // high would give a frame of 13 mm.
    EXPECT_NEAR(frames[1].height(), texts[1].bottom() - frames[1].top(), 1e-6);
    // The third row starts at the grown bottom of the second, without gap or overlap.
    EXPECT_NEAR(frames[2].top(), frames[1].bottom(), 1e-6);
}

// Where the ink of a text lands across the page width.
struct InkSpan
{
    // Both stay -1 when no ink is found, which callers must check before using them as pixel
    // columns.
    int left = -1, right = -1;
};

// Goes column by column from the left. One pixel darker than mid-grey marks a column as inked and
// ends its scan; left is set once, by the first such column, and right is moved on by each later
// one.
InkSpan inkSpan(const QImage& img)
{
    InkSpan s;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 128) {
                if (s.left < 0)
                    s.left = x;
                s.right = x;
                break;
            }
    return s;
}

TEST(ReportText, AlignmentFollowsTheLayoutAndRightToLeftDefaultsToTheRight)
{
    struct Case
    {
        const char* attributes;
        const char* text;
        double fromMm, toMm; // the ink must stay in this part of the 210 mm page
    };
    // The 190 mm box starts at the page's 10 mm margin, so it spans 10 to 200 mm. Each range lies
    // at the side or middle where the text should sit; the first row gives no align and relies on
    // rtl alone.
    const Case cases[] = {
        {R"(rtl="true")", "شركة البناء", 150, 200},
        {R"(rtl="true" align="left")", "شركة البناء", 10, 60},
        {"", "Facture", 10, 40},
        {R"(align="center")", "Facture", 90, 120},
        {R"(align="right")", "Facture", 170, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const QByteArray xml =
            QByteArray(
                R"(<layout name="L"><band type="title" height="10"><text x="0" y="0" w="190" h="10" size="12" )") +
            c.attributes + ">" + c.text + "</text></band></layout>";
        // At 72 dots per inch a pixel is 25.4 / 72 mm, about 0.35, so column 426 lies at 150.3 mm.
        const QImage page = ReportRunner(ReportProject::fromXml(xml)).preview("L").pageImage(0, 72);
        // Keeps the top 70 pixels, about 24.7 mm, which covers the title band and leaves out
        // whatever lies lower on the page.
        const InkSpan s = inkSpan(page.copy(0, 0, page.width(), 70));
        ASSERT_GE(s.left, 0);
        EXPECT_GE(s.left * 25.4 / 72, c.fromMm);
        EXPECT_LE(s.right * 25.4 / 72, c.toMm);
    }
}

// The lam-alef ligatures (with and without hamza or madda, alone and joined to the letter before)
// reach the PDF's text as well as the page, and every other letter keeps its joining form.
TEST(ReportText, ArabicWordsWithLamAlefComeBackFromThePdfText)
{
    const char* const words[] = {"لا",      "السلام", "الأسعار", "إسلام",      "بلا",
                                 "الإدارة", "لآلئ",   "فلاحة",   "شركة البناء"};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray body;
    // One word every 10 mm, each in a box 9 mm high, so that pdftotext puts each on a line of its
    // own. The ninth ends at 89 mm, inside the 95 mm band.
    for (int i = 0; i < int(std::size(words)); ++i)
        body += QByteArray(R"(<text x="0" y=")") + QByteArray::number(i * 10) +
                R"(" w="190" h="9" size="12" rtl="true">)" + words[i] + "</text>";
    const QByteArray xml = R"(<layout name="L"><band type="title" height="95">)" + body + "</band></layout>";
    const QString file = dir.filePath("ar.pdf");
    ReportRunner(ReportProject::fromXml(xml)).renderToPdf("L", file);
    const QString page = pdfPages(file).value(0);
    const QStringList lines = logicalArabic(page).split('\n', Qt::SkipEmptyParts);
    for (const char* w : words) {
        SCOPED_TRACE(w);
        bool found = false;
        // A whole line must equal the word. A mere search would let "لا" pass on the strength of
        // "بلا", which contains it.
        for (const QString& line : lines)
            found = found || line.trimmed() == QString::fromUtf8(w);
        EXPECT_TRUE(found) << page.toStdString();
    }
    // Shaped: the joined letters come back as their contextual forms, the ligature as one.
    EXPECT_TRUE(page.contains(QChar(0xFEFB)) && page.contains(QChar(0xFEFC))) << page.toStdString();
    EXPECT_TRUE(page.contains(QChar(0xFEB3))); // seen initial in "السلام"
}

TEST(ReportValues, PrintEachKindOfValueInTheProgramsFormats)
{
    struct Case
    {
        QVariant value;
        const char* format;
        const char* dateFormat;
        const char* expected;
    };
    // With no format, Money drops its trailing zeros: 12345000 units print as 1234.5. A "#" before
    // the point prints nothing for a zero whole part, hence ".250000". In the date format "mm" is
    // the month. A string is printed as it stands even when it looks like a number and a format is
    // given, and a null value prints as an empty text.
    const Case cases[] = {
        {QVariant::fromValue(Money::fromUnits(12345000)), "", "", "1234.5"},
        {QVariant::fromValue(Money::fromUnits(-12345678)), "#,0.00", "", "-1 234.57"},
        {QVariant(qint64(1234567)), "#,0", "", "1 234 567"},
        {QVariant(0.25), "#,#.000000", "", ".250000"},
        {QVariant(0.25), "", "", "0.25"},
        {QVariant(QDate(2025, 3, 5)), "", "", "05/03/2025"},
        {QVariant(QDate(2025, 3, 5)), "", "dd/mm/yy", "05/03/25"},
        {QVariant(QDateTime(QDate(2025, 3, 5), QTime(14, 7))), "", "", "05/03/2025 14:07:00"},
        {QVariant(QStringLiteral("1234.5")), "#,0.00", "", "1234.5"},
        {QVariant(), "#,0.00", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(formatValue(c.value, c.format, c.dateFormat), QString::fromUtf8(c.expected));
    }
}

} // namespace
} // namespace vorta::report
