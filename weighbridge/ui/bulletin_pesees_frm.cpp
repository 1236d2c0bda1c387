/*
 * Runs the weighbridge ticket window: a filtered list of weighings for a period, with the entry
 * boxes of one ticket and the scale below it. Weights come from the scale, from typing, from the
 * chosen truck or from a stored ticket, and end in m_tare and m_gross, which give the net.
 * "Valider" gathers the entry for TicketRegister, then clears it and reloads the list. The flags
 * m_editing, m_adding, m_tareWeighed and m_grossWeighed decide which buttons are open, so
 * UpdateTicketButtons has to follow a change to them. A tare written to a truck meanwhile is held
 * in m_tares until the ticket is saved or given up.
 */
#include "weighbridge/ui/bulletin_pesees_frm.h"

#include "core/dataset/dataset.h"
#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "core/report/ui/printing.h"
#include "documents/document_data.h"
#include "documents/document_schema.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/filter_row.h"
#include "ui_common/list_footer.h"
#include "ui_common/lookup_box.h"
#include "ui_common/show_print.h"
#include "weighbridge/quarry_arithmetic.h"
#include "weighbridge/scale_reading.h"
#include "weighbridge/ticket_print.h"
#include "weighbridge/ticket_transfer.h"
#include "weighbridge/tickets.h"
#include "weighbridge/ui/com_setup_vrk.h"
#include "weighbridge/ui/weighbridge_boxes.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace vorta::weighbridge::ui {

using namespace ticket_texts;

// The order matters: the widgets must exist before dates and lists go into them, the period must
// be set before reloadList reads it, and the scale controls need the panel and buttons that
// buildWindow made.
TBULLETIN_PESEES_FRM::TBULLETIN_PESEES_FRM(const WeighbridgeScreenContext& context, const QDate& du,
                                           const QDate& au, QWidget* parent)
    : Screen(context, {}, parent), m_ctx(context)
{
    setObjectName(QStringLiteral("TBULLETIN_PESEES_FRM"));
    setWindowTitle(QStringLiteral("Bulletin de pesées"));
    buildWindow();
    // setDate does not emit editingFinished, so setting the two dates loads nothing yet; the
    // reloadList further down opens the list once for the whole period.
    DU->setDate(du);
    AU->setDate(au);
    db::Transaction& tr = m_dm.TR_VORTA;
    fillKeyBox(matricule, tr, QStringLiteral("select ID_CAMION, MATRICULE from CAMION order by MATRICULE"));
    fillKeyBox(produit, tr, QStringLiteral("select ID_ART, DESIGNATION from ARTICLES order by DESIGNATION"));
    fillKeyBox(chauffeur, tr, QStringLiteral("select ID_CHAUFFEUR, NOM from CHAUFFEURS order by NOM"));
    // Only parties that at least one truck names in ID_FOURNISSEUR are offered as carriers;
    // distinct keeps a carrier with several trucks from appearing several times.
    fillKeyBox(Transporteur, tr,
               QStringLiteral("select distinct C.ID_CLIENT, C.DENOMINATION from CLIENTS C join CAMION T on "
                              "T.ID_FOURNISSEUR = C.ID_CLIENT order by 2"));
    // Called by hand because the check box starts unchecked and has emitted no toggled signal;
    // without it the party and destination boxes would stay empty until the user ticked it.
    ToggleMouvementClick();
    ResetTicketEntry();
    reloadList();
    m_scale = new ScaleControls(m_ctx, indicateur_panel, connect_btn, Configurerbtn, modalRunner(), this);
    m_scale->start();
    UpdateTicketButtons();
}

// The polling stops here while the members are still whole; Qt deletes child objects only later,
// in the base class destructor.
TBULLETIN_PESEES_FRM::~TBULLETIN_PESEES_FRM()
{
    stopScale();
}

