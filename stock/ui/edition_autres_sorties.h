#pragma once
// TEDITION_AUTRES_SORTIES: the entry screen of one other exit ("Edition bons de sorties"): number,
// date, kind of other exit ("+" opens its kinds), beneficiary, depot ("+" opens the depots), the
// barcode box, the lines grid picking from the depot's stock at the document's date, and the stock list at
// that date
// ("Liste des produits", to look at). The logic is
// OtherExitEntry's.
#include "stock/other_exits.h"
#include "stock/ui/other_movement_form.h"
#include "ui_common/dataset_grid.h"

class QPushButton;

namespace vorta::stock::ui {

class TEDITION_AUTRES_SORTIES : public OtherMovementForm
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
    widgets::DatasetGrid* DETAIL_VENTE = nullptr;
    QPushButton* Valider = nullptr;
    QPushButton* Imprimer = nullptr;
    QPushButton* Annuler = nullptr;
    QPushButton* cxButton3 = nullptr; // "Liste des produits"

public slots:
    void ValiderClick();
    void ImprimerClick();
    void cxButton3Click();

private:
    OtherExitEntry m_entry;
};

} // namespace vorta::stock::ui
