#pragma once
// Where a laid-out print goes when the user asked to see it: to the context's preview hook when one
// is set (tests read the document there), else into the modal preview window.
#include "ui_common/screen_context.h"

class QWidget;

namespace vorta::data {
class Dataset;
}
namespace vorta::documents {
struct DocumentPrint;
}
namespace vorta::report {
class Document;
}

namespace vorta::widgets {

// The window runs through `parent`'s modal runner when `parent` is a Screen, else the context's.
void showPrint(const ScreenContext& context, const report::Document& document, QWidget* parent);

// "Imprimer" of one document, from its list or its entry: the current row of `header` laid out by
// `print` (documents::PrintRun) and shown as showPrint shows it. Nothing without a report project or
// a current document; false when nothing was shown. A layout's failure is thrown (French), for the
// screen's guarded() to say.
bool showDocumentPrint(const ScreenContext& context, data::Dataset& header,
                       const documents::DocumentPrint& print, QWidget* parent);

} // namespace vorta::widgets
