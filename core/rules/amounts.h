#pragma once
// Arithmetic of the sales documents: every amount a line or a header derives from its inputs, as pure
// functions over Money. The dataset rules only read fields, call these and write the results.
//
// Rounding, as the documents have always been computed:
// - a product of amounts (or of an amount and a quantity) is kept with four decimals, ties to the
//   even fourth decimal, and is NOT rounded to cents before it is stored;
// - VAT, unit discounts, header discounts, discount rates and net amounts are rounded to two
//   decimals half away from zero where they are computed;
// - each result is computed exactly from its inputs and rounded once, so (a x b / 100) rounded to
//   cents never suffers from an intermediate rounding at the fourth decimal.
//
// Quantities come from floating columns; they are taken at six decimals (the precision the amounts
// use for them), so that 0.3 / 0.1 gives 3 cartons and not 2.
#include "core/money/money.h"

#include <optional>

namespace vorta::rules {

// ------------------------------------------------------------------ lines

// price x quantity, and x distance when given (transport lines); four decimals, ties to even.
Money lineAmount(Money price, double quantity, std::optional<Money> distance = std::nullopt);
// quantity x a per-unit value (other taxes, weight, volume, unit cost); four decimals, ties to even.
Money perQuantity(double quantity, Money perUnit);
// Unit discount: price before discount x rate / 100, rounded to cents half away from zero.
Money unitDiscount(Money priceBeforeDiscount, Money ratePercent);
// VAT of an amount before tax: amount x rate / 100, rounded to cents half away from zero.
Money vatAmount(Money amountBeforeTax, Money ratePercent);
// Unit price including VAT: price x (1 + rate / 100 taken to cents first); four decimals. The rate's
// fraction is rounded to cents before it multiplies, as the sales lines always did (17.5 % counts 18 %).
Money unitPriceWithVat(Money unitPrice, Money ratePercent);
// Amount including VAT of a line.
inline Money lineTtc(Money amountBeforeTax, Money vat)
{
    return amountBeforeTax + vat;
}

// Whole cartons: Trunc(quantity / units per carton); 0 when the carton size is 0.
double cartons(double quantity, double unitsPerCarton);
// Quantity that a number of packs holds: units per pack x packs, rounded to cents half away.
double quantityOfPacks(double unitsPerPack, double packs);

// Pallet count of a quantity by the company's NEW_SQL setting: 2 = Trunc + 1 (also for an exact
// count: 10 full pallets give 11), 3 = Trunc, 4 = nearest whole (ties to even), anything else =
// the exact ratio. 0 when the pallet size is 0.
double pallets(double quantity, double unitsPerPallet, int newSqlCode);

// Pack figures computed when a line is posted.
struct PackFigures
{
    std::optional<int> cartonPalette; // empty: the line keeps its value (no carton size)
    int pieceCarton = 0;
};
// Cartons on the first pallet and pieces in the first carton. With a carton size, n = Trunc(units
// per pallet / units per carton) and the first pallet holds 1 carton when there are none, the
// cartons when they are at most n, else n. Pieces in the first carton: Trunc(carton size) when it
// does not exceed the quantity, else Trunc(quantity).
PackFigures packFigures(double quantity, double unitsPerCarton, double unitsPerPallet, double cartonCount);

// ------------------------------------------------------------------ headers

// Exempt sale: the franchise amount cancels the VAT (-VAT when exempt, else 0).
Money franchiseAmount(Money totalVat, bool exempt);
// Total including tax of a header: an exempt sale's franchise brings it back to the amount before tax.
inline Money headerTtc(Money totalHt, Money totalVat, Money franchise)
{
    return totalHt + totalVat + franchise;
}
// Header discount amount from its rate: (TTC + stamp duty) x rate / 100, rounded to cents.
Money headerDiscount(Money totalTtc, Money stampDuty, Money ratePercent);
// Header discount rate from its amount: amount x 100 / (TTC + stamp duty), rounded to cents;
// empty when the base is 0 (the rate is then left as it is).
std::optional<Money> headerDiscountRate(Money discount, Money totalTtc, Money stampDuty);
// Net to pay: TTC + other taxes + stamp duty - discount, rounded to cents.
Money netToPay(Money totalTtc, Money otherTaxes, Money stampDuty, Money discount);
// What remains to be cashed (ECART): net to pay - cashed, not rounded further.
inline Money balanceGap(Money netToPay, Money cashed)
{
    return netToPay - cashed;
}
// Transport amount of a header: unit price x quantity, four decimals.
inline Money transportAmount(Money unitPrice, double quantity)
{
    return perQuantity(quantity, unitPrice);
}

} // namespace vorta::rules
