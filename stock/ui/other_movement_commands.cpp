#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "stock/other_movement_schema.h"
#include "stock/ui/liste_autres_mouvements.h"
#include "stock/ui/stock_commands.h"

namespace vorta::stock::ui {

namespace {

Rights rightsOfScreen(const StockScreenContext& c, int screen)
{
    return c.rights ? c.rights(screen) : rightsOf(*c.dm, screen);
}

void show(const StockScreenContext& c, QDialog& screen)
{
    if (c.run)
        c.run(screen);
    else
        screen.exec();
}

// "Natures bons d'entrées" and "Natures bons de sorties".
void runKinds(const StockCommandDeps& deps, widgets::ScreenContext::ScreenMaker StockScreenContext::*list,
              const char* dataset, int screenNumber)
{
    const StockScreenContext c = deps.context();
    if (!(c.*list))
        return;
    ScreenCommand command;
    command.datasets = {QLatin1String(dataset)};
    command.show = [&](const Period&) {
        const std::unique_ptr<widgets::Screen> screen =
            (c.*list)(c, rightsOfScreen(c, screenNumber), deps.parent);
        if (c.rights)
            screen->setRightsLookup(c.rights);
        show(c, *screen);
    };
    runScreenCommand(*c.dm, command);
}

// "Bons de sorties": the headers of kind 10 over the fiscal year.
void runOtherExits(const StockCommandDeps& deps)
{
    const StockScreenContext c = deps.context();
    ScreenCommand command;
    command.datasets = otherExitKind().referenceDatasets;
    command.prepare = [](TDM& dm, const Period& period) {
        data::Dataset& h = dm.ENTET_SORTIES();
        h.close();
        h.applyFilter(5, {});
        h.setSqlLine(5, otherExitSchema().noGridFilter);
        h.setParam(QStringLiteral("NATURE_SORTIE"), kOtherMovementKind);
        h.setParam(QStringLiteral("D1"), period.du);
        h.setParam(QStringLiteral("D2"), period.au);
        h.open();
    };
    command.show = [&](const Period&) {
        TLISTE_AUTRES_SORTIES list(c, rightsOfScreen(c, *otherExitKind().screenNumber), deps.parent);
        show(c, list);
    };
    command.cleanup = [](TDM& dm) { dm.ENTET_SORTIES().close(); };
    runScreenCommand(*c.dm, command);
}

// "Bons d'entrees": the headers of kind 10 over the fiscal year, ordered by date as the settings say.
void runOtherEntries(const StockCommandDeps& deps)
{
    const StockScreenContext c = deps.context();
    ScreenCommand command;
    command.datasets = otherEntryKind().referenceDatasets;
    command.prepare = [](TDM& dm, const Period& period) {
        data::Dataset& h = dm.ENTET_ENTREES();
        h.close();
        const bool ascending =
            documents::currentValue(documents::opened(dm.PARAMETRES()), QStringLiteral("ORDER_ASC"))
                .toLongLong() == 1;
        h.setSqlLine(2, otherEntrySchema().periodText);
        h.setSqlLine(3, otherEntrySchema().noGridFilter);
        h.setSqlLine(4, ascending ? QStringLiteral("order by ENTETE_ENTREES.DATE_FACT")
                                  : QStringLiteral("order by ENTETE_ENTREES.DATE_FACT desc"));
        h.setParam(QStringLiteral("NATURE_ENTREE"), kOtherMovementKind);
        h.setParam(QStringLiteral("D1"), period.du);
        h.setParam(QStringLiteral("D2"), period.au);
        h.open();
    };
    command.show = [&](const Period&) {
        TLISTE_AUTRES_ENTREES list(c, rightsOfScreen(c, *otherEntryKind().screenNumber), deps.parent);
        show(c, list);
    };
    command.cleanup = [](TDM& dm) {
        data::Dataset& h = dm.ENTET_ENTREES();
        h.close();
        for (int line : {2, 3, 4})
            h.restoreSqlLine(line);
    };
    runScreenCommand(*c.dm, command);
}

} // namespace

void registerOtherMovementCommands(CommandTable& table, const StockCommandDeps& deps)
{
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
    add("AutresEntres1Click", "Bons d'entrees", *otherEntryKind().screenNumber,
        [deps] { runOtherEntries(deps); });
    add("Autressorties1Click", "Bons de sorties", *otherExitKind().screenNumber,
        [deps] { runOtherExits(deps); });
}

} // namespace vorta::stock::ui
