/*
 * Puts the purchase list on screen: a period's documents above, the focused document's lines
 * below, for either local purchases or credit notes depending on the kind given at construction.
 * The constructor registers the supplier query, makes the PurchaseList and hands it to the base
 * list, then describes both grids in a Setup that buildList turns into widgets. Menu actions go
 * through guarded calls into that PurchaseList, and most of them then recompute the footers. The
 * workbook import is the longest path: settings check, file, optional supplier, progress box, then
 * a reread of the period.
 */
#include "purchases/ui/liste_achats.h"

#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "documents/document_data.h"
#include "purchases/purchase_schema.h"
#include "purchases/ui/edit_achat.h"
#include "purchases/ui/purchase_prints.h"
#include "ui_common/scan_form.h"

#include "core/excel/excel_error.h"
#include "core/excel/first_sheet.h"
#include "core/settings/dialog_folder.h"
#include "ui_common/wait_box.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>

namespace vorta::purchases::ui {

using data::Dataset;
using widgets::GridColumn;

namespace {

// The field name is plain ASCII, but the two state texts carry accents ("Réglée", "Facturés"), so
// they are decoded as UTF-8; as Latin-1 they would show garbled.
GridColumn flag(const char* field, const char* on, const char* off)
{
    return GridColumn::state(QLatin1String(field), QString(), QString::fromUtf8(on), QString::fromUtf8(off));
}

} // namespace

void ensurePurchaseQueries(TDM& dm)
{
    // The test makes repeated calls harmless: the dataset belongs to the data module, not to one
    // screen, so a second list finds it already registered and leaves it alone.
    if (!dm.hasDataset(QStringLiteral("ALL_FOURNISSEURS")))
        dm.addDataset(QStringLiteral("ALL_FOURNISSEURS"), TDM::On::Company,
                      {QStringLiteral("SELECT * FROM CLIENTS"), QStringLiteral("WHERE CLIENT = 0")});
}

// The steps depend on each other. buildWindow asks the data module for ALL_FOURNISSEURS by name
// and takes its period, schema and datasets from m_list, so the query and the list must both exist
// before it runs. The clock is dereferenced here, so the context must carry one.
TLISTE_ACHATS::TLISTE_ACHATS(const PurchaseScreenContext& context, int kind, Rights rights, QWidget* parent)
    : DocumentListScreen(context, rights, parent), m_ctx(context), m_kind(kind)
{
    setObjectName(QStringLiteral("LISTE_ACHATS"));
    ensurePurchaseQueries(m_dm);
    m_list =
        std::make_unique<PurchaseList>(m_dm, m_ui, *context.clock, kind,
                                       documents::ListUser{context.login.userId, context.login.verouiller});
    setDocumentList(*m_list);
    buildWindow();
}

TLISTE_ACHATS::~TLISTE_ACHATS() = default;

// Fills one Setup completely, then lets buildList create the widgets from it. Whatever touches the
// grids (the menus, the saved layout, the footers) has to come after that call, and whatever the
// Setup refers to (datasets, prints) before it.
void TLISTE_ACHATS::buildWindow()
{
    Setup setup;
    setup.title = purchaseKinds().at(m_kind).listTitle;
    setup.from = m_list->from();
    setup.to = m_list->to();
    setup.documents.name = QStringLiteral("ACHATS");
    setup.documents.dataset = &m_list->documents();
    // These three datasets translate the ids stored in a document: ID_MAGAZIN into a depot name,
    // ID_REGLEMENT into a payment mode, ID_FOURN into a supplier code. They are opened first
    // because the lookup columns below refer to them.
    Dataset& depots = documents::opened(m_dm.MAGAZINS());
    Dataset& modes = documents::opened(m_dm.ds(QStringLiteral("REGLEMENTS")));
    Dataset& suppliers = documents::opened(m_dm.ds(QStringLiteral("ALL_FOURNISSEURS")));
    setup.documents.columns
        << lockColumn(m_list->schema()) << flag("REGLEE", "Réglée", "Non réglée")
        << flag("FACTURE", "Facturés OUI", "Facturés NON")
        << numberColumn(m_list->schema(), QStringLiteral("B.R."))
        << GridColumn::plain(QStringLiteral("NUM_FACT"), QStringLiteral("N° FACT"))
        << dateColumn(m_list->schema())
        << GridColumn::plain(QStringLiteral("DATE_SAISIE"), QStringLiteral("SAISIE"))
        << GridColumn::lookup(QStringLiteral("ID_FOURN"), QStringLiteral("CODE"), suppliers,
                              QStringLiteral("ID_CLIENT"), QStringLiteral("CODE"))
        << GridColumn::plain(QStringLiteral("DENOMINATION"), QStringLiteral("FOURNISSEURS"))
        << GridColumn::plain(QStringLiteral("TOTAL_HT"), QStringLiteral("TOTAL H.T."))
        << GridColumn::plain(QStringLiteral("TOTAL_TVA"), QStringLiteral("TOTAL TVA"))
        << GridColumn::plain(QStringLiteral("TOTAL_TTC"), QStringLiteral("TOTAL T.T.C."))
        << GridColumn::plain(QStringLiteral("TIMBRE"), QStringLiteral("TIMBRE"))
        << GridColumn::plain(QStringLiteral("REMISE"), QStringLiteral("REMISE"))
        << GridColumn::plain(QStringLiteral("NET_A_PAYER"), QStringLiteral("NET A PAYER"))
        << GridColumn::lookup(QStringLiteral("ID_MAGAZIN"), QStringLiteral("DEPOT"), depots,
                              QStringLiteral("ID_MAG"), QStringLiteral("MAGAZIN"))
        << GridColumn::plain(QStringLiteral("FONCTIONNEMENT"), QStringLiteral("FONCTIONNEMENT"))
        << GridColumn::plain(QStringLiteral("MOIS"), QStringLiteral("MOIS"))
        << GridColumn::plain(QStringLiteral("ANNEE"), QStringLiteral("ANNEE"))
        << GridColumn::lookup(QStringLiteral("ID_REGLEMENT"), QStringLiteral("REGLEMENT"), modes,
                              QStringLiteral("ID_REGLEMENT"), QStringLiteral("LIBELLE"))
        << GridColumn::plain(QStringLiteral("INFO_REGLEMENT"), QStringLiteral("INFO_REGLEMENT"))
        << GridColumn::plain(QStringLiteral("MATRICULE"), QStringLiteral("MATRICULE"))
        << GridColumn::plain(QStringLiteral("TRANSPORT_LOCAL"), QStringLiteral("TRANSPORT"))
        << GridColumn::check(QStringLiteral("IS_SOLDE_TRANSP"), QStringLiteral("REGLLEE"));
    // Whole rows, several at a time with Ctrl or Shift, can be selected in the documents grid.
    setup.documents.prepare = [](widgets::DatasetGrid& g) {
        g.setSelectionBehavior(QAbstractItemView::SelectRows);
        g.setSelectionMode(QAbstractItemView::ExtendedSelection);
    };
    setup.archiveButton = true;
    setup.archiveCategory = archive::kPurchaseDocuments;
    setup.lines.name = QStringLiteral("DETAIL_ACHAT");
    setup.lines.dataset = &m_list->lines();
    Dataset& articles = documents::opened(m_dm.ARTICLES());
    // TAXE_ACHAT at 1 changes captions only. The same fields are shown either way: REMISE is
    // headed "TAXES" instead of "REMISE", TAUX_REMISE "TAUX" instead of "TX REM". It is read once
    // while the window is built, so a later change of the parameter does not reach a list already
    // open.
    const bool taxes =
        documents::currentValue(documents::opened(m_dm.PARAMETRES()), QStringLiteral("TAXE_ACHAT"))
            .toLongLong() == 1;
    // The order of these columns matters: the prepare step below addresses them by position,
    // counted from 0. A column inserted before PRIX_VENTE shifts those positions and must be
    // matched there.
    setup.lines.columns << GridColumn::plain(QStringLiteral("REF_ENTREE"), QStringLiteral("REF ENTREE"))
                        << GridColumn::lookup(QStringLiteral("ID_ARTICLE"), QStringLiteral("REF"), articles,
                                              QStringLiteral("ID_ART"), QStringLiteral("REF"))
                        << GridColumn::lookup(QStringLiteral("ID_ARTICLE"), QStringLiteral("DESIGNATION"),
                                              articles, QStringLiteral("ID_ART"),
                                              QStringLiteral("DESIGNATION"))
                        << GridColumn::plain(QStringLiteral("QUANTITE"), QStringLiteral("QTE"))
                        << GridColumn::plain(QStringLiteral("P_U_DA_AV_REM"),
                                             taxes ? QStringLiteral("PU AV T") : QStringLiteral("PU AV R"))
                        << GridColumn::plain(QStringLiteral("TAUX_REMISE"),
                                             taxes ? QStringLiteral("TAUX") : QStringLiteral("TX REM"))
                        << GridColumn::plain(QStringLiteral("REMISE"),
                                             taxes ? QStringLiteral("TAXES") : QStringLiteral("REMISE"))
                        << GridColumn::plain(QStringLiteral("P_U_DA"), QStringLiteral("P.U."))
                        << GridColumn::plain(QStringLiteral("PRIX_VENTE"), QStringLiteral("PRIX VENTE"))
                        << GridColumn::plain(QStringLiteral("HT"), QStringLiteral("H.T."))
                        << GridColumn::plain(QStringLiteral("TRANSPORT"), QStringLiteral("TRANSP"))
                        << GridColumn::plain(QStringLiteral("AUTRES"), QStringLiteral("AUTRES"))
                        << GridColumn::plain(QStringLiteral("COUT_DINARS"), QStringLiteral("TOTAL COUT"))
                        << GridColumn::plain(QStringLiteral("COUT_ACHAT"), QStringLiteral("COUT U."))
                        << GridColumn::plain(QStringLiteral("TAUX_TVA"), QStringLiteral("TX TVA"));
    setup.lines.prepare = [](widgets::DatasetGrid& g) {
        // The lot and the selling price stay hidden in the list.
        g.setColumnHidden(0, true);
        // Position 8 is PRIX_VENTE, as position 0 above is REF_ENTREE.
        g.setColumnHidden(8, true);
        // Position 2 is DESIGNATION, the long text of the row, hence the fixed width of 280
        // pixels.
        g.horizontalHeader()->resizeSection(2, 280);
    };
    // Purchases and credit notes name the same file and section, so the layout is not kept apart
    // by kind.
    setup.layoutFile = QStringLiteral("achats.ini");
    setup.layoutSection = QStringLiteral("ACHATS");
    setup.documents.footer =
        documents::FooterSpec{QStringLiteral("Nombre de facture"),
                              {{QStringLiteral("TOTAL_HT"), QStringLiteral("TOTAL H.T.")},
                               {QStringLiteral("TOTAL_TVA"), QStringLiteral("TOTAL TVA")},
                               {QStringLiteral("TOTAL_TTC"), QStringLiteral("TOTAL T.T.C.")},
                               {QStringLiteral("NET_A_PAYER"), QStringLiteral("NET A PAYER")}}};
    setup.lines.footer =
        documents::FooterSpec{QString(),
                              {{QStringLiteral("HT"), QStringLiteral("H.T.")},
                               {QStringLiteral("COUT_DINARS"), QStringLiteral("TOTAL COUT")}}};
    // The lines footer has sums but an empty count caption, so the count is switched off. The
    // footer is optional and may only be reached through the arrow once it has been assigned just
    // above.
    setup.lines.footer->showCount = false;
    // Made before buildList because the Setup takes its print entries right away and its two
    // callbacks go through this pointer.
    prints = new PurchaseListPrints(*this, m_ctx);
    setup.addFilters = [this] { prints->addButtons(); };
    setup.addPanes = [this] { prints->addPanes(); };
    setup.printMenuName =
        m_kind == kPurchase ? QStringLiteral("AdvPopupMenu1") : QStringLiteral("AdvPopupMenu4");
    setup.printEntries = prints->printEntries();
    setup.printEntries << PrintEntry::action(QStringLiteral("Vers Excel"), QStringLiteral("versExcel1"),
                                             [this] { prints->exportAll(); });
    // Renumbering is offered for purchases only; the menu of credit notes never receives this
    // entry.
    if (m_kind == kPurchase)
        setup.printEntries << PrintEntry::action(QStringLiteral("Organiser les numéros"),
                                                 QStringLiteral("Organiserlesnumros1"),
                                                 [this] { Organiserlesnumros1Click(); });
    // documentsGrid and linesGrid are taken over just after this call, and buildMenus then
    // attaches the popup to them through ACHATS and DETAIL_ACHAT. Moving either assignment below
    // buildMenus would make it dereference null pointers.
    buildList(setup);
    ACHATS = documentsGrid;
    DETAIL_ACHAT = linesGrid;
    buildMenus();
    restoreLayout();
    refreshFooters();
}

// Finds the print actions that buildList has made and, for purchases, builds the grid menu. It
// therefore runs once, after the grids exist.
void TLISTE_ACHATS::buildMenus()
{
    prints->findPrintEntries();
    // Print actions are looked up by caption, so the text here must stay identical to the one
    // given to the Setup. A caption changed in one place only would no longer be found.
    versExcel1 = printAction({QStringLiteral("Vers Excel")});
    Organiserlesnumros1 = printAction({QStringLiteral("Organiser les numéros")});

    // Credit notes have no grid menu.
    if (m_kind != kPurchase)
        return;
    AdvPopupMenu2 = new QMenu(this);
    AdvPopupMenu2->setObjectName(QStringLiteral("AdvPopupMenu2"));
    // Each entry gets an object name as well as its caption, so it can be found by a name that
    // does not change with the wording shown to the user.
    auto item = [this](const QString& caption, const char* name) {
        QAction* a = AdvPopupMenu2->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    ransfererenavoir1 = item(QStringLiteral("Transferer en avoir"), "ransfererenavoir1");
    Factur1 = item(QStringLiteral("Facturé"), "Factur1");
    Nestpasfacture1 = item(QStringLiteral("N'est pas facturé"), "Nestpasfacture1");
    ImporterFichierExcelDormane1 =
        item(QStringLiteral("Importer Fichier Excel Dormane"), "ImporterFichierExcelDormane1");
    ImrterdepuisExcelKestovia1 =
        item(QStringLiteral("Imôrter depuis Excel Kestovia"), "ImrterdepuisExcelKestovia1");
    ImrterdepuisExcelTransport1 = item(QStringLiteral("Imôrter depuis Excel"), "ImrterdepuisExcelTransport1");
    connect(ImporterFichierExcelDormane1, &QAction::triggered, this,
            &TLISTE_ACHATS::ImporterFichierExcelDormane1Click);
    connect(ImrterdepuisExcelKestovia1, &QAction::triggered, this,
            &TLISTE_ACHATS::ImrterdepuisExcelKestovia1Click);
    connect(ImrterdepuisExcelTransport1, &QAction::triggered, this,
            &TLISTE_ACHATS::ImrterdepuisExcelTransport1Click);
    Rgle1 = item(QStringLiteral("Régler la facture"), "Rgle1");
    RglerTransport1 = item(QStringLiteral("Régler Transport"), "RglerTransport1");
    connect(ransfererenavoir1, &QAction::triggered, this, &TLISTE_ACHATS::ransfererenavoir1Click);
    // The status entries wrap their change in onFocused, so that errors are handled and the
    // footers follow. The inner lambda is the change itself and names no document: PurchaseList
    // applies it to its own current one.
    connect(Factur1, &QAction::triggered, this, [this] { onFocused([this] { m_list->setInvoiced(true); }); });
    connect(Nestpasfacture1, &QAction::triggered, this,
            [this] { onFocused([this] { m_list->setInvoiced(false); }); });
    connect(Rgle1, &QAction::triggered, this, &TLISTE_ACHATS::Rgle1Click);
    connect(RglerTransport1, &QAction::triggered, this,
            [this] { onFocused([this] { m_list->toggleTransportSettled(); }); });
    // Both grids share one menu, so a choice made over the lines acts on the document they belong
    // to, not on the line under the pointer.
    setPopup(*ACHATS, AdvPopupMenu2);
    setPopup(*DETAIL_ACHAT, AdvPopupMenu2);
}

// A document marked paid has its payment in the supplier's account: the settlement entry records it
// first, and a payment given up leaves the document unpaid.
void TLISTE_ACHATS::Rgle1Click()
{
    onFocused([this] {
        Dataset& h = m_list->documents();
        if (!documents::hasCurrentRow(h))
            return;
        // REGLEE at 0 means unpaid: the settlement form is asked first, with the supplier's name,
        // and a false answer leaves before the toggle. At 1 the form is skipped and the toggle
        // takes the mark off. Without a settlement form in the context, an unpaid document is
        // toggled directly.
        const bool paid = h.field(QStringLiteral("REGLEE")).asInt() != 0;
        if (!paid && m_ctx.listSettlementForm &&
            !m_ctx.listSettlementForm(*this, h.field(QStringLiteral("DENOMINATION")).asString()))
            return;
        m_list->toggleSettled();
    });
}

// The footers are recomputed even when the change left early or was refused, which costs a refresh
// but never leaves old sums after a change that went through.
void TLISTE_ACHATS::onFocused(const std::function<void()>& change)
{
    guarded(change);
    refreshFooters();
}

void TLISTE_ACHATS::ransfererenavoir1Click()
{
    // The right tested is the one to add on the credit note screen, not on this list, because the
    // transfer produces a credit note. A user who may change purchases but not add credit notes is
    // stopped here.
    if (!rightsFor(kCreditNoteScreen).ajouter) {
        m_ui.warn(QString::fromUtf8(purchase_texts::kNoRight));
        return;
    }
    guarded([&] { m_list->transferToCreditNote(); });
    // The transfer may leave another document current, so the lines are read again for whichever
    // one is focused now.
    m_list->documentFocused();
}

void TLISTE_ACHATS::Organiserlesnumros1Click()
{
    guarded([&] { m_list->organiseNumbers(); });
    refreshFooters();
}

// Common path of the three supplier imports; only the layout differs. Each step may end it before
// anything is written: a refused setting, no file chosen, an unreadable workbook, no supplier
// picked. Rows are written only from importSupplierSheet on.
void TLISTE_ACHATS::importWorkbook(SupplierWorkbookLayout layout)
{
    using namespace workbook_import_texts;
    // Told before the workbook is asked for, rather than after it was read.
    QString refusal;
    // Two different stops: a false result means the check itself failed, while a text in refusal
    // means it ran and found the settings unfit for this layout. Only the second needs a message
    // here.
    if (!guarded([&] { refusal = supplierWorkbookSettingsRefusal(m_dm, layout); }))
        return;
    if (!refusal.isEmpty()) {
        m_ui.warn(refusal);
        return;
    }
    const QString path =
        askWorkbook ? askWorkbook(this)
                    : QFileDialog::getOpenFileName(this, QString(), fileDialogFolderOf(m_ctx.programFolder),
                                                   QString::fromUtf8(kFileFilter));
    if (path.isEmpty())
        return;
    // A return inside this lambda leaves the lambda only, so the footers below are refreshed
    // however the import ended. Errors not caught inside are left to guarded.
    guarded([&] {
        excel::Sheet sheet;
        try {
            sheet = excel::readFirstSheet(path);
        } catch (const excel::ExcelError& e) {
            m_ui.warn(e.message());
            return;
        }
        SupplierWorkbookRequest request;
        request.layout = layout;
        request.kind = m_kind;
        request.today = m_ctx.clock->today();
        request.userName = m_ctx.login.userName;
        if (layout == SupplierWorkbookLayout::Kestovia) {
            // Every row is filed for the supplier current in the list when the picker closes.
            Dataset& suppliers = m_dm.CLIENTS();
            // The dataset is closed before its parameter changes, because rows already fetched
            // would still be those of the earlier value. The picker then works on the fresh rows,
            // and its choice is read back below as the current row.
            suppliers.close();
            suppliers.setParam(QStringLiteral("C"), 0);
            suppliers.open();
            if (!m_ctx.pickList || !m_ctx.pickList(m_ctx, widgets::MasterList::Suppliers, this))
                return;
            request.supplierCode = documents::currentValue(suppliers, QStringLiteral("CODE")).toString();
        }
        QProgressDialog progress(QString::fromUtf8(kProgress), QStringLiteral("Arrêter"), 0,
                                 supplierWorkbookRowCount(sheet, layout), this);
        progress.setObjectName(QStringLiteral("importProgress"));
        progress.setWindowTitle(QString::fromUtf8(widgets::kWaitCaption));
        progress.setWindowModality(Qt::WindowModal);
        // Qt waits four seconds by default before showing a progress dialog; 0 shows it at once,
        // so the stop button is within reach from the start.
        progress.setMinimumDuration(0);
        request.progress = [&progress](int done, int total) {
            // The box is redrawn every 25 rows and on the last one: with 60 rows, at 25, 50 and
            // 60. Handling events at each redraw is what lets a click on "Arrêter" be noticed, so
            // a stop can take up to 25 rows to be seen. Returning false asks the importer to stop.
            if (done % 25 == 0 || done == total) {
                progress.setValue(done);
                QApplication::processEvents();
            }
            return !progress.wasCanceled();
        };
        SupplierWorkbookResult result;
        try {
            result = importSupplierSheet(m_dm, sheet, request);
        } catch (const WorkbookImportError& e) {
            // The box is closed before the message so that the two do not overlap. The sentence
            // added to the message holds only as long as importSupplierSheet keeps no document
            // when it throws this error.
            progress.close();
            m_list->setPeriod(m_list->from(), m_list->to());
            m_ui.warn(e.message() + QStringLiteral("\nAucun document n'a été enregistré."));
            return;
        }
        progress.close();
        // Setting the period to its own bounds changes nothing in the filter but makes the list
        // read its documents again, so that the imported ones appear.
        m_list->setPeriod(m_list->from(), m_list->to());
        // A stop by the user is not an error: it comes back as a normal result with stopped set,
        // and gets its own text instead of the summary.
        m_ui.inform(result.stopped ? QString::fromUtf8(kStopped) : result.summary());
    });
    refreshFooters();
}

void TLISTE_ACHATS::FormShow()
{
    // The grid focuses its first document without a row change: its lines are read here.
    guarded([&] { m_list->documentFocused(); });
    refreshFooters();
}

void TLISTE_ACHATS::periodChanged(const QDate& from, const QDate& to)
{
    // The base class goes first so that the list already stands on the new period when the print
    // views are told of it.
    DocumentListScreen::periodChanged(from, to);
    prints->periodChanged();
}

void TLISTE_ACHATS::showEntry(bool isNew)
{
    // The entry screen lives on the stack, which is enough because showModal returns only once it
    // is closed.
    TEDIT_ACHAT entry(m_ctx, isNew, this);
    showModal(entry);
}

} // namespace vorta::purchases::ui
