#include "sales/rules/sales_common.h"

#include "core/dm/tdm.h"

namespace vorta::rules::detail {

data::Dataset& ensureQuery(TDM& dm, const QString& name, const QStringList& lines)
{
    if (data::Dataset* d = dm.findDataset(name))
        return *d;
    return dm.addDataset(name, TDM::On::Company, lines);
}

void deleteAllRows(data::Dataset& d)
{
    d.fetchAll();
    while (!d.isEmpty()) {
        d.moveTo(d.recordCount() - 1);
        d.remove();
    }
}

void reopenWith(data::Dataset& d, const QString& param, const QVariant& value)
{
    d.close();
    d.setParam(param, value);
    d.open();
}

QString userNameOf(const SalesRulesDeps& deps)
{
    return deps.userName ? deps.userName() : QString();
}

QDate todayOf(const SalesRulesDeps& deps)
{
    if (deps.clock)
        return deps.clock->today();
    return SystemClock().today();
}

qint64 setting(TDM& dm, const QString& column)
{
    return currentValue(dm.PARAMETRES(), column).toLongLong();
}

} // namespace vorta::rules::detail
