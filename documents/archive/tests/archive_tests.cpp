// The pages of a record filed, read back and deleted on a real company database: scanned through
// SANE's test backend, opened from pictures and PDF documents, and refused whole when a file is
// broken or hostile.
#include "documents/archive/archive_pages.h"
#include "documents/archive/page_files.h"
#include "documents/archive/scanner.h"

#include "core/dataset/dataset.h"
#include "core/db/database.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace vorta::archive {
namespace {

constexpr qint64 kPurchase = 41;

// A two-page (or longer) PDF written by Qt, each page an A6 sheet with a mark on it.
void writePdf(const QString& path, int pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A6));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.fillRect(QRect(10, 10, 40 + i, 40), Qt::black);
    }
}

// The JFIF header's density: units (1: dots per inch), horizontal and vertical.
struct JfifDensity
{
    int units = -1, x = 0, y = 0;
};

JfifDensity jfifDensity(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = f.read(20);
    if (head.size() < 18 || head.mid(6, 5) != QByteArray("JFIF\0", 5))
        return {};
    auto word = [&](int at) { return (uchar(head[at]) << 8) | uchar(head[at + 1]); };
    return {uchar(head[13]), word(14), word(16)};
}

class Archive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        copies = test::freshTestCompany(QString::fromStdString(test::currentTestName().toStdString()));
        dm = test::openDataModule(copies);
        place = {folder.path(), QStringLiteral("C01"), QStringLiteral("2026")};
        pages = std::make_unique<ArchivePages>(dm->ds("ARCHIVES"), place);
        pages->open(kPurchaseDocuments, kPurchase);
    }

    // Rows stored for the purchase, as another connection sees them once committed.
    qint64 storedRows() const
    {
        return test::committedValue(
                   copies.company,
                   QStringLiteral("select count(*) from ARCHIVES where ID_CAT = 1 and ID_PIECE = %1")
                       .arg(kPurchase))
            .toLongLong();
    }
    QStringList filesInYearFolder() const
    {
        return QDir(folder.path() + QStringLiteral("/ARHICVES/CLIC01/2026"))
            .entryList(QDir::Files | QDir::Hidden);
    }
    QString yearFolder() const { return folder.path() + QStringLiteral("/ARHICVES/CLIC01/2026"); }

    QTemporaryDir folder{test::tempRoot() + QStringLiteral("/archive-XXXXXX")};
    test::CompanyCopies copies;
    std::unique_ptr<TDM> dm;
    ArchivePlace place;
    std::unique_ptr<ArchivePages> pages;
};

TEST_F(Archive, ScannedPageIsFiledAsA300DpiJpegNamedAfterItsRow)
{
    // SANE reads its backends from this folder only: the test backend with one colour device.
    QTemporaryDir sane(test::tempRoot() + QStringLiteral("/sane-XXXXXX"));
    auto writeConf = [&](const char* name, const QByteArray& text) {
        QFile f(sane.path() + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    writeConf("dll.conf", "");
    qputenv("SANE_CONFIG_DIR", sane.path().toLocal8Bit());
    {
        auto none = makeSaneScanner();
        EXPECT_TRUE(none->devices().isEmpty()) << "no backend configured: no scanner";
    }
    writeConf("dll.conf", "test\n");
    writeConf("test.conf", "number_of_devices 1\nmode Color\nresolution 75\nbr_x 40.0\nbr_y 30.0\n"
                           "test-picture \"Color pattern\"\n");
    auto scanner = makeSaneScanner();
    const QList<ScannerDevice> devices = scanner->devices();
    qunsetenv("SANE_CONFIG_DIR");
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0].name, QStringLiteral("test:0"));
    const QImage scanned = scanner->scan(devices[0].name);
    ASSERT_FALSE(scanned.isNull());
    EXPECT_EQ(qRound(scanned.dotsPerMeterX() * 0.0254), 75);

    const qint64 first = pages->file(scanned);
    const qint64 second = pages->file(scanned);
    EXPECT_GT(second, first) << "each page takes a new key";
    EXPECT_EQ(storedRows(), 2) << "filing commits the row";
    const QString path = pages->currentPagePath();
    EXPECT_EQ(path, yearFolder() + u'/' + QString::number(second) + QStringLiteral(".JPG"));
    EXPECT_EQ(filesInYearFolder(), (QStringList{QString::number(first) + QStringLiteral(".JPG"),
                                                QString::number(second) + QStringLiteral(".JPG")}));

    QImageReader reader(path);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage back = reader.read();
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), scanned.size());
    const JfifDensity density = jfifDensity(path);
    EXPECT_EQ(density.units, 1);
    EXPECT_EQ(density.x, 300);
    EXPECT_EQ(density.y, 300);
}

