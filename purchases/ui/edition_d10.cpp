/*
 * Runs the modal entry window of an import file, whose header boxes, lines grid and VAT tab all
 * work on the ENTET_ENTREES and ENTREES datasets of the shared data module. Typed values pass
 * through m_binder into the header dataset, and leaving a box or a cell calls the matching exit
 * rule of m_entry, which can send the focus back. The actions that save, spread, recost or print
 * flush the binder first, so that m_entry works on what is on the screen. buildHeader has to run
 * before the tabs are filled, because it creates the binder they use. The footer is not stored
 * anywhere: it is summed again from the lines after each change.
 */
#include "purchases/ui/edition_d10.h"

#include "core/commands/rights.h"
#include "core/dm/tdm.h"
#include "core/excel/desktop_opener.h"
#include "core/money/format.h"
#include "core/report/document.h"
#include "documents/document_data.h"
#include "documents/printing/print_run.h"
#include "masterdata/rights.h"
#include "purchases/attached_invoices.h"
#include "purchases/printing/purchase_prints.h"
#include "purchases/ui/edition_d10_form.h"
#include "purchases/ui/entry_line_screens.h"
#include "purchases/ui/fact_dd_joint.h"
#include "purchases/ui/purchase_prints.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"
#include "ui_common/enter_moves_focus.h"
#include "ui_common/grid_export.h"
#include "ui_common/list_pick_delegate.h"
#include "ui_common/lookup_box.h"
#include "ui_common/show_print.h"

#include <QCheckBox>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vorta::purchases::ui {

using data::Dataset;
using widgets::GridColumn;
using widgets::MasterList;
using namespace import_texts;

namespace {

// This name ties three users to one dataset: the grid's article columns, the two pickers that read
// the chosen row, and the new article screen, which is handed the name.
const QString kImportArticles = QStringLiteral("PRODUIT_ACHAT_IMPORT");

// Every article, for the lines' two article columns.
Dataset& importArticles(TDM& dm)
{
    // The dataset is registered on the first call only; later windows on the same data module find
    // it by name and go straight to opening it.
    if (!dm.hasDataset(kImportArticles))
        dm.addDataset(kImportArticles, TDM::On::Company,
                      {QStringLiteral("select ID_ART, REF, DESIGNATION from ARTICLES"),
                       QStringLiteral("order by DESIGNATION")});
    return documents::opened(dm.ds(kImportArticles));
}

// Adds up one money column over all the lines. An inactive dataset or an unknown field leaves f
// null, so the loop never starts and the result is a plain zero. The sum is kept in Money rather
// than in a double, unlike the quantity in refreshFooter.
Money importLinesSum(const Dataset& l, const char* field)
{
    Money sum;
    const data::Field* f = l.isActive() ? l.findField(QLatin1String(field)) : nullptr;
    for (int r = 0; f && r < l.recordCount(); ++r)
        sum += moneyFromVariant(l.valueAt(r, f->index()));
    return sum;
}

} // namespace

// Opens the window over `opener` and blocks until it closes. True means it was accepted; every
// other way of closing gives false.
bool editImportFile(widgets::Screen& opener, const PurchaseScreenContext& context, bool isNew)
{
    TEDITION_D10 entry(context, isNew, &opener);
    return opener.showModal(entry) == QDialog::Accepted;
}

