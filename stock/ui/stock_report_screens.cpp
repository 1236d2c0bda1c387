/*
 * Builds the stock status and stock balance screens, the movement list, the stock cards opened
 * from a row, and their prints. A setup function describes each screen as a ReportSetup, the
 * shared report screen makes the widgets from it, and the constructors mostly keep pointers to
 * those widgets. baseSetup settles which costing mode is shown, and the grid name it picks tells
 * the later setup code which columns apply. Lists and cards read shared datasets of the data
 * modules, so a card's dataset is closed, given its parameters, opened, shown and closed again in
 * that order. openCard turns the current row into those parameters and showCard runs the sequence.
 */
#include "stock/ui/stock_report_screens.h"

#include "core/commands/commands.h"
#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/excel/workbook_export.h"
#include "documents/document_data.h"
#include "ui_common/filter_row.h"
#include "ui_common/grid_export.h"
#include "ui_common/show_print.h"
#include "ui_common/wait_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace vorta::stock::ui {

using widgets::DatasetGrid;
using widgets::GridColumn;

namespace {

QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // In a QDialog an auto-default button can be pressed by Enter, which in TQTE_VALEUR would pick
    // a print type by accident.
    b->setAutoDefault(false);
    return b;
}

QString askFile(const StockScreenContext& c, QWidget* parent)
{
    // A file chooser supplied by the context takes the place of the system dialog.
    if (c.askExcelFile)
        return c.askExcelFile(parent);
    return QFileDialog::getSaveFileName(parent, QString(), QString(), QStringLiteral("Excel files (*.xlsx)"));
}

void exportTo(const StockScreenContext& c, const DatasetGrid& grid, QWidget* parent)
{
    QString path = askFile(c, parent);
    // An empty path means that no file was chosen, so nothing is written.
    if (path.isEmpty())
        return;
    // The suffix is added, not swapped: "stock" becomes "stock.xlsx" and "stock.xls" becomes
    // "stock.xls.xlsx", while "STOCK.XLSX" is kept because the test ignores case.
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    widgets::exportGrid(grid, path, c.opener, c.ui);
}

void setFormats(data::Dataset& d, const QStringList& fields, const QString& format)
{
    // The first pass works on the field definitions, the second on the fields that exist now; a
    // name without a field yet is skipped there.
    for (const QString& f : fields)
        d.defineField(f).setDisplayFormat(format);
    // A field made when the dataset opened takes the format at once.
    for (const QString& f : fields)
        if (data::Field* field = d.findField(f))
            field->setDisplayFormat(format);
}

QList<GridColumn> cardColumns(bool salePrice)
{
    QList<GridColumn> c;
    c << GridColumn::plain("DATE_OPER", QStringLiteral("DATE")) << GridColumn::plain("LIBELLE")
      << GridColumn::plain("CLIENT_FOURNISSEUR", QStringLiteral("CLIENT/FOURNISSEUR"))
      << GridColumn::plain("OPER", QStringLiteral("E/S")) << GridColumn::plain("COUT");
    // The sale price goes in after the cost, so the first columns keep their positions whether it
    // is shown or not.
    if (salePrice)
        c << GridColumn::plain("PRIX_VENTE", QStringLiteral("PRIX VENTE"));
    c << GridColumn::plain("ENTREE") << GridColumn::plain("SORTIE") << GridColumn::plain("STOCK")
      << GridColumn::plain("VALEUR_ENTREE", QStringLiteral("VAL ENTREE"))
      << GridColumn::plain("VALEUR_SORTIE", QStringLiteral("VAL SORTIE"))
      << GridColumn::plain("VALEUR_STOCK", QStringLiteral("V. STOCK"))
      << GridColumn::plain("P_A_M_P", QStringLiteral("PAMP"));
    return c;
}

// Picks the dataset behind a card. Both data modules know it under the same name, and
// entry-reference mode falls back to TDM when there is no TDM_REF_ENTREE. showCard, cardSetup and
// TFICHE_STOCK::card all come through here, so the dataset that is opened is also the one shown
// and printed.
data::Dataset& cardDatasetOf(const StockScreenContext& c, CardKind kind, CostingMode mode)
{
    if (mode == CostingMode::EntryReference && c.dmRef)
        return c.dmRef->ds(cardDataset(kind));
    return c.dm->ds(cardDataset(kind));
}

} // namespace

// ------------------------------------------------------------------ TQTE_VALEUR

TQTE_VALEUR::TQTE_VALEUR(TDM& dm, UserInteraction& ui, QWidget* parent)
    : Screen(dm, ui, Rights::all(), parent)
{
    setObjectName(QStringLiteral("TQTE_VALEUR"));
    setWindowTitle(QStringLiteral("Etat de stock"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(QStringLiteral("Veuillez indiquer type etat de stock"), this));
    outer->addWidget(new QLabel(QStringLiteral("que vous voullez imprimer."), this));
    auto* row = new QHBoxLayout;
    quantite = button(QStringLiteral("Quantités"), "quantite", this);
    valeur = button(QStringLiteral("Valeurs"), "valeur", this);
    VENTE = button(QStringLiteral("Ventes"), "VENTE", this);
    for (QPushButton* b : {quantite, valeur, VENTE}) {
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, b] {
            // The clicked button marks itself before the dialog closes. The mark is not cleared
            // again, so a dialog object serves for one answer; the print methods build a new one
            // each time.
            b->setProperty("tag", 1);
            accept();
        });
    }
    outer->addLayout(row);
}

// Reads the mark left by the click. A button that was not clicked has no "tag" property, which
// reads as 0, so a dialog closed in another way gives None.
StatusChoice TQTE_VALEUR::choice() const
{
    if (quantite->property("tag").toInt() == 1)
        return StatusChoice::Quantities;
    if (valeur->property("tag").toInt() == 1)
        return StatusChoice::Values;
    if (VENTE->property("tag").toInt() == 1)
        return StatusChoice::Sales;
    return StatusChoice::None;
}

// ------------------------------------------------------------------ Tstk_mvt

