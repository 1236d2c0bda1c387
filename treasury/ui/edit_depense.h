#pragma once
// TEDIT_DEPENSE "edition dépense": the expense `DEPENSES` is on (appended by the list, `NOUVEAU`, or put
// in edit), its family, account, supplier, amounts, invoice, VAT recovery and cheque; leaving its dates
// checks the fiscal year, "Valider" numbers a new expense and commits it, the voucher and the cheque.
// The logic is TreasuryRowEntry's over the expenses.
#include "treasury/expenses.h"
#include "treasury/ui/treasury_screens.h"
#include "ui_common/entry_form.h"

class QPushButton;

namespace vorta::widgets {
class DataBinder;
class DbCheckBox;
class DbComboBox;
class DbLineEdit;
class LookupBox;
} // namespace vorta::widgets

namespace vorta::treasury::ui {

class TEDIT_DEPENSE : public widgets::EntryForm
{
    Q_OBJECT
public:
    TEDIT_DEPENSE(const TreasuryScreenContext& context, bool nouveau, QWidget* parent = nullptr);
    ~TEDIT_DEPENSE() override;

    bool NOUVEAU() const { return m_entry.isNew(); }
    bool stored() const { return m_stored; }

    widgets::DbLineEdit* DATE_REGT = nullptr; // "Date"
    widgets::LookupBox* COMPTE = nullptr;     // "Compte trésorie"
    widgets::LookupBox* CPTE_FAM_DEP = nullptr;
    widgets::LookupBox* FAM_DEP = nullptr; // "Charge"
    widgets::DbLineEdit* CPTE_CHARGE = nullptr;
    widgets::DbLineEdit* LIBELLE = nullptr;
    widgets::LookupBox* Fournisseur = nullptr;
    widgets::DbLineEdit* MONTANT_HT = nullptr;
    widgets::DbLineEdit* MONTANT_TVA = nullptr;
    widgets::DbLineEdit* MONTANT_TIMBRE = nullptr;
    widgets::DbLineEdit* REMISE = nullptr;
    widgets::DbLineEdit* MONTANT = nullptr; // "T.T.C."
    widgets::DbLineEdit* DATE_FACT = nullptr;
    widgets::DbLineEdit* NUM_FACT = nullptr;
    widgets::DbLineEdit* MOIS = nullptr;
    widgets::DbLineEdit* ANNEE = nullptr;
    widgets::DbCheckBox* IS_INVESTISSEMENT = nullptr;
    widgets::DbCheckBox* COMPTABILISE_REGLEMENT = nullptr;
    widgets::DbCheckBox* COMPTABILISE_ENGAGEMENT = nullptr;
    widgets::DbLineEdit* ORDRE_DE = nullptr;
    widgets::DbLineEdit* NUM_CHEQUE = nullptr;
    widgets::DbCheckBox* BARRE = nullptr;
    widgets::DbComboBox* ETAT = nullptr;
    QPushButton* IMPRIMER = nullptr;
    QPushButton* VALIDER = nullptr;
    QPushButton* ANNULER = nullptr;
    QPushButton* IMP_CHEQUE = nullptr; // "Imprimer Chèque"

public slots:
    void VALIDERClick();
    void ANNULERClick() { cancelEntry(); }
    void IMPRIMERClick();
    void IMP_CHEQUEClick();
    void FormShow() override;

protected:
    void cancelDocument() override;

private:
    bool dateLeft();

    TreasuryScreenContext m_ctx;
    TreasuryRowEntry m_entry;
    widgets::DataBinder* m_binder = nullptr;
    bool m_stored = false;
};

} // namespace vorta::treasury::ui
