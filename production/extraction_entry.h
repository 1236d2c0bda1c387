#pragma once
// The logic of the extraction sheet TFICHE_PROD_EXTRACTION and of the derived-product sheet
// TFICHE_PROD_DERIVES over the data module's datasets: ENTET_ENTREES on the sheet the list appended or
// put in edit, ENTREES on its outputs, SORTIES on its consumption. The boxes' checks, the generation
// (ExtractionRun) when the quantity is left, the other charges, the outputs typed by hand, "Valider"
// as one save and "Annuler".
//
// Nothing is committed before "Valider" ("Imprimer" saves the same way and keeps the screen open):
// the sheet, its outputs and its consumption are stored together in one savepoint, or not at all.
// "Annuler" takes everything back; a sheet just added goes with its consumption.
#include "core/common/user_interaction.h"
#include "documents/check_result.h"
#include "documents/document_life.h"
#include "production/extraction_sheet.h"

#include <memory>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}
namespace vorta::documents {
struct DocumentSchema;
}

namespace vorta::production {

struct ExtractionEntrySettings
{
    bool isNew = false;        // "Ajouter": the list appended and stored the header for this stay
    int variant = kExtraction; // kExtraction or kDerivedProducts
    QString userName;
};

class ExtractionSheetEntry
{
public:
    ExtractionSheetEntry(TDM& dm, UserInteraction& ui, const documents::DocumentSchema& schema,
                         ExtractionEntrySettings settings);
    ~ExtractionSheetEntry();
    ExtractionSheetEntry(const ExtractionSheetEntry&) = delete;
    ExtractionSheetEntry& operator=(const ExtractionSheetEntry&) = delete;

    bool isNew() const { return m_settings.isNew; }
    int variant() const { return m_settings.variant; }
    bool derived() const { return m_settings.variant == kDerivedProducts; }
    TDM& dm() const { return m_dm; }

    data::Dataset& header() const;  // ENTET_ENTREES
    data::Dataset& outputs() const; // ENTREES of the sheet
    data::Dataset& lines() const;   // SORTIES of its consumption (closed without one)

    // The sheet as stored (the header posted first when it is being edited).
    ExtractionSheet sheet();

    // "Date hors exercice", the focus back on the date as typed; "Valider" saves such a sheet all the same.
    documents::CheckResult dateExit();
    // "Stock nulle pour cette matière première" (focus back on the material); else the stock label,
    // the material's unit cost, and the outputs and consumption of another material cleared.
    documents::CheckResult materialExit();
    // The stock label; "Stock nulle..." when there is none and a quantity above 0 is typed.
    documents::CheckResult quantityEnter();
    // The generation. "Quantité insuffisante en stock" (focus on the quantity) when refused.
    documents::CheckResult quantityExit();
    // The other charges spread over the outputs.
    void chargesExit();
    // The outputs typed by hand: "Quantité produite plus que la quantité consommée" (back to the grid)
    // or the material line holding their sum.
    documents::CheckResult gridExit();
    // A cell of an output line left: an output with an article and no unit price gets the material's
    // unit cost (extraction sheets).
    void outputCellLeft();

    // "Quantité en stock : 1 234.0000", empty before a material is read.
    QString stockLabel() const { return m_stockLabel; }
    Money materialUnitCost() const { return m_materialCost; }

    // "Valider" (and "Imprimer"): stored and committed in one savepoint. Refused: where the focus goes.
    documents::CheckResult save();
    // "Annuler".
    void cancel();
    // "Recalcul": each output's quantity, then the quantity of each of its packaging's consumption line.
    QStringList recalcul();

private:
    class Save;
    void postHeader();
    void reopenLines();
    void readMaterial(const ExtractionSheet& s);
    void finishSave();

    TDM& m_dm;
    UserInteraction& m_ui;
    const documents::DocumentSchema& m_schema;
    ExtractionEntrySettings m_settings;
    documents::EntryStay m_stay;
    std::unique_ptr<Save> m_save;
    QString m_stockLabel;
    Money m_materialCost;
    Decimal m_stock;
};

} // namespace vorta::production
