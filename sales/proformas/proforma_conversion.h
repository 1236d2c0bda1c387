#pragma once
// "Transfert en B.L." of the proforma list: one new delivery note (sales kind 2) made from the
// focused proforma, without a screen. The note takes the latest delivery-note date (today when there
// is none), a number of the delivery notes' series as a save draws it, the company's default depot,
// the proforma's customer, payment mode, lines and totals (its discount already deducted: the note's
// REMISE is 0), each line costed at the depot's weighted average at the note's date, and the
// customer's balance before and after it. The proforma itself is not changed.
//
// The note is all or nothing: it is written in one savepoint of TR_VORTA and committed once at its
// end. Its lines take their goods out of the depot, so they pass the stock guard like the lines of
// any delivery note: a proforma asking more than the stock holds is refused with the article named,
// and nothing is written.
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "documents/document_login.h"

#include <QVariant>
#include <optional>

namespace vorta {
class TDM;
}
namespace vorta::rules {
class StockGuard;
}

namespace vorta::sales {

// Said, and nothing written, when the company's sales depot (ID_DEFALUT_DEPOT) is not chosen.
inline constexpr auto kNoSalesDepot =
    "Le dépôt de vente n'est pas choisi : le B.L. ne saurait de quel dépôt sortir la marchandise.\n"
    "Choisissez le « Dépôt de vente » dans « Paramètres », puis refaites le transfert en B.L.\n"
    "Rien n'a été enregistré.";

class ProformaConversion
{
public:
    // `guard`: the stock guard of the sales lines (null: the lines are not tested).
    ProformaConversion(TDM& dm, UserInteraction& ui, const Clock& clock, documents::DocumentLogin login,
                       rules::StockGuard* guard);

    // The current proforma of `ENTET_PROFORMA` into a delivery note; returns its ID_ENT_SORT. Says
    // "Fin opération de transfert des bons d'interventions en facture" when it is committed, "Liste
    // vide" on an empty list, kNoSalesDepot without a sales depot, and why it failed otherwise
    // ("Transfert impossible : ...").
    std::optional<qint64> toDeliveryNote();

private:
    TDM& m_dm;
    UserInteraction& m_ui;
    const Clock& m_clock;
    documents::DocumentLogin m_login;
    rules::StockGuard* m_guard;
};

} // namespace vorta::sales
