#include "stock/ui/stock_commands.h"

namespace vorta::stock::ui {

void registerTransferCommands(CommandTable&, const StockCommandDeps&) {}

} // namespace vorta::stock::ui
