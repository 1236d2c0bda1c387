#include "stock/ui/stock_commands.h"

#include "core/dm/tdm.h"
#include "stock/ui/liste_transfert.h"
#include "ui_common/list_command.h"

namespace vorta::stock::ui {

namespace {

void runTransferList(const StockCommandDeps& deps)
{
    const StockScreenContext context = deps.context();
    widgets::ListCommand command;
    command.datasets = {QStringLiteral("MAGAZINS"), QStringLiteral("ARTICLES")};
    command.prepare = [](TDM& d, const Period& period) {
        data::Dataset& headers = d.ds(QStringLiteral("ENTET_TRANSFERT"));
        headers.close();
        headers.setParam(QStringLiteral("DU"), period.du);
        headers.setParam(QStringLiteral("AU"), period.au);
        headers.open();
    };
    command.make = [&](Rights) { return std::make_unique<TLISTE_TRANSFERT>(context, deps.parent); };
    command.cleanup = [](TDM& d) { d.ds(QStringLiteral("ENTET_TRANSFERT")).close(); };
    widgets::runListCommand(context, command);
}

} // namespace

void registerTransferCommands(CommandTable& table, const StockCommandDeps& deps)
{
    Command c;
    c.name = QStringLiteral("Bonsdetransfert1Click");
    c.label = QStringLiteral("Bons de transfert");
    c.check = CommandCheck::None;
    c.handler = [deps] { runTransferList(deps); };
    table.add(std::move(c));
}

} // namespace vorta::stock::ui
