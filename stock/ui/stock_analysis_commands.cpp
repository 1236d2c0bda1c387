// The stock analysis reports of the "Stock", "Tables" and "Etats" menus: inventories and the price
// list, the stock alert, the stock errors and the negative-stock check, the consumption, the monthly
// variations, the period reports over the documents, the movement journals and the dashboard. Each
// command prepares the report's dataset for the open fiscal year, shows its StockAnalysisScreen
// (described here) and closes the dataset afterwards, putting back the query lines it changed.
#include "core/commands/commands.h"
#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/report/document.h"
#include "stock/stock_analysis.h"
#include "stock/ui/stock_analysis_screen.h"
#include "stock/ui/stock_commands.h"
#include "ui_common/show_print.h"

#include <QComboBox>
#include <QDateEdit>

#include <memory>

namespace vorta::stock::ui {

namespace {

// Screen number whose rights the two consumption commands look up before they open.
constexpr int kStockScreen = 37;

using Dates = ReportSetup::Dates;

// Base of the column descriptions below. The field name is read as Latin-1 and the caption as
// UTF-8, so accents belong in captions only. An omitted caption stays an empty string, and `sum`
// asks for a total.
ReportColumn col(const char* field, const char* caption = nullptr, bool sum = false)
{
    ReportColumn c;
    c.field = QLatin1String(field);
    c.caption = caption ? QString::fromUtf8(caption) : QString();
    c.sum = sum;
    return c;
}

// Takes the column by value and returns it flagged, so the helpers can be nested:
// `cost(col("VALEUR", nullptr, true))` gives a column that is both totalled and marked as cost
// only.
ReportColumn cost(ReportColumn c)
{
    c.costOnly = true;
    return c;
}

// Same pattern as `cost`, setting the count flag and leaving the other settings as they were.
ReportColumn counted(ReportColumn c)
{
    c.count = true;
    return c;
}

// Describes a column whose field holds a key into another list: `MAG_ID` with `ID_MAG` and
// `MAGAZIN` shows the depot name in place of its number. The column keeps the address of `list`,
// so that dataset must outlive the screen, and the command has to name it among its lists to have
// it opened.
ReportColumn lookup(const char* field, const char* caption, data::Dataset& list, const char* key,
                    const char* display)
{
    ReportColumn c = col(field, caption);
    c.lookup = &list;
    c.lookupKey = QLatin1String(key);
    c.lookupDisplay = QLatin1String(display);
    return c;
}

// The screen serves both as the source of the print context and as the parent of the print window.
void showDocument(widgets::ReportScreen& screen, report::Document doc)
{
    widgets::showPrint(screen.context(), doc, &screen);
}

// A named layout over the screen's dataset published as `source`; nothing on an empty list.
ReportAction layoutAction(const char* caption, std::function<QString(widgets::ReportScreen&)> layout,
                          const char* source, std::function<Parameters(widgets::ReportScreen&)> parameters,
                          bool needsRow = true)
{
    // Turned into a string here so that the action, which runs long after this function has
    // returned, carries its own copy.
    const QString sourceName = QLatin1String(source);
    return {QString::fromUtf8(caption), [=](widgets::ReportScreen& s) {
                data::Dataset& ds = s.dataset();
                // The test for a closed dataset comes first, so `isEmpty` is asked only of an open
                // one. Passing `needsRow` as false skips both tests and prints whatever the state
                // of the list.
                if (needsRow && (!ds.isActive() || ds.isEmpty()))
                    return;
                // Without a store of report layouts there is nothing to run, so the click has no
                // effect.
                if (!s.context().reports)
                    return;
                LayoutRun run;
                // Layout name and parameters are asked for at the click, not when the menu is
                // built, so they follow the dates, depot and choices then on the screen.
                run.layout = layout(s);
                run.parameters = parameters(s);
                // The layout finds its data by this name, which may differ from the dataset's own:
                // both inventories are published as "INVENTAIRE".
                run.sources = {{sourceName, &ds}};
                showDocument(
                    s, runLayout(*s.context().reports, *s.context().dm, run, s.context().archiveFolder));
            }};
}

// The article's stock card from the focused row; the depot from `depotField` (or the depot box).
std::function<void(widgets::ReportScreen&)>
cardOf(const char* articleField, const char* depotField,
       std::function<std::pair<QDate, QDate>(widgets::ReportScreen&)> period)
{
    // The lambda copies the two field name pointers, not their text, so callers must pass string
    // literals or other text that lives as long as the screen.
    return [=](widgets::ReportScreen& s) {
        // The stock context is looked up from the screen at the moment of the click; with none, or
        // with no card opener in it, the action does nothing.
        const StockScreenContext* stock = stockContextOf(s);
        if (!stock || !stock->openStockCard)
            return;
        const StockScreenContext& ctx = *stock;
        // A value that cannot be read as a number becomes article 0, as `toInt` does; no check
        // stops the card from being opened with it.
        const int article = s.current(QLatin1String(articleField)).toInt();
        // A null `depotField` means the rows carry no depot of their own, so the one chosen on the
        // screen applies to each of them.
        const int depot = depotField ? s.current(QLatin1String(depotField)).toInt() : s.depotId();
        const auto [from, to] = period(s);
        ctx.openStockCard(ctx, article, depot, from, to, &s);
    };
}

// Shows a report: `prepare` sets the dataset up (its parameters and lines), the screen runs, then
// `cleanup` puts the dataset back; reference lists opened for the screen are closed again.
void showReport(const StockCommandDeps& deps,
                const std::function<ReportSetup(StockScreenContext&, const Period&)>& describe,
                const QStringList& lists = {})
{
    // A local copy that the describers, the screen maker and several screen callbacks refer to by
    // reference. It has to stay alive until `runReportCommand` returns, so the report must not be
    // made to outlive this call.
    StockScreenContext context = deps.context();
    if (!context.dm || !context.ui)
        return;
    // Done before any describer runs, because describers look datasets up by name and change their
    // query lines and parameters.
    ensureStockAnalysisQueries(*context.dm);
    widgets::ReportCommand command;
    command.lists = lists;
    command.describe = [&](const Period& period) { return describe(context, period); };
    // The setup is moved into the screen, which from then on holds the callbacks and their
    // captured state.
    command.make = [&](ReportSetup setup, QWidget* parent) -> std::unique_ptr<widgets::ReportScreen> {
        return std::make_unique<StockAnalysisScreen>(context, std::move(setup), parent);
    };
    widgets::runReportCommand(context, command, deps.parent);
}

// Registers with `CommandCheck::None` and screen 0, so the table is given no right to check. A
// command that needs one has to test it in its own handler, as the consumption commands do.
void add(CommandTable& table, const char* name, const char* label, std::function<void()> handler)
{
    table.add(Command{
        QLatin1String(name), QString::fromUtf8(label), CommandCheck::None, 0, {}, std::move(handler)});
}

// Reads the fiscal year afresh on each call. The stock card callbacks use its first day as their
// start and the date on the screen as their end, so a card covers the year up to the date shown.
std::pair<QDate, QDate> fiscal(StockScreenContext& ctx)
{
    auto p = fiscalYearPeriod(*ctx.dm);
    return {p.du, p.au};
}

// ---------------------------------------------------------------- inventories

ReportSetup inventories(StockScreenContext& ctx, const Period& period)
{
    TDM& dm = *ctx.dm;
    data::Dataset& ds = dm.ds(QStringLiteral("INVENTAIRES"));
    ReportSetup s;
    s.objectName = QStringLiteral("TINVENTAIRES");
    s.title = QStringLiteral("Inventaire permanant");
    s.dataset = &ds;
    // Entry-reference costing lists the stock per entry reference for the time of the screen.
    const QStringList own = ds.selectSql();
    // The dataset's own text was copied just above, before the swap; taken after it, the closing
    // step would put back the wrong query.
    if (entryReferenceMode(dm)) {
        ds.close();
        ds.setSelectSql(dm.ds(QStringLiteral("INVENTAIRES_REF_ENTREE")).selectSql());
        // Runs when the screen is done, after this function has returned: the text is therefore
        // captured by value, while the dataset belongs to the data module and can be captured by
        // reference. In the ordinary mode no closing step is set, as the query was not swapped.
        s.closing = [&ds, own] {
            ds.close();
            ds.setSelectSql(own);
        };
    }
    s.columns = {col("REF"),
                 col("DESIGNATION"),
                 col("FAMILLE"),
                 col("UNITE"),
                 col("STOCK", "EN STOCK"),
                 cost(col("COUT")),
                 cost(col("VALEUR", nullptr, true))};
    s.dates = Dates::One;
    s.dateCaption = QStringLiteral("Date inventaire");
    // The date box starts on the last day of the period, the same day given to parameter `D`
    // below, so the box and the first result agree.
    s.date = period.au;
    // A lambda and not a ready list, because `DT` has to be the date in the box when the user
    // prints.
    auto params = [](widgets::ReportScreen& sc) {
        return Parameters{{"TITRE", "INVENTAIRE DES PRODUIT"}, {"DT", sc.dateText()}};
    };
    s.printMenu = {
        layoutAction(
            "Inventaire", [](auto&) { return QStringLiteral("INVENTAIRE"); }, "INVENTAIRE", params),
        {QStringLiteral("Avec sous totaux"), [params](widgets::ReportScreen& sc) {
             // Same conditions as in `layoutAction`, repeated because this entry also reorders the
             // dataset around the run.
             data::Dataset& d = sc.dataset();
             if (!d.isActive() || d.isEmpty() || !sc.context().reports)
                 return;
             // Every article with movements, in family order, then in designation order.
             d.close();
             d.setSqlLine(1, QStringLiteral("ORDER BY FAMILLE"));
             d.open();
             LayoutRun run{QStringLiteral("INVENTAITE_SOUS_TOTAUX"), params(sc), {{"INVENTAIRE", &d}}};
             report::Document doc =
                 runLayout(*sc.context().reports, *sc.context().dm, run, sc.context().archiveFolder);
             // The layout has run by now, so the dataset can go back to its usual order. The
             // preview comes last: while it is open the list behind it already shows the
             // designation order again.
             d.close();
             d.setSqlLine(1, QStringLiteral("ORDER BY DESIGNATION"));
             sc.reload();
             showDocument(sc, std::move(doc));
         }}};
    // Rows carry their depot here, so the card opens for the depot of the focused row.
    s.doubleClick = cardOf("ID_ART", "ID_MAGAZIN", [&ctx](widgets::ReportScreen& sc) {
        return std::pair{fiscal(ctx).first, sc.D->date()};
    });
    ds.setParam(QStringLiteral("D"), period.au);
    return s;
}

ReportSetup depotInventory(StockScreenContext& ctx, const Period& period)
{
    TDM& dm = *ctx.dm;
    data::Dataset& ds = dm.ds(QStringLiteral("INVENTAIRE_DEPOT"));
    ReportSetup s;
    s.objectName = QStringLiteral("TINVENTAIRE_DEPOT");
    s.title = QStringLiteral("Inventaire permanant");
    s.dataset = &ds;
    // Saved in both costing modes, and put back on closing in both, unlike the inventory over all
    // depots, which does so only after a swap.
    const QStringList own = ds.selectSql();
    ds.close();
    // The replacement is a stored query text, not the query of a second dataset.
    if (entryReferenceMode(dm))
        ds.setSelectSql(TDM::storedText(QStringLiteral("INVENTAIRES_DEPOT_REF_ENTREE")));
    s.closing = [&ds, own] {
        ds.close();
        ds.setSelectSql(own);
    };
    s.columns = {col("REF"),        col("DESIGNATION"),
                 col("FAMILLE"),    col("STOCK", "EN STOCK"),
                 cost(col("COUT")), cost(col("VALEUR", nullptr, true))};
    s.dates = Dates::One;
    s.dateCaption = QStringLiteral("Date inventaire");
    s.date = period.au;
    s.dateWaitsForDepot = true;
    // The depot picked on the screen feeds this query parameter, so the command must also open
    // `MAGAZINS`.
    s.depotParam = QStringLiteral("ID_MAGAZIN");
    // Adds the depot name to the heading, read at the time of printing like the date.
    auto params = [](widgets::ReportScreen& sc) {
        return Parameters{{"TITRE", "INVENTAIRE DES PRODUIT"},
                          {"MAGAZIN", QStringLiteral("DEPOT : ") + sc.depotName()},
                          {"DT", sc.dateText()}};
    };
    s.printMenu = {
        layoutAction(
            "Inventaire", [](auto&) { return QStringLiteral("INVENTAIRE_DEPOT"); }, "INVENTAIRE", params),
        {QStringLiteral("Avec sous totaux"), [params](widgets::ReportScreen& sc) {
             data::Dataset& d = sc.dataset();
             if (!d.isActive() || d.isEmpty() || !sc.context().reports)
                 return;
             d.close();
             d.setSqlLine(2, QStringLiteral("ORDER BY FAMILLE"));
             d.open();
             LayoutRun run{QStringLiteral("INVENT_DEPOT_SOUS_TOTAUX"), params(sc), {{"INVENTAIRE", &d}}};
             report::Document doc =
                 runLayout(*sc.context().reports, *sc.context().dm, run, sc.context().archiveFolder);
             d.close();
             d.setSqlLine(2, QStringLiteral("ORDER BY DESIGNATION"));
             // Opened again directly, with the parameters it already holds, so the grid has its
             // rows back before the preview appears.
             d.open();
             showDocument(sc, std::move(doc));
         }}};
    // No depot field is given, so the card uses the depot chosen on the screen.
    s.doubleClick = cardOf("ID_ART", nullptr, [&ctx](widgets::ReportScreen& sc) {
        return std::pair{fiscal(ctx).first, sc.D->date()};
    });
    ds.setParam(QStringLiteral("D"), period.au);
    return s;
}

ReportSetup priceList(StockScreenContext& ctx, const Period& period)
{
    data::Dataset& ds = ctx.dm->ds(QStringLiteral("ETAT_STOCK"));
    // Commits what is pending in this transaction while keeping its context open. Opening the
    // price list therefore makes earlier uncommitted work in it permanent, which matters if it is
    // ever called in the middle of an operation that may still roll back.
    ctx.dm->TR_VORTA.commitRetaining();
    ReportSetup s;
    s.objectName = QStringLiteral("TLISTE_PRIX");
    s.title = QStringLiteral("Liste des prix des produits disponible");
    s.dataset = &ds;
    // Only the two value columns are totalled; adding up unit prices of different articles would
    // give a meaningless figure.
    s.columns = {col("REF"),
                 col("DESIGNATION"),
                 col("FAMILLE"),
                 col("UNITE"),
                 col("STOCK", "EN STOCK"),
                 col("PRIX_HT", "PRIX H.T."),
                 col("VALEUR_HT", "VALEUR HT", true),
                 col("PRIX_TTC", "PRIX TTC"),
                 col("VALEUR_TTC", "VALEUR TTC", true)};
    s.excel = false;
    s.printMenu = {layoutAction(
        "Liste des prix", [](auto&) { return QStringLiteral("LISTE_PRIX"); }, "liste_prix",
        [](auto&) {
            return Parameters{{"TITRE", "LISTE DES PRIX"}};
        })};
    // Closed before the parameter changes, so that rows left from an earlier opening cannot stand
    // for the new date.
    ds.close();
    ds.setParam(QStringLiteral("D"), period.au);
    return s;
}

ReportSetup brands(StockScreenContext& ctx, const Period& period)
{
    ReportSetup s;
    s.objectName = QStringLiteral("TINVENTAIRES_MARQUES");
    s.title = QStringLiteral("Variation de stocks");
    // The printed heading differs from the window title, so the two are set separately.
    s.printTitle = QStringLiteral("Etat des ventes par marques");
    s.dataset = &ctx.dm->ds(QStringLiteral("inventaires_marques"));
    s.columns = {col("DESIGNATION"),
                 col("VAL_INI", "VAL INITIALE"),
                 col("VAL_ENT", "ACHATS", true),
                 col("VAL_SRT", "CONSOMMATION", true),
                 col("VALEUR", "EN STOCK", true),
                 col("VENTES", nullptr, true),
                 col("MARGES", nullptr, true)};
    s.dates = Dates::Period;
    // The names must match the parameters in the query text; reports that set no names here rely
    // on the defaults of `ReportSetup`.
    s.fromParam = QStringLiteral("DU");
    s.toParam = QStringLiteral("AU");
    s.from = period.du;
    s.to = period.au;
    s.printPeriod = true;
    s.landscape = true;
    return s;
}

// ---------------------------------------------------------------- alerts and checks

ReportSetup alert(StockScreenContext& ctx, const Period&)
{
    // Sets no date parameter: the alert command has already given `D` its value and opened the
    // dataset to see whether there is anything to show. Called without those steps, it would use
    // whatever date the dataset last had.
    ReportSetup s;
    s.objectName = QStringLiteral("TSTOCK_ALERTE");
    s.title = QStringLiteral("Liste stock d'alèrte");
    s.dataset = &ctx.dm->ds(QStringLiteral("STOCK_ALERTE"));
    s.columns = {col("REF"), col("DESIGNATION"), col("STOCK_MIN"), col("STOCK")};
    return s;
}

ReportSetup negativeStock(StockScreenContext& ctx, const Period& period)
{
    TDM& dm = *ctx.dm;
    ReportSetup s;
    s.objectName = QStringLiteral("TCHECK_NEGATIVE_STOCK_FRM");
    s.title = QStringLiteral("Etats des stocks négétifs");
    s.dataset = &dm.ds(QStringLiteral("CHECK_NEGATIVE_STOCK"));
    // The two lookup columns turn numbers into names through `MAGAZINS` and `ARTICLES`, which is
    // why the command registers both lists.
    s.columns = {col("DATE_OPER", "date"),
                 lookup("MAG_ID", "Magasins", dm.MAGAZINS(), "ID_MAG", "MAGAZIN"),
                 lookup("ID_ARTICLE", "Articles", dm.ARTICLES(), "ID_ART", "DESIGNATION"),
                 col("LIBELLE", "Libelle"),
                 col("CLIENT_FOURNISSEUR", "Clients / Fournissseurs"),
                 col("STOCK", "Stock")};
    s.dates = Dates::One;
    s.dateCaption = QStringLiteral("Arrêté au");
    s.date = period.au;
    s.printPeriod = true;
    // The column names differ from the inventory's: the article is in `ID_ARTICLE` and the depot
    // in `MAG_ID`. A wrong name here would open the card for the wrong article or depot.
    s.doubleClick = cardOf("ID_ARTICLE", "MAG_ID", [&ctx](widgets::ReportScreen& sc) {
        return std::pair{fiscal(ctx).first, sc.D->date()};
    });
    s.dataset->setParam(QStringLiteral("D"), period.au);
    return s;
}

ReportSetup stockErrors(StockScreenContext& ctx, const Period& period)
{
    ReportSetup s;
    s.objectName = QStringLiteral("TERREUR_STOCKS");
    s.title = QStringLiteral("Liste des articles qui ont des erreurs dans le stock");
    s.dataset = &ctx.dm->ds(QStringLiteral("STOCK_PROBLEME"));
    s.columns = {col("REF"),
                 col("DESIGNATION"),
                 col("ST_INI", "STOCK INI"),
                 col("ST_ENT", "ENTREES"),
                 col("ST_SRT", "SORTIES"),
                 col("STOCK", "EN STOCK"),
                 col("COUT"),
                 col("VALEUR", nullptr, true)};
    s.dates = Dates::One;
    s.dateCaption = QStringLiteral("Arrêté au");
    s.date = period.au;
    s.excel = false;
    // Built once and used twice, so the menu entry and the double click open the same card.
    const auto card = cardOf("ID_ART", "ID_MAG", [&ctx](widgets::ReportScreen& sc) {
        return std::pair{fiscal(ctx).first, sc.D->date()};
    });
    s.printMenu = {{QStringLiteral("Détails"), card}};
    s.doubleClick = card;
    // The dates come from the period passed in, so the list first shows the state at its last day.
    s.dataset->setParam(QStringLiteral("D"), period.au);
    return s;
}

// ---------------------------------------------------------------- consumption

const QStringList kImports{"Toutes", "Importations", "Locale"};
// The position in the list is cast straight to `FittingChoice`: picking "Revente", index 1, gives
// `FittingChoice(1)`. The texts must stay in the order of the enum, and the same holds for the
// other choice lists here.
const QStringList kFittings{"Toutes", "Revente", "Fourniture et pose"};
const QStringList kTrades{"Toutes", "Détail", "Gros"};
// Shared by both consumption reports, so a change of order or a new entry affects the two of them.
const QStringList kKinds{"Tous", "Matiéres te emballages", "Marchandises", "Produits finis"};

// `byReference` only changes the first column, entry reference or family; the rest is the same.
// The lookups read `ARTICLES`, so a report using these columns has to list it.
QList<ReportColumn> consumptionColumns(TDM& dm, bool byReference)
{
    QList<ReportColumn> c;
    if (byReference)
        c << col("REF_ENTREE", "REF ENTREE");
    else
        c << col("FAMILLE");
    // The same key field is used for two columns, once to show the article's reference and once
    // its designation.
    c << counted(lookup("ID_ART", "REF", dm.ARTICLES(), "ID_ART", "REF"))
      << lookup("ID_ART", "DESIGNATION", dm.ARTICLES(), "ID_ART", "DESIGNATION") << col("QTE")
      << cost(col("COUT")) << cost(col("VALEUR", nullptr, true));
    return c;
}

ReportSetup consumption(StockScreenContext& ctx, const Period& period)
{
    TDM& dm = *ctx.dm;
    data::Dataset& ds = dm.ds(QStringLiteral("ALL_CONSOMMATION"));
    const bool ref = entryReferenceMode(dm);
    ReportSetup s;
    s.objectName = QStringLiteral("TALL_CONSOMMATION");
    s.title = QStringLiteral("Etat des consommations");
    s.dataset = &ds;
    // Passes false in both costing modes: this report keeps the family column, and only the report
    // by depot can show the entry reference instead.
    s.columns = consumptionColumns(dm, false);
    s.dates = Dates::Period;
    s.from = period.du;
    s.to = period.au;
    for (int line = 1; line <= 3; ++line)
        ds.restoreSqlLine(line);
    // Each handler turns the index of its box into a query line and sets it; none of them opens or
    // closes the dataset itself.
    s.choices = {{QStringLiteral("impor_local"),
                  {},
                  kImports,
                  [&ds](int i) { ds.setSqlLine(1, importLine(ImportChoice(i))); }},
                 {QStringLiteral("F_P"),
                  {},
                  kFittings,
                  [&ds](int i) { ds.setSqlLine(2, fittingLine(FittingChoice(i))); }},
                 {QStringLiteral("GROS_DETAIL"),
                  {},
                  kTrades,
                  [&ds](int i) { ds.setSqlLine(3, tradeLine(TradeChoice(i))); }},
                 {QStringLiteral("type_produit"), {}, kKinds, [&ds, ref](int i) {
                      ds.setSqlLine(1, kindLine(KindChoice(i), ref, false));
                  }}};
    // A box that is not found counts as index 0, the first entry, which is "Toutes" in the three
    // lists read here.
    auto choice = [](widgets::ReportScreen& sc, const char* name) {
        QComboBox* b = sc.choiceBox(QLatin1String(name));
        return b ? b->currentIndex() : 0;
    };
    // Gives the caption instead of the index, for the layout that prints the choices as text. A
    // missing box gives an empty caption.
    auto text = [](widgets::ReportScreen& sc, const char* name) {
        QComboBox* b = sc.choiceBox(QLatin1String(name));
        return b ? b->currentText() : QString();
    };
    s.printMenu = {layoutAction(
                       "Model 01", [](auto&) { return QStringLiteral("Etat_Consommation"); }, "CONSOMMATION",
                       [choice](widgets::ReportScreen& sc) {
                           // "Model 01" receives the choices as enum values, "Model 02" as the
                           // captions the user sees.
                           return consumptionFlags(
                               sc.fromText(), sc.toText(), ImportChoice(choice(sc, "impor_local")),
                               FittingChoice(choice(sc, "F_P")), TradeChoice(choice(sc, "GROS_DETAIL")));
                       }),
                   layoutAction(
                       "Model 02",
                       [](widgets::ReportScreen& sc) {
                           // The costing mode is read again at printing, so the layout follows the
                           // mode in force then and not the one at opening.
                           return entryReferenceMode(*sc.context().dm)
                                      ? QStringLiteral("CONSOMMATION_ref_entree")
                                      : QStringLiteral("CONSOMMATION");
                       },
                       "CONSOMMATION",
                       [text](widgets::ReportScreen& sc) {
                           return consumptionCaptions(sc.fromText(), sc.toText(), text(sc, "impor_local"),
                                                      text(sc, "F_P"), text(sc, "GROS_DETAIL"));
                       })};
    // The card covers the two dates on the screen, not the fiscal year as in the inventories, so
    // its movements match the consumption listed.
    s.doubleClick = cardOf("ID_ART", nullptr, [](widgets::ReportScreen& sc) {
        return std::pair{sc.DU->date(), sc.AU->date()};
    });
    // "Fermer" puts back the article-kind line; the others keep their last filter into the next opening.
    s.closing = [&ds] { ds.setSqlLine(1, QStringLiteral("where matiere is not null")); };
    return s;
}

ReportSetup depotConsumption(StockScreenContext& ctx, const Period& period)
{
    TDM& dm = *ctx.dm;
    // Both conditions are needed: entry-reference costing, and a context that supplies the module
    // holding its queries. If either fails, the report falls back to the ordinary dataset, and
    // `ref` carries that decision to the columns, the filter and the layouts.
    const bool ref = entryReferenceMode(dm) && ctx.dmRef;
    data::Dataset& ds = ref ? ctx.dmRef->ds(QStringLiteral("CONSOMMATION_DEPOT"))
                            : dm.ds(QStringLiteral("CONSOMMATION_DEPOT"));
    ReportSetup s;
    s.objectName = QStringLiteral("Tconsommation_depot");
    s.title = QStringLiteral("Etat des consommations");
    s.dataset = &ds;
    // By entry reference the second grid, with the entry reference first; else the third.
    s.gridName = ref ? QStringLiteral("cxGrid2") : QStringLiteral("cxGrid3");
    // Columns and dataset have to agree, so both depend on `ref`: the entry reference column goes
    // with the query taken from `dmRef`.
    s.columns = consumptionColumns(dm, ref);
    s.dates = Dates::Period;
    s.fromParam = QStringLiteral("DU");
    s.toParam = QStringLiteral("AU");
    s.from = period.du;
    s.to = period.au;
    s.depotParam = QStringLiteral("ID_MAGAZIN");
    // The last argument is true here and false in the report over all depots, as `kindLine` writes
    // its condition for the query at hand.
    s.choices = {{QStringLiteral("type_produit"), {}, kKinds, [&ds, ref](int i) {
                      ds.setSqlLine(1, kindLine(KindChoice(i), ref, true));
                  }}};
    s.printMenu = {layoutAction(
        "Model 01",
        [ref](auto&) {
            return ref ? QStringLiteral("Etat_Consommation_depot1_ref_entree")
                       : QStringLiteral("Etat_Consommation_depot1");
        },
        "CONSOMMATION",
        [ref](widgets::ReportScreen& sc) {
            // This screen has no boxes for import, fitting or trade, so the flags are passed as
            // `All`.
            Parameters p = consumptionFlags(sc.fromText(), sc.toText(), ImportChoice::All, FittingChoice::All,
                                            TradeChoice::All);
            // The depot name is passed only to the ordinary layout; the one by entry reference
            // gets the flags alone.
            if (!ref)
                p.append({QStringLiteral("depot"), sc.depotName()});
            return p;
        })};
    s.doubleClick = cardOf("ID_ART", nullptr, [](widgets::ReportScreen& sc) {
        return std::pair{sc.DU->date(), sc.AU->date()};
    });
    ds.close();
    ds.restoreSqlLine(1);
    return s;
}

// ---------------------------------------------------------------- variations

QList<ReportColumn> variationColumns(const char* purchaseCaption)
{
    // Opening and closing stock have no total: adding monthly balances would count the same goods
    // again and again, while the flows between them do add up. Only the caption of the local
    // purchases differs between the two reports.
    return {col("MOIS"),
            col("VAL_STK_INI", "STOCK  INITIAL"),
            col("ACHAT_IMPO", "ACHAT IMPO", true),
            col("ACHAT_LOC", purchaseCaption, true),
            col("AVOIR_ACHAT", "AVOIR ACHAT", true),
            col("CONSOMMATIONS", "CONSOM.", true),
            col("AVOIR_VENTE", "AVOIR VENTE", true),
            col("STOCK_FINAL", "STOCK FINAL")};
}

ReportChart variationChart()
{
    // Title, then the field along the axis, then the series as pairs of field and legend. Shared
    // by both variation reports, whose datasets must therefore supply these fields.
    return {QStringLiteral("Variation des stocks"),
            QStringLiteral("MOIS"),
            {{"ACHAT_LOC", "Achats"}, {"CONSOMMATIONS", "Consommations"}, {"STOCK_FINAL", "Stock final"}}};
}

ReportSetup variation(StockScreenContext& ctx, const Period&)
{
    data::Dataset& ds = ctx.dm->ds(QStringLiteral("VARIATION_STOCK"));
    ReportSetup s;
    s.objectName = QStringLiteral("TVARIATION_STOCK");
    s.title = QStringLiteral("Variation des stocks");
    s.dataset = &ds;
    s.columns = variationColumns("ACHAT/PROD");
    // The box index is shifted by 2 to give parameter `M`: "Matières" at index 0 sends 2,
    // "Marchadises" 3 and "Produits finis" 4. A new entry has to respect this sequence.
    s.choices = {{QStringLiteral("depot"),
                  QStringLiteral("Type"),
                  {"Matières", "Marchadises", "Produits finis"},
                  [&ds](int i) { ds.setParam(QStringLiteral("M"), 2 + i); }}};
    s.chart = variationChart();
    s.landscape = true;
    s.printNeedsRow = false;
    ds.close();
    // Starts with 2, the value of the box's first entry, so the query has a valid parameter before
    // the user touches the box.
    ds.setParam(QStringLiteral("M"), 2);
    return s;
}

ReportSetup depotVariation(StockScreenContext& ctx, const Period&)
{
    data::Dataset& ds = ctx.dm->ds(QStringLiteral("VARIATION_STOCK_DEPOT"));
    ReportSetup s;
    s.objectName = QStringLiteral("TVARIATION_STOCK_DEPOT");
    s.title = QStringLiteral("Variation des stocks");
    s.dataset = &ds;
    s.columns = variationColumns("ACHAT LOC");
    // The depot replaces the article type as the choice of this report, so the query has
    // `ID_MAGAZIN` where the other has `M`.
    s.depotParam = QStringLiteral("ID_MAGAZIN");
    s.chart = variationChart();
    s.landscape = true;
    s.printNeedsRow = false;
    data::Dataset& params = ctx.dm->PARAMETRES();
    ds.close();
    // The year comes from the settings row and not from the period passed in. With the settings
    // closed or empty, 0 is sent, so the parameter still has a value; the open test comes first
    // because the field is read only from an existing row.
    ds.setParam(QStringLiteral("ANNEE"), params.isActive() && !params.isEmpty()
                                             ? params.field(QStringLiteral("EXERCICE")).value().toInt()
                                             : 0);
    return s;
}

// ---------------------------------------------------------------- period reports and journals

ReportSetup periodReport(StockScreenContext& ctx, const Period& period, const char* object, const char* title,
                         const char* dataset, QList<ReportColumn> columns)
{
    // Common base of the reports between two dates. It leaves the parameter names at their
    // defaults and does not touch the dataset's query, so a report that needs other names or extra
    // lines changes the returned setup.
    ReportSetup s;
    s.objectName = QLatin1String(object);
    s.title = QString::fromUtf8(title);
    s.dataset = &ctx.dm->ds(QLatin1String(dataset));
    s.columns = std::move(columns);
    s.dates = Dates::Period;
    s.from = period.du;
    s.to = period.au;
    s.printPeriod = true;
    s.landscape = true;
    return s;
}

// Serves customers and suppliers alike: `sales` names the field of the turnover, which is
// `TOTAL_ACHATS` for suppliers and `TOTAL_VENTES` for customers. The other fields must have the
// same names in both datasets.
QList<ReportColumn> balanceColumns(const char* who, const char* name, const char* sales,
                                   const char* salesCaption)
{
    return {counted(col(name, who)),
            col("ROTATION", "ROTAT", true),
            col("SOLDE_INI", "SOLDE INI", true),
            col(sales, salesCaption, true),
            col("TOTAL_AVOIRS", "AVOIRS", true),
            col("TOTAL_REGLEMENT", "REGLEMENTS", true),
            col("SOLDE", nullptr, true)};
}

// Quantity and amount are totalled but the mean purchase price is not, since a sum of averages
// says nothing. Local and import purchases share this list.
QList<ReportColumn> purchaseColumns()
{
    return {counted(col("NOM_FOURN", "FOURNISSEURS")), col("NOM_PRODUIT", "PRODUITS"),
            col("TOTAL_QUANTITE", "QUANTITES", true), col("MOYEN_P_U", "MOYEN P.A.U."),
            col("TOTAL_HT", "TOTAL H.T.", true)};
}

// Common to the movement journals; only the amount is totalled, as quantities in different units
// cannot be added.
QList<ReportColumn> journalColumns()
{
    return {col("REF"), col("DESIGNATION"),      col("UNITE"),
            col("QTE"), col("PRIX_U", "PRIX U"), col("MNT_HT", "MONTANT", true)};
}

// Builds on `periodReport` and adds the article card. `excel` is handed on as given, and `byDepot`
// says whether the rows have an `ID_MAGAZIN` of their own.
ReportSetup journal(StockScreenContext& ctx, const Period& period, const char* object, const char* title,
                    const char* dataset, bool excel, bool byDepot)
{
    ReportSetup s = periodReport(ctx, period, object, title, dataset, journalColumns());
    s.excel = excel;
    // Without a depot in the rows the null name makes `cardOf` take the depot from the screen. The
    // card's period is that of the journal.
    s.doubleClick = cardOf("ID_ART", byDepot ? "ID_MAGAZIN" : nullptr, [](widgets::ReportScreen& sc) {
        return std::pair{sc.DU->date(), sc.AU->date()};
    });
    return s;
}

// Ignores the period and sets no date boxes, so the dataset decides by itself which months it
// returns.
ReportSetup monthlySales(StockScreenContext& ctx, const Period&)
{
    ReportSetup s;
    s.objectName = QStringLiteral("TRECAP_MENS_VENTES");
    s.title = QStringLiteral("Recap mensuelle des ventes");
    s.dataset = &ctx.dm->ds(QStringLiteral("RECAP_MENS_VENTES"));
    s.columns = {col("MOIS"),
                 col("AVOIR", "AVOIRS"),
                 col("HT", "TOTAL HT", true),
                 col("TVA", "TOTAL TVA", true),
                 col("TTC", "TOTAL TTC", true),
                 col("TIMBRE", nullptr, true),
                 col("REMISE", "REMISES", true),
                 col("T_FACT", "TOTAL FACT", true),
                 col("T_REGT", "REGLEMENTS", true),
                 col("CA", "C.A.", true),
                 col("CONS", "CONSOM.", true),
                 col("MARGE", nullptr, true)};
    // The axis uses `CODE_MOIS` while the grid shows `MOIS`, so the dataset must keep both fields.
    s.chart = ReportChart{QStringLiteral("Recap mensuelle des ventes"),
                          QStringLiteral("CODE_MOIS"),
                          {{"CA", "Chiffre d'affaires"},
                           {"CONS", "Consommations"},
                           {"MARGE", "Marges"},
                           {"T_FACT", "Total Factures"},
                           {"T_REGT", "Règlements"}}};
    s.landscape = true;
    s.printNeedsRow = false;
    return s;
}

ReportSetup monthlyProduct(StockScreenContext& ctx, const Period&)
{
    TDM& dm = *ctx.dm;
    data::Dataset& articles = dm.ds(QStringLiteral("ETAT_STOCK_SC"));
    // The article list is built before the screen exists. The dataset is closed, dated and opened
    // again so that the names offered are those of the proposed date.
    articles.close();
    articles.setParam(QStringLiteral("D"),
                      proposedDate(dm, ctx.clock ? ctx.clock->today() : QDate::currentDate()));
    articles.open();
    articles.fetchAll();
    QStringList names;
    QList<int> ids;
    // If either field is missing the loop below does not run, and the product box is left without
    // entries.
    const data::Field* id = articles.findField(QStringLiteral("ID_ARTICLE"));
    const data::Field* name = articles.findField(QStringLiteral("DESIGNATION"));
    // The status has a row per depot and article: each article is offered once.
    for (int r = 0; id && name && r < articles.recordCount(); ++r) {
        const int article = articles.valueAt(r, id->index()).toInt();
        // Rows for article 7 in depot 1, article 7 in depot 2 and article 9 in depot 1 leave 7 and
        // 9. The number and the name are added together, so position `i` means the same article in
        // both lists; the box handler depends on that.
        if (ids.contains(article))
            continue;
        ids << article;
        names << articles.valueAt(r, name->index()).toString();
    }
    data::Dataset& ds = dm.ds(QStringLiteral("VENTES_MENSUEL_PRODUIT"));
    ReportSetup s;
    s.objectName = QStringLiteral("TVENTES_MENSUEL_PRODUIT");
    s.title = QStringLiteral("Ventes mensuelles des produits");
    s.printTitle = QStringLiteral("Ventes mensuelle par produit");
    s.dataset = &ds;
    s.columns = {col("CODE_MOIS", "MOIS"),
                 col("VAL_STK_INI", "STOCK INI"),
                 col("ACHAT_IMPO", "ACHAT IMPO"),
                 col("ACHAT_LOC", "ACHAT LOC"),
                 col("AVOIR_ACHAT", "AVOIR ACHAT"),
                 col("CONSOMMATIONS", "CONSOM."),
                 col("AVOIR_VENTE", "AV VENTES"),
                 col("STOCK_FINAL", "EN STOCK"),
                 col("TOTAL_VENTE", "VENTES"),
                 col("CA", "C.A."),
                 col("MARGE")};
    // The numbers are captured by value because the local list is gone when the user chooses. An
    // index outside the list, such as -1 for no selection, gives 0 through `value`, not an invalid
    // access.
    s.choices = {{QStringLiteral("produit"), QStringLiteral("Produit"), names,
                  [&ds, ids](int i) { ds.setParam(QStringLiteral("ID_ART"), ids.value(i)); }}};
    s.chart = ReportChart{QStringLiteral("Ventes mensuelles"),
                          QStringLiteral("CODE_MOIS"),
                          {{"VAL_STK_INI", "STK INI"},
                           {"CONSOMMATIONS", "CONS."},
                           {"STOCK_FINAL", "STK F"},
                           {"CA", "C.A."},
                           {"MARGE", "Marges"}}};
    s.landscape = true;
    s.printNeedsRow = false;
    s.excel = false;
    // The article status was opened here and not through the command's lists, so the report has to
    // close it itself.
    s.closing = [&articles] { articles.close(); };
    ds.close();
    // Starts on the first article offered, or on 0 when there is none.
    ds.setParam(QStringLiteral("ID_ART"), ids.value(0));
    return s;
}

ReportSetup salesByPaymentMode(StockScreenContext& ctx, const Period& period)
{
    ReportSetup s =
        periodReport(ctx, period, "TCA_PAR_MREGL", "Ventes par mode de règelemnt", "CA_PAR_MREGL",
                     {col("MODE_REGLEMENT", "M. REGLT."), col("HT", "H.T.", true), col("TVA", nullptr, true),
                      col("TTC", nullptr, true), col("TIMBRE", nullptr, true), col("REMISE", nullptr, true),
                      col("TOTAL", nullptr, true)});
    // This query names its dates `d1` and `d2`, so the defaults left by `periodReport` are
    // replaced.
    s.fromParam = QStringLiteral("d1");
    s.toParam = QStringLiteral("d2");
    s.excel = false;
    // The grid and the chart use the same fields; the payment mode is the axis, with one series
    // per amount.
    s.chart = ReportChart{QStringLiteral("Ventes par mode de règlement"),
                          QStringLiteral("MODE_REGLEMENT"),
                          {{"HT", "H.T."},
                           {"TVA", "T.V.A"},
                           {"TTC", "T.T.C."},
                           {"TIMBRE", "TIMBRE"},
                           {"REMISE", "REMISE"},
                           {"TOTAL", "TOTAL"}}};
    return s;
}

ReportSetup dashboard(StockScreenContext& ctx, const Period& year)
{
    // The week of today, or of the open year's nearest day when today lies outside it, its days kept
    // within the year.
    const auto [monday, sunday] =
        weekOf(dateInYear(year, ctx.clock ? ctx.clock->today() : QDate::currentDate()));
    data::Dataset& ds = ctx.dm->ds(QStringLiteral("dashboard_01"));
    ReportSetup s;
    s.objectName = QStringLiteral("Tdashboard_01");
    s.title = QStringLiteral("Tableau de bord 01");
    s.dataset = &ds;
    s.columns = {col("DATE_OP", "DATE"),
                 col("CAPITAM_MP", "CAPITAM MP"),
                 col("CAPITAM_PF", "CAPITAL PF"),
                 col("ACHATS"),
                 col("VENTES"),
                 col("CREACES", nullptr, true),
                 col("DETTES", nullptr, true)};
    s.dates = Dates::Period;
    s.fromParam = QStringLiteral("du");
    s.toParam = QStringLiteral("au");
    // Both ends are limited to the open year. If its last day is a Wednesday and today is the day
    // before, the report runs from Monday to that Wednesday and not to Sunday.
    s.from = dateInYear(year, monday);
    s.to = dateInYear(year, sunday);
    s.printPeriod = true;
    s.landscape = true;
    s.printNeedsRow = false;
    s.chart = ReportChart{QStringLiteral("Tableau de bord de la semaine"),
                          QStringLiteral("DATE_OP"),
                          {{"CAPITAM_MP", "Capital MP"},
                           {"CAPITAM_PF", "Capital PF"},
                           {"ACHATS", "Achats"},
                           {"VENTES", "Ventes"},
                           {"CREACES", "Créances"},
                           {"DETTES", "Dettes"}}};
    // Closed so that rows from an earlier week are gone before the new dates apply.
    ds.close();
    return s;
}

} // namespace

// Fills the table with one entry per report. Most handlers only pair a describer with the lists it
// needs and go through `showReport`; the alert and the consumption commands do some work of their
// own first. Handlers hold copies of the dependencies, because they run long after this function
// has returned.
void registerStockAnalysisCommands(CommandTable& table, const StockCommandDeps& deps)
{
    using Describe = std::function<ReportSetup(StockScreenContext&, const Period&)>;
    // Wraps a describer and its lists into a handler. The lists must include the datasets used by
    // the describer's lookups, and `MAGAZINS` when the depot is chosen on the screen.
    auto report = [deps](Describe describe, QStringList lists = {}) {
        return [deps, describe, lists] { showReport(deps, describe, lists); };
    };
    add(table, "Inventaire2Click", "Inventaire", report(inventories));
    add(table, "Inventairepardpt1Click", "Inventaire par dépôt", report(depotInventory, {"MAGAZINS"}));
    add(table, "Listedesprix1Click", "Liste des prix", report(priceList));
    add(table, "Etatdesventesparmarques1Click", "Etat des ventes par marques", report(brands));
    add(table, "Etatdesstocksngtifs1Click", "Etat des stocks négétifs",
        report(negativeStock, {"MAGAZINS", "ARTICLES"}));
    add(table, "Problmesdestock1Click", "Erreurs Stocks", report(stockErrors));
    // The alert is shown only when some article is below its minimum, and never in entry-reference
    // costing.
    add(table, "Stockdalrte1Click", "Stock d'alèrte", [deps] {
        StockScreenContext context = deps.context();
        // Unlike in `showReport`, the module is needed here already, to test the mode and the
        // alert list, so the context is checked at this point too.
        if (!context.dm || !context.ui || entryReferenceMode(*context.dm))
            return;
        // Needed before the dataset is fetched below; the later call in `showReport` would come
        // too late for the test.
        ensureStockAnalysisQueries(*context.dm);
        data::Dataset& ds = context.dm->ds(QStringLiteral("STOCK_ALERTE"));
        ds.close();
        // Uses the clock of the context when there is one, else the system date, and lets
        // `proposedDate` settle the day from it. Opening with this value makes the test below
        // reflect the current stock.
        ds.setParam(QStringLiteral("D"),
                    proposedDate(*context.dm, context.clock ? context.clock->today() : QDate::currentDate()));
        ds.open();
        // Nothing to report: the dataset is closed again and the user sees no window. Otherwise it
        // stays open for the report that follows.
        if (ds.isEmpty()) {
            ds.close();
            return;
        }
        showReport(deps, alert);
    });
    // Like `report`, but with two steps first: filling the flags and checking the right. The
    // context made here serves those steps only, as `showReport` asks for its own.
    auto consumptionCommand = [deps](Describe describe, QStringList lists) {
        return [deps, describe, lists] {
            StockScreenContext context = deps.context();
            if (!context.dm || !context.ui)
                return;
            // The flags are filled before the right is checked, as the users have always seen.
            fillConsumptionFlags(*context.dm);
            // A context without a rights lookup grants everything, so the check limits users only
            // where a lookup is supplied.
            const Rights rights = context.rights ? context.rights(kStockScreen) : Rights::all();
            if (!rights.ouvrir) {
                context.ui->warn(QStringLiteral("Vous n'avez pas les autorisatins nécessaires"));
                return;
            }
            showReport(deps, describe, lists);
        };
    };
    // `ARTICLES` is listed because the reference and designation columns are looked up there; the
    // report by depot below also needs `MAGAZINS`.
    add(table, "Consommation1Click", "Consommation", consumptionCommand(consumption, {"ARTICLES"}));
    add(table, "Consommationpardpot1Click", "Consommation par dépot",
        consumptionCommand(depotConsumption, {"ARTICLES", "MAGAZINS"}));
    add(table, "Variationmensuelle1Click", "Variation mensuelle", report(variation));
    add(table, "Variationmensuellepardpot1Click", "Variation mensuelle par dépot",
        report(depotVariation, {"MAGAZINS"}));

    add(table, "Balancedesfournisseurs1Click", "Balance des fournisseurs",
        report([](StockScreenContext& c, const Period& p) {
            // The supplier balance names its own fields for the name and the turnover; the rest
            // comes from the shared column list.
            ReportSetup s = periodReport(
                c, p, "TBALANCE_FOURNISSEURS", "Balance des fournisseurs", "BALANCE_FOURNISSEURS",
                balanceColumns("FOURNISSEURS", "NOM_FOURN", "TOTAL_ACHATS", "ACHATS"));
            return s;
        }));
    add(table, "Balancedesclients1Click", "Balance des clients",
        report([](StockScreenContext& c, const Period& p) {
            return periodReport(c, p, "TBALANCE_CLIENTS", "Balance des clients", "BALANCE_CLIENTS",
                                balanceColumns("CLIENTS", "NOM_CLIENT", "TOTAL_VENTES", "VENTES"));
        }));
    add(table, "Recapmensueldesventes1Click", "Recap. mensuel des ventes", report(monthlySales));
    add(table, "AchatslocauxFournisseursArticles1Click", "Achats locaux Fournisseurs/Articles",
        report([](StockScreenContext& c, const Period& p) {
            return periodReport(c, p, "TACHATS_LOC_ART_FOUR", "Achats locaux fournisseurs/produits",
                                "ACHATS_LOC_ART_FOUR", purchaseColumns());
        }));
    add(table, "AchatsimportFournisseursArticles1Click", "Achats import. Fournisseurs/Articles",
        report([](StockScreenContext& c, const Period& p) {
            ReportSetup s =
                periodReport(c, p, "TACHATS_IMP_ART_FOUR", "Achats importation fournisseurs/produits",
                             "ACHATS_IMP_ART_FOUR", purchaseColumns());
            // The only difference from the local purchases besides the title and dataset: the
            // Excel export is switched off.
            s.excel = false;
            return s;
        }));
    add(table, "ventesmensuellesproduit1Click", "ventes mensuelles par produit", report(monthlyProduct));
    add(table, "Ventesparmodederglement1Click", "Ventes par mode de règlement", report(salesByPaymentMode));
    add(table, "Listedessorties1Click", "Liste des sorties",
        report(
            [](StockScreenContext& c, const Period& p) {
                ReportSetup s = journal(c, p, "TMVT_SORTIES", "Liste des sorties", "MVT_SORTIES", true, true);
                // The one journal with a filter row: its conditions go on a line of their own.
                data::Dataset& d = *s.dataset;
                if (!d.hasSlot(QStringLiteral("GRID_FILTER"))) {
                    d.setSqlLine(1, QStringLiteral("WHERE ID_ART IS NOT NULL"));
                    d.setSqlLine(2, QString());
                    d.declareSlot(QStringLiteral("GRID_FILTER"), 2);
                }
                // Set at each opening, outside the test, because the setup is new every time while
                // the slot stays with the dataset.
                s.filterSlot = QStringLiteral("GRID_FILTER");
                return s;
            },
            {"MAGAZINS"}));
    // The credit notes on exits have neither an Excel export nor a depot in their rows, hence the
    // two false values.
    add(table, "Avoirssorties1Click", "Avoirs sur sorties",
        report([](StockScreenContext& c, const Period& p) {
            return journal(c, p, "TMVT_AV_SORTIES", "Liste des avoirs sorties", "MVT_AV_SORTIES", false,
                           false);
        }));
    // Takes the depot from the rows, as the list of exits does, and opens `MAGAZINS` with it.
    add(table, "Listedesentreslocales1Click", "Liste des entrées locales",
        report(
            [](StockScreenContext& c, const Period& p) {
                return journal(c, p, "TMVT_ENT_LOC", "Liste des entrées locales", "MVT_ENTREES_LOC", true,
                               true);
            },
            {"MAGAZINS"}));
    add(table, "Listedesentresimportation1Click", "Liste des entrées importation",
        report([](StockScreenContext& c, const Period& p) {
            return journal(c, p, "TMVT_ENT_IMP", "Liste des entrées importation", "MVT_ENTREES_IMP", false,
                           false);
        }));
    add(table, "Avoirssurentres1Click", "Avoirs sur entrées",
        report([](StockScreenContext& c, const Period& p) {
            return journal(c, p, "Tmvt_avoir_ent", "Liste des avoirs entrées", "MVT_AV_ENTREES", false,
                           false);
        }));
    add(table, "ableudebord011Click", "Tableu de bord 01", report(dashboard));
}

} // namespace vorta::stock::ui
