#pragma once
// The field rules of the entry documents on the data module's datasets (`ENTET_ENTREES`, `ENTREES`):
// the defaults of a new header and of a new line, the copy of the header into its lines, the line
// amounts derived from the unit cost, the article's last purchase price and the lines deleted with
// their header. The other entries of the stock menu are written through them.
#include "core/common/clock.h"
#include "core/money/money.h"

#include <QString>
#include <functional>

namespace vorta {
class TDM;
}

namespace vorta::stock {

// What one entry line derives from its unit cost before discount (P_U_DA_AV_REM), its discount rate
// (TAUX_REMISE), its quantity, transport and other costs and its VAT rate. `net` (P_U_DA) is the cost
// less the discount, rounded to cents; HT = net x quantity and HT_AVANT_REMISE = cost x quantity
// rounded to cents; COUT_DINARS = HT + transport + others; COUT_ACHAT, the unit cost stock uses, is
// COUT_DINARS / quantity rounded to cents (0 for a quantity of 0); TVA = HT x rate / 100, rounded;
// TTC = HT + TVA.
struct EntryLineAmounts
{
    Money net, htBeforeDiscount, ht, value, unitCost, vat, ttc;
};
EntryLineAmounts entryLineAmounts(Money cost, Money discountRate, double quantity, Money transport,
                                  Money others, Money vatRate);

struct EntryRulesDeps
{
    const Clock* clock = nullptr;      // "today" of a header without an earlier one of its kind
    std::function<QString()> userName; // written to UTILISATEUR
};

void installEntryDocumentRules(TDM& dm, const EntryRulesDeps& deps);

} // namespace vorta::stock
