/*
 * Reads single columns of a payment mode's row by key through the caller's transaction, and
 * answers without a query when the mode is null or invalid.
 */
#include "core/rules/payment_mode.h"

#include "core/db/database.h"

namespace vorta::rules {

bool paymentModeBearsStamp(db::Transaction& tr, const QVariant& mode)
{
    if (mode.isNull() || !mode.isValid())
        return false;
    // A NULL flag converts to 0, so only a stored 1 answers true.
    return db::selectValue(tr, QStringLiteral("SELECT TIMBRE FROM REGLEMENTS WHERE ID_REGLEMENT = :ID"),
                           {{QStringLiteral("ID"), mode}})
               .toLongLong() == 1;
}

std::optional<QVariant> paymentModeAccount(db::Transaction& tr, const QVariant& mode)
{
    if (mode.isNull() || !mode.isValid())
        return std::nullopt;
    db::Query q(tr, QStringLiteral("SELECT ID_COMPTE FROM REGLEMENTS WHERE ID_REGLEMENT = :ID"));
    q.bind(QStringLiteral("ID"), mode);
    q.open();
    if (!q.next())
        return std::nullopt;
    return q.value(0);
}

} // namespace vorta::rules
