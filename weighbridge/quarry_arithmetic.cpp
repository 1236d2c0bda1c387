/*
 * Computes a weighed load's amounts in a chain: weights give the net, the net gives quantities,
 * and quantities times prices give the amounts. quarryAmounts passes its sums to weighedTotals for
 * tax, stamp and discount, while ticketAmounts works from a net already known.
 */
#include "weighbridge/quarry_arithmetic.h"

#include "core/rules/amounts.h"
#include "weighbridge/scale_reading.h"

namespace vorta::weighbridge {

Money netWeight(Money tare, Money gross)
{
    return gross > tare ? gross - tare : Money();
}

QuarryAmounts quarryAmounts(const QuarryLoad& load, const std::function<Money(Money)>& stampOf)
{
    QuarryAmounts a;
    a.net = netWeight(load.tare, load.gross);
    // Returning before the discount is copied keeps a load without net weight from showing a
    // negative amount due.
    if (a.net <= Money())
        return a;
    a.quantity = weightToQuantity(a.net, load.unite);
    a.transportQuantity = a.quantity;
    a.transportAmount = a.transportQuantity * load.transportUnitPrice;
    a.amount = load.unitPrice * a.quantity;
    a.discount = load.discount;
    a.vat = rules::vatAmount(a.amount, load.vatRatePercent);
    // An empty function tells weighedTotals to leave the stamp at 0.
    const WeighedTotals t =
        weighedTotals(a.amount, a.vat, a.discount,
                      load.stampDuty && a.amount != Money() ? stampOf : std::function<Money(Money)>());
    a.ttc = t.ttc;
    a.stamp = t.stamp;
    a.amountDue = t.total;
    return a;
}

WeighedTotals weighedTotals(Money ht, Money vat, Money discount, const std::function<Money(Money)>& stampOf)
{
    WeighedTotals t;
    t.ttc = ht + vat;
    if (stampOf && t.ttc != Money())
        t.stamp = stampOf(t.ttc);
    // The discount comes off last, so it lowers neither VAT nor stamp: 1000 + 200 + 12 - 50 =
    // 1162.
    t.total = t.ttc + t.stamp - discount;
    return t;
}

TicketAmounts ticketAmounts(const TicketFigures& t)
{
    TicketAmounts a;
    const Money perUnit = weightToQuantity(t.net, t.unite);
    a.lineQuantity = t.flatPrice ? Money::fromInt(1) : perUnit;
    a.lineAmount = a.lineQuantity * t.unitPrice;
    a.transportQuantity = t.flatTransport ? Money::fromInt(1) : perUnit;
    a.transportAmount = a.transportQuantity * t.transportPrice;
    return a;
}

} // namespace vorta::weighbridge
