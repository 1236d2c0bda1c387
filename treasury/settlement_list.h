#pragma once
// The logic of the settlement list (TREGLT_TIERS): the settlements of one kind over a period, added
// and changed through the settlement entry, deleted, locked and unlocked as every document list does;
// "Paiement reçu", the grouped order of "Imprimer état regroupée", and the balances the receipts
// print at the settlement's moment.
//
// The opening command has opened `REGLT_TIERS` on the kind and the fiscal year (and `CLIENTS` on the
// kind's side, `COMPTES`); the list works on them.
#include "core/money/money.h"
#include "documents/document_list.h"

namespace vorta::treasury {

namespace settlement_states {
inline constexpr auto kOk = "Ok";
inline constexpr auto kCancelled = "Annulé";
inline constexpr auto kPending = "Instance";
} // namespace settlement_states

// What a receipt prints of the third party's balance around the settlement.
struct ReceiptBalances
{
    Money balance; // SOLDE: the third party's balance at the settlement's date
    Money before;  // SOLDE_ANT: before the settlement
    Money after;   // SOLDE_FIN: before less the settlement
};

class SettlementList : public documents::DocumentList
{
public:
    SettlementList(TDM& dm, UserInteraction& ui, const Clock& clock, int kind, documents::ListUser user);

    // "Paiement reçu": the focused settlement's state becomes "Ok", posted; the next commit of the
    // transaction makes it permanent. Nothing on an empty list.
    void markReceived();
    // The list in the order of the grouped statement (account, third party, date, number), or back
    // in its own order; reopens.
    void setGroupedOrder(bool grouped);

    // The balances of the focused settlement's third party at its moment. The customers' side as the
    // procedure SOLDE_CLIENT_REGLT gives them: the opening balance, the sales and the other customer
    // settlements entered up to the settlement's moment, less the settlement. The suppliers' side from
    // the supplier's balance at the settlement's date, which counts the settlement.
    ReceiptBalances receiptBalances();
    // The focused settlement's third party's balance at its date (customers from the fiscal year's
    // start, suppliers from their balance).
    Money balanceAtDate();

protected:
    void prepareNewDocument(data::Dataset& header) override;

private:
    QString m_ownOrder;
};

} // namespace vorta::treasury
