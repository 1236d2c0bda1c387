#pragma once
// Transfers between depots as a document family: one header (ENTETE_TRANSFERT) with its lines
// (LIGNES_TRANSFERT), one kind, one number series (NUM_TRANSFERT) drawn at the first "Valider".
#include "documents/document_schema.h"

namespace vorta::stock {

const documents::DocumentSchema& transferSchema();

// A transfer of the one kind the family has (the list's mode).
inline constexpr int kTransferKind = 0;

} // namespace vorta::stock
