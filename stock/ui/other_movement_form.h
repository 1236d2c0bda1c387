#pragma once
// What the entry screens of an other entry and of an other exit share: their context and binder, the
// depot box ("+" opens the depots), the barcode box scanning on Enter, "Valider", the voucher print
// and "Annuler" through the entry's logic.
#include "stock/other_movement_common.h"
#include "stock/other_movement_prints.h"
#include "stock/ui/stock_screens.h"
#include "ui_common/db_widgets.h"
#include "ui_common/entry_form.h"
#include "ui_common/lookup_box.h"

class QLineEdit;

namespace vorta::stock::ui {

class OtherMovementForm : public widgets::EntryForm
{
    Q_OBJECT
public:
    widgets::LookupBox* DEPOT = nullptr;
    QLineEdit* bare_code = nullptr;

protected:
    // `entry` is the subclass's own, made after this: it is only kept here.
    OtherMovementForm(const StockScreenContext& context, const documents::DocumentSchema& schema,
                      OtherMovementEntry& entry, const QString& name, const QString& title, QWidget* parent);
    ~OtherMovementForm() override;

    // DEPOT and bare_code, made where the subclass's Tab order wants them.
    void makeDepotAndBarcodeBoxes();

    // "Valider": the boxes written into the header, the document saved, the screen closed.
    void saveAndClose();
    // The voucher `layout` of the document shown.
    void printVoucher(MovementFamily family, const QString& layout);

    void cancelDocument() override;
    bool enterPressed(QWidget* focus) override;

    StockScreenContext m_ctx;
    widgets::DataBinder* m_binder = nullptr;

private:
    const documents::DocumentSchema& m_schema;
    OtherMovementEntry& m_movement;
};

} // namespace vorta::stock::ui
