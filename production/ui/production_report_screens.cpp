/*
 * Describes three production reports as ReportSetup values and hands each to the generic report
 * screen. A builder makes sure the production queries exist, picks its dataset by name and sets
 * the columns, the dates and the print actions; the constructor passes the result to its base and
 * then opens the rows if they are not open yet. The print actions are kept in the setup and
 * receive the screen when they run, so they work on the rows and dates of that moment. The test
 * deciding whether production costs may be seen is here too.
 */
#include "production/ui/production_report_screens.h"

#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "production/production_reports.h"
#include "ui_common/show_print.h"

namespace vorta::production::ui {

namespace {

// A null caption becomes an empty string, which leaves the heading to the report screen. Captions
// are read as UTF-8, field names as Latin-1.
widgets::ReportColumn productionColumn(const char* field, const char* caption = nullptr)
{
    widgets::ReportColumn c;
    c.field = QLatin1String(field);
    c.caption = caption ? QString::fromUtf8(caption) : QString();
    return c;
}

// `layout` over the screen's rows, "DU" and "AU" as its boxes show them.
void printProductionList(widgets::ReportScreen& screen, const char* layout, const char* dataset)
{
    // Without a report engine in the context the print does nothing and says nothing.
    const widgets::ScreenContext& c = screen.context();
    if (!c.reports)
        return;
    widgets::showPrint(c,
                       previewProductionList(*c.dm, *c.reports, QLatin1String(layout), QLatin1String(dataset),
                                             screen.fromText(), screen.toText(), c.archiveFolder),
                       &screen);
}

// Runs as an argument of the base constructor, before any screen exists, so it may use the context
// but nothing of the screen.
widgets::ReportSetup productionLines(const ProductionScreenContext& context, const QDate& from,
                                     const QDate& to, bool batches)
{
    // Must come before the dataset is asked for by name below.
    ensureProductionQueries(*context.dm);
    // The user's row read again: the cost columns follow its SUPER_ADM as it stands now.
    productionCostsShown(context);
    widgets::ReportSetup s;
    s.objectName = QStringLiteral("TEX_F_PRODUCTION");
    s.title = QStringLiteral("Fiches de production");
    s.dataset = &context.dm->ds(QStringLiteral("IMP_FICHE_PRODUCTION"));
    s.gridName = QStringLiteral("PRODUCTION");
    widgets::ReportColumn batchesColumn = productionColumn("NBRE_PREPARATION", "N.PREP");
    // The column is in the list either way and only hidden without batches, so the positions of
    // the columns after it do not change.
    batchesColumn.hidden = !batches;
    widgets::ReportColumn cost = productionColumn("COUT_ACHAT", "COUT");
    // Marked rather than left out: the report screen decides on the cost columns, which is why the
    // user's row was reloaded above.
    cost.costOnly = true;
    widgets::ReportColumn value = productionColumn("COUT_DINARS", "VALEUR");
    value.costOnly = true;
    value.sum = true;
    value.sumFormat = QStringLiteral("0,0.00");
    s.columns = {productionColumn("MAGAZIN"),
                 productionColumn("NUM_FACT", "NUM"),
                 productionColumn("DATE_FACT", "DATE"),
                 productionColumn("FAMILLE"),
                 productionColumn("REF"),
                 productionColumn("DESIGNATION"),
                 productionColumn("UNITE", "U"),
                 batchesColumn,
                 productionColumn("QUANTITE", "QTE"),
                 cost,
                 value};
    s.dates = widgets::ReportSetup::Dates::Period;
    s.from = from;
    s.to = to;
    s.refresh = widgets::ReportSetup::Refresh::OnEnter;
    s.enterMoves = widgets::ReportSetup::EnterMoves::Stay;
    s.filterSlot = QStringLiteral("GRID_FILTER");
    s.closeName = QStringLiteral("cxButton4");
    // The actions outlive this function, so batches is captured by value. It also chooses the
    // layout of the consumption sheet, which keeps the paper in step with the "N.PREP" column.
    s.printMenu = {
        {QStringLiteral("Etat des productions"),
         [](widgets::ReportScreen& screen) {
             // An empty list prints nothing.
             if (!screen.dataset().isEmpty())
                 printProductionList(screen, report_texts::kProductionState, "IMP_FICHE_PRODUCTION");
         }},
        {QStringLiteral("Fiche de consommation"),
         [batches](widgets::ReportScreen& screen) {
             const widgets::ScreenContext& c = screen.context();
             // The sheet is that of the current line; the field is read from the dataset and needs
             // no column in the grid. Without a valid value there is no sheet to print.
             const QVariant sheet = screen.current(QStringLiteral("ID_ENTETE"));
             if (!c.reports || !sheet.isValid())
                 return;
             // The dates come from the query's parameters and not from the date boxes, which may
             // have been changed since. When no document comes back, nothing is shown.
             data::Dataset& d = screen.dataset();
             // The consumption is looked for over the dates the lines were read for.
             if (auto doc = previewConsumptionSheet(*c.dm, *c.reports,
                                                    {sheet, d.param(QStringLiteral("D1")).toDate(),
                                                     d.param(QStringLiteral("D2")).toDate(),
                                                     consumptionSheetLayout(false, batches)},
                                                    c.archiveFolder))
                 widgets::showPrint(c, *doc, &screen);
         }},
    };
    return s;
}

widgets::ReportSetup productionRecap(const ProductionScreenContext& context, const QDate& from,
                                     const QDate& to)
{
    ensureProductionQueries(*context.dm);
    widgets::ReportSetup s;
    s.objectName = QStringLiteral("Trecap_production");
    s.title = QStringLiteral("Etat des camions");
    s.dataset = &context.dm->ds(QStringLiteral("recap_production"));
    s.columns = {productionColumn("DESIGNATION_ENTREE", "DESIGNATION  P.F."),
                 productionColumn("SOMME_QTE_ENTREE", "QTE P.F."),
                 productionColumn("DESIGNATION_SORTIE", "DESIGNATION M.P."),
                 productionColumn("SOMME_QTE_SORTIE", "QTE M.P.")};
    s.dates = widgets::ReportSetup::Dates::Period;
    s.from = from;
    s.to = to;
    // This query has its own names for the two dates, so they are given here; the production
    // lines, which leave the names alone, are read through D1 and D2.
    s.fromParam = QStringLiteral("du");
    s.toParam = QStringLiteral("Au");
    s.refresh = widgets::ReportSetup::Refresh::OnEnter;
    s.enterMoves = widgets::ReportSetup::EnterMoves::Stay;
    s.closeName = QStringLiteral("cxButton4");
    // The recap can be printed with no rows, and its print action accordingly makes no test for an
    // empty dataset.
    s.printNeedsRow = false;
    s.print = [](widgets::ReportScreen& screen) {
        printProductionList(screen, report_texts::kProductionRecap, "recap_production");
    };
    // The screen's own Excel button is turned off and replaced by "Exporter", which calls the same
    // kind of export from a button with its own name.
    s.excel = false;
    s.buttons = {{QStringLiteral("cxButton1"), QStringLiteral("Exporter"),
                  [](widgets::ReportScreen& screen) { screen.exportExcel(); }}};
    return s;
}

widgets::ReportSetup productionEntries(const ProductionScreenContext& context, const QDate& from,
                                       const QDate& to)
{
    ensureProductionQueries(*context.dm);
    widgets::ReportSetup s;
    s.objectName = QStringLiteral("TMVT_ENTREE_PRODUCTION");
    s.title = QStringLiteral("Liste des avoirs entrées");
    s.dataset = &context.dm->ds(QStringLiteral("MVT_ENTREE_PRODUCTION"));
    // Quantity and amount are totalled, the unit price is not: a sum of unit prices would mean
    // nothing.
    widgets::ReportColumn quantity = productionColumn("QTE");
    quantity.sum = true;
    quantity.sumFormat = QStringLiteral("#,0.00");
    widgets::ReportColumn amount = productionColumn("MNT_HT", "MONTANT");
    amount.sum = true;
    amount.sumFormat = QStringLiteral("#,0.00");
    s.columns = {productionColumn("REF"),
                 productionColumn("DESIGNATION"),
                 productionColumn("UNITE"),
                 quantity,
                 productionColumn("PRIX_U", "PRIX U"),
                 amount};
    s.dates = widgets::ReportSetup::Dates::Period;
    s.from = from;
    s.to = to;
    s.printPeriod = true;
    // Prints the grid itself, so unlike the other two reports it goes through no named layout and
    // no preview function of this unit.
    s.printMenu = {{QStringLiteral("Imprimer"), [](widgets::ReportScreen& screen) {
                        if (!screen.dataset().isEmpty())
                            screen.printGrid();
                    }}};
    return s;
}

// Called once the base has taken the setup, since reload works from it. A dataset already active
// keeps the rows it was opened with, so whoever shows the screen should close the dataset
// afterwards, as the entries command does; otherwise the next opening would not read its own
// period.
template <typename Screen> void openRows(Screen& screen)
{
    if (!screen.dataset().isActive())
        screen.reload();
}

} // namespace

bool productionCostsShown(const widgets::ScreenContext& context)
{
    TDM& dm = *context.dm;
    // With no connected list of company files, or no user logged in (a negative id), there is no
    // row to ask and the costs are shown.
    if (!dm.GEST_DOS.isConnected() || context.login.userId < 0)
        return true;
    data::Dataset& user = dm.Actif_user();
    // Reopened at each call, so a right changed during the session counts from the next opening.
    documents::reopenWith(user, QStringLiteral("ID"), context.login.userId);
    // Only the value 1 shows the costs; a null converts to 0 and hides them.
    return documents::currentValue(user, QStringLiteral("SUPER_ADM")).toLongLong() == 1;
}

// The costs test made while building the setup has reloaded the user's row before the base sees
// the cost columns.
TEX_F_PRODUCTION::TEX_F_PRODUCTION(const ProductionScreenContext& context, const QDate& from, const QDate& to,
                                   bool batches, QWidget* parent)
    : ReportScreen(context, productionLines(context, from, to, batches), parent)
{
    openRows(*this);
}

Trecap_production::Trecap_production(const ProductionScreenContext& context, const QDate& from,
                                     const QDate& to, QWidget* parent)
    : ReportScreen(context, productionRecap(context, from, to), parent)
{
    openRows(*this);
}

TMVT_ENTREE_PRODUCTION::TMVT_ENTREE_PRODUCTION(const ProductionScreenContext& context, const QDate& from,
                                               const QDate& to, QWidget* parent)
    : ReportScreen(context, productionEntries(context, from, to), parent)
{
    openRows(*this);
}

} // namespace vorta::production::ui