// Creates the widgets, lays them out and connects them. It runs once, before anything else in the
// constructor touches a box, and the handlers it connects read members such as m_scale only when
// they fire.
void TBULLETIN_PESEES_FRM::buildWindow()
{
    auto* top = new QVBoxLayout(this);
    auto* period = new QHBoxLayout;
    DU = new QDateEdit(this);
    DU->setObjectName(QStringLiteral("DU"));
    AU = new QDateEdit(this);
    AU->setObjectName(QStringLiteral("AU"));
    for (QDateEdit* d : {DU, AU}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // editingFinished comes on Enter or when the box loses focus, so the list is not queried
        // again for each digit of a date being typed.
        connect(d, &QDateEdit::editingFinished, this, &TBULLETIN_PESEES_FRM::reloadList);
    }
    period->addWidget(new QLabel(QStringLiteral("Du"), this));
    period->addWidget(DU);
    period->addWidget(new QLabel(QStringLiteral("Au"), this));
    period->addWidget(AU);
    period->addStretch(1);
    ToggleMouvement = new QCheckBox(QStringLiteral("Achats"), this);
    ToggleMouvement->setObjectName(QStringLiteral("ToggleMouvement"));
    ToggleMouvement->setToolTip(QStringLiteral("Décoché : Ventes (clients) ; coché : Achats (fournisseurs)"));
    period->addWidget(ToggleMouvement);
    top->addLayout(period);

    // The grid needs a dataset to be built on, so the list is opened on today alone; the
    // constructor reopens it on the real period through reloadList.
    data::Dataset& list = openTicketList(m_dm, m_ctx.clock->today(), m_ctx.clock->today());
    BULLETIN_PESEE = new widgets::DatasetGrid(list, m_ui, this);
    BULLETIN_PESEE->setObjectName(QStringLiteral("BULLETIN_PESEE"));
    using widgets::GridColumn;
    BULLETIN_PESEE->setColumns(
        {GridColumn::state(QStringLiteral("IS_TRANSERED"), QStringLiteral("TRANS"), QStringLiteral("Oui"),
                           QStringLiteral("Non")),
         GridColumn::state(ticketSchema().locked, QStringLiteral("VER."), QStringLiteral("Verouillé"),
                           QString()),
         GridColumn::state(QStringLiteral("IS_AUTO"), QStringLiteral("AUTO"), QStringLiteral("A"),
                           QStringLiteral("M")),
         GridColumn::state(QStringLiteral("ACHAT_VENTE"), QStringLiteral("E/S"), QStringLiteral("V"),
                           QStringLiteral("A")),
         GridColumn::plain(QStringLiteral("NUM_BUL"), QStringLiteral("NUM")),
         GridColumn::plain(QStringLiteral("DATE_BUL"), QStringLiteral("DATE")),
         GridColumn::plain(QStringLiteral("MATRICULE"), QStringLiteral("MATRICULE")),
         GridColumn::plain(QStringLiteral("NOM"), QStringLiteral("CHAUFFEUR")),
         GridColumn::plain(QStringLiteral("DEPRAT"), QStringLiteral("DESTINATION")),
         GridColumn::plain(QStringLiteral("DENOMINATION"), QStringLiteral("CLIENTS/FOURNISSEURS")),
         GridColumn::plain(QStringLiteral("DESIGNATION"), QStringLiteral("PRODUITS")),
         GridColumn::plain(QStringLiteral("BRUTE"), QStringLiteral("BRUTE")),
         GridColumn::plain(QStringLiteral("TARE"), QStringLiteral("TARE")),
         GridColumn::plain(QStringLiteral("NET"), QStringLiteral("NET"))});
    BULLETIN_PESEE->setReadOnly(true);
    BULLETIN_PESEE->setSelectionBehavior(QAbstractItemView::SelectRows);
    BULLETIN_PESEE->setSelectionMode(QAbstractItemView::SingleSelection);
    BULLETIN_PESEE->verticalHeader()->hide();
    BULLETIN_PESEE->horizontalHeader()->setStretchLastSection(true);
    connect(BULLETIN_PESEE, &QTableView::doubleClicked, this, &TBULLETIN_PESEES_FRM::listDoubleClicked);
    // "Cherchez...": each box's text a condition on its column, the typed value a parameter.
    filtre = new widgets::FilterRow(*BULLETIN_PESEE, m_ui, this);
    filtre->setObjectName(QStringLiteral("filtre"));
    // The conditions are put on the dataset first and the list reopened after, so that the rows,
    // the current ticket and the footer totals all follow the same filter.
    filtre->onChange = [this](const std::vector<data::FilterCondition>& conditions) {
        guarded([&] {
            m_dm.ds(QLatin1String(kTicketList)).applyFilter(QLatin1String(kTicketFilterSlot), conditions);
        });
        reloadList();
    };
    top->addWidget(filtre);
    top->addWidget(BULLETIN_PESEE, 1);
    footer = new QLabel(this);
    footer->setObjectName(QStringLiteral("footer"));
    footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(footer);

    auto* entry = new QHBoxLayout;
    top->addLayout(entry);
    auto* boxes = new QGridLayout;
    entry->addLayout(boxes, 3);
    matricule = makeLookupBox(this, "matricule");
    client = makeLookupBox(this, "client");
    produit = makeLookupBox(this, "produit");
    chauffeur = makeLookupBox(this, "chauffeur");
    destination = makeLookupBox(this, "destination");
    Transporteur = makeLookupBox(this, "Transporteur");
    poids_tare = makeNumberBox(this, "poids_tare", true);
    poids_brute = makeNumberBox(this, "poids_brute", true);
    poids_net = makeNumberBox(this, "poids_net", true);
    date_tare = new QDateEdit(this);
    date_tare->setObjectName(QStringLiteral("date_tare"));
    date_tare->setReadOnly(true);
    date_tare->setDisplayFormat(QStringLiteral("dd/MM/yyyy hh:mm"));
    p_u = makeNumberBox(this, "p_u");
    pu_tr = makeNumberBox(this, "pu_tr");
    mnt_forfait = new QCheckBox(QStringLiteral("Montant forfait"), this);
    mnt_forfait->setObjectName(QStringLiteral("mnt_forfait"));
    Tr_forfait = new QCheckBox(QStringLiteral("Transport forfait"), this);
    Tr_forfait->setObjectName(QStringLiteral("Tr_forfait"));
    int row = 0;
    // row is captured by reference, so each ++row between the calls moves the next pair down a
    // line. The label goes in the given column and its box in the one after: column 2 puts the
    // label in 2 and the box in 3.
    auto add = [&](const QString& label, QWidget* w, int column) {
        boxes->addWidget(new QLabel(label, this), row, column);
        boxes->addWidget(w, row, column + 1);
    };
    add(QStringLiteral("Matricule"), matricule, 0);
    add(QStringLiteral("Tiers"), client, 2);
    ++row;
    add(QStringLiteral("Produit"), produit, 0);
    add(QStringLiteral("Chauffeur"), chauffeur, 2);
    ++row;
    add(QStringLiteral("Destination"), destination, 0);
    add(QStringLiteral("Transporteur"), Transporteur, 2);
    ++row;
    add(QStringLiteral("Tare"), poids_tare, 0);
    add(QStringLiteral("Date tare"), date_tare, 2);
    ++row;
    add(QStringLiteral("Brute"), poids_brute, 0);
    add(QStringLiteral("Net"), poids_net, 2);
    ++row;
    add(QStringLiteral("Prix.U."), p_u, 0);
    boxes->addWidget(mnt_forfait, row, 2, 1, 2);
    ++row;
    add(QStringLiteral("P.U. transport"), pu_tr, 0);
    boxes->addWidget(Tr_forfait, row, 2, 1, 2);

    auto button = [&](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // In a dialog, Enter pressed in a box would otherwise click an auto-default button, and
        // could weigh, save or delete while the operator is only typing.
        b->setAutoDefault(false);
        return b;
    };
    auto* scale = new QVBoxLayout;
    entry->addLayout(scale, 2);
    indicateur_panel = makeIndicator(this, 300, 60, 30);
    scale->addWidget(indicateur_panel, 0, Qt::AlignHCenter);
    auto* link = new QHBoxLayout;
    connect_btn = button(QStringLiteral("Connecter"), "connect_btn");
    Configurerbtn = button(QStringLiteral("Configurer"), "Configurerbtn");
    link->addWidget(connect_btn);
    link->addWidget(Configurerbtn);
    scale->addLayout(link);
    auto* weigh = new QGridLayout;
    perpesee = button(QStringLiteral("   Tare"), "perpesee");
    despesee = button(QStringLiteral("  Brute"), "despesee");
    SpeedButton2 = button(QStringLiteral("Annuler tare"), "SpeedButton2");
    SpeedButton3 = button(QStringLiteral("Annuler brute"), "SpeedButton3");
    weigh->addWidget(perpesee, 0, 0);
    weigh->addWidget(despesee, 0, 1);
    weigh->addWidget(SpeedButton2, 1, 0);
    weigh->addWidget(SpeedButton3, 1, 1);
    scale->addLayout(weigh);
    scale->addStretch(1);

    auto* buttons = new QHBoxLayout;
    ajouterBtn = button(QStringLiteral("Ajouter"), "ajouterBtn");
    MODIFIERBtn = button(QStringLiteral("Modifier"), "MODIFIERBtn");
    SUPPRIMERbtn = button(QStringLiteral("Supprimer"), "SUPPRIMERbtn");
    AnnulerBtn = button(QStringLiteral("Annuller"), "AnnulerBtn");
    IMPRIMERbtn = button(QStringLiteral("Imprimer"), "IMPRIMERbtn");
    Button1 = button(QStringLiteral("Transfert"), "Button1");
    SpeedButton1 = button(QStringLiteral("Valider"), "SpeedButton1");
    cxButton5 = button(QStringLiteral("Fermer"), "cxButton5");
    for (QPushButton* b : {ajouterBtn, MODIFIERBtn, SUPPRIMERbtn, AnnulerBtn, IMPRIMERbtn, Button1})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(cxButton5);
    top->addLayout(buttons);

    connect(ajouterBtn, &QPushButton::clicked, this, &TBULLETIN_PESEES_FRM::ajouterBtnClick);
    connect(MODIFIERBtn, &QPushButton::clicked, this, &TBULLETIN_PESEES_FRM::MODIFIERBtnClick);
    connect(SUPPRIMERbtn, &QPushButton::clicked, this, &TBULLETIN_PESEES_FRM::SUPPRIMERbtnClick);
    connect(AnnulerBtn, &QPushButton::clicked, this, &TBULLETIN_PESEES_FRM::AnnulerBtnClick);
    connect(IMPRIMERbtn, &QPushButton::clicked, this, &TBULLETIN_PESEES_FRM::IMPRIMERbtnClick);
    connect(Button1, &QPushButton::clicked, this, &TBULLETIN_PESEES_FRM::Button1Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TBULLETIN_PESEES_FRM::SpeedButton1Click);
    connect(perpesee, &QPushButton::clicked, this, &TBULLETIN_PESEES_FRM::perpeseeClick);
    connect(despesee, &QPushButton::clicked, this, &TBULLETIN_PESEES_FRM::despeseeClick);
    connect(SpeedButton2, &QPushButton::clicked, this, &TBULLETIN_PESEES_FRM::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TBULLETIN_PESEES_FRM::SpeedButton3Click);
    connect(cxButton5, &QPushButton::clicked, this, &TBULLETIN_PESEES_FRM::cxButton5Click);
    connect(ToggleMouvement, &QCheckBox::toggled, this, &TBULLETIN_PESEES_FRM::ToggleMouvementClick);
    // m_scale is still unset when this is connected; the lambda reads the member at the click, by
    // which time the constructor has created it.
    connect(connect_btn, &QPushButton::clicked, this, [this] { m_scale->toggleConnection(); });
    connect(Configurerbtn, &QPushButton::clicked, this, [this] { m_scale->configure(); });
    // The held weight is passed by reference, so one handler serves both boxes: this one updates
    // m_tare, the next m_gross.
    connect(poids_tare, &QLineEdit::textChanged, this, [this](const QString& t) { weightTyped(m_tare, t); });
    connect(poids_brute, &QLineEdit::textChanged, this,
            [this](const QString& t) { weightTyped(m_gross, t); });
    // activated is emitted for a choice made by the user and not for one set by code, so loading a
    // stored ticket does not replace its tare with the truck's.
    connect(matricule, &QComboBox::activated, this, &TBULLETIN_PESEES_FRM::truckChosen);
    // "+": the trucks list, on the truck chosen; the box then takes the truck the list was left on.
    widgets::pickOnPlus(*matricule, [this] {
        if (!m_ctx.pickList)
            return;
        guarded([&] {
            data::Dataset& trucks = m_dm.ds(QStringLiteral("CAMIONS"));
            // The list is placed on the truck already in the box, so that the user starts from it;
            // with nothing chosen the dataset keeps its own position.
            const QVariant chosen = chosenKey(matricule);
            if (!chosen.isNull() && trucks.isActive())
                trucks.locate(QStringLiteral("ID_CAMION"), chosen);
            // When the picker returns false the box is left exactly as it was, neither refilled
            // nor changed.
            if (!m_ctx.pickList(m_ctx, widgets::MasterList::Trucks, this))
                return;
            // The key is read before the box is refilled. With no current row it is null, and
            // truckChosen then finds no truck and returns.
            const QVariant picked = documents::hasCurrentRow(trucks)
                                        ? trucks.field(QStringLiteral("ID_CAMION")).value()
                                        : QVariant();
            fillKeyBox(matricule, m_dm.TR_VORTA,
                       QStringLiteral("select ID_CAMION, MATRICULE from CAMION order by MATRICULE"));
            chooseKey(matricule, picked);
            // Choosing by code emits no activated signal, so the truck's tare and carrier have to
            // be fetched explicitly.
            truckChosen();
        });
    });
    // A newly chosen article replaces whatever unit price was typed with its PRIX_V1 at two
    // decimals. MODIFIERBtnClick sets the box by code, which does not come through here, so a
    // stored ticket keeps its own price.
    connect(produit, &QComboBox::activated, this, [this] {
        const QVariant article = chosenKey(produit);
        if (!article.isNull())
            p_u->setText(moneyFromVariant(
                             db::selectValue(m_dm.TR_VORTA,
                                             QStringLiteral("select PRIX_V1 from ARTICLES where ID_ART = :A"),
                                             {{QStringLiteral("A"), article}}))
                             .toString(2));
    });
    // Works as the article does for its price: the route's PU_TR replaces the transport price, on
    // the user's own choice only.
    connect(destination, &QComboBox::activated, this, [this] {
        const QVariant route = chosenKey(destination);
        if (!route.isNull())
            pu_tr->setText(
                moneyFromVariant(db::selectValue(m_dm.TR_VORTA,
                                                 QStringLiteral("select PU_TR from DESTINATION where "
                                                                "ID_DESTINATION = :ID"),
                                                 {{QStringLiteral("ID"), route}}))
                    .toString(2));
    });
}

