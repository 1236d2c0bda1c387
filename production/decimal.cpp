/*
 * Does fixed-point arithmetic on a signed 128-bit raw count of 10^-12, so 4.2 is held as
 * 4200000000000. Texts and doubles come in through parseDecimalRaw(), while integers and Money are
 * only scaled up. Rounding goes through one of two division helpers: rounded() takes ties away
 * from zero, the other callers take them to even. The helpers work on bare Int128 values, and the
 * four arithmetic operators pass their result through checkedDecimal() before wrapping it.
 */
#include "production/decimal.h"

#include <QMetaType>
#include <cmath>
#include <stdexcept>

namespace vorta::production {

namespace {

// Callers must keep n between 0 and 38: 10^39 no longer fits a signed 128-bit integer.
constexpr Int128 decimalPow10(int n)
{
    Int128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

constexpr Int128 kDecimalScale = decimalPow10(Decimal::kDecimals);
// About 10^26 whole units: far beyond any quantity, and products of two such values still fit the
// intermediate checks below.
constexpr Int128 kDecimalLimit = decimalPow10(38);

std::range_error decimalOutOfRange()
{
    return std::range_error(
        QStringLiteral("Le résultat du calcul d'une quantité dépasse les limites admises.").toStdString());
}

Int128 checkedDecimal(Int128 raw)
{
    // Both bounds are excluded, so an accepted raw value has at most 38 digits whatever its sign.
    if (raw >= kDecimalLimit || raw <= -kDecimalLimit)
        throw decimalOutOfRange();
    return raw;
}

// a / b (b > 0), ties to even.
Int128 decimalDivHalfEven(Int128 a, Int128 b)
{
    // operator/ hands over its divisor with either sign. Moving the sign to a leaves the quotient
    // unchanged and lets the tie test compare against a positive b.
    if (b < 0) {
        a = -a;
        b = -b;
    }
    Int128 q = a / b;
    const Int128 r = a % b;
    if (r != 0) {
        const Int128 twice = (r < 0 ? -r : r) * 2;
        // 5 / 2 is a tie with q = 2, which is even and stays; 7 / 2 is a tie with q = 3, which
        // becomes 4. The step takes its sign from a because q may be 0: -3 / 4 gives q = 0 and
        // twice = 6, hence -1.
        if (twice > b || (twice == b && q % 2 != 0))
            q += a < 0 ? -1 : 1;
    }
    return q;
}

// a / b (b > 0), half away from zero.
Int128 decimalDivHalfAway(Int128 a, Int128 b)
{
    Int128 q = a / b;
    const Int128 r = a % b;
    // An exact division needs no test of its own, since 0 >= b is false for a positive b.
    if ((r < 0 ? -r : r) * 2 >= b)
        q += a < 0 ? -1 : 1;
    return q;
}

// Digits with an optional sign, one decimal point and an optional exponent ("1.25e-7"); more than
// twelve decimals round ties to even at the twelfth.
std::optional<Int128> parseDecimalRaw(QString t)
{
    t = t.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int exponent = 0;
    const qsizetype e = t.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    if (e >= 0) {
        bool ok = false;
        exponent = t.mid(e + 1).toInt(&ok);
        if (!ok || exponent > 40 || exponent < -40)
            return std::nullopt;
        t.truncate(e);
    }
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    Int128 digits = 0;
    int fractionDigits = 0;
    bool point = false, any = false;
    for (const QChar c : t) {
        if (c == QLatin1Char('.')) {
            if (point)
                return std::nullopt;
            point = true;
            continue;
        }
        if (!c.isDigit())
            return std::nullopt;
        any = true;
        // Tested before multiplying: digits is at most 10^36 past this point, so the next value is
        // at most 10^37 + 9 and fits.
        if (digits > decimalPow10(36))
            return std::nullopt;
        digits = digits * 10 + c.digitValue();
        if (point)
            ++fractionDigits;
    }
    if (!any)
        return std::nullopt;
    // value = digits x 10^(exponent - fractionDigits); raw = value x 10^12
    const int shift = Decimal::kDecimals + exponent - fractionDigits;
    // For "1.25e-7", digits = 125, fractionDigits = 2 and exponent = -7, so shift = 12 - 7 - 2 = 3
    // and raw = 125000.
    Int128 raw = 0;
    if (shift >= 0) {
        if (shift > 38)
            return std::nullopt;
        const Int128 f = decimalPow10(shift);
        // Compares by division because digits * f itself could overflow. A product exactly at the
        // limit passes here and is refused by the test after the branches.
        if (digits != 0 && digits > kDecimalLimit / f)
            return std::nullopt;
        raw = digits * f;
    } else {
        // Beyond 38 the power would not fit, and with digits at most about 10^37 the quotient is
        // below one half, so it rounds to 0.
        raw = -shift > 38 ? 0 : decimalDivHalfEven(digits, decimalPow10(-shift));
    }
    if (raw >= kDecimalLimit)
        return std::nullopt;
    return negative ? -raw : raw;
}

} // namespace

Decimal Decimal::fromInt(qint64 whole)
{
    // Needs no range check: the largest qint64 is about 9.2 x 10^18, which gives a raw value near
    // 10^31.
    return Decimal(Int128(whole) * kDecimalScale);
}

Decimal Decimal::fromDouble(double v)
{
    if (!std::isfinite(v))
        throw decimalOutOfRange();
    if (v == 0)
        return Decimal();
    // Fifteen significant digits: what a double holds of a decimal typed or stored.
    const std::optional<Int128> raw = parseDecimalRaw(QString::number(v, 'e', 14));
    if (!raw)
        throw decimalOutOfRange();
    return Decimal(*raw);
}

Decimal Decimal::fromMoney(Money m)
{
    return Decimal(Int128(m.units()) * decimalPow10(kDecimals - Money::kDecimals));
}

std::optional<Decimal> Decimal::fromVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    if (v.metaType() == QMetaType::fromType<Money>())
        return fromMoney(v.value<Money>());
    // A double out of range throws through fromDouble(), whereas an unreadable or too large text
    // gives an empty optional through parse().
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromInt(v.toLongLong());
    default:
        return parse(v.toString());
    }
}

