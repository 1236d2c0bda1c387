#pragma once
// Excel's day serials. The 1900 system counts 1900-01-01 as day 1 and keeps Lotus 1-2-3's
// phantom 29 February 1900 (day 60), so dates before March 1900 are one day off the plain count.
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <optional>

namespace vorta::excel {

// First and last dates a cell can hold as a date (1900 system).
inline constexpr int kFirstExcelYear = 1900;
inline constexpr int kLastExcelYear = 9999;

// Serial of a date in the 1900 system; empty for an invalid date or one outside 1900..9999.
std::optional<double> dateToSerial(QDate date);
// Serial of a date and time of day (local wall-clock time, no time-zone shift); empty as above.
std::optional<double> dateTimeToSerial(const QDateTime& dateTime);

// Date of the whole part of a serial; the fraction is ignored. Empty for negative serials and
// ones past 31/12/9999. Serial 60 (the phantom 29/02/1900) reads as 28/02/1900.
std::optional<QDate> serialToDate(double serial, bool date1904 = false);
// Date and time of a serial, the time rounded to the millisecond.
std::optional<QDateTime> serialToDateTime(double serial, bool date1904 = false);
// Time of day of the fraction of a serial, rounded to the millisecond.
QTime serialToTime(double serial);

} // namespace vorta::excel
