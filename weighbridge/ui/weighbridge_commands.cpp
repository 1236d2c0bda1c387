/*
 * Registers a single menu command whose handler keeps its own copy of the dependencies and asks
 * for the screen context at each click, not at registration.
 */
#include "weighbridge/ui/weighbridge_commands.h"

#include "weighbridge/ui/bulletin_pesees_frm.h"

namespace vorta::weighbridge::ui {

void registerWeighbridgeCommands(CommandTable& table, const WeighbridgeCommandDeps& deps)
{
    Command c;
    c.name = QStringLiteral("Bacule1Click");
    c.label = QStringLiteral("Bulletins de pesées");
    c.check = CommandCheck::None;
    c.handler = [deps] { showTicketRegister(deps.context(), deps.parent); };
    table.add(std::move(c));
}

} // namespace vorta::weighbridge::ui
