#pragma once
// The cross-tab and workbook commands of "Etats" > "Ventes": "Sorties clients produits" (and its
// values), "Etat des ventes par clients / familles de produits", "Etat des ventes en exonération"
// and "Etat des ventes par produit cumulé". None checks a screen number.
#include "sales/ui/sales_commands.h"

namespace vorta::sales::ui {

void registerPivotCommands(CommandTable& table, const SalesCommandDeps& deps);

} // namespace vorta::sales::ui
