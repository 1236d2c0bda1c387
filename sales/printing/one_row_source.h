#pragma once
// A row a layout reads beside the document's own datasets (its customer, depot, payment mode).
#include "core/db/database.h"
#include "core/report/data_source.h"

#include <QString>
#include <QVariant>

namespace vorta::sales {

// The first row of a one-row query (`sql` with the parameter `ID` = `key`), as a source a layout
// reads where it stands; no row when the key is NULL or matches nothing, so that every field prints
// empty.
report::MemoryDataSource oneRow(db::Transaction& tr, const QString& sql, const QVariant& key);

} // namespace vorta::sales
