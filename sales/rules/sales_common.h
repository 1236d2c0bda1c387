#pragma once
// Helpers shared by the sales line and header rules and by the sales services above them (not part
// of the library's interface), and the queries of the sales documents that several layers open.
#include "core/dataset/dataset.h"
#include "documents/document_data.h"
#include "sales/rules/sales_rules.h"

#include <QStringList>

namespace vorta::rules {

// The data module's `PIED_VENTE`, a document's footer per VAT rate (parameter `Entet` = ID_ENT_SORT
// of the header): `TAUX` (the lines' VAT rate), `HT_AV` (sum of HT_AVANT_REMISE), `REMISE` (sum of
// REMISES), `HT`, `TVA`, `TCC` (sums of HT, TVA, TTC), rates ascending. Added to the module on the
// first call; a module that already holds it keeps its own. A rate whose lines have NULL amounts
// gives NULL sums.
data::Dataset& PIED_VENTE(TDM& dm);

} // namespace vorta::rules

namespace vorta::rules::detail {

using QuietMark = data::QuietScope;

// The current row's value of a column (NULL when the dataset is closed, empty or lacks the
// column), as every document family reads it.
using documents::currentValue;
using documents::hasCurrentRow;

// Adds a read-only query to the data module unless another part of the program already did.
data::Dataset& ensureQuery(TDM& dm, const QString& name, const QStringList& lines);

// Deletes every row the (open) dataset returns, through the dataset so its own rules run.
void deleteAllRows(data::Dataset& d);

// Closes, sets the parameter and opens again.
void reopenWith(data::Dataset& d, const QString& param, const QVariant& value);

QString userNameOf(const SalesRulesDeps& deps);
QDate todayOf(const SalesRulesDeps& deps);

// An integer setting of the open settings row (`PARAMETRES`), 0 when unset.
qint64 setting(TDM& dm, const QString& column);

// Every change of `column` of `d` runs `handler` of `rules`.
template <class Rules>
void onFieldChange(data::Dataset& d, const char* column, Rules* rules, void (Rules::*handler)())
{
    d.defineField(QLatin1String(column)).onChange.add([rules, handler](data::Field&) {
        (rules->*handler)();
    });
}

// The totals chain of a header that bears a discount pair, stamp duty and other taxes (the sales
// and proforma headers alike): TOTAL_FACTURE from TOTAL_TTC, AUTRES_TAXES, TIMBRE and REMISE.
void setNetToPay(data::Dataset& header);
// A new TAUX_REMISE gives REMISE (unless REMISE's own change is running), then the net to pay.
void discountRateChanged(data::Dataset& header);
// A new REMISE gives TAUX_REMISE (unless TAUX_REMISE's own change is running, or the total leaves
// no rate), then the net to pay.
void discountChanged(data::Dataset& header);

} // namespace vorta::rules::detail
