#pragma once
// What the production screens are given by the command that opens them: what every document screen
// is given, and the production sheet entry, which the sheets' list opens.
#include "production/ui/edit_fiche_production.h"
#include "ui_common/screen_context.h"

#include <functional>

class QWidget;

namespace vorta::production::ui {

struct ProductionScreenContext : widgets::ScreenContext
{
    // The sheet entry TEDIT_FICHE_PRODUCTION over `parent`, on the sheet the list appended or put in
    // edit, shown modally: showProductionSheetEntry, which the composition root gives. True when the
    // sheet was stored. Empty: "Ajouter" gives the new sheet up at once and "Modifier" shows nothing.
    std::function<bool(const widgets::ScreenContext&, const ProductionSheetOpening&, QWidget* parent)>
        sheetEntry;
};

} // namespace vorta::production::ui
