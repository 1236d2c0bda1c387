#pragma once
// How a cell of a read-only grid over a dataset is drawn when a rule of the screen says so (row
// colours by a state, icons): the rule reads the row of the dataset and sets what differs from the
// grid's own drawing. The report screens and the document lists share it.
#include <QColor>
#include <QIcon>
#include <functional>

class QTableView;

namespace vorta::data {
class Dataset;
}

namespace vorta::widgets {

// How one cell is drawn; a rule sets what differs.
struct ReportCellStyle
{
    QColor background; // invalid: the grid's own
    QColor text;
    QIcon icon; // drawn in place of the text when not null
    bool hideText = false;
};

using CellStyleRule =
    std::function<void(ReportCellStyle&, const data::Dataset&, int row, const QString& field)>;

// Draws the cells of `grid` (a DatasetGrid's columns model) as `rule` says; rows beyond what the
// dataset holds are drawn as the grid's own.
void setCellStyle(QTableView& grid, CellStyleRule rule);

} // namespace vorta::widgets
