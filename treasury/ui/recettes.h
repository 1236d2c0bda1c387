#pragma once
// TRECETTES "Recettes", the receipts of a period (newest first; cancelled ones in red, pending ones in
// navy): adding, changing, deleting and locking them, the voucher of the focused receipt, the period's
// statement and the grid to a workbook. The logic is ReceiptList's; the entry is TEDIT_RECETTE. "eDocs"
// keeps its place, disabled.
#include "treasury/expenses.h"
#include "treasury/ui/treasury_screens.h"
#include "ui_common/document_list_screen.h"

#include <memory>

class QAction;

namespace vorta::treasury::ui {

class TRECETTES : public widgets::DocumentListScreen
{
    Q_OBJECT
public:
    TRECETTES(const TreasuryScreenContext& context, Rights rights, QWidget* parent = nullptr);
    ~TRECETTES() override;

    ReceiptList& list() { return *m_list; }
    widgets::DatasetGrid* RECETTES = nullptr;
    QAction* Letatdesrecettes1 = nullptr; // "L'etat des recettes"
    QAction* Bonderecette1 = nullptr;     // "Bon de recette"
    QAction* Excel1 = nullptr;            // "Excel"

public slots:
    void Letatdesrecettes1Click();
    void Bonderecette1Click();

protected:
    void showEntry(bool isNew) override;

private:
    TreasuryScreenContext m_ctx;
    std::unique_ptr<ReceiptList> m_list;
};

} // namespace vorta::treasury::ui
