#include "core/db/services.h"

#include "core/common/replacing_file.h"
#include "core/db/fb_internal.h"

#include <ibase.h>

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUuid>

using namespace Firebird;

namespace vorta::db {

using detail::guarded;
using detail::Status;

Services::Services(const QString& server, const QString& user, const QString& password)
    : m_server(server.trimmed()), m_user(user), m_password(password)
{
}

namespace {

// Attaches `d` to `database` on `server` with the service's account.
void attachAs(Database& d, const QString& server, const QString& database, const QString& user,
              const QString& password)
{
    ConnectionParams p;
    p.database = connectionString(server, database);
    p.user = user;
    p.password = password;
    d.setParams(p);
    d.connect();
}

QString serviceName(const QString& server)
{
    if (server.isEmpty())
        return QStringLiteral("service_mgr");
    QString host = server;
    if (!host.contains(QChar('/')))
        host += QStringLiteral("/3055");
    return host + QStringLiteral(":service_mgr");
}

bool isLocal(const QString& server)
{
    return server.isEmpty() || server.startsWith(QStringLiteral("localhost"), Qt::CaseInsensitive) ||
           server.startsWith(QStringLiteral("127.0.0.1"));
}

} // namespace

QStringList Services::run(const QByteArray& start, const char* closing)
{
    QStringList output;
    guarded([&] {
        Status st;
        IXpbBuilder* spb = detail::util()->getXpbBuilder(&st, IXpbBuilder::SPB_ATTACH, nullptr, 0);
        if (!m_user.isEmpty())
            spb->insertString(&st, isc_spb_user_name, m_user.toUtf8().constData());
        if (!m_password.isEmpty())
            spb->insertString(&st, isc_spb_password, m_password.toUtf8().constData());
        IProvider* prov = detail::master()->getDispatcher();
        IService* svc = nullptr;
        try {
            svc = prov->attachServiceManager(&st, serviceName(m_server).toUtf8().constData(),
                                             spb->getBufferLength(&st), spb->getBuffer(&st));
        } catch (...) {
            spb->dispose();
            prov->release();
            throw;
        }
        spb->dispose();
        prov->release();
        try {
            svc->start(&st, unsigned(start.size()),
                       reinterpret_cast<const unsigned char*>(start.constData()));
            const unsigned char receive[] = {isc_info_svc_line};
            unsigned char buf[16384];
            bool done = false;
            bool closed = closing == nullptr;
            int idleQueries = 0;
            while (!done) {
                // An error of the running backup or restore comes back here, as this call's status.
                svc->query(&st, 0, nullptr, sizeof receive, receive, sizeof buf, buf);
                const unsigned char* p = buf;
                const unsigned char* end = buf + sizeof buf;
                bool endOfOutput = false;
                while (p < end && *p != isc_info_end) {
                    unsigned char item = *p++;
                    if (item == isc_info_svc_line) {
                        unsigned len = unsigned(isc_portable_integer(p, 2));
                        p += 2;
                        if (len == 0) {
                            endOfOutput = true;
                        } else {
                            idleQueries = 0;
                            QString line =
                                QString::fromUtf8(reinterpret_cast<const char*>(p), int(len)).trimmed();
                            if (!closed && line.contains(QLatin1String(closing)))
                                closed = true;
                            output << line;
                            if (m_progress)
                                m_progress(line);
                        }
                        p += len;
                    } else if (item != isc_info_truncated && item != isc_info_data_not_ready) {
                        break;
                    }
                }
                // On a loaded machine the engine has been seen to answer an empty line before a
                // backup's last lines: a run that has not said its closing line yet is asked again
                // for a few seconds before it counts as stopped.
                if (endOfOutput) {
                    if (closed || ++idleQueries > 60)
                        done = true;
                    else
                        QThread::msleep(50);
                }
            }
            svc->detach(&st);
        } catch (...) {
            svc->release();
            throw;
        }
    });
    return output;
}

namespace {

// The last line gbak and the validation write when they ran to the end.
constexpr const char* kBackupClosing = "closing file, committing, and finishing";
constexpr const char* kRestoreClosing = "adjusting the ONLINE and FORCED WRITES flags";
constexpr const char* kValidationClosing = "Validation finished";

// The engine does not always report a broken backup file as an error of the request: a truncated
// file ends the restore early with a partial database and no status. Its verbose output is the
// proof: a complete run ends with gbak's closing line, and an error line names itself.
void requireCompleted(const QStringList& output, const char* closing, const QString& what)
{
    for (const QString& l : output)
        if (l.contains(QStringLiteral("ERROR"), Qt::CaseSensitive))
            throw DatabaseError(ErrorCategory::Other, QStringLiteral("%1 : %2").arg(what, l));
    if (output.isEmpty() || !output.last().contains(QLatin1String(closing)))
        throw DatabaseError(
            ErrorCategory::Other,
            QStringLiteral("%1 : le traitement s'est arrêté avant la fin (%2).")
                .arg(what, output.isEmpty() ? QStringLiteral("aucun compte rendu") : output.last()));
}

} // namespace

namespace {

// The service parameter block of a start request, written by hand: the builder of the client
// library writes the same bytes.
struct StartBlock
{
    QByteArray bytes;
    explicit StartBlock(unsigned char action) { bytes.append(char(action)); }
    void text(unsigned char tag, const QString& value)
    {
        QByteArray v = value.toUtf8();
        bytes.append(char(tag));
        bytes.append(char(v.size() & 0xff));
        bytes.append(char((v.size() >> 8) & 0xff));
        bytes.append(v);
    }
    void integer(unsigned char tag, quint32 value)
    {
        bytes.append(char(tag));
        for (int i = 0; i < 4; ++i)
            bytes.append(char((value >> (8 * i)) & 0xff));
    }
    void flag(unsigned char tag) { bytes.append(char(tag)); }
    void byte(unsigned char tag, unsigned char value)
    {
        bytes.append(char(tag));
        bytes.append(char(value));
    }
};

} // namespace

void Services::backup(const QString& database, const QString& backupFile)
{
    StartBlock b(isc_action_svc_backup);
    b.text(isc_spb_dbname, database);
    if (!isLocal(m_server)) {
        // The file is the server's: it cannot be moved from here, so the engine writes it in place.
        b.text(isc_spb_bkp_file, backupFile);
        b.flag(isc_spb_verbose);
        requireCompleted(run(b.bytes, kBackupClosing), kBackupClosing,
                         QStringLiteral("Sauvegarde de %1 incomplète").arg(database));
        return;
    }
    // An earlier backup of that name stays whole until the new one is: the engine writes beside it.
    ReplacingFile out = [&] {
        try {
            return ReplacingFile(backupFile, ReplacingFile::Temporary::NameOnly);
        } catch (const FileWriteError& e) {
            throw DatabaseError(ErrorCategory::Other, e.message());
        }
    }();
    b.text(isc_spb_bkp_file, out.temporaryPath());
    b.flag(isc_spb_verbose);
    requireCompleted(run(b.bytes, kBackupClosing), kBackupClosing,
                     QStringLiteral("Sauvegarde de %1 incomplète").arg(database));
    try {
        out.commit();
    } catch (const FileWriteError& e) {
        throw DatabaseError(ErrorCategory::Other, e.message());
    }
}

QStringList Services::validate(const QString& database)
{
    StartBlock b(isc_action_svc_validate);
    b.text(isc_spb_dbname, database);
    const QStringList output = run(b.bytes, kValidationClosing);
    // A sound relation ends with "is ok"; a broken one with "N ERRORS found" (or warnings).
    QStringList faults;
    for (const QString& l : output)
        if (l.contains(QStringLiteral("ERROR"), Qt::CaseInsensitive) ||
            l.contains(QStringLiteral("WARNING"), Qt::CaseInsensitive))
            faults << l;
    if (output.isEmpty() || !output.last().contains(QLatin1String(kValidationClosing)))
        throw DatabaseError(
            ErrorCategory::Other,
            QStringLiteral("Validation de %1 incomplète (%2).")
                .arg(database, output.isEmpty() ? QStringLiteral("aucun compte rendu") : output.last()));
    return faults;
}

void Services::restoreInto(const QString& backupFile, const QString& database, bool replace, int pageSize)
{
    StartBlock b(isc_action_svc_restore);
    b.text(isc_spb_bkp_file, backupFile);
    b.text(isc_spb_dbname, database);
    b.integer(isc_spb_options, replace ? isc_spb_res_replace : isc_spb_res_create);
    if (pageSize > 0)
        b.integer(isc_spb_res_page_size, quint32(pageSize));
    b.flag(isc_spb_verbose);
    requireCompleted(run(b.bytes, kRestoreClosing), kRestoreClosing,
                     QStringLiteral("Restauration de %1 incomplète").arg(backupFile));
}

int otherAttachments(Database& attached)
{
    Transaction tr(attached);
    // The engine's own workers (garbage collector, cache writer) are no one's work.
    return selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                          "CURRENT_CONNECTION AND COALESCE(MON$SYSTEM_FLAG, 0) = 0"))
        .toInt();
}

