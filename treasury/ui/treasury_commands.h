#pragma once
// The treasury commands of the "Finances" menu, registered in the main window's command table: the
// four settlement lists (each behind the rights row of its kind), the fund transfers, the expenses,
// the receipts and the free cheque. The commands of the screens not built yet stay unregistered, so their
// items stay disabled.
#include "core/commands/commands.h"
#include "treasury/ui/treasury_screens.h"

#include <functional>

class QWidget;

namespace vorta::treasury::ui {

// The screens' context as it stands when a command runs, and the window the screens belong to.
struct TreasuryCommandDeps
{
    std::function<TreasuryScreenContext()> context;
    QWidget* parent = nullptr;
};

void registerTreasuryCommands(CommandTable& table, const TreasuryCommandDeps& deps);

// How the balance lists open a third party's statements.
struct StatementOpeners;
StatementOpeners statementOpeners();

} // namespace vorta::treasury::ui
