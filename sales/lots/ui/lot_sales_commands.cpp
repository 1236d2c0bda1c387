/*
 * Adds one command per lot sales kind to the command table. Each run makes its own stock guard,
 * gets the lot list from the data module, and passes both in a context to the shared sales list
 * runner with a factory for the lot screen.
 */
#include "sales/lots/ui/lot_sales_commands.h"

#include "core/dm/tdm.h"
#include "sales/lots/lot_sales.h"
#include "sales/lots/lot_stock.h"
#include "sales/lots/ui/liste_ventes_lot.h"

namespace vorta::sales::lots::ui {

sales::ui::SalesScreenContext lotSalesContext(sales::ui::SalesScreenContext context, data::Dataset& lotList,
                                              rules::StockGuard& guard)
{
    // Only addresses are stored, so the list and the guard must outlive every copy of the returned
    // context.
    context.lotList = &lotList;
    context.stockGuard = &guard;
    return context;
}

void registerLotSalesCommands(CommandTable& table, const sales::ui::SalesCommandDeps& deps)
{
    for (const documents::DocumentKind& kind : lotSalesKinds()) {
        Command c;
        c.name = kind.command;
        c.label = kind.menuCaption;
        c.check = CommandCheck::Screen;
        c.screen = kind.screenNumber.value_or(0);
        // Captured by copy, since the handler runs after this loop's references are gone.
        c.handler = [deps, kind] {
            const sales::ui::SalesScreenContext base = deps.context();
            TDM& dm = *base.dm;
            LotStockGuard guard(dm.TR_VORTA);
            data::Dataset& lots = lotList(dm);
            const sales::ui::SalesScreenContext context = lotSalesContext(base, lots, guard);
            sales::ui::runSalesList(
                context, deps.parent, kind, [&](const sales::ui::SalesScreenContext& c, Rights rights) {
                    return std::make_unique<TLISTE_VENTES_LOT>(c, kind.nature, rights, deps.parent);
                });
            // Closed after the runner returns, because the screen's context points at this
            // dataset.
            lots.close();
        };
        table.add(std::move(c));
    }
}

} // namespace vorta::sales::lots::ui
