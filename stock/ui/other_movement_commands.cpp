/*
 * Registers four menu commands for other entries and exits: two open the lists of kinds, two the
 * lists of vouchers. Each handler keeps its own copy of the dependencies and asks them for a
 * context when it runs. The kind lists get their screen from a maker in that context, chosen by
 * member pointer; the voucher lists hand a schema and a list class to the shared list command. The
 * screen makers borrow the handler's locals, so the run has to end before the handler returns.
 */
#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "sales/sales_schema.h"
#include "stock/other_movement_schema.h"
#include "stock/ui/liste_autres_mouvements.h"
#include "stock/ui/stock_commands.h"
#include "ui_common/list_command.h"

namespace vorta::stock::ui {

namespace {

// "Natures bons d'entrées" and "Natures bons de sorties".
void runKinds(const StockCommandDeps& deps, widgets::ScreenContext::ScreenMaker StockScreenContext::*list,
              const char* dataset, int screenNumber)
{
    const StockScreenContext c = deps.context();
    // A context without a maker for this list makes the command do nothing.
    if (!(c.*list))
        return;
    ScreenCommand command;
    command.datasets = {QLatin1String(dataset)};
    command.show = [&](const Period&) {
        const std::unique_ptr<widgets::Screen> screen =
            (c.*list)(c, widgets::contextRights(c, screenNumber), deps.parent);
        // Set before the screen is shown, so its own rights questions can be answered from the
        // start.
        if (c.rights)
            screen->setRightsLookup(c.rights);
        widgets::showThrough(c, *screen);
    };
    runScreenCommand(*c.dm, command);
}

// "Bons de sorties": the headers of kind 10 over the fiscal year.
void runOtherExits(const StockCommandDeps& deps)
{
    const StockScreenContext c = deps.context();
    widgets::ListCommand command;
    command.rightsScreen = otherExitKind().screenNumber;
    command.datasets = otherExitKind().referenceDatasets;
    command.schema = &otherExitSchema();
    // Entries and exits share this kind number; the schema and the reference datasets tell them
    // apart.
    command.kind = kOtherMovementKind;
    command.make = [&](Rights rights) {
        return std::make_unique<TLISTE_AUTRES_SORTIES>(c, rights, deps.parent);
    };
    widgets::runListCommand(c, command);
}

// "Bons d'entrees": the headers of kind 10 over the fiscal year, ordered by date as the settings say.
void runOtherEntries(const StockCommandDeps& deps)
{
    const StockScreenContext c = deps.context();
    widgets::ListCommand command;
    command.rightsScreen = otherEntryKind().screenNumber;
    command.datasets = otherEntryKind().referenceDatasets;
    command.schema = &otherEntrySchema();
    command.kind = kOtherMovementKind;
    command.make = [&](Rights rights) {
        return std::make_unique<TLISTE_AUTRES_ENTREES>(c, rights, deps.parent);
    };
    widgets::runListCommand(c, command);
}

} // namespace

void registerOtherMovementCommands(CommandTable& table, const StockCommandDeps& deps)
{
    // The `Screen` check goes with the number in `c.screen`, so the two must be set together.
    auto add = [&](const char* name, const char* label, int screen, std::function<void()> handler) {
        Command c;
        c.name = QLatin1String(name);
        c.label = QString::fromUtf8(label);
        c.check = CommandCheck::Screen;
        c.screen = screen;
        c.handler = std::move(handler);
        table.add(std::move(c));
    };
    add("ypeautresentres1Click", "Natures bons d'entrées", kOtherEntryKindsScreen, [deps] {
        runKinds(deps, &StockScreenContext::otherEntryKindsScreen, "TYPE_AUTRES_ENTREES",
                 kOtherEntryKindsScreen);
    });
    add("ypeautressorties1Click", "Natures bons de sorties", kOtherExitKindsScreen, [deps] {
        runKinds(deps, &StockScreenContext::otherExitKindsScreen, "TYPE_AUTRES_SORTIES",
                 kOtherExitKindsScreen);
    });
    // The screen number is dereferenced during registration, so the kind must already hold one.
    add("AutresEntres1Click", "Bons d'entrees", *otherEntryKind().screenNumber,
        [deps] { runOtherEntries(deps); });
    add("Autressorties1Click", "Bons de sorties", *otherExitKind().screenNumber,
        [deps] { runOtherExits(deps); });
}

} // namespace vorta::stock::ui
