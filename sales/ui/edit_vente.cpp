/*
 * Builds and runs the entry window of one sales document over datasets shared with the rest of the
 * program. The window holds the widgets, while SalesEntry, SaleLines and EntrySettlement hold the
 * rules; the handlers here mostly pass an event on to SalesEntry and act on its answer. Leaving a
 * checked header box asks for a check, whose result goes to followCheck. Storing or deleting a
 * line queues a new calculation of the header totals. "Valider" pushes pending typing into the
 * datasets before saving, while "Annuler", "Précédent" and "Suivant" share one cancel path.
 */
#include "sales/ui/edit_vente.h"

#include "core/db/database_error.h"
#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "masterdata/rights.h"
#include "sales/sales_common.h"
#include "sales/sales_kind.h"
#include "ui_common/enter_moves_focus.h"
#include "ui_common/lookup_box.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vorta::sales::ui {

using data::Dataset;
using widgets::DataBinder;
using widgets::LookupBox;

// The order matters: the rule objects exist before buildWindow connects handlers that call them,
// prepareForKind hides widgets that buildWindow made, and the dataset hooks come last, when there
// is a finished window to refresh.
TEDIT_VENTE::TEDIT_VENTE(const SalesScreenContext& context, const EntryRequest& request, QWidget* parent)
    : EntryForm(context, Rights::all(), parent), m_ctx(context), m_request(request)
{
    setObjectName(QStringLiteral("EDIT_VENTE"));
    setTag(request.kind);

    // FormCreate: the document's logic (savepoint, counter-sale set-up) before the boxes show it.
    EntryOptions options;
    options.kind = request.kind;
    options.inserted = request.inserted;
    options.portal = context.registerPortal;
    options.stockGuard = context.stockGuard;
    options.refModule = context.dmRef;
    options.lotList = request.lotList;
    options.schema = request.schema;
    // A payment mode editor supplied by the context wins; without one the counter payment mode
    // list opens through pick. Accounts and depots have no such override.
    options.editors.paymentModes =
        context.paymentModesEditor ? context.paymentModesEditor
                                   : std::function<void()>([this] { pick(MasterList::CounterPaymentModes); });
    options.editors.accounts = [this] { pick(MasterList::CounterAccounts); };
    options.editors.depots = [this] { pick(MasterList::CounterDepots); };
    m_entry = std::make_unique<SalesEntry>(m_dm, m_ui, *context.clock, context.login, options);
    m_lines = std::make_unique<SaleLines>(m_dm, m_ui, request.kind, context.stockGuard, context.dmRef);
    // The option is on only when the request brings a lot list.
    m_lines->clearRefusedQuantity(request.lotList != nullptr);
    m_settlement = std::make_unique<EntrySettlement>(
        m_dm, m_ui, *context.clock, context.rights, [this] { pick(MasterList::Accounts); },
        context.login.userName);

    buildWindow();
    prepareForKind();
    followLinesGrid(
        DETAIL_VENTE, [this] { cxGrid1Enter(); }, [this] { cxGrid1Exit(); });
    // The header's totals follow every line stored or deleted (the footer follows through the line
    // rules).
    Dataset& lines = m_dm.SORTIES();
    // The zero delay lets the dataset finish its post or delete before the header is touched;
    // calculating inside the event would work on a line still being stored. Quiet datasets, a
    // closed window and switched-off checks queue nothing. The timer belongs to this window, so a
    // queued refresh dies with it.
    auto follow = [this](Dataset& s) {
        if (!isClosed() && !checksOff() && !s.hasFlag(data::DatasetFlag::Quiet))
            QTimer::singleShot(0, this, &TEDIT_VENTE::refreshDocumentTotals);
    };
    // The returned handles are kept because the destructor needs them to unhook exactly these two
    // callbacks.
    m_linePosted = lines.afterPost.add(follow);
    m_lineDeleted = lines.afterDelete.add(follow);
}

