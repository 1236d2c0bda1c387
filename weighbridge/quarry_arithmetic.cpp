#include "weighbridge/quarry_arithmetic.h"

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
    if (a.net <= Money())
        return a;
    a.quantity = weightToQuantity(a.net, load.unite);
    a.transportQuantity = a.quantity;
    a.transportAmount = a.transportQuantity * load.transportUnitPrice;
    a.amount = load.unitPrice * a.quantity;
    a.discount = load.discount;
    if (load.stampDuty && a.amount != Money() && stampOf)
        a.stamp = stampOf(a.amount);
    a.amountDue = a.amount + a.stamp - a.discount;
    return a;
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
