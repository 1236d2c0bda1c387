/*
 * Saves company databases to .FBK archives and puts them back: one year, many companies at once,
 * or automatically on closing. Outside the automatic backups, an archive passes through a working
 * copy in the archive folder: the engine writes it there and it is then copied whole to the chosen
 * folder, and a restore goes the opposite way. Before a company database is replaced, dm.VORTA is
 * disconnected; recordRestore afterwards writes to the restored file through its own connection.
 * readBackupFolder should run before restoreAll, because it fills m_savedList, from which
 * restoreCompanyRow takes the company details.
 */
#include "app/files/backup_service.h"

#include "app/failure_text.h"
#include "app/user_admin.h"
#include "core/common/clock.h"
#include "core/common/replacing_file.h"
#include "core/common/user_interaction.h"
#include "core/db/services.h"
#include "core/dm/tdm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vorta::files {

namespace {

// The restores of the list and of the automatic backups have always used this page size.
constexpr int kRestorePageSize = 4096;

// Copies whole: the target is replaced only by a complete copy (FileWriteError otherwise, the
// earlier file kept).
void copyOrThrow(const QString& source, const QString& target)
{
    copyFileWhole(source, target);
}

// mkpath also succeeds when the folder already exists, so this can be called again before each
// copy. A failure becomes an exception, which lets callers handle a missing folder like a failed
// backup.
void makeFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        throw std::runtime_error(
            QStringLiteral("Création impossible du dossier %1.").arg(folder).toStdString());
}

QString summary(const char* heading, const QStringList& failures)
{
    return QString::fromUtf8(heading) + u'\n' + failures.join(u'\n');
}

} // namespace

BackupService::BackupService(FilesEnv env) : m_env(std::move(env)) {}

// Opens a second connection with the parameters of dm.VORTA, only the database changed, so it
// works while dm.VORTA itself is disconnected. It has to run after the restore: a row written
// earlier would disappear with the replaced file. A std::exception ends in a warning here, so the
// callers carry on as after a success.
void BackupService::recordRestore(const QString& databasePath, const QString& backupFile) const
{
    // The restored file holds nothing of what was entered after its backup: its audit trail says who
    // put it back, from which file, so that the gap can be told from a loss.
    try {
        db::Database restored;
        db::ConnectionParams params = m_env.dm.VORTA.params();
        params.database = m_env.paths.connectionString(databasePath);
        restored.setParams(params);
        restored.connect();
        db::Transaction tr(restored);
        tr.start();
        // ROW_PK receives at most 255 characters of the bare file name and APP_USERNAME at most 64
        // of the user name, while CHANGES holds the backup path as it was passed in.
        db::executeSql(
            tr,
            QStringLiteral("INSERT INTO AUDIT_LOG (EVENT_TS, TABLE_NAME, OP, ROW_PK, APP_USERNAME, "
                           "APP_USER_ID, CHANGES) VALUES (:TS, 'RESTAURATION', 'R', :FICHIER, :NOM, "
                           ":ID, :TEXTE)"),
            {{QStringLiteral("TS"), m_env.clock.now()},
             {QStringLiteral("FICHIER"), QFileInfo(backupFile).fileName().left(255)},
             {QStringLiteral("NOM"), m_env.login.userName.left(64)},
             {QStringLiteral("ID"), m_env.login.userId},
             {QStringLiteral("TEXTE"), QStringLiteral("Restauration de la sauvegarde ") + backupFile}});
        tr.commit();
        restored.disconnect();
    } catch (const std::exception& e) {
        // The data are back whatever the trail says: the restore stands, the user hears what is missing.
        m_env.ui.warn(QStringLiteral("La restauration n'a pas pu être inscrite au journal d'audit : ") +
                      failureMessage(e));
    }
}

// Builds a new services object per call, with the progress callback if one is set. backupAll and
// restoreAll keep one object for their whole run, so setProgress has to be called before them.
db::Services BackupService::services() const
{
    db::Services s = servicesFor(m_env.paths, m_env.dm.account());
    if (m_progress)
        s.setProgress(m_progress);
    return s;
}