// The lines dataset outlives the window and its callbacks capture this, so they must be removed
// here; otherwise the next line stored elsewhere would call into a destroyed object. Focus
// following stops first, before any widget disappears.
TEDIT_VENTE::~TEDIT_VENTE()
{
    stopFollowingFocus();
    m_dm.SORTIES().afterPost.remove(m_linePosted);
    m_dm.SORTIES().afterDelete.remove(m_lineDeleted);
    // The grids follow shared datasets: they go first.
    delete DETAIL_VENTE;
    // Deleting a child widget by hand takes it out of its parent's list, so the base destructor
    // does not delete the grids a second time.
    delete PIED_FACT;
}

// Returns false both when the context offers no list and when the list itself answers false. The
// pickers pass this result back to their box, while the editors given to SalesEntry ignore it.
bool TEDIT_VENTE::pick(MasterList list)
{
    return m_ctx.pickList && m_ctx.pickList(m_ctx, list, this);
}

// ------------------------------------------------------------------ window

void TEDIT_VENTE::buildWindow()
{
    const QString title = m_request.title.isEmpty() ? QString::fromUtf8(kDefaultEntryTitle) : m_request.title;
    setWindowTitle(title);
    // Fits a 1366 x 768 screen with its task bar.
    resize(1280, 700);
    data::Dataset& h = m_dm.ENTET_SORTIES();
    // One binder serves the whole window: the boxes made by the helpers below edit columns of the
    // current row of the header dataset, so moving that row changes what they show.
    m_binder = new DataBinder(h, m_ui, this);
    auto* main = new QVBoxLayout(this);

    Label1 = new QLabel(title, this);
    QFont titleFont = Label1->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    Label1->setFont(titleFont);
    main->addWidget(Label1);

    // Here column is the header field to fill, key the matching column of the list and display the
    // column the user reads. For DEPOT, the header's ID_MAGAZIN is matched with ID_MAG in the
    // depot list and the box shows MAGAZIN.
    auto lookup = [this](const char* name, const char* column, data::Dataset& list, const char* key,
                         const char* display) {
        auto* box = new LookupBox(*m_binder, QLatin1String(column), list, QLatin1String(key),
                                  QLatin1String(display), this);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    auto line = [this](const char* name, const char* column) {
        auto* box = m_binder->lineEdit(QLatin1String(column), this);
        box->setObjectName(QLatin1String(name));
        return box;
    };

    auto* header = new QGridLayout;
    int row = 0;
    numLabel = new QLabel(m_request.numberLabel.isEmpty() ? QString::fromUtf8(kDefaultNumberLabel)
                                                          : m_request.numberLabel,
                          this);
    NUM_FACT = line("NUM_FACT", "NUM_PIECE");
    date_fact = line("date_fact", "DATE_PIECE");
    data::Dataset& clients = m_dm.CLIENTS();
    // The code box and the name box edit the same ID_CLIENT, so choosing in either one sets the
    // customer for both. The recipient pair further down works the same way on ID_CLIENT_DEST.
    CODE_CLIENT = lookup("CODE_CLIENT", "ID_CLIENT", clients, "ID_CLIENT", "CODE");
    CLIENT = lookup("CLIENT", "ID_CLIENT", clients, "ID_CLIENT", "DENOMINATION");
    DEPOT = lookup("DEPOT", "ID_MAGAZIN", m_dm.MAGAZINS(), "ID_MAG", "MAGAZIN");
    REGLEMENT = lookup("REGLEMENT", "ID_REGLEMENT", m_dm.ds("REGLEMENTS"), "ID_REGLEMENT", "LIBELLE");
    echeance = line("echeance", "DATE_ECHEANCE");
    CLIENT->setMinimumWidth(280);
    header->addWidget(numLabel, row, 0);
    header->addWidget(NUM_FACT, row, 1);
    header->addWidget(new QLabel(QStringLiteral("Date"), this), row, 2);
    header->addWidget(date_fact, row, 3);
    header->addWidget(new QLabel(QStringLiteral("Client"), this), row, 4);
    header->addWidget(CODE_CLIENT, row, 5);
    header->addWidget(CLIENT, row, 6, 1, 3);
    ++row;
    header->addWidget(new QLabel(QStringLiteral("Dépôt"), this), row, 0);
    header->addWidget(DEPOT, row, 1);
    auto* reglementLabel = new QLabel(QStringLiteral("Règlement"), this);
    reglementLabel->setObjectName(QStringLiteral("LabelREGLEMENT"));
    header->addWidget(reglementLabel, row, 2);
    header->addWidget(REGLEMENT, row, 3);
    auto* echeanceLabel = new QLabel(QStringLiteral("Echéance"), this);
    echeanceLabel->setObjectName(QStringLiteral("Label13"));
    header->addWidget(echeanceLabel, row, 4);
    header->addWidget(echeance, row, 5);
    CLIENT_DEST_CODE = lookup("CLIENT_DEST_CODE", "ID_CLIENT_DEST", clients, "ID_CLIENT", "CODE");
    CLIENT_DEST_NAME = lookup("CLIENT_DEST_NAME", "ID_CLIENT_DEST", clients, "ID_CLIENT", "DENOMINATION");
    header->addWidget(new QLabel(QStringLiteral("Destinataire"), this), row, 6);
    header->addWidget(CLIENT_DEST_CODE, row, 7);
    header->addWidget(CLIENT_DEST_NAME, row, 8);
    ++row;
    // The caption goes in col and the widget in col + 1, on the current row: row is captured by
    // reference, so each ++row moves the following calls down. "Code T.L.S." at 6 takes columns 6
    // and 7, which is why LIB_TAP is placed by hand in 8.
    auto add = [&](const QString& caption, QWidget* w, int col, const char* labelName = nullptr) {
        auto* l = new QLabel(caption, this);
        if (labelName)
            l->setObjectName(QLatin1String(labelName));
        header->addWidget(l, row, col);
        header->addWidget(w, row, col + 1);
    };
    CHAUFFEUR = lookup("CHAUFFEUR", "ID_CHAUF1", m_dm.ds("CHAUFFEURS"), "ID_CHAUFFEUR", "NOM");
    MATRICULE = lookup("MATRICULE", "ID_CAMION", m_dm.ds("CAMIONS"), "ID_CAMION", "MATRICULE");
    DESTINATIONS =
        lookup("DESTINATIONS", "ID_DESTINATION", m_dm.ds("DESTINATION"), "ID_DESTINATION", "ARRIVE");
    // These label names are not decoration: prepareForKind finds the captions by them, so renaming
    // one here leaves its caption visible beside a hidden box.
    add(QStringLiteral("Chauffeur"), CHAUFFEUR, 0, "Label14");
    add(QStringLiteral("Matricule"), MATRICULE, 2, "Label15");
    add(QStringLiteral("Destination"), DESTINATIONS, 4, "Label19");
    CODE_TAP = lookup("CODE_TAP", "ID_CODE_TLS", m_dm.ds("CODE_TLS"), "ID_TLS", "CODE");
    LIB_TAP = lookup("LIB_TAP", "ID_CODE_TLS", m_dm.ds("CODE_TLS"), "ID_TLS", "LIBELLE");
    add(QStringLiteral("Code T.L.S."), CODE_TAP, 6, "Label24");
    header->addWidget(LIB_TAP, row, 8);
    ++row;
    add(QStringLiteral("N° B.C."), line("num_bc", "NUM_BC"), 0, "LabelNUM_BC");
    add(QStringLiteral("Date B.C."), line("date_bc", "DATE_BC"), 2);
    add(QStringLiteral("N° Contrat"), line("NUM_CONTRAT", "NUM_CONTRAT"), 4);
    add(QStringLiteral("Date contrat"), line("DATE_CONTRAT", "DATE_CONTRAT"), 6);
    ++row;
    add(QStringLiteral("Objet"), line("OBJET", "OBJET"), 0);
    add(QStringLiteral("Représentant"), line("REPRESENTANT", "REPRESENTANT"), 2);
    REF_FRANCHISE = line("REF_FRANCHISE", "REF_FRANCHISE");
    add(QStringLiteral("Réf. franchise"), REF_FRANCHISE, 4, "Label25");
    add(QStringLiteral("Registre"), line("REGISTRE", "RC_RAISON_SOCIALE"), 6);
    main->addLayout(header);

    auto* checks = new QHBoxLayout;
    // Each call also appends the box to the row, so the order of the calls is the order on screen.
    auto check = [&](const char* name, const char* column, const QString& caption) {
        auto* c = m_binder->checkBox(QLatin1String(column), caption, 1, 0, this);
        c->setObjectName(QLatin1String(name));
        checks->addWidget(c);
        return c;
    };
    DETTE = check("DETTE", "AJOUTER_CREANCE", QStringLiteral("Gérer la creance"));
    STOCKER = check("STOCKER", "DESTOCKER", QStringLiteral("Destocker les produits"));
    Gros = check("Gros", "REFACTION", QStringLiteral("Gros"));
    franchise = check("franchise", "IS_FRANCHISE", QStringLiteral("Franchise"));
    reglee = check("reglee", "REGLEE", QStringLiteral("Réglée"));
    cession = check("cession", "CESSION", QStringLiteral("Cession"));
    fp = check("fp", "F_POSE", QStringLiteral("Fourniture et pose"));
    cxDBCheckBox3 = check("cxDBCheckBox3", "CLASSE", QStringLiteral("Facture classée"));
    checks->addStretch();
    main->addLayout(checks);

    // This must come before the layouts below, which place the lines grid, PIED_FACT and its
    // footer.
    buildLinesGrid();
    main->addWidget(DETAIL_VENTE, 1);

    // Below the lines, side by side: the totals per VAT rate, the document's totals in two columns
    // and the observations; the lines grid takes whatever height is left.
    auto* bottom = new QHBoxLayout;
    auto* footerBox = new QVBoxLayout;
    footerBox->addWidget(PIED_FACT);
    footerBox->addWidget(PIED_FACTFooter);
    bottom->addLayout(footerBox, 3);
    auto* totals = new QGridLayout;
    // Pairs of header column and caption. These amounts are shown in labels and cannot be typed;
    // the discount rate, the discount and the amount received come after them as edit boxes.
    const QList<QPair<QString, QString>> shown{
        {"TOTAL_TTC", "Total T.T.C."}, {"AUTRES_TAXES", "Autres taxes"}, {"TIMBRE", "Timbre"},
        {"FRANCHISE", "Franchise"},    {"TOTAL_FACTURE", "Net à payer"}, {"ECART", "Ecart"},
        {"SOLDE_ANT", "Ancien solde"}};
    const int totalRows = 5;
    int r = 0;
    // Fills downwards, five rows per pair of columns. TOTAL_TTC is r = 0, so row 0, column 0;
    // ECART is r = 5, so row 0, column 2; TX_REM is r = 7, so row 2, column 2. The ten values fill
    // two pairs exactly, and an eleventh would start a third at column 4.
    auto addTotal = [&](const QString& caption, QWidget* value) {
        const int col = (r / totalRows) * 2;
        totals->addWidget(new QLabel(caption, this), r % totalRows, col);
        totals->addWidget(value, r % totalRows, col + 1);
        ++r;
    };
    for (const auto& [column, caption] : shown) {
        QLabel* value = moneyLabel(h, column, column, 110);
        value->setFrameShape(QFrame::StyledPanel);
        m_totals.insert(column, value);
        addTotal(caption, value);
    }
    TX_REM = line("TX_REM", "TAUX_REMISE");
    REMISE = line("REMISE", "REMISE");
    addTotal(QStringLiteral("Taux remise"), TX_REM);
    addTotal(QStringLiteral("Remise"), REMISE);
    ENCAISSE = line("ENCAISSE", "ENCAISSE");
    addTotal(QStringLiteral("Encaissé"), ENCAISSE);
    bottom->addLayout(totals, 2);
    auto* memoBox = new QVBoxLayout;
    auto* obsLabel = new QLabel(QStringLiteral("Observations"), this);
    obsLabel->setObjectName(QStringLiteral("LabelOBS"));
    memoBox->addWidget(obsLabel);
    cxDBMemo1 = m_binder->memo(QStringLiteral("OBS"), this);
    cxDBMemo1->setObjectName(QStringLiteral("cxDBMemo1"));
    cxDBMemo1->setMaximumHeight(120);
    memoBox->addWidget(cxDBMemo1);
    bottom->addLayout(memoBox, 1);
    main->addLayout(bottom);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const QString& caption) {
        QPushButton* b = widgets::namedButton(name, caption, this);
        buttons->addWidget(b);
        return b;
    };
    cxButton4 = button("cxButton4", QStringLiteral("Nouv. Produit"));
    cxButton3 = button("cxButton3", QStringLiteral("Liste des produits"));
    cxButton7 = button("cxButton7", QStringLiteral("numéros de séries"));
    cxButton9 = button("cxButton9", QStringLiteral("Transport"));
    cxButton13 = button("cxButton13", QStringLiteral("Produits/client"));
    cxButton1 = button("cxButton1", QStringLiteral("Entête Facture"));
    cxButton8 = button("cxButton8", QStringLiteral("Infos"));
    // Called at this point so that the settlement buttons land after "Infos" and before the
    // stretch that pushes the navigation and save buttons to the right.
    buildSettlement(buttons);
    buttons->addStretch();
    precedent = button("precedent", QStringLiteral("Précédent"));
    suivant = button("suivant", QStringLiteral("Suivant"));
    // A new document has no place in the list yet.
    precedent->setEnabled(!m_request.inserted);
    suivant->setEnabled(!m_request.inserted);
    valider = button("valider", QStringLiteral("Valider"));
    annuler = button("annuler", QStringLiteral("Annuler"));
    // The enabled state carries meaning beyond the click: cannotCancel reads a disabled "Annuler"
    // on a new document as a sign that it has been settled. Do not disable it for another reason.
    annuler->setEnabled(m_request.inserted);
    main->addLayout(buttons);

    connect(valider, &QPushButton::clicked, this, &TEDIT_VENTE::validerClick);
    connect(annuler, &QPushButton::clicked, this, &TEDIT_VENTE::annulerClick);
    connect(precedent, &QPushButton::clicked, this, &TEDIT_VENTE::precedentClick);
    connect(suivant, &QPushButton::clicked, this, &TEDIT_VENTE::suivantClick);
    connect(cxButton4, &QPushButton::clicked, this, &TEDIT_VENTE::cxButton4Click);
    connect(cxButton3, &QPushButton::clicked, this, &TEDIT_VENTE::cxButton3Click);
    connect(cxButton7, &QPushButton::clicked, this, &TEDIT_VENTE::cxButton7Click);
    connect(cxButton9, &QPushButton::clicked, this, &TEDIT_VENTE::cxButton9Click);
    connect(cxButton13, &QPushButton::clicked, this, &TEDIT_VENTE::cxButton13Click);
    connect(cxButton1, &QPushButton::clicked, this, &TEDIT_VENTE::cxButton1Click);
    connect(cxButton8, &QPushButton::clicked, this, &TEDIT_VENTE::cxButton8Click);
    connect(franchise, &QCheckBox::clicked, this, &TEDIT_VENTE::franchiseClick);

    // "+" opens the master list behind each box, each behind its own right where it has one.
    CLIENT->setPicker([this] { return pick(MasterList::Customers); });
    for (LookupBox* b : {CODE_CLIENT, CLIENT_DEST_CODE, CLIENT_DEST_NAME})
        b->setPicker([this] { return pick(MasterList::Customers); });
    DEPOT->setPicker([this] { return pick(MasterList::Depots); });
    // CLIENTS also feeds the customer boxes of this window, so the supplier list is only borrowed.
    // The parameter takes effect when the dataset is opened, hence the close, set and open on both
    // sides; the answer of pick is held until the customers are back.
    MATRICULE->setPicker([this] {
        // The trucks' owners are suppliers (the transporters); the customers come back afterwards.
        data::Dataset& c = m_dm.CLIENTS();
        c.close();
        c.setParam(QStringLiteral("C"), 0);
        c.open();
        const bool shown = pick(MasterList::Trucks);
        c.close();
        c.setParam(QStringLiteral("C"), 1);
        c.open();
        return shown;
    });
    CHAUFFEUR->setPicker([this] { return pick(MasterList::Drivers); });
    DESTINATIONS->setPicker([this] { return pick(MasterList::Destinations); });

    // The checks of the header boxes, as the user leaves them (or enters them).
    watchBox(NUM_FACT, {}, [this] { NUM_FACTExit(); });
    // The selection is delayed until the box has finished its own handling of the focus, which
    // could otherwise replace it.
    watchBox(
        date_fact, [this] { QTimer::singleShot(0, this, &TEDIT_VENTE::DATE_FACTEnter); },
        [this] { DATE_FACTExit(); });
    watchBox(CLIENT, {}, [this] { CLIENTExit(); });
    watchBox(CODE_CLIENT, {}, [this] { CLIENTExit(); });
    watchBox(
        DEPOT, [this] { DEPOTEnter(); }, [this] { DEPOTExit(); });
    watchBox(MATRICULE, {}, [this] { MATRICULEExit(); });
    watchBox(CHAUFFEUR, {}, [this] { CHAUFFEURExit(); });
    watchBox(DESTINATIONS, {}, [this] { DESTINATIONSExit(); });
    for (QWidget* w : {static_cast<QWidget*>(CLIENT_DEST_CODE), static_cast<QWidget*>(CLIENT_DEST_NAME),
                       static_cast<QWidget*>(cxDBMemo1)})
        watchBox(w);
    // The number's check needs a depot: the user may go and choose it first. The customer's name
    // and code are one choice.
    letReach(NUM_FACT, {DEPOT});
    letReach(CLIENT, {CODE_CLIENT});
    letReach(CODE_CLIENT, {CLIENT});
    // The checks answer with an EntryField and know nothing of widgets; these pairs tell the form
    // which box each answer refers to.
    bindField(documents::EntryField::Number, NUM_FACT);
    bindField(documents::EntryField::Date, date_fact);
    bindField(documents::EntryField::Customer, CLIENT);
    bindField(documents::EntryField::CustomerCode, CODE_CLIENT);
    bindField(documents::EntryField::Depot, DEPOT);
    bindField(documents::EntryField::PaymentMode, REGLEMENT);
    bindField(documents::EntryField::Lines, DETAIL_VENTE);
    // The three buttons whose handlers end in cancelEntry are declared as cancel controls.
    addCancelControl(annuler);
    addCancelControl(precedent);
    addCancelControl(suivant);
    followChanges(h);
    followChanges(m_dm.SORTIES());
    // Enter in the discount rate goes to the discount, then to "Valider".
    routeEnter(TX_REM, REMISE);
    routeEnter(REMISE, valider);

    // The amounts are shown again when a header value changes, when another row becomes current
    // and when the dataset is reset. The direct call afterwards gives the first display, since no
    // signal may have come yet.
    connect(&h, &data::Dataset::rowChanged, this, [this] { refreshTotals(); });
    connect(&h, &data::Dataset::currentChanged, this, [this] { refreshTotals(); });
    connect(&h, &data::Dataset::resetDone, this, [this] { refreshTotals(); });
    refreshTotals();
}

