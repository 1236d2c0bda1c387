#include "purchases/ui/bon_tr_achats.h"

#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "documents/document_data.h"
#include "ui_common/db_widgets.h"
#include "ui_common/lookup_box.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::purchases::ui {

using data::Dataset;

void ensureTransportSuppliers(TDM& dm)
{
    if (!dm.hasDataset(QStringLiteral("FOURNISSEURS")))
        dm.addDataset(QStringLiteral("FOURNISSEURS"), TDM::On::Company,
                      {QStringLiteral("SELECT * FROM CLIENTS"),
                       QStringLiteral("WHERE CLIENT = 0 OR MIXTE = 1"),
                       QStringLiteral("ORDER BY DENOMINATION")});
}

TBON_TR_ACHATS::TBON_TR_ACHATS(const PurchaseScreenContext& context, PurchaseEntry& entry, QWidget* parent)
    : Screen(*context.dm, *context.ui, Rights::all(), parent), m_entry(entry)
{
    setObjectName(QStringLiteral("BON_TR_ACHATS"));
    setWindowTitle(QStringLiteral("Bon de transport"));
    ensureTransportSuppliers(m_dm);
    Dataset& suppliers = m_dm.ds(QStringLiteral("FOURNISSEURS"));
    suppliers.close();
    suppliers.open();
    Dataset& h = m_dm.ENTET_ENTREES();
    m_binder = new widgets::DataBinder(h, m_ui, this);
    auto lookup = [this](const char* name, const char* column, Dataset& list, const char* key,
                         const char* shown) {
        auto* box = new widgets::LookupBox(*m_binder, QLatin1String(column), documents::opened(list),
                                           QLatin1String(key), QLatin1String(shown), this);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    DESTINATION = lookup("DESTINATION", "ID_DEPART", m_dm.ds(QStringLiteral("DESTINATION")), "ID_DESTINATION",
                         "DEPRAT");
    ARRIVE = new QLineEdit(this);
    PU_DEST = new QLineEdit(this);
    for (QLineEdit* echo : {ARRIVE, PU_DEST})
        echo->setEnabled(false);
    MATRICULE =
        lookup("MATRICULE", "ID_MATRICULE", m_dm.ds(QStringLiteral("CAMIONS")), "ID_CAMION", "MATRICULE");
    CHAUFFEUR =
        lookup("CHAUFFEUR", "ID_CHAUFFEUR", m_dm.ds(QStringLiteral("CHAUFFEURS")), "ID_CHAUFFEUR", "NOM");
    FOURNISSEUR = lookup("FOURNISSEUR", "ID_FOUR_TR", suppliers, "ID_CLIENT", "DENOMINATION");
    QTE_TR = m_binder->lineEdit(QStringLiteral("QTE_TR"), this);
    QTE_TR->setObjectName(QStringLiteral("QTE_TR"));
    PU_TR = m_binder->lineEdit(QStringLiteral("PU_TR"), this);
    PU_TR->setObjectName(QStringLiteral("PU_TR"));
    MONTANT_TR = new QLabel(this);
    MONTANT_TR->setObjectName(QStringLiteral("MONTANT_TR"));
    MONTANT_TR->setFrameShape(QFrame::StyledPanel);

    auto* main = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* destination = new QHBoxLayout;
    destination->addWidget(DESTINATION, 1);
    destination->addWidget(ARRIVE, 1);
    destination->addWidget(PU_DEST);
    form->addRow(QStringLiteral("Destination"), destination);
    form->addRow(QStringLiteral("Matricule camion"), MATRICULE);
    form->addRow(QStringLiteral("Chauffeur"), CHAUFFEUR);
    form->addRow(QStringLiteral("Fournisseur de services"), FOURNISSEUR);
    form->addRow(QStringLiteral("Quantité"), QTE_TR);
    form->addRow(QStringLiteral("Prix unitaire"), PU_TR);
    form->addRow(QStringLiteral("Montant"), MONTANT_TR);
    main->addLayout(form);
    Fermer = new QPushButton(QStringLiteral("Fermer"), this);
    Fermer->setObjectName(QStringLiteral("Fermer"));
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
    const Dataset& h = m_dm.ENTET_ENTREES();
    Dataset& destinations = m_dm.ds(QStringLiteral("DESTINATION"));
    const std::optional<int> at = destinations.isActive()
                                      ? destinations.find(QStringLiteral("ID_DESTINATION"),
                                                          h.field(QStringLiteral("ID_DEPART")).value())
                                      : std::nullopt;
    auto cell = [&](const char* column) {
        return at ? destinations.valueAt(*at, destinations.field(QLatin1String(column)).index()) : QVariant();
    };
    ARRIVE->setText(cell("ARRIVE").toString());
    PU_DEST->setText(at ? formatNumber(moneyFromVariant(cell("PU_TR")), QStringLiteral("#,0.00"))
                        : QString());
    MONTANT_TR->setText(
        formatNumber(h.field(QStringLiteral("MONTANT_TR")).asMoney(), QStringLiteral("#,0.00")));
}

void TBON_TR_ACHATS::DESTINATIONExit()
{
    guarded([&] { m_entry.destinationLeft(); });
    m_binder->reload(false);
    refreshEchoes();
}

void TBON_TR_ACHATS::FermerClick()
{
    guarded([&] { m_binder->flush(); });
    accept();
}

} // namespace vorta::purchases::ui
