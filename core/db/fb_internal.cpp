/*
 * Gives the database layer its entry to the Firebird client library and turns the library's
 * exceptions into DatabaseError. Calls made through a Status throw FbException on failure;
 * guarded() catches it and hands it to translate(). That function reads the status vector twice
 * over, as codes for the category and as formatted text for the message. For a user exception it
 * also takes the name and message out of that text by line position.
 */
#include "core/db/fb_internal.h"

#include <ibase.h>

#include <QStringList>

namespace vorta::db::detail {

Firebird::IMaster* master()
{
    // Fetched on the first call and kept for the whole process; C++ makes this initialisation run
    // once even when threads race to it.
    static Firebird::IMaster* m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil* util()
{
    return master()->getUtilInterface();
}

// The wrapper is built on the status, so m_status has to stay declared before m_wrapper: members
// are initialised in declaration order.
Status::Status() : m_status(master()->getStatus()), m_wrapper(m_status) {}

Status::~Status()
{
    m_status->dispose();
}

namespace {

ErrorCategory categorize(const ISC_STATUS* v)
{
    // Walk every GDS code of the vector: the first one is often generic ("update conflicts with
    // concurrent update") and the telling one follows.
    ErrorCategory found = ErrorCategory::Other;
    for (const ISC_STATUS* p = v; *p != isc_arg_end;) {
        ISC_STATUS type = *p++;
        // Type and value are both read before the type is tested, so skipping an argument such as
        // a string still leaves p at the start of the next pair.
        ISC_STATUS value = *p++;
        if (type != isc_arg_gds)
            continue;
        switch (value) {
        case isc_lock_conflict:
        case isc_update_conflict:
        case isc_deadlock:
        case isc_lock_timeout:
            return ErrorCategory::LockConflict;
        case isc_unique_key_violation:
        case isc_no_dup:
            return ErrorCategory::Duplicate;
        case isc_foreign_key:
            return ErrorCategory::ForeignKey;
        case isc_except:
        case isc_except2:
            return ErrorCategory::UserException;
        case isc_login:
            return ErrorCategory::LoginFailed;
        case isc_network_error:
        case isc_net_read_err:
        case isc_net_write_err:
        case isc_net_connect_err:
        case isc_lost_db_connection:
        case isc_shutdown:
        case isc_att_shutdown:
        case isc_conn_lost:
            return ErrorCategory::ConnectionLost;
        case isc_already_opened:
            // Comes after the generic I/O error ("lock" operation) that opens the vector.
            return ErrorCategory::InUse;
        case isc_io_error:
        case isc_bad_db_format:
        case isc_unavailable:
            // A broad code only fills an empty slot and the walk goes on, so a decisive code can
            // still win: isc_io_error followed by isc_already_opened gives InUse, while
            // isc_io_error alone gives NotFound.
            if (found == ErrorCategory::Other)
                found = ErrorCategory::NotFound;
            break;
        case isc_convert_error:
        case isc_arith_except:
        case isc_string_truncation:
            if (found == ErrorCategory::Other)
                found = ErrorCategory::Conversion;
            break;
        case isc_dsql_error:
        case isc_sqlerr:
        case isc_dsql_token_unk_err:
        case isc_dsql_field_err:
        case isc_dsql_relation_err:
        case isc_dsql_procedure_err:
            if (found == ErrorCategory::Other)
                found = ErrorCategory::Syntax;
            break;
        default:
            break;
        }
    }
    return found;
}

} // namespace

DatabaseError translate(const Firebird::FbException& e)
{
    Firebird::IStatus* st = e.getStatus();
    const ISC_STATUS* v = st->getErrors();
    char buf[4096];
    util()->formatStatus(buf, sizeof buf, st);
    QString message = QString::fromUtf8(buf).trimmed();
    char state[FB_SQLSTATE_SIZE] = {};
    fb_sqlstate(state, v);
    int sqlCode = isc_sqlcode(v);
    // Takes the first code only, whereas the category may come from a later one: a file held
    // elsewhere can report isc_io_error here together with InUse.
    long gds = (v[0] == isc_arg_gds) ? long(v[1]) : 0;
    ErrorCategory cat = categorize(v);

    QString exceptionName, exceptionMessage;
    if (cat == ErrorCategory::UserException) {
        // "exception N" / "-NAME" / "-message" / "-At procedure ..."
        QStringList lines = message.split(QChar('\n'));
        // Only one leading dash goes, the one the formatting adds, so a message that itself starts
        // with a dash keeps it.
        for (QString& l : lines) {
            l = l.trimmed();
            if (l.startsWith(QChar('-')))
                l.remove(0, 1);
        }
        if (lines.size() > 1)
            exceptionName = lines[1].trimmed();
        // An exception without a text has its location on the third line, as in "At procedure
        // ..."; the message then stays empty and refusalReason() uses the name.
        if (lines.size() > 2 && !lines[2].startsWith(QStringLiteral("At ")))
            exceptionMessage = lines[2].trimmed();
    }
    DatabaseError err(cat, message, gds, sqlCode, QString::fromLatin1(state), exceptionName);
    err.setExceptionMessage(exceptionMessage);
    return err;
}

} // namespace vorta::db::detail
