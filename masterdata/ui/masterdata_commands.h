#pragma once
// The master-data commands of the main menu, registered in the command table: the lists of the
// "Tables" menu, those of the "Transport" menu and the staff list. Each follows the common pattern:
// the rights check of its table, the datasets its screen reads, the screen shown modally and freed,
// the datasets closed again.
#include "core/commands/command_context.h"
#include "core/commands/commands.h"

namespace vorta::masterdata::ui {

// Every field of `context` must be set: the screens get the rights of `context.rights` and are shown
// through `context.runModal`.
void registerMasterdataCommands(CommandTable& table, const CommandContext& context);

} // namespace vorta::masterdata::ui