// Prefix CLI, code 001 and year 2023 give CLI001_2023.FBK in the archive folder. checkedPathName
// throws PathError for a refused name, so callers run this inside a try block.
QString BackupService::workingFile(const QString& prefix, const QString& code, const QString& year) const
{
    return m_env.paths.archiveFolder() + u'/' + prefix + checkedPathName(code, PathNameKind::CompanyCode) +
           u'_' + checkedPathName(year, PathNameKind::FiscalYear) + QStringLiteral(".FBK");
}

bool BackupService::databaseExists(const QString& path) const
{
    // On a server the data folder need not be visible from this machine: ask the engine.
    if (m_env.paths.isEmbedded())
        return QFileInfo::exists(path);
    return m_env.dm.is_db_exists(m_env.paths.connectionString(path));
}

// ------------------------------------------------------------------ automatic backup

QString BackupService::autoBackupName(const QDateTime& moment)
{
    // For 5 March 2024 at 14:07 the stamp is "05/03/2024 14:07" and the result
    // Le_05_03_2024_14_07.FBK. A "/" left in place would be read as a folder separator. The stamp
    // stops at the minute, so two backups within the same minute get the same name.
    QString stamp = moment.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    for (QChar c : {QChar(u'/'), QChar(u':'), QChar(u' ')})
        stamp.replace(c, u'_');
    return QStringLiteral("Le_") + stamp + QStringLiteral(".FBK");
}

// The middle part is the database name recorded for the year: fdbName 2024 and code 001 give
// Auto_Save/2024/cli001. A refused name throws PathError, which autoBackup catches along with its
// other failures.
QString BackupService::autoBackupFolder(const QString& code, const QString& fdbName) const
{
    return m_env.paths.archiveFolder() + QStringLiteral("/Auto_Save/") +
           checkedPathName(fdbName, PathNameKind::FiscalYear) + QStringLiteral("/cli") +
           checkedPathName(code, PathNameKind::CompanyCode);
}

// The engine writes straight to the dated file, without a working copy. No rights are asked for,
// since this belongs to closing a company, and whatever the failure was, the user sees one fixed
// message and the caller gets false.
bool BackupService::autoBackup(const ClosedCompany& closed)
{
    try {
        const QString folder = autoBackupFolder(closed.code, closed.fdbName);
        makeFolder(folder);
        const QString database = m_env.paths.companyDatabasePath(closed.code, closed.fdbName);
        services().backup(database, folder + u'/' + autoBackupName(m_env.clock.now()));
        return true;
    } catch (const std::exception&) {
        m_env.ui.warn(QString::fromUtf8(kAutoBackupFailedMessage));
        return false;
    }
}

// An empty file name is refused before the rights check is made. The target path is built before
// the disconnection, so a refused code leaves dm.VORTA as it was. Past that point dm.VORTA stays
// disconnected whether the restore works or not, as no step here connects it again.
BackupService::Result BackupService::restoreAutoBackup(const QString& code, int defaultYear,
                                                       const QString& backupFile)
{
    if (backupFile.isEmpty() || !requireSuperAdmin(m_env))
        return Result::Refused;
    try {
        const QString target = m_env.paths.companyDatabasePath(code, QString::number(defaultYear));
        if (m_env.dm.VORTA.isConnected())
            m_env.dm.VORTA.disconnect();
        services().restore(backupFile, target, kRestorePageSize);
        recordRestore(target, backupFile);
    } catch (const std::exception& e) {
        m_env.ui.warn(failureText(e));
        return Result::Failed;
    }
    m_env.ui.inform(QString::fromUtf8(kRestoreDoneMessage));
    return Result::Done;
}

// ------------------------------------------------------------------ one fiscal year

QString BackupService::yearBackupFile(const QString& chosenFolder, const QString& exercice,
                                      const QString& code, const QString& year)
{
    // exercice names the folder and year the file: exercice 2024, code 001 and year 2024 give
    // 2024/VORTA_001_2024.FBK below the chosen folder. backupYear and restoreYear both pass the
    // result of settingsYear, which is how a restore arrives at the file its backup wrote.
    return chosenFolder + u'/' + checkedPathName(exercice, PathNameKind::FiscalYear) +
           QStringLiteral("/VORTA_") + checkedPathName(code, PathNameKind::CompanyCode) + u'_' +
           checkedPathName(year, PathNameKind::FiscalYear) + QStringLiteral(".FBK");
}

