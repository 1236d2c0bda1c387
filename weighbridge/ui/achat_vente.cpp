/*
 * Shows one screen for a direct purchase and sale: goods bought from a supplier, sold to a
 * customer and carried by a truck, all with the same quantity. The boxes hold the state; trip()
 * gathers them into one DirectTrip, which validate() hands to the logic object to save. Choosing a
 * product, a party or a route asks that object for a price, and recompute() then refreshes the
 * amounts. The screen has to be built, its lists filled and its defaults set in that order.
 * Closing it by any route ends in done(), which closes the logic object once.
 */
#include "weighbridge/ui/achat_vente.h"

#include "core/common/clock.h"
#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "core/rules/amounts.h"
#include "documents/document_data.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vorta::weighbridge::ui {

using data::Dataset;

namespace {

const Clock& clockOf(const widgets::ScreenContext& c)
{
    // Static, so that the reference handed to the logic object stays valid after this call.
    static const SystemClock system;
    return c.clock ? *c.clock : system;
}

// The third parties of one side, as the boxes list them.
Dataset& parties(TDM& dm, bool customers)
{
    // The two sides overlap: a party with CLIENT 0 and MIXTE 1 appears in both lists, one with
    // CLIENT 1 only among the customers. Each side has its own dataset, so opening one leaves the
    // other as it is.
    const QString name = customers ? QStringLiteral("AV_CLIENTS") : QStringLiteral("AV_FOURNISSEURS");
    if (!dm.hasDataset(name))
        dm.addDataset(name, TDM::On::Company,
                      {customers
                           ? QStringLiteral("select ID_CLIENT, DENOMINATION from CLIENTS where (CLIENT = 1 "
                                            "or MIXTE = 1) and ID_CLIENT > 0 order by DENOMINATION")
                           : QStringLiteral("select ID_CLIENT, DENOMINATION from CLIENTS where CLIENT = 0 "
                                            "and ID_CLIENT > 0 order by DENOMINATION")});
    Dataset& d = dm.ds(name);
    // Closed and reopened on each call, so a party added since the last filling is listed.
    d.close();
    d.open();
    return d;
}

// Fills `box` with the rows of `list`: the display text, the key as the item's data. The choice is
// kept when its key is still listed.
void fill(QComboBox* box, Dataset& list, const char* key, const std::function<QString(const Dataset&)>& text)
{
    // The key is remembered and not the position, since the rows may have changed or moved by the
    // time the box is filled again.
    const QVariant kept = box->currentData();
    const QString typed = box->isEditable() ? box->currentText() : QString();
    // Clearing and refilling change the current item several times; no handler should take that
    // for a choice.
    box->blockSignals(true);
    box->clear();
    documents::opened(list).fetchAll();
    for (list.first(); !list.eof(); list.next())
        box->addItem(text(list), list.field(QLatin1String(key)).value());
    const int at = kept.isValid() ? box->findData(kept) : -1;
    // Qt selects the first item added to an empty box, so the index is set even when it is -1;
    // otherwise the first row would look chosen.
    box->setCurrentIndex(at);
    // Clearing also wiped the edit line, so a text that belongs to no listed row is put back for
    // the user to finish.
    if (at < 0 && box->isEditable())
        box->setEditText(typed);
    box->blockSignals(false);
}

std::function<QString(const Dataset&)> column(const char* name)
{
    // The function keeps the pointer and not a copy of the text, so the name has to outlive it, as
    // a string literal does.
    return [name](const Dataset& d) { return d.field(QLatin1String(name)).asString().trimmed(); };
}

QComboBox* lookupBox(QWidget* parent, const char* name, bool editable = false)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    // Pressing Enter on an unknown text must not add an item without a key; typedNameLeft() adds
    // the item once it has an id.
    if (editable)
        box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(220);
    return box;
}

QDoubleSpinBox* amountBox(QWidget* parent, const char* name, bool readOnly = false, int decimals = 2)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // Negative amounts cannot be entered. A read-only box still accepts setValue(), which is how
    // recompute() fills the amounts.
    box->setRange(0, 1e12);
    box->setDecimals(decimals);
    box->setGroupSeparatorShown(true);
    box->setReadOnly(readOnly);
    if (readOnly)
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

Money moneyOf(const QDoubleSpinBox* box)
{
    return Money::fromDouble(box->value());
}

double valueOf(const Money& m)
{
    return m.toDouble();
}

