#pragma once
// Fund transfers (`VIR_FONDS`): an amount moved from the treasury account credited to the account
// debited, as a family of the documents' machinery without kinds or lines. The list (TLISTE_VIR_FONDS)
// adds transfers locked and dated today, changes an unlocked one (dated today again, as a change
// books it), deletes and locks them as every list does; the entry (TEDIT_VIR_FONDS) checks its boxes
// and "Valider" numbers the transfer in its series under the series lock and commits it.
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "documents/check_result.h"
#include "documents/document_list.h"
#include "documents/document_save.h"
#include "documents/printing/print_run.h"

namespace vorta::treasury {

namespace fund_transfer_texts {
inline constexpr auto kDateRequired = "CHAMPS DATE OBLIGATOIRE";
inline constexpr auto kCreditRequired = "COMPTE A CREDITER OBLIGATOIRE";
inline constexpr auto kDebitRequired = "COMPTE A DEBITER OBLIGATOIRE";
inline constexpr auto kSameAccount = "COMPTE A DEBITER DOIT ETRE <> DU COMPTE A CREDITER";
inline constexpr auto kLabelRequired = "CHAMPS LIBELLE OBLIGATOIRE";
inline constexpr auto kAmountRequired = "CHAMPS MONTANT OBLIGATOIRE";
// "Imprimer l'état" on a period without transfers (%1, %2: the period's first and last day).
inline constexpr auto kNothingToPrint = "Rien à imprimer : aucun virement de fonds du %1 au %2.";
} // namespace fund_transfer_texts

inline constexpr int kFundTransferScreen = 35; // rights row of "Virement de fonds"

const documents::DocumentSchema& fundTransferSchema();

class FundTransferList : public documents::DocumentList
{
public:
    FundTransferList(TDM& dm, UserInteraction& ui, const Clock& clock, documents::ListUser user);

protected:
    void prepareNewDocument(data::Dataset& header) override;
    void prepareChange(data::Dataset& header, const QVariant& id) override;
};

class FundTransferEntry
{
public:
    FundTransferEntry(TDM& dm, UserInteraction& ui);

    data::Dataset& row() const;

    // The checks of leaving each box, each saying what is wrong and naming the box to go back to.
    documents::CheckResult dateLeft();
    documents::CheckResult creditLeft();
    // The debit account is required and differs from the credit account (both messages when both are
    // empty).
    documents::CheckResult debitLeft();
    documents::CheckResult labelLeft();
    documents::CheckResult amountLeft();

    // "Valider": every check again, in the boxes' order (a transfer from an account to itself is never
    // stored, whichever boxes the user left); then, as one save, the transfer numbered while it is
    // unnumbered, posted and committed. A refusal naming no box: the save failed, said why.
    documents::CheckResult validate();
    // "Annuler": the pending change given up and the transaction rolled back (keeping its context).
    void cancel();

private:
    class Save : public documents::DocumentSave
    {
    public:
        Save(TDM& dm, UserInteraction& ui);

    protected:
        std::vector<Step> steps(int kind, bool inserted) override;
        QString emptyLinesMessage() const override { return {}; }
    };

    documents::CheckResult refuse(const char* message, documents::EntryField box);

    TDM& m_dm;
    UserInteraction& m_ui;
};

// The transfer voucher "VIR_FONDS" of the current transfer: the row with the credited and debited
// accounts' names (COMPTE_CREDIT, COMPTE_DEBIT), the company and LETTRE, the amount in words.
documents::DocumentPrint fundTransferPrint(TDM& dm, const QString& archiveFolder);

} // namespace vorta::treasury
