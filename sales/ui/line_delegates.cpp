#include "sales/ui/line_delegates.h"

#include "core/money/format.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>

namespace vorta::sales::ui {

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

void LineCellDelegate::commitOpen(bool close)
{
    if (!m_open)
        return;
    QWidget* editor = m_open;
    emit commitData(editor);
    if (close) {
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
            if ((key->key() == Qt::Key_Space || key->key() == Qt::Key_Return ||
                 key->key() == Qt::Key_Enter) &&
                keyHandler(column, key->key(), key->modifiers()))
                return true;
        }
        if (event->type() == QEvent::Wheel) {
            // The wheel scrolls the lines; it never changes the value being typed.
            commitOpen(true);
            auto* wheel = static_cast<QWheelEvent*>(event);
            QWheelEvent copy(wheel->position(), wheel->globalPosition(), wheel->pixelDelta(),
                             wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(),
                             wheel->inverted());
            QApplication::sendEvent(m_grid->verticalScrollBar(), &copy);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

// ---------------------------------------------------------------- ArticlePickDelegate

ArticlePickDelegate::ArticlePickDelegate(data::Dataset& list, Order order, QTableView* grid)
    : LineCellDelegate(grid), m_list(list), m_order(order)
{
}

QWidget* ArticlePickDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex& index) const
{
    if (m_readOnly)
        return nullptr;
    auto* box = new QComboBox(parent);
    box->setMaxVisibleItems(20);
    if (m_list.isActive()) {
        m_list.fetchAll();
        const data::Field* ref = m_list.findField(QStringLiteral("REF"));
        const data::Field* designation = m_list.findField(QStringLiteral("DESIGNATION"));
        const data::Field* stock = m_list.findField(QStringLiteral("STOCK"));
        for (int r = 0; ref && designation && r < m_list.recordCount(); ++r) {
            const QString a = m_list.valueAt(r, ref->index()).toString();
            const QString b = m_list.valueAt(r, designation->index()).toString();
            const QString s =
                stock ? formatNumber(m_list.valueAt(r, stock->index()).toDouble(), QStringLiteral("#,0.##"))
                      : QString();
            const QString text =
                m_order == ByReference ? a + QStringLiteral("  —  ") + b : b + QStringLiteral("  —  ") + a;
            box->addItem(text + QStringLiteral("   (") + s + QChar(')'), r);
        }
    }
    return track(box, index);
}

void ArticlePickDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = static_cast<QComboBox*>(editor);
    const QVariant article = index.data(Qt::EditRole);
    const data::Field* id = m_list.isActive() ? m_list.findField(QStringLiteral("ID_ARTICLE")) : nullptr;
    int at = -1;
    for (int i = 0; id && !article.isNull() && i < box->count() && at < 0; ++i)
        if (m_list.valueAt(box->itemData(i).toInt(), id->index()).toLongLong() == article.toLongLong())
            at = i;
    box->setCurrentIndex(at);
}

void ArticlePickDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    auto* box = static_cast<QComboBox*>(editor);
    if (box->currentIndex() < 0 || !onPicked)
        return;
    // The same article picked again leaves the line as it is.
    const data::Field* id = m_list.isActive() ? m_list.findField(QStringLiteral("ID_ARTICLE")) : nullptr;
    const int row = box->currentData().toInt();
    if (id && m_list.valueAt(row, id->index()).toLongLong() == index.data(Qt::EditRole).toLongLong() &&
        !index.data(Qt::EditRole).isNull())
        return;
    onPicked(row);
}

} // namespace vorta::sales::ui