// The order of the body matters: the supplier list and the lines are reopened before any widget is
// bound to them, buildHeader creates m_binder for the VAT tab and the lines, and the first
// refreshFooter comes last because it writes into the label below the grid.
TEDITION_D10::TEDITION_D10(const PurchaseScreenContext& context, bool isNew, QWidget* parent)
    : DocumentEntryForm(context, Rights::all(), parent), m_ctx(context),
      m_entry(std::make_unique<ImportFileEntry>(*context.dm, *context.ui, *context.clock, isNew))
{
    setObjectName(QStringLiteral("EDITION_D10"));
    setWindowTitle(QString::fromUtf8(kTitle));
    Dataset& h = m_dm.ENTET_ENTREES();
    // The supplier box offers the suppliers, whatever the opener left the third parties on.
    documents::reopenWith(m_dm.ds(QStringLiteral("CLIENTS")), QStringLiteral("C"), 0);
    // Puts the lines on the header's current file; the grid and the footer read this dataset
    // without filtering it again.
    documents::reopenWith(m_dm.ENTREES(), QStringLiteral("ID_ENT_ENT"),
                          documents::currentValue(h, QStringLiteral("ID_ENT_ENT")));
    auto* main = new QVBoxLayout(this);
    addTitle(main, windowTitle());
    buildHeader(main);
    tabs = new QTabWidget(this);
    auto* products = new QWidget(tabs);
    auto* productsLayout = new QVBoxLayout(products);
    buildLines(productsLayout);
    tabs->addTab(products, QStringLiteral("Produits"));
    auto* vat = new QWidget(tabs);
    auto* vatLayout = new QGridLayout(vat);
    TOTAL_TVA = m_binder->lineEdit(QStringLiteral("TOTAL_TVA"), vat);
    MOIS = m_binder->lineEdit(QStringLiteral("MOIS"), vat);
    ANNEE = m_binder->lineEdit(QStringLiteral("ANNEE"), vat);
    cxDBCheckBox3 =
        m_binder->checkBox(QStringLiteral("INVESTISSMENT"), QStringLiteral("Investissement"), 1, 0, vat);
    vatLayout->addWidget(new QLabel(QStringLiteral("Motant T.V.A."), vat), 0, 0);
    vatLayout->addWidget(TOTAL_TVA, 0, 1);
    vatLayout->addWidget(new QLabel(QStringLiteral("Mois"), vat), 1, 0);
    vatLayout->addWidget(MOIS, 1, 1);
    vatLayout->addWidget(new QLabel(QStringLiteral("Année"), vat), 2, 0);
    vatLayout->addWidget(ANNEE, 2, 1);
    vatLayout->addWidget(cxDBCheckBox3, 3, 1);
    vatLayout->setRowStretch(4, 1);
    tabs->addTab(vat, QStringLiteral("Informations récupération T.V.A."));
    main->addWidget(tabs, 1);
    buildButtons(main);
    // Qt emits clicked for a user's click but not for setChecked, so loading the record into the
    // box does not trigger the rule. The flush puts the new state into the header before
    // investmentChanged looks at it.
    connect(cxDBCheckBox3, &QCheckBox::clicked, this, [this] {
        guarded([&] {
            m_binder->flush();
            m_entry->investmentChanged();
        });
    });
    refreshFooter();
}

// The grid is dropped in the destructor body, while m_entry and the other members still exist;
// they are destroyed only after the body ends.
TEDITION_D10::~TEDITION_D10()
{
    dropLinesGrid();
}