std::optional<Decimal> Decimal::parse(const QString& text)
{
    const std::optional<Int128> raw = parseDecimalRaw(text);
    if (!raw)
        return std::nullopt;
    return Decimal(*raw);
}

double Decimal::toDouble() const
{
    // Through the text, so that 4.2 becomes the double nearest 4.2 and not a product's approximation.
    return toString().toDouble();
}

Decimal Decimal::rounded(int decimals) const
{
    if (decimals >= kDecimals)
        return *this;
    // Negative counts are taken as 0. For 1.005 to two decimals, f = 10^10, the quotient is 100
    // with remainder 5 x 10^9, a tie that goes up to 101, so 1.01.
    const Int128 f = decimalPow10(kDecimals - (decimals < 0 ? 0 : decimals));
    return Decimal(decimalDivHalfAway(m_raw, f) * f);
}

Money Decimal::toMoney() const
{
    const Int128 units = decimalDivHalfEven(m_raw, decimalPow10(kDecimals - Money::kDecimals));
    return Money::fromScaled(static_cast<std::int64_t>(units), Money::kDecimals);
}

QString Decimal::toString() const
{
    Int128 v = m_raw < 0 ? -m_raw : m_raw;
    const Int128 whole = v / kDecimalScale;
    Int128 frac = v % kDecimalScale;
    QString w;
    Int128 x = whole;
    // Runs at least once, so a value below 1 still gets its "0" before the point.
    do {
        w.prepend(QChar('0' + int(x % 10)));
        x /= 10;
    } while (x != 0);
    QString f;
    if (frac != 0) {
        // Writes all twelve places so that inner zeros survive: a fraction of 1000000 becomes
        // "000001000000", then "000001" once the trailing zeros are cut.
        for (int i = 0; i < kDecimals; ++i) {
            f.prepend(QChar('0' + int(frac % 10)));
            frac /= 10;
        }
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
    }
    // The sign comes from m_raw, because the whole part of -0.25 is 0 and has none.
    QString out = m_raw < 0 ? QStringLiteral("-") + w : w;
    if (!f.isEmpty())
        out += QLatin1Char('.') + f;
    return out;
}

Decimal Decimal::normalised() const
{
    // Fifteen significant digits, ties to even as a double's shortest text rounds them.
    constexpr int kSignificant = 15;
    Int128 magnitude = m_raw < 0 ? -m_raw : m_raw;
    int digits = 0;
    while (magnitude != 0) {
        magnitude /= 10;
        ++digits;
    }
    // The raw value carries twelve decimals, so anything below 1000 has at most fifteen digits and
    // is returned as is. 1234.123456789012 has sixteen, so unit = 10 and the last digit is rounded
    // away.
    if (digits <= kSignificant)
        return *this;
    const Int128 unit = decimalPow10(digits - kSignificant);
    return Decimal(decimalDivHalfEven(m_raw, unit) * unit);
}

Decimal Decimal::wholePart() const
{
    return Decimal((m_raw / kDecimalScale) * kDecimalScale);
}

Decimal Decimal::roundedHalfEven() const
{
    return Decimal(decimalDivHalfEven(m_raw, kDecimalScale) * kDecimalScale);
}

Decimal Decimal::ceiling() const
{
    const Decimal w = wholePart();
    // Truncation already rounds a negative value up: -2.7 gives -2 and stays, while 2.1 gives 2
    // and becomes 3.
    return m_raw > w.m_raw ? w + fromInt(1) : w;
}

Decimal Decimal::operator+(Decimal o) const
{
    return Decimal(checkedDecimal(m_raw + o.m_raw));
}

Decimal Decimal::operator-(Decimal o) const
{
    return Decimal(checkedDecimal(m_raw - o.m_raw));
}

Decimal Decimal::operator*(Decimal o) const
{
    // (ai + af) x b / scale = ai x b + af x b / scale, each part checked: the whole product of two raw
    // values would leave 128 bits long before the result leaves the range.
    const Int128 ai = m_raw / kDecimalScale;
    // The remainder has the sign of m_raw, so negative factors need no special case. For 2.1 x 2,
    // ai = 2 and af = 10^11 give 4 x 10^12 and 2 x 10^11, together 4.2.
    const Int128 af = m_raw % kDecimalScale;
    Int128 wholePart = 0;
    if (__builtin_mul_overflow(ai, o.m_raw, &wholePart))
        throw decimalOutOfRange();
    Int128 fracPart = 0;
    if (__builtin_mul_overflow(af, o.m_raw, &fracPart))
        throw decimalOutOfRange();
    return Decimal(checkedDecimal(wholePart + decimalDivHalfEven(fracPart, kDecimalScale)));
}

Decimal Decimal::operator/(Decimal o) const
{
    if (o.m_raw == 0)
        throw std::range_error(
            QStringLiteral("Division par zéro dans le calcul d'une quantité.").toStdString());
    // Dividing two raw values cancels their scale, so the dividend is scaled once more first. This
    // limits the dividend to about 1.7 x 10^14 units, even where the quotient would be in range.
    Int128 scaled = 0;
    if (__builtin_mul_overflow(m_raw, kDecimalScale, &scaled))
        throw decimalOutOfRange();
    return Decimal(checkedDecimal(decimalDivHalfEven(scaled, o.m_raw)));
}

} // namespace vorta::production
