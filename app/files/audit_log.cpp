/*
 * Builds the audit viewer's search and lists the tables it can filter on. buildAuditQuery appends
 * one condition per filter set and binds its value under the same name, so text and parameters
 * must change together.
 */
#include "app/files/audit_log.h"

#include "core/db/database.h"

#include <QDateTime>

namespace vorta::files {

const QStringList& auditOperations()
{
    static const QStringList items{QStringLiteral("(Tous)"), QStringLiteral("I - Insertion"),
                                   QStringLiteral("U - Modification"), QStringLiteral("D - Suppression")};
    return items;
}

AuditQuery buildAuditQuery(const AuditFilter& filter)
{
    AuditQuery q;
    q.sql = QStringLiteral(
        "SELECT FIRST 2000 AUDIT_ID, EVENT_TS, TABLE_NAME, OP, ROW_PK, APP_USERNAME, APP_USER_ID, "
        "DB_USER, CLIENT_ADDRESS, CHANGES FROM AUDIT_LOG WHERE EVENT_TS >= :DU AND EVENT_TS < :AU ");
    q.params.insert(QStringLiteral("DU"), QDateTime(filter.du, QTime(0, 0)));
    // The bound is exclusive: with "au" on 31 March, rows before 1 April 00:00 are found.
    q.params.insert(QStringLiteral("AU"), QDateTime(filter.au.addDays(1), QTime(0, 0)));
    const QString table = filter.table.trimmed();
    if (!table.isEmpty()) {
        q.sql += QStringLiteral("AND TABLE_NAME = :TBL ");
        q.params.insert(QStringLiteral("TBL"), table.toUpper());
    }
    const QString op = filter.operation.trimmed();
    // The first item means no condition and must be excluded here, since its first character is no
    // operation code.
    if (!op.isEmpty() && op != auditOperations().first()) {
        q.sql += QStringLiteral("AND OP = :OP ");
        q.params.insert(QStringLiteral("OP"), op.left(1));
    }
    struct Contains
    {
        const QString& value;
        const char* condition;
        const char* param;
    };
    // The fragments are fixed text ending in a space, so they can be chained; typed values go only
    // into the parameters.
    for (const Contains& c : {Contains{filter.user, "AND APP_USERNAME CONTAINING :USR ", "USR"},
                              Contains{filter.key, "AND ROW_PK CONTAINING :PK ", "PK"},
                              Contains{filter.text, "AND CHANGES CONTAINING :TXT ", "TXT"}}) {
        const QString v = c.value.trimmed();
        if (v.isEmpty())
            continue;
        q.sql += QLatin1String(c.condition);
        q.params.insert(QLatin1String(c.param), v);
    }
    // With this order, FIRST 2000 keeps the highest AUDIT_ID values.
    q.sql += QStringLiteral("ORDER BY AUDIT_ID DESC");
    return q;
}

QStringList loadAuditTables(db::Transaction& tr)
{
    // The leading empty entry makes buildAuditQuery omit the table condition.
    QStringList tables{QString()};
    db::Query q(tr, QStringLiteral("SELECT DISTINCT TABLE_NAME FROM AUDIT_LOG ORDER BY TABLE_NAME"));
    q.open();
    while (q.next())
        tables << q.value(0).toString().trimmed();
    q.close();
    return tables;
}

} // namespace vorta::files
