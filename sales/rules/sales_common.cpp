/*
 * Small shared steps for the sales rules: opening and emptying datasets, reading deps and
 * settings, and keeping a header's discount, discount rate and net to pay in agreement. The two
 * discount handlers set each other's field, and running marks stop them from calling back and
 * forth.
 */
#include "sales/rules/sales_common.h"

#include "core/dm/tdm.h"
#include "core/rules/amounts.h"

namespace vorta::rules::detail {

data::Dataset& ensureQuery(TDM& dm, const QString& name, const QStringList& lines)
{
    if (data::Dataset* d = dm.findDataset(name))
        return *d;
    return dm.addDataset(name, TDM::On::Company, lines);
}

void deleteAllRows(data::Dataset& d)
{
    // All rows are fetched first so that recordCount covers them; deletion then goes from the last
    // row up.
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

void setNetToPay(data::Dataset& header)
{
    const auto f = [&header](const char* column) -> data::Field& {
        return header.field(QLatin1String(column));
    };
    f("TOTAL_FACTURE")
        .set(netToPay(f("TOTAL_TTC").asMoney(), f("AUTRES_TAXES").asMoney(), f("TIMBRE").asMoney(),
                      f("REMISE").asMoney()));
}

void discountRateChanged(data::Dataset& header)
{
    const auto f = [&header](const char* column) -> data::Field& {
        return header.field(QLatin1String(column));
    };
    data::Field& rate = f("TAUX_REMISE");
    {
        // While the rate is marked as running, setting REMISE may trigger discountChanged, which
        // then leaves the rate as typed instead of recomputing it.
        data::RunningMark mark(rate);
        if (!f("REMISE").isRunning())
            f("REMISE").set(headerDiscount(f("TOTAL_TTC").asMoney(), f("TIMBRE").asMoney(), rate.asMoney()));
    }
    // Runs even when REMISE was left alone.
    setNetToPay(header);
}

void discountChanged(data::Dataset& header)
{
    const auto f = [&header](const char* column) -> data::Field& {
        return header.field(QLatin1String(column));
    };
    data::Field& discount = f("REMISE");
    {
        data::RunningMark mark(discount);
        if (!f("TAUX_REMISE").isRunning()) {
            // Without a computable rate, TAUX_REMISE keeps its value.
            if (auto rate =
                    headerDiscountRate(discount.asMoney(), f("TOTAL_TTC").asMoney(), f("TIMBRE").asMoney()))
                f("TAUX_REMISE").set(*rate);
        }
    }
    setNetToPay(header);
}

} // namespace vorta::rules::detail
