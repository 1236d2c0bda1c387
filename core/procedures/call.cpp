/*
 * Carries parameters into a procedure's SELECT and turns the variants that come back into typed
 * values. The readers test for null first and give zero, a fallback or an empty optional; the
 * parameter makers throw on an invalid date before it reaches a query.
 */
#include "core/procedures/call.h"

namespace vorta::procedures::detail {

std::vector<QVariant> firstRow(db::Transaction& tr, const QString& sql, const QVariantMap& params)
{
    db::Query q(tr, sql);
    // Binding goes by name, so the map's sorted key order need not match the order of the markers
    // in the SQL.
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bind(it.key(), it.value());
    q.open();
    std::vector<QVariant> row;
    if (q.next())
        row = q.row();
    q.close();
    return row;
}

Money moneyOr0(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return Money();
    // Only a variant that holds exactly a Money is taken as it is. Other types go through
    // toLongLong, so an integer 150 becomes Money::fromInt(150).
    if (v.canConvert<Money>() && v.userType() == qMetaTypeId<Money>())
        return v.value<Money>();
    return Money::fromInt(v.toLongLong());
}

qint64 intOr(const QVariant& v, qint64 fallback)
{
    if (v.isNull() || !v.isValid())
        return fallback;
    return v.toLongLong();
}

std::optional<QDate> optionalDate(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return v.toDate();
}

std::optional<QString> optionalText(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return v.toString();
}

QVariant dateParam(const QDate& d, const char* what)
{
    if (!d.isValid())
        throw db::DatabaseError(db::ErrorCategory::Conversion,
                                QStringLiteral("Date invalide : %1").arg(QString::fromUtf8(what)));
    return d;
}

QVariant momentParam(const QDateTime& d, const char* what)
{
    if (!d.isValid())
        throw db::DatabaseError(db::ErrorCategory::Conversion,
                                QStringLiteral("Date et heure invalides : %1").arg(QString::fromUtf8(what)));
    return d;
}

} // namespace vorta::procedures::detail
