#pragma once
// The search of the audit-log viewer over `AUDIT_LOG` of the open company database: the conditions
// of the filters that are set, each value a parameter, at most 2000 rows, newest first.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace vorta::db {
class Transaction;
}

namespace vorta::files {

inline constexpr auto kAuditHint =
    "2000 lignes max par recherche : affinez les filtres (dates, table, texte) pour cibler.";

// The operation filter's items; the first lists every operation.
const QStringList& auditOperations();

struct AuditFilter
{
    QDate du;          // "Du"
    QDate au;          // "au": the whole day is included
    QString table;     // "Table"
    QString operation; // an item of auditOperations()
    QString user;      // "Utilisateur"
    QString key;       // "Clé (PK)"
    QString text;      // "Texte"
};

struct AuditQuery
{
    QString sql;
    QVariantMap params; // DU, AU and, for the filters set, TBL, OP, USR, PK, TXT
};

// The select of the viewer for `filter`: "Du" at midnight up to the midnight after "au"; the table
// trimmed in upper case; the first letter of the operation; the user, key and text trimmed and looked
// for with CONTAINING (which ignores case).
AuditQuery buildAuditQuery(const AuditFilter& filter);

// An empty entry, then every table named in the log, trimmed, in order.
QStringList loadAuditTables(db::Transaction& tr);

} // namespace vorta::files
