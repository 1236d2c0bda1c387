#pragma once
// What the treasury screens are given by whoever opens them: what every document screen is given,
// and the printer the cheques go to.
#include "core/report/document.h"
#include "ui_common/screen_context.h"

#include <functional>

namespace vorta::treasury::ui {

struct TreasuryScreenContext : widgets::ScreenContext
{
    // Cheques go straight to a printer, without a dialog; none: the system's default printer.
    std::function<void(const report::Document&)> chequePrinter;
};

} // namespace vorta::treasury::ui