TEST_F(Archive, TwoPagePdfIsFiledAsTwoPagesAndDeletionRemovesRowAndFile)
{
    const QString pdf = folder.filePath(QStringLiteral("facture.pdf"));
    writePdf(pdf, 2);
    const QByteArray before = [&] {
        QFile f(pdf);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    auto source = openPageFile(pdf);
    QList<int> progress;
    const QList<qint64> keys = pages->file(*source, [&](int percent) { progress << percent; });
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(progress, (QList<int>{50, 100}));
    EXPECT_EQ(storedRows(), 2);
    for (qint64 key : keys) {
        SCOPED_TRACE(key);
        const QImage page(pages->pagePath(key));
        // An A6 sheet (105 x 148 mm) drawn at 300 dpi.
        EXPECT_NEAR(page.width(), 1240, 2);
        EXPECT_NEAR(page.height(), 1748, 2);
        EXPECT_EQ(jfifDensity(pages->pagePath(key)).x, 300);
    }
    QFile opened(pdf);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll(), before) << "the opened file is only read";

    // The first page's file gone by hand: its row is deleted all the same.
    pages->open(kPurchaseDocuments, kPurchase);
    ASSERT_TRUE(QFile::remove(pages->pagePath(keys[0])));
    pages->removeCurrent();
    EXPECT_EQ(storedRows(), 1);
    EXPECT_EQ(pages->dataset().field(QStringLiteral("ID_ARCHIVE")).asInt(), keys[1]);
    pages->removeCurrent();
    EXPECT_EQ(storedRows(), 0);
    EXPECT_TRUE(pages->isEmpty());
    EXPECT_TRUE(filesInYearFolder().isEmpty());
    EXPECT_THROW(pages->removeCurrent(), ArchiveError) << "no page to delete";
}

// Broken and hostile files: each is refused with a French message naming what is wrong, and
// nothing of it is filed, neither a row nor a file (nor a temporary file left behind).
TEST_F(Archive, BrokenOrHostileFilesAreRefusedWholeWithAFrenchMessage)
{
    struct Case
    {
        const char* name;
        std::function<QString()> make; // the file to open
        const char* message;           // part of the message (UTF-8)
    };
    auto bytes = [&](const QString& name, const QByteArray& content) {
        const QString path = folder.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    };
    const std::vector<Case> cases = {
        {"truncated PDF",
         [&] {
             const QString whole = folder.filePath(QStringLiteral("entier.pdf"));
             writePdf(whole, 2);
             QFile f(whole);
             f.open(QIODevice::ReadOnly);
             const QByteArray all = f.readAll();
             // Cut before the cross-reference table: the pages are all there, the end is not.
             return bytes(QStringLiteral("tronque.pdf"), all.left(all.lastIndexOf("xref")));
         },
         "endommagé ou incomplet"},
        {"text named as a picture",
         [&] { return bytes(QStringLiteral("photo.jpg"), "ceci n'est pas une image\n"); },
         "n'est ni une image lisible ni un document PDF"},
        {"empty file", [&] { return bytes(QStringLiteral("vide.png"), {}); },
         "n'est ni une image lisible ni un document PDF"},
        {"PDF of 2000 pages",
         [&] {
             const QString path = folder.filePath(QStringLiteral("enorme.pdf"));
             writePdf(path, 2000);
             return path;
         },
         "compte 2000 pages"},
        {"a folder", [&] { return folder.path(); }, "ne peut être ouvert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.make();
        try {
            auto source = openPageFile(path);
            pages->file(*source);
            ADD_FAILURE() << "filed";
        } catch (const ArchiveError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
        EXPECT_EQ(storedRows(), 0);
        EXPECT_TRUE(filesInYearFolder().isEmpty());
    }
}

TEST_F(Archive, OnlyTheRecordsIdsNameAPageFile)
{
    // A picture whose own name and path hold ".." is filed under its row's key, in the year folder.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("a/b")));
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(folder.filePath(QStringLiteral("a/..scan..png")), "PNG"));
    auto source = openPageFile(folder.filePath(QStringLiteral("a/b/../..scan..png")));
    const qint64 key = pages->file(*source).constLast();
    EXPECT_EQ(filesInYearFolder(), QStringList{QString::number(key) + QStringLiteral(".JPG")});

    // A company code or year that would leave the archive folder is refused before anything is filed.
    for (const ArchivePlace& hostile :
         {ArchivePlace{folder.path(), QStringLiteral("../C01"), QStringLiteral("2026")},
          ArchivePlace{folder.path(), QStringLiteral("C01"), QStringLiteral("20/26")}}) {
        SCOPED_TRACE(hostile.companyCode.toStdString() + " " + hostile.fiscalYear.toStdString());
        ArchivePages other(dm->ds("ARCHIVES"), hostile);
        other.open(kPurchaseDocuments, kPurchase + 1);
        EXPECT_THROW(other.file(picture), ArchiveError);
        EXPECT_EQ(test::committedValue(
                      copies.company,
                      QStringLiteral("select count(*) from ARCHIVES where ID_PIECE = %1").arg(kPurchase + 1))
                      .toLongLong(),
                  0);
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase),
              (QStringList{QStringLiteral("a"), QStringLiteral("ARHICVES")}));
}

