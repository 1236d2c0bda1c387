/*
 * Runs ReplacingFile, commitTogether, writeFileWhole and copyFileWhole on real files in a
 * temporary folder. The usual pattern is to put an earlier file in place, carry out a write that
 * succeeds or is stopped, then read the target back and list its folder. The listing includes
 * hidden entries, so a leftover temporary file fails a test just as damaged content does. Tables
 * of cases share one folder and run in order, so each case has to leave the folder as the next one
 * expects it.
 */
#include "core/common/replacing_file.h"
#include "core/testing/write_limits.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace vorta;

namespace {

// Gives the marker "<absent>" when the file cannot be opened, so a missing target shows up in a
// failed comparison instead of looking like an empty file.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

// The content reaches the file when `f` goes out of scope and closes, so callers can read it back
// as soon as this returns. A fatal assertion needs a function returning void, and it ends only
// this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Hidden entries are asked for because temporary names may start with a dot, as the ones written
// by hand further down do. The default sort is by name, which lets tests compare against a fixed
// list.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Each test gets a fresh folder of its own, deleted with the fixture, so files left by one test
// cannot change the listing of another.
class ReplacingFiles : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ReplacingFiles, ANewContentTakesTheTargetsPlaceOnlyOnCommit)
{
    const QString target = path("liste.txt");
    writeFile(target, "ancien");
    // Group read without any right for others differs from what a new file commonly gets, so the
    // check after the commit can tell rights that were carried over from default ones.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    {
        ReplacingFile out(target);
        out.device().write("nouveau");
        // The bytes were handed to the device, yet a reader of the target must still see the
        // earlier content until commit().
        EXPECT_EQ(contentOf(target), "ancien");
        // The temporary file has to share the target's folder, since a rename replaces a file in
        // one step only within the same file system.
        EXPECT_EQ(QFileInfo(out.temporaryPath()).absolutePath(), dir.path());
        out.commit();
    }
    EXPECT_EQ(contentOf(target), "nouveau");
    // The earlier file's rights go to the new one (here: read by the group, nothing for others).
    const QFile::Permissions othersAndGroup = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                              QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // Owner bits are masked out, so only the group and other rights are compared.
    EXPECT_EQ(QFile::permissions(target) & othersAndGroup, QFile::Permissions(QFile::ReadGroup));
    // An exact list of one name proves both that the target is there and that the temporary file
    // is gone.
    EXPECT_EQ(entries(dir.path()), QStringList{"liste.txt"});

    writeFileWhole(target, "troisième");
    EXPECT_EQ(contentOf(target), "troisième");
    // The copy's target does not exist beforehand, which covers a first write as well as the
    // replacements above.
    copyFileWhole(target, path("copie.txt"));
    EXPECT_EQ(contentOf(path("copie.txt")), "troisième");
    EXPECT_EQ(entries(dir.path()), (QStringList{"copie.txt", "liste.txt"}));
}

