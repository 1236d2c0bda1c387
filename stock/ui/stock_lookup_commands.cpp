// The serial-number lookup of the "Outils" menu, the storage locations and the product qualities of
// the "Tables" menu.
#include "core/dm/tdm.h"
#include "stock/ui/info_num_serie.h"
#include "stock/ui/stock_commands.h"

namespace vorta::stock::ui {

namespace {

// Products' screen number: it governs the qualities too.
constexpr int kProductsScreen = 7;

// A list made by `make` over the shared dataset `dataset`, opened for it when closed and closed
// afterwards.
void showList(const StockCommandDeps& deps, widgets::ScreenContext::ScreenMaker StockScreenContext::*make,
              const QString& dataset, Rights rights)
{
    // The show callback borrows this context, the maker and the rights by reference, so the
    // command must not outlive this call.
    const StockScreenContext context = deps.context();
    // An area whose maker is not set gives a command that does nothing, as does a context without
    // a data module or user interaction.
    if (!(context.*make) || !context.dm || !context.ui)
        return;
    ScreenCommand command;
    command.datasets = {dataset};
    command.show = [&](const Period&) {
        std::unique_ptr<widgets::Screen> screen = (context.*make)(context, rights, deps.parent);
        // A maker may return null; leaving here ends the show callback alone, not the command
        // around it.
        if (!screen)
            return;
        screen->setModalRunner(context.run);
        screen->setRightsLookup(context.rights);
        widgets::showThrough(context, *screen);
    };
    runScreenCommand(*context.dm, command);
}

} // namespace

void registerStockLookupCommands(CommandTable& table, const StockCommandDeps& deps)
{
    // The lambdas take deps by value because they stay in the table after this function has
    // returned, when a reference would dangle.
    table.add(Command{QStringLiteral("VrifierNumrodesrie1Click"),
                      QStringLiteral("Vérifier Numéro de série"),
                      CommandCheck::None,
                      0,
                      {},
                      [deps] {
                          const StockScreenContext context = deps.context();
                          if (!context.dm || !context.ui)
                              return;
                          // No shared dataset is named for this screen, so it is built directly
                          // instead of going through showList.
                          TINFO_NUM_SERIE screen(*context.dm, *context.ui, deps.parent);
                          screen.setModalRunner(context.run);
                          widgets::showThrough(context, screen);
                      }});
    table.add(Command{QStringLiteral("Emplacements1Click"),
                      QStringLiteral("Emplacements"),
                      CommandCheck::None,
                      0,
                      {},
                      [deps] {
                          showList(deps, &StockScreenContext::locationsScreen, QStringLiteral("EMPLACEMENTS"),
                                   Rights::all());
                      }});
    table.add(
        Command{QStringLiteral("Qualits1Click"),
                QStringLiteral("Qualités"),
                CommandCheck::Screen,
                kProductsScreen,
                {},
                [deps] {
                    // The rights are looked up on each run, so they belong to whoever is logged in
                    // by then. Without a lookup the screen gets full rights. showList asks for the
                    // context again by itself.
                    const StockScreenContext context = deps.context();
                    const Rights rights = context.rights ? context.rights(kProductsScreen) : Rights::all();
                    showList(deps, &StockScreenContext::qualitiesScreen, QStringLiteral("QUALITES"), rights);
                }});
}

} // namespace vorta::stock::ui