// Creates the binder and the header boxes, lays them out, then attaches the exit rules. DEPOT is
// the exception: buildLines creates it, on this same binder, because it sits above the grid.
void TEDITION_D10::buildHeader(QVBoxLayout* main)
{
    Dataset& h = m_dm.ENTET_ENTREES();
    m_binder = new widgets::DataBinder(h, m_ui, this);
    auto line = [this](const char* field, const char* name) {
        QLineEdit* box = m_binder->lineEdit(QLatin1String(field), this);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    // `master` decides whether the box gets a picker: without a value, as for the currency, it
    // only offers its list. The picker copies the value of `master`, since the parameter is gone
    // by the time the user opens it, and it answers false when the context has no pickList.
    auto lookup = [this](const char* field, Dataset& list, const char* key, const char* shown,
                         const char* name, std::optional<MasterList> master) {
        auto* box = new widgets::LookupBox(*m_binder, QLatin1String(field), list, QLatin1String(key),
                                           QLatin1String(shown), this);
        box->setObjectName(QLatin1String(name));
        m_binder->add(box);
        if (master)
            box->setPicker([this, m = *master] { return m_ctx.pickList && m_ctx.pickList(m_ctx, m, this); });
        return box;
    };
    NDOS = line("NUM_DOS", "NDOS");
    NDOS->setReadOnly(true);
    DTDOS = line("DATE_DOS", "DTDOS");
    ND10 = line("NUM_D10", "ND10");
    DTD10 = line("DATE_D10", "DTD10");
    NLC = line("NUM_LC", "NLC");
    DTLC = line("DATE_LC", "DTLC");
    NFACT = line("NUM_FACT", "NFACT");
    DTFACT = line("DATE_FACT", "DTFACT");
    // Second names for the same two widgets, not extra boxes: a change to NUM_FACT or DATE_FACT is
    // a change to NFACT or DTFACT.
    NUM_FACT = NFACT;
    DATE_FACT = DTFACT;
    DATE_ECHEANCE = line("DATE_ECHEANCE", "DATE_ECHEANCE");
    DEVISE = lookup("ID_DEVISES", documents::opened(m_dm.ds(QStringLiteral("DEVISES"))), "ID_DEVISE",
                    "DEVISE", "DEVISE", std::nullopt);
    TXCHANGE = line("TAUX_CHANGE", "TXCHANGE");
    FOURNISSEUR =
        lookup("ID_FOURN", m_dm.CLIENTS(), "ID_CLIENT", "DENOMINATION", "FOURNISSEUR", MasterList::Suppliers);
    FOURNISSEUR->setToolTip(QStringLiteral("'+' pour ajouter"));
    MNTFACT = line("MONTANT_DEVISE", "MNTFACT");
    FRET = line("FRET", "FRET");
    FREDA = line("FRET_DA", "FREDA");
    CVDA = line("CV_DINARS", "CVDA");
    CVDA->setReadOnly(true);
    CVD10 = line("CV_D10", "CVD10");
    TDD = line("TOTAL_DD_HT", "TDD");
    repartir =
        m_binder->checkBox(QStringLiteral("ID_TYPE_AUTRES_ENTREES"), QStringLiteral("Répartir"), 1, 0, this);
    repartir->setObjectName(QStringLiteral("repartir"));
    TRANSP = line("TOTAL_TRANSPORT_HT", "TRANSP");
    TTRANSIT = line("TOTAL_TRANSITE_HT", "TTRANSIT");
    TAUTRES = line("TOTAL_AUTRES_HT", "TAUTRES");
    PRECOMPTE_DEPOT = line("PRECOMPTE_DEPOT", "PRECOMPTE_DEPOT");
    CBM = line("CBM", "CBM");
    autres_charges = line("AUTRES_CHARGES", "autres_charges");
    cxDBLabel1 = line("TOTAL_D10_DA", "cxDBLabel1");
    cxDBLabel1->setReadOnly(true);
    cxDBLabel1->setToolTip(QStringLiteral("Total D10 en D.A."));
    DATE_SAISIE = line("DATE_SAISIE", "DATE_SAISIE");

    // Four caption and box pairs per row, so eight grid columns. The exchange rate, at index 10,
    // goes to row 10 / 4 = 2, with its caption in column (10 % 4) * 2 = 4 and its box in column 5.
    // Inserting a pair shifts all those after it.
    auto* grid = new QGridLayout;
    int at = 0;
    const std::pair<const char*, QWidget*> boxes[] = {{"N° dossier", NDOS},
                                                      {"Du", DTDOS},
                                                      {"N° D.D.", ND10},
                                                      {"Du", DTD10},
                                                      {"N° LC", NLC},
                                                      {"Du", DTLC},
                                                      {"N° Facture", NFACT},
                                                      {"Du", DTFACT},
                                                      {"Echéance", DATE_ECHEANCE},
                                                      {"Monnaie", DEVISE},
                                                      {"Tx Change", TXCHANGE},
                                                      {"Fournisseur", FOURNISSEUR},
                                                      {"Total Fact $", MNTFACT},
                                                      {"Fret", FRET},
                                                      {"Fret DA", FREDA},
                                                      {"C.V. DA", CVDA},
                                                      {"C.V. DD", CVD10},
                                                      {"Douane", TDD},
                                                      {"Transport", TRANSP},
                                                      {"Transit", TTRANSIT},
                                                      {"Autres", TAUTRES},
                                                      {"Précompte", PRECOMPTE_DEPOT},
                                                      {"CBM", CBM},
                                                      {"Taxes spécifiques", autres_charges},
                                                      {"Total", cxDBLabel1},
                                                      {"Saisie le", DATE_SAISIE}};
    for (const auto& [caption, box] : boxes) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), at / 4, (at % 4) * 2);
        grid->addWidget(box, at / 4, (at % 4) * 2 + 1);
        ++at;
    }
    // The check box carries its own caption, so only the box half of the next free place is used:
    // after 26 pairs, row 6 and column 5.
    grid->addWidget(repartir, at / 4, (at % 4) * 2 + 1);
    main->addLayout(grid);

    followChanges(h);
    bindField(documents::EntryField::Supplier, FOURNISSEUR);
    bindField(documents::EntryField::Depot, DEPOT);
    bindField(documents::EntryField::Date, DTDOS);
    // The D10 date plays the part of the invoice date in the common entry fields; the supplier's
    // own invoice date, DTFACT, is not bound to one.
    bindField(documents::EntryField::InvoiceDate, DTD10);
    // The boxes are reloaded whether the rate is accepted or not, so that they show what the rule
    // left in the header. The focus goes back only after that, and only on a refusal.
    watchBox(TXCHANGE, {}, [this] {
        const documents::CheckResult r = m_entry->exchangeRateExit();
        m_binder->reload(true);
        if (!r.ok)
            sendFocus(TXCHANGE);
    });
    // Unlike the rate, a refused amount only brings the focus back; the boxes are not reloaded
    // here.
    watchBox(MNTFACT, {}, [this] {
        if (!m_entry->amountExit().ok)
            sendFocus(MNTFACT);
    });
    watchCheck(FOURNISSEUR, [this] { return m_entry->supplierExit(); });
    watchCheck(DTDOS, [this] { return m_entry->fileDateExit(); });
    watchCheck(DTD10, [this] { return m_entry->d10DateExit(); });
    // These boxes are watched without a rule of their own. The read-only ones, NDOS, CVDA and
    // cxDBLabel1, are left out since nothing can be typed in them.
    for (QLineEdit* box : {ND10, NLC, DTLC, NFACT, DTFACT, DATE_ECHEANCE, FRET, FREDA, CVD10, TDD, TRANSP,
                           TTRANSIT, TAUTRES, PRECOMPTE_DEPOT, CBM, autres_charges, DATE_SAISIE})
        watchBox(box);
}

