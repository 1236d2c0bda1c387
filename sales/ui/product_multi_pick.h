#pragma once
// What the product multi-pick (TLISTE_PRODUITS) does without its window: the list of articles the
// caller offers, with the quantity and price the user types on each row, and "Ajouter à la facture",
// which appends one line per chosen article to the caller's document - the lines of a sales document
// (SORTIES), of a stock transfer (LIGNES_TRANSFERT) or of a local purchase (ENTREES), as the tag says.
// In a company keeping stock by entry reference the sale and transfer pick whole batches from the
// per-reference list instead: the user selects rows, each row becomes a line for its whole stock.
//
// The lines go into the caller's datasets through their own rules (the sales line rules and their
// stock guard for a sale), posted and left for the caller's save to commit. QtCore only.
#include "core/common/user_interaction.h"
#include "core/money/money.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}

namespace vorta::sales::ui {

// One row of the in-memory list (LISTE_PRODUITS_DISPONIBLE).
struct ProductPickRow
{
    qint64 article = 0;             // ID_ARTICLE
    QString reference;              // REF
    QString designation;            // DESIGNATION
    double stock = 0;               // STOCK offered by the caller
    std::optional<double> quantity; // QTE typed by the user
    Money unitPrice;                // PRIX_HT
    Money value;                    // VALEUR_HT = PRIX_HT x QTE
    Money unitPriceWithTax;         // PRIX_TTC: PRIX_HT with the article's VAT when its rate is known
    Money valueWithTax;             // VALEUR_TTC = PRIX_TTC x QTE
    std::optional<Money> vatRate;   // the article's TAUX_TVA: PRIX_TTC follows PRIX_HT by it
};

namespace pick_texts {
inline constexpr auto kMoreThanStock = "Quantité plus que stock";
}

class ProductMultiPick
{
public:
    // Who opened the list: which lines "Ajouter à la facture" appends.
    enum Tag { Nothing = 0, SaleLines = 1, TransferLines = 2, PurchaseLines = 3 };

    // `batches`: the per-reference list the sale or the transfer picks from in a company keeping
    // stock by entry reference (its parameters ID_MAGAZIN and D are the depot and date the batches
    // are costed at); null in the plain mode, where the rows come from fill() / addRow().
    ProductMultiPick(TDM& dm, UserInteraction& ui, int tag, data::Dataset* batches = nullptr);

    int tag() const { return m_tag; }
    bool byBatch() const { return m_batches != nullptr; }
    data::Dataset* batches() const { return m_batches; }

    // Every row of the caller's list of articles for sale (ID_ARTICLE, REF, DESIGNATION, STOCK,
    // PRIX_HT), without quantity; for a sale, at the price a line of the current sales header takes
    // (the cession cost, the customer's catalogue, the article's retail level) rather than the list's.
    void fill(data::Dataset& articlesForSale);
    // Every article at its last purchase price (DERNIER_P_ACHAT), and that price with the article's
    // VAT rate (TAUX_TVA) as the purchase line rules add it.
    void fillWithLastPurchasePrices();
    void addRow(const ProductPickRow& row);
    const std::vector<ProductPickRow>& rows() const { return m_rows; }

    // The user typed a quantity (empty: cleared). Except for a purchase, a quantity above the offered
    // stock of a stock-managed article is refused with "Quantité plus que stock" and the row keeps
    // what it had; false then. Otherwise the row's values follow.
    bool setQuantity(int row, std::optional<double> quantity);
    void setUnitPrice(int row, Money price);
    void setUnitPriceWithTax(int row, Money price);

    // The footers: the sums of VALEUR_HT and VALEUR_TTC, and in the per-reference grid the sum of
    // TOTAL over the rows selected.
    Money totalValue() const;
    Money totalValueWithTax() const;
    Money selectedBatchesTotal(const QList<int>& batchRows) const;

    // "Ajouter à la facture": appends a line for each row with a quantity other than 0 (plain mode)
    // or each selected row of the per-reference list (`selectedBatchRows`, taken in list order).
    // A sale or a transfer skips, without a word, an article its document already has. A line its
    // rules refuse (the stock guard of a sale) is dropped with the rule's message and stops the
    // command there; the lines appended before it stay. Returns the number of lines appended and
    // whether every chosen row was dealt with.
    struct Outcome
    {
        int appended = 0;
        bool complete = true;
    };
    Outcome AjouterClick(const QList<int>& selectedBatchRows = {});

private:
    void recompute(ProductPickRow& row) const;
    bool appendSaleLine(const ProductPickRow& row);
    bool appendSaleBatch(int batchRow);
    bool appendTransferLine(qint64 article, double quantity, double stock,
                            const std::optional<QString>& batch);
    bool appendPurchaseLine(const ProductPickRow& row);
    bool postLine(data::Dataset& lines);

    TDM& m_dm;
    UserInteraction& m_ui;
    int m_tag;
    data::Dataset* m_batches;
    std::vector<ProductPickRow> m_rows;
    int m_appended = 0; // lines appended by the running AjouterClick
};

} // namespace vorta::sales::ui
