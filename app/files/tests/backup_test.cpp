/*
 * Runs the backup service against real database files and checks what is left on disk, in the
 * company list and in the messages shown. The round trips take digests of the tables, save, damage
 * or remove the data, restore, and compare digests again. The failure tests do the reverse: they
 * break a backup or a restore and require the earlier files and data to be unchanged. Answers to
 * questions are queued in `ui.confirmAnswers` before the call that asks them, and results are read
 * from `ui.messages`.
 */
#include "app/files/tests/files_fixture.h"
#include "core/testing/write_limits.h"

#include <QDirIterator>
#include <QFileInfo>
#include <ostream>

using namespace vorta;
using namespace vorta::test;
using files::BackupService;
using Result = files::BackupService::Result;

namespace {

// Adds sample data and a backup folder to the shared fixture, for the plain tests and the
// parameterised ones alike.
class Backups : public FilesFixture
{
protected:
    // Rows in several kinds of table, blobs and odd text included, so that a round trip has to carry
    // more than the template's empty tables.
    void fill(const QString& path)
    {
        db::Database d;
        d.setParams(embeddedParams(path));
        d.connect();
        {
            // The inner block ends the transaction before the database is disconnected.
            db::Transaction tr(d);
            // Clients 1001 to 1040. Every third address is null, 13 in all (i = 3, 6 … 39), so
            // nulls have to survive the round trip too.
            for (int i = 1; i <= 40; ++i)
                db::executeSql(
                    tr,
                    "INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE, ADRESSE1) VALUES "
                    "(:ID, :CODE, :NOM, 1, 0, :ADR)",
                    {{"ID", 1000 + i},
                     {"CODE", QStringLiteral("C%1").arg(1000 + i)},
                     {"NOM", QString::fromUtf8("Client « %1 » l'ancien — شركة").arg(i)},
                     {"ADR", i % 3 ? QVariant(QStringLiteral("Rue %1").arg(i)) : QVariant()}});
            db::executeSql(tr, "INSERT INTO MAGAZINS (ID_MAG, MAGAZIN, VAC) VALUES (1, 'PRINCIPALE', 1)");
            db::executeSql(
                tr, "UPDATE PARAMETRES SET TAUX_TIMBRE = 1.00, VAL_MIN_TIMBRE = 5, VAL_MAX_TIMBRE = 10000");
            tr.commit();
        }
        d.disconnect();
    }

    QString backupFolder() const { return root.filePath("SAVE_VORTA"); }
};

} // namespace

TEST_F(Backups, AutomaticBackupOnClosingIsNamedAfterTheMinuteInTheOpenYearsFolder)
{
    // Day, month, hour and minute are padded to two digits: 9:05 becomes 09_05.
    EXPECT_EQ(BackupService::autoBackupName(QDateTime(QDate(2026, 3, 14), QTime(9, 5))),
              "Le_14_03_2026_09_05.FBK");
    const qint64 id = addCompany("001", "SARL Atlas", {2025, 2026});
    BackupService backups(env());
    CompanySession& s = companySession();
    // The session calls this when a company closes. `backups` is captured by reference, so it must
    // still exist at every close.
    s.setAutomaticBackup([&](const ClosedCompany& closed) { backups.autoBackup(closed); });
    s.open(id);
    // The year is chosen explicitly, so the 2025 in the path below shows that the folder follows
    // the open year.
    s.switchYear("2025");
    s.close();
    const QString file = paths->archiveFolder() + "/Auto_Save/2025/cli001/Le_14_03_2026_09_05.FBK";
    ASSERT_TRUE(QFileInfo::exists(file)) << ui.messages.join('\n').toStdString();
    EXPECT_TRUE(ui.messages.isEmpty());
    // Closing again in the same minute replaces it.
    const QDateTime first = QFileInfo(file).lastModified();
    s.open(id);
    s.switchYear("2025");
    s.close();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('\n').toStdString();
    // Greater or equal, because both files may carry the same timestamp when the closings are
    // close together.
    EXPECT_GE(QFileInfo(file).lastModified(), first);

    // The manager restores it over the company's default year.
    EXPECT_EQ(backups.restoreAutoBackup("001", 2026, file), Result::Done);
    EXPECT_EQ(ui.messages.last(), "Restauration des données avec succes ");
    // The backup of 2025 went into the database of 2026, so client 100 there now bears the name
    // written for 2025.
    EXPECT_EQ(companyValue(paths->companyDatabasePath("001", "2026"),
                           "SELECT DENOMINATION FROM CLIENTS WHERE "
                           "ID_CLIENT = 100")
                  .toString(),
              "Client de 2025");
    // Its audit trail says who put it back and from which file.
    EXPECT_EQ(companyValue(paths->companyDatabasePath("001", "2026"),
                           "SELECT APP_USERNAME || ' ' || ROW_PK FROM AUDIT_LOG WHERE TABLE_NAME = "
                           "'RESTAURATION' AND OP = 'R'")
                  .toString(),
              "ADMIN Le_14_03_2026_09_05.FBK");

    // A database that cannot be saved: the company is closed all the same, with the message.
    EXPECT_FALSE(backups.autoBackup({"001", "2019", paths->companyDatabasePath("001", "2019")}));
    // No database was made for 2019, so the backup can't succeed; it returns false and leaves a
    // message instead of throwing.
    EXPECT_EQ(ui.messages.last(), QString::fromUtf8("Il y'a un problème avec la sauvegarde automatique...!"));
}

