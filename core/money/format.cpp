/*
 * Turns money, integers, doubles and dates into display text, and reads typed dates back. A number
 * first becomes a Decimal, a sign with plain digit strings; apply() then parses the mask, rounds
 * those digits, pads and groups them, and adds sign, prefix and suffix. An empty mask goes through
 * plain(), which builds a mask just wide enough for the digits and hands it to apply() too. Dates
 * end in the pattern overload of formatDateTime(), which walks the pattern run by run. Nothing is
 * kept between calls: a mask is parsed again each time.
 */
#include "format.h"

#include <QStringList>
#include <cmath>
#include <stdexcept>

namespace vorta {

namespace {

// A value as exact decimal digits, so that every kind of number is rounded and laid out the same way.
struct Decimal
{
    bool negative = false;
    QString whole; // digits, possibly empty or with leading zeros
    QString fraction;
};

// What parseMask() reads from a mask: "#,0.00 DA" gives an empty prefix, the suffix " DA",
// forcedWhole 1, grouped, and both decimal counts at 2.
struct Mask
{
    QString prefix;
    QString suffix;
    int forcedWhole = 0;  // integer digits always written
    bool grouped = false; // thousands separators
    int minDecimals = 0;
    int maxDecimals = 0;
};

bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#';
}

bool isNumberPart(QChar c)
{
    return isPlaceholder(c) || c == u'.' || c == u',';
}

[[noreturn]] void badMask(const QString& mask)
{
    throw std::invalid_argument(
        QStringLiteral("Format d'affichage non reconnu : \"%1\"").arg(mask).toStdString());
}

// The number part runs from the first to the last "0", "#", "." or ",". A point or comma in the
// text after the digits therefore stretches it: "0.00 DA" is accepted, but "0.00 DA." throws
// because the blank and letters now fall among the decimals.
Mask parseMask(const QString& mask)
{
    Mask m;
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (isNumberPart(mask[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        badMask(mask);
    m.prefix = mask.left(first);
    m.suffix = mask.mid(last + 1);
    const QString body = mask.mid(first, last - first + 1);
    // Only the first point splits the mask; a second one lands in the fraction part and is refused
    // there.
    const qsizetype dot = body.indexOf(u'.');
    const QString wholePart = dot < 0 ? body : body.left(dot);
    const QString fractionPart = dot < 0 ? QString() : body.mid(dot + 1);

    int placeholders = 0, firstZero = -1;
    for (QChar c : wholePart) {
        if (isPlaceholder(c)) {
            if (c == u'0' && firstZero < 0)
                firstZero = placeholders;
            ++placeholders;
        } else if (c == u',' || c == u' ') {
            // A blank between digit places, as in "# ### ##0.00", lays the digits out by threes.
            m.grouped = true;
        } else {
            badMask(mask);
        }
    }
    // Counts the placeholders from the first "0" on: "#0#" has three with the first "0" at index
    // 1, so two digits are forced.
    if (firstZero >= 0)
        m.forcedWhole = placeholders - firstZero;

    for (QChar c : fractionPart) {
        if (isPlaceholder(c)) {
            ++m.maxDecimals;
            // Ends up as the position of the last "0": "0.0#0#" gives at most 4 decimals and at
            // least 3.
            if (c == u'0')
                m.minDecimals = m.maxDecimals;
        } else if (c == u',') {
            m.grouped = true;
        } else {
            badMask(mask);
        }
    }
    return m;
}

// Rounds to `decimals` places, half away from zero, on the digits themselves.
void roundTo(Decimal& d, int decimals)
{
    if (d.fraction.size() <= decimals) {
        d.fraction = d.fraction.leftJustified(decimals, u'0');
        return;
    }
    const bool up = d.fraction[decimals] >= u'5';
    // Whole and fraction are joined so that a carry crosses the point: 12.999 to two places is
    // "1299", which becomes "1300" and is cut back into "13" and "00".
    QString digits = d.whole + d.fraction.left(decimals);
    if (up) {
        qsizetype i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits[i] == u'9') {
                digits[i] = u'0';
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        // The carry ran off the left end: 9.995 gives "999", then "000", then "1000". This also
        // covers an empty digit string, as when 0.5 held without whole digits is rounded to no
        // decimals.
        if (i < 0)
            digits.prepend(u'1');
    }
    d.whole = digits.left(digits.size() - decimals);
    d.fraction = digits.right(decimals);
}

// An empty string counts as zero, which apply() needs when a Decimal has no whole digits or no
// fraction.
bool allZeros(const QString& digits)
{
    for (QChar c : digits)
        if (c != u'0')
            return false;
    return true;
}

QString group(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += kThousandSeparator;
        out += digits[i];
    }
    return out;
}

QString apply(Decimal d, const QString& mask)
{
    const Mask m = parseMask(mask);
    roundTo(d, m.maxDecimals);
    // Runs after rounding, which has padded or cut the fraction to maxDecimals: 1.5 under "0.0#"
    // is "50" here and shows as "1.5".
    while (d.fraction.size() > m.minDecimals && d.fraction.endsWith(u'0'))
        d.fraction.chop(1);

    qsizetype lead = 0;
    while (lead < d.whole.size() && d.whole[lead] == u'0')
        ++lead;
    QString whole = d.whole.mid(lead);
    // Padding comes before grouping, so forced zeros are grouped as well. With no forced digit the
    // whole part may stay empty: 0.5 under "#.00" shows as ".50".
    if (whole.size() < m.forcedWhole)
        whole = whole.rightJustified(m.forcedWhole, u'0');
    if (m.grouped)
        whole = group(whole);

    // No "-0.00": a value that rounds to zero shows unsigned.
    const bool showsZero = allZeros(d.whole) && allZeros(d.fraction);
    QString out;
    // The sign goes in front of the prefix, not next to the digits.
    if (d.negative && !showsZero)
        out += u'-';
    out += m.prefix + whole;
    if (!d.fraction.isEmpty())
        out += kDecimalSeparator + d.fraction;
    return out + m.suffix;
}

QString unsignedDigits(qint64 v)
{
    // Written through the unsigned type so that the smallest int64 has a magnitude too.
    const quint64 a = v < 0 ? quint64(-(v + 1)) + 1 : quint64(v);
    return QString::number(a);
}

Decimal decimalOf(Money value)
{
    Decimal d;
    const qint64 units = value.units();
    d.negative = units < 0;
    // Padded to one digit more than the decimals, so the split leaves at least one whole digit:
    // with four decimals, 25 units become "00025", then "0" and "0025".
    const QString digits = unsignedDigits(units).rightJustified(Money::kDecimals + 1, u'0');
    d.whole = digits.left(digits.size() - Money::kDecimals);
    d.fraction = digits.right(Money::kDecimals);
    return d;
}

// Needs a finite value, since the layout relies on the "e" in the text; formatNumber() turns NaN
// and infinities away first. Negative zero comes out marked negative, and apply() drops that sign.
Decimal decimalOf(double value)
{
    Decimal d;
    d.negative = std::signbit(value);
    // 15 significant digits, the precision a double holds reliably; its mantissa and exponent are laid
    // out as plain digits so that no exponent notation reaches the mask.
    const QString e = QString::number(std::fabs(value), 'e', 14);
    const qsizetype ePos = e.indexOf(u'e');
    QString mantissa = e.left(ePos);
    mantissa.remove(u'.');
    const int exponent = e.mid(ePos + 1).toInt();
    // Places the point among the 15 mantissa digits: 123.45 has exponent 2, so three whole digits;
    // 0.00123 has exponent -3, so two zeros go before the mantissa in the fraction; 1e20 needs six
    // zeros appended.
    const int wholeDigits = exponent + 1;
    if (wholeDigits <= 0) {
        d.whole = QString();
        d.fraction = QString(-wholeDigits, u'0') + mantissa;
    } else if (wholeDigits >= mantissa.size()) {
        d.whole = mantissa + QString(wholeDigits - mantissa.size(), u'0');
    } else {
        d.whole = mantissa.left(wholeDigits);
        d.fraction = mantissa.mid(wholeDigits);
    }
    return d;
}

// The mask has as many places as the fraction has digits left, so apply() rounds nothing away:
// 1234.5000 uses "0.0". Its leading "0" makes one half read "0.5" and zero read "0".
QString plain(Decimal d)
{
    while (d.fraction.endsWith(u'0'))
        d.fraction.chop(1);
    return apply(d, d.fraction.isEmpty() ? QStringLiteral("0")
                                         : QStringLiteral("0.") + QString(d.fraction.size(), u'0'));
}

QString twoDigits(int v)
{
    return QString::number(v).rightJustified(2, u'0');
}

} // namespace

QString formatNumber(Money value, const QString& mask)
{
    return mask.isEmpty() ? plain(decimalOf(value)) : apply(decimalOf(value), mask);
}

QString formatNumber(qint64 value, const QString& mask)
{
    Decimal d;
    d.negative = value < 0;
    d.whole = unsignedDigits(value);
    return mask.isEmpty() ? plain(d) : apply(d, mask);
}

QString formatNumber(double value, const QString& mask)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    return mask.isEmpty() ? plain(decimalOf(value)) : apply(decimalOf(value), mask);
}

QString quantityMask(int decimals)
{
    QString mask = QStringLiteral("#,0");
    if (decimals > 0)
        mask += u'.' + QString(decimals, u'0');
    return mask;
}

QString formatDate(const QDate& date)
{
    return formatDate(date, QStringLiteral("dd/mm/yyyy"));
}

QString formatDate(const QDate& date, const QString& pattern)
{
    if (!date.isValid())
        return QString();
    return formatDateTime(QDateTime(date, QTime(0, 0)), pattern);
}

QString formatDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return QString();
    if (dateTime.time() == QTime(0, 0))
        return formatDate(dateTime.date());
    return formatDateTime(dateTime, QStringLiteral("dd/mm/yyyy hh:nn:ss"));
}

