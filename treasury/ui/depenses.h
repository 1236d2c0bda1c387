#pragma once
// TDEPENSES, the expenses of a period (newest first): adding, changing, deleting and locking them, the
// voucher of the focused expense, the period's statement by account and family, and the grid to a
// workbook. The logic is ExpenseList's; the entry is TEDIT_DEPENSE. "eDocs" keeps its place, disabled.
#include "treasury/expenses.h"
#include "treasury/ui/treasury_screens.h"
#include "ui_common/document_list_screen.h"

#include <memory>

class QAction;

namespace vorta::treasury::ui {

class TDEPENSES : public widgets::DocumentListScreen
{
    Q_OBJECT
public:
    TDEPENSES(const TreasuryScreenContext& context, Rights rights, QWidget* parent = nullptr);
    ~TDEPENSES() override;

    ExpenseList& list() { return *m_list; }
    widgets::DatasetGrid* DEPENSES = nullptr;
    QAction* Letatdesdpenses1 = nullptr; // "L'etat des dépenses"
    QAction* Bondedpense1 = nullptr;     // "Bon de dépense"
    QAction* Excel1 = nullptr;           // "Excel"

public slots:
    void Letatdesdpenses1Click();
    void Bondedpense1Click();

protected:
    void showEntry(bool isNew) override;

private:
    TreasuryScreenContext m_ctx;
    std::unique_ptr<ExpenseList> m_list;
};

} // namespace vorta::treasury::ui
