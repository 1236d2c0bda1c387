#pragma once
// The receipt of the settlement entry ("Imprimer"): the layout REGLT_TIERS on the customers' side,
// REGL_four on the suppliers', over the current row of `REGLT_TIERS` with its account's name
// (COMPTE) and its third party's code (CODE), the company (DOSSIERS) and LETTRE, the amount in words.
// Nothing here writes to the database.
#include "documents/printing/print_run.h"

namespace vorta {
class TDM;
}

namespace vorta::treasury {

// The receipt's layout for a side (1 customers, 0 suppliers).
QString receiptLayout(int side);

documents::DocumentPrint receiptPrint(TDM& dm, int side, const QString& archiveFolder);

} // namespace vorta::treasury
