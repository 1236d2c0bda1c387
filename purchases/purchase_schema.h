#pragma once
// Purchases and purchase credit notes (ENTETE_ENTREES of kinds 2 and 4 with their ENTREES lines):
// the family's schema on the shared entry datasets and its two kinds.
#include "documents/document_kind.h"
#include "documents/document_schema.h"

namespace vorta::purchases {

inline constexpr int kPurchase = 2;
inline constexpr int kCreditNote = 4;
inline constexpr int kPurchaseScreen = 11;   // rights row "Achats locaux"
inline constexpr int kCreditNoteScreen = 12; // rights row of the purchase credit notes

// Reception numbers (NUM_DOS) drawn by NUM_DOS_IMPORTATION per kind at "Valider", written as plain
// text ("0" until then).
const documents::DocumentSchema& purchaseSchema();
const documents::KindTable& purchaseKinds();

} // namespace vorta::purchases
