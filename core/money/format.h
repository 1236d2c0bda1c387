#pragma once
// The program's number and date formats, fixed once for the whole program at start-up: "." decimal
// separator, " " thousands separator, "/" date separator, short date "dd/MM/yyyy". Every amount,
// quantity and date that is shown, printed or exported as text goes through these functions.
#include "core/money/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace vorta {

inline constexpr char16_t kDecimalSeparator = u'.';
inline constexpr char16_t kThousandSeparator = u' ';
inline constexpr char16_t kDateSeparator = u'/';
inline constexpr char16_t kTimeSeparator = u':';

// Display formats are written as the field display formats of the original screens ("#,0.00",
// "# ### ### ### ##0.00", "0,0.00", "0", "#,#.000000"...):
//   "0"  a digit that is always written; in the integer part every placeholder from the first "0" up to
//        the decimal point is forced, so "0,0.00" writes at least two integer digits;
//   "#"  a digit written only when the number has it;
//   "."  the decimal point; the placeholders after it give the decimals: as many as there are
//        placeholders, rounded half away from zero, trailing zeros dropped down to the last "0";
//   ","  anywhere: group the integer digits by three with " ";
//   " "  between integer placeholders: the same grouping by three (short numbers get no leading blanks).
// Text before the first and after the last placeholder is copied as it stands. A negative value gets a
// leading "-", unless it shows as zero. An empty mask gives the plain form of the value ("1234.5").
// Throws std::invalid_argument for any other character inside the number part (sections with ";" are
// not supported): display formats are constants of the program.
QString formatNumber(Money value, const QString& mask);
QString formatNumber(qint64 value, const QString& mask);
// A double is first taken to 15 significant digits, as the floating columns are shown, so that
// 2.9999999999999996 shows as 3 and 1.005 rounds to 1.01.  NaN and infinities give "NAN", "INF", "-INF".
QString formatNumber(double value, const QString& mask);
inline QString formatNumber(int value, const QString& mask)
{
    return formatNumber(qint64(value), mask);
}

// "#,0" followed, for decimals > 0, by "." and that many "0": the quantity format built from the
// company's quantity-decimals setting. Zero or less gives "#,0".
QString quantityMask(int decimals);

// The short date "dd/MM/yyyy"; a null or invalid date gives an empty text.
QString formatDate(const QDate& date);
// Date and time as the program writes a timestamp as text: "dd/MM/yyyy hh:mm:ss", or the date alone
// when the time is exactly midnight. Invalid gives an empty text.
QString formatDateTime(const QDateTime& dateTime);
// A date or timestamp with a date-time pattern written the way the original patterns are
// ("dd/mm/yyyy", "dd/mm/yyyy hh:nn:ss", "dd/mm/yyyy hh:mm", "hh:mm"), letters in any case: d dd, m mm
// (minutes right after an hour), yy yyyy, h hh, n nn, s ss; "/" and ":" are the date and time
// separators, every other character is copied. Invalid gives an empty text.
QString formatDateTime(const QDateTime& dateTime, const QString& pattern);
QString formatDate(const QDate& date, const QString& pattern);

// Reads a typed date "dd/MM/yyyy", also "d/M/yy" and "d/M/yyyy" (blanks around are ignored). A year of
// one or two digits falls in the hundred years from currentYear - 50 to currentYear + 49. Empty
// optional for anything else, an impossible day (31/02/2025) included.
std::optional<QDate> parseDate(const QString& text, int currentYear);

} // namespace vorta
