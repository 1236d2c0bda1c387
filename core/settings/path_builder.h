#pragma once
// Every database, archive, export and backup path of the program is built here from the connection
// settings, and every name a user typed is checked before it becomes part of a path.
#include "core/settings/connection_settings.h"

#include <QString>
#include <stdexcept>

namespace vorta {

// A name that would make an unsafe or broken path, or a server setting that is no host name.
class PathError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class PathNameKind { CompanyCode, FiscalYear, FileName };

// `name` unchanged when it is made only of ASCII letters, digits, "-" and "_" (so no separator, no
// "..", no drive or server prefix); throws PathError with a French message naming `kind` otherwise,
// also for an empty name.
QString checkedPathName(const QString& name, PathNameKind kind);
// The same check, `subject` starting the message ("Le code dossier", "Le nom de fichier", ...).
QString checkedPathName(const QString& name, const QString& subject);

// The folder of the archived pages of one company file and fiscal year: archive folder +
// "/ARHICVES/CLI" + company code + "/" + fiscal year (the folder name is spelt as existing
// archives have it). Both names checked.
QString archiveYearFolder(const QString& archiveFolder, const QString& companyCode,
                          const QString& fiscalYear);
// One archived page in that folder: its key in decimal + ".JPG".
QString archivePagePath(const QString& archiveFolder, const QString& companyCode, const QString& fiscalYear,
                        qint64 pageKey);

// The name of an accounting journal file: company code + "_" + fiscal year + `suffix` (the program's
// own, such as "_VTE.txt"): ABC_2024_VTE.txt. Code and year checked.
QString accountingJournalName(const QString& companyCode, const QString& fiscalYear, const QString& suffix);
// That file in `folder`.
QString accountingJournalPath(const QString& folder, const QString& companyCode, const QString& fiscalYear,
                              const QString& suffix);

inline constexpr int kDefaultFirebirdPort = 3055;

struct ServerAddress
{
    QString host;
    int port = kDefaultFirebirdPort;
};

// Splits a "Serveur" setting: the host is the text before the first "/", the port the number after
// it; the port is 3055 without "/" or when the rest is not a port number. Throws PathError when the
// host is empty or not a host name (letters, digits, ".", "-", "_", or an IPv6 address in brackets).
ServerAddress parseServerAddress(const QString& setting);

class PathBuilder
{
public:
    PathBuilder(const ConnectionSettings& settings, const QString& programFolder);

    int color() const { return m_settings.color; }
    bool isLocal() const { return m_settings.local == 1; }
    QString server() const { return m_settings.server.trimmed(); }
    // Folder holding the list database and the company databases, without a trailing separator:
    // "Folder" of the settings (relative to the program's folder when relative), else the program's
    // folder.
    QString dataFolder() const { return m_dataFolder; }
    // Folder of archives, company pictures and backups ("Net_Dir"), resolved as the data folder.
    QString archiveFolder() const { return m_archiveFolder; }

    // True when databases are opened by the embedded engine: the server is this machine or none is set.
    bool isEmbedded() const { return isLocal() || server().isEmpty(); }
    ServerAddress serverAddress() const { return parseServerAddress(server()); }

    // Data folder + "/vorta.fdb".
    QString listDatabasePath() const;
    // Data folder + "/cli" + code + "_" + year + ".fdb"; both names checked.
    QString companyDatabasePath(const QString& companyCode, const QString& year) const;
    // What Firebird is given to attach `databasePath`: the path itself for the embedded engine,
    // "host/port:path" for a server.
    QString connectionString(const QString& databasePath) const;

private:
    ConnectionSettings m_settings;
    QString m_dataFolder;
    QString m_archiveFolder;
};

} // namespace vorta
