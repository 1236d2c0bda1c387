#pragma once
// Where a laid-out print goes when the user asked to see it: to the context's preview hook when one
// is set (tests read the document there), else into the modal preview window.
#include "ui_common/screen_context.h"

class QWidget;

namespace vorta::report {
class Document;
}

namespace vorta::widgets {

// The window runs through `parent`'s modal runner when `parent` is a Screen, else the context's.
void showPrint(const ScreenContext& context, const report::Document& document, QWidget* parent);

} // namespace vorta::widgets