// The key of the row a box shows; empty when nothing of the list is chosen.
QVariant keyOf(const QComboBox* box)
{
    // In an editable box the index can stay on the last chosen item while its text is being
    // changed. If "AB 12" was chosen and the box now reads "AB 123", the texts differ and no key
    // is returned, so the wrong truck is not taken.
    if (box->currentIndex() < 0 ||
        (box->isEditable() && box->currentText() != box->itemText(box->currentIndex())))
        return {};
    return box->currentData();
}

} // namespace

// The data module and the user interaction must be present in the context, as both are
// dereferenced here; the clock may be missing.
TACHAT_VENTE::TACHAT_VENTE(const widgets::ScreenContext& context, QWidget* parent)
    : Screen(context, Rights::all(), parent), m_ctx(context),
      m_logic(std::make_unique<DirectPurchaseSale>(*context.dm, *context.ui, clockOf(context),
                                                   context.login.userName, context.stockGuard))
{
    setObjectName(QStringLiteral("TACHAT_VENTE"));
    setWindowTitle(QStringLiteral("Achat vente direct"));
    m_logic->setRights([this](int screen) { return rightsFor(screen); });
    // The order matters: the lists need the boxes, and the defaults are looked up among the listed
    // items.
    build();
    fillLists();
    FormShow();
}

TACHAT_VENTE::~TACHAT_VENTE() = default;

