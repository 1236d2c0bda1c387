#pragma once
// The master-data commands of the main menu, registered in the command table: the lists of the
// "Tables" menu, those of the "Transport" menu and the staff list. Each follows the common pattern:
// the rights check of its table, the datasets its screen reads, the screen shown modally and freed,
// the datasets closed again.
#include "core/commands/command_context.h"
#include "core/commands/commands.h"
#include "masterdata/company_copy.h"

namespace vorta::registry {
class RegisterClient;
}

namespace vorta::masterdata::ui {

// Every field of `context` must be set: the screens get the rights of `context.rights` and are shown
// through `context.runModal`.
// What the lists reach of other subsystems: the company-file list choosing another company for the
// copies of third parties and articles (none: those entries are disabled), and the price list of
// the stock screens, shown modally over `ETAT_STOCK` as "Liste des prix" prepares it (none: the
// entry stays disabled).
struct MasterdataCommandHooks
{
    OtherCompanyChooser chooseOtherCompany;
    std::function<void()> showPriceList;
    registry::RegisterClient* registerClient = nullptr; // the third party screen's register lookup
};

void registerMasterdataCommands(CommandTable& table, const CommandContext& context,
                                const MasterdataCommandHooks& hooks = {});

} // namespace vorta::masterdata::ui