namespace {

// The long texts of a card, the movement's label and the customer or supplier, cut at the default
// width read "Achat local ...".
void widenCardTexts(widgets::DatasetGrid& grid)
{
    // Sections are addressed by position: in cardColumns 1 is LIBELLE, 2 the customer or supplier
    // and 3 the E/S column. A column inserted before them would shift these widths to the wrong
    // ones.
    grid.horizontalHeader()->resizeSection(1, 260);
    grid.horizontalHeader()->resizeSection(2, 200);
    grid.horizontalHeader()->resizeSection(3, 40);
}

ReportColumn plainColumn(const char* field, const char* caption = nullptr)
{
    ReportColumn c;
    c.field = QLatin1String(field);
    c.caption = caption ? QString::fromUtf8(caption) : QString();
    return c;
}

// The movements' list: "Imprimer" writes the grid to a workbook.
ReportSetup movementsSetup(const StockScreenContext& context)
{
    ReportSetup s;
    s.objectName = QStringLiteral("Tstk_mvt");
    s.title = QStringLiteral("Fiche de stock");
    // The setup only points at the dataset; mvtbtnClick sets its date and opens it before the
    // screen is built.
    s.dataset = &context.dm->ds(QStringLiteral("MVT_STK"));
    s.columns = {plainColumn("MAGAZIN"),
                 plainColumn("DESIGNATION"),
                 plainColumn("REF_ENTREE"),
                 plainColumn("DATE_PIECE", "DATE"),
                 plainColumn("LIBELLE"),
                 plainColumn("BENEFICIARE"),
                 plainColumn("QTE_ENTREE", "ENTREE"),
                 plainColumn("QTE_SORTIE", "SORTIE")};
    s.printName = QStringLiteral("Imprimer");
    s.closeName = QStringLiteral("Fermer");
    s.excel = false;
    s.printNeedsRow = false;
    // The context is captured by copy because the callback outlives this function; the grid comes
    // from the screen passed in, which does not exist yet.
    s.print = [context](widgets::ReportScreen& screen) { exportTo(context, *screen.grid(), &screen); };
    return s;
}

} // namespace

Tstk_mvt::Tstk_mvt(const StockScreenContext& context, QWidget* parent)
    : StockAnalysisScreen(context, movementsSetup(context), parent)
{
    // These members are second names for widgets that the base class made from the setup; nothing
    // is created here.
    cxGrid1 = grid();
    Imprimer = IMPRIMER;
    Fermer = fermer;
    widenCardTexts(*cxGrid1);
    resize(1000, 600);
}

// ------------------------------------------------------------------ the report screens

namespace {

using widgets::ReportScreen;

ReportColumn column(const char* field, const char* caption = nullptr)
{
    ReportColumn c;
    c.field = QLatin1String(field);
    // Without a caption the string is null, while an empty literal, as given for SMILET, makes an
    // empty but non-null string. The two cases stay distinguishable.
    c.caption = caption ? QString::fromUtf8(caption) : QString();
    return c;
}

// Takes the column by value and returns the changed copy, so the helpers can be nested, as in
// costOnly(summed(column("VALEUR"))). Amounts use the default two decimals; quantities pass the
// company's own format.
ReportColumn summed(ReportColumn c, const QString& format = QStringLiteral("#,0.00"))
{
    c.sum = true;
    c.sumFormat = format;
    return c;
}

// Flags a column as cost information. The setups only mark it and check no right themselves.
ReportColumn costOnly(ReportColumn c)
{
    c.costOnly = true;
    return c;
}

bool usesPallets(TDM& dm)
{
    data::Dataset& p = dm.PARAMETRES();
    // With the parameters closed the answer is no, and the carton and pallet columns stay hidden.
    return p.isActive() && documents::currentValue(p, QStringLiteral("USE_PALETTE")).toInt() == 1;
}

// The footer format of quantities, from the company's number of decimals.
QString quantityFormat(TDM& dm)
{
    data::Dataset& p = dm.PARAMETRES();
    // Closed parameters count as 0 decimals.
    return quantityFooterFormat(
        p.isActive() ? documents::currentValue(p, QStringLiteral("TAILLE_VIRGULE")).toInt() : 0);
}

// The carton and pallet columns, shown when the company counts them.
QList<ReportColumn> palletColumns(TDM& dm, const char* cartons, const char* pallets)
{
    ReportColumn c = column("STOCK_CARTON", cartons), p = column("STOCK_PALETTE", pallets);
    // Both columns are returned in either case and merely hidden, so the number of columns in a
    // grid does not depend on the company's setting.
    c.hidden = p.hidden = !usesPallets(dm);
    return {c, p};
}

// The quantities' four columns (opening, entries, exits, stock) summed in the quantity format.
QList<ReportColumn> quantityColumns(TDM& dm, bool average)
{
    const QString q = quantityFormat(dm);
    // The two costing queries name the same amounts differently: the opening stock is SUM_INITIALE
    // by average cost and ST_INI by entry reference. STOCK is the one name they share.
    if (average)
        return {summed(column("SUM_INITIALE", "STOCK INI"), q), summed(column("SUM_ENTREE", "ENTREES"), q),
                summed(column("SUM_SORTIE", "SORTIES"), q), summed(column("STOCK", "EN STOCK"), q)};
    return {summed(column("ST_INI", "STOCK INI"), q), summed(column("ST_ENT", "ENTREES"), q),
            summed(column("ST_SRT", "SORTIES"), q), summed(column("STOCK", "EN STOCK"), q)};
}

StockReportScreen& stockReport(ReportScreen& s)
{
    // The cast is unchecked. It holds because baseSetup's callbacks go into setups that are passed
    // to StockReportScreen constructors.
    return static_cast<StockReportScreen&>(s);
}

} // namespace

StockReportScreen::StockReportScreen(const StockScreenContext& context, StockReport report, CostingMode mode,
                                     ReportSetup setup, QWidget* parent)
    : StockAnalysisScreen(context, std::move(setup), parent), m_ctx(stockContext()), m_report(report),
      m_mode(mode)
{
    // The runner is set before any card or dialog can be opened, since those are shown through
    // showModal.
    if (m_ctx.run)
        setModalRunner(m_ctx.run);
    PRODUIT_titre = heading;
    // The check box and the button are found by object name, so these strings must stay equal to
    // the names that baseSetup gives them.
    tm = checkBox(QStringLiteral("tm"));
    cxButton1 = button(QStringLiteral("cxButton1"));
    cxButton2 = IMPRIMER;
    cxButton3 = fermer;
    (grid()->objectName() == QLatin1String("cxGrid2") ? cxGrid2 : cxGrid1) = grid();
    resize(1200, 650);
}