// Takes a header column such as NUM_PIECE, not a widget name such as NUM_FACT.
QWidget* TEDIT_VENTE::box(const QString& column) const
{
    return m_binder->editor(column);
}

// Only displays what the header already holds; refreshDocumentTotals is the one that calculates.
void TEDIT_VENTE::refreshTotals()
{
    showMoneyLabels();
}

// Runs from a timer, so the state seen when it was queued may be gone: the window may have closed,
// the header lost its row or the lines been closed. It therefore tests again before calculating.
void TEDIT_VENTE::refreshDocumentTotals()
{
    Dataset& h = m_dm.ENTET_SORTIES();
    Dataset& s = m_dm.SORTIES();
    if (isClosed() || !detail::hasCurrentRow(h) || !s.isActive())
        return;
    guarded([&] {
        // The totals are written into header fields, which needs edit mode. The row is not posted
        // here, so the new totals stay pending with the user's other header changes.
        if (!h.isEditing())
            h.edit();
        m_entry->saver().headerTotals();
    });
}

// Adjusts the window to facts known from the request alone. What depends on rights or settings
// waits for FormShow, when SalesEntry supplies it.
void TEDIT_VENTE::prepareForKind()
{
    const int k = m_request.kind;
    if (k == 10) {
        // A pick-up note neither takes stock nor adds to the receivable: its boxes for that go.
        for (QWidget* w : std::initializer_list<QWidget*>{DETTE, STOCKER, cession, Gros, fp, franchise,
                                                          echeance, REF_FRANCHISE, CHAUFFEUR, MATRICULE,
                                                          DESTINATIONS, CODE_TAP, LIB_TAP, cxButton7})
            w->hide();
        // The captions of the hidden text and lookup boxes, for example Label13 for the due date.
        // The check boxes carry their own text and need no entry here.
        for (const char* label : {"Label13", "Label14", "Label15", "Label19", "Label24", "Label25"})
            if (auto* l = findChild<QLabel*>(QLatin1String(label)))
                l->hide();
    }
    if (k == 3)
        reglee->hide();
    DETAIL_VENTE->setColumnHidden(lineColumn(QStringLiteral("CR_U")), !m_request.costColumnShown);
    // The depot can be chosen in its box only while the document is new.
    if (!m_request.inserted)
        DEPOT->setEnabled(false);
}