TEST_F(Backups, OneYearRoundTripBringsBackEveryRow)
{
    const qint64 id = addCompany("001", "SARL Atlas", {2025, 2026});
    const QString path = paths->companyDatabasePath("001", "2025");
    fill(path);
    // Taken before the first backup and compared at the end, after the rows have been altered and
    // restored.
    const TableDigests before = tableDigests(path);
    BackupService backups(env());
    CompanySession& s = companySession();
    s.open(id);

    // With no year selected the call is refused and explains why.
    ASSERT_EQ(backups.backupYear(s, "", backupFolder()), Result::Refused);
    EXPECT_EQ(ui.messages.last(), QString::fromUtf8("Sélectionnez l'exercice à sauvegarder"));
    ASSERT_EQ(backups.backupYear(s, "2025", backupFolder()), Result::Done)
        << ui.messages.join('\n').toStdString();
    EXPECT_EQ(ui.messages.last(), QString::fromUtf8("Sauvegarde avec succèes"));
    const QString saved = backupFolder() + "/2025/VORTA_001_2025.FBK";
    ASSERT_TRUE(QFileInfo::exists(saved));
    // Nothing under this name may stay in the archive folder once the backup is in its final
    // place.
    EXPECT_FALSE(QFileInfo::exists(paths->archiveFolder() + "/CLI001_2025.FBK"));
    // The session has to be in 2025, since the statements further down change data through its
    // connection.
    EXPECT_EQ(s.state().fdbName, "2025");

    // A second backup asks first; No leaves the file as it was.
    ui.confirmAnswers = {false};
    EXPECT_EQ(backups.backupYear(s, "2025", backupFolder()), Result::Refused);
    EXPECT_EQ(ui.messages.last(), "Archive existant... le remplacer?");

    // Changes after the backup are undone by the restore.
    db::executeSql(dm->TR_VORTA, "DELETE FROM CLIENTS WHERE ID_CLIENT > 1020");
    db::executeSql(dm->TR_VORTA, "UPDATE CLIENTS SET DENOMINATION = 'changé' WHERE ID_CLIENT = 1001");
    // Committed, so the restore has to undo stored changes and not merely pending ones.
    dm->TR_VORTA.commitRetaining();
    ui.confirmAnswers = {true};
    ASSERT_EQ(backups.restoreYear(s, "2025", backupFolder()), Result::Done)
        << ui.messages.join('\n').toStdString();
    EXPECT_EQ(ui.messages.last(), QString::fromUtf8("Restautaion des données avec succèes"));
    // The restore must leave the session connected to the year, ready for the next query.
    EXPECT_TRUE(dm->VORTA.isConnected());
    EXPECT_EQ(s.state().fdbName, "2025");
    // The deletion took 1021 to 1040 and left 20 clients, so 40 can only come from the backup.
    EXPECT_EQ(db::selectValue(dm->TR_VORTA, "SELECT COUNT(*) FROM CLIENTS WHERE ID_CLIENT > 1000").toInt(),
              40);
    s.close();
    // Covers what the count can't show, such as the changed name of client 1001 and the null
    // addresses.
    EXPECT_EQ(tableDigests(path), before);

    // Answering No to the warning changes nothing; an absent backup is reported.
    s.open(id);
    ui.confirmAnswers = {false};
    EXPECT_EQ(backups.restoreYear(s, "2025", backupFolder()), Result::Refused);
    ui.confirmAnswers = {true};
    // Only 2025 was saved to this folder. The Yes queued above answers a question if one is asked;
    // the refusal comes from the absent file.
    EXPECT_EQ(backups.restoreYear(s, "2026", backupFolder()), Result::Refused);
    EXPECT_EQ(ui.messages.last(), QString::fromUtf8("Archive non trouvé"));
}

