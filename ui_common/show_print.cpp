/*
 * Shows a laid-out document through the context's preview hook or in a modal window, laying out a
 * dataset's current row first when asked. showDocumentPrint keeps the document on its own stack,
 * so a preview hook that needs it later must copy it.
 */
#include "ui_common/show_print.h"

#include "core/report/ui/report_preview_dialog.h"
#include "documents/printing/print_run.h"
#include "ui_common/file_choice.h"
#include "ui_common/screen.h"

namespace vorta::widgets {

void showPrint(const ScreenContext& context, const report::Document& document, QWidget* parent)
{
    if (context.preview) {
        context.preview(document, parent);
        return;
    }
    report::ReportPreviewDialog dialog(document, parent);
    const QString name = document.title();
    // The context is captured by reference, which holds because the dialog is local and is shown
    // modally before this function returns.
    dialog.setAskPdfFile([&context, name](QWidget* p) { return askPdfFile(context, p, name); });
    // The cast gives null for a null parent as for a plain widget, and both fall to the context's
    // runner.
    if (auto* screen = qobject_cast<Screen*>(parent))
        screen->showModal(dialog);
    else if (context.run)
        context.run(dialog);
    else
        dialog.exec();
}

bool showDocumentPrint(const ScreenContext& context, data::Dataset& header,
                       const documents::DocumentPrint& print, QWidget* parent)
{
    // The run lays out nothing without a current document.
    if (!context.reports || !context.ui)
        return false;
    documents::PrintRun run(header, *context.reports, *context.ui);
    const std::optional<report::Document> doc = run.previewCurrent(print);
    if (!doc)
        return false;
    showPrint(context, *doc, parent);
    return true;
}

} // namespace vorta::widgets
