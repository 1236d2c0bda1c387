#include "core/db/services.h"
#include "core/testing/db_fixture.h"
#include "core/testing/write_limits.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::db;

namespace {

QString tmp(const QString& name)
{
    return QDir(test::tempRoot()).absoluteFilePath(name);
}

void makeDatabase(const QString& path, int rows)
{
    auto d = test::createEmptyDatabase(path);
    Transaction tr(*d);
    executeSql(tr, "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOM VARCHAR(40), M NUMERIC(18,2))");
    tr.commitRetaining();
    Query q(tr, QString("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                        "INSERT INTO T VALUES (:I, 'Société ' || :I, :I * 1.25); I = I + 1; END END")
                    .arg(rows));
    q.executeRaw();
    tr.commit();
}

QVariant scalar(const QString& path, const QString& sql)
{
    Database d;
    d.setParams(test::embeddedParams(path));
    d.connect();
    Transaction tr(d);
    return selectValue(tr, sql);
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

} // namespace

TEST(Services, BackupThenRestoreRoundTrips)
{
    const QString source = tmp("svc_source.fdb"), fbk = tmp("svc.fbk"), target = tmp("svc_target.fdb");
    makeDatabase(source, 5000);
    Services svc({}, "SYSDBA", {});
    QStringList lines;
    svc.setProgress([&](const QString& l) { lines << l; });
    svc.backup(source, fbk);
    EXPECT_TRUE(QFile::exists(fbk));
    EXPECT_FALSE(lines.isEmpty());
    svc.restore(fbk, target);
    EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM T").toInt(), 5000);
    EXPECT_EQ(scalar(target, "SELECT SUM(M) FROM T").toString(),
              scalar(source, "SELECT SUM(M) FROM T").toString());
    // Restoring over an existing database replaces it.
    makeDatabase(target, 3);
    svc.restore(fbk, target);
    EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM T").toInt(), 5000);
}

TEST(Services, BrokenBackupFailsAndLeavesTheDatabaseIntact)
{
    const QString source = tmp("svc_src2.fdb"), fbk = tmp("svc2.fbk"), cut = tmp("svc2_cut.fbk"),
                  target = tmp("svc_target2.fdb");
    makeDatabase(source, 20000);
    Services svc({}, "SYSDBA", {});
    svc.backup(source, fbk);
    QFile in(fbk);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(bytes.size() / 2));
    out.close();
    makeDatabase(target, 7);
    try {
        svc.restore(cut, target);
        ADD_FAILURE() << "a truncated backup was restored";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("incomplète")) << e.what();
    }
    EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM T").toInt(), 7);
    EXPECT_THROW(svc.restore(tmp("missing.fbk"), target), DatabaseError);
    EXPECT_THROW(svc.backup(tmp("no_such.fdb"), tmp("never.fbk")), DatabaseError);
    EXPECT_FALSE(QFile::exists(tmp("never.fbk")));
    QDir dir(test::tempRoot());
    EXPECT_TRUE(dir.entryList({"svc_target2.fdb.*"}).isEmpty()); // no temporary file left behind
}

// The engine's validation finds nothing in a sound database and names the broken relation when one of
// its data pages was overwritten behind the engine's back.
TEST(Services, ValidationReportsASoundDatabaseCleanAndABrokenPage)
{
    const QString path = tmp("svc_validate.fdb");
    makeDatabase(path, 2000);
    Services svc({}, "SYSDBA", {});
    EXPECT_EQ(svc.validate(path), QStringList());

    const int relation =
        scalar(path, "SELECT RDB$RELATION_ID FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T'").toInt();
    const int pageSize = scalar(path, "SELECT MON$PAGE_SIZE FROM MON$DATABASE").toInt();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    bool broken = false;
    for (qint64 at = 0; at + pageSize <= f.size() && !broken; at += pageSize) {
        f.seek(at);
        QByteArray page = f.read(pageSize);
        // A data page (type 5) of T: its record slots sent beyond the page.
        if (page[0] == 5 && (quint8(page[20]) | (quint8(page[21]) << 8)) == relation &&
            (quint8(page[22]) | (quint8(page[23]) << 8)) > 2) {
            for (int i = 24; i < 24 + 4 * 3; ++i)
                page[i] = char(0xff);
            f.seek(at);
            f.write(page);
            broken = true;
        }
    }
    f.close();
    ASSERT_TRUE(broken);
    const QStringList faults = svc.validate(path);
    EXPECT_FALSE(faults.isEmpty());
}