namespace {

// Takes the fiscal year from the settings of the open year database. The selected year stands in
// when the dataset is closed, has no row or holds a null EXERCICE.
QString settingsYear(TDM& dm, const QString& fallback)
{
    data::Dataset& p = dm.PARAMETRES();
    if (!p.isActive() || p.isEmpty() || p.field(QStringLiteral("EXERCICE")).isNull())
        return fallback;
    return QString::number(p.field(QStringLiteral("EXERCICE")).asInt());
}

} // namespace

BackupService::Result BackupService::backupYear(CompanySession& session, const QString& selectedYear,
                                                const QString& chosenFolder)
{
    if (!requireSuperAdmin(m_env))
        return Result::Refused;
    const QString year = selectedYear.trimmed();
    if (year.isEmpty() || !session.isOpen()) {
        m_env.ui.warn(QString::fromUtf8(kSelectYearToBackupMessage));
        return Result::Refused;
    }
    // Declared outside the try block so that the handler can remove a partial working file. While
    // it is empty, no working name has been chosen and there is nothing to delete.
    QString working;
    try {
        // The session moves to the selected year first, because settingsYear reads whichever year
        // is open. It stays on that year afterwards, also when the user declines to replace the
        // archive.
        session.switchYear(year);
        const QString code = session.state().code;
        const QString exercice = settingsYear(m_env.dm, year);
        const QString final = yearBackupFile(chosenFolder, exercice, code, year);
        makeFolder(QFileInfo(final).absolutePath());
        // "Oui" replaces the earlier archive only with a complete new one: it stays until then.
        if (QFileInfo::exists(final) && !m_env.ui.confirm(QString::fromUtf8(kArchiveExistsMessage)))
            return Result::Refused;
        working = workingFile(QStringLiteral("CLI"), code, year);
        makeFolder(m_env.paths.archiveFolder());
        // The engine writes to the working file and not to the archive, so a backup that breaks
        // off leaves an existing archive as it was.
        services().backup(session.databasePath(year), working);
        copyOrThrow(working, final);
        QFile::remove(working);
    } catch (const std::exception& e) {
        if (!working.isEmpty())
            QFile::remove(working);
        m_env.ui.warn(failureText(e));
        return Result::Failed;
    }
    m_env.ui.inform(QString::fromUtf8(kBackupDoneMessage));
    return Result::Done;
}

// The archive is found and copied while the session is still connected; then the connection is
// released, the file replaced, the audit row written and the year reopened. A missing archive or a
// failed copy therefore stops the restore with the database untouched and the session still open
// on the year.
BackupService::Result BackupService::restoreYear(CompanySession& session, const QString& selectedYear,
                                                 const QString& chosenFolder)
{
    if (!requireSuperAdmin(m_env) || !m_env.ui.confirm(QString::fromUtf8(kConfirmRestoreMessage)))
        return Result::Refused;
    const QString year = selectedYear.trimmed();
    if (year.isEmpty() || !session.isOpen()) {
        m_env.ui.warn(QString::fromUtf8(kSelectYearToRestoreMessage));
        return Result::Refused;
    }
    QString working;
    // Tells the handler whether the connection has been given up. The handler tries to reopen the
    // year in that case alone.
    bool disconnected = false;
    try {
        session.switchYear(year);
        const QString code = session.state().code;
        const QString final = yearBackupFile(chosenFolder, settingsYear(m_env.dm, year), code, year);
        if (!QFileInfo::exists(final)) {
            m_env.ui.warn(QString::fromUtf8(kArchiveNotFoundMessage));
            return Result::Refused;
        }
        working = workingFile(QStringLiteral("CLI"), code, year);
        makeFolder(m_env.paths.archiveFolder());
        copyOrThrow(final, working);
        // The engine must not hold the database while its file is replaced.
        m_env.dm.VORTA.disconnect();
        disconnected = true;
        services().restore(working, session.databasePath(year));
        QFile::remove(working);
        recordRestore(session.databasePath(year), final);
        // Reopens the year so that the session works on the restored data. The audit connection
        // has finished with the file by then.
        session.switchYear(year);
    } catch (const std::exception& e) {
        if (!working.isEmpty())
            QFile::remove(working);
        m_env.ui.warn(failureText(e));
        // The reopening has its own handler because an exception thrown here would otherwise
        // escape from the function. The result is Failed even when the year opens again, since the
        // first failure still stands.
        if (disconnected && session.isOpen()) {
            try {
                session.switchYear(year);
            } catch (const std::exception& again) {
                m_env.ui.warn(failureText(again));
            }
        }
        return Result::Failed;
    }
    m_env.ui.inform(QString::fromUtf8(kYearRestoreDoneMessage));
    return Result::Done;
}