TEST_F(Backups, ATruncatedBackupFailsTheRestoreAndLeavesTheDatabaseIntact)
{
    const qint64 id = addCompany("001", "SARL Atlas", {2025});
    const QString path = paths->companyDatabasePath("001", "2025");
    fill(path);
    BackupService backups(env());
    CompanySession& s = companySession();
    s.open(id);
    ASSERT_EQ(backups.backupYear(s, "2025", backupFolder()), Result::Done);
    // Client 5000 exists only in the live database. If a damaged backup replaced it even in part,
    // this row would be gone.
    db::executeSql(dm->TR_VORTA, "INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE) VALUES "
                                 "(5000, 'C5000', 'Après la sauvegarde', 1, 0)");
    dm->TR_VORTA.commitRetaining();
    s.close();
    // Taken after the insert, so the comparison protects the newest state and not the one saved.
    const TableDigests before = tableDigests(path);

    const QString saved = backupFolder() + "/2025/VORTA_001_2025.FBK";
    {
        QFile f(saved);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Half the file keeps a genuine beginning, so the damage is a backup that breaks off and
        // not a file of another kind.
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    s.open(id);
    ui.messages.clear();
    ui.confirmAnswers = {true};
    // Failed, not Refused: in these tests Refused stands for a No, no selection or an absent file,
    // and Failed for a restore that met an error.
    EXPECT_EQ(backups.restoreYear(s, "2025", backupFolder()), Result::Failed);
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.messages.last().startsWith("DatabaseError : ")) << ui.messages.last().toStdString();
    // "succ" is found in both spellings of the success messages, "succes" and "succèes".
    for (const QString& m : ui.messages)
        EXPECT_FALSE(m.contains("succ")) << m.toStdString();
    // Reconnected to the year, which still holds what it held.
    EXPECT_TRUE(dm->VORTA.isConnected());
    EXPECT_EQ(
        db::selectValue(dm->TR_VORTA, "SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = 5000").toString(),
        QString::fromUtf8("Après la sauvegarde"));
    s.close();
    EXPECT_EQ(tableDigests(path), before);

    // The manager's restore of an automatic backup says the same.
    ui.messages.clear();
    // Here the restore works on a closed company and takes the file's path directly. The same half
    // file must again leave the tables as they were.
    EXPECT_EQ(backups.restoreAutoBackup("001", 2025, saved), Result::Failed);
    EXPECT_TRUE(ui.messages.last().startsWith("DatabaseError : "));
    EXPECT_EQ(tableDigests(path), before);
}