// ------------------------------------------------------------------ show and close

void TEDIT_VENTE::FormShow()
{
    // SalesEntry prepares the document first, and its answer decides which line columns are
    // visible or editable. The boxes reload afterwards, so they show the values that this
    // preparation left.
    guarded([&] {
        const EntryDisplay display = m_entry->show();
        m_pricesEditable = display.pricesEditable;
        // Without right 42 ("Modifier prix de ventes") the prices are shown, not typed.
        if (!display.pricesEditable)
            for (const QString& c : SaleLines::priceColumns())
                DETAIL_VENTE->columnsModel()->setColumnEditable(c, false);
        DETAIL_VENTE->setColumnHidden(lineColumn(QStringLiteral("QUANTITE_PALETTES")), !display.pallets);
        DETAIL_VENTE->setColumnHidden(lineColumn(QStringLiteral("QUANTITE_CONDITIONNE")), !display.pallets);
        DETAIL_VENTE->setColumnHidden(lineColumn(QStringLiteral("DISTANCE")), !display.distance);
        DETAIL_VENTE->setColumnHidden(lineColumn(QStringLiteral("ID_QUALITE")), !display.quality);
        m_binder->reload(true);
        refreshTotals();
        // Delayed so that the grid takes the focus after the window has finished showing, not
        // before.
        if (m_request.kind == 3)
            QTimer::singleShot(0, this, [this] { DETAIL_VENTE->setFocus(Qt::OtherFocusReason); });
    });
}

