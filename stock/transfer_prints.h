#pragma once
// The prints of the transfer list: the transfer voucher (bon_transfert, bon_transf02) and the
// cession invoice of a transfer (FACT_CESSION_TR), each of the focused transfer to the preview or of
// the selected transfers to the printer, over the documents' print run. The layouts read the
// transfer (ENTET_TRANSFERT, with its depots' names DEPART and DESTINATION), its lines
// (LIGNES_TRANSFERT, with the article's REF and the unit's name UNITE) and the company (DOSSIERS).
// Nothing here writes to the database.
#include "documents/printing/print_run.h"

namespace vorta {
class TDM;
}

namespace vorta::stock {

enum class TransferLayout { Voucher01, Voucher02, CessionInvoice };

// The layout's name in the report project.
QString layoutName(TransferLayout layout);

// How the focused transfer prints with `layout`. The cession invoice gets LETTRE, the amount in
// words of TOTAL_HT, on the preview and on the printer alike.
documents::DocumentPrint transferPrint(TDM& dm, TransferLayout layout, const QString& archiveFolder);

} // namespace vorta::stock
