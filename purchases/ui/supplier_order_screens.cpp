/*
 * Gives supplier orders a list screen, an entry form opened over it, and the menu command that
 * starts the list. The command reopens the suppliers and hands the list to the shared list runner;
 * the list toggles locks, prints through one print run over its own documents, and opens the entry
 * form. That form edits the shared header and lines datasets in place, through a binder for the
 * boxes and a grid for the lines, and leaves the rules to its entry object. Typed values must be
 * flushed from the boxes into the header before a check, a save or a print reads it.
 */
#include "purchases/ui/supplier_order_screens.h"

#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "core/report/ui/printing.h"
#include "documents/document_data.h"
#include "documents/printing/print_run.h"
#include "purchases/printing/supplier_order_prints.h"
#include "purchases/ui/entry_line_screens.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"
#include "ui_common/file_choice.h"
#include "ui_common/grid_print.h"
#include "ui_common/list_command.h"
#include "ui_common/lookup_box.h"
#include "ui_common/show_print.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::purchases::ui {

using data::Dataset;
using widgets::DatasetGrid;
using widgets::GridColumn;
using widgets::LookupBox;
using namespace supplier_order_texts;

// ------------------------------------------------------------------ list

TLISTE_BC_F::TLISTE_BC_F(const PurchaseScreenContext& context, Rights rights, QWidget* parent)
    : DocumentListScreen(context, rights, parent), m_ctx(context)
{
    setObjectName(QStringLiteral("LISTE_BC_F"));
    // Created first because the print run and the setup below take their dataset, period and
    // schema from it.
    m_list = std::make_unique<SupplierOrderList>(m_dm, m_ui, *context.clock);
    // Without a report store m_printer stays null: the layout submenus get false as their last
    // argument and printOrder returns at once.
    if (context.reports) {
        m_printer = std::make_unique<documents::PrintRun>(m_list->documents(), *context.reports, m_ui);
        m_printer->setPrinterOutput(report::printOnDefaultPrinter);
    }
    setDocumentList(*m_list, true);
    Setup setup;
    setup.title = QString::fromUtf8(kListTitle);
    setup.from = m_list->from();
    setup.to = m_list->to();
    setup.documents.name = QStringLiteral("VENTES");
    setup.documents.dataset = &m_list->documents();
    // Only the value 1 reads "Validé". A null converts to 0, so it reads "Ouvert" like any other
    // value.
    GridColumn locked = GridColumn::plain(m_list->schema().locked, QString());
    locked.format = [](const QVariant& v) {
        return v.toLongLong() == 1 ? QStringLiteral("Validé") : QStringLiteral("Ouvert");
    };
    // The order counts: lock, number and date are columns 0 to 2, which makes the supplier column
    // 3, the one widened by index in prepare below. The supplier column turns ID_TIER into a name
    // by matching it to ID_CLIENT in CLIENTS.
    setup.documents.columns << locked << numberColumn(m_list->schema(), QStringLiteral("N° B.C."))
                            << dateColumn(m_list->schema())
                            << GridColumn::lookup("ID_TIER", QStringLiteral("FOURNISSEURS"), m_dm.CLIENTS(),
                                                  "ID_CLIENT", "DENOMINATION")
                            << GridColumn::plain("TOTAL_HT", QStringLiteral("TOTAL H.T."))
                            << GridColumn::plain("TOTAL_TVA", QStringLiteral("TOTAL TVA"))
                            << GridColumn::plain("TOTAL_TTC", QStringLiteral("TOTAL T.T.C."));
    setup.documents.footer =
        documents::FooterSpec{QStringLiteral("Nombre de facture"),
                              {{QStringLiteral("TOTAL_HT"), QStringLiteral("TOTAL H.T.")},
                               {QStringLiteral("TOTAL_TVA"), QStringLiteral("TOTAL TVA")},
                               {QStringLiteral("TOTAL_TTC"), QStringLiteral("TOTAL T.T.C.")}}};
    setup.layoutFile = QStringLiteral("bc_f.ini");
    setup.layoutSection = QStringLiteral("VENTES");
    setup.printMenuName = QStringLiteral("AdvPopupMenu2");
    // One submenu for each print layout, with the same three outputs under it; all of them end in
    // printOrder, which tells them apart by the output value.
    for (const SupplierOrderPrintCommand& command : supplierOrderPrintCommands()) {
        QList<PrintEntry> outputs;
        const std::pair<const char*, Output> destinations[] = {{"Aperçu", Output::Preview},
                                                               {"Imprimer la sélection", Output::Printer},
                                                               {"Sélection vers PDF", Output::Pdf}};
        // The layout and the output are copied into the action because it runs long after this
        // loop has ended; a reference to a loop variable would dangle.
        for (const auto& [caption, output] : destinations)
            outputs << PrintEntry::action(
                QString::fromUtf8(caption), {},
                [this, layout = command.layout, output = output] { printOrder(layout, output); });
        // m_printer is tested first: it exists only when reports does, so the pointer is not
        // dereferenced when null.
        setup.printEntries << PrintEntry::submenu(command.caption, command.handler, outputs,
                                                  m_printer && m_ctx.reports->contains(command.layout));
    }
    setup.printEntries << PrintEntry::separator()
                       << PrintEntry::action(QStringLiteral("L'etat des bons"),
                                             QStringLiteral("Letatdesfactures1"),
                                             [this] { Letatdesfactures1Click(); })
                       << PrintEntry::action(QStringLiteral("Vers Excel"), QStringLiteral("VersExcel1"),
                                             [this] { VersExcel1Click(); });
    // Several whole rows can be selected, which gives the printer and PDF outputs their set of
    // documents.
    setup.documents.prepare = [](DatasetGrid& g) {
        g.horizontalHeader()->resizeSection(3, 260);
        g.setSelectionBehavior(QAbstractItemView::SelectRows);
        g.setSelectionMode(QAbstractItemView::ExtendedSelection);
    };
    // The grid and the filter row are picked up only after this call, once the list has been built
    // from the setup.
    buildList(setup);
    VENTES = documentsGrid;
    documentsFilter->setObjectName(QStringLiteral("VENTESFilter"));
}

