#pragma once
// The article cell of the other-movement lines: a drop-down of the rows of the pick list (the
// columns `shown` of each row), handing the chosen row to the screen, which fills the line from it.
#include "ui_common/line_cell_delegate.h"

#include "core/dataset/dataset.h"

#include <QStringList>
#include <functional>

namespace vorta::stock::ui {

class MovementPickDelegate : public widgets::LineCellDelegate
{
    Q_OBJECT
public:
    MovementPickDelegate(data::Dataset& list, QStringList shown, QTableView* grid);
    std::function<void(int listRow)> onPicked;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    data::Dataset& m_list;
    QStringList m_shown;
};

} // namespace vorta::stock::ui
