#pragma once
// The consumption of a production sheet: from the bill of materials of each product line, the raw
// materials and packaging it took out of the materials depot, valued at that depot's weighted average
// cost or, in a company costed by entry lot, lot by lot oldest first; and from that value plus the
// line's other charges, the product's unit cost.
//
// A sheet is an entry header ENTETE_ENTREES of kind 3 with its product lines ENTREES; its consumption
// is one exit header ENTETE_SORTIES of kind 4 (customer -1, ID_FP = the sheet's ID_ENT_ENT) whose lines
// SORTIES carry ID_LFP = the product line's ID_ENTREE. The generator works in the caller's transaction
// on the stored rows: the sheet's header and the product line must be stored (posted) before a run; the
// run writes the consumption header when there is none, writes or updates the product's consumption
// lines and the product line's cost columns, and commits nothing. The entry screen reads its datasets
// again afterwards; posting the product line there records the article's last purchase price, which
// the run leaves alone so that two sheets of one product never wait on its article row. Consumption lines
// move stock like every exit line (DESTOCKER 1, VIEW_MOUVEMENTS), so the stock status, the cards and the
// average costs see them once committed.
//
// Quantities are exact decimals (Decimal), amounts Money; nothing is computed in binary floating point.
#include "core/db/database.h"
#include "core/money/money.h"
#include "core/stock/stock_procedures.h"
#include "production/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace vorta::production {

// "Stock matière première insufisant...!": the first line of the shortage message.
QString shortMaterialsMessage();
// The whole shortage message: that line, an empty one, then each material short as the sheet names it
// (in a company keeping stock by entry lot, its designation), one a line.
QString shortageMessage(const QStringList& materials);

// The three runs of the generator.
enum class ConsumptionRun {
    AverageCost,   // transformation sheets, stock at the weighted average cost per depot
    EntryLots,     // transformation sheets, stock costed by entry lot (TAUX_IFU 2): oldest lots first
    BiscuitFactory // biscuit-factory sheets, whatever the costing
};
// The run of a sheet opened from the list variant `listVariant` (the sheet's TYPE_PRODUCTION: 1
// biscuit factory, 2 transformation) in a company of costing `mode`.
ConsumptionRun consumptionRunFor(int listVariant, stock::StockMode mode);

// The sheet as the entry screen holds it (ENTETE_ENTREES of kind 3, stored in the transaction), with
// the settings the run depends on.
struct ProductionSheet
{
    qint64 id = 0;          // ID_ENT_ENT
    QString number;         // NUM_FACT: the consumption's NUM_PIECE, and the product's lot "P.F." + number
    QDate date;             // DATE_FACT: the date of the consumption and of the stock and costs read
    int materialsDepot = 0; // the depot the materials leave (the consumption header's ID_MAGAZIN)
    ConsumptionRun run = ConsumptionRun::AverageCost;
    // Stock kept by entry lot (TAUX_IFU 2): whatever the run, every line names the lot it takes, the
    // biscuit-factory run drawing its quantities on the oldest lots first, and the product enters
    // under "P.F." + the sheet's number.
    bool entryLots = false;
    int productionType = 1; // DOSSIERS.TYPE_PRODUCTION: selects the biscuit-factory formulas (1 or 2)
    bool strict = false;    // PARAMETRES.PROD_STRICT = 1: the biscuit-factory run stops on a shortage
    QString user;           // the logged-in user, written into each consumption line
};

// One product line of the sheet (ENTREES, stored).
struct ProductLine
{
    qint64 id = 0;                           // ID_ENTREE
    std::optional<int> article;              // ID_ARTICLE: a run without one does nothing
    std::optional<int> norm;                 // ID_NORME: the norm whose bill is consumed
    std::optional<Decimal> quantity;         // QUANTITE (Q): a run does nothing unless it is above 0
    std::optional<int> batches;              // NBRE_PREPARATION (N): empty counts, and is stored, as 1
    std::optional<Decimal> perRecipe;        // QTE_RECETTE (R): empty or 0 counts, and is stored, as 1
    std::optional<Money> otherChargePerUnit; // AUTRE_TAXE_U
    Money otherCharges;                      // AUTRES_CHARGES, kept by the lot and biscuit runs
};

