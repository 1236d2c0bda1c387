#pragma once
// How a sales document is paid, as its entry screen `TEDIT_VENTE` keeps it: the collected amount
// (`ENCAISSE`), "Réglée" (`REGLEE`) and "Règlement" keep the document's one customer payment row of
// `REGL_TIERS` (TYPE_REGT 1, linked by ID_ENTET_PIECE) in step with the header, through the data
// module's `REGLT_TIERS` opened on the fiscal year; the payment-mode box sets the stamp duty.
//
// Works on the current row of `ENTET_SORTIES`, being edited by the entry screen. The payment row the
// collected amount and "Réglée" write (through documents::SettlementWriter) is part of the document's
// pending work in the session's transaction: it goes with the document's save or with its cancelling.
// "Règlement" accepted without a form is a payment received at the counter: it is committed on its
// own, in a transaction of its own, and stays whatever becomes of the document being typed. So does a
// settlement the treasury's form saves for a stored document being changed whose payment row the
// session holds no change of: `REGLT_TIERS` runs on a transaction of its own from "Règlement" until
// the form closes.
#include "core/commands/rights.h"
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/money/money.h"
#include "documents/check_result.h"
#include "documents/own_transaction.h"
#include "documents/settlement_writer.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}

namespace vorta::sales {

namespace settlement_screens {
inline constexpr int PaymentModes = 2;         // "Modes de règlement"
inline constexpr int CustomerSettlements = 26; // "Règlements Clients"
} // namespace settlement_screens

namespace settlement_texts {
inline constexpr auto kModeWithoutAccount = "Mode de règlement n'a pas un compte de trésortie associe...";
inline constexpr auto kModeNotListed = "Mode de reglement ne figure pas sur la liste des règlements";
inline constexpr auto kModeWithoutAccountShort = "Aucun compte tésorerie associe a ce mode de reglement";
inline constexpr auto kAccountMissing = "le compte tésorerie associe a ce mode de reglement n'existe pas";
inline constexpr auto kSettleWhole = "Régler la totalité de la facture?";
inline constexpr auto kCancelSettlement = "Annuler le reglement?";
inline constexpr auto kModeRequired = "Mode règlement obligatoire";
inline constexpr auto kAccountRequired = "Compte obligatoire";
inline constexpr auto kPartyRequired = "Tier obligatoire";
inline constexpr auto kAmountRequired = "Montant obligatoire";
} // namespace settlement_texts

// The amount of the payment row "Règlement" prepares: the document's net amount, taken back (negative)
// on a credit note (5) or a customer return (7).
Money settlementAmount(int kind, Money totalFacture);

class EntrySettlement
{
public:
    // `rights`: the logged-in user's rights per screen number (the data module's ROLES when empty).
    // `chooseAccount`: the treasury accounts list over `COMPTES`, shown when the payment mode names
    // no account; it leaves `COMPTES` on the account the user ended on. `userName`: who writes the
    // payment rows (UTILISATEUR).
    EntrySettlement(TDM& dm, UserInteraction& ui, const Clock& clock, RightsLookup rights = {},
                    std::function<void()> chooseAccount = {}, QString userName = {});
    ~EntrySettlement();
    EntrySettlement(const EntrySettlement&) = delete;
    EntrySettlement& operator=(const EntrySettlement&) = delete;

    // Leaving the collected amount (ENCAISSEExit). Empty: the document's payment row goes. Otherwise
    // the row is written (created or updated) with the amount and a new settlement number.
    // `customerShown`: the name the customer box shows, for the row's label.
    void collectedAmountExit(const QString& customerShown);

    // "Réglée" ticked or unticked (`ticked`: the state the user gave the box, which it keeps
    // whatever happens). Ticked: the payment mode and its account are checked, then on Yes the
    // whole net amount is collected and written to the payment row. Unticked: nothing is collected
    // any more, and on Yes the payment row goes.
    void settledClicked(bool ticked, const QString& customerShown);