// Another workstation works in the year while this one restores it: its file is not replaced under
// the engine (what it commits afterwards would vanish with the file given way); the restore is
// refused with the reason, and this workstation is back in the year.
TEST_F(Backups, ARestoreWhileAnotherWorkstationHasTheYearOpenIsRefusedAndItsWorkKept)
{
    const qint64 id = addCompany("001", "SARL Atlas", {2025});
    const QString path = paths->companyDatabasePath("001", "2025");
    BackupService backups(env());
    CompanySession& s = companySession();
    s.open(id);
    ASSERT_EQ(backups.backupYear(s, "2025", backupFolder()), Result::Done)
        << ui.messages.join('\n').toStdString();

    // A second connection to the same file plays the other workstation. It stays attached during
    // the whole restore attempt.
    db::Database other;
    other.setParams(embeddedParams(path));
    other.connect();
    ui.messages.clear();
    ui.confirmAnswers = {true};
    EXPECT_EQ(backups.restoreYear(s, "2025", backupFolder()), Result::Failed);
    ASSERT_FALSE(ui.messages.isEmpty());
    // The message has to name the database still in use, so the user knows which one to have
    // closed.
    EXPECT_TRUE(ui.messages.last().contains(
        QString::fromUtf8("Restauration refusée : la base %1 est encore ouverte").arg(path)))
        << ui.messages.last().toStdString();
    // After the refusal both sides must still work: this session is connected, and the other
    // connection can commit a new row.
    EXPECT_TRUE(dm->VORTA.isConnected());
    {
        db::Transaction tr(other);
        db::executeSql(tr, "INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE) VALUES "
                           "(6000, 'C6000', 'Saisi sur l''autre poste', 1, 0)");
        tr.commit();
    }
    other.disconnect();
    s.close();
    // Read through a new connection after both have left. The row is there only if the other
    // connection was writing to the file that still stands at this path.
    EXPECT_EQ(companyValue(path, "SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = 6000").toString(),
              QString::fromUtf8("Saisi sur l'autre poste"));
}