// ------------------------------------------------------------------ several company files

std::vector<SavedCompany> BackupService::companiesToSave()
{
    std::vector<SavedCompany> rows;
    data::Dataset& d = m_env.dm.DOSSIERS();
    m_env.dm.T_GEST_DOS.ensureStarted();
    if (!d.isActive())
        d.open();
    // The loop below runs up to recordCount, so the rows have to be fetched completely before it
    // starts.
    d.fetchAll();
    const int id = d.field(QStringLiteral("ID_DOS")).index();
    const int code = d.field(QStringLiteral("CODE_DOS")).index();
    const int name = d.field(QStringLiteral("DENOMINATION")).index();
    for (int row = 0; row < d.recordCount(); ++row)
        rows.push_back({d.valueAt(row, id).toLongLong(), d.valueAt(row, code).toString().trimmed(),
                        d.valueAt(row, name).toString(), false});
    return rows;
}

// Saves the companies, then the list database, then the file of codes. A refused code or a failed
// year is shown, kept in failures and passed over. A failure outside those inner blocks, such as a
// folder that cannot be made, ends the run at once with false and no summary.
bool BackupService::backupAll(const QString& folder, const std::vector<SavedCompany>& rows)
{
    TDM& dm = m_env.dm;
    if (!requireSuperAdmin(m_env))
        return false;
    QStringList failures;
    auto fail = [&](const std::exception& e) {
        const QString text = failureText(e);
        m_env.ui.warn(text);
        failures << text;
    };
    db::Services engine = services();
    QStringList codes;
    try {
        makeFolder(folder);
        makeFolder(m_env.paths.archiveFolder());
        for (const SavedCompany& row : rows) {
            if (!row.selected)
                continue;
            QString code;
            try {
                code = checkedPathName(row.code, PathNameKind::CompanyCode);
            } catch (const PathError& e) {
                fail(e);
                continue;
            }
            const QString companyFolder = folder + QStringLiteral("/cli") + code;
            makeFolder(companyFolder);
            db::Query q(dm.T_GEST_DOS, QStringLiteral("SELECT FDB_NAME FROM EXERCICES WHERE ID_DOSSIER = :D "
                                                      "ORDER BY EXERCICE"));
            q.bind(QStringLiteral("D"), row.idDos);
            q.open();
            // The names are collected and the query closed before the backups start, so no cursor
            // stays open during the long engine calls.
            QStringList years;
            while (q.next())
                years << q.value(0).toString().trimmed();
            q.close();
            for (const QString& year : years) {
                QString working;
                try {
                    // A year listed in EXERCICES without a database is passed over and does not
                    // count as a failure.
                    const QString database = m_env.paths.companyDatabasePath(code, year);
                    if (!databaseExists(database))
                        continue;
                    working = workingFile(QStringLiteral("cli"), code, year);
                    engine.backup(database, working);
                    // Code 001 and year 2023 give cli001/cli001_2023.FBK. restoreAll relies on
                    // this layout: it finds the folder by code and splits the file name at its
                    // first underscore.
                    copyOrThrow(working, companyFolder + QStringLiteral("/cli") + code + u'_' + year +
                                             QStringLiteral(".FBK"));
                    QFile::remove(working);
                } catch (const std::exception& e) {
                    if (!working.isEmpty())
                        QFile::remove(working);
                    fail(e);
                }
            }
            // The code is recorded even when some of its years failed, so that readBackupFolder
            // still offers the company with the years that were saved.
            codes << code;
        }
        const QString listWorking = m_env.paths.archiveFolder() + u'/' + QLatin1String(kSavedListFile);
        // The list database has a block of its own: if its backup fails, the file of codes is
        // still written.
        try {
            engine.backup(m_env.paths.listDatabasePath(), listWorking);
            copyOrThrow(listWorking, folder + u'/' + QLatin1String(kSavedListFile));
            QFile::remove(listWorking);
        } catch (const std::exception& e) {
            QFile::remove(listWorking);
            fail(e);
        }
        // The earlier list stays until the new one is written whole; one of another case goes after.
        const QString listFile = folder + u'/' + QLatin1String(kSavedCodesFile);
        QByteArray list;
        for (const QString& code : codes)
            list += code.toUtf8() + "\r\n";
        writeFileWhole(listFile, list);
        // readBackupFolder looks the file up without regard to case, so a second spelling left
        // beside the new one could be read in its place.
        for (const QString& entry : QDir(folder).entryList(QDir::Files))
            if (entry != QLatin1String(kSavedCodesFile) &&
                entry.compare(QLatin1String(kSavedCodesFile), Qt::CaseInsensitive) == 0)
                QFile::remove(folder + u'/' + entry);
    } catch (const std::exception& e) {
        fail(e);
        return false;
    }
    if (!failures.isEmpty()) {
        m_env.ui.warn(summary(kBackupFailuresMessage, failures));
        return false;
    }
    m_env.ui.inform(QString::fromUtf8(kBackupDoneMessage));
    return true;
}

