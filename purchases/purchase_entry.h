#pragma once
// The logic of the purchase entry screen TEDIT_ACHAT on the shared datasets (the header of
// ENTET_ENTREES being added or changed, its ENTREES lines): the header checks with their messages,
// the supplier's register check, the lines grid's entering and leaving with the document's totals,
// the three ways of spreading the header's charges, the credit-note stock guard, the re-costing of
// later exits, "Valider" (numbered under the series lock, committed) and "Annuler".
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "documents/check_result.h"
#include "documents/document_life.h"

#include <memory>

namespace vorta {
class TDM;
}
namespace vorta::sales {
class RegisterPortal;
}

namespace vorta::purchases {

class PurchaseEntry
{
public:
    // `portal` null: an installation without portal settings, every supplier accepted.
    PurchaseEntry(TDM& dm, UserInteraction& ui, const Clock& clock, sales::RegisterPortal* portal,
                  bool inserted);
    ~PurchaseEntry();

    bool inserted() const { return m_inserted; }
    int kind() const;

    // ---- header checks on leaving a box
    documents::CheckResult supplierExit();
    documents::CheckResult invoiceNumberExit();
    documents::CheckResult invoiceDateExit();
    documents::CheckResult depotExit();
    void paymentModeEnter();
    documents::CheckResult paymentModeExit();
    // The supplier's register check; true when accepted (also by "Continuer quand meme ?").
    bool supplierRegisterAccepted();

    // ---- lines
    // Supplier, invoice number, date and depot required in that order; then the last line made
    // current, or a first line appended.
    documents::CheckResult gridEnter();
    // Leaving the quantity of a credit-note line: the stock guard; refused with its message.
    documents::CheckResult quantityExit();
    // Rule A: the line being edited posted (dropped without article), charges spread over every
    // line when the header has a destination, the totals from the lines.
    void gridExit();
    // Leaving "H.T.": the line posted and the totals set; answered No (addLine false), rule B.
    void lineDone(bool addLine);
    // Rule C, "Répart. charges".
    void spreadCharges();
    // "Recalculer PAMP".
    void recost();
    // "Règlement", before the settlement opens: the line being typed posted (dropped without article)
    // and the header stored as it stands, so that the supplier's balances the payment records count
    // this purchase. False when the line is refused (said why); nothing is stored then.
    bool readyForSettlement();

    // ---- "Transport"
    // Before the transport dialog shows: an empty or zero transported quantity becomes the lines'
    // total quantity; one already there stays.
    void transportOpened();
    // Leaving the dialog's destination: the destination's unit price, unless a price is typed.
    void destinationLeft();

    // ---- the document
    bool save();
    // The same save as one part of a larger write the caller commits or rolls back (a purchase written
    // with its resale): the line being typed posted, the totals, the number of the kind, the supplier's
    // name and the lock, in the caller's transaction; nothing committed, nothing said. Throws the first
    // failure (no supplier, no line: their messages as data::ValidationError).
    void saveWithin();
    void cancel();

private:
    class Save;
    void writeTotalsFromLines();
    void spreadOverAllLines(bool transportFromQuantity, const QVariant& divisor);
    bool postLine();
    void proposeRecoveryPeriod();

    TDM& m_dm;
    UserInteraction& m_ui;
    const Clock& m_clock;
    sales::RegisterPortal* m_portal;
    bool m_inserted;
    std::unique_ptr<Save> m_save;
    documents::EntryStay m_stay;
};

namespace purchase_texts {
inline constexpr auto kSupplierRequired = "Nom fournisseur obligatoire";
inline constexpr auto kInvoiceExists = "N° facture existe pour ce  fournisseur";
inline constexpr auto kInvoiceRequired = "N° facture obligatoire";
inline constexpr auto kDateRequired = "Date facture obligatoire";
inline constexpr auto kOutsideYear = documents::kOutsideFiscalYear;
inline constexpr auto kDepotRequired = "Dépôt obligatoire";
inline constexpr auto kPaymentRequired = "Mode de règlement obligatoire";
inline constexpr auto kNoLines = "Liste des articles vide";
inline constexpr auto kSpreadDone = "Repartition des charges avec succès";
inline constexpr auto kCreditShort = "Quantité insuffisante en stock pour créer un avoir fournisseur";
inline constexpr auto kNoRight = "Vous n'avez pas les autorisatins nécessaires";
} // namespace purchase_texts

} // namespace vorta::purchases
