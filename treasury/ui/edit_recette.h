#pragma once
// TEDIT_RECETTE "Edition recette": the receipt `RECETTES` is on (numbered and appended by the list, or
// put in edit), its account, family, wording, amount, cheque and state; leaving its date checks the
// fiscal year, "Valider" refuses a receipt without account and commits it, the voucher. The logic is
// TreasuryRowEntry's over the receipts.
#include "treasury/expenses.h"
#include "treasury/ui/treasury_screens.h"
#include "ui_common/entry_form.h"

class QPushButton;

namespace vorta::widgets {
class DataBinder;
class DbComboBox;
class DbLineEdit;
class LookupBox;
} // namespace vorta::widgets

namespace vorta::treasury::ui {

class TEDIT_RECETTE : public widgets::EntryForm
{
    Q_OBJECT
public:
    TEDIT_RECETTE(const TreasuryScreenContext& context, bool isNew, QWidget* parent = nullptr);
    ~TEDIT_RECETTE() override;

    bool stored() const { return m_stored; }

    widgets::DbLineEdit* NUM_REC = nullptr;
    widgets::DbLineEdit* DATE_REC = nullptr;
    widgets::LookupBox* COMPTE = nullptr;
    widgets::LookupBox* TYPE_REC = nullptr; // "Recette"
    widgets::DbLineEdit* LIB_REC = nullptr;
    widgets::DbLineEdit* MONTANT = nullptr;
    widgets::DbLineEdit* NUM_CHEQUE = nullptr;
    widgets::DbComboBox* ETAT = nullptr;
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
    bool dateLeft();

    TreasuryScreenContext m_ctx;
    TreasuryRowEntry m_entry;
    widgets::DataBinder* m_binder = nullptr;
    bool m_stored = false;
};

} // namespace vorta::treasury::ui
