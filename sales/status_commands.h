#pragma once
// The status commands of the sales list's popup: "Classée" files or unfiles the focused document,
// "Règlée" marks it paid or unpaid, and "Régler les factures en éspèce" ("Régler les B.L. en éspèce"
// in the delivery-note list) settles in cash every listed document that carries a stamp duty, with one
// customer settlement (REGL_TIERS, TYPE_REGT 1) per document linked by ID_ENTET_PIECE.
//
// Works on the current list of the data module's `ENTET_SORTIES`, through its header rules; each
// command is committed at once (commit retaining of TR_VORTA), the cash settlement all or nothing.
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "sales/sales_login.h"

#include <optional>

namespace vorta {
class TDM;
}

namespace vorta::sales {

namespace status_texts {
inline constexpr auto kSettlementFailed = "Règlement impossible : %1\nAucune pièce n'a été réglée.";
} // namespace status_texts

class SalesStatusCommands
{
public:
    SalesStatusCommands(TDM& dm, UserInteraction& ui, const Clock& clock, SalesLogin login);

    // "Classée" (Classe1Click): CLASSE := 1 when it was 0 or empty, else 0, and VEROUILLE := the new
    // CLASSE (filing closes the document, unfiling reopens it). False when the list is empty.
    bool toggleFiled();
    // "Règlée" (Rgle1Click): REGLEE := 1 when it was 0 or empty, else 0; no settlement is written or
    // removed. False when the list is empty.
    bool togglePaid();
    // "Régler les factures en éspèce" (Rglerlesfacturesenspce1Click): for each listed document with a
    // stamp duty, in list order, ENCAISSE := TOTAL_FACTURE, REGLEE := 1, and its customer settlement
    // written with a new number (NUM_RGLT of kind 1): the one already linked to it, whatever its date,
    // or a new one. Documents without stamp duty are left alone. Ends on the first document. Returns
    // how many documents were settled; on a failure nothing stays, the reason is said and the result
    // is empty.
    std::optional<int> settleInCash();

private:
    void writeSettlement(const QVariant& existing);

    TDM& m_dm;
    UserInteraction& m_ui;
    const Clock& m_clock;
    SalesLogin m_login;
};

} // namespace vorta::sales
