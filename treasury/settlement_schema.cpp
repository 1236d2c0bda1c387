/*
 * Derives from a settlement kind its side, 1 or 0, and its rights row, CustomerSettlements by
 * default.
 */
#include "treasury/settlement_schema.h"

namespace vorta::treasury {

int sideOf(int kind)
{
    return kind == settlement_kinds::CustomerPayment || kind == settlement_kinds::CustomerCreditNote ? 1 : 0;
}

int rightsScreenOf(int kind)
{
    return settlementKinds().at(kind).screenNumber.value_or(settlement_screens::CustomerSettlements);
}

} // namespace vorta::treasury
