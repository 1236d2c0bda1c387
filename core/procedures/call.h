#pragma once
// Small helpers shared by the procedure callers: one-row results read by column name, amounts that
// come back empty read as zero.
#include "core/db/database.h"
#include "core/money/money.h"

#include <optional>

namespace vorta::procedures::detail {

// The first row of `sql` (a SELECT over a selectable procedure), or an empty vector when there is none.
std::vector<QVariant> firstRow(db::Transaction& tr, const QString& sql, const QVariantMap& params = {});

// A NUMERIC value as Money; null (or no row) gives zero.
Money moneyOr0(const QVariant& v);
// An integer value; null gives `fallback`.
qint64 intOr(const QVariant& v, qint64 fallback);
std::optional<QDate> optionalDate(const QVariant& v);
std::optional<QString> optionalText(const QVariant& v);

// A date parameter: an invalid QDate would travel as NULL and silently empty every sum, so it is refused.
QVariant dateParam(const QDate& d, const char* what);
QVariant momentParam(const QDateTime& d, const char* what);

} // namespace vorta::procedures::detail
