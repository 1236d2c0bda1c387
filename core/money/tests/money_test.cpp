/*
 * Checks Money from its inputs to its outputs: parsing, scaled integers, rounding, arithmetic,
 * text, and conversion from doubles and variants. Expected values are mostly written as raw
 * ten-thousandths or as short texts parsed again, so a comparison is exact and involves no
 * tolerance. The tie cases tell the two rounding rules apart, ties to even for incoming and
 * computed values and away from zero for rounded, toString and toScaled. The last tests cover the
 * limits of the 64-bit range.
 */
#include "core/money/money.h"

#include <gtest/gtest.h>

#include <QVariant>
#include <limits>

using vorta::Money;

namespace {

// Relies on Money::parse, so a fault there also shows in the arithmetic and rounding tests.
Money m(const char* text)
{
    return Money::parse(QString::fromUtf8(text)).value();
}

// An empty units marks a text that parse must refuse.
struct ParseCase
{
    const char* text;
    std::optional<std::int64_t> units;
};

TEST(MoneyParse, ReadsTypedAmountsAndRefusesTheRest)
{
    // 0.00015 is 1.5 ten-thousandths and goes to the even 2, while 0.00005 is 0.5 and goes to 0.
    // The negative limit reaches one unit further than the positive one, so ...5808 is accepted
    // only with a minus. "1,234.50" fails because the comma counts as a decimal separator.
    const ParseCase cases[] = {
        {"1234.5", 12345000},
        {"-0.25", -2500},
        {"1 234,50", 12345000},
        {"  +3 ", 30000},
        {".5", 5000},
        {"7.", 70000},
        {"1\u00a0000", 10000000},
        // Extra decimals round ties to even at the fourth.
        {"0.00005", 0},
        {"0.00015", 2},
        {"-0.00015", -2},
        {"0.000051", 1},
        // A digit far beyond the eighteenth decimal still breaks the tie.
        {"0.000050000000000000000001", 1},
        {"922337203685477.5807", std::numeric_limits<std::int64_t>::max()},
        {"-922337203685477.5808", std::numeric_limits<std::int64_t>::min()},
        {"922337203685477.5808", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,234.50", std::nullopt},
        {"12a", std::nullopt},
        {"1e5", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = Money::parse(QString::fromUtf8(c.text));
        // Stops before the comparison when one side is empty and the other is not.
        ASSERT_EQ(got.has_value(), c.units.has_value());
        if (got) {
            EXPECT_EQ(got->units(), *c.units);
        }
    }
}

TEST(MoneyFromScaled, MoreThanFourDecimalsRoundTiesToEven)
{
    struct Case
    {
        std::int64_t value;
        int scale;
        std::int64_t units;
    };
    // 123455 at scale 5 is 12345.5 units and goes up to the even 12346; 123445 is 12344.5 and
    // stays at 12344. At scale 6, 1234650 stays at 12346, but a single unit more breaks the tie
    // and gives 12347.
    const Case cases[] = {
        {12345, 2, 1234500}, {7, 0, 70000},        {-7, 0, -70000},       {123455, 5, 12346},
        {123445, 5, 12344},  {-123455, 5, -12346}, {-123445, 5, -12344},  {1234567, 6, 12346},
        {1234550, 6, 12346}, {1234650, 6, 12346},  {-1234650, 6, -12346}, {1234651, 6, 12347},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " scale " << c.scale);
        EXPECT_EQ(Money::fromScaled(c.value, c.scale).units(), c.units);
    }
}

TEST(MoneyRounded, TwoDecimalsHalfAwayFromZero)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // 0.025 tells the rules apart: 2.5 centimes give 3 away from zero, where ties to even would
    // give 2.
    const Case cases[] = {
        {"0.005", "0.01"}, {"-0.005", "-0.01"}, {"0.015", "0.02"},  {"-0.015", "-0.02"},
        {"0.025", "0.03"}, {"0.0049", "0"},     {"-0.0049", "0"},   {"1.0051", "1.01"},
        {"12.999", "13"},  {"-12.999", "-13"},  {"2.3450", "2.35"}, {"2.3449", "2.34"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(m(c.in).rounded(2), m(c.out));
    }
    EXPECT_EQ(m("1234.5678").rounded(0), m("1235"));
    EXPECT_EQ(m("-0.5").rounded(0), m("-1"));
    // The rounding happens while parsing here; rounded(4) returns the amount as it is.
    EXPECT_EQ(m("1.23456").rounded(4), m("1.2346"));
}

TEST(MoneyArithmetic, ProductsAndQuotientsKeepFourDecimalsTiesToEven)
{
    struct Case
    {
        Money got;
        const char* expected;
    };
    // The trailing comments give the exact result before rounding. -1250.75 * 0.001 is -12507.5
    // units and goes to the even -12508. In -0.0007 / -2 both signs cancel, leaving 3.5 units,
    // hence 4. The factor -3 is spelled std::int64_t because a bare int would be ambiguous between
    // the integer and double forms of operator*.
    const Case cases[] = {
        {m("1.2345") * m("0.5"), "0.6172"},   // 0.61725
        {m("1.2355") * m("0.5"), "0.6178"},   // 0.61775
        {m("0.0001") * m("0.5"), "0"},        // 0.00005
        {m("0.0003") * m("0.5"), "0.0002"},   // 0.00015
        {m("-0.0003") * m("0.5"), "-0.0002"}, // -0.00015
        {m("19.99") * m("19"), "379.81"},
        {m("0.1") * 3.0, "0.3"},
        {m("19.99") * 2.5, "49.975"},
        {m("0.0003") * 0.5, "0.0002"},
        {m("-1250.75") * 0.001, "-1.2508"}, // -1.25075
        {m("1") / m("3"), "0.3333"},
        {m("2") / m("3"), "0.6667"},
        {m("0.0001") / m("2"), "0"},
        {m("0.0003") / m("2"), "0.0002"},
        {m("-0.0003") / m("2"), "-0.0002"},
        {m("0.0005") / std::int64_t(2), "0.0002"},
        {m("0.0007") / std::int64_t(2), "0.0004"},
        {m("-0.0007") / std::int64_t(-2), "0.0004"},
        {m("100") / m("0"), "0"},
        {m("100") / std::int64_t(0), "0"},
        {m("100") * std::int64_t(-3), "-300"},
    };
    // The results are computed while the table is built, so the trace gives the index and expected
    // text to identify a failing row.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << "case " << i << " expected " << cases[i].expected);
        EXPECT_EQ(cases[i].got, m(cases[i].expected));
    }
}

TEST(MoneyToString, RoundsHalfAwayAndWritesThePoint)
{
    struct Case
    {
        Money value;
        int decimals;
        const char* text;
    };
    // -0.0049 loses its sign once rounded to zero. Nine decimals are cut down to four. The
    // smallest count checks that the magnitude is formed without negating it in 64 signed bits.
    const Case cases[] = {
        {m("1234.5"), 2, "1234.50"},
        {m("0.005"), 2, "0.01"},
        {m("-0.005"), 2, "-0.01"},
        {m("-0.0049"), 2, "0.00"},
        {m("12.3456"), 0, "12"},
        {m("12.5"), 0, "13"},
        {m("-12.5"), 0, "-13"},
        {m("1"), 4, "1.0000"},
        {m("-0.75"), 1, "-0.8"},
        {m("3.14159"), 9, "3.1416"},
        {Money::fromUnits(std::numeric_limits<std::int64_t>::min()), 4, "-922337203685477.5808"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.toString(c.decimals).toStdString(), c.text);
    }
}

TEST(MoneyToScaled, GivesStoredIntegersAtAScale)
{
    // 1234.565 is 123456.5 centimes: away from zero gives 123457, where ties to even would give
    // 123456.
    EXPECT_EQ(m("1234.565").toScaled(2), 123457);
    EXPECT_EQ(m("-1234.565").toScaled(2), -123457);
    // Above four decimals the count is multiplied, here 15000 by 100, so nothing is rounded.
    EXPECT_EQ(m("1.5").toScaled(6), 1500000);
    EXPECT_EQ(m("12.999").truncated(), m("12"));
    EXPECT_EQ(m("-12.999").truncated(), m("-12"));
}

} // namespace

