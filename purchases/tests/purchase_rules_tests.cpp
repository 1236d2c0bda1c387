// The arithmetic of the entry lines, of the purchase headers and of the charges spread over the
// lines, as tables of cases.
#include "core/testing/money_literals.h"
#include "purchases/rules/purchase_rules.h"
#include "stock/entry_line_costing.h"

#include <gtest/gtest.h>

namespace vorta::purchases::test {

using vorta::test::m;
using C = stock::EntryColumn;

namespace {
// Amounts are compared as text with two decimals: a failure then prints readable figures, and a
// difference that does not show in the cents is not noticed.
std::string show(Money v)
{
    return v.toString(2).toStdString();
}
} // namespace

// 100 less 5 % is 95; 3 x 95 = 285, plus 19 % or 54.15, makes 339.15. The 15 of transport is
// spread over the 3 units, 5 each, so the unit cost is 95 + 5 = 100 and the value 285 + 15 = 300.
TEST(PurchaseLineCosting, TypedValuesCascadeThroughTheLine)
{
    // A local line typed in the screen's order: quantity, price, discount rate, VAT rate, transport.
    stock::EntryLine l;
    l.kind = 2;
    stock::EntryLineContext c;
    // The rules work on `l` and `c` themselves and not on copies: results are read from `l`, and
    // later changes to `c` count. Both have to outlive `r`.
    stock::EntryLineRules r(l, c);
    r.assign(C::Quantity, 3.0);
    r.assign(C::PriceBeforeDiscount, m("100"));
    r.assign(C::DiscountRate, m("5"));
    r.assign(C::VatRate, m("19"));
    r.assign(C::Transport, m("15"));
    EXPECT_EQ(show(l.discount), "5.00");
    EXPECT_EQ(show(l.net), "95.00");
    EXPECT_EQ(show(l.ht), "285.00");
    EXPECT_EQ(show(l.vat), "54.15");
    EXPECT_EQ(show(l.ttc), "339.15");
    EXPECT_EQ(show(l.value), "300.00");
    EXPECT_EQ(show(l.unitCost), "100.00");
    EXPECT_EQ(show(l.discounts), "15.00");
    EXPECT_EQ(show(l.htBeforeDiscount), "300.00");

    // HT typed back: the net price follows, HT stays as typed.
    r.assign(C::Ht, m("100"));
    // 100 / 3 gives 33.33, and 3 x 33.33 is only 99.99, so working HT out again from the net price
    // would lose the typed figure.
    EXPECT_EQ(show(l.net), "33.33");
    EXPECT_EQ(show(l.ht), "100.00");
}

TEST(PurchaseLineCosting, TableOfLines)
{
    // In the second row 10 % of 33.33 is 3.333, taken as 3.33, so the net is 30.00 and HT exactly
    // 90; without that rounding HT would be 89.991. In the row of quantity 0 the unit cost is
    // zero, as there is nothing to divide by.
    struct Case
    {
        const char* what;
        bool taxMode;
        double quantity;
        Money price, rate;
        Money net, ht, unitCost;
    } cases[] = {
        {"no discount", false, 10, m("600"), {}, m("600"), m("6000"), m("600")},
        {"discount rounded to cents", false, 3, m("33.33"), m("10"), m("30.00"), m("90"), m("30")},
        {"unit tax added to the price", true, 2, m("100"), m("10"), m("110"), m("220"), m("110")},
        {"quantity of 0", false, 0, m("100"), {}, m("100"), {}, {}},
        {"fractional quantity", false, 2.5, m("10.01"), {}, m("10.01"), m("25.025"), m("10.01")},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        stock::EntryLine l;
        l.kind = 2;
        stock::EntryLineContext c;
        c.taxMode = cs.taxMode;
        stock::EntryLineRules r(l, c);
        r.assign(C::Quantity, cs.quantity);
        r.assign(C::PriceBeforeDiscount, cs.price);
        r.assign(C::DiscountRate, cs.rate);
        // In this mode the discount field holds a tax per unit that is added: 100 + 10 = 110, and
        // 2 x 110 = 220.
        if (cs.taxMode)
            r.assign(C::Discount, m("10"));
        EXPECT_EQ(show(l.net), show(cs.net));
        // Four decimals here, because HT is not rounded to cents: 2.5 x 10.01 stays 25.025.
        EXPECT_EQ(l.ht.toString(4).toStdString(), cs.ht.toString(4).toStdString());
        EXPECT_EQ(show(l.unitCost), show(cs.unitCost));
    }
}

// 4 cartons of 12 make 48 units. The pallets stay at 0 while no pallet size is known, and a part
// pallet is kept as a fraction: 60 / 24 = 2.5.
TEST(PurchaseLineCosting, PacksFollowTheQuantity)
{
    stock::EntryLine l;
    l.perCarton = 12;
    stock::EntryLineContext c;
    stock::EntryLineRules r(l, c);
    r.assign(C::Cartons, 4.0);
    EXPECT_EQ(l.quantity, 48);
    EXPECT_EQ(l.pallets, 0);
    // Setting the size works nothing out by itself; the quantity assigned next does.
    l.perPallet = 24;
    r.assign(C::Quantity, 60.0);
    EXPECT_DOUBLE_EQ(l.cartons, 5);
    EXPECT_DOUBLE_EQ(l.pallets, 2.5);
}

// 10 units of 0.5 make a volume of 5 out of the header's 10, so the line takes half of the freight
// of 50. Then 25 + 25 = 50 in currency, x 140 = 7000, plus 700 of duties = 7700, or 770 a unit.
TEST(ImportLineCosting, FreightByVolumeAndDuties)
{
    stock::EntryLine l;
    l.kind = 1;
    l.cbmPerUnit = m("0.5");
    l.exchangeRate = 140;
    stock::EntryLineContext c;
    c.headerFreight = m("50");
    c.headerCbm = m("10");
    stock::EntryLineRules r(l, c);
    r.assign(C::UnitPriceCurrency, 2.5);
    r.assign(C::Quantity, 10.0);
    r.assign(C::Duties, m("700"));
    EXPECT_EQ(show(l.amountCurrency), "25.00");
    EXPECT_EQ(show(l.cbm), "5.00");
    EXPECT_EQ(show(l.freight), "25.00");
    EXPECT_EQ(show(l.costCurrency), "50.00");
    EXPECT_EQ(show(l.value), "7000.00");
    EXPECT_EQ(show(l.landedValue), "7700.00");
    EXPECT_EQ(show(l.unitCost), "770.00");
    EXPECT_EQ(show(l.stockValue), "7700.00");
    EXPECT_EQ(show(l.gap), "0.00");

    // Without a volume the freight follows the amount in currency; a duty rate applies to the cost.
    c.headerCbm.reset();
    // The line's 25 out of 100 takes a quarter of the freight of 50, so 12.50.
    c.headerAmountCurrency = m("100");
    // The volume is the same as before, but assigning it makes the rules look at the changed
    // header figures again.
    r.assign(C::Cbm, m("5"));
    EXPECT_EQ(show(l.freight), "12.50");
    l.dutyRate = m("10");
    // The rate was written straight into the line, so the rules have to be told before the duties
    // follow.
    r.changed(C::DutyRate);
    EXPECT_EQ(show(l.duties), show(l.value * Money::fromInt(10) / Money::fromInt(100)));
}

TEST(PurchaseHeaderTotals, StampDiscountAndNet)
{
    // With the stamp, 1 % of 1190 is 11.90 and the base becomes 1201.90: less 119 leaves 1082.90,
    // and 119 / 1201.90 is 9.90 %. Without it the same discount is 10 % of 1190.
    struct Case
    {
        const char* what;
        bool stamp;
        Money discount;
        Money netToPay, rate, stampDuty;
    } cases[] = {
        {"no stamp, discount 119", false, m("119"), m("1071"), m("10"), {}},
        {"stamp of 1 %", true, m("119"), m("1082.90"), m("9.90"), m("11.90")},
        {"no discount", false, {}, m("1190"), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rules::HeaderTotals h;
        h.totalHt = m("1000");
        h.totalVat = m("190");
        h.totalTtc = m("1190");
        h.discount = c.discount;
        rules::StampRule s{c.stamp, [](Money a) { return a / Money::fromInt(100); }};
        rules::totalTtcChanged(h, Money(), false, s);
        EXPECT_EQ(show(h.stampDuty), show(c.stampDuty));
        EXPECT_EQ(show(h.netToPay), show(c.netToPay));
        EXPECT_EQ(show(h.discountRate), show(c.rate));
    }
    // The rate typed gives the discount back on TTC + stamp.
    rules::HeaderTotals h;
    h.totalTtc = m("1190");
    h.discountRate = m("10");
    rules::discountRateChanged(h);
    EXPECT_EQ(show(h.discount), "119.00");
    EXPECT_EQ(show(h.netToPay), "1071.00");
    // No total: the discount leaves the rate as it stands.
    rules::HeaderTotals empty;
    // With a total of zero no rate can be worked out of the discount, so the 5 stays, while the
    // net still goes down to 0 - 10 = -10.
    empty.discountRate = m("5");
    empty.discount = m("10");
    rules::discountChanged(empty);
    EXPECT_EQ(show(empty.discountRate), "5.00");
    EXPECT_EQ(show(empty.netToPay), "-10.00");
}

// (1000 + 100) x 145.5 = 160050; the freight in dinars brings it to 162050, and duties and transit
// to 197050.
TEST(ImportHeader, ConvertedValuesAndLandedTotal)
{
    rules::ImportHeader h;
    h.amountCurrency = m("1000");
    h.freight = m("100");
    h.freightDa = m("2000");
    h.exchangeRate = 145.5;
    h.duties = m("30000");
    h.transit = m("5000");
    rules::importAmountChanged(h, true);
    EXPECT_EQ(show(h.convertedDinars), "160050.00");
    EXPECT_EQ(show(h.convertedD10), "162050.00");
    EXPECT_EQ(show(h.landedTotal), "197050.00");
}

TEST(ChargeSpread, EveryLineGetsItsShare)
{
    // A line marked as a service keeps the amount it had, and its HT leaves the base: with 1200 in
    // the header and 400 of services, 600 / 800 of 100 is 75 and 200 / 800 is 25. Each share is
    // rounded by itself, so three thirds of 100 add up to 99.99 and no line takes the last cent. A
    // header total of zero gives shares of zero.
    struct Case
    {
        const char* what;
        std::vector<rules::SpreadLine> lines;
        bool goodsOnly;
        Money headerHt;
        std::vector<Money> others;
    } cases[] = {
        {"600 and 400 over all", {{m("600")}, {m("400")}}, false, m("1000"), {m("60"), m("40")}},
        {"600 and 400, rule C", {{m("600")}, {m("400")}}, true, m("1000"), {m("60"), m("40")}},
        {"three thirds",
         {{m("100")}, {m("100")}, {m("100")}},
         false,
         m("300"),
         {m("33.33"), m("33.33"), m("33.33")}},
        {"a service keeps its share",
         {{m("600")}, {m("400"), true, {}, m("7")}, {m("200")}},
         true,
         m("1200"),
         {m("75"), m("7"), m("25")}},
        {"only services", {{m("100"), true, {}, m("3")}}, true, m("100"), {m("3")}},
        {"no total", {{m("100")}}, true, Money(), {Money()}},
        {"half cent away from zero", {{m("1")}, {m("1")}}, false, m("2"), {m("0.01"), m("0.01")}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The half-cent case is known by its two lines and its total of 2, and spreads 0.01 where
        // the others spread 100. A new case of that same shape would also get 0.01.
        const Money others = c.lines.size() == 2 && c.headerHt == m("2") ? m("0.01") : m("100");
        if (c.goodsOnly)
            rules::spreadOverGoods(c.lines, m("50"), others, c.headerHt);
        else
            rules::spreadOverAll(c.lines, m("50"), others, c.headerHt);
        // Only the second charge is compared; the 50 spread along with it is not checked here.
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(show(c.lines[i].others), show(c.others[i])) << i;
    }
}

} // namespace vorta::purchases::test
