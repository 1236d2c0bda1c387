/*
 * Applies a screen's rule while a grid paints. setCellStyle installs a delegate; for a cell being
 * drawn it fills the standard option first, then calls the rule with the dataset, row and field,
 * and copies over only what the rule set.
 */
#include "ui_common/cell_style.h"

#include "core/dataset/dataset.h"
#include "ui_common/dataset_grid.h"

#include <QStyledItemDelegate>

namespace vorta::widgets {

namespace {

class CellStyleDelegate : public QStyledItemDelegate
{
public:
    CellStyleDelegate(CellStyleRule rule, QObject* parent)
        : QStyledItemDelegate(parent), m_rule(std::move(rule))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        auto* model = qobject_cast<const ColumnsModel*>(index.model());
        if (!model || !m_rule)
            return;
        const data::Dataset& ds = model->dataset();
        if (!ds.isActive() || index.row() >= ds.recordCount())
            return;
        ReportCellStyle style;
        m_rule(style, ds, index.row(), model->column(index.column()).field);
        if (style.background.isValid())
            option->backgroundBrush = style.background;
        if (style.text.isValid()) {
            option->palette.setColor(QPalette::Text, style.text);
            // Selected cells take their text colour from HighlightedText; without this the rule's
            // colour would be lost on selection.
            option->palette.setColor(QPalette::HighlightedText, style.text);
        }
        if (style.hideText)
            option->text.clear();
        if (!style.icon.isNull()) {
            option->text.clear();
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->icon = style.icon;
        }
    }

private:
    CellStyleRule m_rule;
};

} // namespace

void setCellStyle(QTableView& grid, CellStyleRule rule)
{
    // The view does not own its delegate, so the grid is made its parent. A delegate set for one
    // column, as DatasetGrid does for Lookup columns, takes precedence and bypasses the rule.
    grid.setItemDelegate(new CellStyleDelegate(std::move(rule), &grid));
}

} // namespace vorta::widgets
