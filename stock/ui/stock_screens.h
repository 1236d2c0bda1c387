#pragma once
// What the stock screens are given by the command that opens them: what every document screen is
// given, and the screens of other subsystems they open.
#include "ui_common/screen_context.h"

namespace vorta::stock::ui {

struct StockScreenContext : widgets::ScreenContext
{
};

} // namespace vorta::stock::ui
