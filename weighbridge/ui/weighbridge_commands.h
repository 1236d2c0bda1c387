#pragma once
// The weighbridge's command of the main menu: "Bulletins de pesées" (no right is checked).
#include "core/commands/commands.h"
#include "weighbridge/ui/weighbridge_screens.h"

#include <functional>

class QWidget;

namespace vorta::weighbridge::ui {

struct WeighbridgeCommandDeps
{
    std::function<WeighbridgeScreenContext()> context;
    QWidget* parent = nullptr;
};

void registerWeighbridgeCommands(CommandTable& table, const WeighbridgeCommandDeps& deps);

} // namespace vorta::weighbridge::ui