void TACHAT_VENTE::build()
{
    auto* layout = new QVBoxLayout(this);
    auto* sides = new QHBoxLayout;

    auto* buying = new QGroupBox(QStringLiteral("Achat"), this);
    auto* b = new QFormLayout(buying);
    Fournisseur = lookupBox(this, "Fournisseur");
    REGL_FOUR = lookupBox(this, "REGL_FOUR");
    num_fact = new QLineEdit(this);
    num_fact->setObjectName(QStringLiteral("num_fact"));
    DU = new QDateEdit(this);
    DU->setObjectName(QStringLiteral("DU"));
    DU->setCalendarPopup(true);
    DU->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    Produit = lookupBox(this, "Produit");
    magazin = lookupBox(this, "magazin");
    // Three decimals for the quantity; the purchase and sale prices keep the usual two, and the
    // transport price below has four.
    quantite = amountBox(this, "quantite", false, 3);
    pua = amountBox(this, "pua");
    mntachatht = amountBox(this, "mntachatht", true);
    b->addRow(QStringLiteral("Fournisseur"), Fournisseur);
    b->addRow(QStringLiteral("Règlement"), REGL_FOUR);
    b->addRow(QStringLiteral("Num facture fournisseur"), num_fact);
    b->addRow(QStringLiteral("Date"), DU);
    b->addRow(QStringLiteral("Produit"), Produit);
    b->addRow(QStringLiteral("Dépôt"), magazin);
    b->addRow(QStringLiteral("Qté"), quantite);
    b->addRow(QStringLiteral("P.U."), pua);
    b->addRow(QStringLiteral("Montant H.T."), mntachatht);
    sides->addWidget(buying);

    auto* selling = new QGroupBox(QStringLiteral("Vente"), this);
    auto* s = new QFormLayout(selling);
    Client = lookupBox(this, "Client");
    REGL_CLIENT = lookupBox(this, "REGL_CLIENT");
    puv = amountBox(this, "puv");
    mntvteht = amountBox(this, "mntvteht", true);
    obsvte = new QPlainTextEdit(this);
    obsvte->setObjectName(QStringLiteral("obsvte"));
    obsvte->setMaximumHeight(60);
    obsvte->setTabChangesFocus(true);
    fact_bl = lookupBox(this, "fact_bl");
    // The order of the two items carries meaning: trip() turns the index into the kind of sale and
    // validate() picks the wording of its message by it.
    fact_bl->addItems({QStringLiteral("Facture"), QStringLiteral("B. L.")});
    s->addRow(QStringLiteral("Client"), Client);
    s->addRow(QStringLiteral("Règlement"), REGL_CLIENT);
    s->addRow(QStringLiteral("P.U."), puv);
    s->addRow(QStringLiteral("Montant H.T."), mntvteht);
    s->addRow(QStringLiteral("Observation"), obsvte);
    s->addRow(QStringLiteral("Les ventes vers Facture/B.L."), fact_bl);
    sides->addWidget(selling);
    layout->addLayout(sides);

    auto* carrying = new QGroupBox(QStringLiteral("Transport"), this);
    auto* t = new QFormLayout(carrying);
    matricule = lookupBox(this, "matricule", true);
    chauffeur = lookupBox(this, "chauffeur", true);
    fourn_service = lookupBox(this, "fourn_service");
    fourn_service->setEnabled(false);
    depart = lookupBox(this, "depart");
    destination = lookupBox(this, "destination");
    putr = amountBox(this, "putr", false, 4);
    mnt_tr = amountBox(this, "mnt_tr", true);
    total_dep_tr = new QLabel(QStringLiteral("0.00"), this);
    total_dep_tr->setObjectName(QStringLiteral("total_dep_tr"));
    total_dep_tr->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    auto* rowA = new QHBoxLayout;
    rowA->addWidget(new QLabel(QStringLiteral("Matricule"), this));
    rowA->addWidget(matricule);
    rowA->addWidget(new QLabel(QStringLiteral("Chauffeur"), this));
    rowA->addWidget(chauffeur);
    rowA->addWidget(new QLabel(QStringLiteral("Fournisseur"), this));
    rowA->addWidget(fourn_service);
    t->addRow(rowA);
    auto* rowB = new QHBoxLayout;
    rowB->addWidget(new QLabel(QStringLiteral("Départ"), this));
    rowB->addWidget(depart);
    rowB->addWidget(new QLabel(QStringLiteral("Destination"), this));
    rowB->addWidget(destination);
    rowB->addWidget(new QLabel(QStringLiteral("P.U."), this));
    rowB->addWidget(putr);
    rowB->addWidget(new QLabel(QStringLiteral("Montant"), this));
    rowB->addWidget(mnt_tr);
    rowB->addWidget(new QLabel(QStringLiteral("Dépenses :"), this));
    rowB->addWidget(total_dep_tr);
    t->addRow(rowB);
    layout->addWidget(carrying);

    // Starts without rows and hidden; toggleExpenses() adds the first row when the grid is opened.
    DEP_TR_CXGRID = new QTableWidget(0, 2, this);
    DEP_TR_CXGRID->setObjectName(QStringLiteral("DEP_TR_CXGRID"));
    DEP_TR_CXGRID->setHorizontalHeaderLabels({QStringLiteral("LIBELLE"), QStringLiteral("MONTANT")});
    DEP_TR_CXGRID->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    DEP_TR_CXGRID->setMaximumHeight(160);
    DEP_TR_CXGRID->setVisible(false);
    layout->addWidget(DEP_TR_CXGRID);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    DEPENSES = new QPushButton(QStringLiteral("Dépenses"), this);
    DEPENSES->setObjectName(QStringLiteral("DEPENSES"));
    VALIDER = new QPushButton(QStringLiteral("Valider"), this);
    VALIDER->setObjectName(QStringLiteral("VALIDER"));
    FERMER = new QPushButton(QStringLiteral("Fermer"), this);
    FERMER->setObjectName(QStringLiteral("FERMER"));
    for (QPushButton* button : {DEPENSES, VALIDER, FERMER}) {
        // In a dialog, Enter presses an auto-default button; without this, Enter in an amount box
        // could save or close.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    // A new row is offered as soon as the last one is filled, rows being appended at the end.
    connect(DEP_TR_CXGRID, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // With rows 0 to 2, filling a cell of row 2 adds row 3. insertRow() creates no items, so
        // it does not set off this handler again.
        if (item->row() == DEP_TR_CXGRID->rowCount() - 1 && !item->text().trimmed().isEmpty())
            DEP_TR_CXGRID->insertRow(DEP_TR_CXGRID->rowCount());
    });
    // Not wrapped here, because validate() does its own guarding and also returns a result.
    connect(VALIDER, &QPushButton::clicked, this, [this] { validate(); });
    connect(DEPENSES, &QPushButton::clicked, this, [this] { guarded([this] { toggleExpenses(); }); });
    connect(FERMER, &QPushButton::clicked, this, &QDialog::reject);
    // editingFinished comes when the box is left or Enter is pressed, not at every digit, and
    // setValue() in code does not raise it.
    connect(quantite, &QDoubleSpinBox::editingFinished, this, [this] { quantityLeft(); });
    connect(pua, &QDoubleSpinBox::editingFinished, this, [this] { recompute(); });
    connect(puv, &QDoubleSpinBox::editingFinished, this, [this] { recompute(); });
    connect(putr, &QDoubleSpinBox::editingFinished, this, [this] { recompute(); });
    connect(DU, &QDateEdit::editingFinished, this, [this] {
        // The logic object judges the date; a date it turns down brings the user back to the box.
        if (!m_logic->dateExit(DU->date()))
            DU->setFocus();
    });
    // activated is raised by the user's choice and not by setCurrentIndex(), so filling the lists
    // or setting the other route box starts no price lookup.
    connect(Produit, qOverload<int>(&QComboBox::activated), this,
            [this] { guarded([this] { productLeft(); }); });
    // The last purchase price depends on both product and supplier, so both boxes share one
    // handler.
    connect(Fournisseur, qOverload<int>(&QComboBox::activated), this,
            [this] { guarded([this] { productLeft(); }); });
    connect(Client, qOverload<int>(&QComboBox::activated), this,
            [this] { guarded([this] { customerLeft(); }); });
    connect(depart, qOverload<int>(&QComboBox::activated), this,
            [this] { guarded([this] { routeChosen(depart, destination); }); });
    connect(destination, qOverload<int>(&QComboBox::activated), this,
            [this] { guarded([this] { routeChosen(destination, depart); }); });
    // lineEdit() is null for a box that is not editable, so matricule and chauffeur have to stay
    // editable.
    connect(matricule->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { guarded([this] { typedNameLeft(matricule, false); }); });
    connect(chauffeur->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { guarded([this] { typedNameLeft(chauffeur, true); }); });
}

