/*
 * Runs a query bound on ID and copies its first row into memory under the query's own column
 * names, so a layout can read it after the query is gone.
 */
#include "sales/printing/one_row_source.h"

#include <QStringList>

namespace vorta::sales {

report::MemoryDataSource oneRow(db::Transaction& tr, const QString& sql, const QVariant& key)
{
    db::Query q(tr, sql);
    q.bind(QStringLiteral("ID"), key);
    q.open();
    QStringList names;
    for (const db::ColumnInfo& c : q.columns())
        names << c.name;
    report::MemoryDataSource out(names);
    if (q.next()) {
        QVariantList row;
        for (int i = 0; i < int(names.size()); ++i)
            row << q.value(i);
        out.appendRow(row);
    }
    return out;
}

} // namespace vorta::sales
