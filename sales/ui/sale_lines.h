#pragma once
// What the line grid of the sales entry screen does around a line, without the grid itself: filling a
// line from the article picked in the list of articles for sale (prices by the customer's catalogue,
// the cession cost or the article's margins) or, in a company keeping stock by entry reference, from
// the row of one entry reference picked in the per-reference list (its batch, the batch's cost and
// the list's price), the checks made when the user leaves a column, and the totals the grid's keys
// show. The line's own amounts come from the line rules of the data module.
//
// Works on the current line of `SORTIES` (being edited or inserted) and the current header of
// `ENTET_SORTIES`. QtCore only.
#include "core/common/user_interaction.h"
#include "core/money/money.h"

#include <QString>
#include <optional>

namespace vorta {
class TDM;
class TDM_REF_ENTREE;
} // namespace vorta
namespace vorta::rules {
class StockGuard;
}

namespace vorta::sales::ui {

// One price level of an article: the margin rate, the margin or the price (TAUX_M1, MARGE1, PRIX_V1
// for retail; TAUX_M2, MARGE2, PRIX_V2 for wholesale). Empty or 0 counts as not set.
struct PriceLevel
{
    std::optional<Money> rate, margin, price;
};

// The unit price before discount of a sales line: the cost on a cession invoice; else the customer's
// catalogue price when there is one; else, on the level of the document (wholesale or retail), the
// cost raised by the margin rate and rounded to cents half away from zero, or the cost plus the
// margin, or the level's price (0 when none is set).
Money saleLinePrice(bool cession, Money cost, std::optional<Money> catalogue, bool wholesale,
                    const PriceLevel& retail, const PriceLevel& wholesaleLevel);

// The same for a line picked in the per-reference list, whose row carries its own price `listPrice`
// (the price of the stock list): a wholesale document without catalogue price takes the list price
// (the wholesale margins are not applied to a batch); then an article with an expiry date
// (`expiring`: PEREMPTION 1) takes the list price in place of whatever was found, except on a cession
// invoice, which stays at cost.
Money entryReferenceLinePrice(bool cession, Money cost, std::optional<Money> catalogue, bool wholesale,
                              const PriceLevel& retail, Money listPrice, bool expiring);

// The line's discount from its rate (REMISE = price x rate / 100, cents half away from zero) and the
// rate from the discount (discount x 100 / price, cents half away; 0 for a price of 0).
Money discountFromRate(Money priceBeforeDiscount, Money ratePercent);
Money rateFromDiscount(Money priceBeforeDiscount, Money discount);

// The row of the list of articles for sale (`PRODUIT_A_VENDRE`) the user picked.
struct PickedArticle
{
    qint64 article = 0;
    QString reference;
    double stock = 0; // an empty stock cell reads as 0
    // A row of the per-reference list: the entry reference drawn on (an empty cell reads as empty
    // text) and the row's price. Unset for the plain list.
    std::optional<QString> refEntree;
    Money listPrice;
    // A row that carries the cost of what it picks (a lot: its entries' cost); unset, the cost is
    // read for the document's depot and date.
    std::optional<Money> cost;
};

// Texts of the line grid.
namespace line_texts {
inline constexpr auto kAlreadyOnDocument = "Produit existe sur liste des ventes";
inline constexpr auto kNegativeQuantity = "Quantité négative";
inline constexpr auto kBelowMinimum = "Prix de vente est inférieur au prix minimum...!";
inline constexpr auto kArticleRequired = "Choix d'un produit est obligatoire";
inline constexpr auto kShortStock = "Quantité insuffisante en stock";
inline constexpr auto kBelowCost = "Attention prix de vente est inferieur au prix d'achat";
inline constexpr auto kDeleteLine = "Confirmer la suppression";
inline constexpr auto kCustomerRequired = "Champs client obligatoire...!";
} // namespace line_texts

class SaleLines
{
public:
    // `kind`: the list's kind; `guard`: the stock guard of the line rules (null: no stock test);
    // `refModule`: the entry-reference data module, whose GET_COUT_REF_ENTREE costs a batch (null: a
    // row of the per-reference list is costed at 0).
    SaleLines(TDM& dm, UserInteraction& ui, int kind, rules::StockGuard* guard,
              TDM_REF_ENTREE* refModule = nullptr);

    // Closing the article picker: fills the line being edited or inserted from the row picked
    // (article, unit, family, VAT rate, accounts, other tax, volume, weights, packs, stock, cost and
    // price). A new line of a stock-managed article whose listed stock is negative is refused with
    // "Quantité négative" (not on a credit note or a return) and keeps no article. A row of the
    // per-reference list also gives the line its REF_ENTREE, the batch's cost in the document's depot
    // at its date, and the price by entryReferenceLinePrice. False when refused or when no line is
    // being edited.
    bool fillFromPick(const PickedArticle& picked);

    // The user left column `field` of the line being edited: the checks and computations of that
    // column. Returns the column the focus is sent to (empty: the focus goes where the user moved).
    QString columnLeft(const QString& field);
    // The user entered column `field`: the unit column of a line without article is refused.
    QString columnEntered(const QString& field);

    // Enter in the VAT column and Space in an amount column: posts the line being edited through the
    // line rules - the stock guard included, whatever key was used - and shows the header's totals
    // (and, with `stampDuty`, the stamp duty of the document's payment mode). A refused line stays in
    // edit with the rule's message shown; false then. `backToEdit` puts a posted line in edit again.
    bool postAndShowTotals(bool stampDuty, bool backToEdit);

    // The price right (rights row 42): without it the price columns are read-only.
    static QStringList priceColumns();

    // A lot sale sets a quantity its lot refuses back to 0, so that the line no longer stands over
    // the lot; the other sales keep the quantity typed, for the user to correct it.
    void clearRefusedQuantity(bool on) { m_clearRefused = on; }

private:
    bool stockAccepts();
    void showTotals(bool stampDuty);

    TDM& m_dm;
    UserInteraction& m_ui;
    int m_kind;
    rules::StockGuard* m_guard;
    TDM_REF_ENTREE* m_refModule;
    bool m_clearRefused = false;
};

} // namespace vorta::sales::ui