void TBULLETIN_PESEES_FRM::FormShow()
{
    matricule->setFocus();
}

// Returns the scale's reading as a whole number, or nothing when there is no usable weight; both
// weighing buttons stop at once on nothing, so no box or truck is changed by a failed reading.
std::optional<qint64> TBULLETIN_PESEES_FRM::readingWeight()
{
    // A reading that is no whole number is passed over in silence, as the operator waits for the
    // scale to settle; a scale that is gone or a number it cannot weigh is said.
    const ScaleReading& reading = m_scale->reading();
    if (!reading.answering()) {
        m_ui.warn(QString::fromUtf8(kScaleSilent));
        return std::nullopt;
    }
    const ParsedWeight w = reading.whole();
    if (w.problem == WeightProblem::OutOfRange)
        m_ui.warn(outOfRangeMessage(reading.text()));
    if (!w.weight)
        return std::nullopt;
    // Money counts in units of 1/kScale, so the division gives back the plain number: a reading of
    // 30000 is held as 30000 times kScale and returned as 30000.
    return w.weight->units() / Money::kScale;
}

// Reopens the list on the dates in DU and AU, puts the cursor back on a ticket and refreshes the
// footer. It runs after each change to the period, the filter or the tickets.
void TBULLETIN_PESEES_FRM::reloadList()
{
    guarded([&] {
        // Read before the list is reopened, since reopening loses the cursor. A ticket that was
        // deleted or now lies outside the period or filter is not found, and the last row is taken
        // instead.
        const std::optional<qint64> kept = currentTicket();
        data::Dataset& list = openTicketList(m_dm, DU->date(), AU->date());
        // The ticket the user was on, else the last one weighed.
        if (!kept || !list.locate(QStringLiteral("ID_BUL"), *kept))
            list.last();
        // Counted and summed by the server over the whole selection, however few rows are fetched.
        documents::FooterSpec spec;
        spec.countCaption = QStringLiteral("Bulletins");
        for (const char* weight : {"BRUTE", "TARE", "NET"})
            spec.sums << documents::FooterSum{QLatin1String(weight), QLatin1String(weight),
                                              QStringLiteral("#,0")};
        widgets::showFooter(*footer, list, spec);
    });
}

