#pragma once
// Fixed-point currency: a signed 64-bit count of ten-thousandths (four decimals), the model the
// stored amounts were designed for. No double ever holds an amount.
#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace vorta {

// A value no Money can hold (not a number, infinite, or beyond ±922 337 203 685 477,5807), or an
// operation whose result would leave that range. The message is French, ready to show.
class MoneyRangeError : public std::range_error
{
public:
    explicit MoneyRangeError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// 128-bit intermediate for products of two amounts (GCC extension, silenced for -Wpedantic).
__extension__ typedef __int128 Int128;

class Money
{
public:
    static constexpr int kDecimals = 4;
    static constexpr std::int64_t kScale = 10000;

    constexpr Money() = default;
    // Whole units (dinars).
    static constexpr Money fromInt(std::int64_t whole) { return Money(whole * kScale); }
    // Raw ten-thousandths.
    static constexpr Money fromUnits(std::int64_t units) { return Money(units); }
    // A value stored with `scale` decimals (NUMERIC(18,scale)); more than four decimals are
    // rounded ties-to-even at the fourth, as an assignment does.
    static Money fromScaled(std::int64_t value, int scale);
    // Parses "1234.5", "-0.25", "1 234,50" (space thousands, "." or "," decimal); empty optional
    // on anything else, a number beyond the range included. Extra decimals round ties-to-even.
    static std::optional<Money> parse(const QString& text);
    // Nearest representable value of a double (ties to even); only for values that come from
    // floating columns such as quantities. Throws MoneyRangeError for NaN, an infinity or a value
    // beyond the range, which no amount can stand for.
    static Money fromDouble(double v);
    // The same, empty where fromDouble throws: for values from outside (a workbook's cells).
    static std::optional<Money> tryFromDouble(double v);

    constexpr std::int64_t units() const { return m_units; }
    // The value with `scale` decimals (0..4), rounded half away from zero.
    std::int64_t toScaled(int scale) const;
    double toDouble() const { return double(m_units) / double(kScale); }
    // Plain text with `decimals` decimals and "." as separator, rounded half away from zero.
    QString toString(int decimals = 2) const;

    // Rounded to `decimals` (0..4) half away from zero: the rounding of the named operations.
    Money rounded(int decimals = 2) const;
    // Fraction dropped toward zero.
    Money truncated() const;
    bool isZero() const { return m_units == 0; }
    Money abs() const { return Money(m_units < 0 ? -m_units : m_units); }

    constexpr Money operator-() const { return Money(-m_units); }
    constexpr Money operator+(Money o) const { return Money(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return Money(m_units - o.m_units); }
    Money& operator+=(Money o)
    {
        m_units += o.m_units;
        return *this;
    }
    Money& operator-=(Money o)
    {
        m_units -= o.m_units;
        return *this;
    }
    // Products and quotients keep four decimals, ties to even (the assignment rule). A result
    // beyond the range, or a quantity that is no finite number, throws MoneyRangeError.
    Money operator*(Money o) const;
    Money operator*(std::int64_t k) const { return Money(m_units * k); }
    Money operator*(double quantity) const;
    // Division by zero gives zero: callers that must refuse it test first.
    Money operator/(Money o) const;
    Money operator/(std::int64_t k) const;
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(std::int64_t units) : m_units(units) {}
    std::int64_t m_units = 0;
};

// Divides a by b (b != 0) rounding ties to even; throws MoneyRangeError when the quotient leaves
// the 64-bit range.
std::int64_t divRoundHalfEven(Int128 a, Int128 b);
// Divides a by b (b != 0) rounding half away from zero.
std::int64_t divRoundHalfAway(Int128 a, Int128 b);

} // namespace vorta

Q_DECLARE_METATYPE(vorta::Money)

class QVariant;

namespace vorta {
// The one conversion of a stored or computed value to Money: NULL (and an invalid value) is 0, a
// Money is itself, a floating-point value is rounded to four decimals (ties to even), a text is
// parsed ("." decimals; 0 when it is no number), any other value is read as a whole number (0 when
// it is none). A floating-point value that is NaN, infinite or beyond the range, and a text
// holding a number beyond it, throw MoneyRangeError rather than give a wrong amount.
Money moneyFromVariant(const QVariant& v);
} // namespace vorta