QString formatDateTime(const QDateTime& dateTime, const QString& pattern)
{
    if (!dateTime.isValid())
        return QString();
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    QString out;
    // Last pattern letter handled. Separators and copied characters leave it alone, so in "hh:mm"
    // the "m" still sees the "h" across the colon, while in "dd/mm" it sees "d" and means the
    // month.
    QChar lastLetter;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i].toLower();
        // A run of one letter, in either case, is consumed whole and its length picks the padding:
        // "d" gives 5, "dd" and "ddd" both give 05.
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == c)
            ++run;
        bool letter = true;
        if (c == u'd') {
            out += run >= 2 ? twoDigits(date.day()) : QString::number(date.day());
        } else if (c == u'm' && lastLetter != u'h') {
            out += run >= 2 ? twoDigits(date.month()) : QString::number(date.month());
        } else if (c == u'n' || c == u'm') {
            // "mm" right after an hour means minutes, as in "hh:mm".
            out += run >= 2 ? twoDigits(time.minute()) : QString::number(time.minute());
        } else if (c == u'y') {
            out += run >= 3 ? QString::number(date.year()).rightJustified(4, u'0')
                            : twoDigits(date.year() % 100);
        } else if (c == u'h') {
            out += run >= 2 ? twoDigits(time.hour()) : QString::number(time.hour());
        } else if (c == u's') {
            out += run >= 2 ? twoDigits(time.second()) : QString::number(time.second());
        } else {
            letter = false;
            for (qsizetype k = 0; k < run; ++k) {
                if (c == u'/')
                    out += kDateSeparator;
                else if (c == u':')
                    out += kTimeSeparator;
                else
                    out += pattern[i + k];
            }
        }
        if (letter)
            lastLetter = c == u'n' ? u'm' : c;
        i += run;
    }
    return out;
}

