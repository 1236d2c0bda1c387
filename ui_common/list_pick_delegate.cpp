#include "ui_common/list_pick_delegate.h"

#include <QComboBox>

namespace vorta::widgets {

ListPickDelegate::ListPickDelegate(data::Dataset& list, const QString& listKey, const QStringList& shown,
                                   QTableView* grid)
    : LineCellDelegate(grid), m_list(list), m_key(listKey), m_shown(shown)
{
}

QWidget* ListPickDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    if (m_readOnly)
        return nullptr;
    QComboBox* box = pickBox(parent);
    const data::Field* key = m_list.isActive() ? m_list.findField(m_key) : nullptr;
    if (key) {
        m_list.fetchAll();
        for (int r = 0; r < m_list.recordCount(); ++r) {
            QStringList parts;
            for (const QString& column : m_shown)
                if (const data::Field* f = m_list.findField(column))
                    parts << m_list.displayTextAt(r, f->index()).trimmed();
            box->addItem(parts.join(QStringLiteral("  —  ")), m_list.valueAt(r, key->index()));
        }
    }
    return track(box, index);
}

void ListPickDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = static_cast<QComboBox*>(editor);
    const QVariant held = index.data(Qt::EditRole);
    showItem(box, held.isNull() ? -1 : box->findData(held));
}

void ListPickDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    auto* box = static_cast<QComboBox*>(editor);
    const int item = pickedItem(box);
    if (item < 0 || !onPicked)
        return;
    const QVariant key = box->itemData(item);
    const QVariant held = index.data(Qt::EditRole);
    if (!held.isNull() && held.toLongLong() == key.toLongLong())
        return;
    onPicked(key);
}

} // namespace vorta::widgets