// Fills in what the status and balance screens have in common. It is static because the derived
// constructors need the setup as a base-class argument, before there is an object to call it on.
ReportSetup StockReportScreen::baseSetup(const StockScreenContext& context, StockReport report,
                                         CostingMode mode, const QString& name)
{
    TDM& dm = *context.dm;
    // Runs before the list is fetched, so the report queries are ready even when a screen is built
    // without going through the menu commands.
    ensureStockReportQueries(dm, context.dmRef);
    // Entry reference is shown only when its data module is there. With that mode and no dmRef,
    // shown becomes AverageCost, and the dataset, the grid name and the alert colours all follow
    // shown rather than mode.
    const CostingMode shown =
        mode == CostingMode::EntryReference && context.dmRef ? mode : CostingMode::AverageCost;
    ReportSetup s;
    s.objectName = name;
    s.title = QStringLiteral("Variation de stocks");
    s.headingName = QStringLiteral("PRODUIT_titre");
    data::Dataset& list = reportDataset(dm, context.dmRef, shown, report);
    s.dataset = &list;
    // The grid name also carries the mode: the derived setups compare it with cxGrid1 to choose
    // their columns, and the constructor uses it to decide which grid member to fill. Renaming a
    // grid here breaks both.
    s.gridName = shown == CostingMode::EntryReference ? QStringLiteral("cxGrid2") : QStringLiteral("cxGrid1");
    // The filter row's conditions go on the third line of the report's query.
    if (!list.hasSlot(QStringLiteral("GRID_FILTER"))) {
        // Lines count from zero, so index 2 is the third line, and a query of two lines first gets
        // an empty one to hold the slot. The dataset outlives the screen, which is why an existing
        // slot is tested for before it is declared again. Index 1 belongs to filterLine.
        if (list.selectSql().size() < 3)
            list.setSqlLine(2, QString());
        list.declareSlot(QStringLiteral("GRID_FILTER"), 2);
    }
    s.filterSlot = QStringLiteral("GRID_FILTER");
    s.printName = QStringLiteral("cxButton2");
    s.closeName = QStringLiteral("cxButton3");
    s.printNeedsRow = true;
    // The alert look of the status grids: a row below its minimum stock (SMILET 0) in red on silver,
    // the stock column always in its own colours, the alert column drawn as an icon.
    const bool flagged = (report == StockReport::Status || report == StockReport::DepotStatus) &&
                         shown == CostingMode::AverageCost;
    s.cellStyle = [flagged](widgets::ReportCellStyle& style, const data::Dataset& d, int row,
                            const QString& field) {
        // This test comes first and returns, so the low-stock colours further down cannot replace
        // those of the stock column.
        if (field.compare(QLatin1String("STOCK"), Qt::CaseInsensitive) == 0) {
            style.background = QColor(128, 0, 128);
            style.text = QApplication::palette().color(QPalette::ToolTipBase);
            return;
        }
        if (!flagged)
            return;
        const data::Field* flag = d.findField(QStringLiteral("SMILET"));
        // A dataset without SMILET leaves below false and the row plain. When the field is there,
        // any value that reads as 0 counts as below, a null included.
        const bool below = flag && d.valueAt(row, flag->index()).toInt() == 0;
        if (flag && field.compare(QLatin1String("SMILET"), Qt::CaseInsensitive) == 0)
            style.icon = QApplication::style()->standardIcon(below ? QStyle::SP_MessageBoxWarning
                                                                   : QStyle::SP_DialogApplyButton);
        // This is no alternative to the icon: in a low row the SMILET cell gets both the warning
        // icon and the row's colours.
        if (below) {
            style.background = QColor(Qt::lightGray);
            style.text = Qt::red;
        }
    };
    // The check box rewrites the second line of the query, the same line the menu commands fill
    // with the "all" form before the first load. list refers to a shared dataset, so the captured
    // reference stays valid after this function returns.
    s.checks = {{QStringLiteral("tm"), QStringLiteral("Tous les mouvements"), true,
                 [&list, report, shown](bool all) { list.setSqlLine(1, filterLine(report, shown, all)); }}};
    // The button and the double-click both end in openCard and differ in its argument, which the
    // derived screens use to vary the card's title, date or depot.
    s.buttons = {{QStringLiteral("cxButton1"), QStringLiteral("Fiche de stock"),
                  [](ReportScreen& sc) { stockReport(sc).openCard(true); }}};
    s.doubleClick = [](ReportScreen& sc) { stockReport(sc).openCard(false); };
    return s;
}

// Guards each use of current(): a closed or empty list, or one with no record selected, has no row
// to read. The card and list-print methods return quietly in that case.
bool StockReportScreen::hasCurrentRow() const
{
    const data::Dataset& d = list();
    return d.isActive() && !d.isEmpty() && d.recNo() >= 0;
}

QVariant StockReportScreen::current(const char* column) const
{
    return documents::currentValue(list(), QLatin1String(column));
}

void StockReportScreen::tmClick()
{
    // click() toggles the box and sends its signals as a mouse click would, so the filter callback
    // from baseSetup runs too.
    if (tm)
        tm->click();
}

void StockReportScreen::cxButton1Click()
{
    guarded([&] { openCard(true); });
}

void StockReportScreen::VersExcel1Click()
{
    exportExcel();
}

void StockReportScreen::show(const report::Document& doc)
{
    widgets::showPrint(m_ctx, doc, this);
}

// Prints the screen's own list. Callers pass the layout name they worked out, and an empty name
// ends the print without a message, as does a missing report engine or current row.
void StockReportScreen::printList(const QString& layout,
                                  const std::vector<std::pair<QString, QString>>& params)
{
    if (!m_ctx.reports || layout.isEmpty() || !hasCurrentRow())
        return;
    StockReportPrint print;
    print.layout = layout;
    print.dataset = &list();
    // The connection depends on the report and the costing mode together, because each pair has
    // its own query behind the list.
    print.connection = reportConnection(m_report, m_mode);
    // Both balances share one short name and both status lists the other.
    print.shortName = m_report == StockReport::Balance || m_report == StockReport::DepotBalance
                          ? QStringLiteral("BALANCE")
                          : QStringLiteral("ETAT");
    print.parameters = params;
    show(previewStockReport(m_dm, *m_ctx.reports, print, m_ctx.archiveFolder));
}

