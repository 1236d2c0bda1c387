#pragma once
// Opening TEDITION_D10 ("Edition importation"), the entry screen of one import file (an ENTETE_ENTREES
// header of NATURE_ENTREE 1 with its ENTREES lines), from the screen that lists the import files.
#include "purchases/ui/purchase_screens.h"

namespace vorta::widgets {
class Screen;
}

namespace vorta::purchases::ui {

// Shows the import file entry modally through `opener` (its modal runner, rights and printer passed
// on) on the header the opener prepared on the data module's ENTET_ENTREES: `isNew` when it appended
// the header ("Ajouter": not stored yet, numbered by "Valider"), false when it put a stored file in
// edit ("Modifier"). The entry opens the header's lines itself. True when the file was saved
// ("Valider": committed and locked); false when it was given up ("Annuler", Escape: a new file leaves
// nothing behind, a change is rolled back).
bool editImportFile(widgets::Screen& opener, const PurchaseScreenContext& context, bool isNew);

} // namespace vorta::purchases::ui
