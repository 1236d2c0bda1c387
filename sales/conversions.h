#pragma once
// The conversions of the sales list's popup: "Transferer en factures" groups the selected delivery
// notes of one customer into one new invoice, "Transferer en avoir" and "Transferer en retour" copy
// the focused document into a new credit note (kind 5) or customer return (kind 7).
//
// The new rows are written by the documents writer (documents/document_writer.h) straight into
// ENTETE_SORTIES and SORTIES: no field rule and no stock guard runs on them (the notes already took the
// stock out and added to the receivable, and a credit note is edited afterwards through its own list),
// but the number, moment and totals follow the sales' rules. Each conversion is all or nothing: it runs
// in the writer's one savepoint of TR_VORTA and is committed once at its end, so a failure half-way
// leaves no invoice, no copied line and no note marked as invoiced.
//
// Works on the current list of the data module's `ENTET_SORTIES` (the list screen's documents).
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "sales/sales_login.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace vorta {
class TDM;
}
namespace vorta::rules {
class StockGuard;
}

namespace vorta::sales {

namespace conversion_texts {
inline constexpr auto kEmptyList = "Liste vide";
inline constexpr auto kInvoiced = "Fin opération de transfert des bons d'interventions en facture";
inline constexpr auto kCopied = "Fin transfert";
inline constexpr auto kNoRights = "Vous n'avez pas les autorisatins nécessaires";
inline constexpr auto kNothingToInvoice =
    "Aucun bon à transférer : les bons sélectionnés sont d'un autre client que le bon en cours ou "
    "déjà facturés.";
inline constexpr auto kSkippedInvoiced = "Bons déjà facturés, non repris : %1";
inline constexpr auto kFailed = "Transfert impossible : %1\nRien n'a été enregistré.";
} // namespace conversion_texts

// How a list's "Transferer en factures" makes its invoice of delivery notes. The sales list and the
// lot sales list share every step and differ by these.
struct NotesMerge
{
    // The invoice's date: as a save dates a new invoice (today when the company's DATE_FACT is 1, else
    // the last invoice's date), or the latest date of the list's own kind (today without one).
    enum class Dating { AsASave, LatestOfTheList };
    Dating dating = Dating::AsASave;
    int numberWidth = 5; // the invoice's number left-padded with "0"; 0: as drawn
    // The notes taken are the focused note's customer's by its name, or by its key.
    bool customerByKey = false;
    // A focused note that an invoice holds already makes nothing, whatever else is selected.
    bool focusedMustBeFree = false;
    // The invoice and its lines carry the receivable, the notes and their lines only take the stock
    // out (they give the receivable up). Otherwise the notes keep both and the invoice carries none.
    bool invoiceCarriesReceivable = false;
    // Lines of one article, lot and price before discount become one invoice line with their
    // quantities and amounts summed; otherwise every line is copied.
    bool sumEqualLines = false;
    // The invoice's totals from its own lines per VAT rate, its payment mode the focused note's with
    // its stamp duty; otherwise the notes' summed totals and the last note's payment mode.
    bool totalsFromLines = false;
    // The observations name every selected note (those not taken too); otherwise the notes taken.
    bool nameEverySelected = false;
    // Only the closing message is said, whatever was made (a failure excepted); otherwise "Liste vide"
    // and the notes left out are said too.
    bool onlyClosingMessage = false;
};

// The sales list's: its invoice carries neither stock nor receivable, the notes keep both.
const NotesMerge& salesListMerge();

class SalesConversions
{
public:
    SalesConversions(TDM& dm, UserInteraction& ui, const Clock& clock, SalesLogin login);

    // "Transferer en factures" (ransfererenfactures1Click) over the delivery-note list. `selectedRows`
    // are the selected rows of the list (any order). The notes taken are the selected ones whose
    // customer name is the focused note's and that no stored invoice holds yet; their lines are
    // copied in display order, each note is marked as invoiced (FACTURE, ID_FACTURE, through the
    // header rules) and the invoice gets their summed totals, the last note's payment mode and the
    // notes' references as observations; it is stored unpaid (REGLEE 0). The invoice is dated today
    // (company switch DATE_FACT = 1) or on the last invoice's date, numbered per kind or per depot of
    // the focused note as a save numbers it. Says "Liste vide" without a selection, nothing for an empty
    // list. Returns the new invoice's ID_ENT_SORT, or nothing when none was made (a failure is said in
    // French).
    // `how`: the list's differences (see NotesMerge); the defaults above are the sales list's. A note
    // line that did not take stock out and now does is asked of `guard` (the line rules' guard) with
    // its note's other lines; a refusal makes nothing.
    std::optional<qint64> deliveryNotesToInvoice(const QList<int>& selectedRows,
                                                 const NotesMerge& how = salesListMerge(),
                                                 rules::StockGuard* guard = nullptr);

    // "Transferer en avoir" (kind 5, ransfertenavoir1Click) and "Transferer en retour" (kind 7,
    // ransfererenretour1Click): a copy of the focused document with every column but its key (date,
    // customer, amounts, flags) and of its lines but their designation, of the new kind, numbered in
    // the kind's series as the procedure returns it (no leading zeros). `mayAdd`: the user's AJOUTER
    // on the credit notes' rights row (18); without it says "Vous n'avez pas les autorisatins
    // nécessaires". Returns the new document's ID_ENT_SORT.
    std::optional<qint64> copyAs(int kind, bool mayAdd);

private:
    TDM& m_dm;
    UserInteraction& m_ui;
    const Clock& m_clock;
    SalesLogin m_login;
};

} // namespace vorta::sales
