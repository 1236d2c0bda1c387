#pragma once
// The arithmetic of a weighed load, as pure functions: the quarry sale's boxes and a ticket's
// document values. Weights are in scale units, quantities are net / divisor ("Unite"), every price
// per quantity unit, the transport's included, so that a document's transport amount is always its
// transport quantity x its transport unit price.
#include "core/money/money.h"

#include <functional>

namespace vorta::weighbridge {

// What the quarry sale's boxes hold.
struct QuarryLoad
{
    Money tare;
    Money gross;
    Money unitPrice;          // per quantity unit
    Money discount;           // an amount
    Money transportUnitPrice; // per quantity unit
    bool stampDuty = false;   // the payment mode's TIMBRE is 1
    int unite = 1000;
    Money vatRatePercent; // the product's TAUX_TVA
};

struct QuarryAmounts
{
    Money net;               // gross - tare, 0 when the gross does not exceed the tare
    Money quantity;          // net / unite
    Money transportQuantity; // net / unite
    Money transportAmount;   // transport quantity x transport unit price
    Money amount;            // unit price x quantity
    Money discount;          // the load's, 0 with the amounts when there is no net
    Money stamp;             // stampOf(ttc) when the mode bears it and the amount is not 0
    Money amountDue;         // ttc + stamp - discount: what the saved document's TOTAL_FACTURE holds
    Money vat;               // the line's VAT: vatAmount(amount, rate)
    Money ttc;               // amount + vat
};

// A weighed sale's totals from its lines' sums: TOTAL_TTC, TIMBRE and TOTAL_FACTURE. The stamp duty is
// that of the amount including tax (`stampOf`, asked only when `ttc` is not 0), as the header's rule
// gives it to every sale; the screen and the save both read them here, so what the cashier is shown
// is what the delivery note stores.
struct WeighedTotals
{
    Money ttc, stamp, total;
};
WeighedTotals weighedTotals(Money ht, Money vat, Money discount, const std::function<Money(Money)>& stampOf);

// The boxes' figures. Without a net weight every amount is 0, discount included. `stampOf` is the
// payment mode's stamp duty of an amount including tax, asked only when the mode bears it.
QuarryAmounts quarryAmounts(const QuarryLoad& load, const std::function<Money(Money)>& stampOf);

// A weighbridge ticket's values as its document takes them.
struct TicketFigures
{
    Money net;
    Money unitPrice;
    bool flatPrice = false; // "Montant forfait": one unit at the price
    Money transportPrice;
    bool flatTransport = false; // "Transport forfait": the transport amount is the price itself
    int unite = 1000;
};

struct TicketAmounts
{
    Money lineQuantity;      // 1 at a flat price, else net / unite
    Money lineAmount;        // line quantity x unit price
    Money transportQuantity; // 1 at a flat transport, else net / unite
    Money transportAmount;   // transport quantity x transport price
};

TicketAmounts ticketAmounts(const TicketFigures& ticket);

// The net of two weights: gross - tare, or 0 when that is negative.
Money netWeight(Money tare, Money gross);

} // namespace vorta::weighbridge