// The ticket is the one under the list's cursor, whatever the entry boxes hold. Callers must be
// ready for nothing, which is the answer when the list has no current row.
std::optional<qint64> TBULLETIN_PESEES_FRM::currentTicket() const
{
    const data::Dataset& list = BULLETIN_PESEE->dataset();
    if (!documents::hasCurrentRow(list))
        return std::nullopt;
    return list.field(QStringLiteral("ID_BUL")).value().toLongLong();
}

// Fills the party box according to the movement: C is 0 for purchases and 1 for sales, and a party
// with MIXTE = 1 appears in both. Keys of zero or below are left out.
void TBULLETIN_PESEES_FRM::loadParties()
{
    fillKeyBox(
        client, m_dm.TR_VORTA,
        QStringLiteral("select ID_CLIENT, DENOMINATION from CLIENTS where ((CLIENT = :C) or (MIXTE = 1)) and "
                       "ID_CLIENT > 0 order by DENOMINATION"),
        {{QStringLiteral("C"), ToggleMouvement->isChecked() ? 0 : 1}});
}

// Reloads the two boxes that depend on the movement. Both lists carry the same ID_DESTINATION keys
// and differ in the text shown and sorted on: DEPRAT for purchases, ARRIVE for sales.
void TBULLETIN_PESEES_FRM::ToggleMouvementClick()
{
    guarded([&] {
        loadParties();
        fillKeyBox(destination, m_dm.TR_VORTA,
                   ToggleMouvement->isChecked()
                       ? QStringLiteral("select ID_DESTINATION, DEPRAT from DESTINATION order by DEPRAT")
                       : QStringLiteral("select ID_DESTINATION, ARRIVE from DESTINATION order by ARRIVE"));
    });
}

