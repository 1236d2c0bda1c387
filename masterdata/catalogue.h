#pragma once
// The customers' price catalogues: the price a catalogue gives an article, and the copy of another
// customer's catalogue into the current customer's.
#include "core/common/user_interaction.h"
#include "core/db/database.h"
#include "core/money/money.h"

#include <QVariant>
#include <optional>

#include <functional>

namespace vorta {
class TDM;
}

namespace vorta::masterdata {

// Remembers the current customer of `CLIENTS`, deletes its catalogue rows, lets the user move
// `CLIENTS` to the customer to copy from (`pickSource`, the pick list shown modally), inserts for
// the remembered customer one row per source row with the same article and price, then asks
// "Confirmer l'imporation du catalogue...?": Yes commits the transaction `CATALOGUE` runs on, keeping
// the context; No undoes the copy alone (the deletion too), back to a savepoint taken before it.
// Ends on the remembered customer with `CATALOGUE` reopened for it. Does nothing without a current
// customer.
void importCatalogue(TDM& dm, UserInteraction& ui, const std::function<void()>& pickSource);

// The price of `article` in the catalogue of `customer` (its first row), when the catalogue holds it;
// empty for a NULL customer.
std::optional<Money> cataloguePrice(db::Transaction& tr, const QVariant& customer, const QVariant& article);

inline constexpr auto kConfirmCatalogueImport = "Confirmer l'imporation du catalogue...?";

} // namespace vorta::masterdata
