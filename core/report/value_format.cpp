/*
 * Turns a QVariant into printed text by choosing a formatter from the type it holds. Numbers pass
 * through one helper that turns the formatter's std::invalid_argument into ReportError, so callers
 * have a single error type to catch. The format check uses the same helper and so accepts what
 * real formatting accepts.
 */
#include "core/report/value_format.h"

#include "core/money/format.h"
#include "core/money/money.h"
#include "core/report/report_error.h"

#include <QDate>
#include <QDateTime>

#include <stdexcept>

namespace vorta::report {

namespace {

template <typename T> QString number(T value, const QString& mask)
{
    try {
        return formatNumber(value, mask);
    } catch (const std::invalid_argument& e) {
        throw ReportError(QString::fromStdString(e.what()));
    }
}

} // namespace

void checkNumberFormat(const QString& numberFormat)
{
    // A zero amount is formatted just to have the mask read; the text is dropped and only a throw
    // matters.
    if (!numberFormat.isEmpty())
        number(Money(), numberFormat);
}

QString formatValue(const QVariant& value, const QString& numberFormat, const QString& dateFormat)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Tested apart from the switch: the id of a custom metatype is not a compile-time constant, so
    // it cannot be a case label.
    if (value.metaType() == QMetaType::fromType<Money>())
        return number(value.value<Money>(), numberFormat);
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::Long:
        return number(value.toLongLong(), numberFormat);
    case QMetaType::Double:
    case QMetaType::Float:
        return number(value.toDouble(), numberFormat);
    case QMetaType::QDate:
        return dateFormat.isEmpty() ? formatDate(value.toDate()) : formatDate(value.toDate(), dateFormat);
    case QMetaType::QDateTime:
        return dateFormat.isEmpty() ? formatDateTime(value.toDateTime())
                                    : formatDateTime(value.toDateTime(), dateFormat);
    default:
        // Neither format applies here; a type QVariant cannot convert to text gives an empty one.
        return value.toString();
    }
}

} // namespace vorta::report