// Brings the chosen truck's stored tare, tare date and carrier into the entry. The tare counts as
// known but not as weighed: m_tareWeighed is untouched, so "Tare" can still take a fresh reading.
void TBULLETIN_PESEES_FRM::truckChosen()
{
    const QVariant truck = chosenKey(matricule);
    if (truck.isNull())
        return;
    guarded([&] {
        db::Query q(
            m_dm.TR_VORTA,
            QStringLiteral("select TARE, DATE_TARE, ID_FOURNISSEUR from CAMION where ID_CAMION = :ID"));
        q.bind(QStringLiteral("ID"), truck);
        q.open();
        if (!q.next())
            return;
        // Rounding comes before the integer division, which would merely cut the decimals: a
        // stored 12480.6 becomes 12481, where the division alone would give 12480.
        showWeight(poids_tare, m_tare,
                   TicketWeight::of(moneyFromVariant(q.value(0)).rounded(0).units() / Money::kScale));
        // A truck without a recorded tare date leaves the date box as it stands, rather than
        // showing an invalid date.
        if (q.value(1).toDate().isValid())
            date_tare->setDate(q.value(1).toDate());
        chooseKey(Transporteur, q.value(2));
    });
}

// Builds a weight from a number that is already whole, so the text shown and the value held agree
// and there is no problem to report.
TicketWeight TicketWeight::of(qint64 weight)
{
    return {QString::number(weight), {Money::fromInt(weight), WeightProblem::None}};
}

// Keeps the text exactly as typed beside the result of parsing it, even when it is no weight, so
// that the save can quote it back to the operator.
TicketWeight TicketWeight::typed(const QString& text)
{
    return {text, parseWeight(text, true)};
}

// Gives nothing when the text did not parse; a caller must not take that for zero, which is a
// weight of its own.
std::optional<qint64> TicketWeight::whole() const
{
    if (!value.weight)
        return std::nullopt;
    return value.weight->units() / Money::kScale;
}

// Sets a weight from code: the held value, its box and then the net. held and weight must be
// separate objects if the caller still needs the old value, because held is overwritten first.
void TBULLETIN_PESEES_FRM::showWeight(QLineEdit* box, TicketWeight& held, const TicketWeight& weight)
{
    held = weight;
    // setText emits textChanged before it returns. Without this flag weightTyped would parse the
    // shown text and replace the value just held; as it then does nothing, weightsChanged has to
    // be called here.
    m_showingWeight = true;
    box->setText(weight.shown);
    m_showingWeight = false;
    weightsChanged();
}

// Takes what the operator types in a weight box. It also runs for texts set by showWeight, and
// leaves those alone.
void TBULLETIN_PESEES_FRM::weightTyped(TicketWeight& held, const QString& text)
{
    if (m_showingWeight)
        return;
    held = TicketWeight::typed(text);
    weightsChanged();
}

// Recomputes the net when both weights are whole; otherwise the last net shown stays. The net
// never goes below zero: 30000 gross and 12000 tare give 18000, while a gross still at 0 with the
// same tare gives 0, not -12000.
void TBULLETIN_PESEES_FRM::weightsChanged()
{
    const auto t = m_tare.whole(), g = m_gross.whole();
    if (t && g)
        poids_net->setText(QString::number(std::max<qint64>(0, *g - *t)));
}

