#pragma once
// The commands of the "Stock" menu: the opening inventory, the kinds of other entries and exits,
// the other-entry and other-exit lists, the transfers, and the serial-number, location and quality
// screens, registered in the main window's command table.
#include "core/commands/commands.h"
#include "stock/ui/stock_screens.h"

#include <functional>

class QWidget;

namespace vorta::stock::ui {

// What the commands are given: the screens' context as it stands when a command runs (the login and
// the open company file come after the registration), and the window the screens belong to.
struct StockCommandDeps
{
    std::function<StockScreenContext()> context;
    QWidget* parent = nullptr;
};

void registerStockCommands(CommandTable& table, const StockCommandDeps& deps);

// Each area of the menu registers its own commands.
void registerTransferCommands(CommandTable& table, const StockCommandDeps& deps);
void registerOtherMovementCommands(CommandTable& table, const StockCommandDeps& deps);
void registerInventoryCommands(CommandTable& table, const StockCommandDeps& deps);
void registerStockLookupCommands(CommandTable& table, const StockCommandDeps& deps);
void registerStockReportCommands(CommandTable& table, const StockCommandDeps& deps);
void registerStockAnalysisCommands(CommandTable& table, const StockCommandDeps& deps);

} // namespace vorta::stock::ui
