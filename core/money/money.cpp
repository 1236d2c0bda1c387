/*
 * Turns texts, doubles, scaled integers and variants into a 64-bit count of ten-thousandths, and
 * rounds that count back for display or storage. Products, quotients and parsed digits are held in
 * Int128 and narrowed only after a range test. Text goes through parseUnits, whose status
 * Money::parse folds into an empty optional while moneyFromVariant keeps the two failures apart.
 * Ties go to even when a value enters or is computed, and away from zero in toScaled, toString and
 * rounded.
 */
#include "money.h"

#include <QVariant>

#include <cmath>
#include <limits>

namespace vorta {

namespace {
// Holds for n from 0 to 18, since 10^19 no longer fits 64 bits; a negative n skips the loop and
// gives 1.
constexpr std::int64_t pow10(int n)
{
    std::int64_t r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// 2^63: the first double no 64-bit count reaches (INT64_MAX itself is not a double).
constexpr double kUnitsLimit = 9223372036854775808.0;

bool fitsUnits(double units)
{
    // The bounds differ because -2^63 is a valid count while 2^63 is one too many.
    return units >= -kUnitsLimit && units < kUnitsLimit;
}

bool fitsUnits(Int128 units)
{
    return units >= std::numeric_limits<std::int64_t>::min() &&
           units <= std::numeric_limits<std::int64_t>::max();
}

const QString kLimits = QStringLiteral("plus ou moins 922 337 203 685 477,58");

// NaN is tested first because the range message would make no sense for it. Infinities are spelled
// in French, and other values keep 15 digits, so 1e300 reads "1e+300".
MoneyRangeError notAnAmount(double v)
{
    if (std::isnan(v))
        return MoneyRangeError(
            QStringLiteral("Une valeur qui n'est pas un nombre (NaN) ne peut pas être un montant."));
    return MoneyRangeError(QStringLiteral("La valeur %1 dépasse les limites d'un montant (%2).")
                               .arg(std::isinf(v) ? QString::fromLatin1(v < 0 ? "-infini" : "infini")
                                                  : QString::number(v, 'g', 15),
                                    kLimits));
}

MoneyRangeError resultOutOfRange()
{
    return MoneyRangeError(
        QStringLiteral("Le résultat du calcul dépasse les limites d'un montant (%1).").arg(kLimits));
}

enum class ParseStatus { Ok, NotANumber, OutOfRange };

ParseStatus parseUnits(const QString& input, std::int64_t& out);
} // namespace

MoneyRangeError::MoneyRangeError(const QString& message)
    : std::range_error(message.toStdString()), m_message(message)
{
}

// 123445 / 10 leaves q = 12344 and r = 5: twice equals b and q is even, so it stays 12344. 123455
// / 10 ties on the odd 12345 and moves to 12346.
std::int64_t divRoundHalfEven(Int128 a, Int128 b)
{
    // With the sign moved to a, the remainder can be compared with a positive b, and a alone tells
    // the sign of the quotient.
    if (b < 0) {
        a = -a;
        b = -b;
    }
    Int128 q = a / b;
    Int128 r = a % b;
    if (r != 0) {
        Int128 twice = (r < 0 ? -r : r) * 2;
        // The sign is read from a, not q, because q may be 0: -9 / 10 gives q = 0, r = -9, and
        // must step to -1.
        bool neg = a < 0;
        if (twice > b || (twice == b && (q % 2 != 0)))
            q += neg ? -1 : 1;
    }
    // A wrapped quotient would be a wrong amount of the opposite sign.
    if (!fitsUnits(q))
        throw resultOutOfRange();
    return static_cast<std::int64_t>(q);
}

std::int64_t divRoundHalfAway(Int128 a, Int128 b)
{
    if (b < 0) {
        a = -a;
        b = -b;
    }
    Int128 q = a / b;
    Int128 r = a % b;
    // A tie steps away from zero whatever q is: 50 / 100 gives q = 0, then 1, and -50 / 100 gives
    // -1.
    if (r != 0 && (r < 0 ? -r : r) * 2 >= b)
        q += a < 0 ? -1 : 1;
    return static_cast<std::int64_t>(q);
}

Money Money::fromScaled(std::int64_t value, int scale)
{
    if (scale <= kDecimals)
        return Money(value * pow10(kDecimals - scale));
    return Money(divRoundHalfEven(value, pow10(scale - kDecimals)));
}

std::optional<Money> Money::parse(const QString& input)
{
    std::int64_t units = 0;
    if (parseUnits(input, units) != ParseStatus::Ok)
        return std::nullopt;
    return Money(units);
}

namespace {

// Writes out only when it returns Ok.
ParseStatus parseUnits(const QString& input, std::int64_t& out)
{
    constexpr auto kNotANumber = ParseStatus::NotANumber;
    QString t = input.trimmed();
    t.remove(QChar(' '));
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    if (t.isEmpty())
        return kNotANumber;
    // With a comma turned into a point, "1,234.50" holds two points and is refused at the second.
    t.replace(QChar(','), QChar('.'));
    bool neg = false;
    int i = 0;
    if (t[0] == '-' || t[0] == '+') {
        neg = t[0] == '-';
        i = 1;
    }
    Int128 whole = 0;
    Int128 frac = 0;
    int fracDigits = 0;
    // A non-zero digit beyond the eighteenth decimal still decides a tie at the fourth.
    bool droppedNonZero = false;
    bool seenDot = false, seenDigit = false, tooLarge = false;
    for (; i < t.size(); ++i) {
        QChar c = t[i];
        if (c == '.') {
            if (seenDot)
                return kNotANumber;
            seenDot = true;
        } else if (c.isDigit()) {
            seenDigit = true;
            if (seenDot) {
                // Stopping at 18 digits keeps frac below 10^18 and the divisors below within
                // pow10's reach.
                if (fracDigits < 18) {
                    frac = frac * 10 + c.digitValue();
                    ++fracDigits;
                } else if (c.digitValue() != 0) {
                    droppedNonZero = true;
                }
            } else if (!tooLarge) {
                whole = whole * 10 + c.digitValue();
                // Accumulation stops here before Int128 can overflow, but the scan goes on, so a
                // later letter still makes the text NotANumber instead of OutOfRange.
                tooLarge = whole > (Int128(1) << 62);
            }
        } else {
            return kNotANumber;
        }
    }
    if (!seenDigit)
        return kNotANumber;
    if (tooLarge)
        return ParseStatus::OutOfRange;
    Int128 units = whole * Money::kScale;
    // The appended 1 stands for the dropped tail. For 0.00005 followed by a far non-zero digit,
    // frac is 5*10^13; (5*10^14 + 1) / 10^15 is just over half and rounds to 1, where the bare tie
    // would give 0.
    if (fracDigits <= Money::kDecimals)
        units += frac * pow10(Money::kDecimals - fracDigits);
    else if (droppedNonZero)
        units += divRoundHalfEven(frac * 10 + 1, pow10(fracDigits + 1 - Money::kDecimals));
    else
        units += divRoundHalfEven(frac, pow10(fracDigits - Money::kDecimals));
    if (neg)
        units = -units;
    // Beyond the 64-bit range the value would wrap into a wrong amount: refuse it.
    if (!fitsUnits(units))
        return ParseStatus::OutOfRange;
    out = static_cast<std::int64_t>(units);
    return ParseStatus::Ok;
}

} // namespace

std::optional<Money> Money::tryFromDouble(double v)
{
    // nearbyint follows the current rounding mode, ties to even by default. The range test must
    // precede the cast, which is undefined for a double outside the integer range.
    const double units = std::nearbyint(v * double(kScale));
    // NaN fails both comparisons, infinities one of them.
    if (!fitsUnits(units))
        return std::nullopt;
    return Money(static_cast<std::int64_t>(units));
}

Money Money::fromDouble(double v)
{
    if (auto m = tryFromDouble(v))
        return *m;
    throw notAnAmount(v);
}

std::int64_t Money::toScaled(int scale) const
{
    if (scale >= kDecimals)
        return m_units * pow10(scale - kDecimals);
    return divRoundHalfAway(m_units, pow10(kDecimals - scale));
}

QString Money::toString(int decimals) const
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > kDecimals)
        decimals = kDecimals;
    // The sign is taken after rounding, so -0.0049 at two decimals gives "0.00" without a minus.
    std::int64_t v = toScaled(decimals);
    bool neg = v < 0;
    // Adding 1 before negating avoids negating INT64_MIN, whose magnitude exists only unsigned.
    std::uint64_t a = neg ? std::uint64_t(-(v + 1)) + 1 : std::uint64_t(v);
    std::uint64_t p = std::uint64_t(pow10(decimals));
    QString s = QString::number(a / p);
    // Padding keeps the zeros the remainder loses: 105 % 100 is 5 and must print as "05".
    if (decimals > 0)
        s += QChar('.') + QString::number(a % p).rightJustified(decimals, QChar('0'));
    return neg ? QChar('-') + s : s;
}