void TBULLETIN_PESEES_FRM::perpeseeClick()
{
    const std::optional<qint64> weight = readingWeight();
    if (!weight)
        return;
    // A tare of 0 is replaced without asking. Any other text, whether weighed, typed or brought in
    // by the truck, needs the operator's consent first.
    if (m_tare.shown != QLatin1String("0") && !m_ui.confirm(QString::fromUtf8(kChangeTare)))
        return;
    // Saved before showWeight overwrites m_tare, for "Annuler tare" to bring back.
    m_previousTare = m_tare;
    showWeight(poids_tare, m_tare, TicketWeight::of(*weight));
    m_tareWeighed = true;
    date_tare->setDateTime(m_ctx.clock->now());
    UpdateTicketButtons();
    // The truck's tare is what it weighs empty now; with no truck chosen no truck is changed. It is
    // saved on its own (its earlier tare kept, to put back should the ticket be given up), so that
    // neither the ticket's "Annuler" nor its save reaches anything else the session holds pending.
    const QVariant truck = chosenKey(matricule);
    if (!truck.isNull())
        guarded([&] { m_tares.record(m_dm.VORTA, truck, Money::fromInt(*weight), m_ctx.clock->today()); });
}

// Works as the tare button does, except that a gross weight belongs to the ticket alone: nothing
// is written to the truck and no date changes.
void TBULLETIN_PESEES_FRM::despeseeClick()
{
    const std::optional<qint64> weight = readingWeight();
    if (!weight)
        return;
    if (m_gross.shown != QLatin1String("0") && !m_ui.confirm(QString::fromUtf8(kChangeGross)))
        return;
    m_previousGross = m_gross;
    showWeight(poids_brute, m_gross, TicketWeight::of(*weight));
    m_grossWeighed = true;
    UpdateTicketButtons();
}

void TBULLETIN_PESEES_FRM::SpeedButton2Click()
{
    if (!m_ui.confirm(QString::fromUtf8(kUndoTare)))
        return;
    // The two weights are swapped, not just restored, so a second press brings the first value
    // back. With 12500 weighed over 12000, one press shows 12000 and the next 12500 again.
    const TicketWeight now = m_tare;
    showWeight(poids_tare, m_tare, m_previousTare);
    m_previousTare = now;
}

void TBULLETIN_PESEES_FRM::SpeedButton3Click()
{
    if (!m_ui.confirm(QString::fromUtf8(kUndoGross)))
        return;
    const TicketWeight now = m_gross;
    showWeight(poids_brute, m_gross, m_previousGross);
    m_previousGross = now;
}

// Starts a ticket entered by hand: the entry is cleared, the weight boxes open for typing and
// m_auto drops to false. The reset must come first, because it makes the boxes read-only and sets
// m_auto to true.
void TBULLETIN_PESEES_FRM::ajouterBtnClick()
{
    ResetTicketEntry();
    m_adding = true;
    poids_tare->setReadOnly(false);
    poids_brute->setReadOnly(false);
    m_auto = false;
    UpdateTicketButtons();
    matricule->setFocus();
}

// Loads the list's current ticket into the entry for changing. Nothing is loaded when
// TicketRegister does not report it unlocked or when its row is no longer found.
void TBULLETIN_PESEES_FRM::MODIFIERBtnClick()
{
    const std::optional<qint64> id = currentTicket();
    if (!id)
        return;
    guarded([&] {
        TicketRegister reg(m_dm, m_ui, *m_ctx.clock);
        if (!reg.isUnlocked(*id))
            return;
        db::Query q(m_dm.TR_VORTA,
                    QStringLiteral(
                        "select ID_CAMION, ID_CLIENT, ID_ARTICLE, ID_CHAUFFEUR, ID_DESTINATION, TARE, BRUTE, "
                        "NET, P_U, PR_TR, IS_PU_TR_FORFAIT, IS_PU_FORFAIT, IS_TARED, IS_WEIGHTED, IS_AUTO, "
                        "ACHAT_VENTE, ID_TRANSPORTEUR from BULLETIN_PESEES where ID_BUL = :ID"));
        q.bind(QStringLiteral("ID"), *id);
        q.open();
        if (!q.next())
            return;
        // Must come before the party and destination are chosen, because a change of the box
        // refills both lists through toggled. ACHAT_VENTE 1 is a sale and leaves it unchecked;
        // other values, null included, count as a purchase.
        ToggleMouvement->setChecked(q.value(15).toInt() != 1);
        // The movement of a stored ticket cannot be switched while it is being changed;
        // ResetTicketEntry opens the box again.
        ToggleMouvement->setEnabled(false);
        chooseKey(matricule, q.value(0));
        chooseKey(client, q.value(1));
        chooseKey(produit, q.value(2));
        chooseKey(chauffeur, q.value(3));
        chooseKey(destination, q.value(4));
        chooseKey(Transporteur, q.value(16));
        const auto whole = [&](int c) {
            return TicketWeight::of(moneyFromVariant(q.value(c)).rounded(0).units() / Money::kScale);
        };
        showWeight(poids_tare, m_tare, whole(5));
        showWeight(poids_brute, m_gross, whole(6));
        // Set after both weights, since each showWeight recomputes the net; in this order the
        // stored NET is what remains on screen.
        poids_net->setText(whole(7).shown);
        p_u->setText(moneyFromVariant(q.value(8)).toString(2));
        pu_tr->setText(moneyFromVariant(q.value(9)).toString(2));
        Tr_forfait->setChecked(q.value(10).toInt() == 1);
        mnt_forfait->setChecked(q.value(11).toInt() == 1);
        m_tareWeighed = q.value(12).toInt() == 1;
        m_grossWeighed = q.value(13).toInt() == 1;
        m_auto = q.value(14).toInt() == 1;
        // Set only once everything has been read. From here "Valider" updates this ticket instead
        // of adding one, and "Annuller" gives the change up.
        m_editing = true;
        m_editedTicket = id;
    });
    UpdateTicketButtons();
}