void TEDIT_VENTE::closeEntry()
{
    m_entry->close();
}

// ------------------------------------------------------------------ header boxes

void TEDIT_VENTE::DATE_FACTEnter()
{
    // Selects the first two characters, so typing replaces them and leaves the rest of the date in
    // place.
    date_fact->setSelection(0, 2);
}

bool TEDIT_VENTE::DATE_FACTExit()
{
    // The check starts as a refusal naming this box. If dateExit fails before answering,
    // followCheck receives that refusal rather than a pass; the number and customer exits use the
    // same pattern.
    documents::CheckResult check{false, documents::EntryField::Date};
    guarded([&] { check = m_entry->dateExit(); });
    return followCheck(check);
}

bool TEDIT_VENTE::NUM_FACTExit()
{
    documents::CheckResult check{false, documents::EntryField::Number};
    guarded([&] { check = m_entry->numberExit(); });
    return followCheck(check);
}

// Serves both the name box and the code box, since they edit one field. The starting refusal names
// the Customer field even when the user was leaving the code.
bool TEDIT_VENTE::CLIENTExit()
{
    documents::CheckResult check{false, documents::EntryField::Customer};
    guarded([&] { check = m_entry->customerExit(); });
    return followCheck(check);
}

void TEDIT_VENTE::DEPOTEnter()
{
    guarded([&] { m_entry->depotEnter(); });
}