// Fills the products tab: depot and flags, then the grid with its columns, pickers and keys, then
// the footer. It needs m_binder from buildHeader, and the columns must be set before the code that
// hides, resizes or gives delegates to them by number.
void TEDITION_D10::buildLines(QVBoxLayout* lines)
{
    Dataset& l = m_dm.ENTREES();
    Dataset& articles = importArticles(m_dm);
    auto* flags = new QHBoxLayout;
    DEPOT =
        new widgets::LookupBox(*m_binder, QStringLiteral("ID_MAGAZIN"), documents::opened(m_dm.MAGAZINS()),
                               QStringLiteral("ID_MAG"), QStringLiteral("MAGAZIN"), this);
    DEPOT->setObjectName(QStringLiteral("DEPOT"));
    m_binder->add(DEPOT);
    DEPOT->setPicker([this] { return m_ctx.pickList && m_ctx.pickList(m_ctx, MasterList::Depots, this); });
    bindField(documents::EntryField::Depot, DEPOT);
    watchCheck(DEPOT, [this] { return m_entry->depotExit(); });
    STOCKER =
        m_binder->checkBox(QStringLiteral("STOCKER"), QStringLiteral("Stocker les produits"), 1, 0, this);
    DETTE =
        m_binder->checkBox(QStringLiteral("AJOUTER_DETTES"), QStringLiteral("Gérer la dette"), 1, 0, this);
    FONCTIONNEMENT =
        m_binder->checkBox(QStringLiteral("FONCTIONNEMENT"), QStringLiteral("Fonctionnement"), 1, 0, this);
    STOCKER->setObjectName(QStringLiteral("STOCKER"));
    DETTE->setObjectName(QStringLiteral("DETTE"));
    FONCTIONNEMENT->setObjectName(QStringLiteral("FONCTIONNEMENT"));
    flags->addWidget(new QLabel(QStringLiteral("Dépôt "), this));
    flags->addWidget(DEPOT);
    for (QCheckBox* box : {STOCKER, DETTE, FONCTIONNEMENT})
        flags->addWidget(box);
    flags->addStretch();
    lines->addLayout(flags);
    // Once a line exists the kind of the new articles is settled: the box goes back.
    connect(FONCTIONNEMENT, &QCheckBox::clicked, this, [this](bool checked) {
        if (m_entry->operatingMayChange())
            return;
        guarded([&] {
            Dataset& h = m_dm.ENTET_ENTREES();
            // A field can be written only while its dataset is being edited, and the user may have
            // clicked before changing anything else.
            if (!h.isEditing())
                h.edit();
            h.field(QStringLiteral("FONCTIONNEMENT")).setValue(checked ? 0 : 1);
        });
        // Without the blocker, setChecked would emit the box's toggle signals and the correction
        // could be taken for another change by whatever listens to them.
        const QSignalBlocker quiet(FONCTIONNEMENT);
        FONCTIONNEMENT->setChecked(!checked);
        m_binder->reload(true);
    });

    // Lot costing governs two things: the REF ENTREE column here and the button that refreshes
    // those references in buildButtons. Both are hidden without it.
    const bool byLot = importLotCosting(m_dm);
    DETAILD10 = new widgets::DatasetGrid(l, m_ui, this);
    DETAILD10->setObjectName(QStringLiteral("DETAILD10"));
    setLinesGrid(DETAILD10);
    // The order of the columns is relied on below: 0 is the entry reference, 1 the article's REF
    // and 2 its DESIGNATION, all addressed by fixed numbers. The others are looked up through
    // lineColumn and can move freely.
    QList<GridColumn> columns;
    auto plain = [&](const char* field, const char* caption, bool editable = true) {
        GridColumn c = GridColumn::plain(QLatin1String(field), QString::fromUtf8(caption));
        c.editable = editable;
        columns << c;
    };
    plain("REF_ENTREE", "REF ENTREE", false);
    // Both article columns are views of the one field ID_ARTICLE, so choosing an article in either
    // changes the other as well.
    columns << GridColumn::lookup(QStringLiteral("ID_ARTICLE"), QStringLiteral("REF"), articles,
                                  QStringLiteral("ID_ART"), QStringLiteral("REF"))
            << GridColumn::lookup(QStringLiteral("ID_ARTICLE"), QStringLiteral("DESIGNATION"), articles,
                                  QStringLiteral("ID_ART"), QStringLiteral("DESIGNATION"))
            << GridColumn::lookup(QStringLiteral("ID_UNITE"), QStringLiteral("UNITE"),
                                  documents::opened(m_dm.ds(QStringLiteral("UNITES"))),
                                  QStringLiteral("ID_UNITE"), QStringLiteral("UNITE"));
    plain("CBM_U", "CBM/U");
    plain("QUANTITE", "QTE");
    plain("P_U_DEVISE_N", "P U $");
    plain("MNT_DEVISE", "MNT $");
    plain("CBM", "CBM");
    plain("FRET", "FRET $", false);
    plain("COUT_DEVISE", "COUT $", false);
    plain("FRET_DA", "FRET DA");
    plain("COUT_DINARS", "COUT DA");
    plain("TAUX_DD", "TAUX DD");
    plain("DD", "DOUANES");
    plain("TRANSPORT", "TRANSPORTS", false);
    plain("TRANSITE", "TRANSITS", false);
    plain("AUTRES", "AUTRES", false);
    plain("AUTRES_CHARGES", "CHARGES");
    // The landed unit cost is the spreading's: the import file list is always open under this screen.
    plain("COUT_ACHAT", "COUT DA", false);
    plain("VALEUR_DA", "TOTAL D.A.", false);
    plain("VALEUR_STOCK", "EN STOCK", false);
    plain("ECART", "ECART", false);
    plain("PRIX_VENTE", "PRIX VENTE");
    DETAILD10->setColumns(columns);
    DETAILD10->setColumnHidden(0, !byLot);
    DETAILD10->setColumnHidden(lineColumn(QStringLiteral("CBM_U")), true);
    DETAILD10->horizontalHeader()->resizeSection(2, 220);
    DETAILD10->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    // Both pickers search the same article list and differ only in which column comes first, REF
    // for one and DESIGNATION for the other. `row` is a row of the article list, not of the lines:
    // its ID_ART is read there and written to the current line, which is put in edit first if
    // needed.
    auto picker = [&](const QStringList& shown) {
        auto* p = new widgets::ListPickDelegate(articles, shown, DETAILD10);
        p->setKey(QStringLiteral("ID_ART"));
        p->onPicked = [this](int row) {
            guarded([&] {
                Dataset& list = m_dm.ds(kImportArticles);
                Dataset& lines = m_dm.ENTREES();
                if (!lines.isEditing())
                    lines.edit();
                lines.field(QStringLiteral("ID_ARTICLE"))
                    .setValue(list.valueAt(row, list.field(QStringLiteral("ID_ART")).index()));
            });
        };
        return p;
    };
    m_refPicker = picker({QStringLiteral("REF"), QStringLiteral("DESIGNATION")});
    m_namePicker = picker({QStringLiteral("DESIGNATION"), QStringLiteral("REF")});
    DETAILD10->setItemDelegateForColumn(1, m_refPicker);
    DETAILD10->setItemDelegateForColumn(2, m_namePicker);
    DETAILD10->installEventFilter(this);
    lines->addWidget(DETAILD10, 1);
    addLinesFooter(lines);

    followChanges(l);
    followLinesGrid(
        DETAILD10, [this] { linesEntered(); }, [this] { linesLeft(); });
    bindField(documents::EntryField::Lines, DETAILD10);
    // Only a change of column counts as leaving a cell. Going from QTE (5) to P U $ (6) calls
    // cellLeft(5), while going down one row within QTE does nothing. Invalid indexes are ignored,
    // as when the grid has no current cell before or after the move.
    connect(DETAILD10->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (!previous.isValid() || !current.isValid() || current.column() == previous.column())
                    return;
                cellLeft(previous.column());
            });
    LineKeys keys;
    keys.append = true;
    keys.enterThroughColumns = true;
    keys.escapeCancelsLine = true;
    keys.appended = [this] { DETAILD10->focusColumn(QStringLiteral("ID_ARTICLE")); };
    setLineKeys(*DETAILD10, keys);
    // Both signals are needed: one covers the whole dataset being reloaded, the other a change to
    // a single line.
    connect(&l, &data::Dataset::resetDone, this, [this] { refreshFooter(); });
    connect(&l, &data::Dataset::rowChanged, this, [this] { refreshFooter(); });
}

