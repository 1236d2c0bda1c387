#pragma once
// TEDIT_FICHE_PRODUCTION ("Edition fiche de production"): the entry screen of one production sheet,
// an entry document of kind 3 of ENTET_ENTREES with its one product line (ENTREES) and the
// consumption of raw materials and packaging the consumption generator writes for it (a kind-4 exit
// of ENTET_SORTIES / SORTIES whose ID_FP is the sheet). The logic is ProductionSheetEntry's; the
// screen holds the depots, the product and its norm, the quantities, the charges, the consumption
// grid and the buttons.
#include "ui_common/screen_context.h"

class QWidget;

namespace vorta::documents {
struct DocumentSchema;
}

namespace vorta::production::ui {

class TEDIT_FICHE_PRODUCTION;

// How the production list opens the entry.
struct ProductionSheetOpening
{
    // The sheets' family as the list describes it (ENTET_ENTREES / ENTREES, kind 3): the entry's stay
    // on the sheet (its rollback point, what "Annuler" removes) follows it.
    const documents::DocumentSchema* schema = nullptr;
    // "Ajouter": the list has appended the header and started it as the family starts a new sheet
    // (numbered, ID_FOURN -1, TYPE_PRODUCTION, the finished-products depot), so ENTET_ENTREES is on
    // it. The entry appends the product line itself and finds or creates the sheet's consumption
    // header when it needs it; "Valider" starts disabled. "Modifier" (false): ENTET_ENTREES is on
    // the sheet, put in edit by the list; its product line and consumption are read by the entry, the
    // product cannot be changed and "Valider" starts enabled.
    bool isNew = false;
    // TYPE_PRODUCTION of the list: 1 biscuit-factory sheets (the batches box shown, the generator's
    // biscuit run), 2 transformation sheets.
    int variant = 2;
};

// Shows the entry over `parent` through the context's modal runner, on the sheet ENTET_ENTREES is
// on. True when "Valider" stored the sheet with its consumption (committed, the list's header dataset
// reopened on it); false when the sheet was given up ("Annuler", Escape: a new sheet leaves nothing,
// a change goes back to what was stored).
bool showProductionSheetEntry(const widgets::ScreenContext& context, const ProductionSheetOpening& opening,
                              QWidget* parent = nullptr);

} // namespace vorta::production::ui
