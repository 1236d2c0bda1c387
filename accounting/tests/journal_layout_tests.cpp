// The fields of the journal records and the code page of their files, case by case.
#include "accounting/journal_layouts.h"
#include "accounting/windows1252.h"
#include "core/testing/money_literals.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::accounting;
using namespace vorta::test::literals;

namespace {

TEST(JournalLayout, EveryRecordIsTheSumOfItsFieldWidths)
{
    // The lengths are written out by hand, so a changed width is noticed even when the layout's
    // own total was changed with it. For the consumption per month, 2 + 12 + 12 + 12 = 38. Line
    // ends are not counted.
    const std::vector<std::pair<Journal, int>> lengths = {{Journal::Sales, 376},
                                                          {Journal::LocalPurchases, 376},
                                                          {Journal::Services, 376},
                                                          {Journal::AttachedInvoices, 376},
                                                          {Journal::StockEntries, 204},
                                                          {Journal::ConsumptionPerDocument, 70},
                                                          {Journal::ConsumptionPerMonth, 38},
                                                          {Journal::ConsumptionOfYear, 36},
                                                          {Journal::Settlements, 212},
                                                          {Journal::Expenses, 339},
                                                          {Journal::FundTransfers, 83}};
    // A journal added without a row in this table fails here; otherwise the loop would pass
    // without having looked at it.
    ASSERT_EQ(allJournals().size(), lengths.size());
    for (const auto& [journal, length] : lengths) {
        const JournalLayout& layout = journalLayout(journal);
        SCOPED_TRACE(layout.suffix.toStdString());
        int sum = 0;
        for (const JournalField& f : layout.fields)
            sum += f.width;
        // Two separate checks: the length the layout declares, and the sum of its fields. Either
        // could go wrong alone.
        EXPECT_EQ(layout.recordLength, length);
        EXPECT_EQ(sum, length);
    }
}

struct AmountCase
{
    const char* label;
    // Already multiplied by 100: the label's 1 234.50 is given as 123450, and amountText() only
    // has to write it.
    Money hundredths;
    const char* text;
};

// No trailing zeros, grouping or exponent: 1234.5 keeps one decimal, and the large amount keeps
// all its sixteen digits.
TEST(JournalAmount, ShortestDecimalTextOfTheHundredths)
{
    const AmountCase cases[] = {
        {"1 234.50 DA", 123450_m, "123450"},     {"zero", 0_m, "0"},
        {"-1 500.00 DA", -150000_m, "-150000"},  {"a part of a hundredth", 1234.5_m, "1234.5"},
        {"four decimals", -0.0025_m, "-0.0025"}, {"a large amount", 99999999999999.99_m, "99999999999999.99"},
    };
    for (const AmountCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(amountText(c.hundredths), QString::fromLatin1(c.text));
    }
}

// The field's numbers are its width and, where given, a shorter length at which the text is cut
// before padding. `text` includes the padding, so it is as long as the width.
struct FieldCase
{
    const char* label;
    JournalField field;
    QVariant value;
    const char* text;
};

// Null depends on the rule: blanks for a text or a consumption, "0" for an amount. Cutting comes
// first, so "CHQ 1234567" cut at 7 in a width of 12 is "CHQ 123" and five blanks. CR and LF each
// become a blank, because a line break in a name would split the record.
TEST(JournalField, CutThenPaddedToItsWidth)
{
    const FieldCase cases[] = {
        {"payment reference cut at 7",
         {"INFO_REGLEMENT", 12, FieldRule::Text, 7},
         QStringLiteral("CHQ 1234567"),
         "CHQ 123     "},
        {"text longer than the width",
         {"NUM_FACT", 12, FieldRule::Text},
         QStringLiteral("A123456789012345"),
         "A12345678901"},
        {"null text", {"CODE_TIER", 12, FieldRule::Text}, QVariant(), "            "},
        {"integer key", {"ID_CLIENT", 10, FieldRule::Text}, QVariant(qint64(42)), "42        "},
        {"null amount", {"TIMBRE", 18, FieldRule::Amount}, QVariant(), "0                 "},
        {"negative amount",
         {"CA", 18, FieldRule::Amount},
         QVariant::fromValue(-150000_m),
         "-150000           "},
        {"null consumption", {"CONSOM", 12, FieldRule::Consumption}, QVariant(), "            "},
        {"consumption", {"CONSOM", 12, FieldRule::Consumption}, QVariant::fromValue(2500_m), "2500        "},
        {"date", {"DATE_FACT", 10, FieldRule::Date}, QDate(2026, 3, 4), "04/03/2026"},
        {"month of March", {"MOIS", 2, FieldRule::Text}, QVariant(qint64(3)), "3 "},
        {"settlement kind", {"TYPE_REG", 1, FieldRule::Text}, QVariant(qint64(2)), "2"},
        {"blank", {QString(), 12, FieldRule::Blank}, QStringLiteral("ignored"), "            "},
        {"line break in a name", {"TIERS", 8, FieldRule::Text}, QStringLiteral("A\r\nB"), "A  B    "},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(fieldText(c.field, c.value), QString::fromLatin1(c.text));
    }
}

// `bytes` is what was converted before the first character refused, and `refused` is that
// character, or empty when the whole text fits.
struct CodePageCase
{
    const char* label;
    const char16_t* text;
    QByteArray bytes;
    const char16_t* refused;
};

TEST(Windows1252, OneBytePerCharacterOrTheFirstOneRefused)
{
    // A hexadecimal escape takes every hexadecimal digit that follows it. "\xE9tif" works because
    // t is not one; before a letter from a to f the literal would have to be split.
    const CodePageCase cases[] = {
        {"ASCII", u"SARL 12", QByteArray("SARL 12"), u""},
        {"Latin accents", u"Sétif Île", QByteArray("S\xE9tif \xCEle"), u""},
        {"the euro and the oe ligature", u"€ œ Ÿ", QByteArray("\x80 \x9C \x9F"), u""},
        {"typographic quotes and dashes", u"‘’“”–—", QByteArray("\x91\x92\x93\x94\x96\x97"), u""},
        {"Arabic after Latin", u"Atlas أطلس", QByteArray("Atlas "), u"أ"},
        {"a C1 control", u"A\u0081B", QByteArray("A"), u"\u0081"},
        {"a character beyond the plane", u"x\U0001F600", QByteArray("x"), u"\U0001F600"},
    };
    for (const CodePageCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The character beyond the plane is two UTF-16 units and must be refused as a whole; half
        // of the pair would not compare equal. In the Arabic case the conversion stops at the
        // first letter, leaving "Atlas " with its blank.
        const Windows1252Text t = toWindows1252(QString::fromUtf16(c.text));
        EXPECT_EQ(t.bytes, c.bytes);
        EXPECT_EQ(t.refused, QString::fromUtf16(c.refused));
    }
}

} // namespace
