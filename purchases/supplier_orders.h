#pragma once
// Supplier orders (ENTET_BC_F with its lines BC_F): what a buyer sends a supplier before a delivery.
// They move no stock and no balance. One family of the document layer with one kind and one number
// series for the company database (NUM_BC_F), numbers written plainly; the date's year is the fiscal
// year (PARAMETRES.EXERCICE).
//
// An order is numbered and stored when "Ajouter" is clicked, under the series lock, and committed at
// once: a second workstation adding an order at the same moment waits for that commit and draws the
// next number. An order given up ("Annuler", or the screen closed otherwise) is removed again.
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/money/money.h"
#include "documents/breakdown_lines.h"
#include "documents/check_result.h"
#include "documents/document_life.h"
#include "documents/document_list.h"
#include "documents/document_schema.h"

#include <QString>
#include <optional>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}

namespace vorta::purchases {

namespace supplier_order_texts {
inline constexpr auto kListTitle = "Liste  des bons de commandes fournisseurs";
inline constexpr auto kEntryTitle = "Edition Bon de commande fournisseur";
inline constexpr auto kNumberRequired = "N° Facture obligatoire";
inline constexpr auto kNumberRequiredForLines = "N° facture obligatoire";
inline constexpr auto kDateRequired = "Date facture obligatoire";
inline constexpr auto kSupplierRequired = "Nom fournisseur obligatoire";
inline constexpr auto kPaymentModeRequired = "Mode de règlement obligatoire";
} // namespace supplier_order_texts

// The rights row of the orders' screens.
inline constexpr int kSupplierOrderRights = 38;

const documents::DocumentSchema& supplierOrderSchema();

// ---- the arithmetic, as pure functions
// A line's amount before tax: quantity x unit price, four decimals.
Money supplierOrderLineAmount(double quantity, double unitPrice);
// A line's VAT: amount x rate / 100 rounded to cents, halves away from zero.
Money supplierOrderLineVat(Money amountBeforeTax, Money ratePercent);

// The VAT breakdown of one order's lines (TAUX, HT, TVA, TCC; parameter Entet), added to the data
// module on first use.
data::Dataset& PIED_BC_F(TDM& dm);
struct SupplierOrderTotals
{
    Money ht, tva, ttc;
};
// Sums of the open breakdown.
SupplierOrderTotals supplierOrderFooterSums(const data::Dataset& footer);

// Installs the field rules of `ENTET_BC_F` and `LIGNES_BC_F`: a new header's totals at 0, a new line
// from its header with quantity 1, the article's designation, unit, family, VAT rate and price, the
// line's amounts, the breakdown reopened after each line, and the stamp duty and order total after
// every change of a header total.
void installSupplierOrderRules(TDM& dm);

// The order list `TLISTE_BC_F`: every order of the company database, by date then number (the period
// boxes filter nothing; the filter row does), added numbered, changed and deleted while unlocked, the lock
// toggled by a double click on its column.
class SupplierOrderList : public documents::DocumentList
{
public:
    SupplierOrderList(TDM& dm, UserInteraction& ui, const Clock& clock, documents::ListUser user = {});

    // Double click: DocumentList::toggleLock, on the lock column only.
    void setPeriod(const QDate& from, const QDate& to) override;

protected:
    void openForEntry(bool adding) override;
    void prepareNewDocument(data::Dataset& header) override;
    void documentStarted(data::Dataset& header) override;
    void prepareChange(data::Dataset& header, const QVariant& id) override;
    void closeAfterEntry(bool added) override;
    void deleteWith(db::Transaction& tr, const QVariant& id) override;
    void deleteDeclined() override {}
};

// The logic of the entry screen `TEDIT_BC_F` on the current row of `ENTET_BC_F` and its lines.
class SupplierOrderEntry
{
public:
    SupplierOrderEntry(TDM& dm, UserInteraction& ui);

    bool isNew() const;

    // ---- header checks; the message is said
    documents::CheckResult numberCheck();
    documents::CheckResult dateCheck();
    documents::CheckResult supplierCheck();
    // Refused without a payment mode; otherwise the stamp duty of the totals.
    documents::CheckResult paymentModeCheck();

    // ---- lines
    // Refused while the number, the date or the supplier is missing (in that order); otherwise the
    // last line focused, or a first one appended.
    documents::CheckResult gridEnter();
    // The line being edited posted (when it has an article) and the breakdown's sums copied into
    // the header's totals.
    void lineDone();
    // Leaving the grid: a line without an article dropped, the totals copied.
    void gridExit();

    // "Valider": every check above again (the focus sent where one refuses), the pending line,
    // the totals from the lines, the lock, the post and the commit in one savepoint.
    documents::CheckResult validate();
    // "Annuler": a new order removed with its lines, a change undone.
    void cancel();

private:
    void stampDuty();

    TDM& m_dm;
    UserInteraction& m_ui;
    documents::EntryStay m_stay;
    documents::BreakdownLines m_lines;
};

} // namespace vorta::purchases
