/*
 * Fills the command table with the sales report commands and runs them. A handler keeps its own
 * copy of the dependencies, asks for the context each time it is fired, and does nothing without a
 * data module or a ui. Screens go through yearScreen or periodScreen to showScreen, which passes
 * the period to one of the screen descriptions. Prints ask for a period, open their dataset with
 * openOn, hand it to showLayout and close it. The datasets are shared through the data module, so
 * the handlers take care to leave them closed, or as they found them.
 */
#include "sales/ui/analysis/sales_analysis_commands.h"

#include "core/dataset/dataset.h"
#include "core/dm/dataset_export.h"
#include "core/dm/tdm.h"
#include "core/excel/desktop_opener.h"
#include "core/money/format.h"
#include "core/settings/dialog_folder.h"
#include "sales/ui/analysis/analysis_datasets.h"
#include "sales/ui/analysis/analysis_screens.h"

#include <QFileDialog>

namespace vorta::sales::ui {

namespace {

using widgets::ReportScreen;
using widgets::ReportSetup;
using Describe = std::function<ReportSetup(const SalesScreenContext&, const AnalysisPeriod&)>;

// The context's clock comes first, so that the reports follow the program's day and not the
// machine's.
QDate today(const SalesScreenContext& ctx)
{
    return ctx.clock ? ctx.clock->today() : QDate::currentDate();
}

// The period dialog preset to the fiscal year (the fiscal year itself when the context has none).
PeriodChoice askPeriod(const SalesCommandDeps& deps, const SalesScreenContext& ctx, bool depot = false,
                       bool date = false)
{
    const Period year = fiscalYearPeriod(*ctx.dm);
    // The last member is the depot name, left empty unless a depot is asked for.
    PeriodChoice preset{year.du, year.au, today(ctx), {}};
    if (depot) {
        // May open MAGAZINS and leaves it open, so a caller that wants to restore its state must
        // note it before calling askPeriod.
        data::Dataset& depots = ctx.dm->MAGAZINS();
        if (!depots.isActive())
            depots.open();
        // The dialog starts on the first depot's name; with no depots the name stays empty.
        if (!depots.isEmpty())
            preset.depot = depots.valueAt(0, depots.field(QStringLiteral("MAGAZIN")).index()).toString();
    }
    return ctx.periodDialog ? ctx.periodDialog(preset, depot, date, deps.parent) : preset;
}

// The report screen of `describe` over `period`; the datasets it opened are closed when it closes.
void showScreen(const SalesCommandDeps& deps, const SalesScreenContext& context, const Describe& describe,
                const AnalysisPeriod& period, const QStringList& lists = {})
{
    ensureSalesReportDatasets(*context.dm);
    widgets::ReportCommand command;
    command.lists = lists;
    // Holds references to this call's own arguments, so it may be called only while showScreen is
    // running. The period it is offered is ignored in favour of the one the command chose.
    command.describe = [&](const Period&) { return describe(context, period); };
    widgets::runReportCommand(context, command, deps.parent);
}

// A screen of the fiscal year (or from its start to today).
std::function<void()> yearScreen(const SalesCommandDeps& deps, Describe describe, bool untilToday = false,
                                 QStringList lists = {})
{
    // Everything is captured by value because the handler lives on in the command table after the
    // registration has returned.
    return [deps, describe, untilToday, lists] {
        const SalesScreenContext ctx = deps.context();
        if (!ctx.dm || !ctx.ui)
            return;
        const Period year = fiscalYearPeriod(*ctx.dm);
        // The start is that of the fiscal year in both cases; only the end changes, to the one
        // yearToDate gives for today.
        showScreen(deps, ctx, describe, {year.du, untilToday ? yearToDate(year, today(ctx)).au : year.au},
                   lists);
    };
}

// A screen of the period chosen in the period dialog.
std::function<void()> periodScreen(const SalesCommandDeps& deps, Describe describe)
{
    return [deps, describe] {
        const SalesScreenContext ctx = deps.context();
        if (!ctx.dm || !ctx.ui)
            return;
        // The dialog comes before the screen is built, since the description copies the dates into
        // its setup.
        const PeriodChoice p = askPeriod(deps, ctx);
        showScreen(deps, ctx, describe, {p.du, p.au});
    };
}

// Returns the dataset open, and the caller has to close it. The parameter names must be those of
// the dataset's query, and a depot is passed only to queries that have ID_MAGAZIN.
data::Dataset& openOn(TDM& dm, const char* name, const PeriodChoice& p, const char* from, const char* to,
                      std::optional<int> depot = std::nullopt)
{
    ensureSalesReportDatasets(dm);
    data::Dataset& ds = dm.ds(QLatin1String(name));
    // Closed first, as it may still be open on an earlier period; the new values take effect with
    // the open below.
    ds.close();
    ds.setParam(QLatin1String(from), p.du);
    ds.setParam(QLatin1String(to), p.au);
    // Tests whether a depot was given, not its value, so an id of 0 is still passed on to the
    // query.
    if (depot)
        ds.setParam(QStringLiteral("ID_MAGAZIN"), *depot);
    ds.open();
    return ds;
}

// The depot of that name in MAGAZINS made current (the first one when none has it); its id.
int locateDepot(TDM& dm, const QString& name)
{
    data::Dataset& depots = dm.MAGAZINS();
    if (!depots.isActive())
        depots.open();
    // All rows are needed before recordCount() can bound the search.
    depots.fetchAll();
    if (depots.isEmpty())
        return 0;
    const int nameColumn = depots.field(QStringLiteral("MAGAZIN")).index();
    // Stays 0 when no name matches. With depots A, B and C, "B" gives row 1, while "X" falls back
    // to row 0, which is A.
    int row = 0;
    for (int r = 0; r < depots.recordCount(); ++r)
        if (depots.valueAt(r, nameColumn).toString() == name) {
            row = r;
            break;
        }
    // Needed before the id is read, because field().value() gives the current row's value and the
    // search above doesn't move it.
    depots.moveTo(row);
    return depots.field(QStringLiteral("ID_MAG")).value().toInt();
}

// A print of the period dialog's period: `name` opened, its layout run when it has rows (or always),
// then closed.
struct PeriodPrint
{
    // Also the source name under which the layout finds the rows.
    const char* dataset;
    const char* layout;
    // The defaults let a command name just the dataset and the layout; a query that spells its
    // parameters differently gives all four names.
    const char* from = "DU";
    const char* to = "AU";
    bool evenEmpty = false;
};

// Handles the prints that need nothing beyond a period: dialog, query, layout, close.
void runPeriodPrint(const SalesCommandDeps& deps, const PeriodPrint& print)
{
    const SalesScreenContext ctx = deps.context();
    if (!ctx.dm || !ctx.ui)
        return;
    const PeriodChoice p = askPeriod(deps, ctx);
    data::Dataset& ds = openOn(*ctx.dm, print.dataset, p, print.from, print.to);
    // Closes the dataset on each way out from here, the early return for an empty one included.
    struct Close
    {
        data::Dataset& ds;
        ~Close() { ds.close(); }
    } close{ds};
    if (ds.isEmpty() && !print.evenEmpty)
        return;
    // The layout gets its dates as "du" and "au" whatever the query calls its own parameters.
    showLayout(ctx, QLatin1String(print.layout), {{"du", formatDate(p.du)}, {"au", formatDate(p.au)}},
               {{QLatin1String(print.dataset), &ds}}, deps.parent);
}

// "Ventes par produits": the sales by article to a workbook, or printed.
void salesByArticle(const SalesCommandDeps& deps)
{
    const SalesScreenContext ctx = deps.context();
    if (!ctx.dm || !ctx.ui)
        return;
    const PeriodChoice p = askPeriod(deps, ctx);
    data::Dataset& ds = openOn(*ctx.dm, "VENTES_PRODUITS", p, "DU", "AU");
    struct Close
    {
        data::Dataset& ds;
        ~Close() { ds.close(); }
    } close{ds};
    // Checked before the question, so an empty period neither asks nor writes a file.
    if (ds.isEmpty())
        return;
    if (ctx.ui->confirm(QStringLiteral("Vers excel...?"))) {
        // The context's own file chooser is used when there is one, and the standard save dialog
        // otherwise.
        const QString path = ctx.askExcelFile
                                 ? ctx.askExcelFile(deps.parent)
                                 : QFileDialog::getSaveFileName(deps.parent, QString(), fileDialogFolder(),
                                                                QStringLiteral("Excel files (*.xlsx)"));
        // An empty path means the dialog was cancelled; the command then ends without printing.
        if (path.isEmpty())
            return;
        excel::SystemDesktopOpener system;
        // The extension is compared without regard to case: "Ventes.XLSX" is kept, "ventes"
        // becomes "ventes.xlsx". The local opener is passed only when the context brings none.
        ExportQueryToExcel(ds,
                           path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? path : path + ".xlsx",
                           nullptr, ctx.opener ? ctx.opener : &system);
        return;
    }
    showLayout(ctx, QStringLiteral("VENTES_PRODUITS"), {{"du", formatDate(p.du)}, {"au", formatDate(p.au)}},
               {{QStringLiteral("VENTES_PRODUITS"), &ds}}, deps.parent);
}

// "Ventes Produits par dépôt": the depot of the period dialog.
void salesByDepot(const SalesCommandDeps& deps)
{
    const SalesScreenContext ctx = deps.context();
    if (!ctx.dm || !ctx.ui)
        return;
    TDM& dm = *ctx.dm;
    // Noted before askPeriod, which itself opens MAGAZINS to preset the depot.
    const bool depotsWereOpen = dm.MAGAZINS().isActive();
    const PeriodChoice p = askPeriod(deps, ctx, true);
    // The dialog gives back a name, while the query needs the id.
    const int depot = locateDepot(dm, p.depot);
    data::Dataset& ds = openOn(dm, "vente_prod_mag", p, "DU", "AU", depot);
    if (!ds.isEmpty())
        showLayout(ctx, QStringLiteral("vente_prod_mag"),
                   {{"du", formatDate(p.du)}, {"au", formatDate(p.au)}, {"DEPOT", p.depot}},
                   {{QStringLiteral("vente_prod_mag"), &ds}}, deps.parent);
    ds.close();
    // Closes MAGAZINS only if this command opened it, so that a screen already using it keeps its
    // rows.
    if (!depotsWereOpen)
        dm.MAGAZINS().close();
}

// "Ventes familles/produits dépôt": the depot picked in the depot list after the period dialog; the
// layout of every depot reads the depot's rows under the source name of all depots.
void familiesByDepot(const SalesCommandDeps& deps)
{
    const SalesScreenContext ctx = deps.context();
    if (!ctx.dm || !ctx.ui)
        return;
    TDM& dm = *ctx.dm;
    const bool depotsWereOpen = dm.MAGAZINS().isActive();
    const PeriodChoice p = askPeriod(deps, ctx);
    data::Dataset& depots = dm.MAGAZINS();
    if (!depots.isActive())
        depots.open();
    // The choice comes back as the current row of MAGAZINS. Without a pick list the row that is
    // already current is used.
    if (ctx.pickList)
        ctx.pickList(ctx, widgets::MasterList::Depots, deps.parent);
    // Tested again because the pick list works in between; with no depots nothing is printed.
    if (depots.isActive() && !depots.isEmpty()) {
        const int depot = depots.field(QStringLiteral("ID_MAG")).value().toInt();
        const QString name = depots.field(QStringLiteral("MAGAZIN")).value().toString();
        data::Dataset& ds = openOn(dm, "ventes_produit_famille_depot", p, "DU", "AU", depot);
        if (!ds.isEmpty())
            showLayout(ctx, QStringLiteral("VENTES_PROD_FAM"),
                       {{"du", formatDate(p.du)},
                        {"DEPOT", QString::fromUtf8("Dépôt : ") + name},
                        {"au", formatDate(p.au)}},
                       {{QStringLiteral("ventes_produit_famille"), &ds}}, deps.parent);
        ds.close();
    }
    if (!depotsWereOpen)
        dm.MAGAZINS().close();
}

// A screen number other than 0 makes the command subject to the screen check; 0, the default,
// registers it without a check.
void add(CommandTable& table, const char* name, const char* label, std::function<void()> handler,
         int screen = 0)
{
    table.add(Command{QLatin1String(name),
                      QString::fromUtf8(label),
                      screen ? CommandCheck::Screen : CommandCheck::None,
                      screen,
                      {},
                      std::move(handler)});
}

// Adapts a description that takes no period to the common signature by dropping the second
// argument.
template <typename F> Describe fixed(F f)
{
    return [f](const SalesScreenContext& c, const AnalysisPeriod&) { return f(c); };
}

} // namespace

// The handlers only run later, so registering opens no dataset and asks for no context.
void registerSalesAnalysisCommands(CommandTable& table, const SalesCommandDeps& deps)
{
    add(table, "Ventesmensuelsparmodederglements1Click", "Ventes mensuels par mode de règlements",
        yearScreen(deps, fixed(monthlyByPaymentModeScreen)));
    // The true argument ends the period today instead of at the end of the fiscal year.
    add(table, "Sortiesclientsquantites1Click", "Sorties clients quantités",
        yearScreen(
            deps,
            [](const SalesScreenContext& c, const AnalysisPeriod& p) {
                return customerQuantitiesScreen(c, p, false);
            },
            true));
    // MAGAZINS is named among the lists because this variant has a depot box.
    add(table, "SortiesclientsquantitsPARD2PTS1Click", "Sorties clients quantités par dépôt",
        yearScreen(deps,
                   [](const SalesScreenContext& c, const AnalysisPeriod& p) {
                       return customerQuantitiesScreen(c, p, true);
                   },
                   true, {"MAGAZINS"}));
    add(table, "Venn1Click", "Ventes par wilaya", yearScreen(deps, fixed(salesByWilayaScreen)));
    add(table, "Ventesproduitswilaya1Click", "Ventes produits / wilaya",
        yearScreen(deps, fixed(articlesByWilayaScreen)));
    add(table, "ClientspartrancheCA1Click", "Clients par tranche CA", yearScreen(deps, turnoverBandsScreen));
    add(table, "Rotation1Click", "Rotation", yearScreen(deps, fixed(rotationScreen)));
    add(table, "VentesProduitsClients1Click", "Ventes Produits / Clients",
        yearScreen(deps, turnoverShareScreen));
    add(table, "Etatdesventesclientsproduits1Click", "Etat des ventes clients/produits 01",
        yearScreen(deps, customerArticlesScreen));
    add(table, "Etatdesventesclientsproduits2Click", "Etat des ventes clients/produits 02",
        yearScreen(deps, fixed(invoiceLinesScreen)));
    add(table, "Journalsortiealcool1Click", "Journal sortie alcool", yearScreen(deps, alcoholJournalScreen));
    add(table, "Etatdesventesparproduits1Click", "Etat des ventes par produit",
        periodScreen(deps, salesByArticleScreen));
    add(table, "DCP1Click", "D.C.P.", periodScreen(deps, wholesaleScreen));
    add(
        table, "Bondecommande1Click", "Bon de commande",
        [deps] {
            const SalesScreenContext ctx = deps.context();
            if (!ctx.dm || !ctx.ui)
                return;
            data::Dataset& customers = ctx.dm->CLIENTS();
            // Closed so that the parameter set next applies when the list is opened again for the
            // customer column.
            customers.close();
            customers.setParam(QStringLiteral("C"), 1);
            // The empty period is harmless here, as fixed() drops it before the description is
            // called.
            showScreen(deps, ctx, fixed(customerOrdersScreen), {},
                       {"UNITES", "FAMILLES_ARTICLES", "CLIENTS", "ARTICLES"});
        },
        37);

    add(table, "DASHBOARD1Click", "Tableau reacp.", [deps] {
        // The last value prints the recap even when the query returns no row; the other period
        // prints stop there.
        runPeriodPrint(deps, {"DASHBOARD", "DASHBOARD", "DU", "AU", true});
    });
    add(table, "Ventesparproduits1Click", "Ventes par produits", [deps] { salesByArticle(deps); });
    add(table, "Vente1Click", "Ventes Produits par dépôt", [deps] { salesByDepot(deps); });
    add(table, "Ventesfamillesproduits1Click", "Ventes familles/produits", [deps] {
        runPeriodPrint(deps, {"ventes_produit_famille", "VENTES_PROD_FAM"});
    });
    add(table, "Ventesfamillesproduitsdpt1Click", "Ventes familles/produits dépôt",
        [deps] { familiesByDepot(deps); });
    add(table, "Ventesfamilles1Click", "Ventes par familles", [deps] {
        // Lower case here, to match the :du and :au of this dataset's query.
        runPeriodPrint(deps, {"VENTES_FAMILLES", "VENTES_FAMILLES", "du", "au"});
    });
}

} // namespace vorta::sales::ui