Money Money::rounded(int decimals) const
{
    if (decimals >= kDecimals)
        return *this;
    std::int64_t p = pow10(kDecimals - decimals);
    return Money(divRoundHalfAway(m_units, p) * p);
}

Money Money::truncated() const
{
    return Money(m_units / kScale * kScale);
}

Money Money::operator*(Money o) const
{
    // The product carries the scale twice, so one kScale is divided out: 12345 * 5000 / 10000 is
    // 6172.5, which goes to 6172.
    return Money(divRoundHalfEven(Int128(m_units) * o.m_units, kScale));
}

Money Money::operator*(double quantity) const
{
    // Quantities are floating; the product is taken on the exact decimal of the quantity at
    // six places, so 3 x 0.1 gives 0.3 and not 0.29999.
    const double scaled = std::nearbyint(quantity * 1e6);
    // Refuses NaN, infinities and quantities beyond about 9.2e12 before llround, whose result
    // would be unspecified for them.
    if (!fitsUnits(scaled))
        throw notAnAmount(quantity);
    std::int64_t q6 = static_cast<std::int64_t>(std::llround(quantity * 1e6));
    return Money(divRoundHalfEven(Int128(m_units) * q6, 1000000));
}

Money Money::operator/(Money o) const
{
    if (o.m_units == 0)
        return Money();
    // Scaling the dividend first keeps four decimals: 1 / 3 is 10000 * 10000 / 30000, giving 3333.
    return Money(divRoundHalfEven(Int128(m_units) * kScale, o.m_units));
}

Money Money::operator/(std::int64_t k) const
{
    if (k == 0)
        return Money();
    return Money(divRoundHalfEven(m_units, k));
}

} // namespace vorta

namespace vorta {

Money moneyFromVariant(const QVariant& v)
{
    // Tested before the type, so a null text or null number gives zero without being converted.
    if (!v.isValid() || v.isNull())
        return {};
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>();
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Money::fromDouble(v.toDouble());
    case QMetaType::QString: {
        // Calls parseUnits and not Money::parse, because an unreadable text gives zero here while
        // a number too large must throw.
        std::int64_t units = 0;
        switch (parseUnits(v.toString(), units)) {
        case ParseStatus::Ok:
            return Money::fromUnits(units);
        case ParseStatus::NotANumber:
            return Money();
        case ParseStatus::OutOfRange:
            break;
        }
        throw MoneyRangeError(QStringLiteral("Le nombre « %1 » dépasse les limites d'un montant (%2).")
                                  .arg(v.toString().trimmed(), kLimits));
    }
    default: {
        bool ok = false;
        const qint64 i = v.toLongLong(&ok);
        return ok ? Money::fromInt(i) : Money();
    }
    }
}

} // namespace vorta
