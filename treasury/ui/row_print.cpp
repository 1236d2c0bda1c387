#include "treasury/ui/row_print.h"

#include "documents/document_data.h"
#include "ui_common/show_print.h"

namespace vorta::treasury::ui {

void showRowPrint(const TreasuryScreenContext& context, data::Dataset& rows,
                  const documents::DocumentPrint& print, QWidget* parent)
{
    if (!context.reports || !context.ui || !documents::hasCurrentRow(rows))
        return;
    documents::PrintRun run(rows, *context.reports, *context.ui);
    if (auto doc = run.previewCurrent(print))
        widgets::showPrint(context, *doc, parent);
}

} // namespace vorta::treasury::ui