void StockReportScreen::showCard(CardKind kind, const std::vector<std::pair<QString, QVariant>>& params,
                                 const QString& title, const QString& depotText)
{
    // This must be the dataset that the card's own setup picks, hence the same kind and mode in
    // both places.
    data::Dataset& d = cardDatasetOf(m_ctx, kind, m_mode);
    // The dataset is shared and may still be open for another article, so it is closed before the
    // parameters change.
    d.close();
    for (const auto& [name, value] : params)
        d.setParam(name, value);
    d.open();
    // Declared after the open and before the card: locals are destroyed in reverse order, so the
    // card goes first and the dataset closes after it, also when an exception leaves the method.
    struct Closer
    {
        data::Dataset& d;
        ~Closer() { d.close(); }
    } closer{d};
    TFICHE_STOCK card(m_ctx, kind, m_mode, this);
    // The texts are set after construction because the constructor only creates empty labels.
    card.PRODUIT->setText(title);
    card.depot->setText(depotText);
    if (!depotText.isEmpty())
        card.depot->setVisible(true);
    // showModal holds the method here until the card is closed, which keeps the dataset open for
    // as long as the card is on screen.
    showModal(card);
}

// ------------------------------------------------------------------ TETAT_STOCK

namespace {

ReportSetup statusSetup(const StockScreenContext& context, CostingMode mode)
{
    TDM& dm = *context.dm;
    ReportSetup s =
        StockReportScreen::baseSetup(context, StockReport::Status, mode, QStringLiteral("TETAT_STOCK"));
    // Tested on the grid name and not on mode, so the fallback to average cost in baseSetup also
    // selects the average-cost columns.
    const bool average = s.gridName == QLatin1String("cxGrid1");
    s.windowTitle = QStringLiteral("Etat de stock");
    s.dates = ReportSetup::Dates::One;
    s.dateCaption = QStringLiteral("Arrêté au");
    s.date = proposedDate(dm, context.clock ? context.clock->today() : QDate::currentDate());
    if (average) {
        // The rows hold a depot id, and the lookup turns it into a name through MAGAZINS, matching
        // ID_MAG and showing MAGAZIN. The menu command opens that dataset before the screen is
        // made.
        ReportColumn depots = column("ID_MAGAZIN", "DEPOTS");
        depots.lookup = &dm.MAGAZINS();
        depots.lookupKey = QStringLiteral("ID_MAG");
        depots.lookupDisplay = QStringLiteral("MAGAZIN");
        ReportColumn ref = column("REF");
        ref.count = true;
        s.columns << column("SMILET", "") << depots << ref << column("DESIGNATION") << column("FAMILLE")
                  << column("STOCK_MIN", "STOCK MIN") << quantityColumns(dm, true)
                  << palletColumns(dm, "CARTONS", "PALETTES") << costOnly(column("COUT"))
                  << costOnly(summed(column("VALEUR_STOCK"))) << column("PRIX_HT", "PRIX HT")
                  << summed(column("VALEUR_HT", "VALEUR HT")) << column("PRIX_TTC", "PRIX TTC")
                  << summed(column("VALEUR_TTC", "VALEUR TTC")) << column("TAUX_TVA", "TAUX TVA");
    } else {
        // These rows are split by entry reference: the grid shows no alert or depot column, and
        // its stock value is VALEUR where the average-cost query has VALEUR_STOCK.
        s.columns << column("REF_ENTREE", "REF ENTREE") << column("REF") << column("DESIGNATION")
                  << column("FAMILLE") << column("UNITE") << quantityColumns(dm, false)
                  << palletColumns(dm, "CARTON", "PALETTE") << costOnly(column("COUT"))
                  << costOnly(summed(column("VALEUR"))) << column("PRIX_HT", "PRIX HT")
                  << summed(column("VALEUR_HT", "VALEUR HT")) << column("PRIX_TTC", "PRIX TTC")
                  << summed(column("VALEUR_TTC", "VALEUR TTC"));
    }
    // These names must match the fields in quantityColumns, or the decimals box would format other
    // columns than the quantities shown.
    const QStringList fields = average ? QStringList{"SUM_INITIALE", "SUM_ENTREE", "SUM_SORTIE", "STOCK"}
                                       : QStringList{"ST_INI", "ST_ENT", "ST_SRT", "STOCK"};
    // The callback takes the field list by value because it runs long after this function has
    // returned. When decimalsFormat gives no format for the typed number, the current one stays in
    // place.
    s.decimals = widgets::ReportDecimals{QStringLiteral("Quantité chiffres après la virgule"), 2,
                                         [fields](ReportScreen& sc, double typed) {
                                             // The footer's formats stay those set at opening.
                                             if (const std::optional<QString> format = decimalsFormat(typed))
                                                 setFormats(sc.dataset(), fields, *format);
                                         }};
    // Prepended so that it comes before the card button from baseSetup. Its last flag is set only
    // when the entry-reference grid is shown.
    s.buttons.prepend({QStringLiteral("mvtbtn"), QStringLiteral("Mouvement"),
                       [](ReportScreen& sc) { static_cast<TETAT_STOCK&>(sc).mvtbtnClick(); }, false,
                       !average});
    s.printMenu = {{QStringLiteral("Etat des stock par produit"),
                    [](ReportScreen& sc) { static_cast<TETAT_STOCK&>(sc).Etatdesstockparproduit1Click(); }},
                   {QStringLiteral("Etat des stock par famille"),
                    [](ReportScreen& sc) { static_cast<TETAT_STOCK&>(sc).Etatdesstockparfamille1Click(); }}};
    return s;
}

} // namespace

// The setup is an argument to the base constructor, so the mode is read from the data module each
// time; mode() has no value yet at this point.
TETAT_STOCK::TETAT_STOCK(const StockScreenContext& context, QWidget* parent)
    : StockReportScreen(context, StockReport::Status, costingMode(*context.dm),
                        statusSetup(context, costingMode(*context.dm)), parent)
{
    mvtbtn = button(QStringLiteral("mvtbtn"));
}

