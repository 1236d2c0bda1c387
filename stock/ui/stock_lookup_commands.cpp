#include "stock/ui/stock_commands.h"

namespace vorta::stock::ui {

void registerStockLookupCommands(CommandTable&, const StockCommandDeps&) {}

} // namespace vorta::stock::ui