bool TEDIT_VENTE::DEPOTExit()
{
    // Unlike the other exits, the starting refusal names no field, so a failed check does not
    // point to a box.
    documents::CheckResult check{false, documents::EntryField::None};
    guarded([&] { check = m_entry->depotExit(); });
    return followCheck(check);
}

// Passes the text shown in the box, not the truck's key. There is no check result to follow, so
// this exit cannot refuse; the driver and destination exits work alike.
void TEDIT_VENTE::MATRICULEExit()
{
    guarded([&] { m_entry->truckExit(MATRICULE->currentText()); });
}

void TEDIT_VENTE::CHAUFFEURExit()
{
    guarded([&] { m_entry->driverExit(CHAUFFEUR->currentText()); });
}

void TEDIT_VENTE::DESTINATIONSExit()
{
    guarded([&] { m_entry->destinationExit(DESTINATIONS->currentText()); });
}

// Connected to clicked, which Qt emits for the user's action but not when code sets the box, so
// loading a document does not run this rule. The box already has its new state at this point.
void TEDIT_VENTE::franchiseClick()
{
    guarded([&] { m_entry->franchiseClicked(franchise->isChecked()); });
}

// ------------------------------------------------------------------ cancel and save

void TEDIT_VENTE::annulerClick()
{
    cancelEntry();
}