TEST_F(Backups, AllFilesRoundTripRestoresTheListRowsYearsAndEveryRow)
{
    const qint64 atlas = addCompany("001", "SARL Atlas", {2024, 2025});
    const qint64 oasis = addCompany("002", "EURL Oasis", {2025});
    // This third company is never selected, which shows that the backup keeps to the chosen rows.
    addCompany("003", "Non sauvegardé", {2025});
    fill(paths->companyDatabasePath("001", "2025"));
    // Keyed by code and year, such as "001_2025", which is also the middle of the file name
    // cli001_2025.fdb used in the last check.
    std::map<QString, TableDigests> before;
    for (const auto& [code, year] :
         {std::pair{"001", "2024"}, std::pair{"001", "2025"}, std::pair{"002", "2025"}})
        before[QStringLiteral("%1_%2").arg(code, year)] =
            tableDigests(paths->companyDatabasePath(code, year));

    BackupService backups(env());
    std::vector<files::SavedCompany> rows = backups.companiesToSave();
    ASSERT_EQ(rows.size(), 3u);
    // Selection is a flag on the rows the service returned; the whole list is passed back,
    // unselected company included.
    for (files::SavedCompany& r : rows)
        r.selected = r.idDos == atlas || r.idDos == oasis;
    ASSERT_TRUE(backups.backupAll(backupFolder(), rows)) << ui.messages.join('\n').toStdString();
    EXPECT_EQ(ui.messages.last(), QString::fromUtf8("Sauvegarde avec succèes"));
    // The folder holds the list of codes, a backup of the company list itself, and one backup per
    // year under each company's folder.
    for (const char* file : {"DOS.TXT", "Vorta.FBK", "cli001/cli001_2024.FBK", "cli001/cli001_2025.FBK",
                             "cli002/cli002_2025.FBK"})
        EXPECT_TRUE(QFileInfo::exists(backupFolder() + "/" + file)) << file;
    EXPECT_FALSE(QFileInfo::exists(backupFolder() + "/cli003"));

    // The files and their list rows disappear; the restore brings them back.
    dm->DOSSIERS().close();
    for (qint64 id : {atlas, oasis}) {
        db::executeSql(dm->T_GEST_DOS, "DELETE FROM EXERCICES WHERE ID_DOSSIER = :D", {{"D", id}});
        db::executeSql(dm->T_GEST_DOS, "DELETE FROM USERS_DOSSIERS WHERE ID_DOS = :D", {{"D", id}});
    }
    // The two companies are damaged differently: 002 loses its list row, while 001 keeps its row
    // under a changed name. The restore has to insert the first and correct the second.
    db::executeSql(dm->T_GEST_DOS, "DELETE FROM LISTE_DOS WHERE ID_DOS = :D", {{"D", oasis}});
    db::executeSql(dm->T_GEST_DOS, "UPDATE LISTE_DOS SET DENOMINATION = 'renommé' WHERE ID_DOS = :D",
                   {{"D", atlas}});
    dm->T_GEST_DOS.commitRetaining();
    // The databases are really removed, so the digests at the end can only match files the restore
    // has made.
    for (const char* f : {"001_2024", "001_2025", "002_2025"})
        ASSERT_TRUE(QFile::remove(paths->dataFolder() + "/cli" + f + ".fdb"));

    std::vector<files::SavedCompany> saved = backups.readBackupFolder(backupFolder());
    // Two and not three, because the third company was not saved.
    ASSERT_EQ(saved.size(), 2u);
    // In the order of DOS.TXT, which is the order of the list (by name).
    EXPECT_EQ(saved[0].code, "002");
    EXPECT_EQ(saved[0].denomination, "EURL Oasis");
    EXPECT_EQ(saved[1].code, "001");
    EXPECT_EQ(saved[1].denomination, "SARL Atlas");
    // Reading the folder must leave no file of this name among the companies' databases.
    EXPECT_FALSE(QFileInfo::exists(paths->dataFolder() + "/vorta_tmp.fdb"));
    for (files::SavedCompany& r : saved)
        r.selected = true;
    ASSERT_TRUE(backups.restoreAll(backupFolder(), saved)) << ui.messages.join('\n').toStdString();
    EXPECT_EQ(ui.messages.last(), "Restauration des données avec succes ");

    // The existing row of 001 has to be updated; a plain insert would make this 2.
    EXPECT_EQ(listValue("SELECT COUNT(*) FROM LISTE_DOS WHERE CODE_DOS = '001'").toInt(), 1);
    EXPECT_EQ(listValue("SELECT DENOMINATION FROM LISTE_DOS WHERE CODE_DOS = '001'").toString(),
              "SARL Atlas");
    EXPECT_EQ(listValue("SELECT DENOMINATION FROM LISTE_DOS WHERE CODE_DOS = '002'").toString(),
              "EURL Oasis");
    // The row of 002 was deleted, so its commune and postal code show that more than the code and
    // name is restored.
    EXPECT_EQ(listValue("SELECT CODE_COMMUNE FROM LISTE_DOS WHERE CODE_DOS = '002'").toString(), "1901");
    EXPECT_EQ(listValue("SELECT CODE_POSTAL FROM LISTE_DOS WHERE CODE_DOS = '002'").toString(), "19000");
    EXPECT_EQ(listValue("SELECT COUNT(*) FROM EXERCICES E JOIN LISTE_DOS L ON L.ID_DOS = E.ID_DOSSIER WHERE "
                        "L.CODE_DOS = '001' AND E.EXERCICE IN (2024, 2025)")
                  .toInt(),
              2);
    // Linked to the first user again.
    EXPECT_EQ(listValue("SELECT COUNT(*) FROM USERS_DOSSIERS U JOIN LISTE_DOS L ON L.ID_DOS = U.ID_DOS WHERE "
                        "L.CODE_DOS = '002' AND U.ID_USER = :U",
                        {{"U", login.userId}})
                  .toInt(),
              1);
    // Compares every saved year, including 2024 and the one of 002, which did not get the sample
    // rows.
    for (const auto& [name, digests] : before) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(tableDigests(paths->dataFolder() + "/cli" + name + ".fdb"), digests);
    }
}

