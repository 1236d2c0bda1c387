#pragma once
// "Vers Excel" of the lists: the grid as the user sees it (its visible columns in their order,
// with their captions) written to a workbook, every row of the dataset behind it, also the rows the
// grid has not fetched yet.
#include "core/excel/workbook_export.h"

class QTableView;

namespace vorta {
class UserInteraction;
}

namespace vorta::widgets {

// What the status bar says once an export is written: "Export écrit : <file>".
QString exportWrittenText(const QString& path);

class ColumnsModel;

// Reads the rows straight from the dataset behind the grid's model, without moving its current row.
// Amounts, numbers and dates keep their type; check and lookup columns give the text the grid shows.
class GridRowSource : public excel::RowSource
{
public:
    explicit GridRowSource(const QTableView& view);
    QList<excel::ExportColumn> columns() const override;
    bool next() override;
    QVariant value(int column) const override;
    qint64 rowCount() const override;

private:
    const QTableView& m_view;
    ColumnsModel* m_model;
    QList<int> m_logical; // grid columns in display order, visible ones only
    int m_row = -1;
};

// Writes the grid to `path` (dates as date cells shown "dd/mm/yyyy"), says so through `ui` when given
// and opens it with `opener` when given.
excel::ExportResult exportGrid(const QTableView& view, const QString& path, excel::DesktopOpener* opener,
                               UserInteraction* ui = nullptr);
// The same under the options given (header lines above the grid, sums below it, ...).
excel::ExportResult exportGrid(const QTableView& view, const QString& path,
                               const excel::ExportOptions& options, excel::DesktopOpener* opener,
                               UserInteraction* ui = nullptr);

} // namespace vorta::widgets