std::optional<QDate> parseDate(const QString& text, int currentYear)
{
    // Empty parts are kept by the split, so "1//2025" has three parts and is refused by the length
    // check below.
    const QStringList parts = text.trimmed().split(kDateSeparator);
    if (parts.size() != 3)
        return std::nullopt;
    int values[3];
    for (int k = 0; k < 3; ++k) {
        const QString& p = parts[k];
        const qsizetype maxLen = k == 2 ? 4 : 2;
        if (p.isEmpty() || p.size() > maxLen)
            return std::nullopt;
        // Only ASCII digits pass, which rules out signs and inner blanks and means toInt() below
        // cannot fail on at most four digits.
        for (QChar c : p)
            if (c < u'0' || c > u'9')
                return std::nullopt;
        values[k] = p.toInt();
    }
    const QString& yearText = parts[2];
    int year = values[2];
    if (yearText.size() == 3)
        return std::nullopt;
    if (yearText.size() <= 2) {
        // Two-digit years: the century that puts the year within fifty years of the current one.
        const int windowStart = currentYear - 50;
        year += windowStart / 100 * 100;
        if (year < windowStart)
            year += 100;
    }
    // The parts were read as day, month, year, and QDate takes them in reverse. Its validity check
    // rejects impossible days and months, and the year 0000.
    const QDate date(year, values[1], values[0]);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace vorta
