#pragma once
// The closing and maintenance items of the tools menu, all for super-administrators only: "Exporter"
// and "Importer" (the tables of the open company database as SQL files), the clean-up of the stock
// movements, the re-costing of the exits and the opening stock from a workbook.
#include "closing/opening_stock_import.h"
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

// The workbook of an opening stock; empty when the user gave up.
using WorkbookChoice = std::function<QString()>;
// "Local" and "Impor": the opening stock of a workbook, into the depot the user picks, dated at the
// fiscal year's first day.
void openingStockCommand(const CommandContext& context, OpeningStockOrigin origin,
                         const WorkbookChoice& chooseWorkbook);

// Registers the six; their folder dialog is the program's own (a folder may be typed).
void registerClosingCommands(CommandTable& table, const CommandContext& context);

} // namespace vorta::closing::ui
