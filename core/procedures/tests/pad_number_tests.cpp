/*
 * Checks padNumber without a database: zeros fill the left up to the width, five unless another is
 * given, and a longer number is never cut.
 */
#include "core/procedures/numbering.h"

#include <gtest/gtest.h>

using vorta::procedures::padNumber;

TEST(DocumentNumberText, LeftPadsToFiveCharactersAndKeepsLongerNumbersWhole)
{
    const struct
    {
        qint64 number;
        QString text;
    } cases[] = {{1, "00001"},     {42, "00042"},      {0, "00000"},
                 {12345, "12345"}, {123456, "123456"}, {1000000000, "1000000000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(padNumber(c.number), c.text);
    }
    EXPECT_EQ(padNumber(7, 3), "007");
}
