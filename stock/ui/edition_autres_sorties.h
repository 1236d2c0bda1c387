#pragma once
// TEDITION_AUTRES_SORTIES: the entry screen of one other exit ("Edition bons de sorties"): number,
// date, kind of other exit ("+" opens its kinds), beneficiary, depot ("+" opens the depots), the
// barcode box and the lines grid picking from the depot's stock at the document's date. The logic is
// OtherExitEntry's.
#include "stock/other_exits.h"
#include "stock/ui/stock_screens.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"
#include "ui_common/entry_form.h"
#include "ui_common/lookup_box.h"

class QLineEdit;
class QPushButton;

namespace vorta::stock::ui {

class TEDITION_AUTRES_SORTIES : public widgets::EntryForm
{
    Q_OBJECT
public:
    TEDITION_AUTRES_SORTIES(const StockScreenContext& context, bool inserted, QWidget* parent = nullptr);
    ~TEDITION_AUTRES_SORTIES() override;

    OtherExitEntry& entry() { return m_entry; }

    widgets::DbLineEdit* NUM_FACT = nullptr;
    widgets::DbLineEdit* DATE_FACT = nullptr;
    widgets::LookupBox* TYPE_AUTRE_SORTIE = nullptr;
    widgets::DbLineEdit* beneficiere = nullptr;
    widgets::LookupBox* DEPOT = nullptr;
    QLineEdit* bare_code = nullptr;
    widgets::DatasetGrid* DETAIL_VENTE = nullptr;
    QPushButton* Valider = nullptr;
    QPushButton* Imprimer = nullptr;
    QPushButton* Annuler = nullptr;

public slots:
    void ValiderClick();
    void ImprimerClick();

protected:
    void cancelDocument() override;
    bool enterPressed(QWidget* focus) override;

private:
    QWidget* boxOf(ExitFocus focus) const;
    Check checkOf(ExitFocus focus) const { return {focus == ExitFocus::None, boxOf(focus)}; }

    StockScreenContext m_ctx;
    OtherExitEntry m_entry;
    widgets::DataBinder* m_binder = nullptr;
};

} // namespace vorta::stock::ui
