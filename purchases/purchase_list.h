#pragma once
// The logic of the purchase list TLISTE_ACHATS (kind 2 purchases, kind 4 credit notes): a new
// document's values, "Transferer en avoir", "Organiser les numéros" and the status toggles of the
// grid's menu. Period, filters, add / modify / delete and the lock column are DocumentList's.
#include "documents/document_list.h"

namespace vorta::purchases {

class PurchaseList : public documents::DocumentList
{
public:
    PurchaseList(TDM& dm, UserInteraction& ui, const Clock& clock, int kind, documents::ListUser user);

    // "Transferer en avoir": a credit note with the focused purchase's header and lines (its
    // NUM_FACT the next number of the credit-note series), committed; "Fin transfert". False, saying
    // nothing, without a focused document.
    bool transferToCreditNote();
    // "Organiser les numéros": the reception numbers of the listed documents left-padded with "0"
    // to five characters, committed.
    void organiseNumbers();
    // "Facturé" / "N'est pas facturé", "Régler la facture" and "Régler Transport" on the focused
    // document, committed at once.
    void setInvoiced(bool invoiced);
    void toggleSettled();
    void toggleTransportSettled();

protected:
    void openForEntry(bool adding) override;
    void prepareNewDocument(data::Dataset& header) override;

private:
    void toggle(const char* column);
};

// NUM_DOS as "Organiser les numéros" writes it: "0" before it until five characters.
QString organisedNumber(const QString& number);

namespace list_texts {
inline constexpr auto kTransferDone = "Fin transfert";
}

} // namespace vorta::purchases
