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
// grid's scrolling.
class ColumnFooter : public QWidget
{
public:
    // `cells`: the grid column and the description of each summed or counted column.
    ColumnFooter(DatasetGrid& grid, QList<std::pair<int, ReportColumn>> cells, QWidget* parent);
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
};

} // namespace vorta::widgets
