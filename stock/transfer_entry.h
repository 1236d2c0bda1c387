#pragma once
// What the transfer entry screen (TEDIT_TRANSFERT) does without its window: the checks of the
// header's boxes and of the way into the lines, the article picked from the product list of the
// company's costing mode, the stock guard run when a quantity is left (TRANSFERT_STOCK_OK),
// "Produits", "Infos", "Valider", "Annuler" and the lock written when the screen closes.
//
// Works on the current row of the data module's ENTET_TRANSFERT and its lines in LIGNES_TRANSFERT,
// with the transfer rules installed. The list has stored the header (a new one unnumbered, locked)
// and put it in edit before the screen opens.
#include "core/common/user_interaction.h"
#include "core/money/money.h"
#include "core/stock/stock_procedures.h"
#include "documents/check_result.h"
#include "documents/document_life.h"
#include "documents/document_save.h"

#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace vorta {
class TDM;
class TDM_REF_ENTREE;
} // namespace vorta
namespace vorta::data {
class Dataset;
}

namespace vorta::stock {

namespace transfer_texts {
inline constexpr auto kDateRequired = "Date Bon obligatoire";
inline constexpr auto kSameDepots = "Dépôt de depart est le meme que dépôt destination";
inline constexpr auto kNumberRequired = "N° Bon obligatoire";
inline constexpr auto kSourceRequired = "Dépôt départ obligatoire";
inline constexpr auto kDestinationRequired = "Dépôt destination obligatoire";
inline constexpr auto kNegativeQuantity = "Quantité négative";
inline constexpr auto kDepotsRequired = "Champs Dépôt obligatoire...!";
inline constexpr auto kEmptyLines = "Bon de transfert sans lignes";
inline constexpr auto kNumberTaken = "Le N° Bon %1 est déjà celui d'un autre transfert.";
} // namespace transfer_texts

// A row the weighted-average "Produits" offers: an article in stock in the source depot.
struct OfferedProduct
{
    qint64 article = 0;
    QString reference, designation;
    double stock = 0;
    Money priceHt, priceTtc;
};

// "Valider": the lines take the header's date and depots, every line is asked of the stock again
// (when the goods leave the source depot), the header takes its totals, a number while it has none,
// and its lock, and everything is committed; any refusal undoes the whole save.
class TransferSave : public documents::DocumentSave
{
public:
    TransferSave(TDM& dm, UserInteraction& ui);

protected:
    std::vector<Step> steps(int kind, bool inserted) override;
    QString emptyLinesMessage() const override;
    std::optional<db::DatabaseError> explainRefusedNumber(const db::DatabaseError& error,
                                                          const QString& number) override;

private:
    void writeHeaderIntoLines();
    void recheckStock();
};

class TransferEntry
{
public:
    // `dmRef`: the entry-reference module (null: the company is always read as average-cost).
    // `isNew`: the list appended the transfer for this stay.
    TransferEntry(TDM& dm, TDM_REF_ENTREE* dmRef, UserInteraction& ui, bool isNew);

    bool isNew() const { return m_new; }
    // DOSSIERS.TAUX_IFU, read afresh.
    StockMode mode() const;
    data::Dataset& header() const;
    data::Dataset& lines() const;
    // The product list of the mode (PRODUIT_A_TRANSFERER of TDM, or of TDM_REF_ENTREE).
    data::Dataset& productList() const;

    // ---- header boxes, checked once left; a refusal says its message
    documents::CheckResult dateLeft();
    documents::CheckResult destinationLeft();
    // Entering the lines: number, date and both depots required (in that order), the product list
    // opened for the source depot and date, then the last line made current or a new line started.
    documents::CheckResult linesEntered();

    // ---- the lines
    // The article of product-list row `listRow` into the current line (being edited or inserted;
    // nothing otherwise): its designation, unit, family, unit weight and volume, the row's stock and
    // the source depot's cost at the header's date (in entry-reference mode the row's entry reference
    // and its cost). A new line of a batch in negative stock is refused with "Quantité négative".
    void pickArticle(int listRow);
    // The quantity was left: the stock guard of the source depot. A refusal says "Quantité
    // insuffisante en stock" (after the guard's own message for a later negative balance), sets the
    // quantity to 0 and returns false; an accepted line is posted.
    bool quantityLeft();

    // ---- commands
    // "Produits": both depots required (a refusal says its message); the rows to offer (weighted-average
    // mode) or the batch list opened (entry-reference mode, returned). The caller shows the multi-pick.
    struct ProductsOffer
    {
        std::vector<OfferedProduct> rows;
        data::Dataset* batches = nullptr;
    };
    std::variant<documents::CheckResult, ProductsOffer> products();
    // "Infos": the header posted (its totals recomputed) and put back in edit.
    void infos();
    // "Valider"; true when committed.
    bool valider();
    // "Annuler": a new transfer is removed with its lines, a change is undone.
    void annuler();
    // The screen closes (any button): a transfer still stored is locked and committed.
    void closing();

private:
    double rowStock(int listRow) const;

    TDM& m_dm;
    TDM_REF_ENTREE* m_dmRef;
    UserInteraction& m_ui;
    bool m_new;
    QVariant m_id;
    documents::EntryStay m_stay;
};

} // namespace vorta::stock
