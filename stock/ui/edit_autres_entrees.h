#pragma once
// TEDIT_AUTRES_ENTREES: the entry screen of one other entry ("Edition bon d'entrée"): number,
// date, kind of other entry ("+" opens its kinds), depot ("+" opens the depots), the barcode box and
// the lines grid over every article. The logic is OtherEntryEntry's.
#include "stock/other_entries.h"
#include "stock/ui/stock_screens.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"
#include "ui_common/entry_form.h"
#include "ui_common/lookup_box.h"

class QLineEdit;
class QPushButton;

namespace vorta::stock::ui {

class TEDIT_AUTRES_ENTREES : public widgets::EntryForm
{
    Q_OBJECT
public:
    TEDIT_AUTRES_ENTREES(const StockScreenContext& context, bool inserted, QWidget* parent = nullptr);
    ~TEDIT_AUTRES_ENTREES() override;

    OtherEntryEntry& entry() { return m_entry; }

    widgets::DbLineEdit* NUM_FACT = nullptr;
    widgets::DbLineEdit* DATE_FACT = nullptr;
    widgets::LookupBox* TYPE_AUTRE = nullptr;
    widgets::LookupBox* DEPOT = nullptr;
    QLineEdit* bare_code = nullptr;
    widgets::DatasetGrid* DETAIL_ACHAT = nullptr;
    QPushButton* cxButton5 = nullptr; // "Valider"
    QPushButton* cxButton1 = nullptr; // "Imprimer"
    QPushButton* cxButton2 = nullptr; // "Annuler"

    // The pallet and carton columns (a new document of a company using pallets).
    void showPallets(bool shown);

public slots:
    void cxButton5Click();
    void cxButton1Click();

protected:
    void cancelDocument() override;
    bool enterPressed(QWidget* focus) override;

private:
    StockScreenContext m_ctx;
    OtherEntryEntry m_entry;
    widgets::DataBinder* m_binder = nullptr;
};

} // namespace vorta::stock::ui
