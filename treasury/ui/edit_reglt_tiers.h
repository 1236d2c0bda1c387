#pragma once
// The settlement entry "Edtion reglement": one settlement row of `REGLT_TIERS`, as its opener
// positioned it (the settlement list, or a document screen settling its document), with the third
// party's balance, the open-invoice picker "Factures", the receipt and the cheque. The logic is
// SettlementEntry's.
#include "treasury/settlement_entry.h"
#include "treasury/ui/treasury_screens.h"
#include "ui_common/entry_form.h"

class QLabel;
class QPushButton;

namespace vorta::widgets {
class DataBinder;
class DatasetGrid;
class DbCheckBox;
class DbComboBox;
class DbLineEdit;
class LookupBox;
} // namespace vorta::widgets

namespace vorta::treasury::ui {

class TEDIT_REGLT_TIERS : public widgets::EntryForm
{
    Q_OBJECT
public:
    TEDIT_REGLT_TIERS(const TreasuryScreenContext& context, const SettlementOpening& opening,
                      QWidget* parent = nullptr);
    ~TEDIT_REGLT_TIERS() override;

    SettlementEntry& entry() { return m_entry; }
    // "Valider" stored the row.
    bool stored() const { return m_stored; }

    widgets::DbLineEdit* DATE_REGT = nullptr;
    widgets::LookupBox* COMPTE = nullptr;
    widgets::LookupBox* CODE = nullptr;
    widgets::LookupBox* TIERS = nullptr;
    widgets::DbLineEdit* REPRESENTANT = nullptr;
    widgets::DbLineEdit* LIBELLE = nullptr;
    QLabel* solde = nullptr;
    widgets::DbLineEdit* MONTANT = nullptr;
    widgets::DbLineEdit* REMISE = nullptr;
    QLabel* Label7 = nullptr; // "Chèque N°"
    widgets::DbLineEdit* NUM_CHEQUE = nullptr;
    widgets::DbLineEdit* DATE_CHEQUE = nullptr;
    widgets::DbComboBox* ETAT = nullptr;
    widgets::DbCheckBox* BARRE = nullptr;
    QPushButton* factures = nullptr;
    widgets::DatasetGrid* FACT_CLIENTS = nullptr; // the customer picker, hidden until "Factures"
    widgets::DatasetGrid* FACT_FOURN = nullptr;   // the supplier picker
    QLabel* pickedTotal = nullptr;                // the footer sum of the picked invoices
    QPushButton* IMPRIMER = nullptr;
    QPushButton* VALIDER = nullptr;
    QPushButton* ANNULER = nullptr;
    QPushButton* IMP_CHEQUE = nullptr;

public slots:
    void VALIDERClick();
    void ANNULERClick() { cancelEntry(); }
    void IMPRIMERClick();
    void IMP_CHEQUEClick();
    void facturesClick();
    bool TIERSExit();
    bool DATE_REGTExit();
    void NUM_CHEQUEExit();
    void FormShow() override;

protected:
    void cancelDocument() override;

private:
    widgets::DatasetGrid* picker() const;
    void refreshPickedTotal();
    QList<int> pickedRows() const;

    TreasuryScreenContext m_ctx;
    SettlementOpening m_opening;
    SettlementEntry m_entry;
    widgets::DataBinder* m_binder = nullptr;
    bool m_stored = false;
};

// Shows the settlement entry over `parent` on the row `REGLT_TIERS` is on, through the context's
// modal runner; true when its "Valider" stored the row (posted and committed).
bool showSettlementEntry(const TreasuryScreenContext& context, const SettlementOpening& opening,
                         QWidget* parent = nullptr);

// A document screen's "Règlement": the document's settlement row prepared (its right checked, the
// row it already has or a new one filled from `document`), the entry shown, and the row given up
// when it was not stored. True when the row was stored.
bool settleDocument(const TreasuryScreenContext& context, const DocumentSettlement& document,
                    QWidget* parent = nullptr);

} // namespace vorta::treasury::ui
