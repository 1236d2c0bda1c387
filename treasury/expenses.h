#pragma once
// Expenses (`DEPENSES`) and receipts (`RECETTES`): money paid out of or received into a treasury
// account that is no settlement of a third party, each of a family (`FAMILLES_CHARGES`,
// `FAMILLES_RECETTES`) carrying its accounting account. Both are families of the documents' machinery
// without kinds or lines:
// - an expense is added locked, "Ok" and unnumbered; its first "Valider" numbers it in its series
//   under the series lock and commits it; its voucher is signed by the cashier, or by the finance
//   manager when it is paid by cheque, and its cheque prints from the row;
// - a receipt is numbered as it is added (stored with its number and committed at once, so that two
//   workstations never draw one number and the number of a given-up receipt is drawn again); it cannot
//   be validated without its treasury account.
// The data module's rules on the expense rows (a new row's defaults, the family's account, the amount
// paid) hold whoever writes them.
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/money/money.h"
#include "documents/check_result.h"
#include "documents/document_life.h"
#include "documents/document_list.h"
#include "documents/document_save.h"
#include "documents/printing/print_run.h"
#include "treasury/cheque.h"

#include <functional>
#include <memory>

namespace vorta::treasury {

namespace expense_texts {
inline constexpr auto kAccountRequired = "Compte obligatoire";
inline constexpr auto kCashier = "Le Caissier";
inline constexpr auto kFinanceManager = "Le D.F.C.";
} // namespace expense_texts

// Rights rows of the screens.
inline constexpr int kReceiptFamiliesScreen = 30; // "Familles de recettes"
inline constexpr int kReceiptsScreen = 31;        // "Recettes"
inline constexpr int kExpenseFamiliesScreen = 32; // "Familles dépenses"
inline constexpr int kExpensesScreen = 33;        // "Dépenses"

// The amount paid of an expense: before tax, plus VAT and stamp duty, less the discount.
Money expenseAmount(Money beforeTax, Money vat, Money stampDuty, Money discount);

// A new expense row carries the user who made it, is a crossed cheque, counts as booked for its
// charge and its payment and is no investment; choosing its family copies the family's account; any
// of its four amounts changed sets the amount paid (an amount paid typed by hand stays until then).
// A new receipt row carries its user.
void installExpenseRules(TDM& dm, std::function<QString()> userName);

const documents::DocumentSchema& expenseSchema();
const documents::DocumentSchema& receiptSchema();

class ExpenseList : public documents::DocumentList
{
public:
    ExpenseList(TDM& dm, UserInteraction& ui, const Clock& clock, documents::ListUser user);

    // The statement's order (by account, family and date) or the list's own; reopens the list.
    void setStatementOrder(bool statement);

protected:
    void prepareNewDocument(data::Dataset& header) override;

private:
    QString m_ownOrder;
};

class ReceiptList : public documents::DocumentList
{
public:
    ReceiptList(TDM& dm, UserInteraction& ui, const Clock& clock, documents::ListUser user);

protected:
    void prepareNewDocument(data::Dataset& header) override;
};

enum class TreasuryRow { Expense, Receipt };

// The entry of one expense or receipt, from the moment its screen opens on the row the list appended
// (`isNew`) or put in edit: the date's check, "Valider" and "Annuler".
class TreasuryRowEntry
{
public:
    TreasuryRowEntry(TDM& dm, UserInteraction& ui, TreasuryRow row, bool isNew);
    ~TreasuryRowEntry();

    data::Dataset& row() const;
    bool isNew() const { return m_stay.isNew(); }

    // Leaving the date (and, on an expense, the invoice date): the date outside the fiscal year is
    // refused with "Date hors exercice", the focus going back to the date.
    documents::CheckResult dateLeft();
    // "Valider": a receipt without its account is refused ("Compte obligatoire", back to the account);
    // then, as one save, an unnumbered row numbered, posted and committed. A refusal naming no box: the
    // save failed, said why.
    documents::CheckResult validate();
    // "Annuler": a new row leaves nothing, a change goes back to what was stored.
    void cancel();

private:
    class Save;

    TDM& m_dm;
    UserInteraction& m_ui;
    TreasuryRow m_row;
    const documents::DocumentSchema& m_schema;
    documents::EntryStay m_stay;
};

// The voucher of the current expense ("BON_DEPENSE") or receipt ("BON_RECETTE"): the row with the
// names of its account (NOM_CPTE), family (FAMILLE) and, for an expense, supplier (DENOMINATION); the
// company; LETTRE, the amount in words, and for an expense `signataire`.
documents::DocumentPrint expenseVoucherPrint(TDM& dm, const QString& archiveFolder);
documents::DocumentPrint receiptVoucherPrint(TDM& dm, const QString& archiveFolder);
// The cheque of the current expense: its amount, payee, date and crossing.
Cheque expenseCheque(TDM& dm);

} // namespace vorta::treasury
