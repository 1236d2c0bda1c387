#include "core/rules/amounts.h"
#include "core/rules/stamp_duty.h"

#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::rules;

namespace {

Money m(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

std::string show(Money v)
{
    return v.toString(4).toStdString();
}

} // namespace

TEST(SalesLineAmounts, UnitDiscountAndNetPriceRoundToCentsHalfAwayFromZero)
{
    struct Case
    {
        const char* price;
        const char* rate;
        const char* discount;
        const char* net;
    };
    const Case cases[] = {
        {"10.01", "12.5", "1.25", "8.76"}, // 1.25125
        {"19.99", "15", "3.00", "16.99"},  // 2.9985
        {"0.05", "10", "0.01", "0.04"},    // 0.005: the half goes away from zero
        {"-0.05", "10", "-0.01", "-0.04"}, // and so for a negative price
        {"-10.01", "12.5", "-1.25", "-8.76"},
        {"100", "0", "0", "100"},
        {"0", "50", "0", "0"},
        {"1234.5678", "33.33", "411.48", "823.0878"}, // 411.4836; the net keeps the price's decimals
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.price) + " at " + c.rate + " %");
        const Money d = unitDiscount(m(c.price), m(c.rate));
        EXPECT_EQ(show(d), show(m(c.discount)));
        EXPECT_EQ(show(m(c.price) - d), show(m(c.net)));
    }
}

TEST(SalesLineAmounts, VatRoundsToCentsAndTtcAddsIt)
{
    struct Case
    {
        const char* ht;
        const char* rate;
        const char* vat;
        const char* ttc;
    };
    const Case cases[] = {
        {"100.05", "19", "19.01", "119.06"}, // 19.0095
        {"100", "9", "9", "109"},
        {"0.5", "19", "0.10", "0.60"}, // 0.095
        {"-100.05", "19", "-19.01", "-119.06"},
        {"1000", "0", "0", "1000"},
        {"0", "19", "0", "0"},
        {"30.0375", "19", "5.71", "35.7475"}, // an unrounded line amount keeps its four decimals
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ht) + " at " + c.rate + " %");
        const Money vat = vatAmount(m(c.ht), m(c.rate));
        EXPECT_EQ(show(vat), show(m(c.vat)));
        EXPECT_EQ(show(lineTtc(m(c.ht), vat)), show(m(c.ttc)));
    }
}

TEST(SalesLineAmounts, ProductsKeepFourDecimalsTiesToEven)
{
    struct Case
    {
        const char* price;
        double quantity;
        const char* distance; // empty: no transport
        const char* amount;
    };
    const Case cases[] = {
        {"10.01", 3, "", "30.03"},
        {"1.25", 0.333, "", "0.4162"}, // 0.41625: tie to the even fourth decimal, not to cents
        {"1.25", 0.335, "", "0.4188"}, // 0.41875
        {"0.3333", 3, "", "0.9999"},   // not rounded to cents before it is stored
        {"7.5", 0.1, "", "0.75"},      // 0.1 is taken as the decimal it stands for
        {"100", 2, "0", "0"},          // a transport line at distance 0 costs nothing
        {"100", 2, "1.5", "300"},
        {"12.34", 2.5, "3.25", "100.2625"},
        {"-8.76", 100, "", "-876"},
        {"0", 5, "", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.price) + " x " + std::to_string(c.quantity) + " x " + c.distance);
        std::optional<Money> distance;
        if (*c.distance)
            distance = m(c.distance);
        EXPECT_EQ(show(lineAmount(m(c.price), c.quantity, distance)), show(m(c.amount)));
    }
    EXPECT_EQ(show(perQuantity(0.5, m("0.0003"))), show(m("0.0002"))); // 0.00015
    EXPECT_EQ(show(perQuantity(0.5, m("0.0001"))), show(m("0")));      // 0.00005
    EXPECT_EQ(show(transportAmount(m("1500"), 2.5)), show(m("3750")));
}