TLISTE_BC_F::~TLISTE_BC_F() = default;

// The preview takes the current document alone, while the printer and PDF outputs take the
// selected rows. The returns inside leave the lambda, not this method.
void TLISTE_BC_F::printOrder(const QString& layout, Output output)
{
    guarded([&] {
        if (!m_printer || !m_printer->hasCurrentDocument())
            return;
        // One print description serves the three outputs, so they differ only in where the result
        // goes.
        const documents::DocumentPrint print = supplierOrderPrint(m_dm, layout, m_ctx.archiveFolder);
        if (output == Output::Preview) {
            // An empty result means there is nothing to show, and no window opens.
            if (auto doc = m_printer->previewCurrent(print))
                widgets::showPrint(m_ctx, *doc, this);
        } else if (output == Output::Printer) {
            m_printer->printSelection(print, selectedDocumentRows());
        } else {
            // The folder is asked before any file is written, so an empty answer gives the export
            // up with nothing done.
            const QString folder = widgets::askPdfFolder(m_ctx, this);
            if (folder.isEmpty())
                return;
            const QStringList files = m_printer->pdfSelection(print, selectedDocumentRows(), folder);
            // Names are joined with commas: a.pdf and b.pdf give "PDF écrit : a.pdf, b.pdf". With
            // no file written the status line is left alone.
            if (!files.isEmpty())
                m_ui.status(QStringLiteral("PDF écrit : %1").arg(files.join(QStringLiteral(", "))));
        }
    });
}

void TLISTE_BC_F::Letatdesfactures1Click()
{
    // An empty list prints nothing, not even a page with headings.
    if (m_list->documents().isEmpty())
        return;
    guarded([&] {
        // simplified() trims the caption and reduces runs of blanks to one, so spacing meant for
        // the screen does not reach the printed title.
        widgets::GridPrintTitles titles{QString::fromUtf8(kListTitle).simplified(), {}, false};
        // The same three amounts as in the list's footer, given by field name.
        titles.sums = {QStringLiteral("TOTAL_HT"), QStringLiteral("TOTAL_TVA"), QStringLiteral("TOTAL_TTC")};
        widgets::printGrid(*VENTES, titles, m_ctx, this);
    });
}

// The flag is ignored: the same form opens either way, on whatever the shared order datasets hold.
// The form lives on the stack, so its destructor has released the grids by the time this returns.
void TLISTE_BC_F::showEntry(bool)
{
    TEDIT_BC_F screen(m_ctx, this);
    showModal(screen);
}

