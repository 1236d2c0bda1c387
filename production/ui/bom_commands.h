#pragma once
// The menu commands of the bills of materials: "Bescuiterie" > "Nomenclatures" and "Transformation" >
// "Nomenclature", both behind the rights row of the bills screen (22) and opening TNOMENCLATURES the
// same way over the data module's datasets, closed again afterwards.
#include "core/commands/commands.h"
#include "ui_common/screen_context.h"

#include <functional>

class QWidget;

namespace vorta::production::ui {

struct BomCommandDeps
{
    // The screens' context as it stands when a command runs.
    std::function<widgets::ScreenContext()> context;
    QWidget* parent = nullptr;
    // The company's TYPE_PRODUCTION; none: the data module's DOSSIERS row.
    std::function<int()> productionType;
};

void registerBomCommands(CommandTable& table, const BomCommandDeps& deps);

} // namespace vorta::production::ui
