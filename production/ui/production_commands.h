#pragma once
// The production commands of the "Production" menu: the biscuit-factory and transformation sheet lists
// ("Fiche de production", "Fiches de production", rights row 23), the tile sheets ("Prèsse",
// "Ponçage", rights row 23), "Montages" (the right alone) and the
// statement "liste des entrées production" (no right). The production submenus the company's
// TYPE_PRODUCTION shows are the main window's (app/main_menu).
#include "core/commands/commands.h"
#include "production/ui/production_screens.h"

#include <functional>

class QWidget;

namespace vorta::production::ui {

// What the commands are given: the screens' context as it stands when a command runs, and the window
// the screens belong to.
struct ProductionCommandDeps
{
    std::function<ProductionScreenContext()> context;
    QWidget* parent = nullptr;
};

void registerProductionCommands(CommandTable& table, const ProductionCommandDeps& deps);

} // namespace vorta::production::ui