// The lock logic is in the list object; it is only told whether the click fell on the lock column.
void TLISTE_BC_F::doubleClicked(int column)
{
    m_list->toggleLock(isLockColumn(column));
}

// ------------------------------------------------------------------ entry

TEDIT_BC_F::TEDIT_BC_F(const PurchaseScreenContext& context, QWidget* parent)
    : EntryForm(context, Rights::all(), parent), m_ctx(context)
{
    setObjectName(QStringLiteral("EDIT_BC_F"));
    // Must exist before the window, since the checks wired in buildWindow call through it.
    m_entry = std::make_unique<SupplierOrderEntry>(m_dm, m_ui);
    buildWindow();
    // Comes after buildWindow, which creates the grid. Entering the grid checks the header;
    // leaving it closes the line work and refreshes the totals.
    followLinesGrid(
        DETAIL_VENTE, [this] { gridEnter(); }, [this] { gridExit(); });
    // Changes are followed on both the header and the lines, as an order is edited in two
    // datasets.
    followChanges(m_dm.ds(QStringLiteral("ENTET_BC_F")));
    followChanges(m_dm.ds(QStringLiteral("LIGNES_BC_F")));
}

TEDIT_BC_F::~TEDIT_BC_F()
{
    // Deleting a grid that has the focus moves the focus, which could call gridExit on a form
    // already being torn down; following stops first.
    stopFollowingFocus();
    // The grids follow shared datasets: they go first.
    delete DETAIL_VENTE;
    // A deleted child removes itself from its parent, so the base destructor does not delete these
    // grids again.
    delete PIED_FACT;
}

