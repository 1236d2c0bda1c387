/*
 * Totals the rows of a dataset and lays the results out as labels aligned with a grid's columns.
 * setCells builds one label per described column, refresh computes and writes the texts, and place
 * positions the labels, running again when the header, the horizontal scroll bar or the footer's
 * own size changes. m_cells and m_columns run in parallel: index i in one belongs to index i in
 * the other.
 */
#include "ui_common/column_footer.h"

#include "core/dataset/dataset.h"
#include "core/money/format.h"
#include "core/money/money.h"
#include "ui_common/dataset_grid.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>

namespace vorta::widgets {

ColumnFooter::ColumnFooter(DatasetGrid& grid, QList<std::pair<int, ReportColumn>> cells, QWidget* parent)
    : QWidget(parent), m_grid(grid)
{
    setMinimumHeight(fontMetrics().height() + 6);
    setCells(std::move(cells));
    QHeaderView* header = m_grid.horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &ColumnFooter::place);
    connect(header, &QHeaderView::sectionMoved, this, &ColumnFooter::place);
    connect(header, &QHeaderView::geometriesChanged, this, &ColumnFooter::place);
    connect(m_grid.horizontalScrollBar(), &QScrollBar::valueChanged, this, &ColumnFooter::place);
}

void ColumnFooter::setCells(QList<std::pair<int, ReportColumn>> cells)
{
    // The replacement labels start empty, so refresh has to follow for figures to show.
    qDeleteAll(m_cells);
    m_cells.clear();
    m_columns = std::move(cells);
    for (int i = 0; i < m_columns.size(); ++i) {
        auto* cell = new QLabel(this);
        cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont bold = cell->font();
        bold.setBold(true);
        cell->setFont(bold);
        const ReportColumn& c = m_columns[i].second;
        cell->setToolTip(c.caption.isEmpty() ? c.field : c.caption);
        m_cells.append(cell);
    }
    setVisible(!m_columns.isEmpty());
    place();
}

void ColumnFooter::setFrozen(int columns)
{
    m_frozen = columns;
    place();
}

void ColumnFooter::refresh(const data::Dataset& ds)
{
    for (int i = 0; i < m_columns.size(); ++i) {
        const ReportColumn& c = m_columns[i].second;
        const data::Field* f = ds.isActive() ? ds.findField(c.field) : nullptr;
        QString text;
        if (c.count) {
            text = QString::number(ds.isActive() ? ds.recordCount() : 0);
        } else {
            Money sum;
            if (f)
                for (int r = 0; r < ds.recordCount(); ++r)
                    sum += moneyFromVariant(ds.valueAt(r, f->index()));
            // The column's own format, else the field's display format, else two decimals.
            QString format = c.sumFormat;
            if (format.isEmpty() && f)
                format = f->displayFormat();
            // The average divides by the count of all rows, those with an empty field included: a
            // sum of 300 over 4 rows gives 75.
            if (c.average)
                sum = ds.recordCount() > 0 ? sum / std::int64_t(ds.recordCount()) : Money();
            text = formatNumber(sum, format.isEmpty() ? QStringLiteral("#,0.00") : format);
        }
        m_cells[i]->setText(text);
    }
    place();
}

QString ColumnFooter::text(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].second.field.compare(field, Qt::CaseInsensitive) == 0)
            return m_cells[i]->text();
    return {};
}

// Keys keep the field's own spelling, unlike the case-blind search in text(). If two cells share a
// field, the last one wins here, while text() returns the first.
QHash<QString, QString> ColumnFooter::texts() const
{
    QHash<QString, QString> out;
    for (int i = 0; i < m_columns.size(); ++i)
        out.insert(m_columns[i].second.field, m_cells[i]->text());
    return out;
}

void ColumnFooter::place()
{
    const QHeaderView* header = m_grid.horizontalHeader();
    const int left =
        m_grid.frameWidth() + (m_grid.verticalHeader()->isVisible() ? m_grid.verticalHeader()->width() : 0);
    // The room the columns kept in view take at the left; the other cells show only right of it.
    int frozenRight = 0;
    for (int c = 0; c < m_frozen && c < header->count(); ++c)
        if (!m_grid.isColumnHidden(c))
            frozenRight = std::max(frozenRight, header->sectionPosition(c) + header->sectionSize(c));
    for (int i = 0; i < m_cells.size(); ++i) {
        const int column = m_columns[i].first;
        const bool frozen = column < m_frozen;
        // A frozen column uses its position in the whole header, which ignores scrolling; the
        // others use the position shifted by the scroll offset.
        const int x = frozen ? header->sectionPosition(column) : header->sectionViewportPosition(column);
        const int w = header->sectionSize(column);
        // With 120 pixels frozen, a column 100 wide at position 120, scrolled by 80, has x = 40:
        // its cell starts at 120 and is 140 - 120 - 4 = 16 wide. Scrolled by 100, its right edge
        // reaches 120 and the cell is hidden.
        const int from = frozen ? x : std::max(x, frozenRight);
        const bool shown =
            !m_grid.isColumnHidden(column) && x + w > from && from < m_grid.viewport()->width();
        m_cells[i]->setVisible(shown);
        m_cells[i]->setGeometry(left + from, 0, std::max(x + w - from - 4, 0), height());
    }
}

void ColumnFooter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The labels take the footer's height, so they are laid out again with it.
    place();
}

} // namespace vorta::widgets
