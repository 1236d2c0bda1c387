// The arithmetic of the sales entry screen's lines.
#include "sales/ui/sale_lines.h"

#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::sales::ui;

namespace {

// Builds an amount from a literal. The parse result is dereferenced unchecked, so the text must be
// a valid amount.
Money m(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// A null text gives an amount that is not set, which the price rules treat as a missing catalogue
// price or level. "0" gives a real zero instead, and one case below is about that difference.
std::optional<Money> om(const char* text)
{
    if (!text)
        return std::nullopt;
    return m(text);
}

} // namespace

// The rows fix the order of precedence: a cession goes at cost, then the catalogue price wins,
// then the level of the document, retail or wholesale. Within a level the rate comes before the
// margin and the margin before the fixed price, and with nothing set the price is 0.00.
TEST(SaleLinePrice, FollowsCessionCatalogueThenTheDocumentsLevel)
{
    struct Case
    {
        const char* what;
        bool cession;
        const char* cost;
        const char* catalogue;
        bool wholesale;
        PriceLevel retail, trade;
        const char* expected;
    };
    const PriceLevel none{};
    // The three values of a level are rate, margin and price. With a cost of 100, a rate of 25
    // gives 125.00 although a margin and a price are set too; 33.33 with 12.5 % gives 37.49625,
    // shown as 37.50.
    const Case cases[] = {
        {"retail rate", false, "100", nullptr, false, {om("25"), om("10"), om("500")}, none, "125.00"},
        {"retail margin only",
         false,
         "100",
         nullptr,
         false,
         {std::nullopt, om("15"), om("500")},
         none,
         "115.00"},
        {"retail price only",
         false,
         "100",
         nullptr,
         false,
         {std::nullopt, std::nullopt, om("480")},
         none,
         "480.00"},
        {"a zero rate counts as not set",
         false,
         "100",
         nullptr,
         false,
         {om("0"), om("15"), std::nullopt},
         none,
         "115.00"},
        {"nothing set", false, "100", nullptr, false, none, none, "0.00"},
        {"rate rounded to cents half away",
         false,
         "33.33",
         nullptr,
         false,
         {om("12.5"), {}, {}},
         none,
         "37.50"},
        {"wholesale takes level 2",
         false,
         "100",
         nullptr,
         true,
         {om("25"), {}, {}},
         {om("10"), {}, {}},
         "110.00"},
        {"wholesale price", false, "100", nullptr, true, {om("25"), {}, {}}, {{}, {}, om("95")}, "95.00"},
        {"catalogue first", false, "100", "88.80", true, {om("25"), {}, {}}, {om("10"), {}, {}}, "88.80"},
        {"cession at cost", true, "61.35", "88.80", false, {om("25"), {}, {}}, none, "61.35"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Money price =
            saleLinePrice(c.cession, m(c.cost), om(c.catalogue), c.wholesale, c.retail, c.trade);
        EXPECT_EQ(price.toString(2).toStdString(), c.expected);
    }
}

// A cession still comes first, at the batch's cost; next an article that expires takes the list
// price, even over a catalogue price; then comes the catalogue, then the list price for wholesale.
// Plain retail is cost plus rate, 60.00 + 25 % = 75.00, and the fixed price of 500 is not reached.
TEST(EntryReferenceLinePrice, TakesTheListPriceForWholesaleAndForArticlesThatExpire)
{
    struct Case
    {
        const char* what;
        bool cession;
        const char* catalogue;
        bool wholesale;
        bool expiring;
        const char* expected;
    };
    // A batch costing 60.00 listed at 90.00; retail margin 25 %, wholesale margin 10 %.
    const PriceLevel retail{om("25"), {}, om("500")};
    const Case cases[] = {
        {"retail by the margin on the batch's cost", false, nullptr, false, false, "75.00"},
        {"wholesale without catalogue: the list price", false, nullptr, true, false, "90.00"},
        {"wholesale with catalogue", false, "88.80", true, false, "88.80"},
        {"retail catalogue", false, "88.80", false, false, "88.80"},
        {"expiring retail article: the list price", false, nullptr, false, true, "90.00"},
        {"expiring article: the list price over the catalogue", false, "88.80", true, true, "90.00"},
        {"cession at cost", true, "88.80", true, false, "60.00"},
        {"expiring article on a cession: at cost", true, nullptr, false, true, "60.00"},
    };
    // The trace names the failing row, since every row shares the same assertion line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Money price = entryReferenceLinePrice(c.cession, m("60"), om(c.catalogue), c.wholesale, retail,
                                                    m("90"), c.expiring);
        EXPECT_EQ(price.toString(2).toStdString(), c.expected);
    }
}

TEST(LineDiscount, RateAndAmountGiveEachOther)
{
    EXPECT_EQ(discountFromRate(m("200"), m("12.5")).toString(2), "25.00");
    EXPECT_EQ(discountFromRate(m("0.30"), m("5")).toString(2), "0.02"); // 0.015 rounds away from zero
    // The rate is worked out from the discount: 25 / 200 = 12.50 %. It is rounded to two decimals,
    // so the way back need not be exact: 100 on 300 gives 33.33 %, which would return 99.99. On a
    // base of zero the rate is 0.00 instead of a division by zero.
    EXPECT_EQ(rateFromDiscount(m("200"), m("25")).toString(2), "12.50");
    EXPECT_EQ(rateFromDiscount(m("300"), m("100")).toString(2), "33.33");
    EXPECT_EQ(rateFromDiscount(m("0"), m("10")).toString(2), "0.00");
}