TEST_F(Backups, CodesReadFromABackupFolderAreCheckedBeforeTheyBecomePaths)
{
    addCompany("001", "SARL Atlas", {2025});
    BackupService backups(env());
    std::vector<files::SavedCompany> rows = backups.companiesToSave();
    rows[0].selected = true;
    ASSERT_TRUE(backups.backupAll(backupFolder(), rows));
    {
        QFile list(backupFolder() + "/DOS.TXT");
        ASSERT_TRUE(list.open(QIODevice::Append));
        // Adds two lines that are no company codes after the valid one, one climbing to a parent
        // folder and one absolute path.
        list.write("../x\r\n/etc\r\n");
    }
    // Creates a folder that matches the first bad code, so the code has to be rejected for what it
    // is and not because its folder is absent.
    QDir().mkpath(backupFolder() + "/cli../x");
    ui.messages.clear();
    std::vector<files::SavedCompany> saved = backups.readBackupFolder(backupFolder());
    // The bad lines are skipped with a message each, and the valid company is still returned.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].code, "001");
    EXPECT_EQ(ui.messages.size(), 2);
    EXPECT_TRUE(ui.messages[0].contains("../x"));

    // A row naming such a code is refused before any path is made of it.
    std::vector<files::SavedCompany> forged{{0, "../x", "Intrus", true}};
    ui.messages.clear();
    // The row is built by hand, so it never went through readBackupFolder; restoreAll has to check
    // codes itself.
    EXPECT_FALSE(backups.restoreAll(backupFolder(), forged));
    EXPECT_TRUE(ui.messages.first().contains("../x"));
    // Only company 001, added at the start, may be listed: the refused row has left no entry.
    EXPECT_EQ(listValue("SELECT COUNT(*) FROM LISTE_DOS").toInt(), 1);

    // A folder without the list of codes.
    EXPECT_TRUE(backups.readBackupFolder(root.path()).empty());
    // The rows are valid this time and only the folder is wrong, so the refusal must come from the
    // folder check.
    EXPECT_FALSE(backups.restoreAll(root.path(), saved));
    EXPECT_EQ(ui.messages.last(), "Erreur chemin de sauvegarde");
}

