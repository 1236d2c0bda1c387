/*
 * Computes line amounts, discounts, VAT and packing figures in scaled integers, so that binary
 * fractions do not build up errors. Quantities are brought to millionths and money is used in its
 * own units; products are formed in 128 bits and divided once, at the end. The rounding differs by
 * function, half to even or half away from zero, and changing one changes printed cents.
 */
#include "core/rules/amounts.h"

#include <cmath>

namespace vorta::rules {

namespace {

constexpr std::int64_t kQtyScale = 1000000; // quantities at six decimals
constexpr std::int64_t kMoneyScale = Money::kScale;

// Rounding rather than truncating absorbs binary noise: a quantity stored as 0.28999999999999998
// still gives 290000.
std::int64_t micro(double quantity)
{
    return static_cast<std::int64_t>(std::llround(quantity * double(kQtyScale)));
}

// a x b / divisor rounded to cents half away from zero, computed once from the exact product.
Money productToCents(Money a, Money b, std::int64_t divisor)
{
    const Int128 exact = Int128(a.units()) * b.units();
    // exact is in (1/10000)^2; the result is wanted in cents of (a x b / divisor).
    return Money::fromUnits(divRoundHalfAway(exact, Int128(kMoneyScale) * divisor * 100) * 100);
}

} // namespace

Money lineAmount(Money price, double quantity, std::optional<Money> distance)
{
    // Price units times millionths, divided by a million, gives money units again: 12.50 x 3 is
    // 125000 x 3000000 / 1000000 = 375000, or 37.50. A distance adds its own scale to both sides,
    // so there is still one rounding.
    Int128 exact = Int128(price.units()) * micro(quantity);
    Int128 divisor = kQtyScale;
    if (distance) {
        exact *= distance->units();
        divisor *= kMoneyScale;
    }
    return Money::fromUnits(divRoundHalfEven(exact, divisor));
}

Money perQuantity(double quantity, Money perUnit)
{
    return lineAmount(perUnit, quantity);
}

Money unitDiscount(Money priceBeforeDiscount, Money ratePercent)
{
    // For 200.00 at 15: 2000000 x 150000 / 100000000 = 3000 cents, or 30.00.
    return productToCents(priceBeforeDiscount, ratePercent, 100);
}

Money vatAmount(Money amountBeforeTax, Money ratePercent)
{
    return productToCents(amountBeforeTax, ratePercent, 100);
}

Money unitPriceWithVat(Money unitPrice, Money ratePercent)
{
    // rate / 100 to cents: ratePercent.units() / 100 in units, rounded to a multiple of 100 units.
    const std::int64_t fraction = divRoundHalfAway(ratePercent.units(), 100 * 100) * 100;
    // A rate of 19 gives a fraction of 1900, so 100.00 becomes 1000000 x 11900 / 10000 = 1190000
    // units, or 119.00.
    const Int128 exact = Int128(unitPrice.units()) * (kMoneyScale + fraction);
    return Money::fromUnits(divRoundHalfEven(exact, kMoneyScale));
}

double cartons(double quantity, double unitsPerCarton)
{
    const std::int64_t per = micro(unitsPerCarton);
    // Tested after scaling, so a size that rounds to zero millionths cannot divide by zero either.
    if (per == 0)
        return 0;
    return double(micro(quantity) / per); // integer division truncates toward zero
}

double quantityOfPacks(double unitsPerPack, double packs)
{
    const Int128 exact = Int128(micro(unitsPerPack)) * micro(packs); // in 1e-12
    // Dividing by 10^10 leaves hundredths: 1.5 x 2.25 = 3.375 gives 338, returned as 3.38.
    const std::int64_t cents = divRoundHalfAway(exact, Int128(kQtyScale) * kQtyScale / 100);
    return double(cents) / 100.0;
}

double pallets(double quantity, double unitsPerPallet, int newSqlCode)
{
    const std::int64_t per = micro(unitsPerPallet);
    if (per == 0)
        return 0;
    const std::int64_t q = micro(quantity);
    // For 25 units at 10 per pallet, code 2 gives 3, code 3 gives 2, code 4 rounds the tie to the
    // even 2, and other codes give 2.5.
    switch (newSqlCode) {
    case 2:
        return double(q / per + 1);
    case 3:
        return double(q / per);
    case 4:
        return double(divRoundHalfEven(q, per));
    default:
        return double(q) / double(per);
    }
}

PackFigures packFigures(double quantity, double unitsPerCarton, double unitsPerPallet, double cartonCount)
{
    PackFigures out;
    const std::int64_t perCarton = micro(unitsPerCarton);
    const std::int64_t q = micro(quantity);
    if (perCarton != 0) {
        const std::int64_t perPallet = micro(unitsPerPallet) / perCarton; // whole cartons per pallet
        // With 100 units per pallet and 12 per carton, perPallet is 8: a count of 5 gives 5, 20 is
        // capped at 8, and 0 gives 1.
        const std::int64_t count = micro(cartonCount);
        if (count == 0)
            out.cartonPalette = 1;
        else if (count <= perPallet * kQtyScale)
            out.cartonPalette = int(count / kQtyScale);
        else
            out.cartonPalette = int(perPallet);
    }
    out.pieceCarton = int((perCarton <= q ? perCarton : q) / kQtyScale);
    return out;
}

Money franchiseAmount(Money totalVat, bool exempt)
{
    return exempt ? -totalVat : Money();
}

Money headerDiscount(Money totalTtc, Money stampDuty, Money ratePercent)
{
    // headerDiscountRate() divides by this same base, stamp duty included; the two must agree to
    // be inverses.
    return productToCents(totalTtc + stampDuty, ratePercent, 100);
}

std::optional<Money> headerDiscountRate(Money discount, Money totalTtc, Money stampDuty)
{
    const Money base = totalTtc + stampDuty;
    if (base.isZero())
        return std::nullopt;
    // discount x 100 / base in units is discount.units x 100 x 10000 / base.units; to cents.
    return Money::fromUnits(divRoundHalfAway(Int128(discount.units()) * kMoneyScale, base.units()) * 100);
}

Money netToPay(Money totalTtc, Money otherTaxes, Money stampDuty, Money discount)
{
    // Rounded once after the sum, since rounding each term first could shift the total by a cent.
    return (totalTtc + otherTaxes + stampDuty - discount).rounded(2);
}

} // namespace vorta::rules
