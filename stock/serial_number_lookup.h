#pragma once
// The trace of one serial number (the data module's `INFO_NUM_SERIE` over the procedure of the
// same name): the article, the purchase the unit came in with and the sale it went out with.
#include <QString>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}

namespace vorta::stock {

// The data module's `INFO_NUM_SERIE` (added on first use, closed): every column of the procedure
// for its parameter `N`.
data::Dataset& serialNumberInfo(TDM& dm);

// Reopens `INFO_NUM_SERIE` on `number`; false when no serial number is `number` (the dataset is
// then open and empty).
bool lookUpSerialNumber(TDM& dm, const QString& number);

} // namespace vorta::stock
