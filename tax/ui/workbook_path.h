#pragma once
// The workbook file a tax screen writes to, shared by the commands that export one.
#include "ui_common/screen_context.h"

#include <QString>

class QWidget;

namespace vorta::tax::ui {

// The file the user picks (the context's own question when it has one), ".xlsx" added when missing;
// empty when the user cancels.
QString askWorkbookPath(const widgets::ScreenContext& c, QWidget* parent);

} // namespace vorta::tax::ui
