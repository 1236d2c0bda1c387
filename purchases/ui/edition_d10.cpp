#include "purchases/ui/edition_d10.h"

namespace vorta::purchases::ui {

// The import file entry screen is not part of this build: the list opens nothing and keeps the file
// as it was.
bool editImportFile(widgets::Screen&, const PurchaseScreenContext&, bool)
{
    return false;
}

} // namespace vorta::purchases::ui
