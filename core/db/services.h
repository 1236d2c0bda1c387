#pragma once
// Backup and restore through the Firebird services API: the engine does the work, on an embedded
// database (no server) as on a server ("host/port" in `server`).
#include "core/db/database.h"

#include <functional>

namespace vorta::db {

// The attachments of the database `attached` is connected to, other than that connection itself
// (workstations, other attachments of this process), the engine's own workers left out. An account
// other than the server's administrator sees only its own attachments, which are every workstation's
// when they share the installation's account.
int otherAttachments(Database& attached);

class Services
{
public:
    // `server` empty: the embedded engine of this process; otherwise "host" or "host/port"
    // (3055 by default). Paths given to backup and restore are as the engine sees them.
    Services(const QString& server, const QString& user, const QString& password);

    // Each line the engine reports (verbose output), for progress display.
    void setProgress(std::function<void(const QString& line)> cb) { m_progress = std::move(cb); }

    // Writes `backupFile` from `database`. Throws DatabaseError on any failure; a failed backup
    // leaves no partial file behind, and an earlier file of that name is replaced only by a complete
    // backup (on this machine: the engine writes beside it).
    void backup(const QString& database, const QString& backupFile);

    // Restores `backupFile` into `database`. The backup is first restored into a new file beside
    // the target; only when that succeeded whole is the target replaced, so a broken or truncated
    // backup leaves the existing database as it was. A database someone else has attached (another
    // workstation, another attachment of this process) is not replaced: DatabaseError of category
    // LockConflict, with a French message saying so. From that check until the target is replaced
    // nobody can attach to it (offline here; single-user maintenance held by the restore on a
    // distant server), so nothing can be committed to the database given way. Throws DatabaseError
    // on any failure.
    void restore(const QString& backupFile, const QString& database, int pageSize = 0);

    // The engine's online validation of `database` (pages, records, indices; other attachments may
    // stay). Returns the lines of the report that tell an error or a warning: empty when the engine
    // found the database sound. Throws DatabaseError when the validation could not run.
    QStringList validate(const QString& database);

    // The attachments of `database` other than the one this call makes (workstations, other
    // attachments of this process), the engine's own workers left out. Throws DatabaseError when
    // the database cannot be attached.
    int otherAttachments(const QString& database);

private:
    // Runs one service request and returns its output lines. With `closing`, the line a complete run
    // ends with, an end of output before that line is asked again for a few seconds first.
    QStringList run(const QByteArray& spb, const char* closing = nullptr);
    // Throws DatabaseError (LockConflict, French message) when someone else has `database` attached;
    // false when the engine cannot open it as a database at all (nobody can have it attached).
    bool requireNoOtherAttachment(const QString& database);
    enum class Offline { No, Full, Single };
    void setOffline(const QString& database, Offline mode);
    // setOffline, a failure told as the refusal of the restore (LockConflict, French message).
    void takeOffline(const QString& database, Offline mode);
    void restoreInto(const QString& backupFile, const QString& database, bool replace, int pageSize);
    QString m_server;
    QString m_user;
    QString m_password;
    std::function<void(const QString&)> m_progress;
};

} // namespace vorta::db
