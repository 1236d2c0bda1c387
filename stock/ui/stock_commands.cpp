/*
 * Fills the Stock menu's part of the command table by passing the same table and dependencies to
 * each area's registration function in turn.
 */
#include "stock/ui/stock_commands.h"

namespace vorta::stock::ui {

void registerStockCommands(CommandTable& table, const StockCommandDeps& deps)
{
    registerTransferCommands(table, deps);
    registerOtherMovementCommands(table, deps);
    registerInventoryCommands(table, deps);
    registerStockLookupCommands(table, deps);
    registerStockReportCommands(table, deps);
    registerStockAnalysisCommands(table, deps);
}

} // namespace vorta::stock::ui
