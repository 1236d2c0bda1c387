/*
 * Adds prints, two alternative views and workbook exports to the purchase list, and defines a
 * separate report of purchases by product. The views, one by product and one of flat lines, are
 * datasets of the data module found by name; each reopening closes the dataset, applies the stored
 * filter, sets the period and opens it. The report command uses the same by-product dataset as the
 * list. Prints pass through preview, which runs a render callback under the list's guard and shows
 * the document if there is one. Both addButtons and addPanes must have run before showView, which
 * switches widgets made by each.
 */
#include "purchases/ui/purchase_prints.h"

#include "core/dm/tdm.h"
#include "core/excel/desktop_opener.h"
#include "core/money/format.h"
#include "core/settings/dialog_folder.h"
#include "documents/document_data.h"
#include "documents/printing/print_run.h"
#include "purchases/printing/purchase_prints.h"
#include "purchases/purchase_schema.h"
#include "purchases/ui/liste_achats.h"
#include "ui_common/grid_export.h"
#include "ui_common/list_footer.h"
#include "ui_common/show_print.h"

#include <QAction>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace vorta::purchases::ui {

using data::Dataset;
using widgets::DatasetGrid;
using widgets::GridColumn;

namespace {

// The data module hands out the two view datasets under these names, so each lookup here goes
// through the constants.
const QString kByProduct = QStringLiteral("LISTE_ACHAT_PRODUITS");
const QString kFlat = QStringLiteral("LISTE_ENTREES");

// Gives the text for print headings; the dataset parameters receive the QDate itself.
QString dateText(const QDateEdit* box)
{
    return box->date().toString(QStringLiteral("dd/MM/yyyy"));
}

QString amount(const Money& m)
{
    return formatNumber(m, QStringLiteral("#,0.00"));
}

// The columns come by value, so clearing their editable flag leaves the caller's list as it was.
DatasetGrid* readOnlyGrid(Dataset& d, UserInteraction& ui, const char* name, QList<GridColumn> columns,
                          QWidget* parent)
{
    auto* grid = new DatasetGrid(d, ui, parent);
    grid->setObjectName(QLatin1String(name));
    for (GridColumn& c : columns)
        c.editable = false;
    grid->setColumns(columns);
    grid->setReadOnly(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    return grid;
}

// "Nombre de facture = n" and the sums of `columns` (captions beside), over the view's whole query.
QString viewFooter(const Dataset& d, const QList<std::pair<QString, QString>>& columns)
{
    // Both footers are refreshed together even when just one view has been opened, so a closed
    // dataset must give an empty text.
    if (!d.isActive())
        return {};
    QStringList fields;
    for (const auto& c : columns)
        fields << c.first;
    const widgets::FooterTotals t = widgets::footerTotals(d, fields);
    QString text = QStringLiteral("Nombre de facture = %1").arg(t.count);
    for (const auto& c : columns)
        text += QStringLiteral("    %1 : %2")
                    .arg(c.second, c.first == QLatin1String("QUANTITE")
                                       ? formatNumber(t.sums.value(c.first), QStringLiteral("#,0.###"))
                                       : amount(t.sums.value(c.first)));
    return text;
}

// Each pair is the field to sum and the caption printed beside its total, in the order of display.
const QList<std::pair<QString, QString>> kByProductSums{
    {QStringLiteral("QUANTITE"), QStringLiteral("QUANTITE")},
    {QStringLiteral("HT"), QStringLiteral("TOTAL H.T.")},
    {QStringLiteral("TVA"), QStringLiteral("TOTAL TVA")},
    {QStringLiteral("REMISE"), QStringLiteral("REMISE")},
    {QStringLiteral("TTC"), QStringLiteral("NET A PAYER")}};

// Writes a grid to the workbook the user names (nothing when none is named) and opens it.
void exportToWorkbook(const PurchaseScreenContext& ctx, const QTableView& grid, QWidget* parent)
{
    // A callback in the context takes the place of the file dialog when it is set.
    QString path = ctx.askExcelFile ? ctx.askExcelFile(parent)
                                    : QFileDialog::getSaveFileName(parent, QString(), fileDialogFolder(),
                                                                   QStringLiteral("Excel files (*.xlsx)"));
    if (path.isEmpty())
        return;
    // A name typed without a suffix gets one, so "achats" becomes "achats.xlsx"; a name that has a
    // suffix is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");
    // Stands in when the context brings no opener, and lives until exportGrid has returned.
    excel::SystemDesktopOpener system;
    widgets::exportGrid(grid, path, ctx.opener ? ctx.opener : &system, ctx.ui);
}

} // namespace

void showPurchasePreview(const PurchaseScreenContext& context, const report::Document& document,
                         widgets::Screen& parent)
{
    widgets::showPrint(context, document, &parent);
}

// ------------------------------------------------------------------ the list's prints

PurchaseListPrints::PurchaseListPrints(TLISTE_ACHATS& list, const PurchaseScreenContext& context)
    : QObject(&list), m_list(list), m_ctx(context)
{
    // The views are later fetched by name, by the destructor too, so their queries have to be in
    // place from the start.
    ensurePurchaseViewQueries(*context.dm);
}

// This object is a QObject child of the list. When the list's QObject base deletes it, the list's
// own part is already gone, so the body touches the data module and leaves m_list alone. The data
// module must therefore outlive the list.
PurchaseListPrints::~PurchaseListPrints()
{
    for (const QString& view : {kByProduct, kFlat})
        m_ctx.dm->ds(view).close();
}

// Builds the print menu for the kind of the list. The captions double as keys, since
// findPrintEntries looks the actions up by the same text, so a caption changed here must be
// changed there too.
QList<widgets::DocumentListScreen::PrintEntry> PurchaseListPrints::printEntries()
{
    QList<widgets::DocumentListScreen::PrintEntry> entries;
    auto add = [&](const char* caption, const char* name, std::function<void()> run) {
        // Worked out before the next statement moves run away. An entry without a handler, or a
        // context without a report engine, gives a disabled entry rather than a missing one.
        const bool enabled = run && m_ctx.reports;
        entries << widgets::DocumentListScreen::PrintEntry::action(
            QString::fromUtf8(caption), QLatin1String(name), std::move(run), enabled);
    };
    if (m_list.kind() == kPurchase) {
        add("L'etat des factures", "Letatdesfactures1", [this] { Letatdesfactures1Click(); });
        add("Le bon de reception standard", "Lebondereception1",
            [this] { printDocument(purchase_layouts::kReception); });
        add("Bon de reception détaillé", "Bondereceptiondtaill1",
            [this] { printDocument(purchase_layouts::kDetailedReception); });
        add("Facture fournisseur", "Facturefournisseur1",
            [this] { printDocument(purchase_layouts::kSupplierInvoice); });
        // The imputation sheet has never had a print of its own.
        add("Feuille d'imputation", "Feuilledimputation1", nullptr);
    } else {
        add("L'etat des factures d'avoir", "MenuItem1", [this] { Letatdesfactures1Click(); });
        add("Bon de retour", "Bonderetour1", [this] { printDocument(purchase_layouts::kReturnNote); });
    }
    return entries;
}

// Fetches the actions built from printEntries, so the list must have its print menu before this
// runs. Just the pointers of the list's own kind are assigned.
void PurchaseListPrints::findPrintEntries()
{
    const auto entry = [this](const char* caption) {
        return m_list.printAction({QString::fromUtf8(caption)});
    };
    if (m_list.kind() == kPurchase) {
        Letatdesfactures1 = entry("L'etat des factures");
        Lebondereception1 = entry("Le bon de reception standard");
        Bondereceptiondtaill1 = entry("Bon de reception détaillé");
        Facturefournisseur1 = entry("Facture fournisseur");
    } else {
        Letatdesfactures1 = entry("L'etat des factures d'avoir");
        Bonderetour1 = entry("Bon de retour");
    }
}

// The common path of the prints. The render callback is called after the test on the report
// engine, which is why the callbacks can dereference m_ctx.reports without a test of their own. An
// empty result shows nothing.
void PurchaseListPrints::preview(const std::function<std::optional<report::Document>()>& render)
{
    m_list.guarded([&] {
        if (!m_ctx.reports)
            return;
        if (const std::optional<report::Document> document = render())
            showPurchasePreview(m_ctx, *document, m_list);
    });
}

void PurchaseListPrints::Letatdesfactures1Click()
{
    const QString title = m_list.kind() == kPurchase
                              ? QStringLiteral("LISTE DES FACTURES D'ACHATS")
                              : QStringLiteral("LISTE DES FACTURES D'AVOIR FOURNISSEUR");
    // The callback refers to the local title, so it has to run before this method returns.
    preview([&] {
        documents::PrintRun run(m_list.list().documents(), *m_ctx.reports, *m_ctx.ui);
        return run.previewCurrent(invoiceStatePrint(*m_ctx.dm, title, dateText(m_list.DU),
                                                    dateText(m_list.AU), m_ctx.archiveFolder));
    });
}

// Prints the current document; the reception, invoice and return entries differ only in the layout
// name they pass.
void PurchaseListPrints::printDocument(const QString& layout)
{
    preview([&] {
        documents::PrintRun run(m_list.list().documents(), *m_ctx.reports, *m_ctx.ui);
        return run.previewCurrent(purchaseDocumentPrint(*m_ctx.dm, layout, m_ctx.archiveFolder));
    });
}

// ------------------------------------------------------------------ the views

void PurchaseListPrints::addButtons()
{
    auto toggle = [this](const char* name, const QString& text) {
        auto* b = new QToolButton(&m_list);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setCheckable(true);
        m_list.topBar()->addWidget(b);
        return b;
    };
    SpeedButton1 = toggle("SpeedButton1", QStringLiteral("Par produit"));
    SpeedButton2 = toggle("SpeedButton2", QStringLiteral("Lignes"));
    imp2 = new QPushButton(QStringLiteral("Imprimer"), &m_list);
    imp2->setObjectName(QStringLiteral("imp2"));
    recap = new QPushButton(QStringLiteral("Recap"), &m_list);
    recap->setObjectName(QStringLiteral("recap"));
    // Both start hidden, and showView decides from then on which of the two is seen.
    for (QPushButton* b : {imp2, recap}) {
        // In a dialog, an auto-default button would be pressed by the Enter key.
        b->setAutoDefault(false);
        b->hide();
        m_list.topBar()->addWidget(b);
    }
    imp2->setEnabled(m_ctx.reports != nullptr);
    recap->setEnabled(m_ctx.reports != nullptr);
    // The clicked signal is used because showView calls setChecked, which emits toggled but not
    // clicked; a handler on toggled would be called again from its own work.
    connect(SpeedButton1, &QToolButton::clicked, this, &PurchaseListPrints::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &PurchaseListPrints::SpeedButton2Click);
    connect(imp2, &QPushButton::clicked, this, &PurchaseListPrints::imp2Click);
    connect(recap, &QPushButton::clicked, this, &PurchaseListPrints::recapClick);
}

void PurchaseListPrints::addPanes()
{
    TDM& dm = *m_ctx.dm;
    UserInteraction& ui = *m_ctx.ui;
    Dataset& byProduct = dm.ds(kByProduct);
    Dataset& flat = dm.ds(kFlat);
    // A filter typed in an earlier list does not follow into this one.
    byProduct.applyFilter(kByProductFilterLine, {});
    flat.applyFilter(kFlatFilterLine, {});

    cxGridDBTableView2 =
        readOnlyGrid(byProduct, ui, "cxGridDBTableView2",
                     {GridColumn::plain(QStringLiteral("NUM_FACT"), QStringLiteral("N° FACT")),
                      GridColumn::plain(QStringLiteral("DATE_ENTREE"), QStringLiteral("DATE")),
                      GridColumn::plain(QStringLiteral("CODE"), QStringLiteral("CODE")),
                      GridColumn::plain(QStringLiteral("FOURNISSEUR"), QStringLiteral("FOURNISSEURS")),
                      GridColumn::plain(QStringLiteral("PRODUIT"), QStringLiteral("PRODUIT")),
                      GridColumn::plain(QStringLiteral("QUANTITE"), QStringLiteral("QUANTITE")),
                      GridColumn::plain(QStringLiteral("P_U_DA"), QStringLiteral("P_U_DA")),
                      GridColumn::plain(QStringLiteral("HT"), QStringLiteral("TOTAL H.T.")),
                      GridColumn::plain(QStringLiteral("TVA"), QStringLiteral("TOTAL TVA")),
                      GridColumn::plain(QStringLiteral("REMISE"), QStringLiteral("REMISE")),
                      GridColumn::plain(QStringLiteral("TTC"), QStringLiteral("NET A PAYER")),
                      GridColumn::plain(QStringLiteral("MATRICULE"), QStringLiteral("MATRICULE")),
                      GridColumn::plain(QStringLiteral("INFO_REGLEMENT"), QStringLiteral("INFO_REGLEMENT")),
                      GridColumn::plain(QStringLiteral("MAGAZIN"), QStringLiteral("MAGAZIN"))},
                     &m_list);
    // The conditions are kept in a member before the query is reopened, so that a later reopening
    // for a new period applies them again.
    byProductFilter = new widgets::FilterRow(*cxGridDBTableView2, ui, &m_list);
    byProductFilter->onChange = [this](const std::vector<data::FilterCondition>& conditions) {
        m_list.guarded([&] {
            m_byProductConditions = conditions;
            reopenByProduct();
        });
    };
    byProductFooter = new QLabel(&m_list);
    byProductFooter->setObjectName(QStringLiteral("byProductFooter"));
    // The returned pane holds filter, grid and footer together, so showing or hiding it moves the
    // three at once.
    m_byProductPane = m_list.addPane(byProductFilter, cxGridDBTableView2, byProductFooter);
    m_byProductPane->setObjectName(QStringLiteral("liste_achats_produits"));
    m_byProductPane->hide();

    // Makes a column that shows one of two texts for a flag field, with no caption of its own.
    auto flag = [](const char* field, const char* on, const char* off) {
        return GridColumn::state(QLatin1String(field), QString(), QString::fromUtf8(on),
                                 QString::fromUtf8(off));
    };
    cxGridDBTableView1 =
        readOnlyGrid(flat, ui, "cxGridDBTableView1",
                     {widgets::DocumentListScreen::lockColumn(purchaseSchema()),
                      flag("FACTURE", "Facturés OUI", "Facturés NON"),
                      widgets::DocumentListScreen::numberColumn(purchaseSchema(), QStringLiteral("B.R.")),
                      GridColumn::plain(QStringLiteral("NUM_FACT"), QStringLiteral("N° FACT")),
                      widgets::DocumentListScreen::dateColumn(purchaseSchema()),
                      GridColumn::plain(QStringLiteral("DATE_SAISIE"), QStringLiteral("SAISIE")),
                      GridColumn::plain(QStringLiteral("DATE_ECHEANCE"), QStringLiteral("ECHEANCE")),
                      GridColumn::plain(QStringLiteral("DENOMINATION"), QStringLiteral("FOURNISSEUR")),
                      GridColumn::plain(QStringLiteral("CHAUFFEUR"), QStringLiteral("CHAUFFEUR")),
                      GridColumn::plain(QStringLiteral("MATRICULE"), QStringLiteral("MATRICULE")),
                      GridColumn::plain(QStringLiteral("DESIGNATION"), QStringLiteral("DESIGNATION")),
                      GridColumn::plain(QStringLiteral("BAR_CODE"), QStringLiteral("VILLE")),
                      GridColumn::plain(QStringLiteral("QUANTITE"), QStringLiteral("QTE")),
                      GridColumn::plain(QStringLiteral("P_U_DA"), QStringLiteral("P.U.")),
                      GridColumn::plain(QStringLiteral("TTC"), QStringLiteral("T.T.C.")),
                      GridColumn::plain(QStringLiteral("MOIS"), QStringLiteral("MOIS")),
                      GridColumn::plain(QStringLiteral("ANNEE"), QStringLiteral("ANNEE"))},
                     &m_list);
    flatFilter = new widgets::FilterRow(*cxGridDBTableView1, ui, &m_list);
    // Works as for the by-product filter, but reopenFlat also brings the lines pane to the first
    // line of the new result.
    flatFilter->onChange = [this](const std::vector<data::FilterCondition>& conditions) {
        m_list.guarded([&] {
            m_flatConditions = conditions;
            reopenFlat();
        });
    };
    flatFooter = new QLabel(&m_list);
    flatFooter->setObjectName(QStringLiteral("flatFooter"));
    m_flatPane = m_list.addPane(flatFilter, cxGridDBTableView1, flatFooter);
    m_flatPane->setObjectName(QStringLiteral("liste_entrees"));
    m_flatPane->hide();
    // The lines pane follows the document of the flat line focused.
    connect(cxGridDBTableView1, &DatasetGrid::rowEntered, this,
            [this] { m_list.guarded([&] { followFlatLine(); }); });
    // Only the column is passed on; the row is taken from the current record of the flat dataset.
    connect(cxGridDBTableView1, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { cxGridDBTableView1DblClick(i.column()); });
    m_list.focusColumnOnHeaderClick(*cxGridDBTableView1);
}

// Carries a double click on a flat line over to its document: the document is found in the list by
// its id, made current, and given to the list's own doubleClick. If that reports a change, the
// flat view is read again and the focus put back near where it was.
void PurchaseListPrints::cxGridDBTableView1DblClick(int column)
{
    Dataset& flat = m_ctx.dm->ds(kFlat);
    if (flat.isEmpty())
        return;
    // The flat view lists every kind: only a document the list itself shows can be toggled here.
    Dataset& h = m_list.list().documents();
    const std::optional<int> at =
        h.find(QStringLiteral("ID_ENT_ENT"), documents::currentValue(flat, QStringLiteral("ID_ENT_ENT")));
    if (!at)
        return;
    // Noted before the work starts, because reopening the view puts it on its first line.
    const int flatRow = flat.recNo();
    // A negative column never counts as the lock column, whatever the lookup returns.
    const bool onLock =
        column >= 0 && column == cxGridDBTableView1->columnsModel()->columnOf(m_list.list().schema().locked);
    m_list.guarded([&] {
        h.moveTo(*at);
        if (m_list.list().doubleClick(onLock)) {
            reopenFlat();
            // The view may come back shorter. With the focus on row 9 of ten rows counted from 0,
            // and nine rows after reopening, min(9, 8) lands on the last one.
            flat.moveTo(std::min(flatRow, flat.recordCount() - 1));
            // reopenFlat has already loaded the lines of the first row, so they are loaded again
            // for the row restored here.
            followFlatLine();
        }
    });
    m_list.refreshFooters();
}

// Asks for the pane's own hidden state, since isVisible would also be false while the window
// around it is not shown. The null test covers calls made before addPanes.
bool PurchaseListPrints::byProductShown() const
{
    return m_byProductPane && !m_byProductPane->isHidden();
}

bool PurchaseListPrints::flatShown() const
{
    return m_flatPane && !m_flatPane->isHidden();
}

// Reads the by-product view again for the dates in the list's period boxes. The filter and
// parameters are set while the dataset is closed, so that the open takes them up together.
void PurchaseListPrints::reopenByProduct()
{
    Dataset& d = m_ctx.dm->ds(kByProduct);
    d.close();
    d.applyFilter(kByProductFilterLine, m_byProductConditions);
    d.setParam(QStringLiteral("DU"), m_list.DU->date());
    d.setParam(QStringLiteral("AU"), m_list.AU->date());
    d.open();
    refreshViewFooters();
}

// Same order of steps as reopenByProduct, but this query names its period parameters d1 and d2
// instead of DU and AU.
void PurchaseListPrints::reopenFlat()
{
    Dataset& d = m_ctx.dm->ds(kFlat);
    d.close();
    d.applyFilter(kFlatFilterLine, m_flatConditions);
    // recapClick reads these two parameters back, so the last opening of this view fixes the
    // period of the recap.
    d.setParam(QStringLiteral("d1"), m_list.DU->date());
    d.setParam(QStringLiteral("d2"), m_list.AU->date());
    d.open();
    refreshViewFooters();
    // The view opens on its first line: the lines pane shows that line's document.
    followFlatLine();
}

// Reopens the list's lines on the document id of the current flat line, then refreshes the list's
// footers, whose sums would otherwise belong to the previous lines.
void PurchaseListPrints::followFlatLine()
{
    documents::reopenWith(m_list.list().lines(), purchaseSchema().linesParam,
                          documents::currentValue(m_ctx.dm->ds(kFlat), QStringLiteral("ID_ENT_ENT")));
    m_list.refreshFooters();
}

void PurchaseListPrints::refreshViewFooters()
{
    TDM& dm = *m_ctx.dm;
    byProductFooter->setText(viewFooter(dm.ds(kByProduct), kByProductSums));
    flatFooter->setText(viewFooter(dm.ds(kFlat), {{QStringLiteral("QUANTITE"), QStringLiteral("QTE")},
                                                  {QStringLiteral("TTC"), QStringLiteral("T.T.C.")}}));
}

// Turns one view on or off and then derives the state of the other widgets from what is shown. The
// views are independent: turning one on does not turn the other off, and with both on the lines
// pane is hidden because the by-product view decides that.
void PurchaseListPrints::showView(bool byProduct, bool on)
{
    QWidget* pane = byProduct ? m_byProductPane : m_flatPane;
    // The data is read before the pane appears, so a view is not shown with the rows of an earlier
    // period. Turning a view off reads nothing into it.
    if (on) {
        if (byProduct)
            reopenByProduct();
        else
            reopenFlat();
    }
    pane->setVisible(on);
    // Back under the documents, the lines are the focused document's again.
    if (!byProduct && !on)
        m_list.list().documentFocused();
    // While a view shows, the documents make way and their commands with them; the lines stay under
    // the flat view, whose focused line they follow; "Recap" appears once the views are put away.
    const bool anyView = byProductShown() || flatShown();
    // Visibility is tested after the pane was switched above, so anyView already reflects the new
    // state. The parent is hidden rather than the grid, so that whatever shares the container goes
    // with it.
    m_list.ACHATS->parentWidget()->setVisible(!anyView);
    m_list.DETAIL_ACHAT->parentWidget()->setVisible(!byProductShown());
    for (QPushButton* b : {m_list.AJOUTER, m_list.MODIFIER, m_list.SUPPRIMER, m_list.IMPRIMER})
        b->setVisible(!anyView);
    recap->setVisible(!anyView);
    imp2->setVisible(anyView);
    // A click has already flipped the checkable button by itself; this ties its state to the pane.
    SpeedButton1->setChecked(byProductShown());
    SpeedButton2->setChecked(flatShown());
}

void PurchaseListPrints::SpeedButton1Click()
{
    m_list.guarded([&] { showView(true, !byProductShown()); });
}

void PurchaseListPrints::SpeedButton2Click()
{
    m_list.guarded([&] { showView(false, !flatShown()); });
}

// Reopens just the views being shown. A hidden one picks up the new dates when showView next turns
// it on, and until then the flat view keeps its old parameters.
void PurchaseListPrints::periodChanged()
{
    if (flatShown())
        reopenFlat();
    if (byProductShown())
        reopenByProduct();
}

void PurchaseListPrints::exportView(const QTableView& grid)
{
    exportToWorkbook(m_ctx, grid, &m_list);
}

// Exports each shown view, with its own file name asked for, and then hands over to the list's own
// export. With both views on, the by-product one comes first.
void PurchaseListPrints::exportAll()
{
    m_list.guarded([&] {
        if (byProductShown())
            exportView(*cxGridDBTableView2);
        if (flatShown())
            exportView(*cxGridDBTableView1);
    });
    m_list.VersExcel1Click();
}

// Prints or exports what is shown. For the by-product view a yes gives a workbook and a no gives
// the printed preview; an empty view does neither and asks nothing. The flat view has no print
// here and goes straight to a workbook.
void PurchaseListPrints::imp2Click()
{
    m_list.guarded([&] {
        const Dataset& byProduct = m_ctx.dm->ds(kByProduct);
        if (byProductShown() && byProduct.isActive() && !byProduct.isEmpty()) {
            if (m_ctx.ui->confirm(QStringLiteral("Exporter vers Excel...?")))
                exportView(*cxGridDBTableView2);
            else
                preview([&] {
                    documents::PrintRun run(m_list.list().documents(), *m_ctx.reports, *m_ctx.ui);
                    // The context's clock, when there is one, sets the date on the print;
                    // otherwise it is the system date.
                    const QDate today = m_ctx.clock ? m_ctx.clock->today() : QDate::currentDate();
                    return run.previewCurrent(transportServicesPrint(
                        *m_ctx.dm, dateText(m_list.DU), dateText(m_list.AU), today, m_ctx.archiveFolder));
                });
        }
        if (flatShown())
            exportView(*cxGridDBTableView1);
    });
}

void PurchaseListPrints::recapClick()
{
    // The period is the flat line view's, as it was last opened; none before it ever was.
    const Dataset& flat = m_ctx.dm->ds(kFlat);
    // The return type is spelled out because the callback returns nullopt on one path and a
    // document on the other.
    preview([&]() -> std::optional<report::Document> {
        TDM& dm = *m_ctx.dm;
        // When the recap cannot be opened the empty result makes preview show nothing.
        if (!openRecap(dm, flat.param(QStringLiteral("d1")).toDate(),
                       flat.param(QStringLiteral("d2")).toDate()))
            return std::nullopt;
        // Closes the recap dataset on each way out of the callback, an exception included, and not
        // before the document has been rendered.
        struct Closer
        {
            Dataset& d;
            ~Closer() { d.close(); }
        } closer{dm.ds(QStringLiteral("RECAP_ACHATS_PP"))};
        documents::PrintRun run(m_list.list().documents(), *m_ctx.reports, *m_ctx.ui);
        return run.previewCurrent(
            recapPrint(dm, dateText(m_list.DU), dateText(m_list.AU), m_ctx.archiveFolder));
    });
}

// ------------------------------------------------------------------ purchases by product

widgets::ReportSetup purchasesByProduct(TDM& dm, const QDate& from, const QDate& to)
{
    // Ensured here as well, so the setup can be built without the list or the command having run
    // first.
    ensurePurchaseViewQueries(dm);
    widgets::ReportSetup s;
    s.objectName = QStringLiteral("TLISTE_achat_PRODUITS");
    s.title = QStringLiteral("Etat des ventes / clients / produits");
    // A pointer to the data module's own dataset, so the setup is valid only as long as the module
    // is.
    s.dataset = &dm.ds(kByProduct);
    // The two flags choose the column's footer: sum adds up its values and count gives a number of
    // rows. Left out, both are off.
    auto col = [](const char* field, const char* caption, bool sum = false, bool count = false) {
        widgets::ReportColumn c;
        c.field = QLatin1String(field);
        c.caption = QString::fromUtf8(caption);
        c.sum = sum;
        c.count = count;
        return c;
    };
    // The supplier column carries the count, and HT, TVA and TTC are summed; quantities and unit
    // prices get no total.
    s.columns = {col("DATE_ENTREE", "DATE"),
                 col("NUM_FACT", "N°"),
                 col("FOURNISSEUR", "FOURNISSEURS", false, true),
                 col("REF", "REF"),
                 col("PRODUIT", "PRODUIT"),
                 col("QUANTITE", "QTE"),
                 col("P_U_DA", "PRIX U"),
                 col("HT", "HT", true),
                 col("TVA", "TVA", true),
                 col("TTC", "TTC", true)};
    // The parameter names must be those of the by-product query, the same that reopenByProduct
    // sets.
    s.dates = widgets::ReportSetup::Dates::Period;
    s.fromParam = QStringLiteral("DU");
    s.toParam = QStringLiteral("AU");
    s.from = from;
    s.to = to;
    // "Imprimer" has always given the grid as a workbook.
    s.printMenu = {
        {QStringLiteral("Vers Excel"), [](widgets::ReportScreen& screen) { screen.exportExcel(); }}};
    s.excel = false;
    s.landscape = true;
    return s;
}

void registerPurchaseReportCommands(CommandTable& table,
                                    const std::function<PurchaseScreenContext()>& context, QWidget* parent)
{
    Command c;
    c.name = QStringLiteral("Etatdesacharsparproduit1Click");
    c.label = QStringLiteral("Etat des achats par produit");
    // No rights row is checked for this command, unlike the list commands, which name a screen.
    c.check = CommandCheck::None;
    c.handler = [context, parent] {
        PurchaseScreenContext ctx = context();
        // The context is fetched when the command runs and may lack a data module or user
        // interaction; the command then does nothing.
        if (!ctx.dm || !ctx.ui)
            return;
        TDM& dm = *ctx.dm;
        const Period year = fiscalYearPeriod(dm);
        // The period starts as the fiscal year and stays so when the context has no askPeriod.
        QDate from = year.du, to = year.au;
        if (ctx.askPeriod)
            ctx.askPeriod(from, to, parent);
        ensurePurchaseViewQueries(dm);
        Dataset& d = dm.ds(kByProduct);
        // Declared before the screen, so it is destroyed after it: the dataset is closed once the
        // screen that shows it is gone. It also covers the early return on an empty result.
        struct Closer
        {
            Dataset& d;
            ~Closer() { d.close(); }
        } closer{d};
        d.close();
        // The dataset is shared with the list's by-product view, so a filter typed there is
        // cleared first; it would otherwise narrow the report.
        d.applyFilter(kByProductFilterLine, {});
        d.setParam(QStringLiteral("DU"), from);
        d.setParam(QStringLiteral("AU"), to);
        d.open();
        // With no purchase in the period, no report screen is opened at all.
        if (d.isEmpty())
            return;
        widgets::ReportScreen screen(ctx, purchasesByProduct(dm, from, to), parent);
        screen.FormShow();
        widgets::showThrough(ctx, screen);
    };
    table.add(std::move(c));
}

} // namespace vorta::purchases::ui
