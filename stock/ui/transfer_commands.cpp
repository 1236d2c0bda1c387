/*
 * Puts the transfer list in the command table: at each run the handler asks for a new screen
 * context and gives the list runner the datasets, the schema and a factory that makes the screen.
 */
#include "stock/ui/stock_commands.h"

#include "core/dm/tdm.h"
#include "stock/transfer_schema.h"
#include "stock/ui/liste_transfert.h"
#include "ui_common/list_command.h"

namespace vorta::stock::ui {

namespace {

void runTransferList(const StockCommandDeps& deps)
{
    const StockScreenContext context = deps.context();
    widgets::ListCommand command;
    command.datasets = {QStringLiteral("MAGAZINS"), QStringLiteral("ARTICLES")};
    command.schema = &transferSchema();
    command.make = [&](Rights) { return std::make_unique<TLISTE_TRANSFERT>(context, deps.parent); };
    widgets::runListCommand(context, command);
}

} // namespace

void registerTransferCommands(CommandTable& table, const StockCommandDeps& deps)
{
    Command c;
    c.name = QStringLiteral("Bonsdetransfert1Click");
    c.label = QStringLiteral("Bons de transfert");
    c.check = CommandCheck::None;
    // The handler keeps its own copy of deps, since it can run after this function has returned.
    c.handler = [deps] { runTransferList(deps); };
    table.add(std::move(c));
}

} // namespace vorta::stock::ui
