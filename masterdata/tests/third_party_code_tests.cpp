/*
 * Checks how the next third-party code is derived from an existing one, and how the refusal of a
 * duplicate code is worded.
 */
#include "masterdata/third_parties.h"

#include <gtest/gtest.h>

using namespace vorta::masterdata;

TEST(ThirdPartyCode, NextCodeStepsTheTrailingNumberAtItsWidth)
{
    struct Case
    {
        const char* code;
        const char* next;
    };
    // The width is a minimum: C0099 keeps four digits as C0100, while C9999 grows to C10000.
    // Without trailing digits a 1 is appended, outer spaces are dropped, and a blank code gives an
    // empty one.
    const Case cases[] = {
        {"C0007", "C0008"}, {"F12", "F13"},      {"C0000", "C0001"},    {"C0009", "C0010"},
        {"C0099", "C0100"}, {"C9999", "C10000"}, {"9", "10"},           {"007", "008"},
        {"CL-19", "CL-20"}, {"A1B2", "A1B3"},    {"DIVERS", "DIVERS1"}, {"  C0041 ", "C0042"},
        {"", ""},           {"   ", ""},         {"C-", "C-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(nextCode(QString::fromLatin1(c.code)), QString::fromLatin1(c.next));
    }
    // Only the digits 0 to 9 count: other scripts' digits are letters of the code.
    EXPECT_EQ(nextCode(QString::fromUtf8("C٣")), QString::fromUtf8("C٣1"));
}

TEST(ThirdPartyCode, RefusalNamesTheCodeAndItsHolder)
{
    // The code is quoted trimmed; with no holder's name the parentheses go too.
    EXPECT_EQ(duplicateCodeMessage(" C0000 ", "Client comptoire"),
              QString::fromUtf8("Ce code est déjà utilisé par un autre tiers : C0000 (Client comptoire)"));
    EXPECT_EQ(duplicateCodeMessage("F0001", ""),
              QString::fromUtf8("Ce code est déjà utilisé par un autre tiers : F0001"));
}
