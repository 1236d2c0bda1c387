#pragma once
// The logic of the production sheet entry TEDIT_FICHE_PRODUCTION: one sheet (ENTET_ENTREES of kind 3),
// its one product line (ENTREES) and its consumption (ENTET_SORTIES of kind 4 whose ID_FP is the sheet,
// with its SORTIES lines). The checks of the boxes, the consumption written by the generator when a
// quantity is left, the lines the user adds or changes in the consumption grid, the product's unit
// cost from the consumption and the charges, "Valider" as one save and "Annuler".
//
// Nothing is committed before "Valider": the sheet, its product line and its consumption are stored
// together in one savepoint, or not at all.
#include "core/common/user_interaction.h"
#include "core/money/money.h"
#include "core/stock/stock_procedures.h"
#include "documents/check_result.h"
#include "documents/document_life.h"
#include "production/consumption_generator.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorta {
class TDM;
class TDM_REF_ENTREE;
} // namespace vorta
namespace vorta::data {
class Dataset;
}
namespace vorta::documents {
struct DocumentSchema;
}
namespace vorta::rules {
class StockGuard;
}

namespace vorta::production {

class ProductionSheetEntry;

// The generator's run for the entry's product line, as the entry calls it when a quantity, the batches
// or the materials depot is left, with the sheet and its product line stored. Empty: nothing is
// generated and the consumption is what the user types in the grid.
using GenerateConsumption = std::function<ConsumptionResult(const ProductionSheetEntry&)>;
// The program's generator: ConsumptionGenerator on the data module's transaction, given the entry's
// sheet (sheetOf) and product line (productLineOf).
GenerateConsumption programConsumption(TDM& dm);
ProductionSheet sheetOf(const ProductionSheetEntry& entry);
ProductLine productLineOf(const ProductionSheetEntry& entry);

struct ProductionSheetSettings
{
    bool isNew = false; // "Ajouter": the list appended and stored the header for this stay
    int variant = 2;    // TYPE_PRODUCTION of the list: 1 biscuit factory, 2 transformation
    QString userName;   // written into the consumption lines
    rules::StockGuard* stockGuard = nullptr; // the compulsory materials checked again at "Valider"
    TDM_REF_ENTREE* dmRef = nullptr;         // the lot picker of a company costed by lot
    GenerateConsumption generate;
};

// The consumption documents of `sheet` (kind 4 whose ID_FP is the sheet), oldest first.
std::vector<qint64> sheetConsumptionHeaders(db::Transaction& tr, const QVariant& sheet);
// The lines of those documents removed, and with `andHeaders` the documents too; the documents found
// are returned. The lines go by their document's key: through a sub-select the server would read
// every exit line of the year.
std::vector<qint64> removeSheetConsumption(db::Transaction& tr, const QVariant& sheet, bool andHeaders);
// ENTET_SORTIES opened on the consumption headers (kind 4) of `sheet`, whatever their date, standing on
// the last; closeSheetConsumption closes it and puts the sales list's query lines back.
void openSheetConsumption(TDM& dm, const QVariant& sheet);
void closeSheetConsumption(TDM& dm);
// The finished and semi-finished products a sheet makes (articles of kind 4 or 6), opened.
data::Dataset& finishedProducts(TDM& dm);

// Whether the user `userId` sees costs and the consumption: ADM or SUPER_ADM of `Actif_user`.
bool userSeesCosts(TDM& dm, qint64 userId);

class ProductionSheetEntry
{
public:
    ProductionSheetEntry(TDM& dm, UserInteraction& ui, const documents::DocumentSchema& schema,
                         ProductionSheetSettings settings);
    ~ProductionSheetEntry();
    ProductionSheetEntry(const ProductionSheetEntry&) = delete;
    ProductionSheetEntry& operator=(const ProductionSheetEntry&) = delete;

    bool isNew() const { return m_settings.isNew; }
    int variant() const { return m_settings.variant; }
    // Stock costed lot by lot (TAUX_IFU 2): the grid's lot columns in place of the average-cost ones.
    bool lotMode() const { return m_lotMode; }
    // PARAMETRES.USE_PALETTE = 1: the pallets box is shown.
    bool usesPallets() const { return m_pallets; }
    // "Valider" may be clicked.
    bool canValidate() const { return m_canValidate; }
    const QString& userName() const { return m_settings.userName; }
    TDM& dm() const { return m_dm; }

