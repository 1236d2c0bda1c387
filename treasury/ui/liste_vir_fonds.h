#pragma once
// TLISTE_VIR_FONDS "Liste autres des virements de fonds": the fund transfers of a period, in date and
// number order; adding, changing, deleting and locking them, the voucher of the focused transfer and
// the period's statement. The logic is FundTransferList's; the entry is TEDIT_VIR_FONDS.
#include "treasury/fund_transfers.h"
#include "treasury/ui/treasury_screens.h"
#include "ui_common/document_list_screen.h"

#include <memory>

namespace vorta::treasury::ui {

class TLISTE_VIR_FONDS : public widgets::DocumentListScreen
{
    Q_OBJECT
public:
    TLISTE_VIR_FONDS(const TreasuryScreenContext& context, Rights rights, QWidget* parent = nullptr);
    ~TLISTE_VIR_FONDS() override;

    FundTransferList& list() { return *m_list; }
    widgets::DatasetGrid* VIR_FONDS = nullptr;
    QPushButton* cxButton1 = nullptr; // "Imprimer l'état"

public slots:
    void cxButton1Click();

protected:
    void showEntry(bool isNew) override;
    // "Imprimer": the voucher of the focused transfer.
    void print() override;

private:
    TreasuryScreenContext m_ctx;
    std::unique_ptr<FundTransferList> m_list;
};

} // namespace vorta::treasury::ui
