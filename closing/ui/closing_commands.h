#pragma once
// The closing and maintenance items of the tools menu, all for super-administrators only: the
// year-end closing, "Exporter" and "Importer" (the tables of the open company database as SQL files),
// the clean-up of the stock movements, the re-costing of the exits and the opening stock from a
// workbook.
#include "closing/opening_stock_import.h"
#include "core/commands/command_context.h"
#include "core/commands/commands.h"
#include "core/db/database.h"
#include "core/procedures/update_scripts.h"

#include <QDate>
#include <functional>

namespace vorta::closing::ui {

// The cut-off day of a partial closing, the dialog starting on `preset` (today); an invalid date when
// the user gave up.
using CutOffChoice = std::function<QDate(const QDate& preset)>;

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

// What the year-end closing needs of the open company file, which the main window knows.
struct YearClosingHooks
{
    // The open company file's ID_DOS, code and name.
    std::function<qint64()> companyId;
    std::function<procedures::CompanyIdentity()> company;
    // The connection of the company's database of a fiscal year ("2027"), the installation's account.
    std::function<db::ConnectionParams(const QString& fdbName)> yearDatabase;
    // The company panel's year list read again (the closing added a year to it).
    std::function<void()> yearsChanged;
    // The cut-off day of a partial closing.
    CutOffChoice chooseCutOff;
};

// "Cloture partielle": the open year purged up to the day chosen, after a confirmation, refused while
// another workstation works in it; the archived pages of the purged records leave the archive folder.
void partialClosingCommand(const CommandContext& context, const CutOffChoice& chooseDay);

// "Cloturer exercice": the open year closed into the next one, after the criteria dialog
// (TCRITERE_CLOTURE); the steps shown in a waiting box, a failure told in French. The open year stays
// open.
void closeYearCommand(const CommandContext& context, const YearClosingHooks& hooks);

// Registers the eight; their folder dialog is the program's own (a folder may be typed).
void registerClosingCommands(CommandTable& table, const CommandContext& context,
                             const YearClosingHooks& hooks = {});

} // namespace vorta::closing::ui