void TETAT_STOCK::openCard(bool byButton)
{
    if (!hasCurrentRow())
        return;
    // For article A12 "Chaise" the button gives "Ref. : A12  Chaise" and a double-click just
    // "Chaise". The entry-reference branch ignores this name and builds its own title, with the
    // entry reference added.
    const QString name = byButton ? QStringLiteral("Ref. : ") + current("REF").toString() +
                                        QStringLiteral("  ") + current("DESIGNATION").toString()
                                  : current("DESIGNATION").toString();
    // The parameters follow the mode. An average-cost row names its article ID_ARTICLE and adds
    // the depot; an entry-reference row names it ID_ART and adds REF_ENTREE. The second branch
    // passes no depot text, so the card's depot label stays hidden.
    if (mode() == CostingMode::AverageCost)
        // The card of the row's depot: named under the article.
        showCard(CardKind::ToDate,
                 {{"D", D->date()}, {"ID", current("ID_ARTICLE")}, {"ID_MAG", current("ID_MAGAZIN")}}, name,
                 stock::depotName(m_dm, current("ID_MAGAZIN")));
    else
        showCard(CardKind::ToDate,
                 {{"D", D->date()}, {"ID", current("ID_ART")}, {"REF_ENTREE", current("REF_ENTREE")}},
                 QStringLiteral("Ref. : ") + current("REF").toString() + QStringLiteral("  ") +
                     current("DESIGNATION").toString() + QStringLiteral("REF. ENTREE : ") +
                     current("REF_ENTREE").toString(),
                 {});
}

void TETAT_STOCK::Etatdesstockparproduit1Click()
{
    guarded([&] {
        // Checked before the dialog, so nobody is asked for a print type when there is no row;
        // printList checks again on its own.
        if (!hasCurrentRow())
            return;
        TQTE_VALEUR dialog(m_dm, m_ui, this);
        showModal(dialog);
        // The choice is read once the dialog has closed. A dialog left without a click passes None
        // on to statusLayout.
        const QString layout = statusLayout(mode(), dialog.choice());
        printList(layout,
                  {{QStringLiteral("arrete"), QStringLiteral("Arrêté le : ") + stock::dateText(D->date())},
                   {QStringLiteral("TITRE"), mode() == CostingMode::AverageCost
                                                 ? QStringLiteral("ETAT DES STOCKS")
                                                 : QStringLiteral("ETAT DES STOCK")}});
    });
}

void TETAT_STOCK::Etatdesstockparfamille1Click()
{
    guarded([&] {
        // The family print runs its own query from TDM in both costing modes. It takes only the
        // date from the screen, so it needs no current row in the list.
        data::Dataset& f = m_dm.ds(QStringLiteral("STOCK_FAMILLE"));
        f.close();
        f.setParam(QStringLiteral("D"), D->date());
        f.open();
        // Closes the dataset at the end of the lambda, after the preview call has returned, and
        // also on the early return below.
        struct Closer
        {
            data::Dataset& d;
            ~Closer() { d.close(); }
        } closer{f};
        if (f.isEmpty() || !m_ctx.reports)
            return;
        StockReportPrint print;
        print.layout = QStringLiteral("STOCK_FAMILLE");
        print.dataset = &f;
        print.connection = QStringLiteral("RV_STOCK_FAMILLE");
        print.shortName = QStringLiteral("STOCK_FAMILLE");
        // The layout's DU parameter receives a ready-made caption, "Arrêté le : " followed by the
        // date, and not the start of a period.
        print.parameters = {
            {QStringLiteral("DU"), QStringLiteral("Arrêté le : ") + stock::dateText(D->date())}};
        show(previewStockReport(m_dm, *m_ctx.reports, print, m_ctx.archiveFolder));
    });
}

void TETAT_STOCK::mvtbtnClick()
{
    guarded([&] {
        data::Dataset& m = m_dm.ds(QStringLiteral("MVT_STK"));
        m.close();
        // Only the date is passed; the row selected in the list has no part in this query.
        m.setParam(QStringLiteral("D"), D->date());
        {
            // The wait box lives only in this inner block, so it is gone before the movement
            // screen appears, or as soon as the open fails.
            widgets::WaitBox wait(this);
            m.open();
        }
        struct Closer
        {
            data::Dataset& d;
            ~Closer() { d.close(); }
        } closer{m};
        // Built once the dataset is open and declared after the closer, so the screen is destroyed
        // before its rows are closed.
        Tstk_mvt screen(m_ctx, this);
        showModal(screen);
    });
}

// ------------------------------------------------------------------ TETAT_STOCK_DEPOT

namespace {

ReportSetup depotStatusSetup(const StockScreenContext& context, CostingMode mode)
{
    TDM& dm = *context.dm;
    ReportSetup s = StockReportScreen::baseSetup(context, StockReport::DepotStatus, mode,
                                                 QStringLiteral("TETAT_STOCK_DEPOT"));
    const bool average = s.gridName == QLatin1String("cxGrid1");
    s.windowTitle = QStringLiteral("Etat de stock par dépôt");
    s.dates = ReportSetup::Dates::One;
    s.dateCaption = QStringLiteral("Arrêté au");
    s.date = proposedDate(dm, context.clock ? context.clock->today() : QDate::currentDate());
    s.depotFirst = true;
    // The two costing queries name their depot parameter differently. openCard reads the
    // average-cost one back from the list under this same name.
    s.depotParam = average ? QStringLiteral("ID_MAGAZIN") : QStringLiteral("ID");
    if (average) {
        ReportColumn ref = column("REF");
        ref.count = true;
        s.columns << column("SMILET", "") << ref << column("DESIGNATION", "DEIGNATION") << column("FAMILLE")
                  << column("STOCK_MIN", "STOCK MIN") << quantityColumns(dm, true)
                  << palletColumns(dm, "CARTON", "PALETTE") << costOnly(column("COUT"))
                  << costOnly(summed(column("VALEUR_STOCK"))) << column("PRIX_HT", "PRIX H.T.")
                  << summed(column("VALEUR_HT", "VALEUR H.T.")) << column("PRIX_TTC", "PRIX T.T.C.")
                  << summed(column("VALEUR_TTC", "VALEUR T.T.C.")) << column("TAUX_TVA", "TAUX TVA");
    } else {
        // In this grid the HT and TTC values carry no footer sum, unlike those of the average-cost
        // grid.
        s.columns << column("REF_ENTREE", "REF ENTREE") << column("REF")
                  << column("DESIGNATION", "DEIGNATION") << column("FAMILLE") << quantityColumns(dm, false)
                  << palletColumns(dm, "CARTON", "PALETTE") << costOnly(column("COUT"))
                  << costOnly(summed(column("VALEUR"))) << column("PRIX_HT") << column("VALEUR_HT")
                  << column("PRIX_TTC") << column("VALEUR_TTC");
    }
    // The depot chosen is the data module's current depot.
    s.beforeReopen = [](ReportScreen& sc) {
        // Without a chosen depot the current record of MAGAZINS is left where it is.
        if (sc.depotId() > 0)
            sc.context().dm->MAGAZINS().locate(QStringLiteral("ID_MAG"), sc.depotId());
    };
    s.printMenu = {{QStringLiteral("Etat des stock"),
                    [](ReportScreen& sc) { static_cast<TETAT_STOCK_DEPOT&>(sc).Etatdesstock1Click(); }}};
    return s;
}

} // namespace