TEST(MoneyFromVariant, EveryStoredShapeGivesOneAmount)
{
    // The null text must be caught before its type is looked at. The boolean has no case of its
    // own and is read as the whole number 1. An unreadable text counts as zero and does not throw.
    const struct
    {
        QVariant value;
        const char* expected;
    } cases[] = {
        {QVariant(), "0"},
        {QVariant(QMetaType::fromType<QString>()), "0"}, // a NULL text
        {QVariant::fromValue(*vorta::Money::parse("12.3456")), "12.3456"},
        {QVariant(2.5), "2.5"},
        {QVariant(1.23456), "1.2346"},
        {QVariant(QStringLiteral("-7.25")), "-7.25"},
        {QVariant(QStringLiteral("abc")), "0"},
        {QVariant(qint64(42)), "42"},
        {QVariant(true), "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        EXPECT_EQ(vorta::moneyFromVariant(c.value), *vorta::Money::parse(QString::fromLatin1(c.expected)));
    }
}

// What no amount can stand for is refused where it comes in, rather than wrapped into the smallest
// negative amount (-922 337 203 685 477,58) or some other wrong one.
TEST(MoneyRange, NaNInfinitiesAndValuesBeyondTheRangeAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 9e14 becomes 9e18 units, below the limit of about 9.22e18, while 9.3e14 becomes 9.3e18 and
    // is refused. NaN needs its own row because it fails comparisons that an infinity may pass.
    const struct
    {
        double value;
        std::optional<std::int64_t> units;
    } cases[] = {
        {0.1, 1000},
        {-2.5, -25000},
        {900000000000000.0, 9000000000000000000},
        {-900000000000000.0, -9000000000000000000},
        {9.3e14, std::nullopt},
        {-9.3e14, std::nullopt},
        {9.2233720368547758e14, std::nullopt}, // rounds to 2^63 ten-thousandths
        {1e308, std::nullopt},
        {-1e308, std::nullopt},
        {inf, std::nullopt},
        {-inf, std::nullopt},
        {nan, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::optional<Money> got = Money::tryFromDouble(c.value);
        ASSERT_EQ(got.has_value(), c.units.has_value());
        // The three ways in must agree: where tryFromDouble is empty, fromDouble and
        // moneyFromVariant throw.
        if (c.units) {
            EXPECT_EQ(got->units(), *c.units);
            EXPECT_EQ(Money::fromDouble(c.value), *got);
            EXPECT_EQ(vorta::moneyFromVariant(QVariant(c.value)), *got);
        } else {
            EXPECT_THROW(Money::fromDouble(c.value), vorta::MoneyRangeError);
            EXPECT_THROW(vorta::moneyFromVariant(QVariant(c.value)), vorta::MoneyRangeError);
        }
    }
}

TEST(MoneyRange, TextsAndResultsBeyondTheRangeThrowWhereOtherTextsGiveZero)
{
    EXPECT_THROW(vorta::moneyFromVariant(QVariant(QStringLiteral("99999999999999999999"))),
                 vorta::MoneyRangeError);
    // One unit below the smallest amount, which the parse test accepts.
    EXPECT_THROW(vorta::moneyFromVariant(QVariant(QStringLiteral("-922337203685477.5809"))),
                 vorta::MoneyRangeError);
    // The number alone would throw, but the letters make the whole text unreadable, and that gives
    // zero. The "e" of 1e300 has the same effect.
    EXPECT_EQ(vorta::moneyFromVariant(QVariant(QStringLiteral("99999999999999999999 DA"))), Money());
    EXPECT_EQ(vorta::moneyFromVariant(QVariant(QStringLiteral("1e300"))), Money());

    // Its count is 10^14, so the square is 10^28 / 10^4 = 10^24 units, far past 64 bits. The
    // quotient below reaches 10^19, just past the limit.
    const Money big = m("10000000000");
    EXPECT_THROW(big * big, vorta::MoneyRangeError);
    EXPECT_THROW(m("100000000000") / m("0.0001"), vorta::MoneyRangeError);
    EXPECT_THROW(m("2.5") * std::numeric_limits<double>::quiet_NaN(), vorta::MoneyRangeError);
    // The quantity itself is refused: 1e13 at six decimals is 10^19, although the product, 2.5e13,
    // would fit an amount.
    EXPECT_THROW(m("2.5") * 1e13, vorta::MoneyRangeError);
    EXPECT_EQ(m("2.5") * 4e6, m("10000000"));
    try {
        Money::fromDouble(1e300);
        ADD_FAILURE() << "no error";
    } catch (const vorta::MoneyRangeError& e) {
        // Pins the wording, including the exponent form of the value and the limits inserted after
        // it.
        EXPECT_EQ(e.message(),
                  QString::fromUtf8("La valeur 1e+300 dépasse les limites d'un montant (plus ou moins "
                                    "922 337 203 685 477,58)."));
    }
}