void TACHAT_VENTE::fillLists()
{
    TDM& dm = m_ctx.dm ? *m_ctx.dm : this->dm();
    // Runs at the start and after each successful save. fill() keeps each choice that is still
    // listed, so the user's parties, depot and truck survive.
    fill(Fournisseur, parties(dm, false), "ID_CLIENT", column("DENOMINATION"));
    fill(fourn_service, parties(dm, false), "ID_CLIENT", column("DENOMINATION"));
    fill(Client, parties(dm, true), "ID_CLIENT", column("DENOMINATION"));
    // Both boxes are filled from the same dataset; fill() goes back to its first row each time.
    for (QComboBox* box : {REGL_FOUR, REGL_CLIENT})
        fill(box, dm.ds(QStringLiteral("REGLEMENTS")), "ID_REGLEMENT", column("LIBELLE"));
    fill(Produit, dm.ARTICLES(), "ID_ART", column("DESIGNATION"));
    fill(magazin, dm.MAGAZINS(), "ID_MAG", column("MAGAZIN"));
    Dataset& trucks = dm.ds(QStringLiteral("CAMIONS"));
    // Closed first so that fill() reads the trucks again, including names added since; the drivers
    // below are treated alike.
    trucks.close();
    fill(matricule, trucks, "ID_CAMION", column("MATRICULE"));
    Dataset& drivers = dm.ds(QStringLiteral("CHAUFFEURS"));
    drivers.close();
    fill(chauffeur, drivers, "ID_CHAUFFEUR", column("NOM"));
    // Both route boxes carry the same key, ID_DESTINATION, under different texts. That shared key
    // lets routeChosen() find the same route in the other box.
    fill(depart, dm.ds(QStringLiteral("DESTINATION")), "ID_DESTINATION", [](const Dataset& d) {
        return d.field(QStringLiteral("DEPRAT")).asString().trimmed() + QStringLiteral(" - ") +
               d.field(QStringLiteral("ARRIVE")).asString().trimmed();
    });
    fill(destination, dm.ds(QStringLiteral("DESTINATION")), "ID_DESTINATION", column("ARRIVE"));
}

void TACHAT_VENTE::FormShow()
{
    fact_bl->setCurrentIndex(0);
    DU->setDate(clockOf(m_ctx).today());
    Dataset& settings = documents::opened(dm().PARAMETRES());
    const auto preset = [&](QComboBox* box, const char* column) {
        const int at = box->findData(documents::currentValue(settings, QLatin1String(column)));
        // A default is applied only to a box with nothing chosen, and only if its key is listed;
        // otherwise the box stays as it is.
        if (at >= 0 && box->currentIndex() < 0)
            box->setCurrentIndex(at);
    };
    preset(magazin, "ID_DEFALUT_DEPOT");
    preset(REGL_FOUR, "ID_DEF_M_REGL");
    preset(REGL_CLIENT, "ID_DEF_M_REGL");
}

