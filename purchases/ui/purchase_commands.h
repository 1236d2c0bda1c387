#pragma once
// The purchase commands of the "Achats" menu: "Locaux" (rights row 11) and "Avoirs achats" (12),
// each opening the purchase list of its kind over the fiscal year.
#include "core/commands/commands.h"
#include "purchases/ui/purchase_screens.h"

#include <functional>

class QWidget;

namespace vorta::purchases::ui {

// What the commands are given: the screens' context as it stands when a command runs (the login and
// the open company file come after the registration), and the window the list belongs to.
struct PurchaseCommandDeps
{
    std::function<PurchaseScreenContext()> context;
    QWidget* parent = nullptr;
};

void registerPurchaseCommands(CommandTable& table, const PurchaseCommandDeps& deps);

} // namespace vorta::purchases::ui
