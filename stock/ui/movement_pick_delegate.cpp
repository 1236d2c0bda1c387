/*
 * Offers the rows of a dataset as a combo box in a grid cell and reports the picked row number
 * through `onPicked` instead of writing to the model.
 */
#include "stock/ui/movement_pick_delegate.h"

#include <QComboBox>

namespace vorta::stock::ui {

MovementPickDelegate::MovementPickDelegate(data::Dataset& list, QStringList shown, QTableView* grid)
    : LineCellDelegate(grid), m_list(list), m_shown(std::move(shown))
{
}

QWidget* MovementPickDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                            const QModelIndex& index) const
{
    if (isReadOnly())
        return nullptr;
    QComboBox* box = pickBox(parent);
    if (m_list.isActive()) {
        m_list.fetchAll();
        for (int r = 0; r < m_list.recordCount(); ++r) {
            QStringList parts;
            for (const QString& column : m_shown) {
                const data::Field* f = m_list.findField(column);
                // A column the list lacks gives an empty part, so the separators keep their place:
                // "A", missing, "B" reads "A -  - B".
                parts << (f ? m_list.displayTextAt(r, f->index()).trimmed() : QString());
            }
            box->addItem(parts.join(QStringLiteral(" - ")), r);
        }
    }
    return track(box, index);
}

void MovementPickDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const
{
    auto* box = static_cast<QComboBox*>(editor);
    const int item = pickedItem(box);
    // With no item picked, or no callback set, the commit changes nothing.
    if (item >= 0 && onPicked)
        onPicked(box->itemData(item).toInt());
}

} // namespace vorta::stock::ui
