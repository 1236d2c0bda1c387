#pragma once
// "Factures Proforma" of the "Ventes" menu (Proformas1Click), registered in the main window's
// command table behind the rights row 15.
#include "core/commands/commands.h"
#include "sales/proformas/ui/proforma_screens.h"

#include <functional>

class QWidget;

namespace vorta::sales::ui {

struct ProformaCommandDeps
{
    // The screens' context as it stands when the command runs.
    std::function<ProformaScreenContext()> context;
    QWidget* parent = nullptr;
};

// Opens the references of the entry screen's lookups, every dated proforma and the customers,
// shows TLISTE_PROFORMA over the fiscal year, and closes what it opened when the list closes.
void registerProformaCommands(CommandTable& table, const ProformaCommandDeps& deps);

} // namespace vorta::sales::ui