void TEDITION_D10::buildButtons(QVBoxLayout* main)
{
    auto* buttons = new QGridLayout;
    auto button = [&](const char* caption, const char* name, int row, int column) {
        QPushButton* b = widgets::namedButton(name, QString::fromUtf8(caption), this);
        buttons->addWidget(b, row, column);
        return b;
    };
    cxButton3 = button("Répartir les frais d'approches", "cxButton3", 0, 0);
    fact_j = button("Factures jointes", "fact_j", 0, 1);
    cxButton8 = button("Recalculer PAMP et consommation", "cxButton8", 0, 2);
    ref_entree_btn = button("Actualiser Ref. entrée", "ref_entree_btn", 0, 3);
    cxButton1 = button("Liste des articles", "cxButton1", 0, 4);
    // The list of articles is supplied by the context; without it the button stays grey, and the
    // handler tests it again before the call.
    cxButton1->setEnabled(bool(m_ctx.articlesFile));
    connect(cxButton1, &QPushButton::clicked, this, [this] {
        if (m_ctx.articlesFile)
            m_ctx.articlesFile(*this);
    });
    cxButton7 = button("N° Séries", "cxButton7", 1, 0);
    cxButton6 = button("Nouveau article", "cxButton6", 1, 1);
    cxButton9 = button("Vers Excel", "cxButton9", 1, 2);
    cxButton2 = button("Imprimer", "cxButton2", 1, 3);
    printMenu = new QMenu(this);
    standardReception = printMenu->addAction(QStringLiteral("Bon de reception standard"));
    detailedReception = printMenu->addAction(QString::fromUtf8("Bon de reception détaillé"));
    // Both receipts need the report service. printReception makes the same test, so it also
    // returns quietly when called some other way.
    for (QAction* a : {standardReception, detailedReception})
        a->setEnabled(m_ctx.reports != nullptr);
    connect(standardReception, &QAction::triggered, this,
            [this] { printReception(purchase_layouts::kImportReception); });
    connect(detailedReception, &QAction::triggered, this,
            [this] { printReception(purchase_layouts::kImportDetailedReception); });
    connect(cxButton2, &QPushButton::clicked, this, [this] { printMenu->popup(QCursor::pos()); });
    cxButton5 = button("Valider", "cxButton5", 1, 4);
    ANNULEE = button("Annuler", "ANNULEE", 1, 5);
    ref_entree_btn->setVisible(importLotCosting(m_dm));
    main->addLayout(buttons);
    connect(cxButton5, &QPushButton::clicked, this, &TEDITION_D10::cxButton5Click);
    // cancelEntry belongs to the base form; what cancelling means for an import file is given by
    // the cancelDocument override.
    connect(ANNULEE, &QPushButton::clicked, this, &TEDITION_D10::cancelEntry);
    connect(cxButton3, &QPushButton::clicked, this, &TEDITION_D10::cxButton3Click);
    connect(fact_j, &QPushButton::clicked, this, &TEDITION_D10::fact_jClick);
    connect(cxButton8, &QPushButton::clicked, this, &TEDITION_D10::cxButton8Click);
    connect(ref_entree_btn, &QPushButton::clicked, this, &TEDITION_D10::ref_entree_btnClick);
    connect(cxButton7, &QPushButton::clicked, this, &TEDITION_D10::cxButton7Click);
    connect(cxButton6, &QPushButton::clicked, this, &TEDITION_D10::cxButton6Click);
    connect(cxButton9, &QPushButton::clicked, this, &TEDITION_D10::cxButton9Click);
    addCancelControl(ANNULEE);
}