// Writers that stop half way, in every way a writer can: the earlier file stays whole, no part of the
// new one is left, and the failure is told.
TEST_F(ReplacingFiles, AWriteThatDoesNotFinishLeavesTheEarlierFileAsItWas)
{
    struct Case
    {
        // Shown by SCOPED_TRACE, so a failed expectation names its case.
        const char* what;
        std::function<void(ReplacingFile&)> write;
        const char* reason; // empty: no error, the write was dropped
    };
    const Case cases[] = {
        {"the writer throws half way",
         [](ReplacingFile& out) {
             out.device().write("moitié");
             // The exception leaves the block that owns `out`, so it is the destructor, without
             // any commit(), that has to remove the half-written file.
             throw std::runtime_error("arrêt");
         },
         ""},
        {"the writer is abandoned",
         [](ReplacingFile& out) {
             out.device().write("moitié");
             out.abandon();
         },
         ""},
        {"a writer by name that produced nothing",
         [](ReplacingFile& out) {
             // Removing the temporary file imitates a writer that took the name and never wrote to
             // it.
             QFile::remove(out.temporaryPath());
             out.commit();
         },
         "le fichier n'a pas été produit"},
        {"the system refuses the writes (a file-size limit)",
         [](ReplacingFile& out) {
             // Eight blocks of 4096 bytes make 32768 bytes against a limit of 8192, so the later
             // writes are refused. Their results are ignored on purpose: commit() has to report
             // the failure by itself.
             test::FileSizeLimit limit(8 * 1024);
             for (int i = 0; i < 8; ++i)
                 out.device().write(QByteArray(4096, 'n'));
             out.commit();
         },
         "le fichier dépasse la taille que le support accepte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = path("journal.txt");
        writeFile(target, "bonne version");
        QString told;
        try {
            ReplacingFile out(target);
            c.write(out);
        } catch (const FileWriteError& e) {
            // FileWriteError derives from std::runtime_error, so its handler must stand before the
            // general one, which swallows the exception thrown by the first case.
            told = e.message();
            EXPECT_TRUE(told.endsWith("Le fichier existant est conservé tel quel.")) << e.what();
        } catch (const std::runtime_error&) {
        }
        // An empty reason means that no FileWriteError may have been raised; otherwise the message
        // must contain the given text.
        if (*c.reason)
            EXPECT_TRUE(told.contains(QString::fromUtf8(c.reason))) << told.toStdString();
        else
            EXPECT_TRUE(told.isEmpty()) << told.toStdString();
        EXPECT_EQ(contentOf(target), "bonne version");
        EXPECT_EQ(entries(dir.path()), QStringList{"journal.txt"});
    }
}

// Files committed together: none is in its place before the set is committed; when one of them
// fails, those before it are in place, it and those after it leave their targets as they were, and
// no temporary file is left behind.
TEST_F(ReplacingFiles, FilesCommittedTogetherTakeTheirPlacesUpToTheFirstThatFails)
{
    const QStringList targets{path("a.pdf"), path("b.pdf"), path("c.pdf")};
    for (const QString& t : targets)
        writeFile(t, "ancien");
    struct Case
    {
        const char* what;
        // False makes the middle file a name that nobody writes, which is the failure the set has
        // to stop at.
        bool secondProduced;
        // Expected contents of a.pdf, b.pdf and c.pdf, in that order, once the set was committed.
        QList<QByteArray> after;
    };
    const Case cases[] = {
        {"every file written", true, {"nouveau a.pdf", "nouveau b.pdf", "nouveau c.pdf"}},
        {"the second never produced", false, {"nouveau a.pdf", "ancien", "ancien"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case replaced some of the targets, so all three go back to "ancien" before
        // the next one.
        for (const QString& t : targets)
            writeFile(t, "ancien");
        std::vector<std::unique_ptr<ReplacingFile>> files;
        for (int i = 0; i < 3; ++i) {
            // Only index 1 can be the unproduced file: one file before it must be committed and
            // one after it must be dropped.
            const bool byName = i == 1 && !c.secondProduced;
            files.push_back(std::make_unique<ReplacingFile>(
                targets[i], byName ? ReplacingFile::Temporary::NameOnly : ReplacingFile::Temporary::Created));
            if (!byName) {
                files.back()->device().write("nouveau " + QFileInfo(targets[i]).fileName().toUtf8());
                // Ends the writing early, as a caller preparing several files would; the targets
                // must still be unchanged at the check below.
                files.back()->finishWriting();
            }
        }
        for (const QString& t : targets)
            EXPECT_EQ(contentOf(t), "ancien");
        std::vector<ReplacingFile*> set;
        for (const auto& f : files)
            set.push_back(f.get());
        bool failed = false;
        try {
            commitTogether(set);
        } catch (const FileWriteError& e) {
            failed = true;
            // The error has to name the file that failed, not the first or the last of the set.
            EXPECT_EQ(e.path(), targets[1]);
        }
        EXPECT_EQ(failed, !c.secondProduced);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(contentOf(targets[i]), c.after[i]) << i;
            // isCommitted() must agree with the disk for each file: true exactly where the new
            // content is in place.
            EXPECT_EQ(files[i]->isCommitted(), c.after[i] != "ancien") << i;
        }
        // Destroys the ReplacingFile objects before the folder is listed, because dropped files
        // may keep their temporary file until then.
        files.clear();
        EXPECT_EQ(entries(dir.path()), QStringList({"a.pdf", "b.pdf", "c.pdf"}));
    }
}

// A write killed before its rename leaves its temporary file beside the target; the next write of
// that target clears it. One another writer of the same target is still filling is left, and so are
// those of other targets.
TEST_F(ReplacingFiles, TheNextWriteOfATargetRemovesWhatAKilledWriteOfItLeft)
{
    const QString target = path("journal.xlsx");
    writeFile(target, "ancien");
    const QString killed = path(".~journal.xlsx.k1ll3d"), live = path(".~journal.xlsx.l1v3"),
                  other = path(".~autre.xlsx.k1ll3d");
    for (const QString& p : {killed, live, other})
        writeFile(p, "à moitié écrit");
    // Three hours back makes two of the leftovers old, while `live` keeps the time of its creation
    // a moment ago; that age is what separates a dead write from a running one here.
    const QDateTime hoursAgo = QDateTime::currentDateTime().addSecs(-3 * 3600);
    for (const QString& p : {killed, other}) {
        QFile f(p);
        // setFileTime() works only on an open file, and ReadWrite keeps the content.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(hoursAgo, QFileDevice::FileModificationTime));
    }

    writeFileWhole(target, "nouveau");

    EXPECT_EQ(contentOf(target), "nouveau");
    EXPECT_FALSE(QFile::exists(killed));
    EXPECT_TRUE(QFile::exists(live));
    // As old as `killed`, but named after another target, so age alone must not be enough to
    // remove it.
    EXPECT_TRUE(QFile::exists(other));
}

// The constructor itself must throw, before a writer has spent any work, and the message must name
// the exact obstacle.
TEST_F(ReplacingFiles, AFolderThatTakesNoFileIsToldBeforeAnythingIsWritten)
{
    // A plain file and a folder are set up as the obstacles; the folder "absent" is deliberately
    // never created.
    writeFile(path("fichier"), "x");
    QDir(dir.path()).mkdir("dossier.pdf");
    struct Case
    {
        const char* what;
        QString target;
        QString message;
    };
    const Case cases[] = {
        {"missing folder", path("absent/a.pdf"),
         QString("Écriture impossible du fichier « %1 » : le dossier « %2 » n'existe pas. Aucun fichier "
                 "n'a été écrit.")
             .arg(path("absent/a.pdf"), path("absent"))},
        {"a file in the folder's place", path("fichier/a.pdf"),
         QString("Écriture impossible du fichier « %1 » : un élément du chemin « %2 » n'est pas un dossier. "
                 "Aucun fichier n'a été écrit.")
             .arg(path("fichier/a.pdf"), path("fichier"))},
        {"a folder of that name", path("dossier.pdf"),
         QString(
             "Écriture impossible du fichier « %1 » : un dossier porte déjà ce nom. Aucun fichier n'a été "
             "écrit.")
             .arg(path("dossier.pdf"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ReplacingFile out(c.target);
            // Reached only when the constructor accepted the target, which is a failure for each
            // of these cases.
            ADD_FAILURE() << "no error";
        } catch (const FileWriteError& e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_FALSE(e.diskFull());
        }
    }
    // The refused attempts must have created nothing, not even the missing folder.
    EXPECT_EQ(entries(dir.path()), (QStringList{"dossier.pdf", "fichier"}));
}

TEST_F(ReplacingFiles, AFullDiskIsToldAndLeavesNeitherAPartialFileNorAHole)
{
    test::SmallDisk disk(path("petit"), 256 * 1024);
    // A small disk cannot be mounted everywhere; the test is then skipped with the reason instead
    // of failing.
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    const QString target = disk.folder() + "/export.pdf";
    const QByteArray good(40 * 1024, 'g');
    writeFile(target, good);
    // 64 KiB stay free beside the earlier 40 KiB file, and each case writes more than that: 16 ×
    // 16 = 256 KiB, 200 KiB and 300 KiB.
    disk.fillLeaving(64 * 1024);

    // A writer that ignores what its writes return, as QPdfWriter does.
    const QByteArray block(16 * 1024, 'n');
    struct Case
    {
        const char* what;
        std::function<void()> write;
    };
    const Case cases[] = {
        {"through the device",
         [&] {
             ReplacingFile out(target);
             for (int i = 0; i < 16; ++i)
                 out.device().write(block);
             out.commit();
         }},
        {"a whole copy",
         [&] {
             // The source lies in the test's own folder, outside the small disk, so only writing
             // the target can run out of space.
             const QString big = path("gros.bin");
             writeFile(big, QByteArray(200 * 1024, 'c'));
             copyFileWhole(big, target);
         }},
        {"bytes at once", [&] { writeFileWhole(target, QByteArray(300 * 1024, 'w')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.write();
            ADD_FAILURE() << "a file larger than the disk was reported written";
        } catch (const FileWriteError& e) {
            EXPECT_TRUE(e.diskFull());
            EXPECT_EQ(e.message(), QString("Écriture impossible du fichier « %1 » : le disque est plein. Le "
                                           "fichier existant est conservé tel quel.")
                                       .arg(target));
        }
        // Checked after each case, which also guarantees that the next case starts from the same
        // earlier file.
        EXPECT_EQ(contentOf(target), good);
        EXPECT_EQ(disk.files(), QStringList{"export.pdf"});
    }
}
