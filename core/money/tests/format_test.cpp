/*
 * Checks how numbers and dates are turned into display text, and how typed dates are read back.
 * The same masks are applied to Money, double and integer values in separate tests, since each
 * kind brings its own edge cases: exact ties, binary noise and the smallest 64-bit integer. Date
 * parsing is given a fixed reference year, so the results for two-digit years do not depend on the
 * day the tests run.
 */
#include "core/money/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using vorta::Money;

namespace {

// Throws on a text that does not parse. A Money holds four decimals, so longer texts are already
// rounded before the mask applies.
Money m(const char* text)
{
    return Money::parse(QString::fromUtf8(text)).value();
}

struct MaskCase
{
    const char* mask;
    const char* amount;
    const char* text;
};

// Every display format the fields use, on amounts held as Money.
TEST(DisplayFormat, MoneyUnderEveryMask)
{
    // Ties round away from zero, and the sign goes when the rounded value is zero: -0.005 gives
    // "-0.01" but -0.004 gives "0.00". Rounding comes before grouping, as 999.995 needs a new
    // group for "1 000.00". Masks with more than four decimals are padded with zeros.
    // 1234567890123.455 has sixteen digits, so it would lose its tie if it went through
    // fifteen-digit text. Without a comma or blanks in the mask, 1234 stays ungrouped.
    const MaskCase cases[] = {
        {"#,0.00", "0", "0.00"},
        {"#,0.00", "1234567.891", "1 234 567.89"},
        {"#,0.00", "-1234.5", "-1 234.50"},
        {"#,0.00", "100", "100.00"},
        {"#,0.00", "1000", "1 000.00"},
        {"#,0.00", "0.005", "0.01"},
        {"#,0.00", "-0.005", "-0.01"},
        {"#,0.00", "0.015", "0.02"},
        {"#,0.00", "-0.004", "0.00"},
        {"#,0.00", "999.995", "1 000.00"},
        {"#,0.00", "-999999.999", "-1 000 000.00"},
        {"#,0.00", "922337203685477.5807", "922 337 203 685 477.58"},
        {"#,0", "1234.5", "1 235"},
        {"#,0", "1234.4999", "1 234"},
        {"#,0", "-0.5", "-1"},
        {"#,0", "0.4", "0"},
        {"#,0", "999999", "999 999"},
        {"#,0", "1000000", "1 000 000"},
        {"# ### ### ### ##0.00", "0", "0.00"},
        {"# ### ### ### ##0.00", "12.5", "12.50"},
        {"# ### ### ### ##0.00", "1234567.894", "1 234 567.89"},
        {"# ### ### ### ##0.00", "-1234", "-1 234.00"},
        {"# ### ### ### ##0.00", "1234567890123.455", "1 234 567 890 123.46"},
        {"# ### ### ### ##0.00", "123456789012345", "123 456 789 012 345.00"},
        // Two forced integer digits: the leading "0" of the mask writes a zero before a single digit.
        {"0,0.00", "0", "00.00"},
        {"0,0.00", "5.25", "05.25"},
        {"0,0.00", "12", "12.00"},
        {"0,0.00", "1234.5", "1 234.50"},
        {"0,0.00", "-7.125", "-07.13"},
        {"#,0.000", "1.2345", "1.235"},
        {"#,0.000", "1234.0005", "1 234.001"},
        {"#,0.000", "-0.0004", "0.000"},
        {"#,0.000000", "1.5", "1.500000"},
        {"#,0.000000", "-98765.4321", "-98 765.432100"},
        {"0", "2.5", "3"},
        {"0", "-2.5", "-3"},
        {"0", "1234", "1234"},
        {"0", "0", "0"},
        {"#,0.0000", "1234.5678", "1 234.5678"},
        {"#,0.0000", "0", "0.0000"},
        // No digit before the point for a value below one, optional digit places.
        {"#,#.000000", "0.25", ".250000"},
        {"#,#.000000", "1234.5", "1 234.500000"},
        {"#,#.000000", "2", "2.000000"},
        {"#,#", "0", ""},
        {"#.##", "1234", "1234"},
        {"#.##", "0.5", ".5"},
        {"0.0#", "1.25", "1.25"},
        {"0.0#", "1.2", "1.2"},
        {"0.0#", "1", "1.0"},
        {"#,0.00 DA", "1234.5", "1 234.50 DA"},
        // An empty format shows the plain value.
        {"", "1234.5", "1234.5"},
        {"", "2", "2"},
        {"", "-0.0001", "-0.0001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " / " << c.amount);
        // Comparing as std::string makes a failure print readable text beside the expected one.
        EXPECT_EQ(vorta::formatNumber(m(c.amount), QString::fromUtf8(c.mask)).toStdString(), c.text);
    }
}

TEST(DisplayFormat, QuantityMaskFromTheDecimalsSetting)
{
    // Both arrays are indexed by the number of decimals. At six decimals, 1234.5678915 is a tie
    // and rounds away to 1234.567892; at five, the remaining 15 is below half and the text stops
    // at 1234.56789.
    const char* masks[] = {"#,0", "#,0.0", "#,0.00", "#,0.000", "#,0.0000", "#,0.00000", "#,0.000000"};
    // 15 significant digits first: the binary noise of the double never decides the last digit.
    const char* texts[] = {"1 235",      "1 234.6",     "1 234.57",    "1 234.568",
                           "1 234.5679", "1 234.56789", "1 234.567892"};
    for (int n = 0; n <= 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(vorta::quantityMask(n).toStdString(), masks[n]);
        EXPECT_EQ(vorta::formatNumber(1234.5678915, vorta::quantityMask(n)).toStdString(), texts[n]);
    }
    // A negative setting gives the same mask as zero decimals.
    EXPECT_EQ(vorta::quantityMask(-1).toStdString(), "#,0");
}

TEST(DisplayFormat, DoublesAreShownAtFifteenDigits)
{
    struct Case
    {
        double value;
        const char* mask;
        const char* text;
    };
    // 1.005 and 2.675 are stored slightly below the written value, so rounding the binary value
    // directly would give 1.00 and 2.67. Taking fifteen digits first restores the tie, which then
    // goes away from zero. 1e20 lies beyond 64-bit integers and must still be written in full.
    // 6.5e-6 is a tie at the sixth decimal, and NaN and infinities ignore the mask.
    const Case cases[] = {
        {2.9999999999999996, "#,0.000000", "3.000000"},
        {1.005, "#,0.00", "1.01"},
        {2.675, "#,0.00", "2.68"},
        {-2.675, "#,0.00", "-2.68"},
        {0.1 + 0.2, "#,0.00", "0.30"},
        {-0.0, "#,0.00", "0.00"},
        {-0.001, "#,0.00", "0.00"},
        {0.25, "#,#.000000", ".250000"},
        {1234.5, "#,#.000000", "1 234.500000"},
        {2, "#,#.000000", "2.000000"},
        {1e20, "#,0", "100 000 000 000 000 000 000"},
        {1.23e-7, "#,0.000000", "0.000000"},
        {6.5e-6, "#,0.000000", "0.000007"},
        {1234567.125, "# ### ### ### ##0.00", "1 234 567.13"},
        {12.5, "0", "13"},
        {0.1 + 0.2, "", "0.3"},
        {0.25, "", "0.25"},
        {-1500.0, "", "-1500"},
        {std::nan(""), "#,0.00", "NAN"},
        {std::numeric_limits<double>::infinity(), "#,0.00", "INF"},
        {-std::numeric_limits<double>::infinity(), "#,0.00", "-INF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " / " << c.mask);
        EXPECT_EQ(vorta::formatNumber(c.value, QString::fromUtf8(c.mask)).toStdString(), c.text);
    }
}

TEST(DisplayFormat, Integers)
{
    struct Case
    {
        qint64 value;
        const char* mask;
        const char* text;
    };
    // The smallest qint64 has no positive counterpart, so negating it to print the digits would
    // overflow. Its nineteen digits would also be cut if it went through the fifteen-digit path of
    // doubles.
    const Case cases[] = {
        {1234567, "#,0", "1 234 567"},
        {-1234567, "#,0", "-1 234 567"},
        {std::numeric_limits<qint64>::min(), "#,0", "-9 223 372 036 854 775 808"},
        {5, "#,0.00", "5.00"},
        {-5, "0", "-5"},
        {0, "#,0", "0"},
        {42, "0,0.00", "42.00"},
        {7, "", "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " / " << c.mask);
        EXPECT_EQ(vorta::formatNumber(c.value, QString::fromUtf8(c.mask)).toStdString(), c.text);
    }
    // A bare int argument must also compile and be written like the 64-bit value.
    EXPECT_EQ(vorta::formatNumber(12345, QStringLiteral("#,0")).toStdString(), "12 345");
}

TEST(DisplayFormat, UnknownFormatIsRefused)
{
    // The refused masks hold a second section, no digit place, a dash among the digits, and a
    // blank inside the decimals. Blanks between integer places and a trailing " DA" are accepted
    // in the tests above.
    for (const char* mask : {"#,0.00;(#,0.00)", "abc", "#,0-00", "0.0 0"}) {
        SCOPED_TRACE(mask);
        EXPECT_THROW(vorta::formatNumber(m("1"), QString::fromUtf8(mask)), std::invalid_argument);
    }
}

TEST(DateFormat, ShortDateAndTimestamps)
{
    // One-digit hour, minute and second values make missing zero padding visible.
    const QDate d(2026, 3, 14);
    const QDateTime t(d, QTime(9, 5, 7));
    EXPECT_EQ(vorta::formatDate(d).toStdString(), "14/03/2026");
    EXPECT_EQ(vorta::formatDate(QDate(2025, 1, 1)).toStdString(), "01/01/2025");
    EXPECT_EQ(vorta::formatDate(QDate()).toStdString(), "");
    EXPECT_EQ(vorta::formatDateTime(t).toStdString(), "14/03/2026 09:05:07");
    // A time of exactly midnight is left out, so the text is that of the date alone.
    EXPECT_EQ(vorta::formatDateTime(QDateTime(d, QTime(0, 0))).toStdString(), "14/03/2026");
    EXPECT_EQ(vorta::formatDateTime(QDateTime()).toStdString(), "");

    struct Case
    {
        const char* pattern;
        const char* text;
    };
    // "mm" is the month after a day but minutes after an hour, even within one pattern, while "nn"
    // gives minutes. Letter case does not matter, one-letter fields drop the leading zero, and
    // blanks around the dash are kept as written.
    const Case cases[] = {
        {"dd/mm/yyyy", "14/03/2026"},
        {"DD/MM/YYYY", "14/03/2026"},
        {"dd/mm/yyyy hh:mm", "14/03/2026 09:05"},
        {"dd/mm/yyyy hh:nn:ss", "14/03/2026 09:05:07"},
        {"hh:mm", "09:05"},
        {"hh:nn:ss", "09:05:07"},
        {"d/m/yy", "14/3/26"},
        {"h:n:s", "9:5:7"},
        {"dd/mm/yyyy     -     hh:mm", "14/03/2026     -     09:05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(vorta::formatDateTime(t, QString::fromUtf8(c.pattern)).toStdString(), c.text);
    }
    EXPECT_EQ(vorta::formatDate(QDate(2024, 2, 9), QStringLiteral("d/m/yyyy")).toStdString(), "9/2/2024");
}

TEST(DateFormat, ParsesTypedDates)
{
    struct Case
    {
        const char* text;
        QDate date;
    };
    // An invalid QDate marks a text that must be refused. Day and month take one or two digits and
    // the year two or four, so "001/01/2026" and "14/03/202" fail. Outer blanks are ignored but an
    // inner one is not. Dates absent from the calendar, such as 29/02/2023, are refused instead of
    // being moved to the next month.
    const Case cases[] = {
        {"14/03/2026", QDate(2026, 3, 14)},
        {" 07/05/2024 ", QDate(2024, 5, 7)},
        {"1/2/2025", QDate(2025, 2, 1)},
        {"1/2/25", QDate(2025, 2, 1)},
        {"01/02/00", QDate(2000, 2, 1)},
        {"1/2/76", QDate(1976, 2, 1)}, // start of the hundred-year window around 2026
        {"1/2/75", QDate(2075, 2, 1)},
        {"29/02/2024", QDate(2024, 2, 29)},
        {"29/02/2023", QDate()},
        {"31/04/2025", QDate()},
        {"31/02/2025", QDate()},
        {"00/01/2025", QDate()},
        {"14/13/2025", QDate()},
        {"2025-03-14", QDate()},
        {"14.03.2026", QDate()},
        {"14/03", QDate()},
        {"14/03/202", QDate()},
        {"14/03/20266", QDate()},
        {"001/01/2026", QDate()},
        {"aa/bb/cccc", QDate()},
        {"1 4/03/2026", QDate()},
        {"", QDate()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = vorta::parseDate(QString::fromUtf8(c.text), 2026);
        // ASSERT leaves the test on a mismatch, so the dereference below is never reached with an
        // empty result that should have held a date.
        ASSERT_EQ(got.has_value(), c.date.isValid());
        if (got) {
            EXPECT_EQ(*got, c.date);
        }
    }
}

TEST(DateFormat, ShortDateRoundTrips)
{
    // The range crosses a year end and the end of a 28-day February, with days and months of one
    // and two digits. Swapping day and month would give another date up to the 12th and a refusal
    // after it.
    for (QDate d(2024, 12, 25); d < QDate(2025, 3, 10); d = d.addDays(1)) {
        SCOPED_TRACE(d.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(vorta::parseDate(vorta::formatDate(d), 2026), d);
    }
}

} // namespace
