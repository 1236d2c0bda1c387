#include "ui_common/show_print.h"

#include "core/report/ui/report_preview_dialog.h"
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
    dialog.setAskPdfFile([&context, name](QWidget* p) { return askPdfFile(context, p, name); });
    if (auto* screen = qobject_cast<Screen*>(parent))
        screen->showModal(dialog);
    else if (context.run)
        context.run(dialog);
    else
        dialog.exec();
}

} // namespace vorta::widgets
