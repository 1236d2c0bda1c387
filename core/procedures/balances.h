#pragma once
// Balances of customers and suppliers and their parts, as the company database's procedures compute
// them. Every amount has two decimals; an empty sum is zero. Sales documents count only with
// AJOUTER_CREANCE = 1; credit notes (kind 5) and customer returns (kind 7) lower a receivable.
#include "core/db/database.h"
#include "core/money/money.h"

#include <optional>

namespace vorta::procedures {

// SOLDE_CLIENT: opening balance + net sales dated D1..D2 - customer settlements (kinds 1 and 2) dated
// D1..D2. Zero for an unknown customer. Read from the running rows of the customer's days
// (SOLDES_CUMULS, kept by the documents' and settlements' triggers).
Money customerBalance(db::Transaction& tr, int customer, const QDate& d1, const QDate& d2);
// SOLDES_CUMULS_TASSER: folds the running rows of `customer` into one per day once they pile up, so
// that its balance stays a sum of a row or a few per day. When another workstation is folding the
// same customer at that moment nothing is folded (the next save does it) and nothing fails.
void foldCustomerBalance(db::Transaction& tr, int customer);
// SOLDE_CLIENT_SAUF_CETTE: the same without the sale `document` itself (its settlement still counts).
Money customerBalanceExcluding(db::Transaction& tr, int customer, int document, const QDate& d1,
                               const QDate& d2);

// SOLDE_CLIENT_BON: around a delivery note entered at `moment` (null: the note's own DATETIME_PIECE, or
// the start of its day when it has none). Rows without their moment count from the start of their day.
struct NoteBalance
{
    Money before; // SOLDE_ANT: what was entered strictly before the note
    Money paid;   // VERSEMENT: the customer settlements entered with the note
    Money after;  // SOLDE: before + the note's amount - paid
};
// `yearStart`, when given, leaves out what is dated before the fiscal year (already in the opening
// balance).
NoteBalance deliveryNoteBalance(db::Transaction& tr, int note, int customer, const QDateTime& moment,
                                std::optional<QDate> yearStart = std::nullopt);

// SOLDE_CLIENT_REGLT: around a settlement entered at `moment` (null: the settlement's own, as for a
// note); `amount` empty counts as zero.
struct SettlementBalance
{
    Money before; // SOLDE_ANT
    Money after;  // SOLDE = before - amount
};
SettlementBalance settlementBalance(db::Transaction& tr, int settlement, int customer,
                                    const QDateTime& moment, std::optional<Money> amount);

// SOLDE_INI_TIERS: the third party's opening balance (zero when empty or unknown).
Money openingBalance(db::Transaction& tr, int party);
// SOLDE_FOURN: a supplier's balance at a date (purchases, import files and attached invoices less
// credit notes and supplier settlements, from the opening balance).
Money supplierBalance(db::Transaction& tr, int supplier, const QDate& d);

// Parts of the customer balances.
Money customerSales(db::Transaction& tr, int customer, const QDate& d1,
                    const QDate& d2);                                         // TOTAL_VENTES_CLIENT
Money customerSalesBefore(db::Transaction& tr, int customer, const QDate& d); // _ANT
Money customerSalesBeforeMoment(db::Transaction& tr, int customer, const QDateTime& moment); // _BON
Money customerSalesUpTo(db::Transaction& tr, int customer, const QDateTime& moment);         // _RGLT
Money customerSalesExcluding(db::Transaction& tr, int customer, int document, const QDate& d1,
                             const QDate& d2); // TL_VTES_..._SF_CTE_PCE
Money customerSettlements(db::Transaction& tr, int customer, const QDate& d1,
                          const QDate& d2);                                         // TOTAL_REGLT_CLIENT
Money customerSettlementsBefore(db::Transaction& tr, int customer, const QDate& d); // _ANT
Money customerSettlementsBeforeNote(db::Transaction& tr, int customer, int note,
                                    const QDateTime& moment); // _BON
Money customerSettlementsUpTo(db::Transaction& tr, int customer, int settlement,
                              const QDateTime& moment); // _RGLT
Money customerSettlementsExcluding(db::Transaction& tr, int customer, int document, const QDate& d1,
                                   const QDate& d2); // TL_RGLT_..._SF_CTE_PCE
// Parts of the supplier balances.
Money supplierPurchases(db::Transaction& tr, int supplier, const QDate& d1,
                        const QDate& d2);                                         // TOTAL_ACHAT_LOCAL
Money supplierPurchasesBefore(db::Transaction& tr, int supplier, const QDate& d); // _ANT
Money supplierSettlements(db::Transaction& tr, int supplier, const QDate& d1,
                          const QDate& d2);                                         // TOTAL_REGLT_FOURNISSEUR
Money supplierSettlementsBefore(db::Transaction& tr, int supplier, const QDate& d); // _ANT

} // namespace vorta::procedures
