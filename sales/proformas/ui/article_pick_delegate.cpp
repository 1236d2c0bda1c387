/*
 * Fills a line cell's drop-down from the pick-list dataset. createEditor adds one entry per list
 * row and stores the row's index as the entry's data; setEditorData uses those indexes to
 * preselect the line's current article, and setModelData passes the chosen one to onPicked. The
 * grid's model is not written here, so the effect of a choice depends on the callback.
 */
#include "sales/proformas/ui/article_pick_delegate.h"

#include "core/money/format.h"

#include <QComboBox>

namespace vorta::sales::ui {

ProformaArticleDelegate::ProformaArticleDelegate(data::Dataset& list, Order order, QTableView* grid)
    : LineCellDelegate(grid), m_list(list), m_order(order)
{
}

QString ProformaArticleDelegate::itemText(int row) const
{
    // A column absent from the list gives an empty QVariant, so its part of the text stays blank.
    const auto cell = [&](const char* column) {
        const data::Field* f = m_list.findField(QLatin1String(column));
        return f ? m_list.valueAt(row, f->index()) : QVariant();
    };
    const QString dash = QStringLiteral("  —  ");
    const QString price = formatNumber(moneyFromVariant(cell("PRIX_HT")), QStringLiteral("#,0.00"));
    const QString ref = cell("REF").toString().trimmed();
    const QString designation = cell("DESIGNATION").toString().trimmed();
    return (m_order == ByReference ? ref + dash + designation : designation) + dash + price;
}

QWidget* ProformaArticleDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                               const QModelIndex& index) const
{
    if (m_readOnly)
        return nullptr;
    QComboBox* box = pickBox(parent);
    if (m_list.isActive()) {
        // Fetched in full first, so that recordCount covers the whole list and not just the rows
        // read so far.
        m_list.fetchAll();
        for (int r = 0; r < m_list.recordCount(); ++r)
            box->addItem(itemText(r), r);
    }
    return track(box, index);
}

void ProformaArticleDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = static_cast<QComboBox*>(editor);
    const QVariant article = index.data(Qt::EditRole);
    const data::Field* id = m_list.isActive() ? m_list.findField(QStringLiteral("ID_ARTICLE")) : nullptr;
    // Stays -1 for a closed list, a line without article or an id that is not listed.
    int at = -1;
    for (int i = 0; id && !article.isNull() && i < box->count() && at < 0; ++i)
        if (m_list.valueAt(box->itemData(i).toInt(), id->index()).toLongLong() == article.toLongLong())
            at = i;
    showItem(box, at);
}

void ProformaArticleDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const
{
    const auto* box = static_cast<QComboBox*>(editor);
    const int item = pickedItem(box);
    if (item >= 0 && onPicked)
        onPicked(box->itemData(item).toInt());
}

} // namespace vorta::sales::ui