// Another workstation, or another window of this one, has the database open: replacing its file
// under the engine would send everything it commits afterwards to the file given way, lost at its
// last detach. The restore is refused instead, and what that attachment commits stays.
TEST(Services, ARestoreOverADatabaseSomeoneHasOpenIsRefusedAndTheirWorkKept)
{
    const QString source = tmp("svc_src3.fdb"), fbk = tmp("svc3.fbk"), target = tmp("svc_target3.fdb");
    makeDatabase(source, 50);
    makeDatabase(target, 7);
    Services svc({}, "SYSDBA", {});
    svc.backup(source, fbk);

    Database other;
    other.setParams(test::embeddedParams(target));
    other.connect();
    EXPECT_EQ(svc.otherAttachments(target), 1);
    try {
        svc.restore(fbk, target);
        ADD_FAILURE() << "restored under an open attachment";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.category(), ErrorCategory::LockConflict);
        EXPECT_EQ(
            e.message(),
            QString("Restauration refusée : la base %1 est encore ouverte par une autre connexion (un autre "
                    "poste ou une autre fenêtre du programme). Faites fermer ce dossier sur tous les postes "
                    "puis recommencez ; la base n'a pas été modifiée.")
                .arg(target));
    }
    {
        Transaction tr(other);
        executeSql(tr, "INSERT INTO T VALUES (8, 'Après la restauration refusée', 1)");
        tr.commit();
    }
    other.disconnect();
    EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM T").toInt(), 8);
    EXPECT_TRUE(QDir(test::tempRoot()).entryList({"svc_target3.fdb.*"}).isEmpty());

    // Once everybody has left, the same restore goes through.
    EXPECT_EQ(svc.otherAttachments(target), 0);
    svc.restore(fbk, target);
    EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM T").toInt(), 50);
    // It is online again for everybody.
    Database after;
    after.setParams(test::embeddedParams(target));
    EXPECT_NO_THROW(after.connect());
}

// A workstation that opens the company while the backup is being read (minutes on a real company),
// saves a document and leaves before the swap: its document must not go with the file given way.
// Either it could not attach during the restore, or the restore is refused and the document stays.
TEST(Services, NothingCommittedWhileARestoreReadsTheBackupIsLost)
{
    const QString source = tmp("svc_src6.fdb"), fbk = tmp("svc6.fbk"), target = tmp("svc_target6.fdb");
    makeDatabase(source, 2000);
    makeDatabase(target, 7);
    Services svc({}, "SYSDBA", {});
    svc.backup(source, fbk);

    bool tried = false, committed = false;
    svc.setProgress([&](const QString&) {
        if (tried)
            return;
        tried = true;
        try {
            Database workstation;
            workstation.setParams(test::embeddedParams(target));
            workstation.connect();
            Transaction tr(workstation);
            executeSql(tr, "INSERT INTO T VALUES (9001, 'Saisi pendant la restauration', 1)");
            tr.commit();
            committed = true;
            workstation.disconnect();
        } catch (const DatabaseError&) {
        }
    });
    bool restored = false;
    QString refusal;
    try {
        svc.restore(fbk, target);
        restored = true;
    } catch (const DatabaseError& e) {
        refusal = e.message();
    }
    ASSERT_TRUE(tried);
    if (committed) {
        EXPECT_FALSE(restored) << "the document saved during the restore went with the old file";
        EXPECT_TRUE(refusal.startsWith("Restauration refusée")) << refusal.toStdString();
        EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM T WHERE ID = 9001").toInt(), 1);
    } else {
        EXPECT_TRUE(restored) << refusal.toStdString();
        EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM T").toInt(), 2000);
    }
    EXPECT_TRUE(QDir(test::tempRoot()).entryList({"svc_target6.fdb.*"}).isEmpty());
}

