#pragma once
// Helpers shared by the sales services (not part of the library's interface).
#include "core/dataset/dataset.h"
#include "core/money/money.h"
#include "documents/document_data.h"
#include "sales/rules/sales_common.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace vorta {
class TDM;
}

namespace vorta::sales::detail {

// The document layer's helpers, as the sales services and screens name them.
using documents::companySwitch;
using documents::currentValue;
using documents::failureMessage;
using documents::fiscalYearEnd;
using documents::fiscalYearStart;
using documents::hasCurrentRow;
using documents::opened;
using documents::setQuietly;
// Adds a read-only query to the data module unless another part of the program already did (the
// rules' own, so that both layers define their queries one way).
using rules::detail::ensureQuery;

// Closes and reopens the header list, then goes back to the sales document `id` (the first row when
// it is no longer listed).
void reloadKeepingDocument(data::Dataset& headers, const QVariant& id);

// The issuer identity of a document is its depot's: address, register, article, tax id and commune
// of the current row of `depots` go into the header being edited.
void copyDepotIdentity(data::Dataset& header, const data::Dataset& depots);

// Sums of a document's stored lines, and writing them into the header being edited (the header
// goes into edit mode when it is browsing).
struct LineTotals
{
    Money beforeDiscount, ht, vat, otherTaxes;
};
LineTotals storedLineTotals(db::Transaction& tr, const QVariant& document);
void writeHeaderTotals(data::Dataset& header, const LineTotals& t);

// The next number of kind `kind` in every depot, into the data module's per-depot table that the
// depot box of the entry screen reads when numbering per depot.
void fillDepotNumbers(TDM& dm, int kind);

} // namespace vorta::sales::detail
