/*
 * Works out the figures of an entry line from whichever one has just been given. assign() stores a
 * value at its column's scale, then changed() runs that column's rule, which stores further
 * columns the same way until a running mark or an early return ends the chain. Local lines go from
 * price and discount to net price, HT, cost and VAT. Import lines go from currency amount and
 * freight to value, landed value and unit cost. The rules share the line, its header context, the
 * running counters and two flags that part the other charges from the tax per unit.
 */
#include "stock/entry_line_costing.h"

#include "core/rules/amounts.h"

#include <cmath>

namespace vorta::stock {

namespace {

using C = EntryColumn;

// The quantity in whole millionths, the scale the integer divisions below use: 2.5 becomes
// 2500000. Anything under half a millionth becomes 0, which the callers treat as no quantity.
std::int64_t micro(double quantity)
{
    return static_cast<std::int64_t>(std::llround(quantity * 1e6));
}

// Money counts ten-thousandths, so one cent is 100 units: 3333 gives 33.33.
Money cents(std::int64_t c)
{
    return Money::fromUnits(c * 100);
}

// a x b / c, rounded once to cents half away from zero; 0 when c is 0.
Money ratioToCents(Money a, Money b, Money c)
{
    if (c.isZero())
        return Money();
    // A discount of 15 on a price of 200, times 100: 150000 x 1000000 / (2000000 x 100) = 750
    // cents, a rate of 7.50. The product is taken in 128 bits because two amounts in units can
    // overflow 64.
    return cents(divRoundHalfAway(Int128(a.units()) * b.units(), Int128(c.units()) * 100));
}

// amount / quantity rounded to cents; 0 for a quantity of 0.
Money perUnitToCents(Money amount, double quantity)
{
    const std::int64_t q = micro(quantity);
    // Tested on the rounded millionths and not on the double, because they are the divisor.
    if (q == 0)
        return Money();
    // 100.00 over 3 units: 1000000 x 1000000 / (3000000 x 100) rounds to 3333 cents, 33.33.
    return cents(divRoundHalfAway(Int128(amount.units()) * 1000000, Int128(q) * 100));
}

// quantity x amount rounded to cents.
Money timesToCents(double quantity, Money amount)
{
    return cents(divRoundHalfAway(Int128(amount.units()) * micro(quantity), Int128(1000000) * 100));
}

double sixDecimals(double v)
{
    return std::round(v * 1e6) / 1e6;
}

// A pack size of 0 gives 0 packs instead of a division by zero; 10 units in packs of 3 give
// 3.333333.
double packsOf(double quantity, double perPack)
{
    return perPack == 0 ? 0 : sixDecimals(quantity / perPack);
}

} // namespace

// Marks a column's rule as running for the life of the object. It counts instead of setting a flag
// because marks of the same column nest: priceBeforeDiscountRule holds Net while netRule takes it
// again, and the inner one ending must not clear the outer one.
class EntryLineRules::Running
{
public:
    Running(EntryLineRules& r, EntryColumn c) : m_r(r), m_c(c) { ++m_r.m_running[std::size_t(c)]; }
    ~Running() { --m_r.m_running[std::size_t(m_c)]; }

private:
    EntryLineRules& m_r;
    EntryColumn m_c;
};

void EntryLineRules::assign(EntryColumn column, Money value)
{
    set(column, value);
}

void EntryLineRules::assign(EntryColumn column, double value)
{
    setQty(column, value);
}

// Stores an amount or a rate, then runs its rule. Columns held as doubles fall to the default and
// go to setQty(), which sends Money columns back here. Each real column is listed in exactly one
// of the two switches, and a new one has to be as well.
void EntryLineRules::set(EntryColumn c, Money v)
{
    switch (c) {
    case C::PriceBeforeDiscount:
        m_l.priceBeforeDiscount = v;
        break;
    case C::DiscountRate:
        m_l.discountRate = v;
        break;
    case C::Discount:
        m_l.discount = v;
        break;
    case C::Net:
        m_l.net = v;
        break;
    case C::Ht:
        m_l.ht = v;
        break;
    case C::VatRate:
        m_l.vatRate = v;
        break;
    case C::Freight:
        m_l.freight = v;
        break;
    case C::FreightDa:
        m_l.freightDa = v;
        break;
    case C::Duties:
        m_l.duties = v;
        break;
    case C::Transit:
        m_l.transit = v;
        break;
    case C::Transport:
        m_l.transport = v;
        break;
    case C::Others:
        m_l.others = v;
        break;
    case C::OtherCharges:
        m_l.otherCharges = v;
        break;
    case C::Value:
        m_l.value = v;
        break;
    case C::UnitCost:
        m_l.unitCost = v;
        break;
    case C::Cbm:
        m_l.cbm = v;
        break;
    case C::DutyRate:
        m_l.dutyRate = v;
        break;
    case C::AmountCurrency:
        m_l.amountCurrency = v;
        break;
    case C::OtherTaxPerUnit:
        m_l.otherTaxPerUnit = v;
        break;
    default:
        setQty(c, v.toDouble());
        return;
    }
    changed(c);
}

// Rounds to the column's scale before storing, so the rule that follows already reads the rounded
// figure.
void EntryLineRules::setQty(EntryColumn c, double v)
{
    switch (c) {
    case C::Quantity:
        m_l.quantity = sixDecimals(v);
        break;
    case C::Cartons:
        m_l.cartons = sixDecimals(v);
        break;
    case C::Pallets:
        m_l.pallets = sixDecimals(v);
        break;
    case C::UnitPriceCurrency:
        m_l.unitPriceCurrency = std::round(v * 1e10) / 1e10;
        break;
    default:
        set(c, Money::fromDouble(v));
        return;
    }
    changed(c);
}

// Does not compare with the earlier value: a rule runs even when its column receives the same
// figure. Import lines rely on it, since a new duty leaves COUT_DINARS as it was and still has to
// reach the landed value through valueRule.
void EntryLineRules::changed(EntryColumn column)
{
    switch (column) {
    case C::Quantity:
        quantityRule();
        break;
    case C::Cartons:
        cartonsRule();
        break;
    case C::Pallets:
        palletsRule();
        break;
    case C::PriceBeforeDiscount:
        priceBeforeDiscountRule();
        break;
    case C::DiscountRate:
        discountRateRule();
        break;
    case C::Discount:
        discountRule();
        break;
    case C::Net:
        netRule();
        break;
    case C::Ht:
        htRule();
        break;
    case C::VatRate:
        vatRateRule();
        break;
    case C::Freight:
    case C::FreightDa:
    case C::Duties:
    case C::Transit:
    case C::Transport:
    case C::Others:
    case C::OtherCharges:
        chargeRule();
        break;
    case C::Value:
        valueRule();
        break;
    case C::UnitCost:
        unitCostRule();
        break;
    case C::Cbm:
        cbmRule();
        break;
    case C::DutyRate:
        dutyRateRule();
        break;
    case C::AmountCurrency:
        amountCurrencyRule();
        break;
    case C::UnitPriceCurrency:
        unitPriceCurrencyRule();
        break;
    case C::OtherTaxPerUnit:
        otherTaxPerUnitRule();
        break;
    case C::Count:
        break;
    }
}

// The pack counts follow the quantity unless they are what set it. On an import line the currency
// amount comes before the volume, because the freight share and the cost in currency that cbmRule
// leads to read that amount. On a local line setting the discount leads on to the net price, HT,
// cost and VAT.
void EntryLineRules::quantityRule()
{
    Running r(*this, C::Quantity);
    if (!running(C::Cartons))
        setQty(C::Cartons, packsOf(m_l.quantity, m_l.perCarton));
    if (!running(C::Pallets))
        setQty(C::Pallets, packsOf(m_l.quantity, m_l.perPallet));
    if (m_l.kind == 1) {
        if (!running(C::AmountCurrency))
            set(C::AmountCurrency,
                Money::fromDouble(double(static_cast<long double>(m_l.quantity) * m_l.unitPriceCurrency)));
        set(C::Cbm, rules::perQuantity(m_l.quantity, m_l.cbmPerUnit));
    } else {
        // The amount before discount follows the quantity as well, or the VAT footer's "HT AV REMISE"
        // would keep the figure of the quantity the price was typed with.
        m_l.htBeforeDiscount = rules::perQuantity(m_l.quantity, m_l.priceBeforeDiscount);
        set(C::Discount, rules::unitDiscount(m_l.priceBeforeDiscount, m_l.discountRate));
    }
    m_l.otherTaxes = rules::perQuantity(m_l.quantity, m_l.otherTaxPerUnit);
}

// With 12 units per carton, 5 cartons give a quantity of 60, and pallets of 240 then show 0.25.
// The carton count stays as typed because quantityRule finds this rule running.
void EntryLineRules::cartonsRule()
{
    Running r(*this, C::Cartons);
    if (!running(C::Quantity))
        setQty(C::Quantity, rules::quantityOfPacks(m_l.perCarton, m_l.cartons));
    // The quantity comes from the cartons: the pallets follow it without giving it back (a pallet
    // size of 0 would otherwise empty the quantity just computed).
    Running quantity(*this, C::Quantity);
    if (!running(C::Pallets))
        setQty(C::Pallets, packsOf(m_l.quantity, m_l.perPallet));
}

void EntryLineRules::palletsRule()
{
    Running r(*this, C::Pallets);
    if (!running(C::Quantity))
        setQty(C::Quantity, rules::quantityOfPacks(m_l.perPallet, m_l.pallets));
    // Same guard as in cartonsRule: the carton count is refreshed from the new quantity without
    // recomputing it.
    Running quantity(*this, C::Quantity);
    if (!running(C::Cartons))
        setQty(C::Cartons, packsOf(m_l.quantity, m_l.perCarton));
}

void EntryLineRules::priceBeforeDiscountRule()
{
    if (m_l.kind == 1)
        return;
    Running r(*this, C::PriceBeforeDiscount);
    m_l.htBeforeDiscount = rules::perQuantity(m_l.quantity, m_l.priceBeforeDiscount);
    set(C::Discount, rules::unitDiscount(m_l.priceBeforeDiscount, m_l.discountRate));
    // The net price follows as "price less discount" whatever the tax mode.
    Running net(*this, C::Net);
    set(C::Net, m_l.priceBeforeDiscount - m_l.discount);
}

// Marked as running so that discountRule keeps the typed rate instead of working one back from the
// discount.
void EntryLineRules::discountRateRule()
{
    Running r(*this, C::DiscountRate);
    if (!running(C::Discount))
        set(C::Discount, rules::unitDiscount(m_l.priceBeforeDiscount, m_l.discountRate));
}

void EntryLineRules::discountRule()
{
    Running r(*this, C::Discount);
    if (!running(C::Net))
        set(C::Net,
            m_c.taxMode ? m_l.priceBeforeDiscount + m_l.discount : m_l.priceBeforeDiscount - m_l.discount);
    // A discount of 15 on a price of 200 gives 7.50; a price of 0 gives a rate of 0.
    // discountRateRule then finds Discount running and stops.
    if (!running(C::DiscountRate))
        set(C::DiscountRate, ratioToCents(m_l.discount, Money::fromInt(100), m_l.priceBeforeDiscount));
    m_l.discounts = rules::perQuantity(m_l.quantity, m_l.discount);
}

void EntryLineRules::netRule()
{
    if (m_l.kind == 1)
        return;
    Running r(*this, C::Net);
    set(C::Discount, m_c.taxMode ? m_l.net - m_l.priceBeforeDiscount : m_l.priceBeforeDiscount - m_l.net);
    m_l.otherTaxes = rules::perQuantity(m_l.quantity, m_l.otherTaxPerUnit);
    // A typed HT has to stand: 100.00 over 3 units gives a net price of 33.33, and 3 x 33.33 would
    // turn the HT into 99.99.
    if (!running(C::Ht))
        set(C::Ht, rules::perQuantity(m_l.quantity, m_l.net));
    costAndTaxes();
}

// Only for local lines: valueRule and unitCostRule return at once for them, so the chain ends
// here. Transport and other costs enter the value and the unit cost, while VAT is taken on HT
// alone.
void EntryLineRules::costAndTaxes()
{
    set(C::Value, m_l.ht + m_l.transport + m_l.others);
    set(C::UnitCost, perUnitToCents(m_l.value, m_l.quantity));
    m_l.vat = rules::vatAmount(m_l.ht, m_l.vatRate);
    m_l.ttc = m_l.ht + m_l.vat;
}

void EntryLineRules::htRule()
{
    Running r(*this, C::Ht);
    if (!running(C::Net)) {
        // Without a quantity there is no unit price to derive from HT, so the net price falls back
        // to the price before discount.
        const std::int64_t q = micro(m_l.quantity);
        set(C::Net, q == 0 ? m_l.priceBeforeDiscount : perUnitToCents(m_l.ht, m_l.quantity));
        if (!m_l.ht.isZero())
            set(C::Discount,
                m_c.taxMode ? m_l.net - m_l.priceBeforeDiscount : m_l.priceBeforeDiscount - m_l.net);
    }
}

// Writes the fields directly, so no other rule runs: the rate has no bearing on cost.
void EntryLineRules::vatRateRule()
{
    m_l.vat = rules::vatAmount(m_l.ht, m_l.vatRate);
    m_l.ttc = m_l.ht + m_l.vat;
}

void EntryLineRules::chargeRule()
{
    Running r(*this, C::Freight);
    if (m_l.kind == 1) {
        m_l.costCurrency = m_l.amountCurrency + m_l.freight;
        // 1000 of goods plus 50 of freight at a rate of 134.5 convert to 141225.00, rounded once
        // to cents; the freight in dinars is added after the conversion.
        const Money converted = cents(divRoundHalfAway(
            Int128(m_l.costCurrency.units()) * micro(m_l.exchangeRate), Int128(1000000) * 100));
        set(C::Value, m_l.freightDa + converted);
        return;
    }
    costAndTaxes();
    // The charges are shared per unit at four decimals: 100 over 3 units gives 33.3333. A quantity
    // of 0 leaves the tax per unit as it was.
    if (!m_chargesFromTax && micro(m_l.quantity) != 0) {
        m_taxFromCharges = true;
        set(C::OtherTaxPerUnit, Money::fromUnits(divRoundHalfEven(Int128(m_l.otherCharges.units()) * 1000000,
                                                                  micro(m_l.quantity))));
        m_taxFromCharges = false;
    }
}

void EntryLineRules::valueRule()
{
    if (m_l.kind != 1)
        return;
    // A value of 141225.00 with duties of 8775.00 lands at 150000.00; over 400 units the unit cost
    // is 375.00.
    m_l.landedValue =
        (m_l.value + m_l.duties + m_l.transport + m_l.transit + m_l.others + m_l.otherCharges).rounded(2);
    set(C::UnitCost, perUnitToCents(m_l.landedValue, m_l.quantity));
}

void EntryLineRules::unitCostRule()
{
    if (m_l.kind != 1)
        return;
    // The gap is what rounding the unit cost loses or adds: 100.00 landed over 3 units costs 33.33
    // each, so stock holds 99.99 and the gap is -0.01.
    m_l.stockValue = timesToCents(m_l.quantity, m_l.unitCost);
    m_l.gap = m_l.stockValue - m_l.landedValue;
}

// The line's share of the header freight: 900 with 2 of 12 volume units gives 150.00. Each branch
// assigns the freight, even when it is 0, so the charge rule and the value are always refreshed.
void EntryLineRules::cbmRule()
{
    if (m_c.headerCbm && !m_c.headerCbm->isZero())
        set(C::Freight, ratioToCents(m_c.headerFreight, m_l.cbm, *m_c.headerCbm));
    else if (m_c.headerAmountCurrency.isZero())
        set(C::Freight, Money());
    else
        set(C::Freight, ratioToCents(m_c.headerFreight, m_l.amountCurrency, m_c.headerAmountCurrency));
}

// An empty rate and a rate of 0 differ: 0 gives no duty, empty takes a share of the header's duty.
// set() always fills the rate, so the empty case is reached by calling changed() on a line whose
// rate is empty. A rate of 15 on a value of 141225.00 gives 21183.75.
void EntryLineRules::dutyRateRule()
{
    if (!m_l.dutyRate)
        set(C::Duties, ratioToCents(m_c.headerDutiesTtc, m_l.amountCurrency, m_c.headerAmountCurrency));
    else
        set(C::Duties, ratioToCents(*m_l.dutyRate, m_l.value, Money::fromInt(100)));
}

void EntryLineRules::amountCurrencyRule()
{
    // When the quantity is running, the amount was computed from the unit price, which must not be
    // derived again from it.
    if (m_l.kind != 1 || running(C::Quantity))
        return;
    Running r(*this, C::AmountCurrency);
    const std::int64_t q = micro(m_l.quantity);
    setQty(C::UnitPriceCurrency, q == 0 ? 0.0 : m_l.amountCurrency.toDouble() / m_l.quantity);
}

void EntryLineRules::unitPriceCurrencyRule()
{
    if (m_l.kind != 1 || running(C::AmountCurrency))
        return;
    Running r(*this, C::UnitPriceCurrency);
    // No quantity changes here; the mark makes amountCurrencyRule leave the typed unit price
    // alone.
    Running q(*this, C::Quantity);
    set(C::AmountCurrency,
        Money::fromDouble(double(static_cast<long double>(m_l.quantity) * m_l.unitPriceCurrency)));
}

void EntryLineRules::otherTaxPerUnitRule()
{
    if (m_taxFromCharges)
        return;
    m_chargesFromTax = true;
    set(C::OtherCharges, rules::perQuantity(m_l.quantity, m_l.otherTaxPerUnit));
    m_chargesFromTax = false;
}

// Runs the rules on a scratch local line without tax mode. The price comes before the rate, which
// needs it to give a discount. Cost 100, rate 10, quantity 5, transport 20 and others 5 give a net
// price of 90, HT 450, value 475 and unit cost 95.
EntryLineAmounts entryLineAmounts(Money cost, Money discountRate, double quantity, Money transport,
                                  Money others, Money vatRate)
{
    EntryLine l;
    EntryLineContext c;
    EntryLineRules r(l, c);
    r.assign(EntryColumn::Quantity, quantity);
    r.assign(EntryColumn::PriceBeforeDiscount, cost);
    r.assign(EntryColumn::DiscountRate, discountRate);
    r.assign(EntryColumn::VatRate, vatRate);
    r.assign(EntryColumn::Transport, transport);
    r.assign(EntryColumn::Others, others);
    return {l.net, l.htBeforeDiscount, l.ht, l.value, l.unitCost, l.vat, l.ttc};
}

} // namespace vorta::stock
