#pragma once
// TEDIT_PROFORMA, "Edition facture proforma": the header of the proforma the list put in edit (or
// appended), its lines with the article pickers, its VAT footer and totals, "Valider", "Annuler" and
// "Ajouter un nouveau article". The checks and the lines' logic are ProformaEntry's; the amounts
// are the field rules'.
#include "sales/proformas/proforma_entry.h"
#include "sales/proformas/ui/proforma_screens.h"
#include "ui_common/entry_form.h"

#include <memory>

class QLabel;
class QPushButton;

namespace vorta::widgets {
class DataBinder;
class DatasetGrid;
class DbLineEdit;
class DbMemo;
class ListPickDelegate;
class LookupBox;
} // namespace vorta::widgets

namespace vorta::sales::ui {

class TEDIT_PROFORMA : public widgets::EntryForm
{
    Q_OBJECT
public:
    TEDIT_PROFORMA(const ProformaScreenContext& context, QWidget* parent = nullptr);
    ~TEDIT_PROFORMA() override;

    ProformaEntry& entry() { return *m_entry; }

    widgets::LookupBox* Client = nullptr;
    widgets::DbLineEdit* NUM_FACT = nullptr;
    widgets::DbLineEdit* BIS = nullptr;
    widgets::DbLineEdit* DATE_FACT = nullptr;
    widgets::DbMemo* OBS = nullptr;
    widgets::DbLineEdit* TX_REM = nullptr;
    widgets::DbLineEdit* REMISE = nullptr;
    widgets::LookupBox* REGLEMENT = nullptr;
    widgets::LookupBox* CHAUFFEUR = nullptr;
    widgets::LookupBox* MATRICULE = nullptr;
    widgets::LookupBox* DESTINATION = nullptr;
    widgets::LookupBox* DEPOT = nullptr;
    QLabel* TOTAL_TTC = nullptr;
    QLabel* TIMBRE = nullptr;
    QLabel* AUTRES_TAXES = nullptr;
    QLabel* TOTAL_FACTURE = nullptr;
    widgets::DatasetGrid* cxGrid1 = nullptr; // lines (view DETAIL_VENTE)
    widgets::DatasetGrid* cxGrid2 = nullptr; // VAT footer (view PIED_FACT)
    QPushButton* cxButton5 = nullptr;        // "Valider"
    QPushButton* cxButton2 = nullptr;        // "Annuler"
    QPushButton* cxButton4 = nullptr;        // "Ajouter un nouveau article"

public slots:
    void FormShow() override;
    void cxButton5Click();
    void cxButton4Click();

protected:
    void cancelDocument() override;

private:
    void buildWindow();
    void cxGrid1Enter();
    void cxGrid1Exit();
    void lastColumnEnter();
    // F1 on a line with an article: its detailed designation.
    void fullDesignation();
    void refreshTotals();
    void articlePicked(int row, bool byReference);

    ProformaScreenContext m_ctx;
    std::unique_ptr<ProformaEntry> m_entry;
    widgets::DataBinder* m_binder = nullptr;
    widgets::ListPickDelegate* m_byRef = nullptr;
    widgets::ListPickDelegate* m_byName = nullptr;
};

} // namespace vorta::sales::ui
