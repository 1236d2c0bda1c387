#pragma once
// A grid cell that takes its value from the rows of a list (an article, a depot...): a drop-down
// the user types in, each choice written as some of the list's columns, and the chosen row's key
// handed to the screen, which puts it into its line through the line's rules. As every cell
// editor of a line grid (LineCellDelegate) it gives its keys to the screen first and the mouse
// wheel to the grid.
#include "core/dataset/dataset.h"
#include "ui_common/line_cell_delegate.h"

namespace vorta::widgets {

class ListPickDelegate : public LineCellDelegate
{
    Q_OBJECT
public:
    // The list's rows, keyed by `listKey` and shown as the `shown` columns in that order; the
    // cell's own value is the key.
    ListPickDelegate(data::Dataset& list, const QString& listKey, const QStringList& shown, QTableView* grid);

    // Called with the key of the row the user chose, unless it is the one the cell holds.
    std::function<void(const QVariant& key)> onPicked;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    data::Dataset& m_list;
    QString m_key;
    QStringList m_shown;
};

} // namespace vorta::widgets