TEST_F(Archive, APageThatCannotBeWrittenTakesBackTheWholeDocument)
{
    const QString pdf = folder.filePath(QStringLiteral("deux.pdf"));
    writePdf(pdf, 2);
    // The second page's file name is taken by a folder: its file cannot be written.
    const qint64 next =
        test::committedValue(copies.company,
                             QStringLiteral("select gen_id(ARCHIVES_ID_ARCHIVE_GEN, 0) from RDB$DATABASE"))
            .toLongLong();
    ASSERT_TRUE(QDir().mkpath(yearFolder() + u'/' + QString::number(next + 2) + QStringLiteral(".JPG")));
    auto source = openPageFile(pdf);
    EXPECT_THROW(pages->file(*source), ArchiveError);
    EXPECT_EQ(storedRows(), 0);
    EXPECT_TRUE(filesInYearFolder().isEmpty()) << filesInYearFolder().join(u' ').toStdString();
    EXPECT_TRUE(pages->isEmpty());
}

// Filing or deleting a page is durable on its own: it neither publishes what the screen beneath still
// holds pending (an import file being changed, an attached invoice just added) nor goes when that
// screen's "Annuler" takes its own edits back.
TEST_F(Archive, FilingAndDeletingLeaveTheSessionsPendingEditsPending)
{
    const QString pendingName = QStringLiteral("EN COURS DE SAISIE");
    const QString nameSql = QStringLiteral(
        "select DENOMINATION from CLIENTS where ID_CLIENT = (select min(ID_CLIENT) from CLIENTS)");
    const QString committedName = test::committedValue(copies.company, nameSql).toString();
    ASSERT_NE(committedName, pendingName);
    auto holdPendingEdit = [&] {
        db::executeSql(dm->TR_VORTA,
                       QStringLiteral("update CLIENTS set DENOMINATION = :N "
                                      "where ID_CLIENT = (select min(ID_CLIENT) from CLIENTS)"),
                       {{QStringLiteral("N"), pendingName}});
    };
    QImage page(40, 30, QImage::Format_RGB32);
    page.fill(Qt::darkBlue);

    holdPendingEdit();
    const qint64 first = pages->file(page);
    EXPECT_EQ(test::committedValue(copies.company, nameSql).toString(), committedName)
        << "filing a page commits nothing else";
    EXPECT_EQ(db::selectValue(dm->TR_VORTA, nameSql).toString(), pendingName) << "the edit is still pending";
    EXPECT_EQ(pages->dataset().field(QStringLiteral("ID_ARCHIVE")).asInt(), first);

    dm->TR_VORTA.rollbackRetaining(); // the screen beneath gives its edits up
    pages->open(kPurchaseDocuments, kPurchase);
    EXPECT_EQ(storedRows(), 1) << "the filed page stays";
    EXPECT_FALSE(pages->isEmpty());
    EXPECT_TRUE(QFile::exists(pages->pagePath(first)));

    holdPendingEdit();
    pages->removeCurrent();
    EXPECT_EQ(storedRows(), 0);
    EXPECT_EQ(test::committedValue(copies.company, nameSql).toString(), committedName)
        << "deleting a page commits nothing else";
    dm->TR_VORTA.rollbackRetaining();
    pages->open(kPurchaseDocuments, kPurchase);
    EXPECT_TRUE(pages->isEmpty()) << "the deletion stays";
    EXPECT_FALSE(QFile::exists(pages->pagePath(first)));
}

} // namespace
} // namespace vorta::archive
