/*
 * Runs the quarry's weighing ticket, from the scale reading to the saved sale and its printed
 * ticket. Weights come from the scale or from the truck's stored tare and are held in m_tare and
 * m_gross; writing their boxes triggers weightsChanged, which works out the net and calls
 * RecalcSaleAmounts to refresh the amounts. Prices and discount have no such fields and are parsed
 * from their boxes when needed. "Valider" gathers both into a QuarrySaleEntry, saves it, clears
 * the screen and then prints. The scale is polled while the screen lives, so closing goes through
 * stopScale. Two flags, m_callingBack and m_focusPlaced, keep the screen's own focus moves from
 * being taken for the operator's.
 */
#include "weighbridge/ui/vente_carriere.h"

#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "core/report/report_error.h"
#include "core/report/ui/printing.h"
#include "core/rules/payment_mode.h"
#include "core/rules/stamp_duty.h"
#include "documents/document_data.h"
#include "ui_common/lookup_box.h"
#include "ui_common/show_print.h"
#include "weighbridge/quarry_sale.h"
#include "weighbridge/scale_reading.h"
#include "weighbridge/ticket_print.h"
#include "weighbridge/truck_tare.h"
#include "weighbridge/ui/com_setup_vrk.h"
#include "weighbridge/ui/weighbridge_boxes.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <utility>