// An empty answer means nothing here forbids cancelling. An existing document gets that answer
// even though its "Annuler" is disabled, because the test requires a new one.
QString TEDIT_VENTE::cannotCancel() const
{
    // "Règlement" numbered the new document and stored its payment: giving it up would delete the
    // document and leave the payment behind.
    if (m_request.inserted && !annuler->isEnabled())
        return QString::fromUtf8(kSettledCannotCancel);
    return {};
}

void TEDIT_VENTE::precedentClick()
{
    leaveFor(-1);
}

void TEDIT_VENTE::suivantClick()
{
    leaveFor(1);
}

void TEDIT_VENTE::leaveFor(int move)
{
    // Set before cancelling, because cancelEntry may close the screen and the direction must be in
    // place by then: -1 for the previous document, 1 for the next. If the screen stays, 0 clears
    // it so that a later close does not carry an old move.
    m_move = move;
    cancelEntry();
    // The user kept the changes: the screen stays on this document.
    if (!isClosed())
        m_move = 0;
}

void TEDIT_VENTE::cancelDocument()
{
    // The open cell editor is dropped first, so its half-typed text cannot be written to a line
    // while the document is being cancelled.
    discardOpenEditor();
    m_entry->cancel();
}

void TEDIT_VENTE::validerClick()
{
    // The save works on the datasets, so text still in an editor would be missed without these two
    // steps before it. The result of save decides whether closeOnSave closes the window.
    if (closeOnSave([&] {
            // A cell being typed in and the boxes' pending texts go into their fields first.
            commitOpenEditor();
            m_binder->flush();
            return m_entry->save();
        }))
        return;
    // Reached only when the window stays open. If the document has no lines, the focus goes to the
    // grid where they are typed; otherwise it is left where the failed save put it.
    data::Dataset& s = m_dm.SORTIES();
    if (!s.isActive() || s.isEmpty())
        sendFocus(DETAIL_VENTE);
}

} // namespace vorta::sales::ui
