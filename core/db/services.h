#pragma once
// Backup and restore through the Firebird services API: the engine does the work, on an embedded
// database (no server) as on a server ("host/port" in `server`).
#include "core/db/database.h"

#include <functional>

namespace vorta::db {

class Services
{
public:
    // `server` empty: the embedded engine of this process; otherwise "host" or "host/port"
    // (3055 by default). Paths given to backup and restore are as the engine sees them.
    Services(const QString& server, const QString& user, const QString& password);

    // Each line the engine reports (verbose output), for progress display.
    void setProgress(std::function<void(const QString& line)> cb) { m_progress = std::move(cb); }

    // Writes `backupFile` from `database`. Throws DatabaseError on any failure; a failed backup
    // leaves no partial file behind.
    void backup(const QString& database, const QString& backupFile);

    // Restores `backupFile` into `database`. The backup is first restored into a new file beside
    // the target; only when that succeeded whole is the target replaced, so a broken or truncated
    // backup leaves the existing database as it was. Throws DatabaseError on any failure.
    void restore(const QString& backupFile, const QString& database, int pageSize = 0);

    // The engine's online validation of `database` (pages, records, indices; other attachments may
    // stay). Returns the lines of the report that tell an error or a warning: empty when the engine
    // found the database sound. Throws DatabaseError when the validation could not run.
    QStringList validate(const QString& database);

private:
    // Runs one service request and returns its output lines.
    QStringList run(const QByteArray& spb);
    void restoreInto(const QString& backupFile, const QString& database, bool replace, int pageSize);
    QString m_server;
    QString m_user;
    QString m_password;
    std::function<void(const QString&)> m_progress;
};

} // namespace vorta::db
