#pragma once
// TEDIT_VIR_FONDS "Edtion virement de fonds": the fund transfer `VIR_FONDS` is on (appended or put in
// edit by the list), its boxes checked when left, "Valider" numbering and committing it, the voucher.
// The logic is FundTransferEntry's.
#include "treasury/fund_transfers.h"
#include "treasury/ui/treasury_screens.h"
#include "ui_common/entry_form.h"

class QPushButton;

namespace vorta::widgets {
class DataBinder;
class DbLineEdit;
class LookupBox;
} // namespace vorta::widgets

namespace vorta::treasury::ui {

class TEDIT_VIR_FONDS : public widgets::EntryForm
{
    Q_OBJECT
public:
    TEDIT_VIR_FONDS(const TreasuryScreenContext& context, QWidget* parent = nullptr);
    ~TEDIT_VIR_FONDS() override;

    bool stored() const { return m_stored; }

    widgets::DbLineEdit* NUM_VIR_FOND = nullptr; // "Num", drawn at "Valider"
    widgets::DbLineEdit* DATE_OPER = nullptr;
    widgets::LookupBox* COMPTE1 = nullptr; // "Crédit"
    widgets::LookupBox* COMPTE2 = nullptr; // "Débit"
    widgets::DbLineEdit* LIBELLE = nullptr;
    widgets::DbLineEdit* MONTANT = nullptr;
    QPushButton* IMPRIMER = nullptr;
    QPushButton* VALIDER = nullptr;
    QPushButton* ANNULER = nullptr;

public slots:
    void VALIDERClick();
    void ANNULERClick() { cancelEntry(); }
    void IMPRIMERClick();
    void FormShow() override;

protected:
    void cancelDocument() override;

private:
    TreasuryScreenContext m_ctx;
    FundTransferEntry m_entry;
    widgets::DataBinder* m_binder = nullptr;
    bool m_stored = false;
};

} // namespace vorta::treasury::ui
