/*
 * Runs the list screen of one kind of sales document: the documents, the lines of the focused one,
 * and a separate listing of lines that can take their place. SalesList holds the datasets, period,
 * filters and commands; this class builds the window over them, passes clicks on and refreshes the
 * footers. The constructor makes SalesList, then the printer, then the window, which reads both.
 * FormShow() later applies what depends on settings and user rights, and restores the column
 * layout. Printing goes from a menu entry through runPrintEntry() to SalesPrinter. Handlers that
 * may fail run inside guarded().
 */
#include "sales/ui/liste_ventes.h"

#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "core/report/ui/printing.h"
#include "core/report/ui/report_preview_dialog.h"
#include "core/settings/ini_file.h"
#include "sales/printing/lot_print_menus.h"
#include "sales/printing/print_menus.h"
#include "sales/printing/sales_printer.h"
#include "sales/sales_common.h"
#include "sales/sales_kind.h"
#include "sales/ui/edit_vente.h"
#include "ui_common/file_choice.h"
#include "ui_common/list_footer.h"
#include "ui_common/show_print.h"
#include "ui_common/wait_box.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <optional>

namespace vorta::sales::ui {

using widgets::DatasetGrid;
using widgets::FooterTotals;
using widgets::footerTotals;
using widgets::GridColumn;

namespace {

const QString kLayoutFile = QStringLiteral("ventes.ini");
const QString kDocumentsSection = QStringLiteral("VENTES");

QString amount(const Money& m)
{
    return formatNumber(m, QStringLiteral("#,0.00"));
}

} // namespace

// The plain list is the shaped one with a default Shape, so both follow a single path of
// construction.
TLISTE_VENTES::TLISTE_VENTES(const SalesScreenContext& context, int kind, Rights rights, QWidget* parent)
    : TLISTE_VENTES(context, kind, rights, Shape{}, parent)
{
}

TLISTE_VENTES::TLISTE_VENTES(const SalesScreenContext& context, int kind, Rights rights, Shape shape,
                             QWidget* parent)
    : DocumentListScreen(context, rights, parent), m_ctx(context), m_kind(kind), m_shape(std::move(shape))
{
    setObjectName(QStringLiteral("LISTE_VENTES"));
    setTag(kind);
    SalesListOptions options;
    options.kind = kind;
    options.programDir = context.programFolder;
    options.entryReference = context.dmRef;
    options.lotList = context.lotList;
    options.schema = m_shape.schema;
    m_list = std::make_unique<SalesList>(m_dm, m_ui, *context.clock, context.login, options);
    // Passed as a function so that the right is looked up when an unlock is asked for: FormShow()
    // can replace the rights after this constructor has run.
    m_list->setMayUnlock([this] { return Screen::rights().modifier; });
    // Without reports there is no printer. Code that prints tests m_printer, and printEntries()
    // greys the commands out.
    if (context.reports) {
        m_printer = std::make_unique<SalesPrinter>(m_dm, *context.reports, context.archiveFolder, m_ui);
        m_printer->setPrinterOutput(report::printOnDefaultPrinter);
        m_printer->setClock(context.clock);
        m_printer->setLotColumns(context.lotList != nullptr);
    }
    // Must come last: the window takes its period, datasets and schema from m_list, and its print
    // entries are enabled according to m_printer.
    buildWindow();
}

TLISTE_VENTES::~TLISTE_VENTES()
{
    // The grids' models follow shared datasets; they go before anything else (the base deletes its own).
    delete cxGridDBTableView1;
}

// ------------------------------------------------------------------ window

void TLISTE_VENTES::buildWindow()
{
    const SalesKind& k = salesKind(m_kind);
    Setup setup;
    setup.title = k.listTitle;
    setup.from = m_list->from();
    setup.to = m_list->to();

    setup.documents.name = QStringLiteral("VENTES");
    setup.documents.dataset = &m_list->documents();
    QList<GridColumn>& columns = setup.documents.columns;
    const documents::DocumentSchema& schema = m_list->schema();
    // The lock, closing, number and date columns take their field names from the schema, so the
    // same list can serve documents stored under other names. The remaining names are fixed.
    columns << lockColumn(schema)
            << GridColumn::state(QStringLiteral("CLASSE"), QStringLiteral("CLASSE"), QStringLiteral("Classé"),
                                 QStringLiteral("N'est pas classé"))
            << GridColumn::state(schema.closed, QStringLiteral("V"), QStringLiteral("Verouillée"),
                                 QStringLiteral("N'est Pas Verouillée"))
            << GridColumn::state(QStringLiteral("CESSION"), QStringLiteral("CESSION"),
                                 QStringLiteral("Factures de cessions"), QStringLiteral("Factures de ventes"))
            << GridColumn::state(QStringLiteral("REGLEE"), QStringLiteral("REGLEE"), QStringLiteral("Réglée"),
                                 QStringLiteral("Non réglée"))
            << numberColumn(schema, k.numberColumn) << dateColumn(schema)
            << GridColumn::plain("DATE_ECHEANCE", QStringLiteral("DATE_ECHEANCE"))
            << GridColumn::plain("DATE_RECEPTION", QStringLiteral("DATE_RECEPTION"))
            << GridColumn::plain("CHAUFFEUR", QStringLiteral("CHAUFFEUR"))
            << GridColumn::plain("REPRESENTANT", QStringLiteral("REPRESENTANT"))
            << GridColumn::lookup("ID_CLIENT", QStringLiteral("CODE"), m_dm.CLIENTS(), "ID_CLIENT", "CODE")
            << GridColumn::plain("DENOMINATION", QStringLiteral("CLIENTS"))
            << GridColumn::plain("TOTAL_CONSOMMATION", QStringLiteral("CONSOM."))
            << GridColumn::plain("TOTAL_HT", QStringLiteral("TOTAL H.T."))
            << GridColumn::plain("TOTAL_TVA", QStringLiteral("TOTAL TVA"))
            << GridColumn::plain("TOTAL_TTC", QStringLiteral("TOTAL T.T.C."))
            << GridColumn::plain("TIMBRE", QStringLiteral("TIMBRE"))
            << GridColumn::plain("REMISE", QStringLiteral("REMISE"))
            << GridColumn::plain("TOTAL_FACTURE", QStringLiteral("NET A PAYER"))
            << GridColumn::lookup("ID_MAGAZIN", QStringLiteral("DEPOTS"), m_dm.MAGAZINS(), "ID_MAG",
                                  "MAGAZIN")
            << GridColumn::lookup("ID_REGLEMENT", QStringLiteral("M. Reg."), m_dm.ds("REGLEMENTS"),
                                  "ID_REGLEMENT", "LIBELLE")
            << GridColumn::plain("INFO_REGLEMENT", QStringLiteral("INFO_REGLEMENT"))
            << GridColumn::plain("UTILISATEUR", QStringLiteral("UTILISATEUR"));
    // A Shape may name the only fields it wants; an empty list keeps them all. Unwanted columns
    // are removed before the grid is built, not hidden, so column numbers shift and later code
    // must look columns up by field.
    if (!m_shape.documentFields.isEmpty())
        columns.erase(
            std::remove_if(columns.begin(), columns.end(),
                           [&](const GridColumn& c) { return !m_shape.documentFields.contains(c.field); }),
            columns.end());
    // Holds copies of the two field names, so it does not depend on the local `schema` when it is
    // called. Columns are looked up by field because a Shape may have removed some of those before
    // them.
    setup.documents.prepare = [locked = schema.locked, closed = schema.closed](DatasetGrid& g) {
        const auto column = [&g](const QString& field) { return g.columnsModel()->columnOf(field); };
        g.setSelectionMode(QAbstractItemView::ExtendedSelection);
        g.setSelectionBehavior(QAbstractItemView::SelectRows);
        g.setColumnHidden(column(closed), true);
        g.setColumnHidden(column(QStringLiteral("REPRESENTANT")), true);
        g.horizontalHeader()->resizeSection(column(locked), 80);
        g.horizontalHeader()->resizeSection(column(QStringLiteral("DENOMINATION")), 220);
    };

    setup.lines.name = QStringLiteral("DETAIL_VENTE");
    // The lines come from the shared SORTIES dataset, not from one owned by this screen.
    setup.lines.dataset = &m_dm.SORTIES();
    QList<GridColumn>& lines = setup.lines.columns;
    lines << GridColumn::lookup("ID_ARTICLE", QStringLiteral("REF"), m_dm.ARTICLES(), "ID_ART", "REF")
          << GridColumn::lookup("ID_ARTICLE", QStringLiteral("DESIGNATION"), m_dm.ARTICLES(), "ID_ART",
                                "DESIGNATION")
          << GridColumn::plain("REF_ENTREE", QStringLiteral("REF_ENTREE"))
          << GridColumn::lookup("ID_UNITE", QStringLiteral("UNITE"), m_dm.ds("UNITES"), "ID_UNITE", "UNITE")
          << GridColumn::plain("STOCK", QStringLiteral("EN STOCK"))
          << GridColumn::plain("QUANTITE", QStringLiteral("QTE"))
          << GridColumn::plain("P_U_A_REM", QStringLiteral("PU A REM"))
          << GridColumn::plain("PRIX_UNITAIRE", QStringLiteral("PRIX U."))
          << GridColumn::plain("HT", QStringLiteral("H.T."))
          << GridColumn::plain("TAUX_TVA", QStringLiteral("TVA"))
          << GridColumn::plain("CR_U", QStringLiteral("COUT"));
    // These positions are fixed, as no Shape removes line columns: 2 is REF_ENTREE, 10 is CR_U and
    // 1 is DESIGNATION. A column inserted above must shift them.
    setup.lines.prepare = [](DatasetGrid& g) {
        g.setColumnHidden(2, true);
        g.setColumnHidden(10, true);
        g.horizontalHeader()->resizeSection(1, 280);
    };

    // A Shape that does not keep its layout leaves both names unset, so its columns do not mix
    // with the layout shared by the ordinary lists.
    if (m_shape.keepsLayout) {
        setup.layoutFile = kLayoutFile;
        setup.layoutSection = kDocumentsSection;
    }
    // Both run during buildList(), once the base screen has its bar and panes. The connections at
    // the end of this method use the widgets they create.
    setup.addFilters = [this] { addFilters(); };
    setup.addPanes = [this] { addListing(); };
    // The pick-up notes print at once, without a menu.
    const std::optional<PrintMenu> printing = listPrintMenu();
    if (printing && !printing->immediate) {
        setup.printMenuName = printing->name;
        setup.printEntries = printEntries(printing->entries);
    }
    buildList(setup);
    // These are second names for widgets the base screen created in buildList(), not further
    // widgets, so they must not be deleted here.
    VENTES = documentsGrid;
    VENTESFilter = documentsFilter;
    VENTESFooter = documentsFooter;
    DETAIL_VENTE = linesGrid;
    DETAIL_VENTEFooter = linesFooter;
    // What a credit note or a return takes back is neither a cession nor settled.
    if (bringsStockBack(m_kind)) {
        forceHidden(QStringLiteral("CESSION"));
        forceHidden(QStringLiteral("REGLEE"));
    }

    // Needs the menu that buildList() made, since it looks the finished actions up by their
    // captions.
    if (printing && !printing->immediate)
        markSuperAdminEntries(printing->entries, {});
    // The documents grid's popup (invoices and delivery notes) and the lines listing's popup (every
    // list) hold the same commands: status, conversions, cash settlement, the delivery-note mention.
    if (m_shape.popup) {
        // A Shape's own commands take precedence over the popup named by the kind.
        AdvPopupMenu2 = new QMenu(this);
        AdvPopupMenu2->setObjectName(QStringLiteral("AdvPopupMenu2"));
        fillPopup(AdvPopupMenu2, *m_shape.popup);
    } else if (k.gridPopup == QLatin1String("AdvPopupMenu2")) {
        AdvPopupMenu2 = new QMenu(this);
        AdvPopupMenu2->setObjectName(QStringLiteral("AdvPopupMenu2"));
        fillStatusPopup(AdvPopupMenu2);
    } else if (k.gridPopup == QLatin1String("AdvPopupMenu8")) {
        // Pick-up notes: only "Règlée".
        AdvPopupMenu2 = new QMenu(this);
        // The same member holds this menu under another object name, so the code below treats
        // either popup alike.
        AdvPopupMenu2->setObjectName(QStringLiteral("AdvPopupMenu8"));
        AdvPopupMenu2->addAction(QStringLiteral("Règlée"), this, &TLISTE_VENTES::Rgle1Click)
            ->setObjectName(QStringLiteral("Rgle1"));
    }
    // Still null when neither the Shape nor the kind has a popup; the documents grid then gets
    // none.
    if (AdvPopupMenu2)
        setPopup(*VENTES, AdvPopupMenu2);
    // A second menu with its own actions, not the first one reused. Filling both with the status
    // commands therefore creates two "Classée" actions.
    listingPopup = new QMenu(this);
    if (m_shape.popup)
        fillPopup(listingPopup, *m_shape.popup);
    else
        fillStatusPopup(listingPopup);
    setPopup(*cxGridDBTableView1, listingPopup);

    connect(TP_VENTE, &QComboBox::activated, this, &TLISTE_VENTES::TP_VENTEClick);
    connect(gros, &QComboBox::activated, this, &TLISTE_VENTES::grosClick);
    connect(SpeedButton3, &QToolButton::clicked, this, &TLISTE_VENTES::SpeedButton3Click);
    // -1 means no column of the documents grid. The listing numbers its columns differently, so
    // passing its own number could be taken for a click on the lock.
    connect(cxGridDBTableView1, &QTableView::doubleClicked, this,
            [this](const QModelIndex&) { VENTESDblClick(-1); });
    focusColumnOnHeaderClick(*cxGridDBTableView1);
    // The listing can be reloaded without any action on this screen, so its footer follows the
    // dataset's own signal.
    connect(&m_list->linesListing(), &data::Dataset::resetDone, this, [this] { refreshFooters(); });
}

void TLISTE_VENTES::addFilters()
{
    TP_VENTE = new QComboBox(this);
    TP_VENTE->setObjectName(QStringLiteral("TP_VENTE"));
    // The position of each entry is the SaleType value that TP_VENTEClick() casts it to, 0 to 3,
    // so entries must not be reordered alone.
    TP_VENTE->addItems({QStringLiteral("Toutes les ventes"), QStringLiteral("Revente + Production"),
                        QStringLiteral("Fourniture et pose"), QStringLiteral("Cession")});
    gros = new QComboBox(this);
    gros->setObjectName(QStringLiteral("gros"));
    // Same rule: positions 0 to 2 are cast to Trade in grosClick().
    gros->addItems({QStringLiteral("Toutes les ventes"), QStringLiteral("Gros"), QStringLiteral("Détail")});
    topBar()->addWidget(new QLabel(QStringLiteral("Type vente"), this));
    topBar()->addWidget(TP_VENTE);
    topBar()->addWidget(gros);
    SpeedButton3 = new QToolButton(this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setText(QStringLiteral("Lignes"));
    SpeedButton3->setCheckable(true);
    topBar()->addWidget(SpeedButton3);
    if (m_shape.weighing)
        addWeighingButtons();
    // Enter goes round the period and the two filters.
    addToEnterRound(TP_VENTE);
    addToEnterRound(gros);
}

void TLISTE_VENTES::addListing()
{
    // The dataset belongs to m_list; the grid only follows it, which is why the destructor deletes
    // the grid before m_list goes.
    data::Dataset& l = m_list->linesListing();
    cxGridDBTableView1 = new DatasetGrid(l, m_ui, this);
    cxGridDBTableView1->setObjectName(QStringLiteral("cxGridDBTableView1"));
    QList<GridColumn> columns;
    columns << GridColumn::lookup("ID_REGLEMENT", QStringLiteral("M. REGLEMENT"), m_dm.ds("REGLEMENTS"),
                                  "ID_REGLEMENT", "LIBELLE")
            << GridColumn::plain("NUM_PIECE", QStringLiteral("N° BONS"))
            << GridColumn::plain("DATE_PIECE", QStringLiteral("DATE"))
            << GridColumn::plain("DENOMINATION", QStringLiteral("CLIENTS"))
            << GridColumn::plain("MATRICULE", QStringLiteral("MATRICULE"))
            << GridColumn::plain("DESIGNATION", QStringLiteral("DESIGNATION"))
            << GridColumn::plain("REF", QStringLiteral("REF"))
            << GridColumn::plain("QUANTITE", QStringLiteral("QTE"))
            << GridColumn::plain("PRIX_UNITAIRE", QStringLiteral("P.U."))
            << GridColumn::plain("TOTAL_HT", QStringLiteral("TOTAL_HT"))
            << GridColumn::plain("MONTANT_TR", QStringLiteral("TRANSPORT"))
            << GridColumn::plain("TOTAL", QStringLiteral("TOTAL"))
            << GridColumn::plain("TTC", QStringLiteral("TTC"));
    for (GridColumn& c : columns)
        c.editable = false;
    cxGridDBTableView1->setColumns(columns);
    cxGridDBTableView1->setReadOnly(true);
    cxGridDBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    listingFilter = new widgets::FilterRow(*cxGridDBTableView1, m_ui, this);
    // The conditions go to the same setGridFilter() as those of the documents grid. They are
    // remembered only after that call succeeds, so a filter that fails does not replace the last
    // one that worked.
    listingFilter->onChange = [this](const std::vector<data::FilterCondition>& conds) {
        guarded([&] {
            m_list->setGridFilter(conds);
            m_listingFilter = conds;
            refreshFooters();
        });
    };
    listingFooter = new QLabel(this);
    listingFooter->setObjectName(QStringLiteral("listingFooter"));
    // addPane() returns the container of the three widgets. It starts hidden and is shown as a
    // whole by SpeedButton3Click().
    QWidget* pane = addPane(listingFilter, cxGridDBTableView1, listingFooter);
    pane->setObjectName(QStringLiteral("cxGrid3"));
    pane->hide();
}

// ------------------------------------------------------------------ print menus

void showSalesDocument(const SalesScreenContext& context, widgets::Screen& screen,
                       const report::Document& document, const QString& pdfName)
{
    // A preview function supplied by the context replaces the output options altogether, so
    // neither the options nor the PDF question appear.
    if (context.preview) {
        context.preview(document, &screen);
        return;
    }
    // The run starts with its output options: preview, printer or a PDF file.
    report::OutputHooks hooks;
    // The hooks refer to the screen and the context without copying them, so both must live until
    // the output run is over. The PDF name is copied.
    hooks.run = [&screen](QDialog& d) { return screen.showModal(d); };
    hooks.askPdfFile = [&context, pdfName](QWidget* p) { return widgets::askPdfFile(context, p, pdfName); };
    report::showWithOutputOptions(document, &screen, hooks);
}

std::optional<PrintMenu> TLISTE_VENTES::listPrintMenu() const
{
    // A lot list prints from a menu of its own, over the same layouts.
    return m_ctx.lotList ? lotListPrintMenu(m_kind) : printMenu(m_kind);
}

QList<widgets::DocumentListScreen::PrintEntry>
TLISTE_VENTES::printEntries(const QList<PrintMenuEntry>& entries)
{
    // Turns the described menu into the base screen's entries, calling itself for submenus so that
    // nesting may go to any depth.
    QList<PrintEntry> out;
    for (const PrintMenuEntry& e : entries) {
        switch (e.kind) {
        case PrintMenuEntry::Separator:
            // `continue` inside the switch moves on to the next entry of the loop, so the code
            // below it is reached only by commands and actions.
            out << PrintEntry::separator();
            continue;
        case PrintMenuEntry::Submenu:
            // A submenu is greyed out as a whole when there are no reports or when isEnabled()
            // refuses it, whatever its children would allow.
            out << PrintEntry::submenu(e.caption, {}, printEntries(e.entries),
                                       m_ctx.reports && sales::isEnabled(e, *m_ctx.reports));
            continue;
        default:
            break;
        }
        // Actions such as the Excel export need no layout and stay enabled. A command needs the
        // reports, the printer and a positive answer from isEnabled().
        bool enabled = true;
        if (e.kind == PrintMenuEntry::Command)
            enabled = m_ctx.reports && m_printer && sales::isEnabled(e, *m_ctx.reports);
        // The recaps print through their layouts.
        if (e.kind == PrintMenuEntry::Action &&
            (e.action == ListAction::VatRecap || e.action == ListAction::DepotVatRecap))
            enabled = m_ctx.reports != nullptr;
        // The entry is copied into the handler: the action outlives the local list in
        // buildWindow() that these entries come from.
        out << PrintEntry::action(
            e.caption, {}, [this, e] { runPrintEntry(e); }, enabled);
    }
    return out;
}

// Marks the restricted actions with a property and hides nothing yet; FormShow() reads it once it
// knows the user. `path` holds the captions of the enclosing submenus, empty at the top.
void TLISTE_VENTES::markSuperAdminEntries(const QList<PrintMenuEntry>& entries, const QStringList& path)
{
    for (const PrintMenuEntry& e : entries) {
        if (e.kind == PrintMenuEntry::Separator)
            continue;
        // An entry is found by its full path, because two submenus may hold the same caption. A
        // caption changed after the menu is built would no longer be found, and the entry would go
        // unmarked.
        const QStringList at = path + QStringList{e.caption};
        if (e.superAdminOnly)
            if (QAction* a = printAction(at))
                a->setProperty("superAdminOnly", true);
        // Submenus are searched even when they are marked themselves, so restricted entries inside
        // them get their own mark.
        if (e.kind == PrintMenuEntry::Submenu)
            markSuperAdminEntries(e.entries, at);
    }
}

void TLISTE_VENTES::runPrintEntry(const PrintMenuEntry& e)
{
    guarded([&] {
        if (e.kind == PrintMenuEntry::Action) {
            if (e.action == ListAction::ExcelExport)
                VersExcel1Click();
            else
                runListDialog(e.action);
            return;
        }
        if (e.kind != PrintMenuEntry::Command || !m_printer)
            return;
        // An empty answer means that the run was given up, and nothing is printed.
        const std::optional<PrintCommand> command = commandAsAsked(e.command);
        if (!command)
            return;
        // The preview shows the current document only, while the printer and the PDF files take
        // the selected rows.
        switch (e.destination) {
        case PrintDestination::Preview:
            // No document means there is nothing to preview, and no window opens.
            if (auto doc = m_printer->previewCurrent(*command))
                showSalesDocument(m_ctx, *this, *doc, m_printer->currentPdfName(*command));
            break;
        case PrintDestination::Printer:
            m_printer->printSelection(*command, selectedDocumentRows());
            break;
        case PrintDestination::Pdf: {
            // An empty folder means that the choice was cancelled, and no file is written.
            const QString folder = widgets::askPdfFolder(m_ctx, this);
            if (!folder.isEmpty())
                m_printer->pdfSelection(*command, selectedDocumentRows(), folder);
            break;
        }
        }
        // Reached after any of the three destinations, even when the folder was cancelled, to
        // bring the focused document's details up to date. The early returns above skip it.
        SOanged();
    });
}

// ------------------------------------------------------------------ show and close

bool TLISTE_VENTES::isSuperAdmin()
{
    // The answer is asked for once and kept. An empty optional means "not asked yet", which is not
    // the same as a kept "no".
    if (m_superAdmin)
        return *m_superAdmin;
    bool super = false;
    // Without a connection or with a negative user number the answer is no, and no query is made.
    // That answer is kept as well.
    if (m_dm.GEST_DOS.isConnected() && m_ctx.login.userId >= 0) {
        data::Dataset& user = m_dm.Actif_user();
        // The dataset is shared and may still be open for another user number, so it is closed
        // before the parameter is set and opened again to run with the new value.
        user.close();
        user.setParam(QStringLiteral("ID"), m_ctx.login.userId);
        user.open();
        // Only the value 1 grants the status: a null or missing value converts to 0.
        super = detail::currentValue(user, QStringLiteral("SUPER_ADM")).toLongLong() == 1;
    }
    m_superAdmin = super;
    return super;
}

void TLISTE_VENTES::fillStatusPopup(QMenu* menu)
{
    // Adds one command and names it; the action is returned for the entries whose visibility
    // depends on the kind.
    auto command = [this, menu](const QString& caption, const char* name, void (TLISTE_VENTES::*handler)()) {
        QAction* a = menu->addAction(caption, this, handler);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QAction* classee = command(QStringLiteral("Classée"), "Classe1", &TLISTE_VENTES::Classe1Click);
    command(QStringLiteral("Règlée"), "Rgle1", &TLISTE_VENTES::Rgle1Click);
    QAction* toInvoices = command(QStringLiteral("Transferer en factures"), "ransfererenfactures1",
                                  &TLISTE_VENTES::ransfererenfactures1Click);
    QAction* n26 = menu->addSeparator();
    QAction* toCredit = command(QStringLiteral("Transferer en avoir"), "ransfrerenavoir1",
                                &TLISTE_VENTES::ransfertenavoir1Click);
    QAction* toReturn = command(QStringLiteral("Transferer en retour"), "ransfererenretour1",
                                &TLISTE_VENTES::ransfererenretour1Click);
    QAction* cash = command(QStringLiteral("Régler les factures en éspèce"), "Reglerlesfacturesenespece1",
                            &TLISTE_VENTES::Rglerlesfacturesenspce1Click);
    cash->setVisible(false);
    menu->addSeparator();
    QAction* mention = menu->addAction(QStringLiteral("Ajouter mention BL N°"), this,
                                       &TLISTE_VENTES::AjoutermentionBLN1Click);
    mention->setObjectName(QStringLiteral("AjoutermentionBLN1"));
    // Starts from everything visible except cash settlement. Kind 1 loses the transfers to
    // invoices and to returns, with their separator, and gains cash settlement. Kind 2 loses only
    // the transfer to a credit note and gains cash settlement under a delivery-note caption. Other
    // kinds keep the starting state.
    if (m_kind == 1) {
        toInvoices->setVisible(false);
        n26->setVisible(false);
        toReturn->setVisible(false);
        cash->setVisible(true);
    } else if (m_kind == 2) {
        toCredit->setVisible(false);
        cash->setText(QStringLiteral("Régler les B.L. en éspèce"));
        cash->setVisible(true);
    }
    // A list, because this method may run for both the grid's popup and the listing's. FormShow()
    // shows or hides the collected actions together.
    m_classeActions << classee;
}

void TLISTE_VENTES::fillPopup(QMenu* menu, const QList<PopupCommand>& commands)
{
    for (const PopupCommand& c : commands)
        menu->addAction(c.caption, this, c.run)->setObjectName(c.name);
}

void TLISTE_VENTES::FormShow()
{
    guarded([&] {
        // The settings are read each time the screen is shown, so a change to CLASSE takes effect
        // at the next opening.
        data::Dataset& settings = detail::opened(m_dm.PARAMETRES());
        const bool classes = detail::currentValue(settings, QStringLiteral("CLASSE")).toLongLong() == 1;
        VENTES->setColumnHidden(documentColumn("CLASSE"), !classes);
        for (QAction* a : std::as_const(m_classeActions))
            a->setVisible(classes);
        // Opened for as long as the list is shown; closeList() closes it again.
        detail::opened(m_dm.ds(QStringLiteral("QUALITES")));
        if (m_dm.GEST_DOS.isConnected())
            detail::opened(m_dm.ROLES());
        // The invoice, delivery-note and credit-note lists read their own rights row; the others keep
        // the row their command located.
        const int row = salesKind(m_kind).listRightsRow;
        // The third case is silent: with no rights row of its own and no connection, the list
        // keeps the rights passed to the constructor.
        if (row > 0)
            m_rights = rightsFor(row);
        else if (m_dm.GEST_DOS.isConnected())
            m_rights = currentRowRights(m_dm);
        // Must follow the choice of rights above, since it works on the m_rights just set.
        applyRights();
        // Also fills m_superAdmin, which refreshFooters() only reads. It therefore has to run
        // before the footers are written below, or the consumption total would be missing for a
        // super administrator.
        const bool super = isSuperAdmin();
        for (QAction* a : printActions())
            if (a->property("superAdminOnly").toBool())
                a->setVisible(super);
        // Loads the lines of the document the list opens on, as no click has announced a focused
        // row yet.
        m_list->documentFocused();
        // One layout file serves every list: what a kind, the settings or the user's rights hide
        // stays hidden here without changing what the other lists restore.
        if (!super)
            forceHidden(QStringLiteral("TOTAL_CONSOMMATION"));
        if (!classes)
            forceHidden(QStringLiteral("CLASSE"));
        // Runs after every forceHidden(), including those of buildWindow(), so that the saved
        // layout cannot bring a forced column back.
        restoreLayout();
        refreshFooters();
    });
}

void TLISTE_VENTES::closeList()
{
    // The list is closed first. QUALITES is then looked up without creating it, because the screen
    // may close before FormShow() has opened it, and the lookup then gives null.
    m_list->close();
    if (data::Dataset* q = m_dm.findDataset(QStringLiteral("QUALITES")))
        q->close();
}

// ------------------------------------------------------------------ period and filters

void TLISTE_VENTES::periodChanged(const QDate& from, const QDate& to)
{
    m_list->setPeriod(from, to);
}

void TLISTE_VENTES::filterChanged(const std::vector<data::FilterCondition>& conditions)
{
    m_list->setGridFilter(conditions);
}

void TLISTE_VENTES::TP_VENTEClick()
{
    // currentIndex() is -1 when nothing is chosen; the clamp turns that into 0, all sales, so the
    // cast stays within 0 to 3.
    guarded([&] { m_list->setSaleType(SaleType(std::clamp(TP_VENTE->currentIndex(), 0, 3))); });
}

void TLISTE_VENTES::grosClick()
{
    // Same clamp: -1 becomes 0, and the range ends at 2.
    guarded([&] { m_list->setTrade(Trade(std::clamp(gros->currentIndex(), 0, 2))); });
}

void TLISTE_VENTES::SOanged()
{
    documentsRowChanged();
}

void TLISTE_VENTES::focusedRowChanged()
{
    m_list->documentFocused();
}

// ------------------------------------------------------------------ documents

std::unique_ptr<TEDIT_VENTE> TLISTE_VENTES::makeEntry(const EntryRequest& request)
{
    return std::make_unique<TEDIT_VENTE>(m_ctx, request, this);
}

void TLISTE_VENTES::showEntry(const EntryRequest& request)
{
    // The entry screen is destroyed as soon as this method ends. Having the list as Qt parent does
    // not delete it twice, since a deleted child leaves its parent.
    const std::unique_ptr<TEDIT_VENTE> screen = makeEntry(request);
    showModal(*screen);
}

void TLISTE_VENTES::addDocument()
{
    // m_list prepares the request and decides whether there is an entry at all; this screen only
    // supplies the function that shows it.
    m_list->add([this](const EntryRequest& r) { showEntry(r); });
}

void TLISTE_VENTES::modifyDocument()
{
    data::Dataset& h = m_list->documents();
    // "Précédent" and "Suivant" of the entry screen give up the document it shows for its neighbour
    // in the list, which is then changed as "Modifier" changes it (a locked one is not opened).
    for (;;) {
        // Tested on every round, so stepping onto a locked document ends the loop, as does a list
        // left without a current row.
        if (!detail::hasCurrentRow(h) || h.field(m_list->schema().locked).asInt() != 0)
            return;
        // Read before the entry opens: saving may reload the list and move its current row, and
        // the number is what finds the document again.
        const QVariant id = h.field(m_list->schema().key).value();
        // Stays 0 when m_list opens no entry, which ends the loop below.
        int move = 0;
        {
            // The wait box covers the preparation of the document only. It is removed just before
            // the entry shows, and the end of this block removes it when no entry was opened.
            std::optional<widgets::WaitBox> wait(std::in_place, this);
            m_list->modify([&](const EntryRequest& r) {
                wait.reset();
                const std::unique_ptr<TEDIT_VENTE> screen = makeEntry(r);
                showModal(*screen);
                // Read while the screen still exists; it is destroyed when this function returns.
                move = screen->requestedMove();
            });
        }
        // Ends when no neighbour was asked for, or when the document has left the list, for
        // example because its new values no longer match the filter. There is then no position to
        // move from.
        if (move == 0 || !h.locate(QStringLiteral("ID_ENT_SORT"), id))
            return;
        // From row 4, a move of -1 gives 3. From row 0 it gives -1, so no move is made. In a list
        // of 10, a move of 1 from row 9 asks for row 10, the list stays on 9, and the comparison
        // below ends the loop.
        const int row = h.recNo() + move;
        if (row >= 0)
            h.moveTo(row); // past the last row the list stays where it is
        // Called before the exit test because locate() may have changed the current row even when
        // there is no neighbour; the lines shown must match the row the list ends on.
        focusedRowChanged();
        if (row < 0 || h.recNo() != row)
            return; // no document that way: the list stands on the one left
    }
}

void TLISTE_VENTES::removeDocument()
{
    m_list->remove();
}

void TLISTE_VENTES::VENTESDblClick(int column)
{
    documentsDblClick(column);
}

void TLISTE_VENTES::doubleClicked(int column)
{
    // m_list is told only whether the lock column was clicked, so it needs to know nothing of the
    // grid's column order.
    m_list->doubleClick(isLockColumn(column, m_list->schema()));
}

void TLISTE_VENTES::print()
{
    const std::optional<PrintMenu> menu = listPrintMenu();
    if (menu && menu->immediate) {
        // The pick-up notes print at once, to the preview.
        guarded([&] {
            if (!m_printer)
                return;
            if (auto doc = m_printer->previewPickupNote()) {
                widgets::showPrint(m_ctx, *doc, this);
            }
            m_list->documentFocused();
        });
        return;
    }
    DocumentListScreen::print();
}

void TLISTE_VENTES::SpeedButton3Click()
{
    guarded([&] {
        // The direction comes from m_list, not from the button, which Qt has already toggled by
        // the time this runs.
        const bool toListing = !m_list->linesListingShown();
        // Cleared on the way in only, so the listing opens without the conditions of its last use.
        if (toListing)
            listingFilter->clear();
        m_list->showLinesListing(toListing);
        // The grids' parents are the panes, so each filter row and footer is shown or hidden
        // together with its grid.
        VENTES->parentWidget()->setVisible(!toListing);
        DETAIL_VENTE->parentWidget()->setVisible(!toListing);
        cxGridDBTableView1->parentWidget()->setVisible(toListing);
        // These three act on the documents list, which is out of sight while the listing shows.
        for (QPushButton* b : {AJOUTER, MODIFIER, SUPPRIMER})
            b->setVisible(!toListing);
        // Sets the button again from the real state. If an earlier step fails, this line is not
        // reached.
        SpeedButton3->setChecked(toListing);
        refreshFooters();
    });
}

void TLISTE_VENTES::AjoutermentionBLN1Click()
{
    guarded([&] { m_list->addDeliveryNoteMention(); });
}

const QTableView& TLISTE_VENTES::exportedGrid() const
{
    // The export follows what is on screen: the lines listing when it is shown, the documents
    // otherwise.
    return m_list->linesListingShown() ? static_cast<const QTableView&>(*cxGridDBTableView1)
                                       : static_cast<const QTableView&>(*VENTES);
}

// ------------------------------------------------------------------ footers

void TLISTE_VENTES::refreshFooters()
{
    // Errors are caught here because the method is also called directly from a dataset signal,
    // with no guarded() around it, and an exception must not pass through Qt's signal delivery.
    try {
        data::Dataset& h = m_list->documents();
        if (h.isActive()) {
            const QStringList sums{"TOTAL_HT", "TOTAL_TVA",     "TOTAL_TTC",         "TIMBRE",
                                   "REMISE",   "TOTAL_FACTURE", "TOTAL_CONSOMMATION"};
            const FooterTotals t = footerTotals(h, sums);
            QString text = QStringLiteral("Nombre de facture = %1").arg(t.count);
            // Runs parallel to `sums`: caption 5, NET A PAYER, names sum 5, TOTAL_FACTURE. Both
            // lists must change together.
            const QStringList captions{"TOTAL H.T.", "TOTAL TVA",   "TOTAL T.T.C.", "TIMBRE",
                                       "REMISE",     "NET A PAYER", "CONSOM."};
            // Reads the kept answer without asking the database. Until isSuperAdmin() has run it
            // counts as no, and the consumption total is left out.
            const bool super = m_superAdmin.value_or(false);
            for (int i = 0; i < sums.size(); ++i) {
                if (sums[i] == QLatin1String("TOTAL_CONSOMMATION") && !super)
                    continue;
                text += QStringLiteral("    %1 : %2").arg(captions[i], amount(t.sums.value(sums[i])));
            }
            VENTESFooter->setText(text);
        } else {
            VENTESFooter->clear();
        }
        data::Dataset& s = m_dm.SORTIES();
        if (s.isActive()) {
            // All rows are fetched before counting, so that the number covers the whole document
            // and not just the rows loaded so far.
            s.fetchAll();
            DETAIL_VENTEFooter->setText(QStringLiteral("Nombre de lignes = %1").arg(s.recordCount()));
        } else {
            DETAIL_VENTEFooter->clear();
        }
        data::Dataset& l = m_list->linesListing();
        if (l.isActive()) {
            const QStringList sums{"TOTAL_HT", "QUANTITE", "MONTANT_TR", "TOTAL", "TTC"};
            const FooterTotals t = footerTotals(l, sums);
            // The count fills %1 first; the second call then fills the five markers that remain,
            // in order, so its arguments must follow the order of the captions.
            listingFooter->setText(
                QStringLiteral("Nombre = %1    TOTAL_HT : %2    QTE : %3    TRANSPORT : %4    "
                               "TOTAL : %5    TTC : %6")
                    .arg(t.count)
                    .arg(amount(t.sums.value("TOTAL_HT")), amount(t.sums.value("QUANTITE")),
                         amount(t.sums.value("MONTANT_TR")), amount(t.sums.value("TOTAL")),
                         amount(t.sums.value("TTC"))));
        } else {
            listingFooter->clear();
        }
    } catch (const std::exception& e) {
        // A footer that cannot be summed leaves the list usable; the reason is shown once.
        VENTESFooter->setText(QString::fromUtf8(e.what()));
    }
}

} // namespace vorta::sales::ui
