#pragma once
// The invoices of third parties attached to an entry document (FACT_DD_JOINTE, the data module's
// FACT_DD_JOINT on the current ENTET_ENTREES header): their rules (the header stored before the first
// one, the total with tax, the supplier's account), the adding, posting and deleting of the screen
// TFACT_DD_JOINT, and the header's charge totals written from their sums per kind.
#include "core/common/user_interaction.h"

#include <QStringList>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}

namespace vorta::purchases {

namespace attached_texts {
inline constexpr auto kAddAnother = "Ajouter une autre facture?";
inline constexpr auto kUpdateTotals = "Mettre à jour les totaux droits et charges dossier importation?";
inline constexpr auto kConfirmDelete = "Confirmer la suppression";
inline constexpr auto kImportFileTitle = "Edition factures jointes dossier importation";
inline constexpr auto kLocalPurchaseTitle = "Edition factures jointes achat local";
} // namespace attached_texts

// The kinds of attached invoice, in the order their totals are written.
QStringList attachedInvoiceKinds(); // "D.D.", "TRANSPORT", "TRANSIT", "AUTRES"

// The rules of the data module's FACT_DD_JOINT; once per data module (with the purchase rules).
void installAttachedInvoiceRules(TDM& dm);

class AttachedInvoices
{
public:
    AttachedInvoices(TDM& dm, UserInteraction& ui);

    data::Dataset& invoices() const;
    // The invoices of the current header, opened; close() closes them.
    void open();
    void close();

    // "Ajouter": the invoice being edited posted first; false when that failed (the database's
    // refusal is the only word) or nothing could be appended.
    bool add();
    // "Valider": the invoice being edited or inserted posted.
    void post();
    // "Annuler" and Escape: its changes given up.
    void cancelEdit();
    // "Supprimer": the current invoice after "Confirmer la suppression"; false when nothing went.
    bool remove();
    // Leaving "Nature charge": a new invoice is posted, another appended when the user asks for one
    // (true: a new one was appended); a changed one is posted.
    bool kindLeft();
    // "Fermer" of a screen that may change the totals: asks, and on Yes writes them.
    void closing();
    // The header's HT, TVA and TTC columns of each kind set from the posted invoices' sums; a kind
    // without invoice keeps what was typed. The header is left in edit, saved or given up with the
    // document.
    void writeHeaderTotals();

private:
    TDM& m_dm;
    UserInteraction& m_ui;
};

} // namespace vorta::purchases