// The header is flushed before gridEnter so that its rules see the latest typing. The flag and the
// focus come after it in the same block: if gridEnter throws, the lines are not marked as entered.
void TEDITION_D10::linesEntered()
{
    guarded([&] {
        m_binder->flush();
        m_entry->gridEnter();
        setInLinesGrid(true);
        DETAILD10->focusColumn(QStringLiteral("ID_ARTICLE"));
    });
}

// The flag is cleared outside the guarded block, so it does not depend on gridExit getting to its
// end.
void TEDITION_D10::linesLeft()
{
    guarded([&] { m_entry->gridExit(); });
    setInLinesGrid(false);
    refreshFooter();
}

// Applies the rule of the column just left, and only while a line is being edited and the checks
// are on; merely browsing the grid recalculates nothing. Quantity and price share one rule, two
// other columns steer the cursor, and the rest only refresh the footer.
void TEDITION_D10::cellLeft(int column)
{
    if (!m_dm.ENTREES().isEditing() || checksOff())
        return;
    if (column == lineColumn(QStringLiteral("QUANTITE")) ||
        column == lineColumn(QStringLiteral("P_U_DEVISE_N"))) {
        // Tells the rule which of the two factors was left: true for the quantity, false for the
        // unit price.
        const bool quantity = column == lineColumn(QStringLiteral("QUANTITE"));
        guarded([&] { m_entry->priceOrQuantityLeft(quantity); });
    } else if (column == lineColumn(QStringLiteral("TAUX_DD"))) {
        // The computed columns between are skipped.
        QTimer::singleShot(0, this, [this] { DETAILD10->focusColumn(QStringLiteral("AUTRES_CHARGES")); });
    } else if (column == lineColumn(QStringLiteral("AUTRES_CHARGES"))) {
        QTimer::singleShot(0, this, [this] {
            // The line may have been posted or cancelled between the timer's start and this call,
            // so its state is tested again.
            if (!m_dm.ENTREES().isEditing())
                return;
            // The value may still be in an open cell editor; it has to reach the dataset before
            // chargesLeft reads the line.
            DETAILD10->commitOpenEditor();
            // Starts as false so that a failure inside the guarded block counts as an incomplete
            // line and returns the cursor to the article.
            bool complete = false;
            guarded([&] { complete = m_entry->chargesLeft(); });
            DETAILD10->focusColumn(complete ? QStringLiteral("ECART") : QStringLiteral("ID_ARTICLE"));
        });
    }
    refreshFooter();
}

