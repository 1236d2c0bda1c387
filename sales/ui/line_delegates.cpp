#include "sales/ui/line_delegates.h"

#include "core/money/format.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QTableView>

namespace vorta::sales::ui {

namespace {

double asNumber(const QVariant& v)
{
    return v.userType() == qMetaTypeId<Money>() ? v.value<Money>().toDouble() : v.toDouble();
}

} // namespace

ArticlePickDelegate::ArticlePickDelegate(data::Dataset& list, Order order, QTableView* grid)
    : LineCellDelegate(grid), m_list(list), m_order(order)
{
}

ArticlePickDelegate::ArticlePickDelegate(data::Dataset& list, const QStringList& shown, QTableView* grid)
    : LineCellDelegate(grid), m_list(list), m_shown(shown), m_articleKey(QStringLiteral("ID_ART"))
{
}

QString ArticlePickDelegate::itemText(int row) const
{
    auto cell = [&](const char* column) {
        const data::Field* f = m_list.findField(QLatin1String(column));
        return f ? m_list.valueAt(row, f->index()) : QVariant();
    };
    const QString dash = QStringLiteral("  —  ");
    if (m_shown.isEmpty()) {
        const QString a = cell("REF").toString();
        const QString b = cell("DESIGNATION").toString();
        const QString s = formatNumber(asNumber(cell("STOCK")), QStringLiteral("#,0.##"));
        return (m_order == ByReference ? a + dash + b : b + dash + a) + QStringLiteral("   (") + s +
               QChar(')');
    }
    QStringList parts;
    for (const QString& column : m_shown) {
        const data::Field* f = m_list.findField(column);
        const QVariant v = f ? m_list.valueAt(row, f->index()) : QVariant();
        if (column == QLatin1String("STOCK"))
            parts << formatNumber(asNumber(v), QStringLiteral("#,0.##"));
        else if (column == QLatin1String("COUT") || column == QLatin1String("PRIX"))
            parts << formatNumber(asNumber(v), QStringLiteral("#,0.00"));
        else
            parts << v.toString().trimmed();
    }
    return parts.join(dash);
}

QWidget* ArticlePickDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex& index) const
{
    if (m_readOnly)
        return nullptr;
    QComboBox* box = pickBox(parent);
    if (m_list.isActive()) {
        m_list.fetchAll();
        for (int r = 0; m_list.findField(m_articleKey) && r < m_list.recordCount(); ++r)
            box->addItem(itemText(r), r);
    }
    if (box->count() == 0) {
        box->lineEdit()->setPlaceholderText(QString::fromUtf8(kNoArticleInStock));
        if (onEmptyList)
            QTimer::singleShot(0, box, [this] { onEmptyList(); });
    }
    return track(box, index);
}

bool ArticlePickDelegate::holds(int row, const QModelIndex& index) const
{
    const QVariant article = index.data(Qt::EditRole);
    const data::Field* id = m_list.isActive() ? m_list.findField(m_articleKey) : nullptr;
    if (!id || article.isNull() || m_list.valueAt(row, id->index()).toLongLong() != article.toLongLong())
        return false;
    if (m_shown.isEmpty())
        return true;
    // Two batches of one article are two rows: the line's entry reference tells which one it holds.
    const data::Field* batch = m_list.findField(QStringLiteral("REF_ENTREE"));
    const QString held = lineEntryReference ? lineEntryReference().trimmed() : QString();
    return batch && m_list.valueAt(row, batch->index()).toString().trimmed() == held;
}

void ArticlePickDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = static_cast<QComboBox*>(editor);
    int at = -1;
    for (int i = 0; i < box->count() && at < 0; ++i)
        if (holds(box->itemData(i).toInt(), index))
            at = i;
    showItem(box, at);
}

void ArticlePickDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    auto* box = static_cast<QComboBox*>(editor);
    const int item = pickedItem(box);
    if (item < 0 || !onPicked)
        return;
    // The same row picked again leaves the line as it is.
    const int row = box->itemData(item).toInt();
    if (holds(row, index))
        return;
    onPicked(row);
}

} // namespace vorta::sales::ui
