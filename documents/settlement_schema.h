#pragma once
// Settlements (`REGL_TIERS`, the data module's `REGLT_TIERS`) as a family of the documents' machinery:
// one row per customer or supplier payment or commercial credit note, no lines, listed by kind
// (TYPE_REGT) and date, numbered per kind by NUM_RGLT, locked and closed like the documents. Kept
// here, below every family, because sales, purchases and the weighbridge write settlements of their
// documents as the treasury's own entry does (documents/settlement_writer.h).
#include "documents/document_kind.h"
#include "documents/document_schema.h"

namespace vorta::documents {

// The kinds of settlement (TYPE_REGT).
namespace settlement_kinds {
inline constexpr int SupplierPayment = 0;
inline constexpr int CustomerPayment = 1;
inline constexpr int CustomerCreditNote = 2;
inline constexpr int SupplierCreditNote = 3;
} // namespace settlement_kinds

// Rights rows of the settlement screens.
namespace settlement_screens {
inline constexpr int CustomerSettlements = 26; // customer payments and both credit-note lists
inline constexpr int SupplierSettlements = 28;
} // namespace settlement_screens

const DocumentSchema& settlementSchema();
const KindTable& settlementKinds();

} // namespace vorta::documents
