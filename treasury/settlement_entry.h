#pragma once
// The settlement entry's logic (`TEDIT_REGLT_TIERS`): one row of `REGL_TIERS` through the data
// module's `REGLT_TIERS`, positioned by its opener (the settlement list, or a document screen
// settling the document it edits): the boxes' checks, "Valider" with its numbering and the third
// party's balances before and after, "Annuler", and the open-invoice picker that sets invoices paid.
//
// Opened from the settlement list, everything runs in the company database's default transaction.
// "Valider" commits it (keeping its context); "Annuler" rolls it back (keeping its context). Opened on a
// stored document being changed (DocumentSettlement::storedDocument) whose settlement the session
// holds no change of, `REGLT_TIERS` runs on a transaction
// of its own while the entry lives (documents::OwnTransaction): "Valider" commits the settlement only,
// its balances read there, and the document's pending edits are neither published with it nor given up
// by its "Annuler". A settlement the document's own pending edits wrote, or that of a document not
// stored yet, stays in the session with the document, as from the list.
#include "core/commands/rights.h"
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/money/money.h"
#include "documents/check_result.h"
#include "documents/document_save.h"
#include "treasury/settlement_schema.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}
namespace vorta::db {
class Transaction;
}
namespace vorta::documents {
class OwnTransaction;
}

namespace vorta::treasury {

namespace settlement_texts {
inline constexpr auto kAccountRequired = "Compte obligatoire";
inline constexpr auto kPartyRequired = "Tier obligatoire";
inline constexpr auto kAmountRequired = "Montant obligatoire";
inline constexpr auto kChequeCounted = "Ce chèque est déja comptabilisé...!";
inline constexpr auto kMarkPaid = "Mettre les factures selectionées comme factures réglées?";
} // namespace settlement_texts

// Who opened the entry.
enum class SettlementOrigin {
    List,     // the settlement list ("Ajouter", "Modifier")
    Document, // a document screen's "Règlement"
};

// How the entry is opened on the row `REGLT_TIERS` is on.
struct SettlementOpening
{
    int kind = settlement_kinds::CustomerPayment;
    SettlementOrigin origin = SettlementOrigin::List;
    bool isNew = false;       // the list appended the row: it is numbered and balanced at "Valider"
    bool chequeShown = false; // "Imprimer Chèque" and "Chèque barré" shown (the list's supplier side)
};

// A settlement the list adds: of `kind`, dated `today`, unnumbered (0), no advance, locked and "Ok".
void fillNewSettlement(data::Dataset& row, int kind, const QDate& today);

// What a document screen knows of the settlement of the document it edits.
struct DocumentSettlement
{
    int kind = settlement_kinds::CustomerPayment; // 1 for a sales document, 0 for a purchase
    QVariant document;                            // the document's key, ID_ENTET_PIECE of its row
    QVariant party;                               // the customer or supplier
    QDate date;                                   // the document's date
    Money amount;                                 // already negated for a credit note or a return
    QString label;                                // cut to 64 characters
    QVariant paymentMode; // the document's ID_REGLEMENT: the row takes the mode's treasury account
    QString state;        // ETAT of a new row; empty leaves it empty
    // A stored document its entry is changing (not one the entry added): its settlement may be kept
    // apart from the document's pending edits.
    bool storedDocument = false;
};

// The supplier payment of the purchase on `header` (ENTET_ENTREES): its amount negated for a credit
// note, "REGL FOURN. <supplier as shown> FACTURE N° <invoice>", the document's date and payment mode.
DocumentSettlement purchaseSettlement(const data::Dataset& header, const QString& supplierShown);

class SettlementEntry
{
public:
    // `rights`: the logged-in user's rights per screen number (the data module's ROLES when empty).
    SettlementEntry(TDM& dm, UserInteraction& ui, const Clock& clock, RightsLookup rights = {});
    ~SettlementEntry();
    SettlementEntry(const SettlementEntry&) = delete;
    SettlementEntry& operator=(const SettlementEntry&) = delete;

    data::Dataset& rows() const;

    // What an opener does before showing the entry: `CLIENTS` on the side of `kind`, `COMPTES`, and
    // `REGLT_TIERS` reopened on the kind over the period.
    void openFor(int kind, const QDate& from, const QDate& to);
    // The settlement list's "Ajouter": a new row of `kind` dated today, unnumbered (0), uncrossed,
    // locked and "Ok". `REGLT_TIERS` must be open.
    void appendNew(int kind);
    // A document screen's side: needs both AJOUTER and MODIFIER of the kind's rights row (false, said
    // why, otherwise); keeps the settlement apart from the document when it may (see above; while this
    // object lives); opens the datasets on the fiscal year; edits the row already settling the
    // document, or appends one numbered in its kind (in the session) and filled from `d`.
    bool prepareForDocument(const DocumentSettlement& d);
    // The settlement runs on a transaction of its own, apart from the document's pending edits.
    bool keptApart() const { return m_apart != nullptr; }

    // Leaving the third party's boxes: the balance to show (customer side: the customer's balance
    // over the fiscal year up to the settlement's date less, for a mixed third party, its supplier
    // balance; supplier side the other way round). None, after "Tier obligatoire", without a party.
    std::optional<Money> partyLeft(int kind);
    // Leaving the date: refused, after "Date hors exercice", outside the fiscal year.
    documents::CheckResult dateLeft();
    // Leaving the cheque number: warns when the third party has another settlement with that cheque
    // number (the entry goes on).
    void chequeLeft();

    // "Valider": account, third party and amount required in that order (refused on that box, said
    // why, nothing written); then, as one save (documents::DocumentSave: a failure rolls all of it
    // back, says why and is refused on no box: the entry stays as the user left it), the row is stamped,
    // numbered when new and unnumbered, posted, given its balances before and after, posted again and
    // committed.
    documents::CheckResult validate(const SettlementOpening& opening);
    // "Annuler": the row's pending change is given up; a row opened by the list is rolled back
    // with the transaction (keeping its context).
    void cancel(const SettlementOpening& opening);

    // "Factures", first press: the open invoices of the row's third party on the kind's side
    // (customer: earlier years' invoices and the sales documents counted in the receivable; supplier:
    // earlier years' invoices, local purchases and the invoices attached to import files), opened.
    data::Dataset& openInvoices(int kind);
    // The sum of the picker's rows `rows`.
    Money invoicesTotal(int kind, const QList<int>& rows) const;
    // Second press: the picked total becomes the amount; when it is not zero and the user says so,
    // each picked invoice is set paid. The picker is closed.
    void invoicesPicked(int kind, const QList<int>& rows);

    // The balance of a third party at `date` as the entry stores it: customer side from the start of
    // the fiscal year, supplier side from the supplier balance.
    Money balanceOf(int kind, const QVariant& party, const QDate& date);

private:
    class SettlementSave : public documents::DocumentSave
    {
    public:
        SettlementSave(SettlementEntry& entry, const SettlementOpening& opening);

    protected:
        std::vector<Step> steps(int kind, bool inserted) override;
        QString emptyLinesMessage() const override { return {}; }

    private:
        SettlementEntry& m_entry;
        const SettlementOpening& m_opening;
    };

    data::Dataset& invoices(int kind) const;
    QDate rowDate() const;
    // The transaction the row is written and its balances read in.
    db::Transaction& tr() const;
    void keepApartFrom(const DocumentSettlement& d);
    Rights rightsOf(int screen) const;

    TDM& m_dm;
    UserInteraction& m_ui;
    const Clock& m_clock;
    RightsLookup m_rights;
    std::unique_ptr<documents::OwnTransaction> m_apart;
};

} // namespace vorta::treasury
