#pragma once
// A grid cell that takes its value from the rows of a list (an article, a batch of an article, a
// depot...): a drop-down the user types in, each choice written as some of the list's columns, and
// the chosen row handed to the screen, which puts it into its line through the line's rules. As
// every cell editor of a line grid (LineCellDelegate) it gives its keys to the screen first and the
// mouse wheel to the grid.
#include "core/dataset/dataset.h"
#include "ui_common/line_cell_delegate.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace vorta::widgets {

// One column of a choice: its value through `numberFormat` (a mask of formatNumber) when given,
// else the list's own text of it.
struct PickColumn
{
    QString name;
    QString numberFormat = {};
};

// Columns shown as the list writes them.
QList<PickColumn> plainColumns(const QStringList& names);

class ListPickDelegate : public LineCellDelegate
{
    Q_OBJECT
public:
    // The rows of `list`, each shown as the `shown` columns present in the list, in that order.
    ListPickDelegate(data::Dataset& list, QList<PickColumn> shown, QTableView* grid);
    // The same on a list the screen may swap while it is open (read again when a cell opens).
    ListPickDelegate(std::function<data::Dataset&()> list, QList<PickColumn> shown, QTableView* grid);
    // Plain text columns.
    ListPickDelegate(data::Dataset& list, const QStringList& shown, QTableView* grid);

    // The list's column matching the cell's value: the editor opens on the row the line holds, and
    // picking that row again changes nothing. Without it every pick is handed over and the editor
    // opens empty. A list lacking that column offers no choice.
    void setKey(const QString& listColumn) { m_key = listColumn; }
    // Where one key has several rows (two batches of one article): the list's column that tells
    // them apart, and the line's value of it.
    void setEntryReference(const QString& listColumn, std::function<QString()> lineValue);
    // Between the columns of a choice ("  —  " unless told).
    void setSeparator(const QString& separator) { m_separator = separator; }
    // In place of the columns: the whole text of the choice for a list row.
    void setItemText(std::function<QString(const data::Dataset& list, int row)> text)
    {
        m_itemText = std::move(text);
    }
    // Shown in the cell when the list holds nothing.
    void setEmptyText(const QString& text) { m_emptyText = text; }

    // Called with the list row the user chose, unless it is the one the line holds.
    std::function<void(int listRow)> onPicked;
    // Called (once the editor is open) when the cell opens on an empty list.
    std::function<void()> onEmptyList;

    data::Dataset& list() const { return m_list(); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QString itemText(const data::Dataset& list, int row) const;
    // Whether list row `row` is what the line at `index` already holds.
    bool holds(int row, const QModelIndex& index) const;

    std::function<data::Dataset&()> m_list;
    QList<PickColumn> m_shown;
    QString m_key;
    QString m_entryColumn;
    std::function<QString()> m_lineEntry;
    QString m_separator = QStringLiteral("  —  ");
    std::function<QString(const data::Dataset&, int)> m_itemText;
    QString m_emptyText;
};

} // namespace vorta::widgets
