#pragma once
// The register and tax-id items of the tools menu (they open without a rights check).
#include "core/commands/command_context.h"
#include "core/commands/commands.h"

namespace vorta::registry::ui {

void registerRegistryCommands(CommandTable& table, const CommandContext& context);

} // namespace vorta::registry::ui