    // "Règlement" up to the settlement form: the rights of customer settlements (adding and
    // changing), a new document numbered by `numberDocument` (the save's numbering step, which
    // throws with its reason), then REGLT_TIERS on the document's payment row, in edit mode or
    // appended for the document's net amount (taken back on a credit note or a return). False,
    // said why, when the user may not; the form follows a true answer.
    // `byForm`: the treasury's settlement form follows, on a stored document the entry is changing (not
    // one it added). The row is then prepared on a transaction of its own when the document is stored
    // and its payment row has no change pending in the session (the form's save commits the settlement
    // only), and in the session otherwise (its save commits the document's pending edits with it), until
    // settlementClosed.
    bool prepareSettlement(int kind, const QString& customerShown,
                           const std::function<void()>& numberDocument, bool byForm = false);
    // What the settlement form's "Valider" does for a document when no form is given: the row's
    // account, party and amount are required (false, said why, the row left being edited); the row,
    // with its party's name and timestamp, is written and committed in a transaction of its own, so
    // that none of the document's pending edits are published with it; its amount becomes the
    // document's collected amount, left pending with the document. The settlement of a document not
    // stored yet, and a row the collected amount or "Réglée" wrote since the document was last saved,
    // are the document's pending work: they are written in the session with the rest of it and
    // committed by the document's save.
    bool acceptSettlement();
    // After the settlement form stored the row: its amount is the document's collected amount, left
    // pending with the document.
    void settlementStored();
    // The form prepared for is closed: `REGLT_TIERS` is back on the session's transaction, whatever its
    // own still held uncommitted given up.
    void settlementClosed();
    // The form's settlement is kept apart from the document: the document's "Annuler" gives its own
    // edits back and leaves the settlement committed.
    bool settlementKeptApart() const { return m_apart != nullptr; }

    // The payment-mode box as it is entered (REGLEMENTEnter): the modes are opened.
    void paymentModeEnter();
    // Leaving the payment-mode box (REGLEMENTExit): a mode is required ("Mode règlement
    // obligatoire", refused); the stamp duty of TOTAL_TTC when the mode bears it and TOTAL_TTC is not
    // 0, else none.
    documents::CheckResult paymentModeExit();
    // "+" in the payment-mode box: false, said why, without the OUVRIR right of the payment modes;
    // otherwise the accounts and modes are open for their editor.
    bool mayEditPaymentModes();

    // The key of the document's payment row in the fiscal year, null when there is none.
    QVariant paymentRow();

private:
    data::Dataset& header() const;
    // REGLT_TIERS reopened on customer payments of the fiscal year, on the document's row when
    // there is one; true when found.
    bool openOnPaymentRow();
    // The treasury account of the document's payment mode (NULL when it names none); empty when the
    // mode is not listed.
    std::optional<QVariant> modeAccountRow();
    QVariant modeAccount();
    QString label(const QString& customerShown) const;
    // The document's payment row of `amount`.
    documents::SettlementRow documentRow(Money amount, const QString& customerShown) const;
    // Writes the document's payment row in the session (a new one when `existing` is null) with `amount`
    // and a new number; `account`, when not null, is its account.
    void writeRow(const QVariant& existing, Money amount, const QString& customerShown, bool withLabel,
                  const QVariant& account);
    // The accepted row written and committed in a transaction of its own; false, nothing written,
    // when the row is the document's pending work.
    bool storeApart(const QVariant& existing, const documents::SettlementRow& row, bool renumber);
    void removePaymentRow();
    Rights rightsOf(int screen) const;

    TDM& m_dm;
    UserInteraction& m_ui;
    const Clock& m_clock;
    RightsLookup m_rights;
    std::function<void()> m_chooseAccount;
    QString m_userName;
    std::unique_ptr<documents::OwnTransaction> m_apart;
};

} // namespace vorta::sales
