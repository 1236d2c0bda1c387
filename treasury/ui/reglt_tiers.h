#pragma once
// TREGLT_TIERS: the settlements of one kind (customer or supplier payments, customer or supplier
// commercial credit notes) over a period; adding and changing them through the settlement entry,
// deleting, locking, "Paiement reçu", the list's statements and the receipts "Model 01", "Model 02"
// and "BON DE CAISSE". The logic is SettlementList's; the entry is TEDIT_REGLT_TIERS.
#include "treasury/list_statements.h"
#include "treasury/settlement_list.h"
#include "treasury/settlement_prints.h"
#include "treasury/ui/treasury_screens.h"
#include "ui_common/document_list_screen.h"

#include <memory>

class QAction;

namespace vorta::treasury::ui {

class TREGLT_TIERS : public widgets::DocumentListScreen
{
    Q_OBJECT
public:
    // `rights`: of the rights row the kind is governed by.
    TREGLT_TIERS(const TreasuryScreenContext& context, int kind, Rights rights, QWidget* parent = nullptr);
    ~TREGLT_TIERS() override;

    SettlementList& list() { return *m_list; }
    widgets::DatasetGrid* REGLT_TIERS = nullptr;
    QPushButton* cxButton1 = nullptr; // "Imprimer état regroupée"

    QAction* Letatdesfactures1 = nullptr; // "L'etat des réglements clients"
    QAction* Lafacture1 = nullptr;        // "Reçu de paiement" > "Model 01"
    QAction* Model021 = nullptr;          // "Reçu de paiement" > "Model 02"
    QAction* BONDECAISSE1 = nullptr;      // "Reçu de paiement" > "BON DE CAISSE"
    QAction* VersExcel1 = nullptr;        // "Vers Excel"
    QAction* MenuItem3 = nullptr;         // grid pop-up "Paiement reçu"
    QAction* Remisedechque = nullptr;     // grid pop-up "Remise de chèque", supplier payments only

public slots:
    void LetatdesfacturesClick();
    void cxButton1Click();
    void printReceipt(int receipt);
    void MenuItem3Click();

protected:
    void showEntry(bool isNew) override;

private:
    void buildWindow();
    QString statementTitle() const;
    void printStatement(ListStatement statement, const QString& title);

    TreasuryScreenContext m_ctx;
    std::unique_ptr<SettlementList> m_list;
};

} // namespace vorta::treasury::ui
