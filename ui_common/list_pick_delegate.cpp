/*
 * Fills a typed drop-down from a list dataset and turns the user's choice back into a list row.
 * Every item carries its row number as data: createEditor stores it, setEditorData searches it for
 * the row the line holds, and setModelData gives it to onPicked rather than writing to the model.
 * The numbers are taken when the cell opens, so the list's rows must keep their places until the
 * editor has committed.
 */
#include "ui_common/list_pick_delegate.h"

#include "core/money/format.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <algorithm>

namespace vorta::widgets {

QList<PickColumn> plainColumns(const QStringList& names)
{
    QList<PickColumn> columns;
    for (const QString& name : names)
        columns.append({name});
    return columns;
}

ListPickDelegate::ListPickDelegate(std::function<data::Dataset&()> list, QList<PickColumn> shown,
                                   QTableView* grid)
    : LineCellDelegate(grid), m_list(std::move(list)), m_shown(std::move(shown))
{
}

// Only a reference is captured, so the list must outlive the delegate.
ListPickDelegate::ListPickDelegate(data::Dataset& list, QList<PickColumn> shown, QTableView* grid)
    : ListPickDelegate([&list]() -> data::Dataset& { return list; }, std::move(shown), grid)
{
}

ListPickDelegate::ListPickDelegate(data::Dataset& list, const QStringList& shown, QTableView* grid)
    : ListPickDelegate(list, plainColumns(shown), grid)
{
}

void ListPickDelegate::setEntryReference(const QString& listColumn, std::function<QString()> lineValue)
{
    m_entryColumn = listColumn;
    m_lineEntry = std::move(lineValue);
}

QString ListPickDelegate::itemText(const data::Dataset& list, int row) const
{
    if (m_itemText)
        return m_itemText(list, row);
    QStringList parts;
    for (const PickColumn& column : m_shown) {
        const data::Field* f = list.findField(column.name);
        // A column the list lacks is skipped with its separator, so three columns with the middle
        // one absent give two parts and one separator.
        if (!f)
            continue;
        if (column.numberFormat.isEmpty())
            parts << list.displayTextAt(row, f->index()).trimmed();
        else
            parts << formatNumber(moneyFromVariant(list.valueAt(row, f->index())), column.numberFormat);
    }
    return parts.join(m_separator);
}

QWidget* ListPickDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const
{
    if (m_readOnly)
        return nullptr;
    QComboBox* box = pickBox(parent);
    data::Dataset& list = m_list();
    if (list.isActive() && (m_key.isEmpty() || list.findField(m_key))) {
        // The loop below runs over recordCount, so the remaining rows are fetched first to be
        // offered too.
        list.fetchAll();
        int widest = 0;
        const QFontMetrics metrics(box->font());
        for (int r = 0; r < list.recordCount(); ++r) {
            const QString text = itemText(list, r);
            box->addItem(text, r);
            widest = std::max(widest, metrics.horizontalAdvance(text));
        }
        // A choice is read whole (a lot's number, expiry, cost and stock), however narrow the cell.
        box->view()->setMinimumWidth(widest + 4 * metrics.averageCharWidth() +
                                     box->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    }
    // Also reached when the list is closed or lacks the key column, not just when it has no rows.
    if (box->count() == 0) {
        if (!m_emptyText.isEmpty())
            box->lineEdit()->setPlaceholderText(m_emptyText);
        // The zero timer waits for the event loop, by which time the editor has been returned and
        // opened. With the box as context, the call is dropped if the editor is destroyed first.
        if (onEmptyList)
            QTimer::singleShot(0, box, [this] { onEmptyList(); });
    }
    return track(box, index);
}

// Compares keys as whole numbers, then the entry column as trimmed text when one is set. If two
// rows have key 7 with entries "A" and "B" and the line holds 7 and "B", only the second is held.
// Without a key, or with a null cell, no row is.
bool ListPickDelegate::holds(int row, const QModelIndex& index) const
{
    if (m_key.isEmpty())
        return false;
    const data::Dataset& list = m_list();
    const QVariant held = index.data(Qt::EditRole);
    const data::Field* key = list.isActive() ? list.findField(m_key) : nullptr;
    if (!key || held.isNull() || list.valueAt(row, key->index()).toLongLong() != held.toLongLong())
        return false;
    if (m_entryColumn.isEmpty())
        return true;
    const data::Field* entry = list.findField(m_entryColumn);
    const QString lineEntry = m_lineEntry ? m_lineEntry().trimmed() : QString();
    return entry && list.valueAt(row, entry->index()).toString().trimmed() == lineEntry;
}

void ListPickDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = static_cast<QComboBox*>(editor);
    int at = -1;
    // Stops at the first held row; at stays -1 when there is none, and showItem then opens the box
    // empty.
    for (int i = 0; i < box->count() && at < 0; ++i)
        if (holds(box->itemData(i).toInt(), index))
            at = i;
    showItem(box, at);
}

void ListPickDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    auto* box = static_cast<QComboBox*>(editor);
    const int item = pickedItem(box);
    // Text that names no item leaves the line as it was.
    if (item < 0 || !onPicked)
        return;
    const int row = box->itemData(item).toInt();
    // An editor closed without a new choice commits as well, and must not run the line's rules
    // again for the same row.
    if (holds(row, index))
        return;
    onPicked(row);
}

} // namespace vorta::widgets
