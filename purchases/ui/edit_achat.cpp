/*
 * Builds the purchase entry window and passes what the user does to PurchaseEntry, which holds the
 * rules. Header boxes and totals are bound to the ENTET_ENTREES row by one DataBinder; the lines
 * grid works on ENTREES and the small VAT grid on PIED_ACHAT. Leaving a box or a cell runs a check
 * of the entry, and a refused one sends the focus back. Button handlers flush the binder before
 * the entry or another window reads the header, then refresh the footer or reload the boxes.
 * Signals of the datasets keep both footers in step with the rows.
 */
#include "purchases/ui/edit_achat.h"

#include "core/commands/rights.h"
#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/money/format.h"
#include "documents/document_data.h"
#include "masterdata/rights.h"
#include "purchases/purchase_schema.h"
#include "purchases/rules/purchase_rules.h"
#include "purchases/ui/bon_tr_achats.h"
#include "purchases/ui/entry_line_screens.h"
#include "purchases/ui/fact_dd_joint.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"
#include "ui_common/enter_moves_focus.h"
#include "ui_common/list_pick_delegate.h"
#include "ui_common/lookup_box.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

namespace vorta::purchases::ui {

using data::Dataset;
using widgets::GridColumn;
using widgets::MasterList;

namespace {

QString amount(const Money& m)
{
    return formatNumber(m, QStringLiteral("#,0.00"));
}

// Adds up one column over the lines by row number, so the grid's current line does not move. A
// closed dataset or an unknown field gives a null f, which ends the loop at once and returns a
// zero sum. Lines of 100.00 and 250.50 in HT give 350.50.
Money linesSum(const Dataset& l, const char* field)
{
    Money sum;
    const data::Field* f = l.isActive() ? l.findField(QLatin1String(field)) : nullptr;
    for (int r = 0; f && r < l.recordCount(); ++r)
        sum += moneyFromVariant(l.valueAt(r, f->index()));
    return sum;
}

// The margins and VAT rate a new article starts with: "M1", "M2" and "tva" of the "Connection"
// section of Vorta.ini beside the program (15, 10 and 19 when absent); 0 without the file.
struct NewArticleRates
{
    double m1 = 0, m2 = 0, tva = 0;
};

// Reads the file again at each call, so a changed rate applies to the next new article. A key
// missing from an existing file takes its default: a file holding only M1=20 gives m1 20, m2 10
// and tva 19. Without the file all three are 0, not the defaults.
NewArticleRates newArticleRates(const QString& programFolder)
{
    const QString file = QDir(programFolder).filePath(QStringLiteral("Vorta.ini"));
    // The empty folder is tested by itself because QDir would take it for the current directory
    // and could find another Vorta.ini there.
    if (programFolder.isEmpty() || !QFileInfo::exists(file))
        return {};
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Connection"));
    return {ini.value(QStringLiteral("M1"), 15).toDouble(), ini.value(QStringLiteral("M2"), 10).toDouble(),
            ini.value(QStringLiteral("tva"), 19).toDouble()};
}

} // namespace

// The entry is made in the initializer list, before the body asks for its kind and before
// buildWindow reads the header and hangs checks on it. m_entry and the base are given the same
// context, whose data module, ui and clock must outlive the window.
TEDIT_ACHAT::TEDIT_ACHAT(const PurchaseScreenContext& context, bool isNew, QWidget* parent)
    : DocumentEntryForm(context, Rights::all(), parent), m_ctx(context),
      m_entry(std::make_unique<PurchaseEntry>(*context.dm, *context.ui, *context.clock,
                                              context.registerPortal, isNew))
{
    setObjectName(QStringLiteral("EDIT_ACHAT"));
    const documents::DocumentKind* kind = purchaseKinds().find(m_entry->kind());
    // A kind that purchaseKinds() does not know takes the title of a plain purchase, so kind is
    // not read when null.
    setWindowTitle(kind ? kind->addTitle : purchaseKinds().at(kPurchase).addTitle);
    buildWindow();
}

// Both grids go before PIED_ACHAT is closed. Left to Qt, PIED_FACT would be deleted as a child
// only after this body, and would still be showing the dataset while it closes.
TEDIT_ACHAT::~TEDIT_ACHAT()
{
    dropLinesGrid();
    delete PIED_FACT;
    rules::PIED_ACHAT(m_dm).close();
}

// The order matters beyond the layout: buildHeader makes m_binder, which buildButtons uses for the
// totals, and refreshFooter writes to the label under the lines, so it comes last.
void TEDIT_ACHAT::buildWindow()
{
    auto* main = new QVBoxLayout(this);
    addTitle(main, windowTitle());
    buildHeader(main);
    buildLines(main);
    buildButtons(main);
    refreshFooter();
}

void TEDIT_ACHAT::buildHeader(QVBoxLayout* main)
{
    Dataset& h = m_dm.ENTET_ENTREES();
    m_binder = new widgets::DataBinder(h, m_ui, this);
    // The field name and the object name are given apart because they differ for some boxes:
    // NUM_DOS shows in BR, and TOTAL_AUTRES_HT in AUTRES.
    auto line = [this](const char* field, const char* name) {
        QLineEdit* box = m_binder->lineEdit(QLatin1String(field), this);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    // Makes a box that stores the key of a row in the header field while showing another column of
    // that row. The picker opens the master list that belongs to the box, and answers false when
    // the context has no pickList.
    auto lookup = [this](const char* field, Dataset& list, const char* key, const char* shown,
                         const char* name, MasterList master) {
        auto* box = new widgets::LookupBox(*m_binder, QLatin1String(field), list, QLatin1String(key),
                                           QLatin1String(shown), this);
        box->setObjectName(QLatin1String(name));
        m_binder->add(box);
        box->setPicker([this, master] { return m_ctx.pickList && m_ctx.pickList(m_ctx, master, this); });
        return box;
    };
    BR = line("NUM_DOS", "BR");
    BR->setReadOnly(true);
    BR->setToolTip(QStringLiteral("Numéro bon de recéption"));
    NUM_FACT = line("NUM_FACT", "NUM_FACT");
    DATE_FACT = line("DATE_FACT", "DATE_FACT");
    DATE_SAISIE = line("DATE_SAISIE", "DATE_SAISIE");
    DATE_ECHEANCE = line("DATE_ECHEANCE", "DATE_ECHEANCE");
    // This box and FOURNISSEUR are bound to the same ID_FOURN, one showing the code and the other
    // the name. A choice in either therefore sets the one supplier of the purchase.
    CODE_FOURN = lookup("ID_FOURN", m_dm.CLIENTS(), "ID_CLIENT", "CODE", "CODE_FOURN", MasterList::Suppliers);
    CODE_FOURN->setToolTip(QStringLiteral("'+' pour ajouter"));
    FOURNISSEUR =
        lookup("ID_FOURN", m_dm.CLIENTS(), "ID_CLIENT", "DENOMINATION", "FOURNISSEUR", MasterList::Suppliers);
    FOURNISSEUR->setToolTip(QStringLiteral("'+' pour ajouter"));
    DEPOT = lookup("ID_MAGAZIN", documents::opened(m_dm.MAGAZINS()), "ID_MAG", "MAGAZIN", "DEPOT",
                   MasterList::Depots);
    REGLEMENT = lookup("ID_REGLEMENT", documents::opened(m_dm.ds(QStringLiteral("REGLEMENTS"))),
                       "ID_REGLEMENT", "LIBELLE", "REGLEMENT", MasterList::PaymentModes);
    info_reglement = line("INFO_REGLEMENT", "info_reglement");
    CHAUFFEUR = lookup("ID_CHAUFFEUR", documents::opened(m_dm.ds(QStringLiteral("CHAUFFEURS"))),
                       "ID_CHAUFFEUR", "NOM", "CHAUFFEUR", MasterList::Drivers);
    MATRICULE_S = line("MATRICULE", "MATRICULE_S");
    TRANSPORT_LOCAL = line("TRANSPORT_LOCAL", "TRANSPORT_LOCAL");
    AUTRES = line("TOTAL_AUTRES_HT", "AUTRES");
    STOCKER =
        m_binder->checkBox(QStringLiteral("STOCKER"), QStringLiteral("Stocker les produits"), 1, 0, this);
    STOCKER->setObjectName(QStringLiteral("STOCKER"));
    AJOUTER_DETTES =
        m_binder->checkBox(QStringLiteral("AJOUTER_DETTES"), QStringLiteral("Gérer la dette"), 1, 0, this);
    AJOUTER_DETTES->setObjectName(QStringLiteral("AJOUTER_DETTES"));
    FACTURE = m_binder->checkBox(QStringLiteral("FACTURE"), QStringLiteral("Facturé"), 1, 0, this);
    FACTURE->setObjectName(QStringLiteral("FACTURE"));
    REGLEE = m_binder->checkBox(QStringLiteral("REGLEE"), QStringLiteral("Réglée"), 1, 0, this);
    REGLEE->setObjectName(QStringLiteral("REGLEE"));
    MOIS = line("MOIS", "MOIS");
    ANNEE = line("ANNEE", "ANNEE");

    auto* grid = new QGridLayout;
    // Each logical column takes two grid columns, the caption in the even one and the box in the
    // next. Column 2, for example, puts the caption in 4 and the box in 5. Widgets added to the
    // grid without this helper must keep to the same numbering.
    auto put = [&](int row, int column, const QString& caption, QWidget* box) {
        grid->addWidget(new QLabel(caption, this), row, column * 2);
        grid->addWidget(box, row, column * 2 + 1);
    };
    put(0, 0, QStringLiteral("B.R."), BR);
    put(0, 1, QStringLiteral("N° Facture"), NUM_FACT);
    put(0, 2, QStringLiteral("Du"), DATE_FACT);
    auto* supplier = new QHBoxLayout;
    supplier->addWidget(CODE_FOURN);
    supplier->addWidget(FOURNISSEUR, 1);
    // Added by hand, since put() takes one widget and this cell holds a layout of two boxes.
    grid->addWidget(new QLabel(QStringLiteral("Fournisseur"), this), 1, 0);
    grid->addLayout(supplier, 1, 1);
    put(1, 1, QStringLiteral("Saisie le"), DATE_SAISIE);
    put(1, 2, QStringLiteral("Echéance"), DATE_ECHEANCE);
    put(2, 0, QStringLiteral("Dépôt"), DEPOT);
    put(2, 1, QStringLiteral("Règlement"), REGLEMENT);
    put(2, 2, QStringLiteral("Info règlement"), info_reglement);
    put(3, 0, QStringLiteral("Chauffeur"), CHAUFFEUR);
    put(3, 1, QStringLiteral("Matricule"), MATRICULE_S);
    put(3, 2, QStringLiteral("Transport"), TRANSPORT_LOCAL);
    put(4, 0, QStringLiteral("Autres charges"), AUTRES);
    auto* recovery = new QHBoxLayout;
    recovery->addWidget(MOIS);
    recovery->addWidget(ANNEE);
    grid->addWidget(new QLabel(QStringLiteral("Récupération TVA"), this), 4, 2);
    grid->addLayout(recovery, 4, 3);
    // The flags share the last row, so that the lines keep the height of ten rows at 1366 x 768.
    auto* flags = new QHBoxLayout;
    for (QCheckBox* box : {STOCKER, AJOUTER_DETTES, FACTURE, REGLEE})
        flags->addWidget(box);
    // Grid column 4 with a span of two is logical column 2, caption place included, as the flags
    // carry their own text.
    grid->addLayout(flags, 4, 4, 1, 2);
    main->addLayout(grid);

    followChanges(h);
    // Both boxes get the check because the user may leave the supplier from either one; the
    // letReach calls below exempt the step between them.
    for (QWidget* box : {static_cast<QWidget*>(CODE_FOURN), static_cast<QWidget*>(FOURNISSEUR)})
        watchCheck(box, [this] { return m_entry->supplierExit(); });
    // Going from one supplier box to the other is no leaving of the supplier.
    letReach(CODE_FOURN, {FOURNISSEUR});
    letReach(FOURNISSEUR, {CODE_FOURN});
    // A refused check names an EntryField, not a widget. These pairs tell which box then gets the
    // focus, as linesEntered does through fieldBox. A field that a rule can refuse needs its pair
    // here.
    bindField(documents::EntryField::Supplier, FOURNISSEUR);
    bindField(documents::EntryField::InvoiceNumber, NUM_FACT);
    bindField(documents::EntryField::InvoiceDate, DATE_FACT);
    bindField(documents::EntryField::Depot, DEPOT);
    bindField(documents::EntryField::PaymentMode, REGLEMENT);
    // The two charge boxes share the exit rule of the invoice number, so a change to
    // invoiceNumberExit also acts when a charge is left.
    for (QWidget* box : {static_cast<QWidget*>(NUM_FACT), static_cast<QWidget*>(AUTRES),
                         static_cast<QWidget*>(TRANSPORT_LOCAL)})
        watchCheck(box, [this] { return m_entry->invoiceNumberExit(); });
    for (QLineEdit* box : {DATE_FACT, DATE_SAISIE, DATE_ECHEANCE})
        watchCheck(box, [this] { return m_entry->invoiceDateExit(); });
    for (QWidget* box : {static_cast<QWidget*>(DEPOT), static_cast<QWidget*>(CHAUFFEUR)})
        watchCheck(box, [this] { return m_entry->depotExit(); });
    // The payment mode has work on entry as well as on exit. Entry only runs the rule, while the
    // result of the exit goes to followCheck.
    watchBox(
        REGLEMENT, [this] { guarded([&] { m_entry->paymentModeEnter(); }); },
        [this] { followCheck(m_entry->paymentModeExit()); });
    // A registration typed that no truck has yet becomes a truck.
    watchBox(MATRICULE_S, {}, [this] {
        guarded([&] {
            // Taken from the header field and not from the box, then trimmed, so that spaces
            // around a registration do not make a second truck of it.
            const QString typed =
                m_dm.ENTET_ENTREES().field(QStringLiteral("MATRICULE")).asString().trimmed();
            // A blank registration would otherwise be added as a truck.
            if (typed.isEmpty())
                return;
            Dataset& trucks = documents::opened(m_dm.ds(QStringLiteral("CAMIONS")));
            const data::Field* f = trucks.findField(QStringLiteral("MATRICULE"));
            // Compares with each truck already read, trimmed on both sides but with case kept: "
            // 123 " finds "123", while "ab1" does not find "AB1" and adds a truck. Reading by row
            // number leaves the current truck where it was.
            for (int r = 0; f && r < trucks.recordCount(); ++r)
                if (trucks.valueAt(r, f->index()).toString().trimmed() == typed)
                    return;
            trucks.append();
            // Only the registration is known here, so NOM is stored as a dash.
            trucks.field(QStringLiteral("NOM")).setValue(QStringLiteral("-"));
            trucks.field(QStringLiteral("MATRICULE")).setValue(typed);
            trucks.post();
        });
    });
}

// Sets up the lines grid, its footer, the VAT grid and the signals between them. The columns are
// fixed first, because the hiding, the width and the delegates that follow address them by number.
// The grid's handlers call members that buildButtons fills later, such as TX_REM, so they must
// look them up when they run.
void TEDIT_ACHAT::buildLines(QVBoxLayout* main)
{
    Dataset& l = m_dm.ENTREES();
    Dataset& articles = documents::opened(m_dm.ds(QStringLiteral("PRODUIT_ACHAT_LOCAL")));
    const Dataset& settings = documents::opened(m_dm.PARAMETRES());
    // Changes captions only. The fields stay the same, so the columns titled "Taux" and "Taxes"
    // still write TAUX_REMISE and REMISE. An empty setting reads as 0 and gives the discount
    // captions.
    const bool taxes = documents::currentValue(settings, QStringLiteral("TAXE_ACHAT")).toLongLong() == 1;
    const bool pallets = documents::currentValue(settings, QStringLiteral("USE_PALETTE")).toLongLong() == 1;
    // TAUX_IFU is a numeric column ("2.00"): read as a whole number it never said lot by lot.
    documents::opened(m_dm.DOSSIERS());
    // Decides whether REF ENTREE and PEREMPTION show. Both columns exist in either case and are
    // only hidden, so the other column numbers do not depend on the mode.
    const bool byLot = entryReferenceMode(m_dm);
    DETAIL_ACHAT = new widgets::DatasetGrid(l, m_ui, this);
    DETAIL_ACHAT->setObjectName(QStringLiteral("DETAIL_ACHAT"));
    setLinesGrid(DETAIL_ACHAT);
    QList<GridColumn> columns;
    auto plain = [&](const char* field, const QString& caption, bool editable = true) {
        GridColumn c = GridColumn::plain(QLatin1String(field), caption);
        c.editable = editable;
        columns << c;
    };
    plain("REF_ENTREE", QStringLiteral("REF ENTREE"), false);
    // Two columns over one field: picking by reference or by designation sets the same ID_ARTICLE,
    // and both cells then show the same article.
    columns << GridColumn::lookup(QStringLiteral("ID_ARTICLE"), QStringLiteral("REF"), articles,
                                  QStringLiteral("ID_ART"), QStringLiteral("REF"))
            << GridColumn::lookup(QStringLiteral("ID_ARTICLE"), QStringLiteral("DESIGNATION"), articles,
                                  QStringLiteral("ID_ART"), QStringLiteral("DESIGNATION"));
    plain("PALETTES", QStringLiteral("PALETTES"));
    plain("CARTONS", QStringLiteral("CARTONS"));
    plain("QUANTITE", QStringLiteral("QTE"));
    plain("P_U_DA_AV_REM", taxes ? QStringLiteral("PU AV T") : QStringLiteral("PU AV R"));
    plain("TAUX_REMISE", taxes ? QStringLiteral("Taux") : QStringLiteral("TX REM"));
    plain("REMISE", taxes ? QStringLiteral("Taxes") : QStringLiteral("REMISE"));
    plain("P_U_DA", QStringLiteral("P.U."));
    plain("PRIX_VENTE", QStringLiteral("PRIX VENTE"));
    // A company costing lot by lot sells from its lots, whose expiry the lot picker shows: it is typed
    // on the receipt line that brings the lot in, before "H.T.", whose leaving ends the line, so that
    // Enter and Tab reach it.
    const int expiryColumn = int(columns.size());
    plain("DATE_PEREMPTION", QStringLiteral("PEREMPTION"));
    plain("HT", QStringLiteral("H.T."));
    plain("TRANSPORT", QStringLiteral("TRANSP"));
    plain("AUTRES", QStringLiteral("AUTRES"));
    plain("COUT_DINARS", QStringLiteral("TOTAL COUT"), false);
    plain("COUT_ACHAT", QStringLiteral("COUT U."), false);
    plain("TAUX_TVA", QStringLiteral("TX TVA"));
    columns << GridColumn::check(QStringLiteral("INVESTISSEMENT"), QStringLiteral("INVEST"));
    DETAIL_ACHAT->setColumns(columns);
    DETAIL_ACHAT->setColumnHidden(expiryColumn, !byLot);
    // The numbers from here on follow the order of the list above: 0 is REF ENTREE, 1 REF, 2
    // DESIGNATION, 3 PALETTES and 4 CARTONS. A column put in before one of them shifts these calls
    // and the two delegates below.
    DETAIL_ACHAT->setColumnHidden(0, !byLot);
    DETAIL_ACHAT->setColumnHidden(3, !pallets);
    DETAIL_ACHAT->setColumnHidden(4, !pallets);
    DETAIL_ACHAT->horizontalHeader()->resizeSection(2, 260);
    // Rows of one line of text: ten of them stay in view at 1366 x 768 under the header's boxes.
    DETAIL_ACHAT->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    // And never fewer than ten, whatever the desktop's fonts make of the boxes above.
    DETAIL_ACHAT->setMinimumHeight(10 * DETAIL_ACHAT->verticalHeader()->defaultSectionSize() +
                                   DETAIL_ACHAT->horizontalHeader()->sizeHint().height() +
                                   2 * DETAIL_ACHAT->frameWidth() +
                                   DETAIL_ACHAT->horizontalScrollBar()->sizeHint().height());
    // Both article columns pick from every article; the chosen one goes into the line through its rules.
    auto picker = [&](const QStringList& shown) {
        // The list shows the columns in the order given, so each grid column searches first on
        // what it displays. Whichever is used, the key handed on is ID_ART.
        auto* p = new widgets::ListPickDelegate(articles, shown, DETAIL_ACHAT);
        p->setKey(QStringLiteral("ID_ART"));
        p->onPicked = [this](int row) {
            guarded([&] {
                Dataset& list = m_dm.ds(QStringLiteral("PRODUIT_ACHAT_LOCAL"));
                Dataset& lines = m_dm.ENTREES();
                // A field can be written only while its row is in edit. A line just appended
                // already is, and calling edit() is needed just for a stored one.
                if (!lines.isEditing())
                    lines.edit();
                // The row given by the delegate is a row of the article list, not of the lines.
                // The key is read there and written to the current line.
                lines.field(QStringLiteral("ID_ARTICLE"))
                    .setValue(list.valueAt(row, list.field(QStringLiteral("ID_ART")).index()));
            });
        };
        return p;
    };
    m_refPicker = picker({QStringLiteral("REF"), QStringLiteral("DESIGNATION")});
    m_namePicker = picker({QStringLiteral("DESIGNATION"), QStringLiteral("REF")});
    DETAIL_ACHAT->setItemDelegateForColumn(1, m_refPicker);
    DETAIL_ACHAT->setItemDelegateForColumn(2, m_namePicker);
    // Lets eventFilter see the grid's keys, for F1.
    DETAIL_ACHAT->installEventFilter(this);
    main->addWidget(DETAIL_ACHAT, 1);
    addLinesFooter(main);

    Dataset& vat = rules::PIED_ACHAT(m_dm);
    // Shows the VAT rows of this purchase alone, by the key of the current header row.
    documents::reopenWith(vat, QStringLiteral("ID_ENT_ENT"),
                          documents::currentValue(m_dm.ENTET_ENTREES(), QStringLiteral("ID_ENT_ENT")));
    PIED_FACT = new widgets::DatasetGrid(vat, m_ui, this);
    PIED_FACT->setObjectName(QStringLiteral("PIED_FACT"));
    QList<GridColumn> vatColumns{
        GridColumn::plain(QStringLiteral("TAUX"), QStringLiteral("TAUX")),
        GridColumn::plain(QStringLiteral("HTAVR"),
                          taxes ? QStringLiteral("HT AV TAXES") : QStringLiteral("HT AV REMISE")),
        GridColumn::plain(QStringLiteral("REMISE"),
                          taxes ? QStringLiteral("TOTAL TAXES") : QStringLiteral("TOTAL REMISE")),
        GridColumn::plain(QStringLiteral("HT"), QStringLiteral("TOTAL H.T.")),
        GridColumn::plain(QStringLiteral("TVA"), QStringLiteral("TOTAL T.V.A.")),
        GridColumn::plain(QStringLiteral("TCC"), QStringLiteral("TOTAL T.T.C."))};
    // The grid is for reading only. With no focus policy, Tab and clicks pass it by and no cell is
    // ever current.
    for (GridColumn& c : vatColumns)
        c.editable = false;
    PIED_FACT->setColumns(vatColumns);
    PIED_FACT->setReadOnly(true);
    PIED_FACT->setFocusPolicy(Qt::NoFocus);
    PIED_FACT->setMaximumHeight(80);
    main->addWidget(PIED_FACT);
    PIED_FACTFooter = new QLabel(this);
    PIED_FACTFooter->setObjectName(QStringLiteral("PIED_FACTFooter"));
    main->addWidget(PIED_FACTFooter);
    // The connection is made after the dataset was opened, so that first load is missed and the
    // footer is filled by hand once below.
    connect(&vat, &Dataset::resetDone, this, &TEDIT_ACHAT::refreshVatFooter);
    refreshVatFooter();

    followChanges(l);
    // Entering and leaving the grid as a whole is followed here, and the moves from cell to cell
    // inside it by the currentChanged connection below.
    followLinesGrid(
        DETAIL_ACHAT, [this] { linesEntered(); }, [this] { linesLeft(); });
    // Two fields lead to the same grid: a refusal about the lines in general and one about a
    // quantity both bring the user here.
    bindField(documents::EntryField::Lines, DETAIL_ACHAT);
    bindField(documents::EntryField::Quantity, DETAIL_ACHAT);
    // Only a change of column counts as leaving a cell. Going straight down within QTE runs
    // nothing, and neither does the first cell entered, which has no previous one.
    connect(DETAIL_ACHAT->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (!previous.isValid() || !current.isValid() || current.column() == previous.column())
                    return;
                cellLeft(previous.column());
            });
    // Enter walks the columns and ends at H.T. through htLeft, which the mouse and Tab reach by
    // cellLeft instead. A line just appended starts on its article.
    LineKeys keys;
    keys.append = true;
    keys.enterThroughColumns = true;
    keys.escapeCancelsLine = true;
    keys.lastColumnEnter = [this] { htLeft(); };
    keys.appended = [this] { DETAIL_ACHAT->focusColumn(QStringLiteral("ID_ARTICLE")); };
    setLineKeys(*DETAIL_ACHAT, keys);
    // Both signals are needed: one comes when the lines are read anew, the other when a row
    // changes.
    connect(&l, &data::Dataset::resetDone, this, [this] { refreshFooter(); });
    connect(&l, &data::Dataset::rowChanged, this, [this] { refreshFooter(); });
}

void TEDIT_ACHAT::buildButtons(QVBoxLayout* main)
{
    // Totals and buttons side by side on two and three rows: the lines grid keeps the height.
    auto* totals = new QGridLayout;
    auto line = [this](const char* field, const char* name, bool readOnly) {
        QLineEdit* box = m_binder->lineEdit(QLatin1String(field), this);
        box->setObjectName(QLatin1String(name));
        box->setReadOnly(readOnly);
        return box;
    };
    // The two read-only boxes show results kept on the header; the four between them are typed.
    TOTAL_TTC = line("TOTAL_TTC", "TOTAL_TTC", true);
    TIMBRE = line("TIMBRE", "TIMBRE", false);
    AUTRES_TAXES = line("AUTRES_TAXES", "AUTRES_TAXES", false);
    TX_REM = line("TAUX_REMISE", "TX_REM", false);
    REMISE = line("REMISE", "REMISE", false);
    NET_A_PAYER = line("NET_A_PAYER", "NET_A_PAYER", true);
    int at = 0;
    for (const auto& [caption, box] : {std::pair{"TOTAL T.T.C.", TOTAL_TTC},
                                       {"TIMBRE", TIMBRE},
                                       {"AUTRES TAXES", AUTRES_TAXES},
                                       {"TAUX REMISE", TX_REM},
                                       {"REMISE", REMISE},
                                       {"TOTAL FACTURE", NET_A_PAYER}}) {
        // Fills three rows downward, then starts the next pair of columns. TAUX REMISE is fourth,
        // so at is 3: row 0, caption in column 2 and box in column 3.
        totals->addWidget(new QLabel(QString::fromUtf8(caption), this), at % 3, (at / 3) * 2);
        totals->addWidget(box, at % 3, (at / 3) * 2 + 1);
        ++at;
    }
    auto* bottom = new QHBoxLayout;
    auto* buttons = new QGridLayout;
    auto button = [&](const QString& caption, const char* name, int row, int column) {
        QPushButton* b = widgets::namedButton(name, caption, this);
        buttons->addWidget(b, row, column);
        return b;
    };
    Button1 = button(QStringLiteral("Liste de produits"), "Button1", 0, 0);
    cxButton6 = button(QStringLiteral("Ajouter un nouveau article"), "cxButton6", 1, 0);
    cxButton3 = button(QStringLiteral("Répart. charges"), "cxButton3", 0, 1);
    cxButton8 = button(QStringLiteral("Recalculer PAMP"), "cxButton8", 1, 1);
    cxButton4 = button(QStringLiteral("Règlement"), "cxButton4", 0, 2);
    fact_j = button(QStringLiteral("Factures jointes"), "fact_j", 1, 2);
    BitBtn1 = button(QStringLiteral("Transport"), "BitBtn1", 0, 3);
    cxButton7 = button(QStringLiteral("Gestion des numéros de série"), "cxButton7", 1, 3);
    cxButton5 = button(QStringLiteral("Valider"), "cxButton5", 2, 0);
    ANNULEE = button(QStringLiteral("Annuler"), "ANNULEE", 2, 1);
    bottom->addLayout(buttons);
    bottom->addStretch();
    bottom->addLayout(totals);
    main->addLayout(bottom);
    connect(cxButton5, &QPushButton::clicked, this, &TEDIT_ACHAT::cxButton5Click);
    connect(ANNULEE, &QPushButton::clicked, this, &TEDIT_ACHAT::cancelEntry);
    connect(cxButton4, &QPushButton::clicked, this, &TEDIT_ACHAT::cxButton4Click);
    connect(cxButton3, &QPushButton::clicked, this, &TEDIT_ACHAT::cxButton3Click);
    connect(cxButton8, &QPushButton::clicked, this, &TEDIT_ACHAT::cxButton8Click);
    connect(Button1, &QPushButton::clicked, this, &TEDIT_ACHAT::Button1Click);
    connect(cxButton6, &QPushButton::clicked, this, &TEDIT_ACHAT::cxButton6Click);
    connect(fact_j, &QPushButton::clicked, this, &TEDIT_ACHAT::fact_jClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TEDIT_ACHAT::BitBtn1Click);
    connect(cxButton7, &QPushButton::clicked, this, &TEDIT_ACHAT::cxButton7Click);
    addCancelControl(ANNULEE);
}

// Lets the user into the lines only if the header passes. On a refusal the focus goes to the box
// concerned and the window is not marked as being in the grid.
void TEDIT_ACHAT::linesEntered()
{
    guarded([&] {
        // Flushed first, since gridEnter judges the header row and not the text still in a box.
        m_binder->flush();
        const documents::CheckResult refused = m_entry->gridEnter();
        if (!refused.ok) {
            sendFocus(fieldBox(refused.focus));
            return;
        }
        setInLinesGrid(true);
        DETAIL_ACHAT->focusColumn(QStringLiteral("ID_ARTICLE"));
    });
}

// The entry closes its work on the lines before the mark is taken off, and the footer comes last
// to show what gridExit left.
void TEDIT_ACHAT::linesLeft()
{
    guarded([&] { m_entry->gridExit(); });
    setInLinesGrid(false);
    refreshFooter();
}

// Runs the check of the column just left, and only QTE and H.T. have one. Nothing happens on a
// line that is not in edit or while checks are off. A refused quantity puts the focus back on its
// own cell.
void TEDIT_ACHAT::cellLeft(int column)
{
    if (!m_dm.ENTREES().isEditing() || checksOff())
        return;
    if (column == lineColumn(QStringLiteral("QUANTITE"))) {
        documents::CheckResult refused;
        guarded([&] { refused = m_entry->quantityExit(); });
        if (!refused.ok) {
            DETAIL_ACHAT->focusColumn(QStringLiteral("QUANTITE"));
            noteRefocused(DETAIL_ACHAT);
        }
    } else if (column == lineColumn(QStringLiteral("HT"))) {
        // Once the move that left the cell is over: the question may append a line.
        QTimer::singleShot(0, this, [this] { htLeft(); });
    }
}

// Ends the line and asks whether another follows. It can be reached twice for one move, from Enter
// in the last column and from the delayed call of cellLeft, and m_askingLine lets only the first
// one ask. A line without an article asks nothing, so an empty line can be left freely.
void TEDIT_ACHAT::htLeft()
{
    Dataset& l = m_dm.ENTREES();
    if (m_askingLine || !l.isEditing() || l.field(QStringLiteral("ID_ARTICLE")).isNull())
        return;
    m_askingLine = true;
    // The cell the move opened belongs to the line being finished.
    DETAIL_ACHAT->commitOpenEditor();
    askNewLine({DETAIL_ACHAT,
                [this, &l](bool another) {
                    // Runs once the user has answered, and returns true when the result matches
                    // the answer. Yes with a new line in edit gives true, as does No with the line
                    // stored. No with the line still in edit gives false, as does Yes when no line
                    // came after it.
                    guarded([&] { m_entry->lineDone(another); });
                    // Cleared only after lineDone, so that moves it causes in the grid do not ask
                    // again.
                    m_askingLine = false;
                    refreshFooter();
                    // Still in edit means either the new line wanted by Yes or the old one refused
                    // on No, so the answer itself tells them apart.
                    if (l.isEditing())
                        return another; // on No the line was refused and keeps the focus
                    // Stored, and no line follows it: the focus leaves the grid for the remark.
                    setInLinesGrid(false);
                    // Yes was answered but no line was opened, so the focus is sent to the
                    // discount rate here.
                    if (another)
                        sendFocus(TX_REM);
                    return !another;
                },
                false, QStringLiteral("ID_ARTICLE"), false, TX_REM});
}

// Reads the lines again by the header's key, for rows added without passing through the grid. A
// line in edit must be posted or dropped first, as Button1Click does.
void TEDIT_ACHAT::linesReread()
{
    documents::reopenWith(m_dm.ENTREES(), QStringLiteral("ID_ENT_ENT"),
                          documents::currentValue(m_dm.ENTET_ENTREES(), QStringLiteral("ID_ENT_ENT")));
    refreshFooter();
}

// Sums the lines from the rows in memory, without touching the header's totals. It can run at any
// time: with the lines closed each figure is 0.
void TEDIT_ACHAT::refreshFooter()
{
    const Dataset& l = m_dm.ENTREES();
    double quantity = 0;
    // A closed dataset and a missing column both give null here, and the quantity stays 0.
    if (const data::Field* q = l.isActive() ? l.findField(QStringLiteral("QUANTITE")) : nullptr)
        for (int r = 0; r < l.recordCount(); ++r)
            quantity += l.valueAt(r, q->index()).toDouble();
    linesFooter->setText(
        QStringLiteral("QTE : %1    H.T. : %2    TRANSP : %3    AUTRES : %4    TOTAL COUT : %5")
            .arg(formatNumber(quantity, QStringLiteral("#,0.##")), amount(linesSum(l, "HT")),
                 amount(linesSum(l, "TRANSPORT")), amount(linesSum(l, "AUTRES")),
                 amount(linesSum(l, "COUT_DINARS"))));
}

// Writes one total for each column of the VAT grid, with the caption the grid shows, so the
// wording follows the taxes setting. Rows with an HT of 1000 and 500 add up to 1500 after "TOTAL
// H.T.". A closed dataset leaves the label empty.
void TEDIT_ACHAT::refreshVatFooter()
{
    Dataset& vat = rules::PIED_ACHAT(m_dm);
    QStringList parts;
    if (vat.isActive()) {
        // Rows not fetched yet would be missing from recordCount() and so from the sums.
        vat.fetchAll();
        // Starts at 1 to pass over TAUX: a sum of rates has no meaning.
        for (int c = 1; c < PIED_FACT->columnsModel()->columnCount(); ++c) {
            const widgets::GridColumn& column = PIED_FACT->columnsModel()->column(c);
            const data::Field* f = vat.findField(column.field);
            Money sum;
            for (int r = 0; f && r < vat.recordCount(); ++r)
                sum += moneyFromVariant(vat.valueAt(r, f->index()));
            parts << QStringLiteral("%1 : %2").arg(column.caption, amount(sum));
        }
    }
    PIED_FACTFooter->setText(parts.join(QStringLiteral("    ")));
}

bool TEDIT_ACHAT::eventFilter(QObject* watched, QEvent* event)
{
    // F1 in the grid: a new article.
    if (watched == DETAIL_ACHAT && event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        // Acts on the release of the key and returns true, so F1 goes no further. Other events are
        // left to the base class.
        cxButton6Click();
        return true;
    }
    return DocumentEntryForm::eventFilter(watched, event);
}

// ------------------------------------------------------------------ buttons

void TEDIT_ACHAT::cxButton5Click()
{
    // The flush sits inside the action, so that save() gets the box typed last. The footer is
    // refreshed only when closeOnSave answers false.
    if (!closeOnSave([&] {
            m_binder->flush();
            return m_entry->save();
        }))
        refreshFooter();
}

void TEDIT_ACHAT::cxButton4Click()
{
    if (!m_ctx.settlementForm)
        return;
    // Checks are off around the modal form, since the focus it takes from this window is no
    // leaving of a box.
    withoutChecks([&] {
        guarded([&] {
            m_binder->flush();
            // The form opens only if the entry agrees, and the flush above lets it judge the
            // amounts as typed.
            if (m_entry->readyForSettlement())
                m_ctx.settlementForm(*this);
        });
    });
    refreshFooter();
}

void TEDIT_ACHAT::cxButton3Click()
{
    guarded([&] {
        // The charges may still be only in their boxes, and must be on the header before they are
        // spread over the lines.
        m_binder->flush();
        m_entry->spreadCharges();
    });
    refreshFooter();
}

// Same order as for the charges: the header first takes what was typed, then the entry recosts and
// the footer shows the new sums.
void TEDIT_ACHAT::cxButton8Click()
{
    guarded([&] {
        m_binder->flush();
        m_entry->recost();
    });
    refreshFooter();
}

void TEDIT_ACHAT::Button1Click()
{
    if (!m_ctx.productMultiPick)
        return;
    guarded([&] {
        // The order is fixed from here: boxes to the header, the waiting line settled, the list
        // shown, the totals worked out, and the lines read again last.
        m_binder->flush();
        Dataset& l = m_dm.ENTREES();
        // An empty line waiting in the grid gives way to the lines the list appends.
        documents::postOrDropLine(l, purchaseSchema().lineArticle);
        m_ctx.productMultiPick(*this);
        // The lines the list appended count in the header's totals at once, as typed ones do on
        // leaving the grid (the settlement takes its amount from them before "Valider").
        m_entry->gridExit();
        linesReread();
    });
    sendFocus(DETAIL_ACHAT);
}

// Serves both the button and F1 in the grid. When no article is created the focus is left alone;
// otherwise the article cell is ready for it.
void TEDIT_ACHAT::cxButton6Click()
{
    const NewArticleRates rates = newArticleRates(m_ctx.programFolder);
    // The rates go in as VAT, first margin, second margin, which is not the order of
    // NewArticleRates.
    if (!createLineArticle(*this, m_ctx, {3, 0, true, rates.tva, rates.m1, rates.m2},
                           QStringLiteral("PRODUIT_ACHAT_LOCAL")))
        return;
    sendFocus(DETAIL_ACHAT);
    DETAIL_ACHAT->focusColumn(QStringLiteral("ID_ARTICLE"));
}

void TEDIT_ACHAT::fact_jClick()
{
    withoutChecks([&] {
        guarded([&] {
            m_binder->flush();
            // The two names are line columns too: the grid shows the same TRANSPORT and AUTRES
            // charges.
            TFACT_DD_JOINT invoices(m_ctx, {QStringLiteral("TRANSPORT"), QStringLiteral("AUTRES")},
                                    QStringLiteral("Edition factures jointes achat local"), this);
            showModal(invoices);
        });
    });
    // The joined invoices work on data the header boxes also show, so these are filled again once
    // the window is closed.
    m_binder->reload(true);
}

// The transport window has its own binder on the same header row. What is typed here must be
// flushed before it opens, and the boxes here reloaded after it closes, or one window would show
// values the other has replaced.
void TEDIT_ACHAT::BitBtn1Click()
{
    withoutChecks([&] {
        guarded([&] {
            m_binder->flush();
            // Called before the window is built, as its constructor loads the boxes and must find
            // the proposed quantity on the header.
            m_entry->transportOpened();
            TBON_TR_ACHATS transport(m_ctx, *m_entry, this);
            showModal(transport);
        });
    });
    m_binder->reload(true);
}

void TEDIT_ACHAT::cxButton7Click()
{
    showLineSerialNumbers(*this, m_ctx);
}

void TEDIT_ACHAT::cancelDocument()
{
    // Undoes the entry only; the click on ANNULEE is connected to cancelEntry, not to this method.
    m_entry->cancel();
}

} // namespace vorta::purchases::ui