TEST(SalesLineAmounts, UnitPriceWithVatTakesTheRateToCentsFirst)
{
    EXPECT_EQ(show(unitPriceWithVat(m("100"), m("19"))), show(m("119")));
    EXPECT_EQ(show(unitPriceWithVat(m("10.01"), m("19"))), show(m("11.9119")));
    EXPECT_EQ(show(unitPriceWithVat(m("8.76"), m("9"))), show(m("9.5484")));
    EXPECT_EQ(show(unitPriceWithVat(m("100"), m("17.5"))), show(m("118"))); // 0.175 counts as 0.18
    EXPECT_EQ(show(unitPriceWithVat(m("100"), m("0"))), show(m("100")));
}

TEST(SalesLinePacks, CartonsAndPacksQuantities)
{
    EXPECT_EQ(cartons(100, 12), 8);
    EXPECT_EQ(cartons(96, 12), 8);
    EXPECT_EQ(cartons(0.3, 0.1), 3); // not 2.9999...
    EXPECT_EQ(cartons(5, 0), 0);
    EXPECT_EQ(cartons(-25, 12), -2); // truncation toward zero
    EXPECT_EQ(quantityOfPacks(12, 8), 96);
    EXPECT_EQ(quantityOfPacks(0.333, 3), 1.0);  // 0.999 to cents
    EXPECT_EQ(quantityOfPacks(1.005, 1), 1.01); // half away from zero
    EXPECT_EQ(quantityOfPacks(0, 7), 0);
}

