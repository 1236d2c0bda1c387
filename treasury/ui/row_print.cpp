/*
 * Prints or previews a treasury list for its period, either from the grid on screen or through a
 * report layout over the list's rows. When there is no report project, the second path hands over
 * to the fallback its caller supplied.
 */
#include "treasury/ui/row_print.h"

#include "core/money/format.h"
#include "documents/document_data.h"
#include "ui_common/grid_print.h"
#include "ui_common/show_print.h"

namespace vorta::treasury::ui {

void printPeriodStatement(const TreasuryScreenContext& context, widgets::DatasetGrid& grid,
                          const QString& title, const QDate& from, const QDate& to, QWidget* parent)
{
    widgets::GridPrintTitles titles;
    titles.title = title;
    titles.periodLine = QStringLiteral("Du %1 au %2").arg(formatDate(from), formatDate(to));
    titles.landscape = true;
    titles.sums = {QStringLiteral("MONTANT")};
    widgets::printGrid(grid, titles, context, parent);
}

void showListStatement(const TreasuryScreenContext& context, ListStatement statement, data::Dataset& rows,
                       const QString& title, const QDate& from, const QDate& to, QWidget* parent,
                       const std::function<void()>& withoutProject)
{
    // A missing data module takes the same way out as a missing report project, since the preview
    // below dereferences both. With an empty `withoutProject` the call then shows nothing.
    if (!context.reports || !context.dm) {
        if (withoutProject)
            withoutProject();
        return;
    }
    widgets::showPrint(context,
                       previewListStatement(*context.dm, *context.reports, statement, rows, title, from, to,
                                            context.archiveFolder),
                       parent);
}

} // namespace vorta::treasury::ui
