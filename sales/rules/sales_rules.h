#pragma once
// The field rules of the sales documents on the data module's datasets: the lines (`SORTIES`) and
// the headers (`ENTET_SORTIES`, `ENTET_AVOIR_VENTE`). Installing them sets the fields' change rules
// and the datasets' events; from then on every assignment of a field recomputes what follows from
// it, whoever makes it (a screen, an import, another rule).
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/money/money.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}

namespace vorta::rules {

class StockGuard;

struct SalesRulesDeps
{
    const Clock* clock = nullptr;      // "today" of a new document (system clock when null)
    std::function<QString()> userName; // the logged-in user's name, written to UTILISATEUR
    StockGuard* stockGuard = nullptr;  // null: exit lines are posted untested
    UserInteraction* ui = nullptr;     // shows the stock guard's own message
    // The last document date of a kind (MAX_DATE_SORTIES); empty for an empty series. When not set,
    // the highest DATE_PIECE of the exit headers of that kind is read.
    std::function<std::optional<QDate>(std::optional<int> kind)> lastDateOfKind;
};

// Line rules of `SORTIES`: amounts, weights, cartons and pallets on every change; defaults of a new
// line; checks and copies before post (refusals raise data::ValidationError with the French
// message, the line stays in edit mode and nothing is written); footer refresh after post and
// delete; serial numbers and packaging rows removed with a line. Adds the companion queries
// `SELECT_PRODUIT`, `PIED_VENTE` and `SUM_VENTES_COMPTOIRE` to the data module when absent.
void installSalesLineRules(TDM& dm, const SalesRulesDeps& deps);

// Header rules of `ENTET_SORTIES`: defaults and issuer identity of a new document, totals chain
// (franchise, stamp duty, discount both ways, net to pay, balance gap, transport), copies of header
// values into the stored lines, delete cascade (lines, then release of the invoiced delivery notes),
// and `ENTET_AVOIR_VENTE`'s line clean-up. Adds `SUM_CONSOMMATION`, `SELECT_TIERS` and the
// VAT-exempt sales statement `PRODUIT_FRANCHISE` (parameters `du`, `au`) when absent.
void installSalesHeaderRules(TDM& dm, const SalesRulesDeps& deps);

// The VAT totals of the sales header being edited, from its lines' amount before tax `ht` and VAT
// `vat`: under franchise (IS_FRANCHISE other than 0) TOTAL_TVA 0, TOTAL_TTC = `ht` and FRANCHISE the
// VAT waived, negated (what the franchise invoices print); otherwise TOTAL_TVA `vat`, TOTAL_TTC =
// `ht` + `vat` and FRANCHISE 0. The TOTAL_TTC rule brings the other taxes, stamp duty and net along.
void writeVatTotals(data::Dataset& header, Money ht, Money vat);

} // namespace vorta::rules
