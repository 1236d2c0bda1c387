/*
 * Builds the two kinds of drop-down that fill a line grid's article cells. Both wrap the caller's
 * dataset in a ListPickDelegate: one writes each row as a single text, the other as formatted
 * columns. They use different key columns, so a list made for one does not suit the other.
 */
#include "sales/ui/line_delegates.h"

#include "core/money/format.h"

namespace vorta::sales::ui {

using widgets::ListPickDelegate;
using widgets::PickColumn;

widgets::ListPickDelegate* articlePicker(data::Dataset& list, ArticleOrder order, QTableView* grid)
{
    auto* picker = new ListPickDelegate(list, QList<PickColumn>{}, grid);
    picker->setKey(QStringLiteral("ID_ARTICLE"));
    picker->setEmptyText(QString::fromUtf8(kNoArticleInStock));
    // `order` is copied into the function because it runs after this call has returned. A column
    // the list lacks gives an empty value instead of an error. By reference, A12, Vis and a stock
    // of 12 read "A12  —  Vis   (12)".
    picker->setItemText([order](const data::Dataset& rows, int row) {
        auto cell = [&](const char* column) {
            const data::Field* f = rows.findField(QLatin1String(column));
            return f ? rows.valueAt(row, f->index()) : QVariant();
        };
        const QString dash = QStringLiteral("  —  ");
        const QString ref = cell("REF").toString();
        const QString designation = cell("DESIGNATION").toString();
        const QString stock = formatNumber(moneyFromVariant(cell("STOCK")), QStringLiteral("#,0.##"));
        return (order == ArticleOrder::ByReference ? ref + dash + designation : designation + dash + ref) +
               QStringLiteral("   (") + stock + QChar(')');
    });
    return picker;
}

widgets::ListPickDelegate* batchPicker(data::Dataset& list, const QStringList& shown,
                                       std::function<QString()> lineEntryReference, QTableView* grid)
{
    QList<PickColumn> columns;
    for (const QString& name : shown) {
        // Stock drops needless decimals (12 stays 12), while cost and price keep two.
        if (name == QLatin1String("STOCK"))
            columns.append({name, QStringLiteral("#,0.##")});
        else if (name == QLatin1String("COUT") || name == QLatin1String("PRIX"))
            columns.append({name, QStringLiteral("#,0.00")});
        else
            columns.append({name});
    }
    auto* picker = new ListPickDelegate(list, columns, grid);
    picker->setKey(QStringLiteral("ID_ART"));
    picker->setEntryReference(QStringLiteral("REF_ENTREE"), std::move(lineEntryReference));
    picker->setEmptyText(QString::fromUtf8(kNoArticleInStock));
    return picker;
}

} // namespace vorta::sales::ui
