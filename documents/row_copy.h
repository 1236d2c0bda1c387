#pragma once
// Copying stored rows of a table into new rows, on the server: what a conversion between document
// kinds does with a header and its lines. The columns come from the database's catalogue (computed
// columns left out), so a column added by an upgrade script travels with the copy.
#include "core/db/database.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace vorta::documents {

// The columns of `table` that a row can be given, in their order (computed columns left out).
QStringList writableColumns(db::Transaction& tr, const QString& table);

struct RowCopy
{
    QString table;         // "SORTIES"
    QString key;           // its key column, "ID_SORTIE"
    QString generator;     // the key's generator, "SORTIES_ID_SORTIE_GEN"
    QStringList leftOut;   // columns the copy leaves empty
    QVariantMap overrides; // columns given another value (column -> value; NULL is a value)
};

// Inserts a copy of the row whose key is `source` with a new key drawn from the generator, the
// left-out columns empty and the overridden ones set, and returns the new key. The overrides are
// written by a second statement on the new row, so a unique index over an overridden column must
// accept the row with that column left out (list it in `leftOut` too). Runs in `tr`; nothing is
// committed.
qint64 copyRow(db::Transaction& tr, const RowCopy& copy, const QVariant& source);

// The columns of one statement as every writer of rows binds them: each name checked as an identifier
// (std::invalid_argument otherwise), its value the parameter ":<prefix><n>", numbered from `first`.
struct BoundColumns
{
    QStringList names;
    QStringList markers; // ":P1", ":P2"...
    QVariantMap params;  // "P1" -> value
};
BoundColumns bindColumns(const QVariantMap& columns, const QString& prefix, int first = 0);

// Sets `columns` of the row of `table` whose `key` is `id`; nothing for no column. Runs in `tr`.
void updateRow(db::Transaction& tr, const QString& table, const QString& key, const QVariant& id,
               const QVariantMap& columns);

} // namespace vorta::documents
