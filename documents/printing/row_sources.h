#pragma once
// Rows read once for a print: a statement's result as a data source of the report runner.
#include "core/db/database.h"
#include "core/report/data_source.h"

#include <QString>
#include <QVariantMap>
#include <memory>

namespace vorta::documents {

// Every row of `sql` with `params` bound by name, its columns as fields, in the statement's order.
std::unique_ptr<report::MemoryDataSource> rowsOf(db::Transaction& tr, const QString& sql,
                                                 const QVariantMap& params = {});

} // namespace vorta::documents
