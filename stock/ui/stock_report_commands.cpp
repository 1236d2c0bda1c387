// The stock reports of the "Stock" menu: the stock status at a date, of every depot or of one, and the
// stock balances over a period. None checks a right. Each opens the depots, computes its list in the
// company's costing mode (the dataset of TDM or of TDM_REF_ENTREE) and closes what it opened afterwards.
#include "core/commands/commands.h"
#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "stock/ui/stock_commands.h"
#include "stock/ui/stock_report_screens.h"

namespace vorta::stock::ui {

namespace {

template <typename MakeScreen> void runReport(const StockCommandDeps& deps, MakeScreen make)
{
    const StockScreenContext context = deps.context();
    if (!context.dm || !context.ui)
        return;
    TDM& dm = *context.dm;
    ensureStockReportQueries(dm, context.dmRef);
    ScreenCommand command;
    command.datasets = {QStringLiteral("MAGAZINS")};
    data::Dataset* shown = nullptr;
    command.show = [&](const Period& period) {
        std::unique_ptr<StockReportScreen> screen = make(context, period, deps.parent);
        shown = &screen->list();
        widgets::showThrough(context, *screen);
    };
    command.cleanup = [&](TDM&) {
        if (shown)
            shown->close();
    };
    runScreenCommand(dm, command);
}

// The status date the screens open on: today, or the open year's nearest day when today lies outside it.
QDate statusDate(const StockScreenContext& c)
{
    return proposedDate(*c.dm, c.clock ? c.clock->today() : QDate::currentDate());
}

} // namespace

void registerStockReportCommands(CommandTable& table, const StockCommandDeps& deps)
{
    table.add(Command{QStringLiteral("Etatdestok1Click"),
                      QStringLiteral("Etat de stok"),
                      CommandCheck::None,
                      0,
                      {},
                      [deps] {
                          runReport(deps, [](const StockScreenContext& c, const Period&, QWidget* parent) {
                              auto s = std::make_unique<TETAT_STOCK>(c, parent);
                              s->D->setDate(statusDate(c));
                              s->list().setSqlLine(1, filterLine(StockReport::Status, s->mode(), true));
                              s->reload();
                              return std::unique_ptr<StockReportScreen>(std::move(s));
                          });
                      }});
    table.add(Command{QStringLiteral("Etatdestokpardpt1Click"),
                      QStringLiteral("Etat de stok par dépôt"),
                      CommandCheck::None,
                      0,
                      {},
                      [deps] {
                          runReport(deps, [](const StockScreenContext& c, const Period&, QWidget* parent) {
                              auto s = std::make_unique<TETAT_STOCK_DEPOT>(c, parent);
                              s->D->setDate(statusDate(c));
                              // The screen lists its first depot when it is shown.
                              s->list().setSqlLine(1, filterLine(StockReport::DepotStatus, s->mode(), true));
                              return std::unique_ptr<StockReportScreen>(std::move(s));
                          });
                      }});
    for (const bool oneDepot : {false, true}) {
        table.add(Command{
            oneDepot ? QStringLiteral("Balancedesstockpardpot1Click")
                     : QStringLiteral("Balancedesstocks1Click"),
            oneDepot ? QStringLiteral("Balance des stock par dépot") : QStringLiteral("Balance des stocks"),
            CommandCheck::None,
            0,
            {},
            [deps, oneDepot] {
                runReport(deps,
                          [oneDepot](const StockScreenContext& c, const Period& period, QWidget* parent) {
                              // By average cost the period is asked first, on the fiscal year; by
                              // entry reference the balance runs over the fiscal year.
                              QDate from = period.du, to = period.au;
                              if (c.askPeriod && (costingMode(*c.dm) == CostingMode::AverageCost || !c.dmRef))
                                  c.askPeriod(from, to, parent);
                              auto s = std::make_unique<TBALANCE_STOCK>(c, oneDepot, parent);
                              s->DU->setDate(from);
                              s->AU->setDate(to);
                              s->list().setSqlLine(1, filterLine(s->report(), s->mode(), true));
                              s->BitBtn1Click();
                              return std::unique_ptr<StockReportScreen>(std::move(s));
                          });
            }});
    }
}

} // namespace vorta::stock::ui
