#pragma once
// What the production screens are given by the command that opens them: what every document screen
// is given, and the production sheet entry, which the sheets' list opens.
#include "ui_common/screen_context.h"

#include <functional>

class QWidget;

namespace vorta::production::ui {

struct ProductionScreenContext : widgets::ScreenContext
{
    // The sheet entry TEDIT_FICHE_PRODUCTION over `parent`, on the sheet the list appended (`isNew`)
    // or put in edit with its product lines and consumption, its batches shown for biscuit-factory
    // sheets (`batches`), shown modally. Empty: "Ajouter" and "Modifier" show nothing.
    std::function<void(const ProductionScreenContext&, bool isNew, bool batches, QWidget* parent)> sheetEntry;
};

} // namespace vorta::production::ui