// A restore stopped while it read the backup (the program killed) leaves the database offline, and
// nobody can open the company: the next restore over it goes through.
TEST(Services, ARestoreOverADatabaseAStoppedRestoreLeftOfflineGoesThrough)
{
    const QString source = tmp("svc_src7.fdb"), fbk = tmp("svc7.fbk"), target = tmp("svc_target7.fdb");
    makeDatabase(source, 50);
    makeDatabase(target, 7);
    Services svc({}, "SYSDBA", {});
    svc.backup(source, fbk);
    QProcess gfix;
    gfix.start("gfix", {"-user", "SYSDBA", "-shut", "full", "-force", "0", target});
    ASSERT_TRUE(gfix.waitForFinished(30000));
    ASSERT_EQ(gfix.exitCode(), 0) << gfix.readAllStandardError().toStdString();
    Database offline;
    offline.setParams(test::embeddedParams(target));
    ASSERT_THROW(offline.connect(), DatabaseError);

    svc.restore(fbk, target);
    EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM T").toInt(), 50);
}

// Another program of this computer (the engine's own query tool here) holds the database: this
// program's engine cannot even look at it, and the file is not replaced under the other one.
TEST(Services, ARestoreOverADatabaseAnotherProgramHoldsIsRefusedAndItsFileKept)
{
    const QString source = tmp("svc_src5.fdb"), fbk = tmp("svc5.fbk"), target = tmp("svc_target5.fdb");
    makeDatabase(source, 50);
    makeDatabase(target, 7);
    Services svc({}, "SYSDBA", {});
    svc.backup(source, fbk);

    QProcess other;
    other.start("isql-fb", {"-q", "-user", "SYSDBA", target});
    ASSERT_TRUE(other.waitForStarted(10000));
    QDeadlineTimer attached(30000);
    while (!test::lockedBy(other.processId(), target) && other.state() == QProcess::Running &&
           !attached.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(test::lockedBy(other.processId(), target)) << other.readAllStandardError().toStdString();
    try {
        svc.restore(fbk, target);
        ADD_FAILURE() << "restored under another program";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.category(), ErrorCategory::LockConflict);
        EXPECT_EQ(
            e.message(),
            QString("Restauration refusée : la base %1 est encore ouverte par un autre programme sur cet "
                    "ordinateur. Faites fermer ce dossier sur tous les postes puis recommencez ; la base "
                    "n'a pas été modifiée.")
                .arg(target));
    }
    other.write("INSERT INTO T VALUES (8, 'Saisi dans l''autre programme', 1);\nCOMMIT;\nQUIT;\n");
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(30000));
    EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM T").toInt(), 8);
    EXPECT_TRUE(QDir(test::tempRoot()).entryList({"svc_target5.fdb.*"}).isEmpty());

    // The other program gone, the same restore goes through.
    svc.restore(fbk, target);
    EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM T").toInt(), 50);
}

// A backup that fails never costs the earlier backup of the same name: the engine writes beside it.
TEST(Services, AFailedBackupLeavesTheEarlierOneOfThatNameWhole)
{
    QTemporaryDir dir(test::tempRoot() + "/svc-backups-XXXXXX");
    const QString small = tmp("svc_small.fdb"), large = tmp("svc_large.fdb");
    makeDatabase(small, 10);
    makeDatabase(large, 40000);
    Services svc({}, "SYSDBA", {});
    struct Case
    {
        const char* what;
        QString folder;
        std::function<bool()> prepare; // false: skip
        QString database;
    };
    std::unique_ptr<test::SmallDisk> disk;
    const Case cases[] = {
        {"the database cannot be read", dir.filePath("a"), [&] { return QDir().mkpath(dir.filePath("a")); },
         tmp("svc_missing.fdb")},
        {"the disk fills", dir.filePath("b"),
         [&] {
             disk = std::make_unique<test::SmallDisk>(dir.filePath("b"), 1024 * 1024);
             return disk->mounted();
         },
         large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.prepare()) {
            std::printf("skipped: %s\n", disk ? disk->why().c_str() : "");
            continue;
        }
        const QString file = c.folder + "/Le_14_03_2026_09_05.FBK";
        svc.backup(small, file);
        const QByteArray good = contentOf(file);
        ASSERT_GT(good.size(), 0);
        if (disk)
            disk->fillLeaving(32 * 1024);
        EXPECT_THROW(svc.backup(c.database, file), DatabaseError);
        EXPECT_EQ(contentOf(file), good);
        QStringList left = QDir(c.folder).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(".filler");
        EXPECT_EQ(left, QStringList{"Le_14_03_2026_09_05.FBK"});
    }
    disk.reset();
}