// A consumption line as the run left it in SORTIES.
struct ConsumptionLine
{
    qint64 id = 0;    // ID_SORTIE
    int material = 0; // ID_ARTICLE
    QString ref, designation;
    QString refEntree;             // the lot drawn on (lot run), empty otherwise
    std::optional<int> prodStrict; // the bill row's PROD_STRICT (empty in the biscuit run)
    Decimal needed;                // QUANTITE_NECESSAIRE
    Decimal waste;                 // DECHETS
    Decimal quantity;              // QUANTITE, rounded by the bill row's rounding mode
    Decimal stock;                 // STOCK: the material's (or the lot's) stock the run saw
    Money unitCost;                // CR_U = PRIX_UNITAIRE = P_U_A_REM
    Money ht;                      // HT = unit cost x quantity
};

// A compulsory material whose stock in the materials depot at the sheet's date does not cover the need.
struct Shortage
{
    int material = 0;
    QString ref, designation;
    Decimal need;  // waste included
    Decimal stock; // what the depot holds, the sheet's own consumption left out
};

enum class ConsumptionOutcome {
    NothingToDo, // no article, or no quantity above 0: nothing read, nothing written
    Written,     // the lines and the product's cost are written; "Valider" may be enabled
    Short,       // the stock check found shortages: no line written, "Valider" disabled
    Stopped,     // biscuit-factory run with PROD_STRICT 1: stopped at the first short material, the
                 // lines before it written, the product's cost not set
};

struct ConsumptionResult
{
    ConsumptionOutcome outcome = ConsumptionOutcome::NothingToDo;
    std::optional<qint64> consumptionHeader; // ID_ENT_SORT
    std::vector<ConsumptionLine> lines;      // the product line's consumption lines after the run
    std::vector<Shortage> shortages;
    // What the screen shows: shortMaterialsMessage(), then one line per short material ("REF /
    // DESIGNATION" in the average-cost run, the designation alone in the lot run); empty when written.
    QString message;
    Money consumed;     // sum of the lines' HT
    Money otherCharges; // AUTRES_CHARGES as stored
    Money unitCost;     // (other charges + consumed) / Q, to cents: the product line's unit cost
    QString productLot; // lot run: "P.F." + the sheet's number, stored as the product line's REF_ENTREE

    bool canValidate() const { return outcome == ConsumptionOutcome::Written; }
};

// Progress of a run, for the screen's progress bar: `done` of `total` bill rows.
using ConsumptionProgress = std::function<void(int done, int total)>;

// What one call of the generator keeps of a material it read: its average cost, its stock when read and
// what the call's lines have taken of it since.
struct MaterialFigures
{
    std::optional<Money> cost;
    Decimal stock;
    Decimal taken;
};

// A new consumption document (kind 4, ID_FP the sheet `sheet`) as a sheet's generated exit starts: no
// customer, its lines taken out of stock, its totals nil. Returns its key.
qint64 insertConsumptionHeader(db::Transaction& tr, const QVariant& sheet, const QString& number,
                               const QDate& date, const QVariant& depot, const QString& user);

class ConsumptionGenerator
{
public:
    explicit ConsumptionGenerator(db::Transaction& tr) : m_tr(&tr) {}

    void setProgress(ConsumptionProgress progress) { m_progress = std::move(progress); }

    // One run for one product line, as the entry screen runs it when a quantity, the batches or the
    // materials depot is left. The consumption header is found by the sheet (or created); the lines of
    // the same material (and lot) are updated in place and the others appended, so a run repeated with
    // the same inputs writes the same values. Database errors come out as db::DatabaseError, with the
    // rows written so far left uncommitted in the transaction.
    ConsumptionResult generate(const ProductionSheet& sheet, const ProductLine& product);
    // Every product line of the sheet, one run each, in order.
    std::vector<ConsumptionResult> generate(const ProductionSheet& sheet,
                                            const std::vector<ProductLine>& products);

    // Removes the consumption lines of one product line (the norm changed): the next run writes them
    // anew.
    void clearConsumption(const ProductionSheet& sheet, qint64 productLine);

private:
    ConsumptionResult generateLines(const ProductionSheet& sheet, const ProductLine& product);
    db::Transaction* m_tr;
    ConsumptionProgress m_progress;
    std::map<std::tuple<int, int, QDate>, MaterialFigures> m_figures; // by material, depot and date
    std::unique_ptr<db::Query> m_walk;                                // a material's figures, prepared once
};

} // namespace vorta::production