int Services::otherAttachments(const QString& database)
{
    Database d;
    attachAs(d, m_server, database, m_user, m_password);
    return db::otherAttachments(d);
}

namespace {

QString refusal(const QString& database, const QString& why)
{
    return QStringLiteral(
               "Restauration refusée : la base %1 %2. Faites fermer ce dossier sur tous les postes "
               "puis recommencez ; la base n'a pas été modifiée.")
        .arg(database, why);
}

QString openedBy(int count)
{
    return count == 1 ? QStringLiteral("est encore ouverte par une autre connexion (un autre poste ou une "
                                       "autre fenêtre du programme)")
                      : QStringLiteral("est encore ouverte par %1 autres connexions (d'autres postes ou "
                                       "d'autres fenêtres du programme)")
                            .arg(count);
}

} // namespace

bool Services::requireNoOtherAttachment(const QString& database)
{
    int others = 0;
    try {
        try {
            others = otherAttachments(database);
        } catch (const DatabaseError& e) {
            // Offline: a restore stopped in its long step (the program killed, a power cut) left it so,
            // and nobody could open the company since. Brought back online, it is counted as any other.
            if (e.gdsCode() != isc_shutdown)
                throw;
            setOffline(database, Offline::No);
            others = otherAttachments(database);
        }
    } catch (const DatabaseError& e) {
        // A file the engine cannot open as a database (the broken one a restore is meant to replace)
        // is open to no one through it. Any other failure leaves the question open: no replacing.
        if (e.category() == ErrorCategory::NotFound)
            return false;
        // Another program's engine has the file to itself: its work would go with the file given way.
        if (e.category() == ErrorCategory::InUse)
            throw DatabaseError(
                ErrorCategory::LockConflict,
                refusal(database, QStringLiteral("est encore ouverte par un autre programme sur "
                                                 "cet ordinateur")));
        throw DatabaseError(
            ErrorCategory::LockConflict,
            refusal(database,
                    QStringLiteral("n'a pas pu être examinée (%1)").arg(e.serverMessage().trimmed())));
    }
    if (others > 0)
        throw DatabaseError(ErrorCategory::LockConflict, refusal(database, openedBy(others)));
    return true;
}

