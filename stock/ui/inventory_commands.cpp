/*
 * Registers the command that opens the opening-inventory screen, with its rights checked for
 * screen 37; the handler opens the inventory datasets, shows the screen, and closes them again
 * even when the screen throws.
 */
#include "stock/ui/stock_commands.h"

#include "core/commands/rights.h"
#include "core/dm/tdm.h"
#include "stock/opening_inventory.h"
#include "stock/ui/inventaire.h"

namespace vorta::stock::ui {

namespace {

constexpr int kInventoryScreen = 37;

void runOpeningInventory(const StockCommandDeps& deps)
{
    const StockScreenContext context = deps.context();
    TDM& dm = *context.dm;
    openInventoryDatasets(dm);
    try {
        // The context's own rights lookup wins when it is set; rightsOf is the fallback.
        const Rights rights =
            context.rights ? context.rights(kInventoryScreen) : rightsOf(dm, kInventoryScreen);
        TINVENTAIRE screen(context, rights, deps.parent);
        widgets::showThrough(context, screen);
    } catch (...) {
        // The screen is a local of the try block, so it is already destroyed when either close
        // runs.
        closeInventoryDatasets(dm);
        throw;
    }
    closeInventoryDatasets(dm);
}

} // namespace

void registerInventoryCommands(CommandTable& table, const StockCommandDeps& deps)
{
    Command c;
    c.name = QStringLiteral("Inventaire1Click");
    c.label = QStringLiteral("Stock début d'exercice");
    c.check = CommandCheck::Screen;
    c.screen = kInventoryScreen;
    c.handler = [deps] { runOpeningInventory(deps); };
    table.add(std::move(c));
}

} // namespace vorta::stock::ui
