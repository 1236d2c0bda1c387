#pragma once
// The article columns of the proforma lines ("REF" and "DESIGNATION"): a drop-down of the pick list
// `ARTICLES_PROFORMA` (REF, DESIGNATION, "PRIX HT") whose choice is handed to the screen, which sets
// the line's article and then the list's price.
#include "core/dataset/dataset.h"
#include "ui_common/line_cell_delegate.h"

#include <functional>

namespace vorta::sales::ui {

class ProformaArticleDelegate : public widgets::LineCellDelegate
{
    Q_OBJECT
public:
    enum Order { ByReference, ByDesignation };
    ProformaArticleDelegate(data::Dataset& list, Order order, QTableView* grid);

    // The row of the pick list chosen.
    std::function<void(int row)> onPicked;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QString itemText(int row) const;
    data::Dataset& m_list;
    Order m_order;
};

} // namespace vorta::sales::ui
