#pragma once
// Extraction sheets (TYPE_PRODUCTION 3) and derived-product sheets (TYPE_PRODUCTION 7): one raw material
// taken from the materials depot (the header's ID_DEPART) is split into several products entering the
// products depot (ID_MAGAZIN), by the TAUX_EXTRACTION rows of the material and the norm
// (ID_TYPE_AUTRES_ENTREES). The header keeps the material in ID_DEVISES, the quantity consumed in
// TAUX_CHANGE and the other charges of the run in TOTAL_AUTRES_HT.
//
// - extraction: TAUX is the percentage of the material that becomes the product; every row but the last
//   is rounded by its code, the last takes what is left, so the outputs add up to the quantity consumed;
//   each output carries its packaging and its quantity of material at the material's average cost;
// - derived products: TAUX is the quantity of product per unit of material, every row rounded (nothing
//   need add up); the material's value is divided by the articles' volume keys (the material's VOLUME
//   the base, the product's VOLUME x QTE_RECETTE its weight), the last product taking the rest.
// The outputs are costed from the consumption by the procedure COUTS_PRODUITS_FICHE, the rule "Recalculer
// PAMP" applies again after a purchase dated before the sheet; the other charges are spread over the
// outputs by value in both.
//
// The sheet is stored like every production sheet: its ENTREES lines, one ENTETE_SORTIES of kind 4
// (ID_FP = the sheet) whose SORTIES hold the material and the packaging. The run works in the caller's
// transaction on the stored header and commits nothing; what it refuses leaves nothing behind.
#include "core/db/database.h"
#include "core/money/money.h"
#include "production/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vorta::production {

inline constexpr int kExtraction = 3;
inline constexpr int kDerivedProducts = 7;

// ARRONDI of a rate or packaging row: 1 none, 2 up when there is a fraction, 3 down to the whole part,
// 4 nearest with halves to the even neighbour; 5 ("Reste"), any other value or none rounds nothing.
Decimal roundedByRateCode(Decimal x, std::optional<int> code);

struct RateRow
{
    int product = 0;
    Decimal rate;                // TAUX
    std::optional<int> rounding; // ARRONDI
};

// The extraction's outputs of `quantity`: rate % of it, rounded by each row's code, the last row
// taking what the others left (whatever its code). No row: nothing.
std::vector<Decimal> extractionQuantities(Decimal quantity, const std::vector<RateRow>& rates);
// The derived products of `quantity`: rate x quantity, each rounded by its row's code.
std::vector<Decimal> derivedQuantities(Decimal quantity, const std::vector<RateRow>& rates);

// `total` spread over lines of these values, each share to cents (half away from zero) in proportion
// to its value, the last line taking what the others left so that the shares add up to `total`. All
// zero when the values add up to 0.
std::vector<Money> spreadByValue(Money total, const std::vector<Money>& values);

// The stored sheet as a run reads it.
struct ExtractionSheet
{
    qint64 id = 0; // ID_ENT_ENT
    QString number;
    QDate date;
    int variant = kExtraction;
    std::optional<int> materialsDepot; // ID_DEPART
    std::optional<int> productsDepot;  // ID_MAGAZIN
    std::optional<int> material;       // ID_DEVISES (-1: none yet)
    std::optional<int> norm;           // ID_TYPE_AUTRES_ENTREES
    Decimal quantity;                  // TAUX_CHANGE
    Money otherCharges;                // TOTAL_AUTRES_HT
    QString user;
    // Stock kept by entry lot (TAUX_IFU 2, a company switch the caller reads): the material and each
    // packaging article drawn on the depot's lots at the sheet's date, oldest first, one consumption
    // line per lot at its cost; lots that do not cover the need refuse the run with the production's
    // shortage message.
    bool entryLots = false;
};
// The stored header `sheet`; empty when there is none.
std::optional<ExtractionSheet> readExtractionSheet(db::Transaction& tr, qint64 sheet);

struct ExtractionOutput
{
    qint64 id = 0; // ID_ENTREE
    int product = 0;
    Decimal quantity;
    Money packaging; // DD: the packaging consumed for the line
    Money material;  // the line's share of the material
    Money ht;        // packaging + material
    Money others;    // AUTRES
    Money unitCost;  // COUT_ACHAT
};

enum class ExtractionOutcome {
    Written,    // outputs and consumption written
    NoStock,    // "Stock nulle pour cette matière première": nothing changed
    ShortStock, // "Quantité insuffisante en stock": nothing changed
};

struct ExtractionResult
{
    ExtractionOutcome outcome = ExtractionOutcome::Written;
    QString message;
    qint64 consumptionHeader = 0;
    std::vector<ExtractionOutput> outputs;
    Money materialValue; // the material line's HT
};

// The material's stock in the sheet's materials depot at its date, the sheet's own consumption left out.
Decimal materialStock(db::Transaction& tr, const ExtractionSheet& sheet);
// The material's average cost there (none: no cost).
std::optional<Money> materialCost(db::Transaction& tr, const ExtractionSheet& sheet);

class ExtractionRun
{
public:
    explicit ExtractionRun(db::Transaction& tr) : m_tr(&tr) {}

    // The generation (the quantity left): the outputs and the consumption rebuilt from the rates. A
    // quantity above the stock, or a line the depot cannot supply, is refused with its message and
    // leaves the stored sheet as it was.
    ExtractionResult generate(const ExtractionSheet& sheet);
    // The material changed: every output and consumption line of the sheet removed. Returns the
    // consumption documents left empty, oldest first.
    std::vector<qint64> clear(const ExtractionSheet& sheet);
    // The other charges spread over the stored outputs by their value, their costs following.
    // `justCosted`: the outputs were costed from the consumption as it stands just before (the
    // generation), so only their values are taken again; otherwise the whole costing runs after.
    void spreadOtherCharges(const ExtractionSheet& sheet, bool justCosted = false);
    // The outputs as typed by hand: refused with "Quantité produite plus que la quantité consommée" when
    // they add up to more than the quantity consumed (nothing changed); else the material line holds
    // their sum (created at the material's average cost when missing), and so does the header's
    // quantity. Empty when accepted.
    QString acceptTypedOutputs(const ExtractionSheet& sheet);
    // What the stored outputs add up to.
    Decimal produced(const ExtractionSheet& sheet);
    // "Valider": the consumption dated and placed as the sheet, the totals of both headers.
    void finish(const ExtractionSheet& sheet);

    // The sheet's consumption header; created (numbered as the sheet) when `create` and missing.
    std::optional<qint64> consumptionHeader(const ExtractionSheet& sheet, bool create);

private:
    // A new consumption header for the sheet, numbered as the sheet; its key.
    qint64 createConsumptionHeader(const ExtractionSheet& sheet);
    void writeOutputCosts(const ExtractionSheet& sheet);
    db::Transaction* m_tr;
};

// "Recalcul" of a stored sheet, which changes nothing: each output's quantity in the order entered,
// each followed by the quantities of the consumption lines of its product's packaging.
QStringList recalculQuantities(db::Transaction& tr, qint64 sheet);

namespace extraction_texts {
inline constexpr auto kNoStock = "Stock nulle pour cette matière première";
inline constexpr auto kShortStock = "Quantité insuffisante en stock";
inline constexpr auto kTooMuchProduced = "Quantité produite plus que la quantité consommée";
inline constexpr auto kStockLabel = "Quantité en stock : %1";
} // namespace extraction_texts

} // namespace vorta::production