    data::Dataset& header() const;      // ENTET_ENTREES on the sheet
    data::Dataset& product() const;     // ENTREES on its product line
    data::Dataset& consumption() const; // ENTET_SORTIES on the sheet's consumption header, once it has one
    data::Dataset& lines() const;       // SORTIES of that header
    data::Dataset& norms() const;       // CAT_PROD of the product (or of its family)
    // The materials depot: the consumption header's, or the one chosen before the header exists.
    QVariant materialsDepot() const;
    void setMaterialsDepot(const QVariant& depot);

    // ---- the boxes
    documents::CheckResult dateExit();          // "Date hors exercice"
    documents::CheckResult finishedDepotExit(); // "DEPOT CHAMP OBLIGATOIRE"; the product line follows
    // "DEPOT CHAMP OBLIGATOIRE"; a depot other than the stored one runs the generator for it.
    documents::CheckResult materialsDepotExit();
    // "Champs produit fini obligatoire"; the norms of the product, its charges and pack sizes.
    documents::CheckResult productExit();
    // "Champs Normes obligatoire"; the consumption emptied, the focus on the pallets or the quantity.
    documents::CheckResult normExit();
    // The quantity from the pallets, the cartons from the quantity.
    void palletsExit();
    // The quantity, recipe or batches boxes entered: "Valider" waits for the generator.
    void quantityEnter();
    // The quantity, recipe or batches box left: the generator's run.
    documents::CheckResult quantityExit();
    // The charges boxes left: the unit cost from the consumption and the charges.
    void chargesExit();

    // ---- the consumption grid
    void gridEnter();
    // Walks the lines: a compulsory material whose quantity differs from its need is asked about, one
    // the stock cannot supply is refused; the unit cost follows. False when a line was refused.
    bool gridExit();
    // The picker row `row` of `picked` (PRODUIT_A_VENDRE of either module) applied to the line being
    // edited: the article, its figures, stock and cost. False when refused ("Quantité négative").
    bool pickMaterial(const data::Dataset& picked, int row);
    // The line's quantity left: the stock guard asked; refused, the stored quantity is put back.
    documents::CheckResult lineQuantityLeft();
    // The grid's pickers opened for the consumption's depot and date.
    void openPickers();
    data::Dataset& picker() const;

    // ---- "Valider" and "Annuler"
    // "Valider": the date checked, then the sheet, its product line and its consumption stored and
    // committed in one savepoint. Refused (the reason said, nothing stored): where the focus goes.
    documents::CheckResult save();
    void cancel();

    // The unit cost written into the product line: (consumed + charges) / quantity, to cents.
    static Money unitCost(Money consumed, Money charges, double quantity);

private:
    class Save;
    void openProductLine();
    void findConsumption();
    void ensureConsumption();
    void reopenLines();
    void postProduct();
    void writeProductCost(Money consumed);
    Money consumedValue() const;
    std::optional<QVariant> storedConsumption() const;
    void checkCompulsoryStock(); // the compulsory materials and, costed by lot, every lot drawn on
    void finishSave();

    TDM& m_dm;
    UserInteraction& m_ui;
    const documents::DocumentSchema& m_schema;
    ProductionSheetSettings m_settings;
    documents::EntryStay m_stay;
    std::unique_ptr<Save> m_save;
    bool m_lotMode = false;
    bool m_pallets = false;
    bool m_canValidate = false;
    QVariant m_materialsDepot;
    QVariant m_storedDepot; // the depot the consumption was last generated for
};

// The texts of the entry.
namespace sheet_texts {
inline constexpr auto kDepotRequired = "DEPOT CHAMP OBLIGATOIRE";
inline constexpr auto kProductRequired = "Champs produit fini obligatoire";
inline constexpr auto kNormRequired = "Champs Normes obligatoire";
inline constexpr auto kShortStock = "Quantité insuffisante en stock";
inline constexpr auto kNegativeStock = "Quantité négative";
inline constexpr auto kCompulsoryDiffers =
    "Matière %1\nObligatoire mais quantité necessaire différente de la quantité consommée.\nVoullez vous "
    "continuer...?";
inline constexpr auto kCompulsoryShort = "Matière %1\nStock insufisant...!";
inline constexpr auto kShortMaterials = "Stock matière première insufisant...!";
} // namespace sheet_texts

} // namespace vorta::production
