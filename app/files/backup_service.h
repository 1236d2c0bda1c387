#pragma once
// Backups of the company databases as Firebird backup files (".FBK") through the engine's services:
// the automatic backup made when a company file is closed, the backup and restore of one fiscal year
// of the open company, the backup and restore of several company files with all their years and the
// list database, and the restore of an automatic backup from the company-file manager.
//
// A restore says it succeeded only when it did; the files it replaces stay as they were when the
// backup is broken (the services restore into a new file first). Codes and years read from a backup
// folder are checked before they become part of a path.
#include "app/company_session.h"
#include "app/files/files_env.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <vector>

namespace vorta::files {

inline constexpr auto kAutoBackupFailedMessage = "Il y'a un problème avec la sauvegarde automatique...!";
inline constexpr auto kSelectYearToBackupMessage = "Sélectionnez l'exercice à sauvegarder";
inline constexpr auto kSelectYearToRestoreMessage = "Sélectionnez l'exercice à restaurer";
inline constexpr auto kArchiveExistsMessage = "Archive existant... le remplacer?";
inline constexpr auto kConfirmRestoreMessage =
    "Vous allez remplcer vos données par les données de la sauvegarde, Continuez??";
inline constexpr auto kArchiveNotFoundMessage = "Archive non trouvé";
inline constexpr auto kBackupDoneMessage = "Sauvegarde avec succèes";
inline constexpr auto kYearRestoreDoneMessage = "Restautaion des données avec succèes";
inline constexpr auto kRestoreDoneMessage = "Restauration des données avec succes ";
inline constexpr auto kWrongBackupFolderMessage = "Erreur chemin de sauvegarde";
inline constexpr auto kCompanyArchiveMissingMessage = "Archive non trouvé pour le dossier : ";
inline constexpr auto kBackupFailuresMessage = "Sauvegarde terminée avec des erreurs :";
inline constexpr auto kRestoreFailuresMessage = "Restauration terminée avec des erreurs :";
inline constexpr auto kSavedCodesFile = "DOS.TXT";
inline constexpr auto kSavedListFile = "Vorta.FBK";

// One row of the all-files forms' table `DOS`.
struct SavedCompany
{
    qint64 idDos = 0;
    QString code;
    QString denomination;
    bool selected = false; // `SELECT` = "X"
};

class BackupService
{
public:
    explicit BackupService(FilesEnv env);

    // Each line the engine reports while a backup or restore runs (the forms' progress memo).
    void setProgress(std::function<void(const QString& line)> progress) { m_progress = std::move(progress); }

    enum class Result {
        Done,    // the operation succeeded and said so
        Refused, // stopped before anything was changed (no year, answer No, no backup file)
        Failed,  // the failure was shown
    };

    // ---- automatic backup on closing
    // "Le_" + the moment written "dd/mm/yyyy hh:mm" with "/", ":" and " " replaced by "_" + ".FBK".
    static QString autoBackupName(const QDateTime& moment);
    // Archive folder + "/Auto_Save/" + year + "/cli" + code (both checked).
    QString autoBackupFolder(const QString& code, const QString& fdbName) const;
    // Backs up the closed year's database into its automatic-backup folder (the folders are
    // created); on failure shows kAutoBackupFailedMessage. What "Fermer" calls after disconnecting.
    bool autoBackup(const ClosedCompany& closed);
    // The manager's "Restaurer l'Auto Sauvegarde": `backupFile` over the company's default year.
    Result restoreAutoBackup(const QString& code, int defaultYear, const QString& backupFile);

    // ---- one fiscal year of the open company (form TRESTAURER)
    // Chosen folder + "/" + exercice + "/VORTA_" + code + "_" + year + ".FBK".
    static QString yearBackupFile(const QString& chosenFolder, const QString& exercice, const QString& code,
                                  const QString& year);
    Result backupYear(CompanySession& session, const QString& selectedYear, const QString& chosenFolder);
    Result restoreYear(CompanySession& session, const QString& selectedYear, const QString& chosenFolder);

    // ---- several company files (form TSAUV_REST_ALL)
    // The company files the user may open, none selected.
    std::vector<SavedCompany> companiesToSave();
    // Every year of the selected files, the list database and "DOS.TXT" into `folder`. True when all
    // of it was saved; the failures were shown one by one and summed up at the end.
    bool backupAll(const QString& folder, const std::vector<SavedCompany>& rows);
    // Leaving the folder box: when `folder` holds "dos.txt" and "vorta.FBK", reads the saved list
    // and gives one row per code of "dos.txt" (codes that cannot be a file name are shown and left
    // out); otherwise nothing.
    std::vector<SavedCompany> readBackupFolder(const QString& folder);
    // Restores the selected rows: their `LISTE_DOS` rows and every year found in their folder. True
    // when everything was restored.
    bool restoreAll(const QString& folder, const std::vector<SavedCompany>& rows);

private:
    db::Services services() const;
    QString workingFile(const QString& prefix, const QString& code, const QString& year) const;
    bool databaseExists(const QString& path) const;
    qint64 restoreCompanyRow(const QString& code);
    // Writes into the restored database's audit trail who restored it and from which backup.
    void recordRestore(const QString& databasePath, const QString& backupFile) const;

    FilesEnv m_env;
    // The saved list's LISTE_DOS rows by code, read by readBackupFolder.
    QHash<QString, QVariantMap> m_savedList;
    std::function<void(const QString&)> m_progress;
};

} // namespace vorta::files