void TACHAT_VENTE::quantityLeft()
{
    recompute();
}

void TACHAT_VENTE::recompute()
{
    // The one quantity serves the purchase, the sale and the transport, so a change to it alters
    // all three amounts.
    const double q = quantite->value();
    mntachatht->setValue(valueOf(rules::lineAmount(moneyOf(pua), q)));
    mntvteht->setValue(valueOf(rules::lineAmount(moneyOf(puv), q)));
    mnt_tr->setValue(valueOf(rules::transportAmount(Money::fromDouble(putr->value()), q)));
}

// A proposed price changes the amount shown beside it: the amounts always say what "Valider" writes.
void TACHAT_VENTE::productLeft()
{
    // Without a supplier there is no last price to look up, and a price already typed stays.
    // Otherwise the price found replaces what the box held.
    if (!keyOf(Fournisseur).isValid())
        return;
    pua->setValue(valueOf(m_logic->lastPurchasePrice(keyOf(Produit), keyOf(Fournisseur))));
    recompute();
}

void TACHAT_VENTE::customerLeft()
{
    if (!keyOf(Client).isValid())
        return;
    // The purchase price now shown is passed along for the proposal, so it should be settled
    // before the customer is chosen.
    puv->setValue(valueOf(m_logic->proposedSalePrice(keyOf(Client), keyOf(Produit), moneyOf(pua))));
    recompute();
}

// One route has a departure and an arrival: both boxes name it, and its price becomes the transport's.
void TACHAT_VENTE::routeChosen(QComboBox* from, QComboBox* to)
{
    const QVariant route = keyOf(from);
    // With no route chosen the other box is emptied too. They must agree, because trip() reads the
    // route from the destination box alone.
    to->setCurrentIndex(route.isValid() ? to->findData(route) : -1);
    putr->setValue(valueOf(m_logic->routePrice(route)));
    recompute();
}

void TACHAT_VENTE::typedNameLeft(QComboBox* box, bool driver)
{
    const QString text = box->currentText().trimmed();
    // A text that matches the chosen item already has its key and needs no lookup.
    if (text.isEmpty() || keyOf(box).isValid())
        return;
    const QVariant id = driver ? m_logic->driverNamed(text) : m_logic->truckNamed(text);
    // Without an id the text stays in the box, but keyOf() finds no key for it and the trip is
    // built without that truck or driver.
    if (!id.isValid())
        return;
    box->blockSignals(true);
    box->addItem(text, id);
    // The new item is the last one: in a box of seven items it becomes number 7, counted from
    // zero. Selecting it makes keyOf() return the id just obtained.
    box->setCurrentIndex(box->count() - 1);
    box->blockSignals(false);
}

void TACHAT_VENTE::toggleExpenses()
{
    if (!DEP_TR_CXGRID->isVisible()) {
        // A row is added when there is none or when the last one already has a label cell. item()
        // is null for a cell never written to, so an untouched last row is reused.
        if (DEP_TR_CXGRID->rowCount() == 0 ||
            DEP_TR_CXGRID->item(DEP_TR_CXGRID->rowCount() - 1, 0) != nullptr)
            DEP_TR_CXGRID->insertRow(DEP_TR_CXGRID->rowCount());
        DEP_TR_CXGRID->setVisible(true);
        DEP_TR_CXGRID->setFocus();
        DEP_TR_CXGRID->setCurrentCell(DEP_TR_CXGRID->rowCount() - 1, 0);
        return;
    }
    Money total;
    // The total is taken from trip(), so it reads the amounts exactly as a save does. The loop's
    // reference to the member keeps the returned trip alive until the loop ends.
    for (const TransportExpense& e : trip().expenses)
        total += e.amount;
    // Hiding the grid keeps its rows, and trip() reads them whether it is visible or not.
    DEP_TR_CXGRID->setVisible(false);
    total_dep_tr->setText(formatNumber(total, QStringLiteral("#,0.00")));
}

