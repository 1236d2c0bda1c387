#pragma once
// The commands of the "Série G50" menu that build the 2025 return of a period: with stamp duty,
// without it, stamp duty only. Each asks the period, builds the return (or offers the stored one for
// change) and opens its editor; they check no right of their own.
#include "core/commands/commands.h"
#include "registry/nif_lookup.h"
#include "ui_common/screen_context.h"

#include <functional>

class QWidget;

namespace vorta::tax::ui {

struct TaxCommandDeps
{
    std::function<widgets::ScreenContext()> context;
    QWidget* parent = nullptr;
    // The tax-id lookup page the état 104 checks its customers against; the built-in address when empty.
    std::function<registry::NifServiceOptions()> nifService;
};

// The four "Etat 104" commands (screen number 21): every sale, per depot, wholesale, private customers.
void registerEtat104Commands(CommandTable& table, const TaxCommandDeps& deps);

void registerTaxCommands(CommandTable& table, const TaxCommandDeps& deps);

} // namespace vorta::tax::ui