TETAT_STOCK_DEPOT::TETAT_STOCK_DEPOT(const StockScreenContext& context, QWidget* parent)
    : StockReportScreen(context, StockReport::DepotStatus, costingMode(*context.dm),
                        depotStatusSetup(context, costingMode(*context.dm)), parent)
{
}

void TETAT_STOCK_DEPOT::openCard(bool byButton)
{
    if (!hasCurrentRow())
        return;
    // The full title is used by the button and, in entry-reference mode, by the double-click as
    // well.
    const QString title = QStringLiteral("Ref. : ") + current("REF").toString() + QStringLiteral("  ") +
                          current("DESIGNATION").toString();
    // param() returns the values last set on the list, so the button's card agrees with the rows
    // on screen even when the boxes say otherwise. With the list at 31 March and the box at 30
    // June, the button's card stops in March and the double-click's in June. The entry-reference
    // branch takes the boxes for both gestures.
    if (mode() == CostingMode::AverageCost)
        // The button's card is at the date the list was computed for, a double-click's at the box's.
        showCard(CardKind::DepotToDate,
                 {{"D", byButton ? list().param(QStringLiteral("D")) : QVariant(D->date())},
                  {"ID", current("ID_ARTICLE")},
                  {"ID_MAG", byButton ? list().param(QStringLiteral("ID_MAGAZIN")) : QVariant(depotId())}},
                 byButton ? title : current("DESIGNATION").toString(), depot->currentText());
    else
        showCard(CardKind::DepotToDate,
                 {{"D", D->date()},
                  {"ID", current("ID_ART")},
                  {"ID_MAG", depotId()},
                  {"REF_ENTREE", current("REF_ENTREE")}},
                 title, depot->currentText());
}

void TETAT_STOCK_DEPOT::Etatdesstock1Click()
{
    guarded([&] {
        if (!hasCurrentRow())
            return;
        TQTE_VALEUR dialog(m_dm, m_ui, this);
        showModal(dialog);
        // The depot's name is printed from the box, so the sheet names the selected depot.
        printList(depotStatusLayout(mode(), dialog.choice()),
                  {{QStringLiteral("TITRE"), QStringLiteral("ETAT DES STOCK")},
                   {QStringLiteral("MAGAZIN"), QStringLiteral("DEPOT : ") + depot->currentText()},
                   {QStringLiteral("arrete"), QStringLiteral("Arrêté le : ") + stock::dateText(D->date())}});
    });
}

// ------------------------------------------------------------------ TBALANCE_STOCK(_DEPOT)

namespace {

ReportSetup balanceSetup(const StockScreenContext& context, CostingMode mode, bool oneDepot)
{
    TDM& dm = *context.dm;
    ReportSetup s = StockReportScreen::baseSetup(
        context, oneDepot ? StockReport::DepotBalance : StockReport::Balance, mode,
        oneDepot ? QStringLiteral("TBALANCE_STOCK_DEPOT") : QStringLiteral("TBALANCE_STOCK"));
    const bool average = s.gridName == QLatin1String("cxGrid1");
    s.windowTitle =
        oneDepot ? QStringLiteral("Balance des stock par dépot") : QStringLiteral("Balance des stocks");
    s.dates = ReportSetup::Dates::Period;
    // DU and AU are the list's own parameter names; the period cards use the same two names for
    // their datasets.
    s.fromParam = QStringLiteral("DU");
    s.toParam = QStringLiteral("AU");
    // A balance over a period is long to compute: "Actualiser" computes it.
    s.refresh = ReportSetup::Refresh::Button;
    s.refreshName = QStringLiteral("BitBtn1");
    s.depotFirst = true;
    // Only the one-depot query is given a depot parameter, although both balances have depotFirst
    // set.
    if (oneDepot)
        s.depotParam = QStringLiteral("ID_MAGAZIN");
    const QString q = quantityFormat(dm);
    // Adds the opening, entry and exit columns, each quantity followed by its value. The values
    // are summed in every case; the quantities only when the caller asks, which here is the
    // one-depot grid by entry reference.
    auto amounts = [&](QList<ReportColumn>& c, bool quantities) {
        auto quantity = [&](const char* f, const char* caption) {
            return quantities ? summed(column(f, caption), q) : column(f, caption);
        };
        c << quantity("ST_INI", "STOCK INI") << summed(column("VAL_INI", "VAL INI"))
          << quantity("ST_ENT", "ENTREES") << summed(column("VAL_ENT", "VAL ENT"))
          << quantity("ST_SRT", "SORTIES") << summed(column("VAL_SRT", "VAL SRT"));
    };
    // A reference to the setup's own list, so whatever is appended here or by the lambda goes
    // straight into s.
    QList<ReportColumn>& c = s.columns;
    if (average) {
        // A depot column makes sense only when the list spans the depots; the one-depot balance
        // shows the product family and unit instead.
        if (!oneDepot) {
            ReportColumn depots = column("ID_MAGAZIN", "DEPOS");
            depots.lookup = &dm.MAGAZINS();
            depots.lookupKey = QStringLiteral("ID_MAG");
            depots.lookupDisplay = QStringLiteral("MAGAZIN");
            c << depots;
        }
        c << column("REF") << column("DESIGNATION");
        if (oneDepot)
            c << column("FAMILLE") << column("UNITE");
        amounts(c, false);
        c << summed(column("VAL_VTE", "VENTES")) << column("STOCK", "EN STOCK") << costOnly(column("COUT"))
          << costOnly(summed(column("VALEUR")));
    } else {
        c << column("DATE_ENTREE", "DATE ENTREE") << column("REF_ENTREE", "REF ENTREE") << column("REF")
          << column("DESIGNATION");
        if (oneDepot)
            c << column("FAMILLE");
        amounts(c, oneDepot);
        c << (oneDepot ? summed(column("STOCK", "EN STOCK"), q) : column("STOCK", "EN STOCK"))
          << costOnly(column("COUT")) << costOnly(summed(column("VALEUR")));
        ReportColumn sales = summed(column("VAL_VTE", "VENTES"));
        // The sales column stays in the grid of the all-depots balance but is hidden there.
        sales.hidden = !oneDepot;
        c << sales;
    }
    // One class serves both balances, so this cast holds with or without a chosen depot.
    s.printMenu = {{QStringLiteral("Etat des stock"),
                    [](ReportScreen& sc) { static_cast<TBALANCE_STOCK&>(sc).Etatdesstock1Click(); }}};
    s.beforeReopen = [](ReportScreen& sc) {
        if (sc.depotId() > 0)
            sc.context().dm->MAGAZINS().locate(QStringLiteral("ID_MAG"), sc.depotId());
    };
    return s;
}

} // namespace

