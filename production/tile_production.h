#pragma once
// Tile production in two stages, each on its own sheets: at the press a crew turns out semi-finished
// tiles ("SEMI FINI") into the semi-finished depot; at polishing a crew takes semi-finished,
// second-choice or broken tiles out of that depot (the sheet's consumption, an exit of kind 4 whose
// ID_FP is the sheet) and puts graded tiles into the finished-products depot. Both are production
// sheets (ENTETE_ENTREES of kind 3, TYPE_PRODUCTION 4 or 5) whose output lines carry their grade as the
// stock lot (REF_ENTREE), so that stock, its reports and the cost recalculation read them as every
// other production entry.
//
// The list (TPRODUCTION_CARRELAGE) is a DocumentList: a sheet is numbered in the series of every
// production sheet (NUM_ENTET_ENTREE(3), under its series lock) and stored locked when added, dated
// like the latest production sheet. The entry (TPROD_PROCES_1, TPROD_PROCES_2) stores the sheet, its
// output lines and, for polishing, its consumption in one savepoint at "Valider", or nothing.
#include "core/common/user_interaction.h"
#include "documents/check_result.h"
#include "documents/document_life.h"
#include "documents/document_list.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}
namespace vorta::rules {
class StockGuard;
}

namespace vorta::production {

// TYPE_PRODUCTION of the two stages, and the company's TYPE_PRODUCTION of a tile plant.
inline constexpr int kTilePress = 4;
inline constexpr int kTilePolishing = 5;

namespace tile_grades {
inline constexpr auto kSemiFinished = "SEMI FINI";
inline constexpr auto kFirstChoice = "1ER CHOIX";
inline constexpr auto kSecondChoice = "2EME CHOIX";
inline constexpr auto kBroken = "CASSE";
} // namespace tile_grades

// The grades a polishing sheet puts into stock, and those it may take out of the semi-finished depot.
QStringList polishedGrades();
QStringList polishingInputGrades();

// The tile sheets as a family of the documents' machinery: entry headers of kind 3 of one stage,
// the stage being a parameter of the period line (a grid filter never shows the other stage's sheets).
const documents::DocumentSchema& tileSchema();

// The sheets of `stage` between the dates, as the menu commands open them (latest first);
// closeTileSheets puts the header query's lines back.
void openTileSheets(TDM& dm, int stage, const QDate& from, const QDate& to);
void closeTileSheets(TDM& dm);

class TileSheetList : public documents::DocumentList
{
public:
    TileSheetList(TDM& dm, UserInteraction& ui, const Clock& clock, int stage, documents::ListUser user);

    int stage() const { return m_stage; }
    // "Ajouter": the production supplier created when missing, then the new sheet for the entry screen.
    void add(const std::function<void()>& showEntry) override;

protected:
    void openForEntry(bool adding) override;
    void prepareNewDocument(data::Dataset& header) override;

private:
    int m_stage;
};

struct TileSheetSettings
{
    int stage = kTilePress;
    bool isNew = false; // "Ajouter": the list numbered and stored the header for this stay
    rules::StockGuard* stockGuard = nullptr; // the consumption checked against later balances
};

// The logic of both sheet screens, on the current row of ENTET_ENTREES (put there by the list), its
// output lines (ENTREES) and, for polishing, its consumption (ENTET_SORTIES / SORTIES).
class TileSheetEntry
{
public:
    TileSheetEntry(TDM& dm, UserInteraction& ui, TileSheetSettings settings);
    ~TileSheetEntry();
    TileSheetEntry(const TileSheetEntry&) = delete;
    TileSheetEntry& operator=(const TileSheetEntry&) = delete;

    int stage() const { return m_settings.stage; }
    bool polishing() const { return m_settings.stage == kTilePolishing; }
    bool isNew() const { return m_settings.isNew; }

    data::Dataset& header() const;      // ENTET_ENTREES on the sheet
    data::Dataset& outputs() const;     // ENTREES: the tiles made
    data::Dataset& consumption() const; // ENTET_SORTIES on the polishing sheet's consumption header
    data::Dataset& inputs() const;      // SORTIES: the tiles taken for polishing

    // "Date fiche" left: "Date hors exercice".
    documents::CheckResult dateExit();
    // A grid entered: the line being edited stays, an empty grid gets its first line.
    void outputsEnter();
    void inputsEnter();
    // A grid left: its pending line posted (a line without a product dropped).
    void outputsLeft();
    void inputsLeft();
    // The quantity of an input line left: the stock of its grade in the semi-finished depot at the
    // sheet's date, and the later balances; refused, the quantity goes back to what was stored.
    documents::CheckResult inputQuantityLeft();

    // "Valider": the sheet, its output lines and its consumption checked, stored and committed in one
    // savepoint. Refused (the reason said, nothing stored): where the focus goes.
    documents::CheckResult save();
    // "Annuler": a new sheet leaves nothing; a change goes back to what was stored.
    void cancel();

private:
    class Save;
    void findConsumption();
    void checkOutputs();
    void finishConsumption();
    void checkConsumptionStock();

    TDM& m_dm;
    UserInteraction& m_ui;
    TileSheetSettings m_settings;
    documents::EntryStay m_stay;
    std::unique_ptr<Save> m_save;
    std::uint64_t m_outputDefault = 0; // the press's new lines start "SEMI FINI"
};

namespace tile_texts {
inline constexpr auto kPressTitle = "Edition fiche de production prèsse";
inline constexpr auto kPolishingTitle = "Edition fiche de production";
inline constexpr auto kListTitle = "Fiches de production";
inline constexpr auto kOutputDepotRequired = "Veuillez choisir le dépôt qui reçoit la production.";
inline constexpr auto kInputDepotRequired = "Veuillez choisir le dépôt semi fini d'où sortent les carreaux.";
inline constexpr auto kNoOutput = "La fiche n'a aucun produit.";
inline constexpr auto kGradeRequired = "Veuillez choisir la qualité de %1 (%2).";
inline constexpr auto kNegativeQuantity = "Quantité négative : %1.";
inline constexpr auto kGradeShort = "Stock insuffisant de %1 en %2 : %3 disponible(s) le %4.";
inline constexpr auto kLaterShort = "Stock insuffisant de %1 : %2";
} // namespace tile_texts

} // namespace vorta::production
