#pragma once
// TBON_TR_ACHATS ("Bon de transport"): the transport of the purchase being entered, on its header
// (destination with its arrival and price, truck, driver, transport service supplier, quantity, unit
// price and the amount the data module keeps). The entry's logic proposes the quantity before it
// shows and the destination's price once one is chosen.
#include "purchases/purchase_entry.h"
#include "purchases/ui/purchase_screens.h"
#include "ui_common/screen.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vorta::widgets {
class DataBinder;
class LookupBox;
class TransportForm;
} // namespace vorta::widgets

namespace vorta::purchases::ui {

// The service suppliers of the transport: third parties that supply (CLIENT 0) or both (MIXTE 1).
void ensureTransportSuppliers(TDM& dm);

class TBON_TR_ACHATS : public widgets::Screen
{
    Q_OBJECT
public:
    TBON_TR_ACHATS(const PurchaseScreenContext& context, PurchaseEntry& entry, QWidget* parent = nullptr);
    ~TBON_TR_ACHATS() override;

    widgets::LookupBox* DESTINATION = nullptr;
    QLineEdit* ARRIVE = nullptr;  // the destination's arrival, shown
    QLineEdit* PU_DEST = nullptr; // the destination's price, shown
    widgets::LookupBox* MATRICULE = nullptr;
    widgets::LookupBox* CHAUFFEUR = nullptr;
    widgets::LookupBox* FOURNISSEUR = nullptr;
    QLineEdit* QTE_TR = nullptr;
    QLineEdit* PU_TR = nullptr;
    QLabel* MONTANT_TR = nullptr;
    QPushButton* Fermer = nullptr;

public slots:
    void DESTINATIONExit();
    void FermerClick();

private:
    void refreshEchoes();

    PurchaseEntry& m_entry;
    widgets::DataBinder* m_binder = nullptr;
    std::unique_ptr<widgets::TransportForm> m_form;
};

} // namespace vorta::purchases::ui