std::vector<SavedCompany> BackupService::readBackupFolder(const QString& folder)
{
    std::vector<SavedCompany> rows;
    // Emptied before the folder is examined, so that company details from an earlier folder cannot
    // reach restoreCompanyRow when the new folder turns out to be unusable.
    m_savedList.clear();
    const QString codesFile = findNoCase(folder, QStringLiteral("dos.txt"));
    const QString listFile = findNoCase(folder, QStringLiteral("vorta.FBK"));
    if (codesFile.isEmpty() || listFile.isEmpty())
        return rows;
    TDM& dm = m_env.dm;
    const QString copy = m_env.paths.archiveFolder() + QStringLiteral("/vorta.FBK");
    // An .FBK file cannot be queried, so the saved list is restored into this temporary database,
    // read into m_savedList and dropped.
    const QString temporary = m_env.paths.dataFolder() + QStringLiteral("/vorta_tmp.fdb");
    try {
        makeFolder(m_env.paths.archiveFolder());
        copyOrThrow(listFile, copy);
        services().restore(copy, temporary, kRestorePageSize);
        QFile::remove(copy);
        db::Database saved;
        db::ConnectionParams p;
        p.user = dm.account().user;
        p.password = dm.account().password;
        p.database = m_env.paths.connectionString(temporary);
        saved.setParams(p);
        saved.connect();
        {
            // The inner block destroys the query and the transaction before drop is called on
            // their connection.
            db::Transaction tr(saved);
            db::Query q(tr, QStringLiteral("select * from liste_dos"));
            q.open();
            while (q.next()) {
                // Keys are upper-case column names, so lookups such as CODE_DOS do not depend on
                // the case reported by the query. When two rows have the same trimmed code, the
                // later one replaces the earlier.
                QVariantMap row;
                for (int c = 0; c < q.columnCount(); ++c)
                    row.insert(q.columns()[size_t(c)].name.toUpper(), q.value(c));
                m_savedList.insert(row.value(QStringLiteral("CODE_DOS")).toString().trimmed(), row);
            }
            q.close();
            tr.commit();
        }
        // The saved list is held in memory: the temporary database goes at once.
        saved.drop();
    } catch (const std::exception& e) {
        // The connection is declared inside the try block, so it has been destroyed before the
        // files are removed. rows is still empty here, and the caller gets no list.
        QFile::remove(copy);
        QFile::remove(temporary);
        m_env.ui.warn(failureText(e));
        return rows;
    }

    QFile codes(codesFile);
    if (!codes.open(QIODevice::ReadOnly)) {
        m_env.ui.warn(QStringLiteral("Lecture impossible de %1 : %2").arg(codesFile, codes.errorString()));
        return rows;
    }
    // "001\r\n002\r\n" splits into "001\r", "002\r" and an empty piece. Trimming removes the
    // carriage returns and the empty piece is skipped, which leaves two codes.
    const QStringList lines = QString::fromUtf8(codes.readAll()).split(u'\n');
    for (const QString& line : lines) {
        const QString code = line.trimmed();
        if (code.isEmpty())
            continue;
        // The file comes from outside: a code that could leave the data folder is never used.
        try {
            checkedPathName(code, PathNameKind::CompanyCode);
        } catch (const PathError& e) {
            m_env.ui.warn(QString::fromUtf8(e.what()));
            continue;
        }
        // A code absent from the saved list still gives a row, with id 0 and an empty name,
        // because value returns an empty map. restoreAll goes by the code and does not use this
        // id.
        const QVariantMap saved = m_savedList.value(code);
        rows.push_back({saved.value(QStringLiteral("ID_DOS")).toLongLong(), code,
                        saved.value(QStringLiteral("DENOMINATION")).toString(), false});
    }
    return rows;
}

