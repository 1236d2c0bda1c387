#pragma once
// The seventeen journal commands of the "Achats", "Ventes" and "Finances" menus, registered in the
// main window's command table. They check no right of their own (the menus holding them are shown by
// the main window's rules): each asks the period (and the depot) in the period dialog, writes its
// journal through the accounting library and says the outcome.
#include "accounting/journal_layouts.h"
#include "core/commands/commands.h"

#include <QDate>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace vorta {
class TDM;
class UserInteraction;
} // namespace vorta

namespace vorta::accounting::ui {

struct JournalPeriodChoice
{
    QDate du, au;
    QString depot; // the depot's name (MAGAZIN) when the depot list was shown
};

// What the commands work with, as it stands when one runs.
struct JournalCommandContext
{
    TDM* dm = nullptr;
    UserInteraction* ui = nullptr;
    QString companyCode; // of the open company file
    QWidget* parent = nullptr;
    // The period dialog opened on `preset`, its depot list shown when `depot` (every depot, the
    // first selected); it has no cancel. Empty: the preset as it is, no depot.
    std::function<JournalPeriodChoice(const JournalPeriodChoice& preset, bool depot, QWidget* parent)>
        askPeriod;
    // The save dialog (no filter, no question before replacing a file) offering `proposedName`; the
    // accepted path, empty when cancelled. Empty: a file dialog in the data folder, shown through
    // `runModal` (exec() when empty).
    std::function<QString(const QString& proposedName, QWidget* parent)> askSavePath;
    std::function<int(QDialog&)> runModal;
};

struct JournalCommand
{
    const char* name; // the menu's command
    const char* label;
    Journal journal;
    bool oneDepot;
};

// The commands as the menus hold them.
const std::vector<JournalCommand>& journalCommands();

// One command run on `context`.
void runJournalCommand(const JournalCommandContext& context, Journal journal, bool oneDepot);

void registerJournalCommands(CommandTable& table, std::function<JournalCommandContext()> context);

} // namespace vorta::accounting::ui
