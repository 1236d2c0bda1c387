// Exact decimal quantities: what a double from the database stands for, and the arithmetic and rounding
// of the generated quantities.
#include "production/decimal.h"

#include <gtest/gtest.h>

using vorta::production::Decimal;

namespace {

// The parse result is dereferenced without a check, so the text must be a valid decimal literal.
Decimal dec(const char* text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}

} // namespace

TEST(DecimalQuantity, ReadsADoubleAsTheDecimalItStandsFor)
{
    // The first rows carry a binary error in their last digits and must lose it: 0.1 + 0.2 is
    // 0.30000000000000004 as a double and reads as 0.3. The quotient 100.0 / 3.0 stops at twelve
    // decimals.
    const struct
    {
        double value;
        const char* text;
    } cases[] = {
        {2.9999999999999996, "3"},
        {4.2000000000000002, "4.2"},
        {0.1 + 0.2, "0.3"},
        {100.0 / 3.0, "33.333333333333"},
        {1e-7, "0.0000001"},
        {-12.5, "-12.5"},
        {123456789.123456, "123456789.123456"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Decimal::fromDouble(c.value).toString(), QString::fromLatin1(c.text));
    }
}

TEST(DecimalQuantity, ComputesExactly)
{
    // 100 / 50 x 2.1 in binary floating point is 4.2000000000000002.
    EXPECT_EQ((dec("100") * dec("2.1") / dec("50")).toString(), QStringLiteral("4.2"));
    EXPECT_EQ((dec("0.1") + dec("0.2")).toString(), QStringLiteral("0.3"));
    EXPECT_EQ((dec("10") / dec("3")).toString(), QStringLiteral("3.333333333333"));
    EXPECT_EQ((dec("2") / dec("3")).rounded(6).toString(), QStringLiteral("0.666667"));
    EXPECT_EQ(dec("4.2").toDouble(), 4.2);
    // The fifth decimal is an exact half and the result stays at 12.3456; rounding halves up would
    // give 12.3457.
    EXPECT_EQ(dec("12.34565").toMoney().toString(4), QStringLiteral("12.3456"));
    EXPECT_THROW(dec("1") / Decimal(), std::range_error);
    // The product, 10 to the power 40, is out of range and must throw rather than wrap.
    EXPECT_THROW(dec("100000000000000000000") * dec("100000000000000000000"), std::range_error);
}

TEST(DecimalQuantity, RoundsToWholeNumbers)
{
    // 2.5 and 3.5 pin the halves: they go to 2 and 4, their even neighbours. One millionth is
    // enough to lift the ceiling to 1.
    const struct
    {
        const char* value;
        const char* whole;
        const char* ceiling;
        const char* halfEven;
    } cases[] = {
        {"3.2", "3", "4", "3"}, {"3", "3", "3", "3"},   {"3.8", "3", "4", "4"},
        {"2.5", "2", "3", "2"}, {"3.5", "3", "4", "4"}, {"0.000001", "0", "1", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(dec(c.value).wholePart(), dec(c.whole));
        EXPECT_EQ(dec(c.value).ceiling(), dec(c.ceiling));
        EXPECT_EQ(dec(c.value).roundedHalfEven(), dec(c.halfEven));
    }
}

// A computed quantity keeps fifteen significant digits, as a double read back does: the residue of a
// quotient beyond them goes, the digits within them stay.
TEST(DecimalQuantity, NormalisesToFifteenSignificantDigits)
{
    // 9999.999999999999 has sixteen digits and rounds up to 10000, while 2.000000000004 has
    // thirteen and keeps them.
    const struct
    {
        const char* value;
        const char* normalised;
    } cases[] = {
        {"9999.999999999999", "10000"},
        {"2000.000000000004", "2000"},
        {"-2999.999999999999", "-3000"},
        {"3333.333333333333", "3333.33333333333"},
        {"2.000000000004", "2.000000000004"},
        {"0.000000000001", "0.000000000001"},
        {"4.2", "4.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(dec(c.value).normalised().toString(), QString::fromLatin1(c.normalised));
        // Normalising must give the same value as a trip through a double.
        EXPECT_EQ(dec(c.value).normalised(), Decimal::fromDouble(dec(c.value).toDouble()));
    }
}
