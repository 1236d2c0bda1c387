/*
 * Builds the transport widgets of a document over the header dataset held by the binder. The
 * constructor makes the editable boxes, bound to the header's columns, and the echo widgets, which
 * are bound to nothing. refresh() fills the echoes from the header, the DESTINATION list and, for
 * the supplier's name, the CLIENTS table. Nothing here listens to the header, so the owner has to
 * call refresh() once the form is built and after each change the echoes must follow.
 */
#include "ui_common/transport_form.h"

#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "documents/document_data.h"
#include "ui_common/db_widgets.h"
#include "ui_common/lookup_box.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace vorta::widgets {

using data::Dataset;

namespace {

const QString kDestinations = QStringLiteral("DESTINATION");

} // namespace

// The setup is copied because refresh() needs its column names later, while `dm` and `binder` are
// kept by reference and must outlive the form.
TransportForm::TransportForm(TDM& dm, DataBinder& binder, const TransportFormSetup& setup, QWidget* parent)
    : m_dm(dm), m_binder(binder), m_setup(setup)
{
    auto lookup = [&](const QString& name, const QString& column, Dataset& list, const char* key,
                      const char* shown) {
        auto* box = new LookupBox(binder, column, documents::opened(list), QLatin1String(key),
                                  QLatin1String(shown), parent);
        box->setObjectName(name);
        return box;
    };
    destination = lookup(QStringLiteral("DESTINATION"), setup.destinationColumn, dm.ds(kDestinations),
                         "ID_DESTINATION", "DEPRAT");
    arrival = new QLineEdit(parent);
    destinationPrice = new QLineEdit(parent);
    // Disabled because their text comes from refresh(): typing there would reach no column.
    for (QLineEdit* echo : {arrival, destinationPrice})
        echo->setEnabled(false);
    truck = lookup(setup.truckName, setup.truckColumn, dm.ds(QStringLiteral("CAMIONS")), "ID_CAMION",
                   "MATRICULE");
    driver = lookup(QStringLiteral("CHAUFFEUR"), setup.driverColumn, dm.ds(QStringLiteral("CHAUFFEURS")),
                    "ID_CHAUFFEUR", "NOM");
    // One of the two supplier widgets is made and the other stays null; the rows below and
    // refresh() test these pointers to know which case they are in.
    if (setup.suppliers) {
        supplierBox = lookup(QStringLiteral("FOURNISSEUR"), setup.supplierColumn, *setup.suppliers,
                             "ID_CLIENT", "DENOMINATION");
    } else {
        supplierName = new QLabel(parent);
        supplierName->setObjectName(QStringLiteral("fournisseur"));
    }
    quantity = binder.lineEdit(QStringLiteral("QTE_TR"), parent);
    quantity->setObjectName(QStringLiteral("QTE_TR"));
    price = binder.lineEdit(QStringLiteral("PU_TR"), parent);
    price->setObjectName(setup.priceName);
    amount = new QLabel(parent);
    amount->setObjectName(QStringLiteral("MONTANT_TR"));
    amount->setFrameShape(QFrame::StyledPanel);

    // Created without a parent: the caller must install it on a widget, which then takes ownership
    // of it.
    layout = new QFormLayout;
    auto* destinationRow = new QHBoxLayout;
    destinationRow->addWidget(destination, 1);
    destinationRow->addWidget(arrival, 1);
    destinationRow->addWidget(destinationPrice);
    layout->addRow(QStringLiteral("Destination"), destinationRow);
    layout->addRow(QStringLiteral("Matricule camion"), truck);
    if (supplierName)
        layout->addRow(QStringLiteral("Fournisseur de services"), supplierName);
    layout->addRow(QStringLiteral("Chauffeur"), driver);
    if (supplierBox)
        layout->addRow(QStringLiteral("Fournisseur de services"), supplierBox);
    layout->addRow(QStringLiteral("Quantité"), quantity);
    layout->addRow(QStringLiteral("Prix unitaire"), price);
    layout->addRow(QStringLiteral("Montant"), amount);
}

QString TransportForm::destinationArrival() const
{
    Dataset& destinations = m_dm.ds(kDestinations);
    // A closed list is not searched and gives an empty text, as does a key that no row carries.
    const std::optional<int> at =
        destinations.isActive()
            ? destinations.find(QStringLiteral("ID_DESTINATION"),
                                m_binder.dataset().field(m_setup.destinationColumn).value())
            : std::nullopt;
    return at ? destinations.valueAt(*at, destinations.field(QStringLiteral("ARRIVE")).index()).toString()
              : QString();
}

void TransportForm::refresh()
{
    const Dataset& h = m_binder.dataset();
    Dataset& destinations = m_dm.ds(kDestinations);
    // Searched again for the price, since destinationArrival() gives back just the text.
    const std::optional<int> at =
        destinations.isActive()
            ? destinations.find(QStringLiteral("ID_DESTINATION"), h.field(m_setup.destinationColumn).value())
            : std::nullopt;
    arrival->setText(destinationArrival());
    destinationPrice->setText(
        at ? formatNumber(moneyFromVariant(
                              destinations.valueAt(*at, destinations.field(QStringLiteral("PU_TR")).index())),
                          QStringLiteral("#,0.00"))
           : QString());
    // With a supplier list the bound box shows the name by itself. Here it is queried at each
    // refresh, and a header without a supplier blanks the label without a query.
    if (supplierName) {
        const QVariant transporter = h.field(m_setup.supplierColumn).value();
        supplierName->setText(
            transporter.isNull()
                ? QString()
                : db::selectValue(m_dm.TR_VORTA,
                                  QStringLiteral("SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = :ID"),
                                  {{QStringLiteral("ID"), transporter}})
                      .toString());
    }
    // Shown as the header stores it, not multiplied again from the quantity and price boxes.
    amount->setText(formatNumber(h.field(QStringLiteral("MONTANT_TR")).asMoney(), QStringLiteral("#,0.00")));
}

} // namespace vorta::widgets
