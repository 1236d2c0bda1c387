/*
 * Runs a statement and copies its whole result into memory, so the report can read the rows after
 * the query is gone.
 */
#include "documents/printing/row_sources.h"

#include <QStringList>

namespace vorta::documents {

std::unique_ptr<report::MemoryDataSource> rowsOf(db::Transaction& tr, const QString& sql,
                                                 const QVariantMap& params)
{
    db::Query q(tr, sql);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        q.bind(it.key(), it.value());
    q.open();
    QStringList fields;
    for (const db::ColumnInfo& c : q.columns())
        fields << c.name;
    auto source = std::make_unique<report::MemoryDataSource>(fields);
    while (q.next()) {
        QVariantList row;
        // Values go in by position, in the same order as the field names collected above.
        for (int i = 0; i < fields.size(); ++i)
            row << q.value(i);
        source->appendRow(row);
    }
    return source;
}

} // namespace vorta::documents
