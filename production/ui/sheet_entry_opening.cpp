// The opening of the sheet entry as the program uses it: the consumption generator is the program's
// unless the opener gives its own. Apart from the screen, so that what links the screen alone does
// not link the generator.
#include "production/ui/edit_fiche_production.h"

#include <QDialog>

namespace vorta::production::ui {

bool showProductionSheetEntry(const widgets::ScreenContext& context, const ProductionSheetOpening& opening,
                              QWidget* parent)
{
    ProductionSheetOpening withGenerator = opening;
    if (!withGenerator.generate)
        withGenerator.generate = programConsumption(*context.dm);
    TEDIT_FICHE_PRODUCTION entry(context, withGenerator, parent);
    widgets::showThrough(context, entry);
    return entry.stored();
}

} // namespace vorta::production::ui
