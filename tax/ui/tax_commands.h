#pragma once
// The commands of the "Série G50" menu that build the 2025 return of a period: with stamp duty,
// without it, stamp duty only. Each asks the period, builds the return (or offers the stored one for
// change) and opens its editor; they check no right of their own.
#include "core/commands/commands.h"
#include "ui_common/screen_context.h"

#include <functional>

class QWidget;

namespace vorta::tax::ui {

struct TaxCommandDeps
{
    std::function<widgets::ScreenContext()> context;
    QWidget* parent = nullptr;
};

void registerTaxCommands(CommandTable& table, const TaxCommandDeps& deps);

} // namespace vorta::tax::ui
