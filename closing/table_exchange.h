#pragma once
// A company database's tables as a folder of SQL files, one per table, and back: "Exporter" writes
// every table as INSERT statements whose values the program quotes itself; "Importer" reads only
// that format into the open company database. The import never runs a file's text: each statement
// is read as a table, its columns and literal values, the names are matched against the database's
// own catalogue and the values travel as parameters, all in one transaction, so that a file holding
// anything else (another kind of statement, a system table, a broken statement) is refused whole
// with nothing written.
#include "core/db/database.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>
#include <vector>

namespace vorta::closing {

// A refused import or a failed export, in French, naming the file, the line and the statement.
class TableExchangeError : public std::runtime_error
{
public:
    explicit TableExchangeError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// The tables the import reads first, in this order (references before the rows that use them);
// every other table of the program follows in name order.
const QStringList& importTableOrder();

// Tables the database keeps itself from the others (the running stock quantities, the count of lines
// without their header and the running customer balances, written by the documents' triggers, and the
// numbering locks): the import leaves their files aside, since the rows it inserts make them again.
const QStringList& derivedTables();

// One literal of an INSERT statement as the file spells it.
struct SqlLiteral
{
    enum Kind { Null, String, Number, Binary, Boolean };
    Kind kind = Null;
    QString text; // the string's content (quotes undone), the number's digits, the hex digits, TRUE/FALSE
};

struct InsertStatement
{
    QString table;       // as the file names it (upper case unless quoted)
    QStringList columns; // likewise
    std::vector<SqlLiteral> values;
    int line = 0; // 1-based line of its first character
    QString text; // the statement as written, for the messages
};

// Reads a file's text as INSERT statements ended by ";". Comments and blank space between them are
// allowed, nothing else: throws TableExchangeError naming `fileName`, the line and the statement at
// the first text that is not such a statement (another statement, a truncated one).
std::vector<InsertStatement> parseInsertScript(const QString& text, const QString& fileName);

// The literal the export writes for a value as core/db reads it (NULL, a number, a quoted text with
// its quotes doubled, a date as dd.MM.yyyy, bytes as X'..').
QString sqlLiteral(const QVariant& value);

struct ExchangeSummary
{
    int tables = 0;
    qint64 rows = 0;
    bool auditTrailReplaced = false; // the folder held the audit trail (AUDIT_LOG.sql)
};

// Whether `folder` holds an audit trail, which an import puts in place of the database's own.
bool folderHoldsAuditTrail(const QString& folder);

// Writes `folder`/TABLE.sql for every table of the database (not the views, not the system tables),
// read in one snapshot so that the files agree with each other, each ended by a comment line telling
// its number of rows. Each file is written whole or not at all. Throws TableExchangeError (or FileWriteError)
// on the first table it cannot read or write.
ExchangeSummary exportTables(db::Database& database, const QString& folder);

// Reads the files of `folder` into the tables of `database` in one transaction and commits it; the
// generators that draw a table's keys are moved past the keys brought in. The audit trail's file, when
// the folder has one, replaces the database's trail (the rows it had and those the import's own writes
// added). Each file is read one statement at a time and must end with the line the export ends it
// with, telling its number of rows. Throws TableExchangeError with nothing written when a file of the
// import order is missing, a file does not end as an export ends, or a statement cannot run.
ExchangeSummary importTables(db::Database& database, const QString& folder);

} // namespace vorta::closing