// Sums every line again rather than adjusting the old totals, so it can be called at any time and
// as often as needed. With no open dataset or no lines all the figures are zero.
void TEDITION_D10::refreshFooter()
{
    const Dataset& l = m_dm.ENTREES();
    double quantity = 0;
    if (const data::Field* q = l.isActive() ? l.findField(QStringLiteral("QUANTITE")) : nullptr)
        for (int r = 0; r < l.recordCount(); ++r)
            quantity += l.valueAt(r, q->index()).toDouble();
    const QString mask = QStringLiteral("0,0.00");
    linesFooter->setText(
        QStringLiteral("QTE : %1    MNT $ : %2    FRET $ : %3    DOUANES : %4    TOTAL D.A. : %5"
                       "    EN STOCK : %6    ECART : %7")
            .arg(formatNumber(quantity, mask),
                 formatNumber(importLinesSum(l, "MNT_DEVISE"), QStringLiteral("#,0.000")),
                 formatNumber(importLinesSum(l, "FRET"), mask), formatNumber(importLinesSum(l, "DD"), mask),
                 formatNumber(importLinesSum(l, "VALEUR_DA"), mask),
                 formatNumber(importLinesSum(l, "VALEUR_STOCK"), mask),
                 formatNumber(importLinesSum(l, "ECART"), mask)));
}