namespace vorta::weighbridge::ui {

using namespace quarry_texts;

// A path given explicitly in the context wins; otherwise the path is worked out from the program
// folder.
QString WeighbridgeScreenContext::comportIniPath() const
{
    return comportIni.isEmpty() ? weighbridge::comportIniPath(programFolder) : comportIni;
}

namespace {

// %1 is the ticket number and %2 the error text. The wording tells the operator that the sale is
// already stored, so the remedy is a reprint and not a second "Valider".
constexpr const char* kTicketNotPrinted =
    "Le bon N° %1 est enregistré, mais son bulletin n'a pas été imprimé :\n%2\nRéimprimez-le avec "
    "« Imprimer ».";
// Shared by the two ways of entering a customer code: Enter in code_client, and the down arrow
// caught in eventFilter.
constexpr const char* kCustomerByCode = "select ID_CLIENT from CLIENTS where CODE = :CODE";

// Shows up to four decimals without padding zeros: 12.5 reads "12.5" and a whole 12 reads "12".
QString quarryWeightText(Money m)
{
    return m.toString(4).contains('.') ? formatNumber(m, QStringLiteral("0.####")) : m.toString(0);
}

} // namespace

// The order matters. buildWindow creates the boxes that loadLists fills and the panel and buttons
// that ScaleControls takes, and the entry is reset before the scale starts delivering readings.
TVENTE_CARRIERE::TVENTE_CARRIERE(const WeighbridgeScreenContext& context, int kind, QWidget* parent)
    : Screen(context, {}, parent), m_ctx(context), m_kind(kind)
{
    setObjectName(QStringLiteral("TVENTE_CARRIERE"));
    setWindowTitle(QStringLiteral("Bulletin de pesée"));
    setTag(kind);
    buildWindow();
    loadLists();
    m_scale = new ScaleControls(m_ctx, indicateur_panel, connect_btn, Configurerbtn, modalRunner(), this);
    ResetSaleEntry();
    m_scale->start();
    // focusChanged belongs to the whole application, so focusMoved has to discard the moves that
    // concern other windows.
    connect(qApp, &QApplication::focusChanged, this, &TVENTE_CARRIERE::focusMoved);
}

// Covers a screen destroyed without having been closed; after a normal close this is one more call
// to a scale that is already stopped.
TVENTE_CARRIERE::~TVENTE_CARRIERE()
{
    stopScale();
}

// Creates the widgets first and connects the signals last, so that nothing is calculated while
// some boxes do not exist yet.
void TVENTE_CARRIERE::buildWindow()
{
    auto* top = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Bulletin de pesée"), this);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    title->setFont(f);
    auto* head = new QHBoxLayout;
    head->addWidget(title, 1);
    ToggleMouvement = new QCheckBox(QStringLiteral("Achats"), this);
    ToggleMouvement->setObjectName(QStringLiteral("ToggleMouvement"));
    ToggleMouvement->setToolTip(QStringLiteral("Décoché : Ventes (clients) ; coché : Achats (fournisseurs)"));
    head->addWidget(ToggleMouvement);
    top->addLayout(head);

    auto* body = new QHBoxLayout;
    top->addLayout(body, 1);
    auto* boxes = new QGridLayout;
    body->addLayout(boxes, 3);
    int row = 0;
    auto label = [&](const QString& text, int column = 0) {
        boxes->addWidget(new QLabel(text, this), row, column);
    };
    numero = new QLineEdit(this);
    numero->setObjectName(QStringLiteral("numero"));
    numero->setReadOnly(true);
    date_piece = new QDateEdit(this);
    date_piece->setObjectName(QStringLiteral("date_piece"));
    date_piece->setCalendarPopup(true);
    date_piece->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    label(QStringLiteral("N°"));
    boxes->addWidget(numero, row, 1);
    label(QStringLiteral("Date"), 2);
    boxes->addWidget(date_piece, row++, 3);

    matricule = makeLookupBox(this, "matricule");
    date_tare = new QDateEdit(this);
    date_tare->setObjectName(QStringLiteral("date_tare"));
    date_tare->setReadOnly(true);
    date_tare->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // Qt shows this text when the date equals the minimum, so the minimum date stands for "no tare
    // date" and looks blank. It is a space because an empty text would turn the feature off.
    // ResetSaleEntry, matriculeExit and validerbtnClick rely on this convention.
    date_tare->setSpecialValueText(QStringLiteral(" "));
    label(QStringLiteral("Matricule"));
    boxes->addWidget(matricule, row, 1);
    label(QStringLiteral("Date tare"), 2);
    boxes->addWidget(date_tare, row++, 3);

    CODE_CHAUFFEUR = new QLineEdit(this);
    CODE_CHAUFFEUR->setObjectName(QStringLiteral("CODE_CHAUFFEUR"));
    chauffeur = makeLookupBox(this, "chauffeur");
    label(QStringLiteral("Chauffeur"));
    boxes->addWidget(CODE_CHAUFFEUR, row, 1);
    boxes->addWidget(chauffeur, row++, 2, 1, 2);

    code_client = new QLineEdit(this);
    code_client->setObjectName(QStringLiteral("code_client"));
    client = makeLookupBox(this, "client");
    label(QStringLiteral("Client"));
    boxes->addWidget(code_client, row, 1);
    boxes->addWidget(client, row++, 2, 1, 2);

    code_destination = new QLineEdit(this);
    code_destination->setObjectName(QStringLiteral("code_destination"));
    DESTINATION = makeLookupBox(this, "DESTINATION");
    label(QStringLiteral("Destination"));
    boxes->addWidget(code_destination, row, 1);
    boxes->addWidget(DESTINATION, row++, 2, 1, 2);

    REF = new QLineEdit(this);
    REF->setObjectName(QStringLiteral("REF"));
    produit = makeLookupBox(this, "produit");
    label(QStringLiteral("Produit"));
    boxes->addWidget(REF, row, 1);
    boxes->addWidget(produit, row++, 2, 1, 2);

    tare = makeNumberBox(this, "tare", true);
    poids_brute = makeNumberBox(this, "poids_brute", true);
    poids_net = makeNumberBox(this, "poids_net", true);
    label(QStringLiteral("Tare"));
    boxes->addWidget(tare, row, 1);
    label(QStringLiteral("Brute"), 2);
    boxes->addWidget(poids_brute, row++, 3);
    label(QStringLiteral("Net"));
    boxes->addWidget(poids_net, row, 1);
    Qte = makeNumberBox(this, "Qte", true);
    label(QStringLiteral("Quantité"), 2);
    boxes->addWidget(Qte, row++, 3);
    p_u = makeNumberBox(this, "p_u");
    montant = makeNumberBox(this, "montant", true);
    label(QStringLiteral("Prix.U."));
    boxes->addWidget(p_u, row, 1);
    label(QStringLiteral("Montant"), 2);
    boxes->addWidget(montant, row++, 3);
    remise = makeNumberBox(this, "remise");
    Timbre = makeNumberBox(this, "Timbre", true);
    // The stamp box has no place in the layout and would float over the corner of the window if
    // shown. RecalcSaleAmounts still writes the stamp into it.
    Timbre->hide();
    label(QStringLiteral("Remise"));
    boxes->addWidget(remise, row, 1);
    reglement = makeLookupBox(this, "reglement");
    label(QStringLiteral("Règlement"), 2);
    boxes->addWidget(reglement, row++, 3);
    pu_tr = makeNumberBox(this, "pu_tr");
    qte_tr = makeNumberBox(this, "qte_tr");
    label(QStringLiteral("P.U. transport"));
    boxes->addWidget(pu_tr, row, 1);
    label(QStringLiteral("Qté transport"), 2);
    boxes->addWidget(qte_tr, row++, 3);
    montant_tr = makeNumberBox(this, "montant_tr", true);
    Encaisser = makeNumberBox(this, "Encaisser");
    label(QStringLiteral("Mnt transport"));
    boxes->addWidget(montant_tr, row, 1);
    label(QStringLiteral("Encaisser"), 2);
    boxes->addWidget(Encaisser, row++, 3);
    total_lb = new QLabel(QStringLiteral("0.00"), this);
    total_lb->setObjectName(QStringLiteral("total_lb"));
    total_lb->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont big = total_lb->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    total_lb->setFont(big);
    label(QStringLiteral("Net à payer"));
    boxes->addWidget(total_lb, row++, 1, 1, 3);

    auto* scale = new QVBoxLayout;
    body->addLayout(scale, 2);
    indicateur_panel = makeIndicator(this, 320, 70, 34);
    scale->addWidget(indicateur_panel, 0, Qt::AlignHCenter);
    // Auto-default is turned off so that Enter, which takes the operator from box to box, does not
    // press a button on the way.
    auto button = [&](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    auto* link = new QHBoxLayout;
    connect_btn = button(QStringLiteral("Connecter"), "connect_btn");
    Configurerbtn = button(QStringLiteral("Configurer"), "Configurerbtn");
    link->addWidget(connect_btn);
    link->addWidget(Configurerbtn);
    scale->addLayout(link);
    auto* weigh = new QHBoxLayout;
    Button1 = button(QStringLiteral("Tarrer"), "Button1");
    perpesee = button(QStringLiteral("   Tare"), "perpesee");
    despesee = button(QStringLiteral("  Brute"), "despesee");
    weigh->addWidget(Button1);
    weigh->addWidget(perpesee);
    weigh->addWidget(despesee);
    scale->addLayout(weigh);
    // The four columns must stay in the order in which noteWeighing lists its values.
    cxGrid1 = new QTableWidget(0, 4, this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setHorizontalHeaderLabels({QStringLiteral("MATRICULE"), QStringLiteral("TARE"),
                                        QStringLiteral("BRUTE"), QStringLiteral("NET")});
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->verticalHeader()->hide();
    scale->addWidget(cxGrid1, 1);

    auto* buttons = new QHBoxLayout;
    validerbtn = button(QStringLiteral("Valider"), "validerbtn");
    Imprimer_bltin = button(QStringLiteral("Imprimer"), "Imprimer_bltin");
    Imprimer_bltin->setToolTip(QStringLiteral("Réimprimer le bulletin d'un bon enregistré"));
    Button2 = button(QStringLiteral("Imprimer"), "Button2");
    Button2->setToolTip(
        QStringLiteral("Imprimer un bulletin libre de la pesée en cours, sans l'enregistrer"));
    Annulerbtn = button(QStringLiteral("Annuler"), "Annulerbtn");
    Fermerbtn = button(QStringLiteral("Fermer"), "Fermerbtn");
    buttons->addStretch(1);
    for (QPushButton* b : {validerbtn, Imprimer_bltin, Button2, Annulerbtn, Fermerbtn})
        buttons->addWidget(b);
    top->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TVENTE_CARRIERE::Button1Click);
    connect(perpesee, &QPushButton::clicked, this, &TVENTE_CARRIERE::perpeseeClick);
    connect(despesee, &QPushButton::clicked, this, &TVENTE_CARRIERE::despeseeClick);
    connect(validerbtn, &QPushButton::clicked, this, &TVENTE_CARRIERE::validerbtnClick);
    connect(Imprimer_bltin, &QPushButton::clicked, this, &TVENTE_CARRIERE::Imprimer_bltinClick);
    connect(Button2, &QPushButton::clicked, this, &TVENTE_CARRIERE::Button2Click);
    connect(Annulerbtn, &QPushButton::clicked, this, &TVENTE_CARRIERE::AnnulerbtnClick);
    connect(Fermerbtn, &QPushButton::clicked, this, &TVENTE_CARRIERE::FermerbtnClick);
    connect(connect_btn, &QPushButton::clicked, this, &TVENTE_CARRIERE::connect_btnClick);
    connect(Configurerbtn, &QPushButton::clicked, this, &TVENTE_CARRIERE::ConfigurerbtnClick);
    connect(ToggleMouvement, &QCheckBox::toggled, this, &TVENTE_CARRIERE::ToggleMouvementClick);
    // activated reports a choice made by the user in the list, and editingFinished below covers
    // text typed and then left. Both lead to the same handler, which may therefore run twice for
    // one choice and reads the truck again each time.
    connect(matricule, &QComboBox::activated, this, &TVENTE_CARRIERE::matriculeExit);
    connect(matricule->lineEdit(), &QLineEdit::editingFinished, this, &TVENTE_CARRIERE::matriculeExit);
    connect(produit, &QComboBox::activated, this, &TVENTE_CARRIERE::produitExit);
    connect(produit->lineEdit(), &QLineEdit::editingFinished, this, &TVENTE_CARRIERE::produitExit);
    connect(reglement, &QComboBox::activated, this, &TVENTE_CARRIERE::RecalcSaleAmounts);
    connect(DESTINATION, &QComboBox::activated, this, &TVENTE_CARRIERE::destinationChosen);
    // These amounts are recalculated when the operator finishes with a box, not at each keystroke,
    // so a half-typed price is not worked out.
    for (QLineEdit* box : {p_u, remise, pu_tr, qte_tr, Encaisser})
        connect(box, &QLineEdit::editingFinished, this, &TVENTE_CARRIERE::RecalcSaleAmounts);
    // textChanged also fires when the code sets the text, which is how a weight from the scale or
    // from the truck's record reaches the calculation.
    connect(tare, &QLineEdit::textChanged, this, &TVENTE_CARRIERE::weightsChanged);
    connect(poids_brute, &QLineEdit::textChanged, this, &TVENTE_CARRIERE::weightsChanged);
    for (QComboBox* box : {matricule, chauffeur, client, DESTINATION, produit})
        widgets::pickOnPlus(*box, [this, box] { pickFromList(box); });
    connect(code_client, &QLineEdit::returnPressed, this,
            [this] { codeEntered(code_client, client, QString::fromLatin1(kCustomerByCode)); });
    // The code here is the driver's own key, compared as text: "12" finds driver 12, while letters
    // find nothing instead of failing to convert to a number.
    connect(CODE_CHAUFFEUR, &QLineEdit::returnPressed, this, [this] {
        codeEntered(
            CODE_CHAUFFEUR, chauffeur,
            QStringLiteral(
                "select ID_CHAUFFEUR from CHAUFFEURS where cast(ID_CHAUFFEUR as varchar(12)) = :CODE"));
    });
    // As for the drivers, the destination's key serves as its code and is compared as text.
    connect(code_destination, &QLineEdit::returnPressed, this, [this] {
        codeEntered(
            code_destination, DESTINATION,
            QStringLiteral(
                "select ID_DESTINATION from DESTINATION where cast(ID_DESTINATION as varchar(12)) = :CODE"));
    });
    connect(REF, &QLineEdit::returnPressed, this, &TVENTE_CARRIERE::referenceEntered);
    // The filter is what lets these two boxes react to the down arrow; see eventFilter.
    code_client->installEventFilter(this);
    REF->installEventFilter(this);
}

// Looks the reference up, fetches the price and puts the operator on the gross weight, the next
// step of the weighing. Called on Enter and, through eventFilter, on the down arrow.
void TVENTE_CARRIERE::referenceEntered()
{
    codeEntered(REF, produit, QStringLiteral("select ID_ART from ARTICLES where REF = :CODE"));
    // An unknown reference has just been cleared by codeEntered. Leaving now keeps the focus rule
    // of the key that was pressed.
    if (chosenKey(produit).isNull())
        return;
    produitExit();
    poids_brute->setFocus();
    // Tells enterPressed, which sees the same Enter next, that the focus is already where it
    // should be.
    m_focusPlaced = true;
}

// Opens the master list behind a box, then selects in that box the row left current in the list.
// Without a pickList in the context the "+" key does nothing.
void TVENTE_CARRIERE::pickFromList(QComboBox* box)
{
    if (!m_ctx.pickList)
        return;
    guarded([&] {
        struct Source
        {
            widgets::MasterList list;
            const char* dataset;
            const char* key;
        };
        const bool suppliers = ToggleMouvement->isChecked();
        // The last two cases both serve the client box: customers and suppliers share one dataset
        // and one key, and only the list opened depends on "Achats".
        const Source source =
            box == matricule     ? Source{widgets::MasterList::Trucks, "CAMIONS", "ID_CAMION"}
            : box == chauffeur   ? Source{widgets::MasterList::Drivers, "CHAUFFEURS", "ID_CHAUFFEUR"}
            : box == produit     ? Source{widgets::MasterList::Articles, "ARTICLES", "ID_ART"}
            : box == DESTINATION ? Source{widgets::MasterList::Destinations, "DESTINATION", "ID_DESTINATION"}
            : suppliers          ? Source{widgets::MasterList::Suppliers, "CLIENTS", "ID_CLIENT"}
                                 : Source{widgets::MasterList::Customers, "CLIENTS", "ID_CLIENT"};
        if (!m_ctx.pickList(m_ctx, source.list, this))
            return;
        // The choice is the row the list has left current in its dataset. With no current row the
        // key is null and the box ends up with nothing chosen.
        data::Dataset& rows = m_dm.ds(QLatin1String(source.dataset));
        const QVariant chosen =
            documents::hasCurrentRow(rows) ? rows.field(QLatin1String(source.key)).value() : QVariant();
        // The list may have gained rows: every box is filled again, keeping what was chosen.
        const QVariant mode = chosenKey(reglement);
        loadLists();
        // loadLists finishes by choosing the default payment mode, so the mode the operator had
        // picked is put back here.
        if (!mode.isNull())
            chooseKey(reglement, mode);
        chooseKey(box, chosen);
        // Setting a box from code does not send activated, so the tare, the price or the transport
        // price that goes with the choice is fetched by calling the handler directly.
        if (box == matricule)
            matriculeExit();
        else if (box == produit)
            produitExit();
        else if (box == DESTINATION)
            destinationChosen();
    });
}

// Puts the transport price of the chosen destination into pu_tr. Setting that text does not raise
// editingFinished, so the recalculation has to be called.
void TVENTE_CARRIERE::destinationChosen()
{
    const QVariant route = chosenKey(DESTINATION);
    if (route.isNull())
        return;
    guarded([&] {
        pu_tr->setText(moneyFromVariant(db::selectValue(m_dm.TR_VORTA,
                                                        QStringLiteral("select PU_TR from DESTINATION where "
                                                                       "ID_DESTINATION = :ID"),
                                                        {{QStringLiteral("ID"), route}}))
                           .toString(2));
        RecalcSaleAmounts();
    });
}

// Turns a typed code into a choice in the box beside it. The query must take the code as :CODE and
// return the key of that box; spaces around the code are ignored.
void TVENTE_CARRIERE::codeEntered(QLineEdit* code, QComboBox* box, const QString& sql)
{
    guarded([&] {
        const QVariant key =
            db::selectValue(m_dm.TR_VORTA, sql, {{QStringLiteral("CODE"), code->text().trimmed()}});
        // Runs for a null key as well, so an unknown code also empties the previous choice: an old
        // customer cannot remain beside a code that was refused.
        chooseKey(box, key);
        if (key.isNull())
            code->clear();
    });
}

// Each query gives the key first and the text to show second, the order in which the boxes are
// filled. Refilling also brings the payment mode back to its default, which pickFromList has to
// allow for.
void TVENTE_CARRIERE::loadLists()
{
    db::Transaction& tr = m_dm.TR_VORTA;
    fillKeyBox(matricule, tr, QStringLiteral("select ID_CAMION, MATRICULE from CAMION order by MATRICULE"));
    fillKeyBox(chauffeur, tr, QStringLiteral("select ID_CHAUFFEUR, NOM from CHAUFFEURS order by NOM"));
    fillKeyBox(produit, tr, QStringLiteral("select ID_ART, DESIGNATION from ARTICLES order by DESIGNATION"));
    // In SQL a null makes the whole concatenation null. With coalesce, a destination with no
    // DEPRAT and an ARRIVE of "X" still appears, as " - X".
    fillKeyBox(
        DESTINATION, tr,
        QStringLiteral(
            "select ID_DESTINATION, coalesce(DEPRAT, '') || ' - ' || coalesce(ARRIVE, '') from DESTINATION "
            "order by ARRIVE"));
    fillKeyBox(reglement, tr,
               QStringLiteral("select ID_REGLEMENT, LIBELLE from REGLEMENTS order by LIBELLE"));
    loadParties();
    // The default payment mode of the settings.
    chooseKey(reglement,
              documents::currentValue(documents::opened(m_dm.PARAMETRES()), QStringLiteral("ID_DEF_M_REGL")));
}

// Kept apart from loadLists because "Achats" changes this box alone. Sales ask for CLIENT = 1 and
// purchases for CLIENT = 0; parties with MIXTE = 1 appear in both. Keys of zero or less are left
// out.
void TVENTE_CARRIERE::loadParties()
{
    fillKeyBox(
        client, m_dm.TR_VORTA,
        QStringLiteral("select ID_CLIENT, DENOMINATION from CLIENTS where ((CLIENT = :C) or (MIXTE = 1)) and "
                       "ID_CLIENT > 0 order by DENOMINATION"),
        {{QStringLiteral("C"), ToggleMouvement->isChecked() ? 0 : 1}});
}

// One closing can come through here several times, from FermerbtnClick, done and then the
// destructor. The test covers a screen whose ScaleControls was not created.
void TVENTE_CARRIERE::stopScale()
{
    if (m_scale)
        m_scale->stop();
}

void TVENTE_CARRIERE::FormShow()
{
    // toggled fires only when the state really changes, so an already unchecked box would not
    // refill the parties; they are loaded explicitly below.
    ToggleMouvement->setChecked(false);
    loadParties();
    matricule->setFocus();
}

// An empty box, or text that is not a number, counts as zero, so the calculation goes on while the
// entry is incomplete.
Money TVENTE_CARRIERE::boxMoney(const QLineEdit* box) const
{
    return Money::parse(box->text().trimmed()).value_or(Money());
}

// The field is set before the text because setText runs weightsChanged at once, and that reads
// m_tare. When the new text equals the old one Qt sends no signal and nothing is recalculated.
void TVENTE_CARRIERE::setTare(Money weight)
{
    m_tare = weight;
    tare->setText(quarryWeightText(weight));
}

// The same order as setTare: m_gross must hold the new weight by the time the text change reaches
// weightsChanged.
void TVENTE_CARRIERE::setGross(Money weight)
{
    m_gross = weight;
    poids_brute->setText(quarryWeightText(weight));
}

// Gives the current weight, or nothing together with a message in refusal, which must not be null.
// An empty message means the scale answers but sent no figure, and the callers differ on it:
// Button1Click warns, perpeseeClick ignores it and despeseeClick takes zero.
std::optional<Money> TVENTE_CARRIERE::readingWeight(QString* refusal) const
{
    const ScaleReading& reading = m_scale->reading();
    if (!reading.answering()) {
        *refusal = QString::fromUtf8(kScaleSilent);
        return std::nullopt;
    }
    const ParsedWeight w = reading.decimal();
    switch (w.problem) {
    case WeightProblem::None:
        return w.weight;
    case WeightProblem::Empty:
        // Cleared explicitly, because the callers tell this case from the others by the empty
        // text.
        refusal->clear();
        break;
    case WeightProblem::NotANumber:
        *refusal = QString::fromUtf8(kNotStableWait);
        break;
    case WeightProblem::OutOfRange:
        *refusal = outOfRangeMessage(reading.text());
        break;
    }
    return std::nullopt;
}

void TVENTE_CARRIERE::noteWeighing(const QVariant& truck)
{
    if (truck.isNull())
        return;
    const qint64 key = truck.toLongLong();
    int row = m_weighingRows.value(key, -1);
    if (row < 0) {
        row = cxGrid1->rowCount();
        cxGrid1->insertRow(row);
        m_weighingRows.insert(key, row);
    }
    // The weights are copied from the boxes as displayed, so a caller must update the boxes before
    // noting the weighing.
    const QStringList values{matricule->itemText(matricule->findData(truck)), tare->text(),
                             poids_brute->text(), poids_net->text()};
    for (int c = 0; c < values.size(); ++c)
        cxGrid1->setItem(row, c, new QTableWidgetItem(values[c]));
}

// Brings in the stored tare of the chosen truck, so that a truck weighed empty earlier needs just
// its gross weight. Text that matches no truck changes nothing.
void TVENTE_CARRIERE::matriculeExit()
{
    const QVariant truck = chosenKey(matricule);
    if (truck.isNull())
        return;
    guarded([&] {
        db::Query q(m_dm.TR_VORTA,
                    QStringLiteral("select TARE, DATE_TARE from CAMION where ID_CAMION = :ID"));
        q.bind(QStringLiteral("ID"), truck);
        q.open();
        if (!q.next())
            return;
        setTare(moneyFromVariant(q.value(0)));
        // A truck without a recorded date gets the minimum date, which the box shows as blank.
        date_tare->setDate(q.value(1).toDate().isValid() ? q.value(1).toDate() : date_tare->minimumDate());
        // Gives a truck its first line in the table; one that is already listed keeps the figures
        // noted for it.
        if (!m_weighingRows.contains(truck.toLongLong()))
            noteWeighing(truck);
    });
}

// The price is looked up from both the article and the customer, whose key may still be null at
// this point. It replaces whatever was in the price box.
void TVENTE_CARRIERE::produitExit()
{
    const QVariant article = chosenKey(produit);
    if (article.isNull())
        return;
    guarded([&] {
        p_u->setText(quarryUnitPrice(m_dm.TR_VORTA, chosenKey(client), article).toString(2));
        RecalcSaleAmounts();
    });
}

// Called on a change in either weight box, but works from m_tare and m_gross and not from the
// displayed text.
void TVENTE_CARRIERE::weightsChanged()
{
    const Money net = netWeight(m_tare, m_gross);
    poids_net->setText(quarryWeightText(net));
    RecalcSaleAmounts();
    // Noted once there is a net weight to show, and after poids_net has been written, since
    // noteWeighing copies that box.
    if (net > Money())
        noteWeighing(chosenKey(matricule));
}

// Works the whole ticket out again from the weights, the boxes and the chosen keys, then writes
// the results back. It does not call itself: setText raises no editingFinished, and the two weight
// boxes, which listen to textChanged, are not written here.
void TVENTE_CARRIERE::RecalcSaleAmounts()
{
    QuarryLoad load;
    load.tare = m_tare;
    load.gross = m_gross;
    load.unitPrice = boxMoney(p_u);
    load.discount = boxMoney(remise);
    load.transportUnitPrice = boxMoney(pu_tr);
    load.unite = scaleSettings().unite;
    const QVariant mode = chosenKey(reglement);
    rules::StampDuty stamp(m_dm, &m_ui);
    // Asks just whether this payment mode bears a stamp. The total is not known yet, hence the
    // zero; the amount of the stamp is asked for further down, through the function given to
    // quarryAmounts.
    load.stampDuty = stamp.ofMode(mode, Money()).bears;
    const QVariant article = chosenKey(produit);
    // Without an article the rate keeps the value that a new QuarryLoad starts with.
    if (!article.isNull())
        load.vatRatePercent = moneyFromVariant(
            db::selectValue(m_dm.TR_VORTA, QStringLiteral("select TAUX_TVA from ARTICLES where ID_ART = :ID"),
                            {{QStringLiteral("ID"), article}}));
    // quarryAmounts calls back with the total it has worked out, because the stamp depends on that
    // total and cannot be supplied beforehand.
    m_amounts = quarryAmounts(load, [&](Money ttc) { return stamp.ofPaymentMode(mode, ttc); });
    const QString q = formatNumber(m_amounts.quantity, QStringLiteral("0.####"));
    Qte->setText(q);
    qte_tr->setText(q);
    montant->setText(m_amounts.amount.toString(2));
    montant_tr->setText(m_amounts.transportAmount.toString(2));
    Timbre->setText(m_amounts.stamp.toString(2));
    // Without a positive net weight there is no sale to discount, so the box goes back to 0.
    if (m_amounts.net <= Money())
        remise->setText(QStringLiteral("0"));
    total_lb->setText(formatNumber(m_amounts.amountDue, QStringLiteral("#,0.00")));
}

// Weighs the empty truck and stores the result as its tare for later loads too, which is why it
// asks for confirmation. perpeseeClick takes the tare for the current load only.
void TVENTE_CARRIERE::Button1Click()
{
    const QVariant truck = chosenKey(matricule);
    if (truck.isNull()) {
        m_ui.warn(QString::fromUtf8(kSelectTruck));
        matricule->setFocus();
        return;
    }
    // The question comes before the reading, so the weight recorded is the one on the scale after
    // the answer, not one that aged while the message was open.
    if (!m_ui.confirm(QString::fromUtf8(kConfirmTare)))
        return;
    QString refusal;
    const std::optional<Money> weight = readingWeight(&refusal);
    if (!weight) {
        // An empty refusal means the scale gave no figure. Since the operator has just confirmed,
        // that case gets a message too.
        m_ui.warn(refusal.isEmpty() ? QString::fromUtf8(kNotStable) : refusal);
        return;
    }
    guarded([&] {
        const QDate today = m_ctx.clock->today();
        // The truck's tare is what it weighs empty today: recorded at once, whatever this load becomes,
        // by its own save (the session's pending edits are not this screen's to commit).
        recordTruckTare(m_dm.VORTA, truck, *weight, today);
        // Reached once the tare has been recorded; if the save throws, the screen keeps its
        // previous tare and date.
        setTare(*weight);
        date_tare->setDate(today);
        noteWeighing(truck);
    });
}

// Takes the reading as the tare of this load and dates it today, without writing to the truck's
// record: choosing the truck again brings the stored tare back.
void TVENTE_CARRIERE::perpeseeClick()
{
    if (chosenKey(matricule).isNull()) {
        m_ui.warn(QString::fromUtf8(kSelectTruck));
        matricule->setFocus();
        return;
    }
    QString refusal;
    const std::optional<Money> weight = readingWeight(&refusal);
    if (!weight) {
        // When the scale sent no figure the button simply does nothing; the other refusals are
        // shown.
        if (!refusal.isEmpty())
            m_ui.warn(refusal);
        return;
    }
    setTare(*weight);
    date_tare->setDate(m_ctx.clock->today());
    noteWeighing(chosenKey(matricule));
}

// Takes the loaded weight. The product and the truck are required first, so that the amounts and
// the table line that follow from the weight have something to refer to.
void TVENTE_CARRIERE::despeseeClick()
{
    if (chosenKey(produit).isNull()) {
        m_ui.warn(QString::fromUtf8(kSelectProduct));
        return;
    }
    if (chosenKey(matricule).isNull()) {
        m_ui.warn(QString::fromUtf8(kSelectTruck));
        matricule->setFocus();
        return;
    }
    QString refusal;
    const std::optional<Money> weight = readingWeight(&refusal);
    if (!weight && !refusal.isEmpty()) {
        m_ui.warn(refusal);
        return;
    }
    // An empty reading passes the test above and arrives here as a zero gross weight. Setting the
    // gross recalculates the ticket through weightsChanged.
    setGross(weight.value_or(Money()));
    poids_brute->setFocus();
}

// Saves the load and prints its ticket. The stages are kept apart: a refused save leaves the entry
// as it was, while a failed print comes after the sale is stored and the screen cleared.
void TVENTE_CARRIERE::validerbtnClick()
{
    guarded([&] {
        QuarrySaleEntry e;
        e.kind = m_kind;
        e.date = date_piece->date();
        e.purchases = ToggleMouvement->isChecked();
        e.truck = chosenKey(matricule);
        e.driver = chosenKey(chauffeur);
        e.customer = chosenKey(client);
        e.article = chosenKey(produit);
        e.paymentMode = chosenKey(reglement);
        // The weights come from the fields and not from their boxes, whose text is a formatted
        // copy; the prices below exist nowhere but in the boxes.
        e.tare = m_tare;
        e.gross = m_gross;
        // The minimum date, shown as blank, is turned into a null date so that it is not stored as
        // a real tare date.
        e.tareDate = date_tare->date() == date_tare->minimumDate() ? QDate() : date_tare->date();
        e.unitPrice = boxMoney(p_u);
        e.discount = boxMoney(remise);
        e.transportUnitPrice = boxMoney(pu_tr);
        e.collected = boxMoney(Encaisser);
        e.unite = scaleSettings().unite;
        // Supplies an account if the save asks for one. A chooser in the context takes precedence,
        // then the accounts list with the row left current in it. Giving up in the list, or having
        // no list at all, returns no account.
        QuarrySale sale(m_dm, m_ui, *m_ctx.clock, m_ctx.login, [this]() -> std::optional<int> {
            if (m_ctx.chooseAccount)
                return m_ctx.chooseAccount(this);
            if (m_ctx.pickList && m_ctx.pickList(m_ctx, widgets::MasterList::Accounts, this)) {
                data::Dataset& accounts = m_dm.ds(QStringLiteral("COMPTES"));
                if (documents::hasCurrentRow(accounts))
                    return accounts.field(QStringLiteral("ID_CPTE")).asInt();
            }
            return std::nullopt;
        });
        const QuarrySaveResult r = sale.save(e);
        if (!r.saved) {
            // A refusal names the box at fault and the focus goes there. None leaves the focus
            // alone, and in each case what was entered stays on the screen.
            switch (r.focus) {
            case QuarryBox::Truck:
                matricule->setFocus();
                break;
            case QuarryBox::Customer:
                client->setFocus();
                break;
            case QuarryBox::Product:
                produit->setFocus();
                break;
            case QuarryBox::None:
                break;
            }
            return;
        }
        m_ui.status(QStringLiteral("Bon N° %1 enregistré").arg(r.sale.number));
        // The load is saved: the entry is cleared before the ticket prints, so a printer that fails
        // leaves nothing on the screen that a second "Valider" would save again.
        ResetSaleEntry();
        matricule->setFocus();
        // Without report layouts the sale stays saved and simply has no ticket.
        if (!m_ctx.reports)
            return;
        // A try of its own inside guarded, so that the message can carry the ticket number and say
        // that the sale is stored. The ticket is built from the saved document, as the boxes are
        // already blank.
        try {
            printTicket(quarryTicket(m_dm, *m_ctx.reports, r.sale.document));
        } catch (const std::exception& e) {
            m_ui.warn(QString::fromUtf8(kTicketNotPrinted).arg(r.sale.number, QString::fromUtf8(e.what())));
        }
    });
}

// Common exit of the three kinds of ticket: just saved, reprinted and free. A printTicket function
// in the context takes the place of the preview.
void TVENTE_CARRIERE::printTicket(const report::Document& ticket)
{
    // The preview, as every other print has, so that a workstation without a default printer still
    // chooses a printer or writes the ticket to a PDF file.
    if (m_ctx.printTicket)
        m_ctx.printTicket(ticket, 1);
    else
        widgets::showPrint(m_ctx, ticket, this);
}

// Reprints a saved ticket by its number. The search is limited to this screen's kind and to the
// fiscal year, so a number used again in another year or kind does not bring up the wrong ticket.
void TVENTE_CARRIERE::Imprimer_bltinClick()
{
    guarded([&] {
        if (!m_ctx.reports)
            return;
        const QDate from = documents::fiscalYearStart(m_dm), to = documents::fiscalYearEnd(m_dm);
        const QVariantMap period{
            {QStringLiteral("K"), m_kind}, {QStringLiteral("D1"), from}, {QStringLiteral("D2"), to}};
        // The latest ticket is offered as the default answer; the key decides between two with the
        // same date and time. If the year has none, the proposal is empty.
        const QString last =
            db::selectValue(
                m_dm.TR_VORTA,
                QStringLiteral(
                    "select first 1 NUM_PIECE from ENTETE_SORTIES where NATURE_SORTIE = :K and "
                    "DATE_PIECE between :D1 and :D2 order by DATETIME_PIECE desc, ID_ENT_SORT desc"),
                period)
                .toString();
        bool ok = false;
        const QString number = m_ui.askText(QStringLiteral("N° de Bon"), last, &ok, false,
                                            QStringLiteral("Choisir N° de bon à imprimer"))
                                   .trimmed();
        // Giving up and validating an empty number both end here, before the entry on the screen
        // is touched.
        if (!ok || number.isEmpty())
            return;
        // Starts from the same kind and dates as the proposal, so the number offered is one that
        // this search can find.
        QVariantMap find = period;
        find.insert(QStringLiteral("N"), number);
        const QVariant document = db::selectValue(
            m_dm.TR_VORTA,
            QStringLiteral(
                "select first 1 ID_ENT_SORT from ENTETE_SORTIES where NATURE_SORTIE = :K and DATE_PIECE "
                "between :D1 and :D2 and NUM_PIECE = :N"),
            find);
        if (document.isNull()) {
            m_ui.warn(QStringLiteral("Aucun bon N° %1 dans l'exercice.").arg(number));
            return;
        }
        printTicket(quarryTicket(m_dm, *m_ctx.reports, document.toLongLong()));
        ResetSaleEntry();
        matricule->setFocus();
    });
}

// Prints what is on the screen without saving it. The names are the text of the boxes and not
// chosen keys, so a truck or a party missing from the lists can be typed in freely.
void TVENTE_CARRIERE::Button2Click()
{
    guarded([&] {
        if (!m_ctx.reports)
            return;
        FreeTicket t;
        t.purchase = ToggleMouvement->isChecked();
        t.party = client->currentText();
        t.registration = matricule->currentText();
        t.product = produit->currentText();
        // Rounds before dividing: 12.6 gives 13, where dropping the decimals in an integer
        // division would give 12.
        const auto whole = [](Money w) { return w.rounded(0).units() / Money::kScale; };
        t.gross = whole(m_gross);
        t.tare = whole(m_tare);
        // The net is rounded from the exact weights, not worked out from the two figures already
        // rounded.
        t.net = whole(netWeight(m_tare, m_gross));
        t.moment = m_ctx.clock->now();
        printTicket(freeTicket(m_dm, *m_ctx.reports, t));
        ResetSaleEntry();
        matricule->setFocus();
    });
}

void TVENTE_CARRIERE::focusMoved(QWidget* from, QWidget* to)
{
    // A box left empty for another box of the screen sends the operator back to it; a button (a
    // weighing, "Annuler", "Fermer") may be pressed whatever the boxes hold.
    if (m_callingBack || !from || !to || to->window() != this || !isVisible())
        return;
    // Stops here unless the focus goes to an entry box; QDateEdit is included as a spin box.
    if (!qobject_cast<QLineEdit*>(to) && !qobject_cast<QComboBox*>(to) &&
        !qobject_cast<QAbstractSpinBox*>(to))
        return;
    // In an editable combo box the focus may be on the combo or on the line edit inside it, so
    // both count as the same box.
    const auto left = [&](QComboBox* box) { return from == box || from == box->lineEdit(); };
    const auto into = [&](QComboBox* box) { return to == box || to == box->lineEdit(); };
    QComboBox* back = nullptr;
    const char* message = nullptr;
    // The destination also requires a customer: going from DESTINATION to REF with none chosen
    // returns to the client box. Moving into the client box is allowed, as that is where the gap
    // gets filled. The product is checked only when this test does not apply.
    if ((left(client) || left(DESTINATION)) && !into(client) && chosenKey(client).isNull()) {
        back = client;
        message = kCustomerMissing;
    } else if (left(produit) && !into(produit) && chosenKey(produit).isNull()) {
        back = produit;
        message = kProductMissing;
    }
    if (!back)
        return;
    // After the focus change has ended: a message box opened inside it would take the focus again.
    // Until the operator is back in the box, the moves of the focus (the message's, ours) ask nothing.
    m_callingBack = true;
    // Naming the screen as context cancels the call if the screen is destroyed first. The box and
    // the message are captured by value, because the locals are gone when the timer runs.
    QTimer::singleShot(0, this, [this, back, message] {
        // The screen may have been closed in the meantime, in which case there is nothing to ask;
        // the flag is lowered either way.
        if (isVisible()) {
            m_ui.warn(QString::fromUtf8(message));
            back->setFocus();
        }
        m_callingBack = false;
    });
}

// Readies the screen for the next truck. The payment mode, the "Achats" setting and the table of
// weighings are left as they are, so they carry over from one load to the next.
void TVENTE_CARRIERE::ResetSaleEntry()
{
    numero->clear();
    date_piece->setDate(m_ctx.clock->today());
    for (QComboBox* box : {matricule, chauffeur, client, DESTINATION, produit})
        chooseKey(box, {});
    for (QLineEdit* box : {CODE_CHAUFFEUR, code_client, code_destination, REF})
        box->clear();
    // Signals are held back so that weightsChanged does not run with a zero tare and the previous
    // gross, which would treat the whole gross as net. It can run at setGross, when both weights
    // are zero.
    tare->blockSignals(true);
    setTare(Money());
    tare->blockSignals(false);
    setGross(Money());
    date_tare->setDate(date_tare->minimumDate());
    for (QLineEdit* box : {Qte, p_u, montant, remise, Timbre, pu_tr, qte_tr, montant_tr})
        box->setText(QStringLiteral("0"));
    // Each truck pays for itself: a collected amount never carries over to the next load.
    Encaisser->setText(QStringLiteral("0"));
    // Called explicitly because setGross sends no signal when the box already shows zero, and the
    // total label has to be refreshed in that case too.
    RecalcSaleAmounts();
}

void TVENTE_CARRIERE::AnnulerbtnClick()
{
    ResetSaleEntry();
    matricule->setFocus();
}

// reject() passes through done(), which stops the scale again; the entry on the screen is dropped
// without being saved.
void TVENTE_CARRIERE::FermerbtnClick()
{
    stopScale();
    reject();
}

void TVENTE_CARRIERE::connect_btnClick()
{
    m_scale->toggleConnection();
}

void TVENTE_CARRIERE::ConfigurerbtnClick()
{
    m_scale->configure();
}

// The client box holds customers or suppliers according to this setting, so its list is read again
// on a change. This also runs when FormShow unchecks the box.
void TVENTE_CARRIERE::ToggleMouvementClick()
{
    guarded([&] { loadParties(); });
}

// exchange reads the flag and lowers it in one step, so one Enter is held back and the next
// behaves normally.
bool TVENTE_CARRIERE::enterPressed(QWidget* focus)
{
    // A code box has already looked its code up (its returnPressed comes before the screen sees the
    // key); one that put the focus where the operator goes next keeps it there.
    if (std::exchange(m_focusPlaced, false))
        return true;
    return Screen::enterPressed(focus);
}

bool TVENTE_CARRIERE::eventFilter(QObject* watched, QEvent* event)
{
    // A line edit keeps the down arrow for itself: the two code boxes take it as "look it up and go on".
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Down)
        return Screen::eventFilter(watched, event);
    if (watched == REF) {
        referenceEntered();
        // No Enter follows a down arrow. Left raised, the flag would swallow the next Enter the
        // operator presses.
        m_focusPlaced = false;
        return true;
    }
    if (watched == code_client) {
        codeEntered(code_client, client, QString::fromLatin1(kCustomerByCode));
        // On an unknown code the focus stays in the box, which codeEntered has emptied for another
        // try.
        if (!chosenKey(client).isNull())
            REF->setFocus();
        return true;
    }
    return Screen::eventFilter(watched, event);
}

// Escape gives the load up, exactly as "Fermer" does.
void TVENTE_CARRIERE::escapePressed()
{
    FermerbtnClick();
}

void TVENTE_CARRIERE::done(int result)
{
    // However the screen goes (its buttons, Escape, the window's close button), the polling stops first.
    stopScale();
    Screen::done(result);
}

// The window's close button arrives here first, so the scale is stopped before the base class
// decides how to close.
void TVENTE_CARRIERE::closeEvent(QCloseEvent* e)
{
    stopScale();
    Screen::closeEvent(e);
}

// The screen is a local variable: it is destroyed when showThrough returns, and its destructor
// makes sure the scale is stopped.
void showQuarrySale(const WeighbridgeScreenContext& context, int kind, QWidget* parent)
{
    TVENTE_CARRIERE screen(context, kind, parent);
    widgets::showThrough(context, screen);
}

} // namespace vorta::weighbridge::ui
