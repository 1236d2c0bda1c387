#pragma once
// The sales reports of the "Etats" menu: the analysis screens (sales by article, monthly sales by
// payment mode, by wilaya, customers by turnover band, rotation, turnover per customer and article,
// the lists of the period, the alcohol journal, the quantities per customer, the wholesale sales),
// the customer-order list, and the prints run after the period dialog (recap, sales by article,
// by depot, by family). Every report reads the open fiscal year's sales documents and writes nothing.
#include "core/commands/commands.h"
#include "sales/ui/sales_commands.h"

namespace vorta::sales::ui {

// Registers the commands in `table`; each prepares its dataset, shows its screen or runs its
// layout, and closes what it opened afterwards.
void registerSalesAnalysisCommands(CommandTable& table, const SalesCommandDeps& deps);

} // namespace vorta::sales::ui
