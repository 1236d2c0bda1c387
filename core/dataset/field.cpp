/*
 * Gives typed and formatted access to one column whose value stays with the owning dataset: reads
 * go through currentValue and writes through storeValue. The typed getters fetch the value on each
 * call and convert it, with Money handled apart where needed. formatValue is static and depends
 * only on its arguments, so it also works without a field or current record.
 */
#include "core/dataset/field.h"

#include "core/dataset/dataset.h"
#include "core/money/format.h"

namespace vorta::data {

Field::Field(Dataset* owner, const QString& name, FieldKind kind) : m_owner(owner), m_name(name), m_kind(kind)
{
}

QString Field::fullName() const
{
    return m_owner->name() + m_name;
}

QVariant Field::value() const
{
    return m_owner->currentValue(*this);
}

void Field::setValue(const QVariant& v)
{
    m_owner->storeValue(*this, v);
}

void Field::setValueWithoutRules(const QVariant& v)
{
    // The earlier state is restored rather than simply cleared, so a nested call does not end the
    // suspension of the outer one. The catch branch does the same, or a throwing store would leave
    // the rules suspended.
    const bool previous = m_rulesSuspended;
    m_rulesSuspended = true;
    try {
        m_owner->storeValue(*this, v);
    } catch (...) {
        m_rulesSuspended = previous;
        throw;
    }
    m_rulesSuspended = previous;
}

bool Field::isNull() const
{
    return value().isNull();
}

QVariant Field::oldValue() const
{
    // An unset index of -1, or an old row too short for it, gives an invalid QVariant; index 3
    // needs at least four values.
    if (m_index < 0 || m_owner->m_oldRow.values.size() <= size_t(m_index))
        return {};
    return m_owner->m_oldRow.values[size_t(m_index)];
}

qint64 Field::asInt() const
{
    QVariant v = value();
    if (v.userType() == qMetaTypeId<Money>())
        return v.value<Money>().toScaled(0);
    return v.toLongLong();
}

Money Field::asMoney() const
{
    return moneyFromVariant(value());
}

double Field::asDouble() const
{
    QVariant v = value();
    if (v.userType() == qMetaTypeId<Money>())
        return v.value<Money>().toDouble();
    return v.toDouble();
}

QString Field::asString() const
{
    QVariant v = value();
    if (v.isNull())
        return {};
    // Scales 1 to 4 are used as they are and others fall back to two decimals: scale 3 prints
    // three, scale 0 or 6 prints two.
    if (v.userType() == qMetaTypeId<Money>())
        return v.value<Money>().toString(m_scale > 0 && m_scale <= 4 ? m_scale : 2);
    return v.toString();
}

QDate Field::asDate() const
{
    QVariant v = value();
    return v.userType() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

QDateTime Field::asDateTime() const
{
    return value().toDateTime();
}

bool Field::asBool() const
{
    QVariant v = value();
    if (v.userType() == qMetaTypeId<Money>())
        return !v.value<Money>().isZero();
    return v.toBool();
}

QString Field::displayText() const
{
    return formatValue(value(), m_kind, m_format);
}

QString Field::formatValue(const QVariant& v, FieldKind kind, const QString& format)
{
    // Must precede the switch, since the conversions would turn NULL into a zero; a NULL Boolean
    // shows as empty text, not as 0.
    if (v.isNull() || !v.isValid())
        return {};
    switch (kind) {
    case FieldKind::Money:
        // A Money column may hold a plain number, which is converted through double first.
        return formatNumber(v.userType() == qMetaTypeId<Money>() ? v.value<Money>()
                                                                 : Money::fromDouble(v.toDouble()),
                            format);
    case FieldKind::Integer:
        return format.isEmpty() ? QString::number(v.toLongLong()) : formatNumber(v.toLongLong(), format);
    case FieldKind::Float:
        return formatNumber(v.toDouble(), format);
    case FieldKind::Date:
        return format.isEmpty() ? formatDate(v.toDate()) : formatDate(v.toDate(), format);
    case FieldKind::DateTime:
        return format.isEmpty() ? formatDateTime(v.toDateTime()) : formatDateTime(v.toDateTime(), format);
    case FieldKind::Time:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case FieldKind::Boolean:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case FieldKind::Blob:
        return QStringLiteral("(BLOB)");
    default:
        break;
    }
    return v.toString();
}

} // namespace vorta::data
