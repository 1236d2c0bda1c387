#pragma once
// The kinds of the lot sales lists: sales invoices (1) and delivery notes (2), the same documents as
// the plain sales lists (every list, print and return reads them alike), entered lot by lot. Their
// menu commands, rights rows (16 and 17), titles and captions.
#include "documents/document_kind.h"
#include "documents/document_schema.h"
#include "sales/conversions.h"

#include <vector>

namespace vorta::sales::lots {

// The width, in digits padded with "0", of the number of a document the lot sales lists add.
inline constexpr int kLotNumberWidth = 4;
// The sales documents' schema as the lot sales lists number what they add (kLotNumberWidth).
const documents::DocumentSchema& lotSalesSchema();

// Kind 1 then kind 2.
const std::vector<documents::DocumentKind>& lotSalesKinds();
const documents::DocumentKind& lotSalesKind(int nature);

// "Transferer en factures" of the lot delivery-note list: the selected notes of the focused note's
// customer (by its key) that no invoice holds become one invoice, dated on the latest delivery note
// (today without one), numbered as drawn without leading zeros. Lines of one article, lot and price
// before discount are summed into one line. The stock leaves once, through the notes' lines, and the
// receivable is carried once, by the invoice, whose totals come from its lines. Nothing is made when
// the focused note is invoiced already; every selected note is named in the observations; only the
// closing message is said.
const NotesMerge& lotNotesMerge();

} // namespace vorta::sales::lots
