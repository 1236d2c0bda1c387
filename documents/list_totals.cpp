/*
 * Totals a whole list on the server by wrapping its current select as an inner table, then turns
 * the result into one line of text. footerText gathers the columns, listTotals runs the statement
 * that totalsStatement builds, and the sums travel back keyed by column name. The list has to be
 * open first, since its select, parameters and transaction are all reused.
 */
#include "documents/list_totals.h"

#include "core/db/database.h"
#include "core/money/format.h"

#include <stdexcept>

namespace vorta::documents {

QString totalsStatement(const data::Dataset& list, const QStringList& sumColumns)
{
    // The count comes first, so the select stays valid even with no column to sum.
    QStringList select{QStringLiteral("count(*) as VORTA_COUNT")};
    for (const QString& c : sumColumns) {
        // Column names come from the code, never from the user; refuse anything else all the same.
        if (!db::isSafeIdentifier(c))
            throw std::invalid_argument("list total column is not a plain name");
        // The sum keeps its column's name as alias, which is how listTotals finds it again.
        select << QStringLiteral("sum(%1) as %1").arg(c);
    }
    // The line break before the closing parenthesis keeps it out of a "--" comment ending the
    // inner select.
    return QStringLiteral("select ") + select.join(QStringLiteral(", ")) + QStringLiteral(" from (\n") +
           list.selectText() + QStringLiteral("\n) VORTA_LIST_TOTALS");
}

ListTotals listTotals(const data::Dataset& list, const QStringList& sumColumns)
{
    ListTotals out;
    if (!list.isActive())
        return out;
    db::Query q(list.transaction(), totalsStatement(list, sumColumns));
    for (const QString& name : q.paramNames())
        q.bind(name, list.selectParamValue(name));
    q.open();
    if (q.next()) {
        out.count = q.fieldValue(QStringLiteral("VORTA_COUNT")).toLongLong();
        for (const QString& c : sumColumns)
            out.sums.insert(c, moneyFromVariant(q.fieldValue(c)));
    }
    return out;
}

QString footerText(const data::Dataset& list, const FooterSpec& spec)
{
    if (!list.isActive())
        return {};
    QStringList columns;
    for (const FooterSum& s : spec.sums)
        columns << s.column;
    const ListTotals t = listTotals(list, columns);
    QStringList parts;
    if (spec.showCount)
        parts << (spec.countCaption.isEmpty()
                      ? QString::number(t.count)
                      : QStringLiteral("%1 = %2").arg(spec.countCaption).arg(t.count));
    for (const FooterSum& s : spec.sums) {
        const QString value = formatNumber(t.sum(s.column), s.mask);
        // Both texts go in through one arg call, so a "%2" inside a caption is not replaced by the
        // sum.
        parts << (s.caption.isEmpty() ? value : QStringLiteral("%1 : %2").arg(s.caption, value));
    }
    return parts.join(spec.separator);
}

} // namespace vorta::documents
