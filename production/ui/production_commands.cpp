/*
 * Fills the command table and carries out each production command when it is chosen. A handler
 * keeps its own copy of the dependencies and asks them for the screens' context at the click, then
 * describes the work in a ListCommand or a ScreenCommand: the datasets needed, how to make the
 * screen, what to close afterwards. The shared runners take it from there. The sheet lists name
 * the production screen for the rights, both in the table and in their ListCommand, while the
 * rates and the entries statement name none.
 */
#include "production/ui/production_commands.h"

#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "production/production_list.h"
#include "production/production_reports.h"
#include "production/ui/f_prod_derives.h"
#include "production/ui/f_production.h"
#include "production/ui/production_carrelage.h"
#include "production/ui/production_report_screens.h"
#include "production/ui/taux_exctraction.h"
#include "ui_common/list_command.h"

namespace vorta::production::ui {

namespace {

// The stock movements a list's entries opened, closed with the list.
void closeStockMovements(TDM& dm)
{
    // Reached through the data module's accessors, so without the hasDataset test that the
    // cleanups closing by name make first.
    for (data::Dataset* d : {&dm.ENTREES(), &dm.ENTET_SORTIES(), &dm.SORTIES()})
        d->close();
}

// The sheets of the variant over the fiscal year, the reference lists of the list's and the entry's
// lookups open.
void runSheetList(const ProductionCommandDeps& deps, int type)
{
    // Taken once, so that the screen and the runner work on the same context even if deps would
    // give another one later.
    const ProductionScreenContext c = deps.context();
    widgets::ListCommand command;
    command.rightsScreen = kProductionScreen;
    command.datasets = {
        QStringLiteral("REGLEMENTS"), QStringLiteral("PF"),         QStringLiteral("FAMILLES_ARTICLES"),
        QStringLiteral("UNITES"),     QStringLiteral("MAGAZINS"),   QStringLiteral("DESTINATION"),
        QStringLiteral("CAMIONS"),    QStringLiteral("CHAUFFEURS"), QStringLiteral("ARTICLES")};
    command.schema = &productionSchema();
    command.kind = kProductionKind;
    // The same type goes to the command's variant and to the screen; the two must agree, or the
    // rights and rows would be asked for one kind of sheet and shown as another.
    command.variant = type;
    // Captures c, type and deps by reference, so it is valid only while this function runs: the
    // command is run here and must not be stored.
    command.make = [&](Rights rights) {
        return std::make_unique<TF_PRODUCTION>(c, type, rights, deps.parent);
    };
    command.cleanup = [](TDM& dm) { closeStockMovements(dm); };
    widgets::runListCommand(c, command);
}

// "Prèsse" and "Ponçage": the tile sheets of the stage over the fiscal year.
void runTileList(const ProductionCommandDeps& deps, int stage)
{
    const ProductionScreenContext c = deps.context();
    widgets::ListCommand command;
    command.rightsScreen = kProductionScreen;
    command.datasets = {QStringLiteral("MAGAZINS"), QStringLiteral("CHAUFFEURS"), QStringLiteral("ARTICLES")};
    command.schema = &tileSchema();
    command.kind = kProductionKind;
    // The stage takes the place the sheet type has in runSheetList; the kind is the same for both,
    // and the tile schema is what sets these lists apart.
    command.variant = stage;
    command.make = [&](Rights rights) {
        return std::make_unique<TPRODUCTION_CARRELAGE>(c, stage, rights, deps.parent);
    };
    command.cleanup = [](TDM& dm) { closeStockMovements(dm); };
    widgets::runListCommand(c, command);
}

// "liste des entrées production": the production entries of the fiscal year.
void runProductionEntries(const ProductionCommandDeps& deps)
{
    const ProductionScreenContext c = deps.context();
    ScreenCommand command;
    command.datasets = {QStringLiteral("DOSSIERS")};
    // The screen is a local that is destroyed when this lambda returns, so nothing may hold on to
    // it after showThrough.
    command.show = [&](const Period& period) {
        TMVT_ENTREE_PRODUCTION screen(c, period.du, period.au, deps.parent);
        widgets::showThrough(c, screen);
    };
    // Tested by name first, so the cleanup does nothing when the query is not on the data module.
    command.cleanup = [](TDM& dm) {
        if (dm.hasDataset(QStringLiteral("MVT_ENTREE_PRODUCTION")))
            dm.ds(QStringLiteral("MVT_ENTREE_PRODUCTION")).close();
    };
    runScreenCommand(*c.dm, command);
}

// The extraction sheets (TYPE_PRODUCTION 3) or the derived-product sheets (7) over the fiscal year.
void runExtractionList(const ProductionCommandDeps& deps, int type)
{
    const ProductionScreenContext c = deps.context();
    widgets::ListCommand command;
    command.rightsScreen = kProductionScreen;
    command.datasets = {
        QStringLiteral("REGLEMENTS"), QStringLiteral("PF"),          QStringLiteral("UNITES"),
        QStringLiteral("MAGAZINS"),   QStringLiteral("DESTINATION"), QStringLiteral("CAMIONS"),
        QStringLiteral("CHAUFFEURS"), QStringLiteral("ARTICLES"),    QStringLiteral("normes")};
    command.schema = &productionSchema();
    command.kind = kProductionKind;
    command.variant = type;
    // The return type is written out because the two branches give pointers to different classes,
    // from which the compiler could not deduce one type.
    command.make = [&](Rights rights) -> std::unique_ptr<widgets::DocumentListScreen> {
        // The screens are not given the type, only the variant carries it: 7 opens TF_PROD_DERIVES
        // and any other value, such as 3, opens TF_PROD_EXT.
        if (type == kDerivedProducts)
            return std::make_unique<TF_PROD_DERIVES>(c, rights, deps.parent);
        return std::make_unique<TF_PROD_EXT>(c, rights, deps.parent);
    };
    command.cleanup = [](TDM& dm) { closeStockMovements(dm); };
    widgets::runListCommand(c, command);
}

// "Taux d'extraction" (the rate column titled TAUX) and "Nomenclature" of the derived products (QTES).
void runExtractionRates(const ProductionCommandDeps& deps, const QString& rateCaption)
{
    const ProductionScreenContext c = deps.context();
    ScreenCommand command;
    command.datasets = {QStringLiteral("PF"), QStringLiteral("normes"), QStringLiteral("DOSSIERS")};
    // The period is ignored: the rates are not bound to dates.
    command.show = [&](const Period&) {
        TTAUX_EXCTRACTION screen(c, rateCaption, deps.parent);
        widgets::showThrough(c, screen);
    };
    // Closes what the rates screen worked on; its lists of rounding captions are closed by its own
    // destructor.
    command.cleanup = [](TDM& dm) {
        for (const char* name : {"MATIERES", "EMBALLAGE", "TAUX_EXTRACTION", "EMBALLAGES"})
            if (dm.hasDataset(QLatin1String(name)))
                dm.ds(QLatin1String(name)).close();
    };
    runScreenCommand(*c.dm, command);
}

} // namespace

// The handlers copy deps, so the caller's object may go once this returns, but its parent window
// is a plain pointer and must still exist when a command runs.
void registerProductionCommands(CommandTable& table, const ProductionCommandDeps& deps)
{
    auto add = [&](const char* name, const char* label, CommandCheck check, std::function<void()> handler) {
        Command c;
        c.name = QLatin1String(name);
        c.label = QString::fromUtf8(label);
        c.check = check;
        // Only a command that checks the screen right names a rights row; with CommandCheck::None
        // the row stays 0.
        c.screen = check == CommandCheck::Screen ? kProductionScreen : 0;
        c.handler = std::move(handler);
        table.add(std::move(c));
    };
    add("Fichedeproduction2Click", "Fiche de production", CommandCheck::Screen,
        [deps] { runSheetList(deps, kBiscuitFactory); });
    add("Production2Click", "Fiches de production", CommandCheck::Screen,
        [deps] { runSheetList(deps, kTransformation); });
    // The assembly screens do not exist: the command checks the right and shows nothing.
    add("Montages1Click", "Montages", CommandCheck::Screen, [] {});
    add("Presse1Click", "Prèsse", CommandCheck::Screen, [deps] { runTileList(deps, kTilePress); });
    add("Ponage1Click", "Ponçage", CommandCheck::Screen, [deps] { runTileList(deps, kTilePolishing); });
    add("Fichedeproduction1Click", "Fiche de production", CommandCheck::Screen,
        [deps] { runExtractionList(deps, kExtraction); });
    add("Fichesdeproduction1Click", "Fiches de production", CommandCheck::Screen,
        [deps] { runExtractionList(deps, kDerivedProducts); });
    // The rates check no right.
    add("auxdextraction1Click", "Taux d'extraction", CommandCheck::None,
        [deps] { runExtractionRates(deps, QStringLiteral("TAUX")); });
    add("Nomenclature2Click", "Nomenclature", CommandCheck::None,
        [deps] { runExtractionRates(deps, QStringLiteral("QTES")); });
    add("listedesentresproduction1Click", "liste des entrées production", CommandCheck::None,
        [deps] { runProductionEntries(deps); });
}

} // namespace vorta::production::ui
