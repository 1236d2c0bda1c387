#pragma once
// Exact decimal quantities for production: needs, wastes and consumed quantities are computed on the
// stored decimal values (NUMERIC(18,6) quantities, bill quantities kept as doubles and read back as the
// decimal they were typed as), never in binary floating point, so that 100 / 50 x 2.1 is 4.2 and not
// 4.2000000000000002.
//
// A Decimal is a signed 128-bit count of 10^-12. Sums are exact; products and quotients keep twelve
// decimals, ties to even. A result beyond about 10^26, or a division by zero, throws
// std::range_error with a French message.
#include "core/money/money.h"

#include <QString>
#include <QVariant>
#include <compare>
#include <optional>

namespace vorta::production {

class Decimal
{
public:
    static constexpr int kDecimals = 12;

    constexpr Decimal() = default;
    static Decimal fromInt(qint64 whole);
    // The decimal of 15 significant digits nearest to `v` (so 2.9999999999999996 is 3): how a value
    // kept in a DOUBLE PRECISION column or computed by the database in floating point is read back.
    // Throws std::range_error for NaN, an infinity or a value beyond the range.
    static Decimal fromDouble(double v);
    // A stored value: NULL (invalid QVariant) gives an empty optional; Money, integers, doubles (as
    // fromDouble) and decimal texts ("12.5") are read.
    static std::optional<Decimal> fromVariant(const QVariant& v);
    static Decimal fromMoney(Money m);
    // "1234.5", "-0.25"; empty optional on anything else.
    static std::optional<Decimal> parse(const QString& text);

    // The nearest double, for the DOUBLE PRECISION columns the value is stored in.
    double toDouble() const;
    // Rounded half away from zero to `decimals` (0..12).
    Decimal rounded(int decimals) const;
    // Four decimals, ties to even (the assignment rule of Money).
    Money toMoney() const;
    // Plain text without trailing zeros ("4.2", "-3", "0.000001").
    QString toString() const;

    // The value of 15 significant digits nearest to this one, as a double computed to it would be read
    // back (fromDouble): 2.99999999999999996 is 3. The rounding codes and the stock checks work on it.
    Decimal normalised() const;

    // Whole part toward zero, and what is left of it (same sign as the value).
    Decimal wholePart() const;
    Decimal fraction() const { return *this - wholePart(); }
    bool hasFraction() const { return !fraction().isZero(); }
    // Nearest whole number, a value exactly halfway going to the even neighbour.
    Decimal roundedHalfEven() const;
    // Smallest whole number not below the value.
    Decimal ceiling() const;

    bool isZero() const { return m_raw == 0; }
    bool isNegative() const { return m_raw < 0; }

    Decimal operator-() const { return Decimal(-m_raw); }
    Decimal operator+(Decimal o) const;
    Decimal operator-(Decimal o) const;
    Decimal& operator+=(Decimal o) { return *this = *this + o; }
    Decimal& operator-=(Decimal o) { return *this = *this - o; }
    Decimal operator*(Decimal o) const;
    Decimal operator/(Decimal o) const;
    constexpr auto operator<=>(const Decimal&) const = default;

private:
    constexpr explicit Decimal(Int128 raw) : m_raw(raw) {}
    Int128 m_raw = 0;
};

} // namespace vorta::production
