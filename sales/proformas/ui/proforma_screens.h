#pragma once
// What the proforma screens are given by the command that opens them: what every document screen is
// given (the customers list of "+", the quick article form, the report project, the stock guard the
// conversion into a delivery note passes, the workbook opener). Proformas open no screen of another
// subsystem beyond those.
#include "ui_common/screen_context.h"

namespace vorta::sales::ui {

struct ProformaScreenContext : widgets::ScreenContext
{
};

} // namespace vorta::sales::ui