void Services::setOffline(const QString& database, Offline mode)
{
    StartBlock b(isc_action_svc_properties);
    b.text(isc_spb_dbname, database);
    if (mode == Offline::No) {
        b.byte(isc_spb_prp_online_mode, isc_spb_prp_sm_normal);
    } else {
        // Waiting for no one: it fails at once when anyone is attached. From then on nobody may attach
        // (full), or only one attachment of the administrator or the owner (single).
        b.byte(isc_spb_prp_shutdown_mode,
               mode == Offline::Full ? isc_spb_prp_sm_full : isc_spb_prp_sm_single);
        b.integer(isc_spb_prp_attachments_shutdown, 0);
    }
    run(b.bytes);
}

namespace {

// Brings a database this restore took offline back online when the restore stops before its swap.
class OfflineGuard
{
public:
    OfflineGuard() = default;
    OfflineGuard(const OfflineGuard&) = delete;
    OfflineGuard& operator=(const OfflineGuard&) = delete;
    ~OfflineGuard()
    {
        if (m_online) {
            try {
                m_online();
            } catch (const DatabaseError&) {
            }
        }
    }
    void set(std::function<void()> online) { m_online = std::move(online); }
    void release() { m_online = nullptr; }

private:
    std::function<void()> m_online;
};

} // namespace