TEST(SalesLinePacks, PalletsFollowTheNewSqlRoundingCode)
{
    struct Case
    {
        int code;
        double quantity;
        double perPallet;
        double expected;
    };
    const Case cases[] = {
        {2, 1000, 100, 11}, // an exact count still gets one more pallet
        {2, 1050, 100, 11}, {3, 1000, 100, 10},   {3, 1050, 100, 10},
        {4, 1050, 100, 10},                                             // 10.5: half to even
        {4, 1150, 100, 12},                                             // 11.5
        {4, 1160, 100, 12}, {1, 1050, 100, 10.5}, {0, 1050, 100, 10.5}, // any other code: the exact ratio
        {7, 250, 100, 2.5}, {2, 1000, 0, 0},                            // no pallet size, no pallets
        {4, 1000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("NEW_SQL " + std::to_string(c.code) + ", " + std::to_string(c.quantity) + " / " +
                     std::to_string(c.perPallet));
        EXPECT_EQ(pallets(c.quantity, c.perPallet, c.code), c.expected);
    }
}

TEST(SalesLinePacks, PackFiguresOnPost)
{
    struct Case
    {
        double quantity, perCarton, perPallet, cartonCount;
        std::optional<int> cartonPalette;
        int pieceCarton;
    };
    const Case cases[] = {
        {100, 12, 48, 8, 4, 12}, // more cartons than a pallet holds: a full pallet of 4
        {36, 12, 48, 3, 3, 12},  // fewer: all of them
        {48, 12, 48, 4, 4, 12},  // exactly one pallet
        {5, 12, 48, 0, 1, 5},    // no whole carton: one, holding the quantity
        {5.7, 12, 48, 0, 1, 5},
        {5, 0, 48, 0, std::nullopt, 0}, // no carton size: pallet figure kept, no pieces per carton
        {30, 12, 0, 2.5, 0, 12},        // no pallet size: n = 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.quantity) + " units, " + std::to_string(c.perCarton) + " per carton");
        const PackFigures p = packFigures(c.quantity, c.perCarton, c.perPallet, c.cartonCount);
        EXPECT_EQ(p.cartonPalette, c.cartonPalette);
        EXPECT_EQ(p.pieceCarton, c.pieceCarton);
    }
}

TEST(SalesHeaderAmounts, FranchiseBringsTheTotalBackToTheAmountBeforeTax)
{
    EXPECT_EQ(show(franchiseAmount(m("190"), true)), show(m("-190")));
    EXPECT_EQ(show(headerTtc(m("1000"), m("190"), franchiseAmount(m("190"), true))), show(m("1000")));
    EXPECT_EQ(show(franchiseAmount(m("190"), false)), show(m("0")));
    EXPECT_EQ(show(headerTtc(m("1000"), m("190"), m("0"))), show(m("1190")));
    // A credit note's negative VAT is cancelled the same way.
    EXPECT_EQ(show(headerTtc(m("-1000"), m("-190"), franchiseAmount(m("-190"), true))), show(m("-1000")));
}

TEST(SalesHeaderAmounts, DiscountBothWays)
{
    struct Case
    {
        const char* ttc;
        const char* stamp;
        const char* rate; // typed rate -> amount
        const char* amount;
        const char* typed; // typed amount -> rate
        const char* rateBack;
    };
    const Case cases[] = {
        {"1190", "11.90", "10", "120.19", "120", "9.98"}, // 9.9842
        {"1000", "0", "12.5", "125", "125", "12.5"},
        {"333.33", "0", "33.33", "111.10", "100", "30"}, // 111.0989; 30.0003
        {"-1190", "0", "10", "-119", "-119", "10"},      // a credit note
        {"0.02", "0", "25", "0.01", "0.01", "50"},       // 0.005 goes away from zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ttc) + " + " + c.stamp);
        EXPECT_EQ(show(headerDiscount(m(c.ttc), m(c.stamp), m(c.rate))), show(m(c.amount)));
        const auto rate = headerDiscountRate(m(c.typed), m(c.ttc), m(c.stamp));
        ASSERT_TRUE(rate);
        EXPECT_EQ(show(*rate), show(m(c.rateBack)));
    }
    EXPECT_FALSE(headerDiscountRate(m("50"), m("0"), m("0"))); // no base: the rate stays as it is
    EXPECT_FALSE(headerDiscountRate(m("50"), m("-10"), m("10")));
}

TEST(SalesHeaderAmounts, NetToPayAndBalanceGap)
{
    EXPECT_EQ(show(netToPay(m("1190"), m("0"), m("11.90"), m("120.19"))), show(m("1081.71")));
    EXPECT_EQ(show(netToPay(m("1190"), m("50"), m("11.90"), m("120.19"))), show(m("1131.71")));
    EXPECT_EQ(show(netToPay(m("1000.0049"), m("0"), m("0"), m("0"))), show(m("1000")));
    EXPECT_EQ(show(netToPay(m("1000.0050"), m("0"), m("0"), m("0"))), show(m("1000.01")));
    EXPECT_EQ(show(netToPay(m("-1000.0050"), m("0"), m("5"), m("0"))), show(m("-995.01")));
    EXPECT_EQ(show(netToPay(m("0"), m("0"), m("0"), m("0"))), show(m("0")));
    EXPECT_EQ(show(balanceGap(m("1081.71"), m("1000"))), show(m("81.71")));
    EXPECT_EQ(show(balanceGap(m("1081.71"), m("1100"))), show(m("-18.29")));
}

TEST(StampDuty, RateAndBoundsOfTheSettingsRow)
{
    struct Case
    {
        const char* amount;
        const char* rate;
        const char* minimum;
        const char* maximum;
        bool dropFraction;
        const char* duty;
    };
    const Case cases[] = {
        {"300", "1", "5", "2500", false, "5"},             // raised to the minimum
        {"12345.67", "1", "5", "2500", false, "123.4567"}, // no rounding to cents
        {"300000", "1", "5", "2500", false, "2500"},       // capped
        {"12345.67", "1", "5", "2500", true, "123"},       // ARRONDI_TIMBRE drops the fraction
        {"999.99", "1", "5", "2500", true, "9"},
        {"300", "1", "5", "0", false, "0"}, // a maximum of 0 wins over the minimum
        {"12345.67", "1", "5", "0", false, "0"},
        {"-12345.67", "1", "5", "2500", false, "5"},      // a credit note gets the minimum
        {"1234.565", "1", "0", "2500", false, "12.3456"}, // 12.34565: tie to even at the fourth decimal
        {"1234.575", "1", "0", "2500", false, "12.3458"},
        {"5000", "0", "0", "2500", false, "0"}, // settings left empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + (c.dropFraction ? " whole" : ""));
        StampSettings s{m(c.rate), m(c.minimum), m(c.maximum), c.dropFraction};
        EXPECT_EQ(show(stampDutyFromSettings(m(c.amount), s)), show(m(c.duty)));
    }
}
