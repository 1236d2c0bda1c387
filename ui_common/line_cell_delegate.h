#pragma once
// The cell editors of an entry screen's line grid: every editor hands its keys to the screen first
// (Space, Enter), turning the mouse wheel over an open editor closes it and scrolls the grid instead
// of changing the value, and the screen may commit or drop the editor open at any moment (before a
// save, on "Annuler"). The drop-downs of the pickers take typed text: the keys that opened the cell
// are its first characters.
#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>

class QComboBox;
class QTableView;
class QWheelEvent;

namespace vorta::widgets {

// Hands a wheel turn over a cell editor on to the grid's rows, once the editor is closed.
void scrollRowsByWheel(QTableView& grid, const QWheelEvent& wheel);

class LineCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit LineCellDelegate(QTableView* grid);

    // Called with the column and the key (Space, Enter, F1 or Ctrl) before the editor sees it; true
    // when the screen used it.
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
    // A drop-down editor the user may type in: what is typed completes from its items, and the key
    // that opened the cell is kept as the first character.
    static QComboBox* pickBox(QWidget* parent);
    // Shows item `at` with its text selected, so that typing replaces it.
    static void showItem(QComboBox* box, int at);
    // The item the box names: the one whose text was typed or completed, else the first one starting
    // with what was typed; -1 when none.
    static int pickedItem(const QComboBox* box);

    bool eventFilter(QObject* watched, QEvent* event) override;
    QWidget* track(QWidget* editor, const QModelIndex& index) const;

    QTableView* m_grid;
    mutable QPointer<QWidget> m_open;
    mutable int m_openColumn = -1;
    bool m_readOnly = false;
};

} // namespace vorta::widgets
