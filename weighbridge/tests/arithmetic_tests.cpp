// The arithmetic of a weighed load: the quarry sale's boxes and a ticket's document values.
#include "core/testing/money_literals.h"
#include "weighbridge/quarry_arithmetic.h"

#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::weighbridge;
using vorta::test::m;

namespace {

// Runs every row with the same duty function. A gross weight at or below the tare is expected to
// give no amounts at all, even with a discount, a transport price and the duty set.
TEST(QuarryAmounts, BoxesFollowTheWeights)
{
    // 1 % stamp duty, as the test company's settings give it.
    const auto onePercent = [](Money amount) { return (amount / 100).rounded(2); };
    struct Case
    {
        const char* name;
        // Filled by position: tare, gross, price, discount, transport price, whether stamp duty
        // applies, scale units in one quantity unit, then a VAT rate that only one row gives. In
        // the worked example (38500 - 14500) / 1000 = 24, and 24 x 850 = 20400.
        QuarryLoad load;
        // The duty is taken on the amount with VAT, before the discount: 20400 + 3876 = 24276, 1 %
        // of it is 242.76, and 24276 - 100 + 242.76 = 24418.76 is due. Transport stays out of the
        // sum due: with 12 of it, 20400 is still expected.
        QuarryAmounts expected;
    } cases[] = {
        {"worked example",
         {m("14500"), m("38500"), m("850"), {}, {}, false, 1000},
         {m("24000"), m("24"), m("24"), {}, m("20400"), {}, {}, m("20400")}},
        {"gross equal to the tare", {m("14500"), m("14500"), m("850"), m("100"), m("0.5"), true, 1000}, {}},
        {"gross below the tare", {m("14500"), m("9000"), m("850"), m("100"), {}, false, 1000}, {}},
        {"stamp duty on the amount",
         {m("14500"), m("38500"), m("850"), m("400"), {}, true, 1000},
         {m("24000"), m("24"), m("24"), {}, m("20400"), m("400"), m("204"), m("20204")}},
        {"no stamp duty without an amount",
         {m("14500"), m("38500"), {}, {}, {}, true, 1000},
         {m("24000"), m("24"), m("24"), {}, {}, {}, {}, {}}},
        {"transport per quantity unit",
         {m("14500"), m("38500"), m("850"), {}, m("0.5"), false, 1000},
         {m("24000"), m("24"), m("24"), m("12"), m("20400"), {}, {}, m("20400")}},
        {"fractional weights in kilograms",
         {m("14500.5"), m("38500"), m("1000"), {}, {}, false, 1000},
         {m("23999.5"), m("23.9995"), m("23.9995"), {}, m("23999.5"), {}, {}, m("23999.5")}},
        {"VAT before the stamp duty, as the saved note counts it",
         {m("14500"), m("38500"), m("850"), m("100"), {}, true, 1000, m("19")},
         {m("24000"),
          m("24"),
          m("24"),
          {},
          m("20400"),
          m("100"),
          m("242.76"),
          m("24418.76"),
          m("3876"),
          m("24276")}},
        {"scale in tonnes",
         {m("14.5"), m("38.5"), m("850"), {}, m("100"), false, 1},
         {m("24"), m("24"), m("24"), m("2400"), m("20400"), {}, {}, m("20400")}},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since the checks share their lines across all rows.
        SCOPED_TRACE(c.name);
        const QuarryAmounts a = quarryAmounts(c.load, onePercent);
        EXPECT_EQ(a.net, c.expected.net);
        EXPECT_EQ(a.quantity, c.expected.quantity);
        EXPECT_EQ(a.transportQuantity, c.expected.transportQuantity);
        EXPECT_EQ(a.transportAmount, c.expected.transportAmount);
        EXPECT_EQ(a.amount, c.expected.amount);
        EXPECT_EQ(a.discount, c.expected.discount);
        EXPECT_EQ(a.stamp, c.expected.stamp);
        EXPECT_EQ(a.amountDue, c.expected.amountDue);
        EXPECT_EQ(a.vat, c.expected.vat);
        // Checked as a sum, so rows without VAT need not spell out a total.
        EXPECT_EQ(a.ttc, a.amount + a.vat);
    }
}

TEST(TicketAmounts, DocumentValuesOfATicket)
{
    struct Case
    {
        const char* name;
        // By position: net weight, price, flat amount, transport price, flat transport, scale
        // units in one quantity unit.
        TicketFigures ticket;
        TicketAmounts expected;
    } cases[] = {
        {"worked example",
         {m("24000"), m("850"), false, {}, false, 1000},
         {m("24"), m("20400"), m("24"), {}}},
        {"flat amount", {m("24000"), m("850"), true, {}, false, 1000}, {m("1"), m("850"), m("24"), {}}},
        {"flat transport",
         {m("24000"), m("850"), false, m("0.5"), true, 1000},
         {m("24"), m("20400"), m("1"), m("0.5")}},
        // The transport price is per quantity unit, like the document's transport quantity: 24 t at
        // 0.5, not 24 000 kg at 0.5.
        {"transport on the document's unit",
         {m("24000"), m("850"), false, m("0.5"), false, 1000},
         {m("24"), m("20400"), m("24"), m("12")}},
        {"no net weight", {{}, m("850"), false, m("500"), false, 1000}, {{}, {}, {}, {}}},
        {"flat transport without a net",
         {{}, m("850"), false, m("500"), true, 1000},
         {{}, {}, m("1"), m("500")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TicketAmounts a = ticketAmounts(c.ticket);
        EXPECT_EQ(a.lineQuantity, c.expected.lineQuantity);
        EXPECT_EQ(a.lineAmount, c.expected.lineAmount);
        // Checked apart from its amount, since rows without a transport price still expect the
        // quantity 24.
        EXPECT_EQ(a.transportQuantity, c.expected.transportQuantity);
        EXPECT_EQ(a.transportAmount, c.expected.transportAmount);
    }
}

} // namespace