// The list is reloaded only when remove reports that the ticket is gone; otherwise the cursor and
// rows are left alone.
void TBULLETIN_PESEES_FRM::SUPPRIMERbtnClick()
{
    const std::optional<qint64> id = currentTicket();
    if (!id)
        return;
    guarded([&] {
        TicketRegister reg(m_dm, m_ui, *m_ctx.clock, m_ctx.login.userId);
        if (reg.remove(*id))
            reloadList();
    });
}

void TBULLETIN_PESEES_FRM::AnnulerBtnClick()
{
    guarded([&] {
        // The tare written to a truck for this ticket goes with it; a ticket being modified is locked
        // again, as every document left after "Modifier".
        if (m_editing && m_editedTicket) {
            TicketRegister(m_dm, m_ui, *m_ctx.clock, m_ctx.login.userId)
                .changeGivenUp(*m_editedTicket, m_tares);
            reloadList();
        } else
            m_tares.putBack(m_dm.VORTA);
    });
    // The entry is cleared last, because the block above still needs m_editing and m_editedTicket
    // to know which ticket is given up.
    ResetTicketEntry();
    UpdateTicketButtons();
}

// Builds a ticket from the boxes and the held weights and saves it. A refusal returns early from
// the inner block with the entry kept as typed, so the operator can correct it and press again.
void TBULLETIN_PESEES_FRM::SpeedButton1Click()
{
    guarded([&] {
        TicketEntry e;
        // No id means a new ticket. That covers both "Ajouter" and a ticket weighed straight away
        // without it, as neither sets m_editing.
        e.id = m_editing ? m_editedTicket : std::nullopt;
        e.purchase = ToggleMouvement->isChecked();
        e.truck = chosenKey(matricule);
        e.party = chosenKey(client);
        e.article = chosenKey(produit);
        e.driver = chosenKey(chauffeur);
        e.destination = chosenKey(destination);
        e.carrier = chosenKey(Transporteur);
        const auto tare = m_tare.whole(), gross = m_gross.whole();
        if (!tare || !gross) {
            // One message at a time, the tare first when both are wrong. The text quoted is what
            // was typed, which TicketWeight kept for this.
            const TicketWeight& typed = !tare ? m_tare : m_gross;
            m_ui.warn(typed.value.problem == WeightProblem::OutOfRange
                          ? outOfRangeMessage(typed.shown)
                          : QStringLiteral("« %1 » n'est pas un poids entier.").arg(typed.shown));
            return;
        }
        e.tare = *tare;
        e.gross = *gross;
        e.tareWeighed = m_tareWeighed;
        e.grossWeighed = m_grossWeighed;
        e.automatic = m_auto;
        // Text that is no amount is saved as a default Money and does not stop the ticket.
        e.unitPrice = Money::parse(p_u->text()).value_or(Money());
        e.flatPrice = mnt_forfait->isChecked();
        e.transportPrice = Money::parse(pu_tr->text()).value_or(Money());
        e.flatTransport = Tr_forfait->isChecked();
        e.unite = m_scale->settings().unite;
        using documents::EntryField;
        documents::CheckResult checked;
        TicketRegister reg(m_dm, m_ui, *m_ctx.clock, m_ctx.login.userId);
        const std::optional<SavedTicket> saved = reg.save(e, &checked);
        if (!saved) {
            if (checked.focus == EntryField::Weights)
                poids_net->setText(QStringLiteral("0"));
            // The box at fault gets the focus when it is the truck, the party or the product; for
            // other refusals the focus stays where it was.
            QComboBox* focus = checked.focus == EntryField::Truck     ? matricule
                               : checked.focus == EntryField::Party   ? client
                               : checked.focus == EntryField::Product ? produit
                                                                      : nullptr;
            if (focus)
                focus->setFocus();
            return;
        }
        // The ticket is stored, so the tare recorded on the truck stands. This has to be said,
        // because done() calls putBack on every close.
        m_tares.keep();
        m_ui.status(QStringLiteral("Bulletin N° %1 enregistré").arg(saved->number));
        ResetTicketEntry();
        reloadList();
        if (!m_scale->settings().printAfterSave)
            return;
        // Caught here and not by the surrounding guard, because the ticket is already saved: a
        // printer failure must not read as a failed save and lead the operator to enter the same
        // weighing twice.
        try {
            // Printed from its id, as the entry boxes have been cleared by now.
            printStored(saved->id);
        } catch (const std::exception& e) {
            m_ui.warn(QStringLiteral("Le bulletin N° %1 est enregistré, mais n'a pas été imprimé :\n%2\n"
                                     "Réimprimez-le avec « Imprimer ».")
                          .arg(saved->number, QString::fromUtf8(e.what())));
        }
    });
    UpdateTicketButtons();
}

// Prints from the stored ticket, not from the screen, so a print after saving and a later
// "Imprimer" are built the same way. Without a report source it does nothing.
void TBULLETIN_PESEES_FRM::printStored(qint64 ticket)
{
    if (!m_ctx.reports)
        return;
    const report::Document doc = freeTicket(m_dm, *m_ctx.reports, storedTicket(m_dm, ticket));
    // The preview, as every other print has: its printer dialog and its PDF file reach a printer even
    // on a workstation without a default one.
    if (m_ctx.printTicket)
        m_ctx.printTicket(doc, m_scale->settings().copies);
    else
        widgets::showPrint(m_ctx, doc, this);
}