DirectTrip TACHAT_VENTE::trip() const
{
    DirectTrip t;
    t.date = DU->date();
    t.supplierInvoice = num_fact->text().trimmed();
    // Here and below, a box with nothing chosen gives an empty value; whether that is acceptable
    // is left to the save.
    t.supplier = keyOf(Fournisseur);
    t.purchaseMode = keyOf(REGL_FOUR);
    t.product = keyOf(Produit);
    t.depot = keyOf(magazin);
    t.customer = keyOf(Client);
    t.saleMode = keyOf(REGL_CLIENT);
    t.truck = keyOf(matricule);
    t.driver = keyOf(chauffeur);
    t.route = keyOf(destination);
    // The text goes along only with a key, so a name that was typed but not recognised does not
    // reach the trip.
    t.truckText = t.truck.isValid() ? matricule->currentText() : QString();
    t.driverText = t.driver.isValid() ? chauffeur->currentText() : QString();
    t.destinationText = t.route.isValid() ? destination->currentText() : QString();
    t.observation = obsvte->toPlainText();
    t.quantity = quantite->value();
    t.transportQuantity = quantite->value();
    t.purchasePrice = moneyOf(pua);
    t.salePrice = moneyOf(puv);
    t.transportPrice = Money::fromDouble(putr->value());
    // "Facture" at index 0 gives 1, and "B. L." at index 1 gives 2.
    t.saleKind = fact_bl->currentIndex() + 1;
    for (int row = 0; row < DEP_TR_CXGRID->rowCount(); ++row) {
        const QTableWidgetItem* label = DEP_TR_CXGRID->item(row, 0);
        const QTableWidgetItem* amount = DEP_TR_CXGRID->item(row, 1);
        // The grid always offers one row more than was typed: a row left blank is no expense.
        if ((!label || label->text().trimmed().isEmpty()) && (!amount || amount->text().trimmed().isEmpty()))
            continue;
        bool ok = false;
        // A decimal comma and grouping spaces are accepted: "1 250,50" becomes "1250.50". A text
        // that still is not a number counts as 0, and the row is kept with its label.
        const double value = amount ? amount->text()
                                          .replace(QLatin1Char(','), QLatin1Char('.'))
                                          .remove(QLatin1Char(' '))
                                          .toDouble(&ok)
                                    : 0;
        t.expenses.push_back(
            {label ? label->text().trimmed() : QString(), Money::fromDouble(ok ? value : 0)});
    }
    return t;
}

DirectTripSaved TACHAT_VENTE::validate()
{
    // Brings the displayed amounts up to date first, so they match the quantity and prices about
    // to be saved.
    recompute();
    DirectTripSaved saved;
    guarded([&] {
        saved = m_logic->save(trip());
        // After a refusal the boxes keep their contents for correction. The date is checked again,
        // and the focus goes there if it is the cause.
        if (!saved.saved) {
            if (!m_logic->dateExit(DU->date()))
                DU->setFocus();
            return;
        }
        // Only what changes from one load to the next is typed again.
        if (saved.sale.isValid()) {
            // The expenses are cleared only when a sale was saved; after a purchase alone they
            // stay in the grid for the next attempt.
            DEP_TR_CXGRID->setRowCount(0);
            total_dep_tr->setText(QStringLiteral("0.00"));
        }
        num_fact->clear();
        quantite->setValue(0);
        obsvte->clear();
        // The lists are read again with the choices kept, so the next load starts from the same
        // parties and truck.
        fillLists();
        // A purchase and an invoice numbered 125 give "Achat enregistré, facture N° 125"; a
        // delivery note alone gives "B.L. N° 125". When neither was made, nothing is said.
        QString said = saved.purchase.isValid() ? QStringLiteral("Achat enregistré") : QString();
        if (saved.sale.isValid())
            said +=
                (said.isEmpty() ? QString() : QStringLiteral(", ")) +
                (fact_bl->currentIndex() == 0 ? QStringLiteral("facture N° ") : QStringLiteral("B.L. N° ")) +
                saved.saleNumber;
        if (!said.isEmpty())
            interaction().status(said);
        Fournisseur->setFocus();
    });
    return saved;
}

void TACHAT_VENTE::escapePressed()
{
    // Takes the same way out as "Fermer": reject() leads to done(), where the logic object is
    // closed.
    reject();
}

// Whichever way the screen goes, what no save committed goes with it.
void TACHAT_VENTE::done(int r)
{
    // done() can be called more than once; the flag is set before closing, so the logic object is
    // closed a single time while the dialog's own handling below still runs.
    if (!m_closed) {
        m_closed = true;
        guarded([this] { m_logic->close(); });
    }
    Screen::done(r);
}

} // namespace vorta::weighbridge::ui