TBALANCE_STOCK::TBALANCE_STOCK(const StockScreenContext& context, bool oneDepot, QWidget* parent)
    : StockReportScreen(context, oneDepot ? StockReport::DepotBalance : StockReport::Balance,
                        costingMode(*context.dm), balanceSetup(context, costingMode(*context.dm), oneDepot),
                        parent),
      m_oneDepot(oneDepot)
{
    // The setup gives the base class's refresh button the name BitBtn1, and this member points at
    // that same button.
    BitBtn1 = ACTUALISER;
}

// Computes the balance. The menu command also calls it for the first load, after setting the dates
// and the filter line, since this screen computes on request.
void TBALANCE_STOCK::BitBtn1Click()
{
    reload();
}

void TBALANCE_STOCK::Etatdesstock1Click()
{
    guarded([&] {
        std::vector<std::pair<QString, QString>> params{
            {QStringLiteral("TITRE"), m_oneDepot ? QStringLiteral("BALANCE DES STOCK PAR DEPOT")
                                                 : QStringLiteral("BALANCE DES STOCK")},
            {QStringLiteral("PERIODE"), QStringLiteral("DU : ") + stock::dateText(DU->date()) +
                                            QStringLiteral(" AU : ") + stock::dateText(AU->date())}};
        // Only the one-depot layout is given a depot; its name comes from the box.
        if (m_oneDepot)
            params.emplace_back(QStringLiteral("DEPOT"), depot->currentText());
        printList(balanceLayout(m_oneDepot, mode()), params);
    });
}

// Chooses between a card of one depot and a card of all of them, from the costing mode, the kind
// of balance, the gesture and the row. The period always comes from the date boxes.
void TBALANCE_STOCK::openCard(bool byButton)
{
    if (!hasCurrentRow())
        return;
    const QString period = QStringLiteral(" Du : ") + stock::dateText(DU->date()) + QStringLiteral(" Au : ") +
                           stock::dateText(AU->date());
    const QString title = QStringLiteral("Ref. : ") + current("REF").toString() + QStringLiteral("  ") +
                          current("DESIGNATION").toString() + period;
    // By entry reference the gesture makes no difference: the kind of balance alone decides. The
    // article is ID_ART in the row, but the Period card's parameter is ID_ARTICLE while the
    // DepotPeriod card's is ID_ART.
    if (mode() == CostingMode::EntryReference) {
        const QString refTitle = title + QStringLiteral(" Ref. : ") + current("REF_ENTREE").toString();
        if (m_oneDepot)
            showCard(CardKind::DepotPeriod,
                     {{"ID_MAGAZIN", depotId()},
                      {"ID_ART", current("ID_ART")},
                      {"DU", DU->date()},
                      {"AU", AU->date()},
                      {"REF_ENTREE", current("REF_ENTREE")}},
                     refTitle, depot->currentText());
        else
            showCard(CardKind::Period,
                     {{"DU", DU->date()},
                      {"AU", AU->date()},
                      {"ID_ARTICLE", current("ID_ART")},
                      {"REF_ENTREE", current("REF_ENTREE")}},
                     refTitle, {});
        return;
    }
    // Here the depot comes from the box, since the rows of this list all belong to it.
    if (m_oneDepot) {
        if (!byButton)
            return; // the depot balance's average-cost grid opens no card on a double-click
        showCard(CardKind::DepotPeriod,
                 {{"ID_MAGAZIN", depotId()},
                  {"ID_ART", current("ID_ART")},
                  {"DU", DU->date()},
                  {"AU", AU->date()}},
                 title, depot->currentText());
        return;
    }
    const QVariant rowDepot = current("ID_MAGAZIN");
    // With depot 3 in the row, the button passes this test and opens that depot's card below,
    // while a double-click opens the card over all depots. With no depot in the row, both gestures
    // open the card over all depots.
    if (!byButton || rowDepot.isNull()) {
        // Every depot together: also the card of an article that moved in several depots.
        showCard(CardKind::Period,
                 {{"DU", DU->date()}, {"AU", AU->date()}, {"ID_ARTICLE", current("ID_ART")}},
                 byButton ? title : current("DESIGNATION").toString() + period, {});
        return;
    }
    showCard(
        CardKind::DepotPeriod,
        {{"ID_MAGAZIN", rowDepot}, {"ID_ART", current("ID_ART")}, {"DU", DU->date()}, {"AU", AU->date()}},
        title, stock::depotName(m_dm, rowDepot));
}

// ------------------------------------------------------------------ TFICHE_STOCK

namespace {

ReportSetup cardSetup(const StockScreenContext& context, CardKind kind, CostingMode mode,
                      const std::function<void()>& print)
{
    // Indexed by the numeric value of the kind, so the order must follow the enumerators of
    // CardKind, and a new kind needs its name here.
    static const char* names[] = {"TFICHE_STOCK", "TFICHE_STOCK_DEPOT", "TFICHE_STOCK_DU_AU",
                                  "TFICHE_STOCK_DU_AU_DEPOT"};
    ReportSetup s;
    s.objectName = QLatin1String(names[int(kind)]);
    s.title = QStringLiteral("Fiche de stock");
    s.dataset = &cardDatasetOf(context, kind, mode);
    // The sale price appears only on average-cost cards up to a date; the period cards and the
    // entry-reference cards leave it out.
    for (const GridColumn& g : cardColumns(mode == CostingMode::AverageCost &&
                                           (kind == CardKind::ToDate || kind == CardKind::DepotToDate))) {
        ReportColumn c;
        c.field = g.field;
        c.caption = g.caption;
        s.columns << c;
    }
    s.printName = QStringLiteral("Imprimer");
    s.closeName = QStringLiteral("Fermer");
    // The print action arrives as a plain function, so this setup needs no knowledge of the card
    // class or a cast to it.
    s.printMenu = {{QStringLiteral("Fiche de stock"), [print](widgets::ReportScreen&) { print(); }}};
    s.excel = true;
    s.exportNeedsRow = true;
    return s;
}

} // namespace