// Returns the id of the company in the current list, which may differ from the ID_DOS in the saved
// one. A missing row is first inserted with its key columns, after which the same UPDATE serves
// new and existing rows. Nothing is committed here; restoreAll does that right after the call.
qint64 BackupService::restoreCompanyRow(const QString& code)
{
    db::Transaction& list = m_env.dm.T_GEST_DOS;
    // Looked up among every company file, not only the user's, so a code is never recorded twice.
    QVariant id = db::selectValue(list,
                                  QStringLiteral("SELECT FIRST 1 ID_DOS FROM LISTE_DOS WHERE CODE_DOS = :C "
                                                 "ORDER BY ID_DOS"),
                                  {{QStringLiteral("C"), code}});
    if (id.isNull()) {
        id = db::nextGeneratorValue(list, QStringLiteral("LISTE_DOS_ID_DOS_GEN"));
        db::executeSql(
            list,
            QStringLiteral("INSERT INTO LISTE_DOS (ID_DOS, CODE_DOS, BAREME_TIMBRE) VALUES (:ID, :C, 3)"),
            {{QStringLiteral("ID"), id}, {QStringLiteral("C"), code}});
    }
    QVariantMap values{{QStringLiteral("ID"), id}, {QStringLiteral("CODE_DOS"), code}};
    QString sets = QStringLiteral("CODE_DOS = :CODE_DOS, BAREME_TIMBRE = 3");
    // Tested first because operator[] on a non-const QHash would add an empty entry. For a code
    // without saved details the UPDATE leaves the other columns as they are.
    if (m_savedList.contains(code)) {
        const QVariantMap& saved = m_savedList[code];
        for (const char* column : {"DENOMINATION", "ACTIVITE", "ADRESSE", "CODE_COMMUNE", "CODE_POSTAL",
                                   "A_I", "I_F", "NIS", "R_C", "DATE_RC", "DEFAULT_EXER", "RIB"}) {
            const QString c = QLatin1String(column);
            sets += QStringLiteral(", ") + c + QStringLiteral(" = :") + c;
            values.insert(c, saved.value(c));
        }
    }
    db::executeSql(
        list, QStringLiteral("UPDATE LISTE_DOS SET ") + sets + QStringLiteral(" WHERE ID_DOS = :ID"), values);
    return id.toLongLong();
}