void TBULLETIN_PESEES_FRM::IMPRIMERbtnClick()
{
    if (const std::optional<qint64> id = currentTicket())
        guarded([&] { printStored(*id); });
}

// The date passed with the ticket is the start of the period shown, not today; the list is
// reloaded only when the transfer reports success.
void TBULLETIN_PESEES_FRM::Button1Click()
{
    const std::optional<qint64> id = currentTicket();
    if (!id)
        return;
    guarded([&] {
        TicketTransfer transfer(m_dm, m_ui, *m_ctx.clock, m_ctx.login, m_scale->settings().unite);
        if (transfer.transfer(*id, DU->date()))
            reloadList();
    });
}

void TBULLETIN_PESEES_FRM::listDoubleClicked(const QModelIndex& at)
{
    // A double click on an empty list starts nothing.
    const std::optional<qint64> id = at.isValid() ? currentTicket() : std::nullopt;
    if (!id)
        return;
    // The column is recognised by its field name and not by its position, so adding or reordering
    // columns in buildWindow does not break the lock column.
    const bool onLock = BULLETIN_PESEE->columnsModel()->column(at.column()).field == ticketSchema().locked;
    guarded([&] {
        TicketRegister reg(m_dm, m_ui, *m_ctx.clock, m_ctx.login.userId);
        reg.lockClicked(*id, onLock, m_ctx.login.verouiller);
        reloadList();
    });
}

// Returns the entry to an empty sale with both weights at 0, ready for the scale. It leaves the
// buttons alone, so callers run UpdateTicketButtons afterwards.
void TBULLETIN_PESEES_FRM::ResetTicketEntry()
{
    for (QComboBox* box : {matricule, client, produit, chauffeur, destination})
        chooseKey(box, {});
    p_u->setText(QStringLiteral("0"));
    pu_tr->setText(QStringLiteral("0"));
    date_tare->setDateTime(m_ctx.clock->now());
    poids_tare->setReadOnly(true);
    poids_brute->setReadOnly(true);
    ToggleMouvement->setEnabled(true);
    // Unticking emits toggled, which loads the sales parties and destinations again; a box already
    // unticked has the right lists and needs no query.
    if (ToggleMouvement->isChecked())
        ToggleMouvement->setChecked(false);
    m_tareWeighed = m_grossWeighed = m_editing = m_adding = false;
    m_editedTicket.reset();
    // A ticket counts as automatic unless "Ajouter" opens the weight boxes for typing, which is
    // also why they were made read-only above.
    m_auto = true;
    showWeight(poids_tare, m_tare, TicketWeight::of(0));
    showWeight(poids_brute, m_gross, TicketWeight::of(0));
    poids_net->setText(QStringLiteral("0"));
    mnt_forfait->setChecked(false);
    Tr_forfait->setChecked(false);
}

// While a ticket is being added or changed, the list's actions are closed so that no other ticket
// can take over the entry. Each weighing button closes once its weight is taken. "Valider" is not
// touched, as a ticket can be weighed and saved without "Ajouter".
void TBULLETIN_PESEES_FRM::UpdateTicketButtons()
{
    const bool pending = m_editing || m_adding;
    for (QPushButton* b : {MODIFIERBtn, SUPPRIMERbtn, IMPRIMERbtn, ajouterBtn})
        b->setEnabled(!pending);
    AnnulerBtn->setEnabled(pending);
    perpesee->setEnabled(!m_tareWeighed);
    despesee->setEnabled(!m_grossWeighed);
}

// Reached from the close button, done(), closeEvent and the destructor, often several times for
// one closing, so stopping again must stay harmless.
void TBULLETIN_PESEES_FRM::stopScale()
{
    if (m_scale)
        m_scale->stop();
}

void TBULLETIN_PESEES_FRM::cxButton5Click()
{
    stopScale();
    reject();
}

// Escape takes the same way out as "Fermer", so the scale is stopped before the dialog is
// rejected.
void TBULLETIN_PESEES_FRM::escapePressed()
{
    cxButton5Click();
}

void TBULLETIN_PESEES_FRM::done(int result)
{
    // However the screen goes, the polling stops first and the tares the pending ticket wrote go back.
    stopScale();
    guarded([&] { m_tares.putBack(m_dm.VORTA); });
    // Comes last, so the tares are put back while the screen and its data module are still in use.
    Screen::done(result);
}

void TBULLETIN_PESEES_FRM::closeEvent(QCloseEvent* e)
{
    stopScale();
    Screen::closeEvent(e);
}

// Opens the register on the whole fiscal year and returns once the screen has been shown through
// the context. context.dm must not be null, as it is dereferenced at once.
void showTicketRegister(const WeighbridgeScreenContext& context, QWidget* parent)
{
    TDM& dm = *context.dm;
    {
        TBULLETIN_PESEES_FRM screen(context, documents::fiscalYearStart(dm), documents::fiscalYearEnd(dm),
                                    parent);
        widgets::showThrough(context, screen);
    }
    // The inner block destroys the screen, and with it the grid on this dataset, before the list
    // is closed; closing it earlier would pull the rows from under a live grid.
    dm.ds(QLatin1String(kTicketList)).close();
}

} // namespace vorta::weighbridge::ui