void TEDIT_BC_F::buildWindow()
{
    setWindowTitle(QString::fromUtf8(kEntryTitle));
    resize(1100, 640);
    Dataset& h = m_dm.ds(QStringLiteral("ENTET_BC_F"));
    // The boxes, the memo and the two lookups below read and write the order header through this
    // one binder.
    m_binder = new widgets::DataBinder(h, m_ui, this);
    auto* main = new QVBoxLayout(this);
    auto* header = new QGridLayout;
    main->addLayout(header);
    // Widget name and column are given apart because they can differ: the box NUM_FACT edits
    // NUM_BC, and DATE_FACT edits DATE_BC.
    const auto line = [this](const char* name, const char* column) {
        auto* box = m_binder->lineEdit(QLatin1String(column), this);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    const auto total = [this, &h](const char* column) {
        return moneyLabel(h, QLatin1String(column), QLatin1String(column), 120);
    };
    // The header stores ID_TIER; the box finds the CLIENTS row with that ID_CLIENT and shows its
    // DENOMINATION. The command has reopened CLIENTS for suppliers beforehand.
    Fournisseur = new LookupBox(*m_binder, QStringLiteral("ID_TIER"), documents::opened(m_dm.CLIENTS()),
                                QStringLiteral("ID_CLIENT"), QStringLiteral("DENOMINATION"), this);
    Fournisseur->setObjectName(QStringLiteral("Fournisseur"));
    // With no pickList in the context the picker answers false and opens nothing.
    Fournisseur->setPicker(
        [this] { return m_ctx.pickList && m_ctx.pickList(m_ctx, widgets::MasterList::Suppliers, this); });
    NUM_FACT = line("NUM_FACT", "NUM_BC");
    DATE_FACT = line("DATE_FACT", "DATE_BC");
    NUM_PROF = line("NUM_PROF", "NUM_PROF");
    DATE_PROF = line("DATE_PROF", "DATE_PROF");
    REGLEMENT = new LookupBox(*m_binder, QStringLiteral("ID_REGLEMENT"),
                              documents::opened(m_dm.ds(QStringLiteral("REGLEMENTS"))),
                              QStringLiteral("ID_REGLEMENT"), QStringLiteral("LIBELLE"), this);
    REGLEMENT->setObjectName(QStringLiteral("REGLEMENT"));
    int row = 0;
    // A caption and its box take two grid columns: position 1 puts the caption in column 2 and the
    // box in column 3. The row is captured by reference, so the increment below moves later calls
    // to the next line.
    const auto put = [&](const char* caption, QWidget* w, int column) {
        header->addWidget(new QLabel(QString::fromUtf8(caption), this), row, column * 2);
        header->addWidget(w, row, column * 2 + 1);
    };
    put("Fournisseur", Fournisseur, 0);
    put("N° Facture", NUM_FACT, 1);
    put("Du", DATE_FACT, 2);
    ++row;
    put("Mode de règlement", REGLEMENT, 0);
    put("N° Proforma", NUM_PROF, 1);
    put("Du", DATE_PROF, 2);
    // The supplier's and the payment mode's names take the width the numbers and dates leave.
    header->setColumnStretch(1, 3);
    // The odd columns hold the boxes, so only they stretch and the captions keep their natural
    // width.
    header->setColumnStretch(3, 2);
    header->setColumnStretch(5, 1);

    DETAIL_VENTE = new DatasetGrid(m_dm.ds(QStringLiteral("LIGNES_BC_F")), m_ui, this);
    DETAIL_VENTE->setObjectName(QStringLiteral("DETAIL_VENTE"));
    Dataset& articles = documents::opened(m_dm.ARTICLES());
    QList<GridColumn> columns;
    // REF and DESIGNATION are two views of the same ID_ART, so choosing an article through either
    // sets both.
    columns << GridColumn::lookup("ID_ART", QStringLiteral("REF"), articles, "ID_ART", "REF")
            << GridColumn::lookup("ID_ART", QStringLiteral("DESIGNATION"), articles, "ID_ART", "DESIGNATION")
            << GridColumn::lookup("ID_UNITE", QStringLiteral("UNITE"), documents::opened(m_dm.ds("UNITES")),
                                  "ID_UNITE", "UNITE")
            << GridColumn::plain("QTE", QStringLiteral("QTE"))
            << GridColumn::plain("P_U_6", QStringLiteral("PRIX U."))
            << GridColumn::plain("HT", QStringLiteral("H.T."))
            << GridColumn::plain("TAUX_TVA", QStringLiteral("TVA"));
    // Indexes follow the list above: 2 is the unit and 5 the "H.T." amount. Inserting a column
    // before them means changing these numbers, and the resized section 1 too.
    columns[2].editable = false;
    columns[5].editable = false;
    DETAIL_VENTE->setColumns(columns);
    DETAIL_VENTE->setAppending(true);
    DETAIL_VENTE->horizontalHeader()->resizeSection(1, 300);
    main->addWidget(DETAIL_VENTE, 1);

    auto* bottom = new QHBoxLayout;
    main->addLayout(bottom);
    PIED_FACT = new DatasetGrid(PIED_BC_F(m_dm), m_ui, this);
    PIED_FACT->setObjectName(QStringLiteral("PIED_FACT"));
    PIED_FACT->setColumns({GridColumn::plain("TAUX", QStringLiteral("TAUX")),
                           GridColumn::plain("HT", QStringLiteral("TOTAL H.T.")),
                           GridColumn::plain("TVA", QStringLiteral("TOTAL T.V.A.")),
                           GridColumn::plain("TCC", QStringLiteral("TOTAL T.T.C."))});
    PIED_FACT->setReadOnly(true);
    // Disabled as well as read-only, so the totals grid cannot take the focus from the entry.
    PIED_FACT->setEnabled(false);
    bottom->addWidget(PIED_FACT, 1);
    auto* side = new QGridLayout;
    bottom->addLayout(side);
    TIMBRE = total("TIMBRE");
    TOTAL_BCF = total("TOTAL_BCF");
    side->addWidget(new QLabel(QStringLiteral("TIMBRE"), this), 0, 0);
    side->addWidget(TIMBRE, 0, 1);
    side->addWidget(new QLabel(QStringLiteral("TOTAL BON DE COMMANDE"), this), 1, 0);
    side->addWidget(TOTAL_BCF, 1, 1);
    OBS = m_binder->memo(QStringLiteral("OBS"), this);
    OBS->setObjectName(QStringLiteral("OBS"));
    bottom->addWidget(OBS, 1);

    auto* buttons = new QHBoxLayout;
    main->addLayout(buttons);
    Valider = new QPushButton(QStringLiteral("Valider"), this);
    Valider->setObjectName(QStringLiteral("Valider"));
    Imprimer = new QPushButton(QStringLiteral("Imprimer"), this);
    Imprimer->setObjectName(QStringLiteral("Imprimer"));
    // Tests the same first layout that ImprimerClick prints; the two must stay in step. The list
    // of print commands must not be empty, as front() is called on it.
    Imprimer->setEnabled(m_ctx.reports &&
                         m_ctx.reports->contains(supplierOrderPrintCommands().front().layout));
    Annuler = new QPushButton(QStringLiteral("Annuler"), this);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    NouvelArticle = new QPushButton(QStringLiteral("Ajouter un nouveau article"), this);
    NouvelArticle->setObjectName(QStringLiteral("NouvelArticle"));
    buttons->addStretch(1);
    buttons->addWidget(Valider);
    buttons->addWidget(Imprimer);
    buttons->addWidget(Annuler);
    buttons->addWidget(NouvelArticle);
    connect(Valider, &QPushButton::clicked, this, &TEDIT_BC_F::ValiderClick);
    connect(Imprimer, &QPushButton::clicked, this, &TEDIT_BC_F::ImprimerClick);
    connect(NouvelArticle, &QPushButton::clicked, this, &TEDIT_BC_F::NouvelArticleClick);
    connect(Annuler, &QPushButton::clicked, this, &TEDIT_BC_F::cancelEntry);
    addCancelControl(Annuler);

    bindField(documents::EntryField::Number, NUM_FACT);
    bindField(documents::EntryField::Date, DATE_FACT);
    bindField(documents::EntryField::Supplier, Fournisseur);
    bindField(documents::EntryField::PaymentMode, REGLEMENT);
    // The order number and the proforma number share one check, so leaving either box tests the
    // pair; the dates below work the same way.
    for (QWidget* box : {static_cast<QWidget*>(NUM_FACT), static_cast<QWidget*>(NUM_PROF)})
        watchCheck(box, [this] { return m_entry->numberCheck(); });
    for (QWidget* box : {static_cast<QWidget*>(DATE_FACT), static_cast<QWidget*>(DATE_PROF)})
        watchCheck(box, [this] { return m_entry->dateCheck(); });
    watchCheck(Fournisseur, [this] { return m_entry->supplierCheck(); });
    // Unlike the other boxes, this one also redraws the totals after its check, whether or not the
    // check passes.
    watchBox(REGLEMENT, {}, [this] {
        guarded([&] {
            followCheck(m_entry->paymentModeCheck());
            refreshTotals();
        });
    });

    LineKeys keys;
    keys.append = true;
    keys.enterThroughColumns = true;
    keys.escapeCancelsLine = true;
    // The line is done once its price is typed ("H.T." follows from it); the VAT rate after it is
    // changed by a click.
    keys.lastEnterColumn = QStringLiteral("P_U_6");
    // Enter on the price, column 4, comes here and so skips "H.T." and the VAT rate, columns 5 and
    // 6.
    keys.lastColumnEnter = [this] { lastColumnEnter(); };
    // An appended line starts on its article column, ready for the next reference.
    keys.appended = [this] { DETAIL_VENTE->focusColumn(QStringLiteral("ID_ART")); };
    setLineKeys(*DETAIL_VENTE, keys);
}

void TEDIT_BC_F::FormShow()
{
    refreshTotals();
}

// Called on showing the form and after anything here that can change amounts: the payment mode, a
// finished line, leaving the grid. The amount labels and the bound boxes are redrawn separately,
// hence two calls.
void TEDIT_BC_F::refreshTotals()
{
    showMoneyLabels();
    m_binder->reload(false);
}

void TEDIT_BC_F::gridEnter()
{
    guarded([&] {
        // A value still being typed in a header box must reach the dataset first, or the check
        // would judge the old one.
        m_binder->flush();
        // On a refused header the form is not marked as being in the lines, and the cursor is not
        // moved to the article column.
        if (!followCheck(m_entry->gridEnter()))
            return;
        setInLinesGrid(true);
        DETAIL_VENTE->focusColumn(QStringLiteral("ID_ART"));
    });
}

void TEDIT_BC_F::gridExit()
{
    // Cleared outside the guard, so the mark is gone even if closing the line work fails.
    setInLinesGrid(false);
    guarded([&] {
        m_entry->gridExit();
        refreshTotals();
    });
}

void TEDIT_BC_F::lastColumnEnter()
{
    guarded([&] {
        askNewLine({DETAIL_VENTE,
                    [this](bool) {
                        // The line is completed before the totals are redrawn, so they include it.
                        m_entry->lineDone();
                        refreshTotals();
                        return true;
                    },
                    true, QStringLiteral("ID_ART"), false, Valider});
    });
}

void TEDIT_BC_F::ValiderClick()
{
    closeOnCheckedSave(
        [&] {
            // Validation reads the dataset, not the boxes, so the last typed value has to be
            // written first.
            m_binder->flush();
            return m_entry->validate();
        },
        QStringLiteral("Bon de commande enregistré"));
}

void TEDIT_BC_F::ImprimerClick()
{
    if (!m_ctx.reports)
        return;
    guarded([&] {
        // The print is made from the header dataset; flushing first puts what is on screen on
        // paper.
        m_binder->flush();
        widgets::showDocumentPrint(
            m_ctx, m_dm.ds(supplierOrderSchema().headerDataset),
            supplierOrderPrint(m_dm, supplierOrderPrintCommands().front().layout, m_ctx.archiveFolder), this);
    });
}

void TEDIT_BC_F::NouvelArticleClick()
{
    // The article goes into a line, and a line needs its order's number, date and supplier.
    bool ready = false;
    // The outcome is carried out in ready because a return inside the lambda would not stop this
    // method. It stays false if the check is not reached.
    guarded([&] {
        m_binder->flush();
        // The same check as on entering the grid, so a new article meets the same header
        // conditions as a line typed by hand.
        ready = followCheck(m_entry->gridEnter());
    });
    if (!ready)
        return;
    // Goods for resale, into an order line (the quick article form's mode 5).
    // The article is kept even if the order is given up afterwards: it is saved on its own, and the
    // order's lines stay pending for its "Valider" or "Annuler".
    NewLineArticle goods;
    goods.lineMode = 5;
    goods.ownSave = true;
    // When no article is created, the focus stays where it was.
    if (!createLineArticle(*this, m_ctx, goods, QStringLiteral("ARTICLES")))
        return;
    // Brings the user back to the grid on the article column, to go on with the line.
    DETAIL_VENTE->setFocus();
    DETAIL_VENTE->focusColumn(QStringLiteral("ID_ART"));
}

void TEDIT_BC_F::cancelDocument()
{
    m_entry->cancel();
}

// ------------------------------------------------------------------ command

void registerSupplierOrderCommand(CommandTable& table, std::function<PurchaseScreenContext()> context,
                                  QWidget* parent)
{
    Command c;
    c.name = QStringLiteral("Bonsdecommandes1Click");
    c.label = QStringLiteral("Bons de commandes");
    // The command and the list run below use the same rights constant, so the menu and the screen
    // agree on who may open it.
    c.check = CommandCheck::Screen;
    c.screen = kSupplierOrderRights;
    // The context is asked for at each run, not when the command is registered, so settings
    // changed meanwhile are seen. The parent is kept as a bare pointer and must outlive the
    // command.
    c.handler = [context, parent] {
        const PurchaseScreenContext ctx = context();
        widgets::ListCommand command;
        command.rightsScreen = kSupplierOrderRights;
        // Lookup tables used by the two screens, such as units, articles and payment modes, are
        // named here for the runner.
        command.datasets = {QStringLiteral("UNITES"), QStringLiteral("FAMILLES_ARTICLES"),
                            QStringLiteral("ARTICLES"), QStringLiteral("REGLEMENTS")};
        command.schema = &supplierOrderSchema();
        // The parameter is set between close and open because a dataset already open would keep
        // the rows of its earlier query.
        command.prepare = [](TDM& d, const Period&) {
            data::Dataset& suppliers = d.CLIENTS();
            suppliers.close();
            suppliers.setParam(QStringLiteral("C"), 0);
            suppliers.open();
        };
        // ctx is captured by reference to a local of the handler, so this factory must not be kept
        // beyond the run below.
        command.make = [&ctx, parent](Rights rights) {
            return std::make_unique<TLISTE_BC_F>(ctx, rights, parent);
        };
        // Closes the order lines, their per-rate totals and the suppliers. CLIENTS is shared, so
        // it is not left open with the parameter set in prepare.
        command.cleanup = [](TDM& d) {
            d.ds(QStringLiteral("LIGNES_BC_F")).close();
            PIED_BC_F(d).close();
            d.CLIENTS().close();
        };
        widgets::runListCommand(ctx, command);
    };
    table.add(std::move(c));
}

} // namespace vorta::purchases::ui
