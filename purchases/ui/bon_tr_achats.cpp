/*
 * Edits the transport part of the purchase being entered, directly on the header row in
 * ENTET_ENTREES. The constructor opens FOURNISSEURS, puts a binder on the header and lets
 * TransportForm make the boxes, which the public members then point to. Choosing a destination
 * runs the entry's rule and reloads the boxes, and Fermer flushes them to the row. The window
 * holds the entry by reference, so the entry must outlive it.
 */
#include "purchases/ui/bon_tr_achats.h"

#include "core/dm/tdm.h"
#include "ui_common/db_widgets.h"
#include "ui_common/lookup_box.h"
#include "ui_common/transport_form.h"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::purchases::ui {

using data::Dataset;

void ensureTransportSuppliers(TDM& dm)
{
    // The dataset stays in the data module after the first call, so a second window must not add
    // it again.
    if (!dm.hasDataset(QStringLiteral("FOURNISSEURS")))
        dm.addDataset(QStringLiteral("FOURNISSEURS"), TDM::On::Company,
                      {QStringLiteral("SELECT * FROM CLIENTS"),
                       QStringLiteral("WHERE CLIENT = 0 OR MIXTE = 1"),
                       QStringLiteral("ORDER BY DENOMINATION")});
}

TBON_TR_ACHATS::TBON_TR_ACHATS(const PurchaseScreenContext& context, PurchaseEntry& entry, QWidget* parent)
    : Screen(context, Rights::all(), parent), m_entry(entry)
{
    setObjectName(QStringLiteral("BON_TR_ACHATS"));
    setWindowTitle(QStringLiteral("Bon de transport"));
    ensureTransportSuppliers(m_dm);
    Dataset& suppliers = m_dm.ds(QStringLiteral("FOURNISSEURS"));
    // Closed first so that the query runs again and lists suppliers added since the last opening.
    suppliers.close();
    suppliers.open();
    Dataset& h = m_dm.ENTET_ENTREES();
    m_binder = new widgets::DataBinder(h, m_ui, this);
    widgets::TransportFormSetup setup;
    setup.destinationColumn = QStringLiteral("ID_DEPART");
    setup.truckColumn = QStringLiteral("ID_MATRICULE");
    setup.driverColumn = QStringLiteral("ID_CHAUFFEUR");
    setup.suppliers = &suppliers;
    m_form = std::make_unique<widgets::TransportForm>(m_dm, *m_binder, setup, this);
    DESTINATION = m_form->destination;
    ARRIVE = m_form->arrival;
    PU_DEST = m_form->destinationPrice;
    MATRICULE = m_form->truck;
    CHAUFFEUR = m_form->driver;
    FOURNISSEUR = m_form->supplierBox;
    QTE_TR = m_form->quantity;
    PU_TR = m_form->price;
    MONTANT_TR = m_form->amount;

    auto* main = new QVBoxLayout(this);
    main->addLayout(m_form->layout);
    Fermer = new QPushButton(QStringLiteral("Fermer"), this);
    Fermer->setObjectName(QStringLiteral("Fermer"));
    // Keeps Enter in a box from pressing this button and closing the window.
    Fermer->setAutoDefault(false);
    main->addWidget(Fermer, 0, Qt::AlignRight);
    connect(Fermer, &QPushButton::clicked, this, &TBON_TR_ACHATS::FermerClick);
    // The destination's price comes as soon as one is chosen.
    connect(DESTINATION, &QComboBox::activated, this, &TBON_TR_ACHATS::DESTINATIONExit);
    connect(&h, &Dataset::rowChanged, this, &TBON_TR_ACHATS::refreshEchoes);
    m_binder->reload(true);
    refreshEchoes();
}

TBON_TR_ACHATS::~TBON_TR_ACHATS()
{
    m_dm.ds(QStringLiteral("FOURNISSEURS")).close();
}

void TBON_TR_ACHATS::refreshEchoes()
{
    m_form->refresh();
}

void TBON_TR_ACHATS::DESTINATIONExit()
{
    // The rule comes before the reload, so that the boxes show the price it put on the header.
    guarded([&] { m_entry.destinationLeft(); });
    m_binder->reload(false);
    refreshEchoes();
}

void TBON_TR_ACHATS::FermerClick()
{
    // Flushed before accept(), so that the box typed last still reaches the header.
    guarded([&] { m_binder->flush(); });
    accept();
}

} // namespace vorta::purchases::ui
