#pragma once
// The field rules of the proformas (`ENTET_PROFORMA` over PROFORMA, `LIGNES_PROFORMA`) and of the
// customer orders (`ENTET_BC_C`, `LIGNES_BC_C` over BC_C) on the data module's datasets. Once
// installed, every assignment of a line's article, quantity, price, amount or VAT rate recomputes
// the line, and every change of a header total, discount or stamp duty recomputes the others and
// the total to pay, whoever makes it (a screen, a test, another rule).
#include "core/money/money.h"

#include <optional>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}

namespace vorta::rules {

// ---- the arithmetic, as pure functions
// The unit price an article gives a line that already holds `price`: with a margin rate,
// price + price x rate / 100 rounded to cents; else with a margin amount, price + margin; else the
// article's sale price. A rate or margin of 0 counts as none.
Money proformaArticlePrice(Money price, std::optional<Money> marginRate, std::optional<Money> marginAmount,
                           Money salePrice);
// The VAT of a customer-order line: amount x rate / 100, four decimals, not rounded to cents.
Money orderLineVat(Money amountBeforeTax, Money ratePercent);

// Installs the rules, and adds the companion queries when absent: `PIED_PROFORMA` (per VAT rate of
// one proforma's lines: TAUX, HT, TVA, TCC; parameter ID_PROF), `SUM_PROFORMA` (its lines' other
// taxes, AUTRES_TAXES; parameter ID_PROF) and `PIED_BC_C` (the same footer of one customer order;
// parameter Entet).
void installProformaRules(TDM& dm);

// The data module's companion queries (added on first use).
data::Dataset& PIED_PROFORMA(TDM& dm);
data::Dataset& PIED_BC_C(TDM& dm);

} // namespace vorta::rules
