#pragma once
// TEDIT_AUTRES_ENTREES: the entry screen of one other entry ("Edition bon d'entrée"): number,
// date, kind of other entry ("+" opens its kinds), depot ("+" opens the depots), the barcode box and
// the lines grid over every article. The logic is OtherEntryEntry's.
#include "stock/other_entries.h"
#include "stock/ui/other_movement_form.h"
#include "ui_common/dataset_grid.h"

class QPushButton;

namespace vorta::stock::ui {

class TEDIT_AUTRES_ENTREES : public OtherMovementForm
{
    Q_OBJECT
public:
    TEDIT_AUTRES_ENTREES(const StockScreenContext& context, bool inserted, QWidget* parent = nullptr);
    ~TEDIT_AUTRES_ENTREES() override;

    OtherEntryEntry& entry() { return m_entry; }

    widgets::DbLineEdit* NUM_FACT = nullptr;
    widgets::DbLineEdit* DATE_FACT = nullptr;
    widgets::LookupBox* TYPE_AUTRE = nullptr;
    widgets::DatasetGrid* DETAIL_ACHAT = nullptr;
    QPushButton* cxButton5 = nullptr; // "Valider"
    QPushButton* cxButton1 = nullptr; // "Imprimer"
    QPushButton* cxButton2 = nullptr; // "Annuler"

    // The pallet and carton columns (a new document of a company using pallets).
    void showPallets(bool shown);

public slots:
    void cxButton5Click();
    void cxButton1Click();

private:
    OtherEntryEntry m_entry;
};

} // namespace vorta::stock::ui
