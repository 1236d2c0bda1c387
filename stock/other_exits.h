#pragma once
// Other exits (ENTETE_SORTIES of kind 10 with no customer and a kind of other exit): the logic of
// the list TLISTE_AUTRES_SORTIES and of the entry screen TEDITION_AUTRES_SORTIES. The lines are
// exit lines (SORTIES) valued at cost and pass the sales line rules and their stock guard.
//
// A new other exit is numbered and stored when it is created (the next number of kind 10, pick-up
// notes included), so that no two workstations draw one number; "Annuler" deletes it again.
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/money/money.h"
#include "documents/check_result.h"
#include "documents/document_list.h"
#include "documents/document_save.h"
#include "stock/other_movement_common.h"

#include <QDate>
#include <QString>
#include <optional>

namespace vorta {
class TDM;
class TDM_REF_ENTREE;
} // namespace vorta
namespace vorta::rules {
class StockGuard;
}

namespace vorta::stock {

// The unit price of a picked line (P_U_A_REM). A cession prices at the line's cost; otherwise the
// customer's catalogue price when it has the article; otherwise the price set of the article (the
// second when REFACTION is not 0, else the first): a margin rate that is set (0 included) raises the
// cost by that percent, rounded to cents; else a margin amount that is set is added to the cost; else
// the set's sale price.
struct PriceSet
{
    std::optional<Money> rate, margin, price;
};
Money pickedLinePrice(Money cost, bool cession, std::optional<Money> cataloguePrice, const PriceSet& set);

class OtherExitList : public documents::DocumentList
{
public:
    OtherExitList(TDM& dm, UserInteraction& ui, const Clock& clock, documents::ListUser user);

protected:
    void openForEntry(bool adding) override;
    void prepareNewDocument(data::Dataset& header) override;
};

class OtherExitEntry : public OtherMovementEntry
{
public:
    // `inserted`: the document was created by "Ajouter". `refModule` serves a company costed by
    // entry reference (null: weighted average always).
    OtherExitEntry(TDM& dm, UserInteraction& ui, const Clock& clock, bool inserted,
                   rules::StockGuard* stockGuard, TDM_REF_ENTREE* refModule);
    ~OtherExitEntry() override;

    // The list the lines pick from in the company's mode.
    data::Dataset& pickList() const;

    // ---- header
    documents::CheckResult dateExit();  // "Date hors exercice" for another year than the settings row's
    documents::CheckResult depotExit(); // "Dépôt obligatoire"
    // Number, date and kind required, in that order; then the pick list reopened on the depot, date
    // and document.
    documents::CheckResult headerCheck();

    // The pick list reopened on the header's depot, date and document.
    void reopenPickList();

    // ---- lines
    // The header check; then the last line made current, or a first line appended to a document
    // without lines.
    documents::CheckResult gridEnter();
    // A line without article dropped, another one posted (false with the refusal said).
    bool gridExit();
    // Enter in the last cell, after "Ajouter une nouvelle ligne?": the line being edited posted; on Yes
    // the pick list reopened (not for a credit note) and a new line appended. False when the line was
    // refused (nothing appended).
    bool lineDone(bool another);
    // Fills the line being edited from a row of the pick list: its reference (or designation when
    // `byDesignation`), its entry reference (entry-reference mode) and its stock. False when the pick
    // is refused (negative stock, or an article already on the document by designation).
    bool fillFromPick(const QString& refOrDesignation, const QString& refEntree, double stock,
                      bool byDesignation);
    // The quantity of the line being edited asked of the stock guard; refused: "Quantité
    // insuffisante en stock" and the quantity put back (0 for a new line, the stored quantity for a
    // stored one).
    documents::CheckResult quantityExit();
    // Enter in the barcode box: the article of that code on a new line of 1, or one more on its line.
    void scanBarcode(const QString& code) override;

private:
    // "Valider": locked, stored, every line given the header's kind, date and kind of other exit and
    // posted again through the stock guard, committed. False (nothing committed) when a line is refused.
    class Save;

    const Clock& m_clock;
    rules::StockGuard* m_guard;
    TDM_REF_ENTREE* m_refModule;
};

namespace exit_texts {
inline constexpr auto kNumberRequired = "N° facture obligatoire";
inline constexpr auto kDateRequired = "Date facture obligatoire";
inline constexpr auto kKindRequired = "Nature autres sorties client obligatoire";
inline constexpr auto kAlreadyOnDocument = "Produit existe sur liste des ventes";
inline constexpr auto kNegativeStock = "Quantité négative";
inline constexpr auto kShortStock = "Quantité insuffisante en stock";
} // namespace exit_texts

} // namespace vorta::stock
