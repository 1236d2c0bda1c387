#pragma once
// The lot sales commands of the "Ventes" menu ("Ventes par lots" > "Factures de ventes", "Bons de
// livraisons"): each checks OUVRIR on its rights row (16, 17), opens what the sales list of its
// kind opens and shows TLISTE_VENTES_LOT on a context whose lines pick from the lot list and are
// tested by a lot guard on the company transaction.
#include "core/commands/commands.h"
#include "sales/ui/sales_commands.h"

namespace vorta::sales::lots::ui {

void registerLotSalesCommands(CommandTable& table, const sales::ui::SalesCommandDeps& deps);

// The context of the lot screens made from the sales screens' one: `lotList` and `guard` in place.
sales::ui::SalesScreenContext lotSalesContext(sales::ui::SalesScreenContext context, data::Dataset& lotList,
                                              rules::StockGuard& guard);

} // namespace vorta::sales::lots::ui
