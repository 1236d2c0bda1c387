#pragma once
// "Valider" of the sales entry screen: sums the lines into the header with VAT, other taxes and stamp
// duty, stamps the date and time, locks the document, gives a new document its number, settles a
// counter sale, stores the customer's balance before and after the document and commits (commit
// retaining of TR_VORTA), all or nothing.
//
// Works on the current row of the data module's `ENTET_SORTIES` and its lines in `SORTIES`, with the
// sales header and line rules installed. The frame of the save (savepoint, rollback, what the user
// typed put back, numbering) is DocumentSave's; the sales steps are here.
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/money/money.h"
#include "documents/document_save.h"
#include "sales/sales_login.h"

#include <QString>
#include <optional>

namespace vorta {
class TDM;
}
namespace vorta::rules {
class StockGuard;
}

namespace vorta::sales {

// The texts of the save.
inline constexpr auto kEmptyLines = "Liste des sorties vides";
inline constexpr auto kCounterSaleParty = "VENTES AU COMPTOIRE";

class SaveSalesDocument : public documents::DocumentSave
{
public:
    // `stockGuard`: the guard the line rules use (null: lines are not tested, as the rules then do).
    // `schema`: the sales documents' schema as the list saving them numbers them (null: salesSchema()).
    SaveSalesDocument(TDM& dm, UserInteraction& ui, const Clock& clock, SalesLogin login,
                      rules::StockGuard* stockGuard, const documents::DocumentSchema* schema = nullptr);

    // Saves the current document of kind `kind` (the list's kind); `inserted` for a document added
    // by "Ajouter". A pending line is posted first (through its rules). Without lines says "Liste
    // des sorties vides" and writes nothing. Any failure (a line the stock can no longer supply, a
    // number that cannot be drawn, a refused post, a database error) undoes everything the save did,
    // leaves the document as it was being edited (header in edit mode with what the user typed) and
    // says why in French. True when the document is committed; the header list is then reloaded on it.
    bool save(int kind, bool inserted);

    // The header totals step (also run when the line grid loses the focus): TOTAL_HT_AVANT_REMISE,
    // TOTAL_HT, AUTRES_TAXES, TOTAL_TVA and TOTAL_TTC from the stored lines (no VAT under
    // franchise), the stamp duty of TOTAL_TTC when the payment mode bears it (0 otherwise or when
    // TOTAL_TTC + AUTRES_TAXES is 0), TOTAL_FACTURE = TOTAL_TTC + AUTRES_TAXES + TIMBRE - REMISE.
    // The header must be in edit or insert mode.
    void headerTotals();

    // The numbering step: a new number for the current header, drawn in the series of its kind or of
    // its kind and depot (company switch NUM_FACT_MAGAZIN), left-padded to the schema's width (five
    // digits for the sales documents), and, when numbering per depot, the next number of every depot
    // in `TDM::num_fact_magazin`. Only while NUM_PIECE is "00000"; with another switch value the number
    // stays "00000". Throws data::ValidationError with the French reason ("Numérotation impossible...")
    // and leaves NUM_PIECE as it was; the series stays locked until the transaction ends, so the number
    // is stored and committed in that same transaction.
    using DocumentSave::numberDocument;

    // The line being edited settled (documents::postOrDropLine): dropped without an article, posted
    // otherwise; a line of a kind that brings stock back is posted with its rules quiet, its stock
    // untested.
    void postOrDropLine(int kind);

protected:
    std::vector<Step> steps(int kind, bool inserted) override;
    QString emptyLinesMessage() const override;
    void postPendingLine() override;
    void numberedInDepot(int kind) override;
    std::optional<db::DatabaseError> explainRefusedNumber(const db::DatabaseError& error,
                                                          const QString& number) override;
    void saveFailed() override;
    void saved() override;

private:
    void recheckStock(int kind);
    void counterSaleSettlement();
    Money settledAmount();
    void storeBalances(bool inserted);

    const Clock& m_clock;
    SalesLogin m_login;
    rules::StockGuard* m_guard;
};

// Asks `guard` again for the stored lines of the sales document `document` dated `date` that take
// stock out (a line without depot takes `headerDepot`), all at once as they are about to be committed,
// after holding their stock until the transaction ends (guard.holdStock). Throws
// data::ValidationError "Quantité insuffisante en stock : <REF> <DESIGNATION>" for the first line
// refused, after saying the guard's own message through `ui`; writes nothing but the hold.
void recheckStoredLines(TDM& dm, rules::StockGuard& guard, UserInteraction& ui, const QVariant& document,
                        const QDate& date, const QVariant& headerDepot);

} // namespace vorta::sales