void Services::takeOffline(const QString& database, Offline mode)
{
    try {
        setOffline(database, mode);
    } catch (const DatabaseError& e) {
        // Someone attached since the count: the restore stops before touching anything.
        int others = 0;
        try {
            others = otherAttachments(database);
        } catch (const DatabaseError&) {
        }
        throw DatabaseError(ErrorCategory::LockConflict,
                            refusal(database, others > 0
                                                  ? openedBy(others)
                                                  : QStringLiteral("n'a pas pu être mise hors ligne (%1)")
                                                        .arg(e.serverMessage().trimmed())));
    }
}

void Services::restore(const QString& backupFile, const QString& database, int pageSize)
{
    if (isLocal(m_server) && !QFileInfo::exists(backupFile))
        throw DatabaseError(ErrorCategory::NotFound,
                            QStringLiteral("Le fichier de sauvegarde %1 est introuvable.").arg(backupFile));
    // Work committed by another attachment while the backup is read would go to the file given way
    // and be lost with it: the restore waits for everybody to leave, and the database stays closed
    // to everybody from before the long step (reading the backup: minutes on a real company) until
    // it is replaced.
    const bool attachable =
        (!isLocal(m_server) || QFileInfo::exists(database)) && requireNoOtherAttachment(database);
    const QString temp = database + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128).left(8) +
                         QStringLiteral(".tmp");
    if (isLocal(m_server)) {
        OfflineGuard online;
        if (attachable) {
            takeOffline(database, Offline::Full);
            online.set([&] { setOffline(database, Offline::No); });
        }
        try {
            restoreInto(backupFile, temp, false, pageSize);
        } catch (...) {
            QFile::remove(temp);
            throw;
        }
        // The whole backup was read: only now does the old database, still offline, give way.
        QFile::remove(database + QStringLiteral(".old"));
        bool hadOld = QFileInfo::exists(database);
        if (hadOld && !QFile::rename(database, database + QStringLiteral(".old"))) {
            QFile::remove(temp);
            throw DatabaseError(
                ErrorCategory::Other,
                QStringLiteral("La base %1 est en cours d'utilisation : restauration impossible.")
                    .arg(database));
        }
        if (!QFile::rename(temp, database)) {
            if (hadOld)
                QFile::rename(database + QStringLiteral(".old"), database);
            QFile::remove(temp);
            throw DatabaseError(ErrorCategory::Other,
                                QStringLiteral("Impossible de remplacer la base %1.").arg(database));
        }
        // The restored file is online; the old one, offline, goes.
        online.release();
        QFile::remove(database + QStringLiteral(".old"));
        return;
    }
    // On a distant server the files cannot be swapped from here. The database is put in single-user
    // maintenance and this restore holds its one attachment throughout, so that no workstation
    // attaches meanwhile; the backup is proved whole by a first restore beside it, which is dropped;
    // then the old database is dropped through that same attachment and the backup restored in its
    // place.
    Database held;
    OfflineGuard online;
    if (attachable) {
        takeOffline(database, Offline::Single);
        online.set([&] {
            if (held.isConnected())
                held.disconnect();
            setOffline(database, Offline::No);
        });
        try {
            attachAs(held, m_server, database, m_user, m_password);
        } catch (const DatabaseError& e) {
            // A workstation took the one attachment first: its work stays in the database.
            throw DatabaseError(ErrorCategory::LockConflict,
                                refusal(database, QStringLiteral("est encore ouverte par une autre connexion "
                                                                 "(un autre poste ou une autre fenêtre du "
                                                                 "programme) : %1")
                                                      .arg(e.serverMessage().trimmed())));
        }
    }
    restoreInto(backupFile, temp, false, pageSize);
    {
        Database t;
        attachAs(t, m_server, temp, m_user, m_password);
        t.drop();
    }
    if (attachable) {
        held.drop();
        online.release();
    }
    restoreInto(backupFile, database, true, pageSize);
}

} // namespace vorta::db
