#pragma once
// Cell editors of the sales entry screen's line grid: every editor hands its keys to the screen first
// (Space, Enter in the last column), and turning the mouse wheel over an open editor closes it and
// scrolls the grid instead of changing the value; the article columns edit through a drop-down of
// the list of articles for sale, or of the per-reference list in a company keeping stock by entry
// reference.
#include "core/dataset/dataset.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>

class QTableView;

namespace vorta::sales::ui {

class LineCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit LineCellDelegate(QTableView* grid);

    // Called with the column and the key before the editor sees it; true when the screen used it.
    std::function<bool(int column, int key, Qt::KeyboardModifiers modifiers)> keyHandler;

    // No editor at all (a column made read-only for the rest of the screen's life).
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // The open editor's value into the model; with `close`, the editor is closed too.
    void commitOpen(bool close = true);
    // Closes the open editor without keeping what was typed.
    void discardOpen();

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    QWidget* track(QWidget* editor, const QModelIndex& index) const;

    QTableView* m_grid;
    mutable QPointer<QWidget> m_open;
    mutable int m_openColumn = -1;
    bool m_readOnly = false;
};

class ArticlePickDelegate : public LineCellDelegate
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

} // namespace vorta::sales::ui
