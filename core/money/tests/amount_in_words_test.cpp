/*
 * Pins the exact French text that convertir produces for an amount, and that ConvertHundreds
 * produces for a number from 0 to 999. The amount tables go through expectWords, which parses the
 * text into a Money and compares the words character by character, so doubled and leading blanks
 * count. The tables cover the basic wording, larger groups, rounding to the centime and negative
 * amounts.
 */
#include "core/money/amount_in_words.h"

#include <gtest/gtest.h>

#include <stdexcept>

using vorta::Money;

namespace {

// The amount is kept as text so that a tie such as 1.005 reaches Money exactly, which a double
// could not guarantee.
struct WordsCase
{
    const char* amount;
    const char* words;
};

void expectWords(const WordsCase& c)
{
    SCOPED_TRACE(c.amount);
    // value() throws on a text that does not parse, so a mistyped row fails the test instead of
    // being compared as zero.
    const Money amount = Money::parse(QString::fromUtf8(c.amount)).value();
    EXPECT_EQ(vorta::convertir(amount).toStdString(), c.words);
}

// The historical wording, blanks included: the layouts print it unchanged.
TEST(AmountInWords, DocumentedWording)
{
    // The blanks follow a pattern: words below twenty bring their own leading blank, tens bring
    // none, and a hundred ends in two. Hence "et  Cinq" with two blanks but "et Cinquante" with
    // one. "Dinar" is singular for zero and one, while 0.50 names no number and reads "Dinars".
    const WordsCase cases[] = {
        {"0", "Zero Dinar Algerien"},
        {"1", " Un Dinar Algerien"},
        {"1.01", " Un Dinar Algerien  et Un Centime"},
        {"2.01", " Deux Dinars Algeriens  et Un Centime"},
        {"17.05", " Dix-Sept Dinars Algeriens et  Cinq Centimes"},
        {"21", "Vingt et Un Dinars Algeriens"},
        {"71", "Soixante Onze Dinars Algeriens"},
        {"80", "Quatre Vingt Dinars Algeriens"},
        {"81", "Quatre Vingt et Un Dinars Algeriens"},
        {"90", "Quatre Vingt Dix Dinars Algeriens"},
        {"99", "Quatre Vingt Dix-Neuf Dinars Algeriens"},
        {"100", " Cent   Dinars Algeriens"},
        {"101", " Cent   et Un Dinars Algeriens"},
        {"121", " Cent  Vingt et Un Dinars Algeriens"},
        {"200", "Deux Cent   Dinars Algeriens"},
        {"1000", " Mille  Dinars Algeriens"},
        {"1001", " Mille  et Un Dinars Algeriens"},
        {"1234.56", " Mille Deux Cent  Trente Quatre Dinars Algeriens et Cinquante Six Centimes"},
        {"2000", " Deux Mille  Dinars Algeriens"},
        {"21000", "Vingt et Un Mille  Dinars Algeriens"},
        {"100 000", " Cent   Mille  Dinars Algeriens"},
        {"1 000 000", " Un Million  Dinars Algeriens"},
        {"1 000 001", " Un Million  et Un Dinars Algeriens"},
        {"2 000 000", " Deux Millions  Dinars Algeriens"},
        {"1 000 000 000", " Un Milliard  Dinars Algeriens"},
        {"1 001 000 000", " Un Milliard  et Un Millions  Dinars Algeriens"},
        {"0.50", " Dinars Algeriens et Cinquante Centimes"},
        {"1 999 999.99",
         " Un Million Neuf Cent  Quatre Vingt Dix-Neuf Mille Neuf Cent  Quatre Vingt Dix-Neuf "
         "Dinars Algeriens et Quatre Vingt Dix-Neuf Centimes"},
    };
    for (const auto& c : cases)
        expectWords(c);
}

TEST(AmountInWords, TensHundredsAndBigGroups)
{
    // A lone thousand is "Mille" with no "Un", whereas a lone million after milliards reads "et Un
    // Millions", in the plural. 201 071.71 shows "et Un" inside the thousands group, and 999 999
    // 999 999.99 fills the groups up to the milliards.
    const WordsCase cases[] = {
        {"0.01", " Dinars Algeriens  et Un Centime"},
        {"0.99", " Dinars Algeriens et Quatre Vingt Dix-Neuf Centimes"},
        {"11", " Onze Dinars Algeriens"},
        {"20", "Vingt Dinars Algeriens"},
        {"70", "Soixante Dix Dinars Algeriens"},
        {"77", "Soixante Dix-Sept Dinars Algeriens"},
        {"91", "Quatre Vingt Onze Dinars Algeriens"},
        {"171", " Cent  Soixante Onze Dinars Algeriens"},
        {"999", "Neuf Cent  Quatre Vingt Dix-Neuf Dinars Algeriens"},
        {"1100", " Mille  Cent   Dinars Algeriens"},
        {"201 071.71", "Deux Cent   et Un Mille Soixante Onze Dinars Algeriens et Soixante Onze Centimes"},
        {"2 001 001 000", " Deux Milliards  et Un Millions  Mille  Dinars Algeriens"},
        {"3 021 000 000", " Trois Milliards Vingt et Un Millions  Dinars Algeriens"},
        {"999 999 999 999.99",
         "Neuf Cent  Quatre Vingt Dix-Neuf Milliards Neuf Cent  Quatre Vingt Dix-Neuf Millions Neuf Cent  "
         "Quatre Vingt Dix-Neuf Mille Neuf Cent  Quatre Vingt Dix-Neuf Dinars Algeriens et Quatre Vingt "
         "Dix-Neuf Centimes"},
        // A thousand milliards and more: the count of milliards is written with its thousands.
        {"1 000 000 000 000", " Mille  Milliards  Dinars Algeriens"},
        {"21 005 000 000 000", "Vingt et Un Mille  Cinq Milliards  Dinars Algeriens"},
    };
    for (const auto& c : cases)
        expectWords(c);
}

// The words are those of the amount rounded to the centime, the figure printed beside them.
TEST(AmountInWords, FollowsTheAmountRoundedToTheCentime)
{
    // Ties go away from zero: 1.005 becomes 1.01, where ties to even would give 1.00. The carry
    // must reach the words, as 999 999.995 turns into one million. 17.0549 is rounded once, to
    // 17.05; going through 17.055 first would give 17.06.
    const WordsCase cases[] = {
        {"12.999", " Treize Dinars Algeriens"},
        {"0.995", " Un Dinar Algerien"},
        {"1.995", " Deux Dinars Algeriens"},
        {"999.995", " Mille  Dinars Algeriens"},
        {"999 999.995", " Un Million  Dinars Algeriens"},
        {"1.005", " Un Dinar Algerien  et Un Centime"},
        {"1.0049", " Un Dinar Algerien"},
        {"0.005", " Dinars Algeriens  et Un Centime"},
        {"0.004", "Zero Dinar Algerien"},
        {"17.0549", " Dix-Sept Dinars Algeriens et  Cinq Centimes"},
    };
    for (const auto& c : cases)
        expectWords(c);
}

TEST(AmountInWords, NegativeAmountsReadMoins)
{
    // "Moins" is followed by a single blank whether the positive wording starts with one (" Un")
    // or not ("Vingt"). -0.004 rounds to zero before the sign is looked at, so it reads as plain
    // zero.
    const WordsCase cases[] = {
        {"-1", "Moins Un Dinar Algerien"},
        {"-21", "Moins Vingt et Un Dinars Algeriens"},
        {"-100", "Moins Cent   Dinars Algeriens"},
        {"-1234.56", "Moins Mille Deux Cent  Trente Quatre Dinars Algeriens et Cinquante Six Centimes"},
        {"-2 000 000", "Moins Deux Millions  Dinars Algeriens"},
        {"-0.50", "Moins Dinars Algeriens et Cinquante Centimes"},
        {"-12.999", "Moins Treize Dinars Algeriens"},
        {"-0.004", "Zero Dinar Algerien"},
    };
    for (const auto& c : cases)
        expectWords(c);
}

TEST(AmountInWords, ConvertHundreds)
{
    // Zero gives an empty text, and 1 gives " et Un" even though the whole amount 1 reads " Un".
    // The two blanks after " Cent" plus the one before "et Un" make the three seen in 101.
    struct Case
    {
        int n;
        const char* words;
    };
    const Case cases[] = {
        {0, ""},
        {1, " et Un"},
        {9, " Neuf"},
        {19, " Dix-Neuf"},
        {72, "Soixante Douze"},
        {95, "Quatre Vingt Quinze"},
        {100, " Cent  "},
        {101, " Cent   et Un"},
        {234, "Deux Cent  Trente Quatre"},
        {980, "Neuf Cent  Quatre Vingt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(vorta::ConvertHundreds(c.n).toStdString(), c.words);
    }
    // -1 and 1000 are the nearest values outside the accepted range, so a bound off by one shows
    // here.
    EXPECT_THROW(vorta::ConvertHundreds(-1), std::out_of_range);
    EXPECT_THROW(vorta::ConvertHundreds(1000), std::out_of_range);
}

} // namespace
