/*
 * Builds and runs the statements that copy or update one row. copyRow reads the table's columns
 * from the Firebird catalogue, inserts the copy under a new key, then hands the overrides to
 * updateRow, which gets its column names and markers from bindColumns. Names become part of the
 * SQL text, so they are checked as identifiers before a statement is built.
 */
#include "documents/row_copy.h"

#include <stdexcept>

namespace vorta::documents {

BoundColumns bindColumns(const QVariantMap& columns, const QString& prefix, int first)
{
    BoundColumns bound;
    int i = first;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it, ++i) {
        if (!db::isSafeIdentifier(it.key()))
            throw std::invalid_argument("rows: not an identifier");
        // With prefix "V" and `first` 0, columns A and B get the markers :V0 and :V1 and the
        // parameters V0 and V1. The map iterates in key order, so the numbering follows the sorted
        // names.
        const QString p = prefix + QString::number(i);
        bound.names << it.key();
        bound.markers << QLatin1Char(':') + p;
        bound.params.insert(p, it.value());
    }
    return bound;
}

void updateRow(db::Transaction& tr, const QString& table, const QString& key, const QVariant& id,
               const QVariantMap& columns)
{
    if (columns.isEmpty())
        return;
    if (!db::isSafeIdentifier(table) || !db::isSafeIdentifier(key))
        throw std::invalid_argument("rows: not an identifier");
    BoundColumns bound = bindColumns(columns, QStringLiteral("V"));
    QStringList sets;
    for (int i = 0; i < bound.names.size(); ++i)
        sets << bound.names[i] + QStringLiteral(" = ") + bound.markers[i];
    // This name cannot clash with the column parameters, which are "V" followed by a number.
    bound.params.insert(QStringLiteral("ROW_KEY"), id);
    db::executeSql(tr,
                   QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :ROW_KEY")
                       .arg(table, sets.join(QStringLiteral(", ")), key),
                   bound.params);
}

QStringList writableColumns(db::Transaction& tr, const QString& table)
{
    QStringList columns;
    // Catalogue names are padded with blanks, hence the TRIM; a null RDB$COMPUTED_BLR means the
    // column is not computed.
    db::Query q(tr, QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
                                   "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                   "WHERE RF.RDB$RELATION_NAME = :T AND F.RDB$COMPUTED_BLR IS NULL "
                                   "ORDER BY RF.RDB$FIELD_POSITION"));
    // Firebird stores unquoted names in upper case, so the lookup has to use that form.
    q.bind(QStringLiteral("T"), table.toUpper());
    q.open();
    while (q.next())
        columns << q.value(0).toString();
    return columns;
}

qint64 copyRow(db::Transaction& tr, const RowCopy& copy, const QVariant& source)
{
    if (!db::isSafeIdentifier(copy.table) || !db::isSafeIdentifier(copy.key) ||
        !db::isSafeIdentifier(copy.generator))
        throw std::invalid_argument("row copy: not an identifier");
    const auto listed = [](const QStringList& names, const QString& column) {
        return names.contains(column, Qt::CaseInsensitive);
    };
    QStringList columns;
    // The key is skipped because the INSERT names it separately and gives it the new value.
    for (const QString& c : writableColumns(tr, copy.table))
        if (c.compare(copy.key, Qt::CaseInsensitive) != 0 && !listed(copy.leftOut, c) &&
            db::isSafeIdentifier(c))
            columns << c;
    // Generators do not roll back with the transaction, so an abandoned copy leaves a gap in the
    // keys.
    const qint64 key = db::nextGeneratorValue(tr, copy.generator);
    // One list serves both the INSERT and the SELECT, so each value lands in the column it came
    // from.
    const QString list = columns.join(QStringLiteral(", "));
    // The catalogue's names are the only text pasted into the statements; values are parameters.
    db::executeSql(tr,
                   QStringLiteral("INSERT INTO %1 (%2, %3) SELECT CAST(:NEW_KEY AS BIGINT), %3 FROM %1 "
                                  "WHERE %2 = :SOURCE_KEY")
                       .arg(copy.table, copy.key, list),
                   {{QStringLiteral("NEW_KEY"), key}, {QStringLiteral("SOURCE_KEY"), source}});
    updateRow(tr, copy.table, copy.key, key, copy.overrides);
    return key;
}

} // namespace vorta::documents
