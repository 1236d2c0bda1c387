#pragma once
// The closing and maintenance items of the tools menu, all for super-administrators only: "Exporter"
// and "Importer" (the tables of the open company database as SQL files), the clean-up of the stock
// movements and the re-costing of the exits.
#include "core/commands/command_context.h"
#include "core/commands/commands.h"

#include <functional>

namespace vorta::closing::ui {

// Asks for the folder of the SQL files; empty when the user gave up. `forWriting`: a folder not yet
// there may be typed (the command asks before creating it).
using FolderChoice = std::function<QString(bool forWriting)>;

// "Exporter": every table of the open company database into the chosen folder.
void exportTablesCommand(const CommandContext& context, const FolderChoice& chooseFolder);
// "Importer": the files of the chosen folder into the open company database, after a confirmation.
void importTablesCommand(const CommandContext& context, const FolderChoice& chooseFolder);

// "Recalculer les mouvements des stocks": the orphan movements deleted, after a confirmation.
void cleanUpStockCommand(const CommandContext& context);
// "Recalculer PAMP et consommations": the re-costing the company's switches call for, after a confirmation.
void recalculateCostsCommand(const CommandContext& context);

// Registers the four; their folder dialog is the program's own (a folder may be typed).
void registerClosingCommands(CommandTable& table, const CommandContext& context);

} // namespace vorta::closing::ui