bool TEDITION_D10::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the release of F1, so holding the key down does not open the screen repeatedly on
    // platforms that repeat only the press. Returning true stops the event here; everything else
    // goes on to the base form.
    if (watched == DETAILD10 && event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        cxButton6Click();
        return true;
    }
    return DocumentEntryForm::eventFilter(watched, event);
}

// ------------------------------------------------------------------ buttons

void TEDITION_D10::cxButton5Click()
{
    // The flush is part of the saving step, so the last box typed in is included even if it still
    // has the focus.
    const bool saved = closeOnSave([&] {
        m_binder->flush();
        return m_entry->save();
    });
    // After a refused save, a missing D10 date is the one case handled here by moving the cursor.
    // When the save succeeds the test stops at `saved` and the header is not read.
    if (!saved && m_dm.ENTET_ENTREES().field(QStringLiteral("DATE_D10")).isNull())
        sendFocus(DTD10);
    refreshFooter();
}

void TEDITION_D10::cxButton3Click()
{
    guarded([&] {
        m_binder->flush();
        m_entry->spreadCharges();
    });
    refreshFooter();
}

void TEDITION_D10::fact_jClick()
{
    // Opening the invoices window takes the focus from the current box, which would otherwise run
    // its exit rule; the checks are off for the whole stay. The boxes are reloaded afterwards,
    // whether or not the guarded part succeeded.
    withoutChecks([&] {
        guarded([&] {
            m_binder->flush();
            showImportFileInvoices(*this, m_ctx, AttachedInvoicesUse::Edit);
        });
    });
    m_binder->reload(true);
}

void TEDITION_D10::cxButton8Click()
{
    guarded([&] {
        m_binder->flush();
        m_entry->recost();
    });
}

void TEDITION_D10::ref_entree_btnClick()
{
    guarded([&] {
        m_binder->flush();
        m_entry->refreshLotReferences();
    });
}

void TEDITION_D10::cxButton7Click()
{
    showLineSerialNumbers(*this, m_ctx);
}

void TEDITION_D10::cxButton6Click()
{
    // Raw material for a file of the company's own use, goods for resale otherwise; imported either way.
    const int matiere = m_dm.ENTET_ENTREES().field(QStringLiteral("FONCTIONNEMENT")).asInt() == 1 ? 2 : 3;
    // The article list is passed by name, the same one the grid and the pickers use. If no article
    // is created, the focus and the current line stay as they were.
    if (!createLineArticle(*this, m_ctx, {matiere, 1}, kImportArticles))
        return;
    sendFocus(DETAILD10);
    DETAILD10->focusColumn(QStringLiteral("ID_ARTICLE"));
}

void TEDITION_D10::cxButton9Click()
{
    // The context can supply its own way of asking for the path; otherwise the standard save
    // dialog is shown. An empty path means the user gave up, and nothing is written.
    QString path = m_ctx.askExcelFile ? m_ctx.askExcelFile(this)
                                      : QFileDialog::getSaveFileName(this, QString(), QString(),
                                                                     QStringLiteral("Excel files (*.xlsx)"));
    if (path.isEmpty())
        return;
    // Only a name without an extension is completed: "lignes" becomes "lignes.xlsx", while
    // "lignes.v2" stays as typed because "v2" counts as its extension.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");
    guarded([&] {
        // Used only when the context brings no opener. It lives on the stack until exportGrid
        // returns, so the export must not keep the pointer.
        excel::SystemDesktopOpener system;
        widgets::exportGrid(*DETAILD10, path, m_ctx.opener ? m_ctx.opener : &system, &m_ui);
    });
}

void TEDITION_D10::printReception(const QString& layout)
{
    if (!m_ctx.reports)
        return;
    guarded([&] {
        m_binder->flush();
        // The print reads the stored file: what is typed is posted first, as it stands.
        m_entry->gridExit();
        Dataset& h = m_dm.ENTET_ENTREES();
        // The post stores the header for the print to read, and the edit right after it puts the
        // header back in the state the entry was in, so the user can go on typing. A header not
        // being edited has nothing pending and is left alone.
        if (h.isEditing()) {
            h.post();
            h.edit();
        }
        widgets::showDocumentPrint(m_ctx, h, purchaseDocumentPrint(m_dm, layout, m_ctx.archiveFolder), this);
    });
}

// The base form's hook for abandoning the document; the undoing itself is left to m_entry, which
// was told at construction whether the file is new.
void TEDITION_D10::cancelDocument()
{
    m_entry->cancel();
}

} // namespace vorta::purchases::ui
