#pragma once
// TACHAT_VENTE, "Achat vente direct": the supplier's side, the customer's side and the transport of
// one load on one screen, its free list of transport expenses shown by "Dépenses", "Valider" writing
// the purchase and the resale through DirectPurchaseSale, then staying open on the same parties for the
// next load. "Fermer", Escape and the window's close button drop what no save committed.
#include "ui_common/screen.h"
#include "ui_common/screen_context.h"
#include "weighbridge/direct_purchase_sale.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace vorta::weighbridge::ui {

class TACHAT_VENTE : public widgets::Screen
{
    Q_OBJECT
public:
    TACHAT_VENTE(const widgets::ScreenContext& context, QWidget* parent = nullptr);
    ~TACHAT_VENTE() override;

    // The supplier's side.
    QComboBox* Fournisseur = nullptr;
    QComboBox* REGL_FOUR = nullptr;
    QLineEdit* num_fact = nullptr;
    QDateEdit* DU = nullptr;
    QComboBox* Produit = nullptr;
    QComboBox* magazin = nullptr;
    QDoubleSpinBox* quantite = nullptr;
    QDoubleSpinBox* pua = nullptr;
    QDoubleSpinBox* mntachatht = nullptr;
    // The customer's side.
    QComboBox* Client = nullptr;
    QComboBox* REGL_CLIENT = nullptr;
    QDoubleSpinBox* puv = nullptr;
    QDoubleSpinBox* mntvteht = nullptr;
    QPlainTextEdit* obsvte = nullptr;
    QComboBox* fact_bl = nullptr;
    // The transport.
    QComboBox* matricule = nullptr;
    QComboBox* chauffeur = nullptr;
    QComboBox* fourn_service = nullptr;
    QComboBox* depart = nullptr;
    QComboBox* destination = nullptr;
    QDoubleSpinBox* putr = nullptr;
    QDoubleSpinBox* mnt_tr = nullptr;
    QLabel* total_dep_tr = nullptr;
    QTableWidget* DEP_TR_CXGRID = nullptr;
    QPushButton* VALIDER = nullptr;
    QPushButton* DEPENSES = nullptr;
    QPushButton* FERMER = nullptr;

    // "Valider"; what it wrote.
    DirectTripSaved validate();
    // "Dépenses": the expense list shown, or hidden with its total refreshed.
    void toggleExpenses();
    // The trip as the boxes hold it.
    DirectTrip trip() const;

protected:
    void FormShow() override;
    void escapePressed() override;
    void done(int r) override;

private:
    void build();
    void fillLists();
    void productLeft();
    void customerLeft();
    void routeChosen(QComboBox* from, QComboBox* to);
    void quantityLeft();
    void recompute();
    void typedNameLeft(QComboBox* box, bool driver);

    widgets::ScreenContext m_ctx;
    std::unique_ptr<DirectPurchaseSale> m_logic;
    bool m_closed = false;
};

} // namespace vorta::weighbridge::ui
