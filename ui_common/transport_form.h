#pragma once
// The transport of a document, on its header: the destination with its arrival and transport price
// shown beside it, the truck, the driver, the transport service supplier, the quantity, the unit
// price and the amount the data module keeps (shown only). The purchase and the sales entries show it
// in their "Bon de transport" dialogs, each with its own columns, box names and logic.
#include <QString>

class QFormLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace vorta {
class TDM;
}

namespace vorta::data {
class Dataset;
}

namespace vorta::widgets {

class DataBinder;
class DbLineEdit;
class LookupBox;

struct TransportFormSetup
{
    // The header's columns.
    QString destinationColumn;
    QString truckColumn;
    QString driverColumn;
    QString supplierColumn = QStringLiteral("ID_FOUR_TR");
    // The object names of the truck and price boxes.
    QString truckName = QStringLiteral("MATRICULE");
    QString priceName = QStringLiteral("PU_TR");
    // The service supplier chosen from this list (ID_CLIENT, DENOMINATION), after the driver. Without
    // one the supplier is the one the truck brings: only its name is shown, under the truck.
    data::Dataset* suppliers = nullptr;
};

class TransportForm
{
public:
    // The boxes are bound through `binder` (on the header) and made children of `parent`; `layout`
    // holds them in their rows.
    TransportForm(TDM& dm, DataBinder& binder, const TransportFormSetup& setup, QWidget* parent);

    QFormLayout* layout = nullptr;
    LookupBox* destination = nullptr;
    QLineEdit* arrival = nullptr;          // the destination's arrival, shown
    QLineEdit* destinationPrice = nullptr; // the destination's transport price, shown
    LookupBox* truck = nullptr;
    LookupBox* driver = nullptr;
    LookupBox* supplierBox = nullptr; // with a supplier list
    QLabel* supplierName = nullptr;   // without one
    DbLineEdit* quantity = nullptr;
    DbLineEdit* price = nullptr;
    QLabel* amount = nullptr;

    // The destination's arrival, empty when none is chosen.
    QString destinationArrival() const;
    // What is shown beside the boxes, from the header as it stands.
    void refresh();

private:
    TDM& m_dm;
    DataBinder& m_binder;
    TransportFormSetup m_setup;
};

} // namespace vorta::widgets
