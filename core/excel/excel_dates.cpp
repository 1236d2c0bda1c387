/*
 * Converts between Qt dates and Excel's day serials, where the whole part counts days and the
 * fraction is the time of day. Reading a serial goes through wholeDaysToDate, which picks the
 * epoch; writing goes through dateToSerial, to which dateTimeToSerial adds the time.
 */
#include "core/excel/excel_dates.h"

#include <cmath>

namespace vorta::excel {

namespace {

constexpr qint64 kMsPerDay = 86400000;

bool inExcelRange(QDate date)
{
    return date.isValid() && date.year() >= kFirstExcelYear && date.year() <= kLastExcelYear;
}

std::optional<QDate> wholeDaysToDate(qint64 days, bool date1904)
{
    if (days < 0)
        return std::nullopt;
    QDate date;
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days < 60)
        date = QDate(1899, 12, 31).addDays(days);
    else if (days == 60)
        date = QDate(1900, 2, 28);
    else
        date = QDate(1899, 12, 30).addDays(days);
    if (!date.isValid() || date.year() > kLastExcelYear)
        return std::nullopt;
    return date;
}

} // namespace

std::optional<double> dateToSerial(QDate date)
{
    if (!inExcelRange(date))
        return std::nullopt;
    qint64 days = QDate(1899, 12, 30).daysTo(date);
    // 1 January 1900 is 2 days after 30/12/1899; less 1, it gets serial 1.
    if (date < QDate(1900, 3, 1))
        days -= 1;
    return double(days);
}

std::optional<double> dateTimeToSerial(const QDateTime& dateTime)
{
    auto days = dateToSerial(dateTime.date());
    if (!days)
        return std::nullopt;
    return *days + double(dateTime.time().msecsSinceStartOfDay()) / double(kMsPerDay);
}

std::optional<QDate> serialToDate(double serial, bool date1904)
{
    // The bound lies just above 2958465, the serial of 31/12/9999, and is tested before the
    // conversion to qint64, which is undefined for values that do not fit.
    if (!std::isfinite(serial) || serial < 0 || serial > 3.0e6)
        return std::nullopt;
    return wholeDaysToDate(qint64(std::floor(serial)), date1904);
}

std::optional<QDateTime> serialToDateTime(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 3.0e6)
        return std::nullopt;
    // The whole serial is rounded before it is split, so a time that rounds up to midnight carries
    // into the next day: 1.999999999 gives day 2 at 00:00.
    const qint64 totalMs = std::llround(serial * double(kMsPerDay));
    auto date = wholeDaysToDate(totalMs / kMsPerDay, date1904);
    if (!date)
        return std::nullopt;
    return QDateTime(*date, QTime::fromMSecsSinceStartOfDay(int(totalMs % kMsPerDay)));
}

QTime serialToTime(double serial)
{
    if (!std::isfinite(serial))
        return {};
    // floor keeps the fraction positive for negative serials: -0.25 gives 0.75, hence 18:00.
    qint64 ms = std::llround((serial - std::floor(serial)) * double(kMsPerDay));
    return QTime::fromMSecsSinceStartOfDay(int(ms % kMsPerDay));
}

} // namespace vorta::excel