bool BackupService::restoreAll(const QString& folder, const std::vector<SavedCompany>& rows)
{
    TDM& dm = m_env.dm;
    if (!requireSuperAdmin(m_env))
        return false;
    if (findNoCase(folder, QStringLiteral("dos.txt")).isEmpty()) {
        m_env.ui.warn(QString::fromUtf8(kWrongBackupFolderMessage));
        return false;
    }
    QStringList failures;
    auto fail = [&](const QString& text) { failures << text; };
    db::Services engine = services();
    db::Transaction& list = dm.T_GEST_DOS;
    list.ensureStarted();
    for (const SavedCompany& row : rows) {
        if (!row.selected)
            continue;
        QString code;
        try {
            code = checkedPathName(row.code, PathNameKind::CompanyCode);
        } catch (const PathError& e) {
            m_env.ui.warn(QString::fromUtf8(e.what()));
            fail(QString::fromUtf8(e.what()));
            continue;
        }
        const QString companyFolder = findNoCase(folder, QStringLiteral("cli") + code);
        if (companyFolder.isEmpty() || !QFileInfo(companyFolder).isDir()) {
            m_env.ui.warn(QString::fromUtf8(kCompanyArchiveMissingMessage) + row.denomination);
            continue;
        }
        try {
            // The company row is committed before its databases are restored, so a year that fails
            // later does not take the company entry with it.
            const qint64 idDos = restoreCompanyRow(code);
            list.commitRetaining();
            const QString prefix = QStringLiteral("cli") + code;
            for (const QFileInfo& file : QDir(companyFolder).entryInfoList(QDir::Files, QDir::Name)) {
                if (file.suffix().compare(QLatin1String("FBK"), Qt::CaseInsensitive) != 0)
                    continue;
                const QString base = file.completeBaseName();
                // cli001_2023_2 splits at the first underscore into cli001 and 2023_2. A file with
                // no underscore, or with another first part, is left alone without a message.
                const qsizetype underscore = base.indexOf(u'_');
                if (underscore < 0 || base.left(underscore).compare(prefix, Qt::CaseInsensitive) != 0)
                    continue;
                const QString year = base.mid(underscore + 1);
                QString copy;
                try {
                    checkedPathName(year, PathNameKind::FiscalYear);
                    const QString target = m_env.paths.companyDatabasePath(code, year);
                    // Looked up before the restore and used after it: a known year keeps its row,
                    // and a new one gets its row once the database is in place. A failed restore
                    // thus adds no year without a database.
                    const QVariant exists = db::selectValue(
                        list,
                        QStringLiteral("SELECT FIRST 1 ID_EXERCICE FROM EXERCICES WHERE ID_DOSSIER = :D AND "
                                       "TRIM(FDB_NAME) = :F"),
                        {{QStringLiteral("D"), idDos}, {QStringLiteral("F"), year}});
                    copy = m_env.paths.archiveFolder() + u'/' + file.fileName();
                    makeFolder(m_env.paths.archiveFolder());
                    copyOrThrow(file.absoluteFilePath(), copy);
                    // The open database may be the one about to be replaced, so the connection is
                    // released before the engine call. It is not connected again here.
                    if (dm.VORTA.isConnected())
                        dm.VORTA.disconnect();
                    engine.restore(copy, target);
                    QFile::remove(copy);
                    recordRestore(target, file.absoluteFilePath());
                    if (exists.isNull()) {
                        // EXERCICE takes the first four characters as a number and FDB_NAME keeps
                        // the whole name: 2023_2 is stored as 2023 and 2023_2. Four characters
                        // that are not a number give 0.
                        db::executeSql(
                            list,
                            QStringLiteral(
                                "INSERT INTO EXERCICES (ID_EXERCICE, ID_DOSSIER, EXERCICE, FDB_NAME) "
                                "VALUES (NEXT VALUE FOR EXER_ID_EXER_GEN, :D, :E, :F)"),
                            {{QStringLiteral("D"), idDos},
                             {QStringLiteral("E"), year.left(4).toInt()},
                             {QStringLiteral("F"), year}});
                        list.commitRetaining();
                    }
                } catch (const std::exception& e) {
                    if (!copy.isEmpty())
                        QFile::remove(copy);
                    const QString text = file.fileName() + QStringLiteral(" : ") + failureText(e);
                    m_env.ui.warn(text);
                    fail(text);
                }
            }
        } catch (const std::exception& e) {
            m_env.ui.warn(failureText(e));
            fail(failureText(e));
        }
    }
    list.commitRetaining();

    // The restored files are linked to the first user of the list, as the restore always did.
    try {
        // Runs once, after the companies have been committed. With no users the query gives null
        // and no grant is made; a failure joins the summary but leaves the restored data in place.
        const QVariant first =
            db::selectValue(list, QStringLiteral("SELECT FIRST 1 ID_USERS FROM USERS ORDER BY ID_USERS"));
        if (!first.isNull())
            UserAdmin(dm, m_env.login).grantAllCompanies(first.toLongLong());
    } catch (const std::exception& e) {
        m_env.ui.warn(failureText(e));
        fail(failureText(e));
    }
    if (!failures.isEmpty()) {
        m_env.ui.warn(summary(kRestoreFailuresMessage, failures));
        return false;
    }
    m_env.ui.inform(QString::fromUtf8(kRestoreDoneMessage));
    return true;
}

} // namespace vorta::files
