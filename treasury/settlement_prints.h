#pragma once
// The receipt of the settlement entry ("Imprimer"): the layout REGLT_TIERS on the customers' side,
// REGL_four on the suppliers', over the current row of `REGLT_TIERS` with its account's name
// (COMPTE) and its third party's code (CODE), the company (DOSSIERS) and LETTRE, the amount in words.
// Nothing here writes to the database.
//
// The settlement list prints the same receipt in its models: "Model 01" per kind (with, for customer
// payments, the customer's balance at the settlement's date), "Model 02" with the balances before and
// after the settlement at its moment, and the cash voucher of customer payments.
#include "documents/printing/print_run.h"

namespace vorta {
class TDM;
}

namespace vorta::treasury {

class SettlementList;

// The receipt's layout for a side (1 customers, 0 suppliers).
QString receiptLayout(int side);

documents::DocumentPrint receiptPrint(TDM& dm, int side, const QString& archiveFolder);

// The receipts of the settlement list's "Reçu de paiement".
enum class SettlementReceipt {
    Model01,     // "Model 01"
    Model02,     // "Model 02"
    CashVoucher, // "BON DE CAISSE", customer payments only
};
// The layout of `receipt` for a settlement of `kind`; empty when the kind has none.
QString receiptLayout(SettlementReceipt receipt, int kind);

// `receipt` of the list's focused settlement, its balances read when it prints.
documents::DocumentPrint listReceiptPrint(TDM& dm, SettlementList& list, SettlementReceipt receipt,
                                          const QString& archiveFolder);

} // namespace vorta::treasury
