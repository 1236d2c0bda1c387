#include "ui_common/show_print.h"

#include "core/report/ui/report_preview_dialog.h"
#include "ui_common/screen.h"

namespace vorta::widgets {

void showPrint(const ScreenContext& context, const report::Document& document, QWidget* parent)
{
    if (context.preview) {
        context.preview(document, parent);
        return;
    }
    report::ReportPreviewDialog dialog(document, parent);
    if (auto* screen = qobject_cast<Screen*>(parent))
        screen->showModal(dialog);
    else if (context.run)
        context.run(dialog);
    else
        dialog.exec();
}

} // namespace vorta::widgets
