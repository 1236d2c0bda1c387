/*
 * Opens, follows and closes the cell editors of a line grid. createEditor passes each editor it
 * builds through track, which records it with its column, and commitOpen, discardOpen and
 * eventFilter then act on that recorded editor alone. The record is a QPointer, so once the editor
 * is destroyed they find nothing to act on. Keys reach keyHandler before the editor does, and a
 * wheel turn commits and closes the editor before the rows move.
 */
#include "ui_common/line_cell_delegate.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>

namespace vorta::widgets {

void scrollRowsByWheel(QTableView& grid, const QWheelEvent& wheel)
{
    QWheelEvent copy(wheel.position(), wheel.globalPosition(), wheel.pixelDelta(), wheel.angleDelta(),
                     wheel.buttons(), wheel.modifiers(), wheel.phase(), wheel.inverted());
    // sendEvent delivers before it returns, so a copy on the stack is enough.
    QApplication::sendEvent(grid.verticalScrollBar(), &copy);
}

LineCellDelegate::LineCellDelegate(QTableView* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

QWidget* LineCellDelegate::track(QWidget* editor, const QModelIndex& index) const
{
    m_open = editor;
    m_openColumn = index.column();
    return editor;
}

QWidget* LineCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    if (m_readOnly)
        return nullptr;
    return track(QStyledItemDelegate::createEditor(parent, option, index), index);
}

QComboBox* LineCellDelegate::pickBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(20);
    if (QCompleter* c = box->completer()) {
        c->setCaseSensitivity(Qt::CaseInsensitive);
        c->setCompletionMode(QCompleter::InlineCompletion);
    }
    return box;
}

void LineCellDelegate::showItem(QComboBox* box, int at)
{
    box->setCurrentIndex(at);
    // With no item to show, text left in the edit would later be read by pickedItem as something
    // typed.
    if (at < 0)
        box->setEditText(QString());
    if (QLineEdit* edit = box->lineEdit())
        edit->selectAll();
}

int LineCellDelegate::pickedItem(const QComboBox* box)
{
    const QString typed = box->currentText().trimmed();
    if (typed.isEmpty())
        return -1;
    // The current item is tried first because several items may share one text, and findText would
    // return the first of them.
    if (box->currentIndex() >= 0 && box->itemText(box->currentIndex()).trimmed() == typed)
        return box->currentIndex();
    // A whole match, whatever the case, goes before a prefix: with items "Lot 12" and "Lot 1",
    // typing "lot 1" gives index 1, where the prefix search alone would give 0.
    const int exact = box->findText(typed, Qt::MatchFixedString);
    if (exact >= 0)
        return exact;
    return box->findText(typed, Qt::MatchStartsWith);
}

void LineCellDelegate::commitOpen(bool close)
{
    if (!m_open)
        return;
    QWidget* editor = m_open;
    emit commitData(editor);
    if (close) {
        // Forgotten before the signal, so that code run by closeEditor finds no open editor and
        // cannot close it twice.
        m_open = nullptr;
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void LineCellDelegate::discardOpen()
{
    if (!m_open)
        return;
    QWidget* editor = m_open;
    m_open = nullptr;
    emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool LineCellDelegate::eventFilter(QObject* watched, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(watched);
    if (editor && editor == m_open) {
        if (event->type() == QEvent::KeyPress && keyHandler) {
            auto* key = static_cast<QKeyEvent*>(event);
            const int column = m_openColumn;
            // Other keys go straight to the editor, as do these when keyHandler returns false.
            if ((key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                 key->key() == Qt::Key_F1 || key->key() == Qt::Key_Control) &&
                keyHandler(column, key->key(), key->modifiers()))
                return true;
        }
        if (event->type() == QEvent::Wheel) {
            // The wheel scrolls the lines; it never changes the value being typed.
            commitOpen(true);
            scrollRowsByWheel(*m_grid, *static_cast<QWheelEvent*>(event));
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

} // namespace vorta::widgets
