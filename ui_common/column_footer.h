#pragma once
// The row of sums and counts under a report grid's columns.
#include "ui_common/report_setup.h"

#include <QHash>
#include <QList>
#include <QWidget>

class QLabel;

namespace vorta::widgets {

class DatasetGrid;

// Sums and counts in a row under their columns of a grid, following the columns' widths and the
// grid's scrolling. Under a grid whose first columns are kept in view, their cells stay put and the
// others' cells slide under them as the grid's columns do, so no sum shows under another column.
class ColumnFooter : public QWidget
{
public:
    // `cells`: the grid column and the description of each summed or counted column.
    ColumnFooter(DatasetGrid& grid, QList<std::pair<int, ReportColumn>> cells, QWidget* parent);
    // New columns of the grid (a report whose columns are named per period).
    void setCells(QList<std::pair<int, ReportColumn>> cells);
    // The grid's first `columns` columns are kept in view while it scrolls sideways.
    void setFrozen(int columns);
    void refresh(const data::Dataset& ds);
    QString text(const QString& field) const;
    QHash<QString, QString> texts() const; // field -> text
    void place();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    DatasetGrid& m_grid;
    QList<std::pair<int, ReportColumn>> m_columns;
    QList<QLabel*> m_cells;
    int m_frozen = 0;
};

} // namespace vorta::widgets