namespace {

// Every file under `folder` (relative name -> content), the small disk's filler aside.
std::map<QString, QByteArray> filesUnder(const QString& folder)
{
    std::map<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The filler is written between the two snapshots and would otherwise count as a file left
        // behind.
        if (it.fileName() == QStringLiteral(".filler"))
            continue;
        QFile f(path);
        // A file that can't be opened keeps its name with empty content, so it still takes part in
        // the comparison.
        out[QDir(folder).relativeFilePath(path)] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    return out;
}

// One test case: which kind of backup is run, and what stops its second run.
struct FailedBackup
{
    const char* name;
    enum Kind { Automatic, OneYear, AllFiles } kind;
    enum Fault {
        DiskFull,          // the backups' disk fills while the new backup is written
        DatabaseMissing,   // the year's database has gone (the engine fails)
        WorkingPlaceTaken, // the archive folder, where the working file goes, cannot be made
    } fault;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of FailedBackup.
// Failures then show the case's name instead of raw bytes.
void PrintTo(const FailedBackup& c, std::ostream* os)
{
    *os << c.name;
}

class FailedBackups : public Backups, public ::testing::WithParamInterface<FailedBackup>
{
};

} // namespace

// A new backup replaces the earlier one only once it is complete: whatever stops it, the earlier
// backups are all there as they were, nothing half-written is left beside them, and the failure
// is told, never a success.
TEST_P(FailedBackups, KeepTheEarlierBackupWhole)
{
    const FailedBackup c = GetParam();
    const qint64 id = addCompany("001", "SARL Atlas", {2025});
    const QString database = paths->companyDatabasePath("001", "2025");
    // The folder holding the earlier backups depends on the kind: automatic ones go under the
    // archive folder, the others to the chosen folder.
    const QString kept = c.kind == FailedBackup::Automatic ? paths->archiveFolder() : backupFolder();
    std::unique_ptr<test::SmallDisk> disk;
    if (c.fault == FailedBackup::DiskFull) {
        // The disk must be in place before the first backup, which is written onto it. 48 MB is
        // the room for that backup; where no such disk can be mounted the case is skipped.
        disk = std::make_unique<test::SmallDisk>(kept, 48 * 1024 * 1024);
        if (!disk->mounted())
            GTEST_SKIP() << disk->why();
    }
    BackupService backups(env());
    CompanySession& s = companySession();
    std::vector<files::SavedCompany> rows;
    // Called twice, first for a good backup and then under the fault, so both runs take the same
    // path. It captures by reference and therefore sees `rows` as filled further down.
    const auto run = [&]() -> bool {
        switch (c.kind) {
        case FailedBackup::Automatic:
            return backups.autoBackup({"001", "2025", database});
        case FailedBackup::OneYear:
            return backups.backupYear(s, "2025", backupFolder()) == Result::Done;
        case FailedBackup::AllFiles:
            return backups.backupAll(backupFolder(), rows);
        }
        return false;
    };
    // Only the one-year backup works through an open session; the other kinds run with the company
    // closed.
    if (c.kind == FailedBackup::OneYear)
        s.open(id);
    if (c.kind == FailedBackup::AllFiles) {
        rows = backups.companiesToSave();
        for (files::SavedCompany& r : rows)
            r.selected = true;
    }
    ASSERT_TRUE(run()) << ui.messages.join('\n').toStdString();
    const std::map<QString, QByteArray> before = filesUnder(kept);
    // With nothing saved, the comparisons at the end would pass without proving anything.
    ASSERT_FALSE(before.empty());

    switch (c.fault) {
    case FailedBackup::DiskFull:
        // Leaves 16,384 bytes, so the second backup starts but runs out of room while it is
        // written.
        disk->fillLeaving(16 * 1024);
        break;
    case FailedBackup::DatabaseMissing:
        // Renamed, so the path given to the backup no longer leads to a database.
        ASSERT_TRUE(QFile::rename(database, database + ".ailleurs"));
        break;
    case FailedBackup::WorkingPlaceTaken: {
        // A plain file takes the folder's name, so the folder can't be created again. This fault
        // is paired with the one-year kind, whose earlier backups lie elsewhere and are not
        // removed here.
        ASSERT_TRUE(QDir(paths->archiveFolder()).removeRecursively());
        QFile blocker(paths->archiveFolder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        break;
    }
    }
    // Drops the success message of the first run, which the check for "succ" would otherwise find.
    ui.messages.clear();
    ui.confirmAnswers = {true}; // "Archive existant... le remplacer?" Oui
    EXPECT_FALSE(run());

    ASSERT_FALSE(ui.messages.isEmpty());
    for (const QString& m : ui.messages)
        EXPECT_FALSE(m.contains("succ")) << m.toStdString();
    // The automatic backup reports every fault with one general message, whereas the others have
    // to name the full disk.
    if (c.kind == FailedBackup::Automatic) {
        EXPECT_EQ(ui.messages.last(),
                  QString::fromUtf8("Il y'a un problème avec la sauvegarde automatique...!"));
    } else if (c.fault == FailedBackup::DiskFull) {
        EXPECT_TRUE(ui.messages.join('\n').contains("le disque est plein"))
            << ui.messages.join('\n').toStdString();
    }
    const std::map<QString, QByteArray> after = filesUnder(kept);
    // Equal counts, each earlier name still present, and no new name afterwards: together they
    // show that the set of files is unchanged.
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [name, bytes] : before) {
        SCOPED_TRACE(name.toStdString());
        // Stops here when a file is gone, because `at` on the next line would throw.
        ASSERT_TRUE(after.count(name));
        // Comparing inside EXPECT_TRUE keeps a failure from printing whole backup files.
        EXPECT_TRUE(after.at(name) == bytes);
    }
    for (const auto& [name, bytes] : after)
        EXPECT_TRUE(before.count(name)) << "left behind: " << name.toStdString();
    if (s.isOpen())
        s.close();
    // Released only after the session is closed.
    disk.reset();
}

// Five chosen pairs, not every combination of kind and fault. The last argument makes the case's
// name part of the test name, so names may hold only letters, digits and underscores and must
// differ.
INSTANTIATE_TEST_SUITE_P(
    Backups, FailedBackups,
    ::testing::Values(
        FailedBackup{"AutomaticOnAFullDisk", FailedBackup::Automatic, FailedBackup::DiskFull},
        FailedBackup{"AutomaticOfAMissingDatabase", FailedBackup::Automatic, FailedBackup::DatabaseMissing},
        FailedBackup{"OneYearReplacedOnAFullDisk", FailedBackup::OneYear, FailedBackup::DiskFull},
        FailedBackup{"OneYearReplacedWithoutItsWorkingPlace", FailedBackup::OneYear,
                     FailedBackup::WorkingPlaceTaken},
        FailedBackup{"AllFilesOnAFullDisk", FailedBackup::AllFiles, FailedBackup::DiskFull}),
    [](const ::testing::TestParamInfo<FailedBackup>& info) { return std::string(info.param.name); });
