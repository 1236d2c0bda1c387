/*
 * Builds the ReportSetup values that describe each sales report to the shared report screen:
 * dataset, parameters, columns, charts, extra grids and print actions. Most builders fetch their
 * dataset through dataset(), which registers the report datasets and hands the one asked for back
 * closed, then pass the command's dates on with period(). The lambdas stored in a setup run later,
 * when the screen prints, reopens or closes, so they hold strings by value and refer only to
 * datasets that belong to the data module. Printing through a layout takes the other path,
 * showLayout, which expects its sources already open.
 */
#include "sales/ui/analysis/analysis_screens.h"

#include "core/dataset/dataset.h"
#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/report/dataset_source.h"
#include "core/report/document.h"
#include "core/report/report_runner.h"
#include "documents/printing/page_setup.h"
#include "sales/analysis/sales_analysis.h"
#include "sales/ui/analysis/analysis_datasets.h"
#include "ui_common/show_print.h"

#include <QColor>
#include <QDateEdit>

#include <memory>
#include <vector>

namespace vorta::sales::ui {

using widgets::ReportAction;
using widgets::ReportChart;
using widgets::ReportColumn;
using widgets::ReportGrid;
using widgets::ReportScreen;
using widgets::ReportSetup;
using Dates = ReportSetup::Dates;
using Refresh = ReportSetup::Refresh;
using EnterMoves = ReportSetup::EnterMoves;

namespace {

// A null caption leaves the column's caption empty. Captions are read as UTF-8 because some hold
// characters such as the degree sign in "N°", while field names are read as Latin-1. For example
// col("HT", nullptr, true) gives the field HT, no caption of its own, and the sum switched on.
ReportColumn col(const char* field, const char* caption = nullptr, bool sum = false)
{
    ReportColumn c;
    c.field = QLatin1String(field);
    c.caption = caption ? QString::fromUtf8(caption) : QString();
    c.sum = sum;
    return c;
}

// Takes the column by value and returns it, so it can wrap col() inside a column list.
ReportColumn counted(ReportColumn c)
{
    c.count = true;
    return c;
}

// Needs a context with a data module, which the commands check before they build a screen. The
// reference is to the data module's own dataset, not a copy, so asking for a name also closes it
// for whoever else had it open.
data::Dataset& dataset(const widgets::ScreenContext& ctx, const char* name)
{
    // Must come before ds(), since the name may be one of the datasets this call adds.
    ensureSalesReportDatasets(*ctx.dm);
    data::Dataset& ds = ctx.dm->ds(QLatin1String(name));
    ds.close();
    return ds;
}

// Sets both the names of the dataset's two date parameters and their first values. The names are
// passed in because the queries don't all spell them alike: some builders give "du" and "au",
// others "DU" and "AU".
void period(ReportSetup& s, const AnalysisPeriod& p, const char* from, const char* to)
{
    s.dates = Dates::Period;
    s.fromParam = QLatin1String(from);
    s.toParam = QLatin1String(to);
    s.from = p.du;
    s.to = p.au;
}

// "Imprimer" writes the grid to a workbook, on an empty list too or only when it has rows.
void printExports(ReportSetup& s, bool needsRow)
{
    // "Imprimer" already does the export here, so the separate Excel action is switched off.
    s.excel = false;
    s.printNeedsRow = needsRow;
    s.print = [](ReportScreen& screen) { screen.exportExcel(); };
}

// "Imprimer" offers the grid print (with the chart beside the grid) and "Vers Excel" when rows.
void printWithChart(ReportSetup& s)
{
    // Replaces the single print action by a menu of one entry; the Excel export stays a separate
    // action.
    s.printMenu = {{QStringLiteral("Imprimer"), [](ReportScreen& screen) { screen.printGrid(); }}};
    s.excel = true;
    s.exportNeedsRow = true;
}

} // namespace

// The sources must be open on entry and stay the caller's to close; only the company dataset is
// opened here, and it is left open.
void showLayout(const widgets::ScreenContext& ctx, const QString& layout, const LayoutParameters& parameters,
                const LayoutSources& sources, QWidget* parent)
{
    // Returns without a message, so a command run without a report project simply prints nothing.
    if (!ctx.reports || !ctx.dm)
        return;
    TDM& dm = *ctx.dm;
    report::ReportRunner runner(*ctx.reports);
    documents::prepareRun(runner, dm, ctx.archiveFolder);
    for (const auto& [name, value] : parameters)
        runner.setParameter(name, value);
    // Owns the adapters for the whole run, because bindSource receives plain pointers. Holding
    // them through unique_ptr keeps their addresses fixed while the vector grows, and the vector
    // must live until the preview below has been produced.
    std::vector<std::unique_ptr<report::DatasetSource>> bound;
    data::Dataset& company = dm.DOSSIERS();
    if (!company.isActive())
        company.open();
    // The company row is bound on every run, so callers don't list it among their sources.
    bound.push_back(std::make_unique<report::DatasetSource>(company));
    runner.bindSource(QStringLiteral("DOSSIERS"), bound.back().get());
    for (const auto& [name, ds] : sources) {
        bound.push_back(std::make_unique<report::DatasetSource>(*ds));
        runner.bindSource(name, bound.back().get());
    }
    widgets::showPrint(ctx, runner.preview(layout), parent);
}

// The columns are built in two steps so that REF_ENTREE can be slipped in between PRODUIT and QTE
// when the data module works by entry reference; otherwise the list goes straight from one to the
// other.
ReportSetup salesByArticleScreen(const widgets::ScreenContext& ctx, const AnalysisPeriod& p)
{
    ReportSetup s;
    s.objectName = QStringLiteral("TLISTE_VENTES_PRODUITS_CLIENTS");
    s.title = QStringLiteral("Etat des ventes / clients / produits");
    s.dataset = &dataset(ctx, "LISTE_VENTE_PRODUITS");
    period(s, p, "du", "au");
    s.enterMoves = EnterMoves::ToGrid;
    s.columns = {col("DATE_PIECE", "DATE"),
                 col("NUM_PIECE", "N°"),
                 counted(col("CLIENT", "CLIENTS")),
                 col("WILAYA"),
                 col("FAMILLE"),
                 col("REGLEMENT"),
                 col("REF"),
                 col("PRODUIT")};
    // The entry reference of the lines means something only where stock is kept by entry reference.
    if (entryReferenceMode(*ctx.dm))
        s.columns << col("REF_ENTREE", "REF ENTREE");
    // Appended after the optional column to keep the quantity, price and amounts last in both
    // cases. Only the three amounts are summed, as a total of unit prices would mean nothing.
    s.columns << col("QTE") << col("PRIX_UNITAIRE", "PRIX U") << col("HT", nullptr, true)
              << col("TVA", nullptr, true) << col("TTC", nullptr, true);
    s.landscape = true;
    s.excel = false;
    s.printNeedsRow = false;
    // "Imprimer" asks first and then exports, which is why the separate Excel action is off. The
    // context's ui is used without a test, so the screen must be run with one.
    s.print = [](ReportScreen& screen) {
        if (screen.context().ui->confirm(QStringLiteral("Vers Excel")))
            screen.exportExcel();
    };
    return s;
}

// Takes no period: no date parameters are set, and the command's period is dropped by its adapter.
ReportSetup monthlyByPaymentModeScreen(const widgets::ScreenContext& ctx)
{
    ReportSetup s;
    s.objectName = QStringLiteral("TVENTES_MENS_MR");
    s.title = QString::fromUtf8("Recap mensuelle des ventes par mode de règlement");
    s.dataset = &dataset(ctx, "VENTES_MENSUEL_MR");
    s.columns = {col("MOIS"),
                 col("MODE_REGLEMENT", "MODE REGLEMENT"),
                 col("HT", nullptr, true),
                 col("AVOIRS", nullptr, true),
                 col("CONSOMMATIONS", "CONSOM.", true),
                 col("MARGE", nullptr, true),
                 col("TVA", nullptr, true),
                 col("TTC", nullptr, true),
                 col("TIMBRE", nullptr, true),
                 col("REMISE", nullptr, true),
                 col("VENTES", nullptr, true)};
    // One group per month, every group shown.
    s.groupBy = QStringLiteral("MOIS");
    // Filled member by member because it also needs seriesBy, which the shorter initialisers of
    // the other charts leave out.
    ReportChart chart;
    chart.title = QString::fromUtf8("Ventes mensuelles par mode de règlement");
    chart.category = QStringLiteral("MOIS");
    // MOIS gives the categories and MODE_REGLEMENT splits the one VENTES value into a series per
    // payment mode, so a month with three modes gives three values under one category.
    chart.seriesBy = QStringLiteral("MODE_REGLEMENT");
    chart.series = {{QStringLiteral("VENTES"), QStringLiteral("Ventes")}};
    s.chart = chart;
    s.landscape = true;
    s.printNeedsRow = false;
    return s;
}

// One row per wilaya feeds both the grid and the chart, which plots the MONTANT column. No dates
// are passed to the query.
ReportSetup salesByWilayaScreen(const widgets::ScreenContext& ctx)
{
    ReportSetup s;
    s.objectName = QStringLiteral("TVENTES_WILAYA");
    s.title = QStringLiteral("Ventes par wilaya");
    s.dataset = &dataset(ctx, "VENTES_WILAYA");
    s.columns = {col("WILAYA"), col("NBRE", "NBRE CLIENTS"), col("MONTANT")};
    s.chart = ReportChart{QStringLiteral("Ventes par wilaya"),
                          QStringLiteral("WILAYA"),
                          {{QStringLiteral("MONTANT"), QStringLiteral("Montant")}}};
    printWithChart(s);
    return s;
}

ReportSetup articlesByWilayaScreen(const widgets::ScreenContext& ctx)
{
    ReportSetup s;
    // The title is the same as that of salesByWilayaScreen, so the object name is what tells the
    // two screens apart.
    s.objectName = QStringLiteral("TVENTES_WILAYA_PRODUITS");
    s.title = QStringLiteral("Ventes par wilaya");
    s.dataset = &dataset(ctx, "VENTES_WILAYA_PRODUITS");
    s.columns = {col("WILAYA"), col("REF"), col("DESIGNATION"), col("MONTANT", "QUANTITE")};
    // Unlike the other screens that export through "Imprimer", this one asks for at least one row.
    printExports(s, true);
    return s;
}

// Filters on a period and on two amounts, which start at 0 and 1000000 and are passed to the query
// as MT1 and MT2.
ReportSetup turnoverBandsScreen(const widgets::ScreenContext& ctx, const AnalysisPeriod& p)
{
    ReportSetup s;
    s.objectName = QStringLiteral("TCLIENTS_TRANCHES");
    s.title = QStringLiteral("Clients par tranche de CA");
    s.dataset = &dataset(ctx, "CLIENTS_TRANCHES");
    period(s, p, "DU", "AU");
    // Both boxes are captioned "MT1", as the users know them.
    s.amounts = {{QStringLiteral("MT1"), QStringLiteral("MT1"), QStringLiteral("MT1"), 0},
                 {QStringLiteral("MT2"), QStringLiteral("MT1"), QStringLiteral("MT2"), 1000000}};
    s.columns = {col("CLIENT", "CLIENTS"), col("MONTANT", "QUANTITE", true)};
    ReportChart chart{QStringLiteral("Part du chiffre d'affaires"),
                      QStringLiteral("CLIENT"),
                      {{QStringLiteral("MONTANT"), QStringLiteral("Montant")}}};
    // Set after construction, as the initialiser above gives only the title, the category and the
    // series.
    chart.pie = true;
    s.chart = chart;
    printWithChart(s);
    return s;
}

// Shows customers by how long ago they were last served, and colours the rows by the category the
// query gives in CAT.
ReportSetup rotationScreen(const widgets::ScreenContext& ctx)
{
    ReportSetup s;
    s.objectName = QStringLiteral("TROTATION");
    s.title = QStringLiteral("Etat des rotations clients");
    // The categories count the months back from the program's today.
    ensureSalesReportDatasets(*ctx.dm);
    // The dataset comes from openRotation, which is given the day to count from, instead of
    // through dataset(). The call above has to run first: it registers the dataset and wraps its
    // query so that it has the GRID_FILTER slot named below. The context's clock wins over the
    // system date.
    s.dataset = &analysis::openRotation(*ctx.dm, ctx.clock ? ctx.clock->today() : QDate::currentDate());
    s.filterSlot = QStringLiteral("GRID_FILTER");
    s.columns = {counted(col("DENOMINATION", "CLIENTS")), col("DTE", "DATE"), col("NBRE", "ROTATION"),
                 col("CA", "C.A.", true), col("P100CA", "% CA")};
    // Not served for more than two months: red; within two months: yellow; this month: as it is.
    s.cellStyle = [](widgets::ReportCellStyle& style, const data::Dataset& ds, int row, const QString&) {
        // The field is looked up by name for each cell. A dataset without CAT, or a row where it
        // is null, keeps the default style.
        const data::Field* cat = ds.findField(QStringLiteral("CAT"));
        const QVariant v = cat ? ds.valueAt(row, cat->index()) : QVariant();
        if (v.isNull())
            return;
        // CAT 0 gives yellow on red and CAT 1 black on yellow. Another value, 2 for example,
        // matches neither branch and leaves the style untouched.
        if (v.toInt() == 0) {
            style.background = Qt::red;
            style.text = Qt::yellow;
        } else if (v.toInt() == 1) {
            style.background = Qt::yellow;
            style.text = Qt::black;
        }
    };
    s.chart = ReportChart{QStringLiteral("Rotation des clients"),
                          QStringLiteral("DENOMINATION"),
                          {{QStringLiteral("NBRE"), QStringLiteral("Rotation")}}};
    printWithChart(s);
    return s;
}

ReportSetup turnoverShareScreen(const widgets::ScreenContext& ctx, const AnalysisPeriod& p)
{
    ReportSetup s;
    s.objectName = QStringLiteral("TCAPROD_CACLIENT");
    s.title = QStringLiteral("Etat chiffre d'affaires produits / clients");
    s.dataset = &dataset(ctx, "CAPROD_CACLIENT");
    period(s, p, "DU", "AU");
    s.refresh = Refresh::OnEnter;
    s.enterMoves = EnterMoves::ToGrid;
    // The slot exists because ensureSalesReportDatasets turns this query into "select * from (...)
    // Q where 1 = 1" followed by an empty line. The filter row's "And (...)" goes on that line, so
    // it can test computed columns such as CACP too.
    s.filterSlot = QStringLiteral("GRID_FILTER");
    s.columns = {
        col("DENOMINATION", "CLIENTS"),      col("REF_PRO", "REF"), col("DESIGNATION"),       col("QTE"),
        col("CACP", "CA CLIENT/PROD", true), col("CAP", "CA PROD"), col("P100CA", "% CP/CAP")};
    printExports(s, false);
    return s;
}

ReportSetup customerArticlesScreen(const widgets::ScreenContext& ctx, const AnalysisPeriod& p)
{
    ReportSetup s;
    s.objectName = QStringLiteral("Tvente_client_produit");
    s.title = QStringLiteral("Etat des ventes clients / produits");
    s.dataset = &dataset(ctx, "vente_client_prod");
    period(s, p, "du", "au");
    // Here the list is refreshed by a button, where the other period screens with a refresh mode
    // use the Enter key.
    s.refresh = Refresh::Button;
    s.columns = {col("NUM_PIECE", "N° FACT"),
                 col("DATE_PIECE", "DATE"),
                 col("DESIGNATION"),
                 col("QUANTITE", nullptr, true),
                 col("DENOMINATION"),
                 col("ACTIVITE"),
                 col("ADRESSE"),
                 col("WILAYA")};
    s.landscape = true;
    printExports(s, false);
    return s;
}

// Lists invoice lines without a period: neither date parameters nor date boxes are set up. It can
// be printed even when empty.
ReportSetup invoiceLinesScreen(const widgets::ScreenContext& ctx)
{
    ReportSetup s;
    s.objectName = QStringLiteral("Tetat_vente_clients_produits");
    s.title = QStringLiteral("Liste des ventes par clients / prduits");
    s.dataset = &dataset(ctx, "etat_vente_clients_produits");
    s.columns = {col("NUM_PIECE", "NUM FACT"),
                 col("DATE_PIECE", "DATE"),
                 col("DENOMINATION"),
                 col("ADRESSE"),
                 col("REF_RC", "R.C."),
                 col("I_F", "N.I.F."),
                 col("DESIGNATION"),
                 col("UNITE"),
                 col("QUANTITE"),
                 col("PRIX_UNITAIRE", "P.U."),
                 col("HT", nullptr, true)};
    s.landscape = true;
    s.printNeedsRow = false;
    s.printMenu = {{QStringLiteral("Imprimer"), [](ReportScreen& screen) { screen.printGrid(); }}};
    return s;
}

ReportSetup alcoholJournalScreen(const widgets::ScreenContext& ctx, const AnalysisPeriod& p)
{
    ReportSetup s;
    s.objectName = QStringLiteral("Tjournal_alccol");
    s.title = QStringLiteral("Journal sortie alcool");
    s.dataset = &dataset(ctx, "journal_alcool");
    period(s, p, "du", "au");
    // Enter in the dates refreshes the list, and the focus is told to stay instead of moving on to
    // the grid.
    s.refresh = Refresh::OnEnter;
    s.enterMoves = EnterMoves::Stay;
    s.columns = {
        col("FAMILLE"),        col("REF"),    col("DESIGNATION"), col("DATE_PIECE", "DATE"),
        col("ALCOOL", "TAUX"), col("VOLUME"), col("QUANTITE"),    col("QUANTITE_ALCOOL", "QUANTITE ALCOOL")};
    printExports(s, false);
    return s;
}

// Serves two screens from one description. The flag picks a parallel set of datasets by suffix,
// and adds the depot parameter and the depot line of the prints.
ReportSetup customerQuantitiesScreen(const widgets::ScreenContext& ctx, const AnalysisPeriod& p, bool byDepot)
{
    const char* suffix = byDepot ? "_depot" : "";
    // Returns an owning QByteArray, so constData() is used only within the statement that makes
    // it. With byDepot, "gloable_quantites" becomes "gloable_quantites_depot"; without it, the
    // name is unchanged.
    auto name = [suffix](const char* base) { return QByteArray(base) + suffix; };
    ReportSetup s;
    s.objectName = byDepot ? QStringLiteral("TLISTE_CLIENTS_QUANTITES_DEPOTS")
                           : QStringLiteral("TLISTE_CLIENTS_QUANTITES");
    s.title = QString::fromUtf8("Liste des clients par quantités");
    s.dataset = &dataset(ctx, name("Liste_clients_quatites").constData());
    // The details follow the customer focused in the list by the data module's own rules.
    data::Dataset& details = dataset(ctx, name("Details_clients_quatites").constData());
    // The period goes to the upper list only; the details get their values from the data module.
    period(s, p, "DU", "AU");
    s.refresh = Refresh::OnEnter;
    s.enterMoves = EnterMoves::ToGrid;
    if (byDepot)
        s.depotParam = QStringLiteral("ID_MAGAZIN");
    s.filterSlot = QStringLiteral("GRID_FILTER");
    s.columns = {col("DENOMINATION", "CLIENTS"), col("QTE", nullptr, true), col("HT", nullptr, true),
                 col("TVA", nullptr, true), col("TTC", nullptr, true)};
    ReportGrid lower;
    lower.name = QStringLiteral("cxGrid2");
    lower.dataset = &details;
    lower.columns = {col("DESIGNATION"),        col("UNITE"),
                     col("QTE", nullptr, true), col("HT", nullptr, true),
                     col("TVA", nullptr, true), col("TTC", nullptr, true)};
    s.grids = {lower};
    // The captured reference outlives this function because the dataset belongs to the data
    // module.
    s.closing = [&details] { details.close(); };
    // Returns an empty string without a depot, so both prints can pass the DEPOT parameter in
    // every case.
    auto depotLine = [byDepot](ReportScreen& screen) {
        return byDepot ? QString::fromUtf8("Dépôt : ") + screen.depotName() : QString();
    };
    // Kept as byte arrays and captured by value, since the print actions run long after this
    // function has returned.
    const QByteArray printSource = name("clients_quantites_details");
    const QByteArray globalSource = name("gloable_quantites");
    // Reads the dates and depot from the screen's boxes at the time of printing, not from the
    // period the screen was opened with, so the print follows what the user has changed since. The
    // dataset is closed first so that it reopens with the new values.
    auto openForPrint = [byDepot](ReportScreen& screen, data::Dataset& ds) {
        ds.close();
        ds.setParam(QStringLiteral("DU"), screen.DU->date());
        ds.setParam(QStringLiteral("AU"), screen.AU->date());
        // Only the queries with the _depot suffix have this parameter.
        if (byDepot)
            ds.setParam(QStringLiteral("ID_MAGAZIN"), screen.depotId());
        ds.open();
    };
    s.printMenu = {
        {QString::fromUtf8("Imprimer Détails"),
         [printSource, openForPrint, depotLine](ReportScreen& screen) {
             // A dataset of its own, not the one in the lower grid: that one holds just the
             // focused customer's articles, while the print needs those of every customer. Opening
             // and closing it leaves the grid alone.
             data::Dataset& ds = screen.context().dm->ds(QLatin1String(printSource));
             openForPrint(screen, ds);
             // The dataset is bound under the source name the layout reads, whatever its real
             // name, so one layout serves the screens with and without a depot.
             showLayout(screen.context(), QStringLiteral("CLIENTS_QUANTITE"),
                        {{"du", screen.fromText()}, {"au", screen.toText()}, {"DEPOT", depotLine(screen)}},
                        {{QStringLiteral("Details_clients_quatites"), &ds}}, &screen);
             ds.close();
         }},
        {QStringLiteral("Imprimer Globale"), [globalSource, openForPrint, depotLine](ReportScreen& screen) {
             data::Dataset& ds = screen.context().dm->ds(QLatin1String(globalSource));
             openForPrint(screen, ds);
             // As above, the source name stays without the suffix even when the rows come from the
             // _depot dataset.
             showLayout(screen.context(), QStringLiteral("GLOBALE_QUANTITE"),
                        {{"du", screen.fromText()}, {"au", screen.toText()}, {"DEPOT", depotLine(screen)}},
                        {{QStringLiteral("gloable_quantites"), &ds}}, &screen);
             ds.close();
         }}};
    s.excel = false;
    s.printNeedsRow = false;
    return s;
}

// Shows the same sales in two tabs, by family from the main dataset and by product from a second
// one, both over the same dates.
ReportSetup wholesaleScreen(const widgets::ScreenContext& ctx, const AnalysisPeriod& p)
{
    ReportSetup s;
    s.objectName = QStringLiteral("TETAT_VENTES_DCP");
    s.title = QStringLiteral("Liste  des ventes gros");
    s.dataset = &dataset(ctx, "ETAT_VENTES_DCP_FAMILLES");
    data::Dataset& products = dataset(ctx, "ETAT_VENTES_DCP_PRODUITS");
    period(s, p, "DU", "AU");
    s.refresh = Refresh::OnEnter;
    s.enterMoves = EnterMoves::Stay;
    // The two tabs differ only in the field that lists what was sold, FAMILLES or PRODUITS;
    // sharing the rest keeps them aligned.
    auto columns = [](const char* what) {
        return QList<ReportColumn>{counted(col("DENOMINATION", "CLIENTS")),
                                   col("R_C", "N° R.C."),
                                   col("WILAYA"),
                                   col("ADRESSE"),
                                   col(what, "NATURE DES ARTICLES VENDUS"),
                                   col("QUANTITES"),
                                   col("MONTANTS", nullptr, true),
                                   col("NUM_FACTS")};
    };
    s.columns = columns("FAMILLES");
    s.tabs = true;
    s.tabCaption = QStringLiteral("Ventes par familles");
    ReportGrid byProduct;
    byProduct.name = QStringLiteral("cxGrid2");
    byProduct.caption = QStringLiteral("Ventes par produits");
    byProduct.dataset = &products;
    byProduct.columns = columns("PRODUITS");
    s.grids = {byProduct};
    // The screen's date parameters are those of the main dataset, so each time it is reopened the
    // dates are copied to the products as well. Without this the second tab would stay closed or
    // keep an older period.
    s.reopened = [&products](ReportScreen& screen) {
        products.close();
        products.setParam(QStringLiteral("DU"), screen.DU->date());
        products.setParam(QStringLiteral("AU"), screen.AU->date());
        products.open();
    };
    s.closing = [&products] { products.close(); };
    s.landscape = true;
    printExports(s, false);
    return s;
}

// Uses a dataset that the data module holds itself, so it skips dataset() and closes it here,
// leaving the screen to open it.
ReportSetup customerOrdersScreen(const widgets::ScreenContext& ctx)
{
    TDM& dm = *ctx.dm;
    ReportSetup s;
    s.objectName = QStringLiteral("TLISTE_BC_C");
    s.title = QStringLiteral("Liste  des bons de commandes clients");
    s.dataset = &dm.ds(QStringLiteral("ENTET_BC_C"));
    s.dataset->close();
    ReportColumn locked = col("LOCKED", " ");
    locked.check = true;
    ReportColumn customer = col("ID_TIER", "CLIENTS");
    // ID_TIER holds only an id; the grid finds it in CLIENTS by ID_CLIENT and shows DENOMINATION.
    // The command behind this screen therefore prepares CLIENTS and names it among its lists.
    customer.lookup = &dm.CLIENTS();
    customer.lookupKey = QStringLiteral("ID_CLIENT");
    customer.lookupDisplay = QStringLiteral("DENOMINATION");
    s.columns = {locked,
                 col("NUM_BC", "N° B.C."),
                 col("DATE_BC", "DATE"),
                 customer,
                 col("TOTAL_HT", "TOTAL H.T.", true),
                 col("TOTAL_TVA", "TOTAL TVA", true),
                 col("TOTAL_TTC", "TOTAL T.T.C.", true)};
    s.excel = false;
    s.printNeedsRow = false;
    return s;
}

} // namespace vorta::sales::ui
