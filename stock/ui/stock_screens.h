#pragma once
// What the stock screens are given by the command that opens them: what every document screen is
// given, and the screens of other subsystems they open.
#include "ui_common/screen_context.h"

namespace vorta::stock::ui {

struct StockScreenContext : widgets::ScreenContext
{
    // The list of storage locations (over `EMPLACEMENTS`), a master-data screen. Empty: the
    // "Emplacements" command shows nothing.
    ScreenMaker locationsScreen;
    // The list of product qualities (over `QUALITES`), a master-data screen. Empty: the "Qualités"
    // command shows nothing.
    ScreenMaker qualitiesScreen;
};

} // namespace vorta::stock::ui
