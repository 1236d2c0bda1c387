#pragma once
// The article cells of the sales entry screen's line grid: they edit through a drop-down of the list
// of articles for sale, or of the per-reference list in a company keeping stock by entry reference.
// Like every cell editor of the grid (widgets::LineCellDelegate) they hand their keys to the screen
// first and give the mouse wheel to the grid.
#include "core/dataset/dataset.h"
#include "ui_common/line_cell_delegate.h"

namespace vorta::sales::ui {

class ArticlePickDelegate : public widgets::LineCellDelegate
{
    Q_OBJECT
public:
    enum Order { ByReference, ByDesignation };
    // The plain list: one row per article (ID_ARTICLE), shown as reference and designation (or the
    // other way round) with the stock.
    ArticlePickDelegate(data::Dataset& list, Order order, QTableView* grid);
    // The per-reference list: one row per article (ID_ART) and entry reference (REF_ENTREE), shown by
    // the columns `shown` in that order, so that two batches of one article are two choices.
    ArticlePickDelegate(data::Dataset& list, const QStringList& shown, QTableView* grid);

    // Called with the row of the list the user chose when the drop-down closes on it.
    std::function<void(int listRow)> onPicked;
    // Per-reference list: the entry reference of the line being edited (which row is the line's).
    std::function<QString()> lineEntryReference;
    // Called (once the editor is open) when the cell opens on an empty list.
    std::function<void()> onEmptyList;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    // Whether list row `row` is what the line at `index` already holds.
    bool holds(int row, const QModelIndex& index) const;
    QString itemText(int row) const;

    data::Dataset& m_list;
    Order m_order = ByReference;
    QStringList m_shown; // per-reference list: the columns of a choice
    QString m_articleKey = QStringLiteral("ID_ARTICLE");
};

// Said when an article cell opens on a list holding nothing to sell.
inline constexpr auto kNoArticleInStock = "Aucun article en stock dans ce dépôt";

} // namespace vorta::sales::ui