// The print lambda captures this before the object is complete. That works because the setup only
// stores it: it runs on a menu click, when m_ctx, m_kind, m_mode and the labels are in place.
TFICHE_STOCK::TFICHE_STOCK(const StockScreenContext& context, CardKind kind, CostingMode mode,
                           QWidget* parent)
    : StockAnalysisScreen(context, cardSetup(context, kind, mode, [this] { Fichedestock1Click(); }), parent),
      m_ctx(context), m_kind(kind), m_mode(mode)
{
    if (m_ctx.run)
        setModalRunner(m_ctx.run);
    // The article and the depot under the heading.
    PRODUIT = new QLabel(this);
    PRODUIT->setObjectName(QStringLiteral("PRODUIT"));
    depot = new QLabel(this);
    depot->setObjectName(QStringLiteral("depot"));
    // Cards tied to one depot show the label from the start. For the other kinds showCard reveals
    // it when it has a depot name, as the status list does with a to-date card.
    depot->setVisible(kind == CardKind::DepotToDate || kind == CardKind::DepotPeriod);
    if (auto* outer = qobject_cast<QVBoxLayout*>(layout())) {
        // Position 0 is left to the heading, so the article comes right under it and the depot
        // next. With another type of layout the labels would not be placed at all.
        outer->insertWidget(1, PRODUIT);
        outer->insertWidget(2, depot);
    }
    cxGrid1 = grid();
    Imprimer = IMPRIMER;
    Fermer = fermer;
    widenCardTexts(*cxGrid1);
    resize(1200, 600);
}

// Resolves the dataset from the same three values as cardSetup, so the print reads the rows that
// the grid shows.
data::Dataset& TFICHE_STOCK::card() const
{
    return cardDatasetOf(m_ctx, m_kind, m_mode);
}

void TFICHE_STOCK::Fichedestock1Click()
{
    guarded([&] {
        data::Dataset& d = card();
        // Without a report engine, an open dataset or a current movement the command does nothing.
        if (!m_ctx.reports || !d.isActive() || d.isEmpty() || d.recNo() < 0)
            return;
        // The print takes its article and depot texts from the labels, so whoever opens a card
        // must fill them in first.
        const StockReportPrint print =
            stockCardPrint(m_dm, m_kind, m_mode, d, PRODUIT->text(), depot->text());
        widgets::showPrint(m_ctx, previewStockReport(m_dm, *m_ctx.reports, print, m_ctx.archiveFolder), this);
    });
}

void TFICHE_STOCK::VersExcel1Click()
{
    exportExcel();
}

// Opens a card for a caller that has an article id but no report list. An invalid start date asks
// for a card up to the end date, and a depot id of 0 or less stands for all depots.
void openStockCard(const StockScreenContext& context, int articleId, int depotId, QDate from, QDate to,
                   QWidget* parent)
{
    if (!context.dm || !context.ui)
        return;
    // With no start date, depot 3 gives DepotToDate and depot 0 gives ToDate; with a start date
    // the same depots give DepotPeriod and Period.
    const CardKind kind = from.isValid() ? (depotId > 0 ? CardKind::DepotPeriod : CardKind::Period)
                                         : (depotId > 0 ? CardKind::DepotToDate : CardKind::ToDate);
    // The cards of one article over every depot or in one, at average cost: an entry-reference card
    // needs a reference the callers do not have.
    data::Dataset& d = context.dm->ds(cardDataset(kind));
    d.close();
    // Each query has its own parameter names: the article is ID, ID_ARTICLE or ID_ART depending on
    // the kind. A name changed in a query must be changed here and in the openCard methods.
    switch (kind) {
    case CardKind::ToDate:
    case CardKind::DepotToDate:
        d.setParam(QStringLiteral("D"), to);
        d.setParam(QStringLiteral("ID"), articleId);
        // The to-date card can be limited to a depot too, as the status list does, so the
        // parameter is set to null explicitly. Otherwise the shared dataset could keep the depot
        // of an earlier card.
        d.setParam(QStringLiteral("ID_MAG"), depotId > 0 ? QVariant(depotId) : QVariant());
        break;
    case CardKind::Period:
        d.setParam(QStringLiteral("DU"), from);
        d.setParam(QStringLiteral("AU"), to);
        d.setParam(QStringLiteral("ID_ARTICLE"), articleId);
        break;
    case CardKind::DepotPeriod:
        d.setParam(QStringLiteral("ID_MAGAZIN"), depotId);
        d.setParam(QStringLiteral("DU"), from);
        d.setParam(QStringLiteral("AU"), to);
        d.setParam(QStringLiteral("ID_ART"), articleId);
        break;
    }
    d.open();
    // Declared ahead of the card so that the rows are still there while the card is being
    // destroyed.
    struct Closer
    {
        data::Dataset& d;
        ~Closer() { d.close(); }
    } closer{d};
    QString title;
    {
        // The inner block ends the query before the card is shown.
        db::Query q(context.dm->TR_VORTA,
                    QStringLiteral("SELECT REF, DESIGNATION FROM ARTICLES WHERE ID_ART = :ID"));
        q.bind(QStringLiteral("ID"), articleId);
        q.open();
        // An unknown article leaves the title empty and the card still opens. Trimming drops the
        // spaces around the values, so "A12   " is shown as "A12".
        if (q.next())
            title = QStringLiteral("Ref. : ") + q.value(0).toString().trimmed() + QStringLiteral("  ") +
                    q.value(1).toString().trimmed();
    }
    // The fixed mode makes the card pick the same TDM dataset that was opened above, even in a
    // company that costs by entry reference.
    TFICHE_STOCK card(context, kind, CostingMode::AverageCost, parent);
    card.PRODUIT->setText(title);
    // Only the text is set; whether the label shows was decided in the constructor from the kind,
    // so it stays hidden when no depot was given.
    card.depot->setText(depotName(*context.dm, depotId > 0 ? QVariant(depotId) : QVariant()));
    widgets::showThrough(context, card);
}

} // namespace vorta::stock::ui
