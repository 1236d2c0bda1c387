#include "ui_common/list_footer.h"

#include "core/db/database.h"

namespace vorta::widgets {

FooterTotals footerTotals(const data::Dataset& list, const QStringList& params, const QStringList& columns,
                          int filterLine, const std::vector<data::FilterCondition>& filter)
{
    FooterTotals out;
    QStringList select{QStringLiteral("count(*) as NB")};
    for (const QString& c : columns) {
        // Column names come from the code, never from the user; refuse anything else all the same.
        if (!db::isSafeIdentifier(c))
            throw std::invalid_argument("footer column is not a plain name");
        select << QStringLiteral("sum(%1) as %1").arg(c);
    }
    const QString sql = QStringLiteral("select ") + select.join(QStringLiteral(", ")) +
                        QStringLiteral(" from (\n") + list.selectText() + QStringLiteral("\n) FOOTER");
    QVariantMap values;
    for (const QString& p : params)
        values.insert(p.toUpper(), list.param(p));
    // The filter line names its values FLT<line>_<n>, one per condition in order.
    const bool filtered = list.sqlLine(filterLine) != list.defaultSqlLine(filterLine) && !filter.empty();
    for (size_t k = 0; filtered && k < filter.size(); ++k) {
        QVariant v = filter[k].value;
        if (filter[k].op == data::FilterCondition::Contains ||
            filter[k].op == data::FilterCondition::StartsWith)
            v = v.toString();
        values.insert(QStringLiteral("FLT%1_%2").arg(filterLine).arg(k).toUpper(), v);
    }
    db::Query q(list.transaction(), sql);
    for (const QString& name : q.paramNames())
        q.bind(name, values.value(name.toUpper()));
    q.open();
    if (q.next()) {
        out.count = q.fieldValue(QStringLiteral("NB")).toLongLong();
        for (const QString& c : columns) {
            out.sums.insert(c, moneyFromVariant(q.fieldValue(c)));
        }
    }
    return out;
}

} // namespace vorta::widgets
