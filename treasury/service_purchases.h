#pragma once
// Purchases of services (maintenance, fees, rents, any service bill): headers of the entry documents
// without lines, `ENTETE_ENTREES` of kind 5, carrying the supplier, the invoice, the expense family and
// the accounts of the service, the amounts, stamp duty, discount and other taxes, the payment mode and
// the VAT-recovery period. They never touch stock. The list (TLISTE_ACHAT_PRESTATIONS) adds them
// locked, dated like the latest service purchase, and changes, deletes and locks them as every list
// does; the entry (TEDIT_ACHAT_PRESTATION) follows the amounts and the stamp duty of the payment mode,
// and "Valider" numbers the receipt in the kind's series under the series lock and commits it.
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "documents/check_result.h"
#include "documents/document_kind.h"
#include "documents/document_life.h"
#include "documents/document_list.h"
#include "documents/printing/print_run.h"

namespace vorta {
class TDM;
}

namespace vorta::treasury {

inline constexpr int kServicePurchase = 5;        // NATURE_ENTREE of a purchase of services
inline constexpr int kServicePurchaseScreen = 11; // the rights row of local purchases opens the list

namespace service_purchase_texts {
inline constexpr auto kPaymentModeRequired = "Mode de règlement obligatoire";
}

const documents::DocumentSchema& servicePurchaseSchema();
// The one kind: its menu item "Services et prestations", its list's title, its reference datasets.
const documents::DocumentKind& servicePurchaseKind();

class ServicePurchaseList : public documents::DocumentList
{
public:
    ServicePurchaseList(TDM& dm, UserInteraction& ui, const Clock& clock, documents::ListUser user);

protected:
    void openForEntry(bool adding) override;
    // Locked, without stock, adding to the supplier's debt, on the current supplier and depot, dated
    // like the latest service purchase (today for the first).
    void prepareNewDocument(data::Dataset& header) override;
};

// The entry's logic on the header the list appended (flagged as a new document) or put in edit.
class ServicePurchaseEntry
{
public:
    ServicePurchaseEntry(TDM& dm, UserInteraction& ui);

    data::Dataset& header() const;
    bool isNew() const;

    // "Date facture" left: the due date takes the invoice date.
    void invoiceDateLeft();
    // "H.T." or "T.V.A." changed: T.T.C. is their sum (the header's rules follow with the other
    // taxes, the stamp duty and the total).
    void amountsChanged();
    // "Règlement" left: a mode is required; the stamp duty is the mode's, of H.T. + T.V.A., or none.
    documents::CheckResult paymentModeLeft();

    // "Valider": the receipt numbered while it is "0", the supplier's name copied, stored and
    // committed as one save. False, the reason said, when the save failed; the header stays in edit.
    bool validate();
    // "Annuler": a new purchase leaves nothing, a change goes back to what was stored.
    void cancel();

private:
    TDM& m_dm;
    UserInteraction& m_ui;
    documents::EntryStay m_stay;
};

// "Le bon de reception": the layout "service_fait" of the current purchase, with its supplier, its
// family and the company.
documents::DocumentPrint serviceReceiptPrint(TDM& dm, const QString& archiveFolder);

} // namespace vorta::treasury
