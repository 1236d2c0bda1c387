#pragma once
// The print menus of the sales list, as data: the list screen builds its popup menus from these
// tables and runs each command through SalesPrinter. An entry whose layout the report project does
// not hold (or not yet: its family is written later) is shown disabled.
#include "core/report/report_project.h"
#include "sales/printing/print_command.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vorta::sales {

// What the list does itself for an entry that prints no layout.
enum class ListAction {
    None,
    ExcelExport,       // "Vers Excel": the grid to a workbook
    WeightsAndVolumes, // "Infos Poids et Volumes": total weight and volume of the current document
    VatRecap,          // "Recap ventes par taux tva": turnover and VAT per rate of the period
    DepotVatRecap,     // "Recap ventes par taux tva / dépôt": the same for the current document's depot
    PrintGrid,         // "Imprimer la selection": the documents grid under the company's identity
};

struct PrintMenuEntry
{
    enum Kind {
        Command, // prints `command.layout` to `destination`
        Submenu, // holds `entries`
        Separator,
        Action, // runs `action` of the list
        Inert,  // shown, does nothing ("Feuille d'imputation")
    };
    Kind kind = Command;
    QString caption;
    QString handler; // the list's handler, where it has a name of its own
    PrintDestination destination = PrintDestination::Preview;
    PrintCommand command;
    ListAction action = ListAction::None;
    bool superAdminOnly = false; // shown only to a super-administrator
    QList<PrintMenuEntry> entries;
};

// The entries every list's menu is built of; each menu adds its own print commands.
namespace menu_entries {
PrintMenuEntry submenu(const QString& caption, const QList<PrintMenuEntry>& entries = {});
PrintMenuEntry separator();
PrintMenuEntry inert(const QString& caption); // "Feuille d'imputation"
PrintMenuEntry action(const QString& caption, ListAction what, const QString& handler = {});
} // namespace menu_entries

struct PrintMenu
{
    QString name; // the popup menu ("AdvPopupMenu1" ...), empty for an immediate print
    // The pick-up notes have no menu: the button previews `entries.first()` at once.
    bool immediate = false;
    QList<PrintMenuEntry> entries;
};

// The print menu of a sales list of `kind` (NATURE_SORTIE): 1 invoices, 2 delivery notes and 3
// counter sales (one menu), 5 credit notes, 6 cession invoices, 7 customer returns, 10 pick-up
// notes (immediate). Empty for the kinds without a sales list (4, 8, 9) and unknown kinds.
std::optional<PrintMenu> printMenu(int kind);

// A command is enabled when its layout is in the project; a submenu when one of its entries is;
// actions and inert entries always; separators never.
bool isEnabled(const PrintMenuEntry& entry, const report::ReportProject& project);

// The entry reached by `path` of captions from the menu's top ("Selection vers PDF", "Model 01",
// "Model 01"), or null.
const PrintMenuEntry* findEntry(const PrintMenu& menu, const QStringList& path);

} // namespace vorta::sales
