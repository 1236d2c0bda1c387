#pragma once
// Import files: an ENTETE_ENTREES header of NATURE_ENTREE 1 (the customs declaration, the foreign
// invoice in its currency, the exchange rate, the freight and the charges paid in dinars) with its
// ENTREES lines, whose landed unit cost in dinars (COUT_ACHAT) is what stock takes in.
//
// The header's converted values are the purchases' header rules and a line's arithmetic is stock's
// EntryLineRules, both run by the datasets as fields are set. What is here is the entry screen's
// logic on the shared datasets: the header checks, the spreading of the header's charges over the
// lines (by the lines' amounts in currency, the freight by volume when the header has one, the last
// line taking what the others leave once the lines reach the invoice), "Répartir les frais
// d'approches", the lot references, "Valider" (numbered under the series lock, committed, locked) and
// "Annuler".
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/money/money.h"
#include "documents/check_result.h"
#include "documents/document_life.h"
#include "documents/document_schema.h"

#include <QString>
#include <memory>
#include <vector>

namespace vorta {
class TDM;
}

namespace vorta::purchases {

inline constexpr int kImportNature = 1; // NATURE_ENTREE of an import file

// The import files as their entry saves them: file numbers (NUM_DOS) drawn by NUM_DOS_IMPORTATION(1)
// at "Valider", compared as integers, written as plain text ("0" until then).
const documents::DocumentSchema& importEntrySchema();

// ---- the spreading of the header's charges, as pure arithmetic

// The header's charges the lines share.
struct ImportCharges
{
    Money amountCurrency;             // MONTANT_DEVISE: the key's denominator
    Money freight;                    // FRET, in currency
    Money freightDa;                  // FRET_DA
    Money duties;                     // TOTAL_DD_HT, spread only when spreadDuties
    Money transit, transport, others; // TOTAL_TRANSITE_HT, TOTAL_TRANSPORT_HT, TOTAL_AUTRES_HT
    Money cbm;                        // CBM: not 0, the freight goes by volume
    bool spreadDuties = false;        // ID_TYPE_AUTRES_ENTREES = 1 ("Répartir")
};

// One line's shares. `takesDuties`: the line has no duty rate and the header spreads its duties.
struct ImportShares
{
    Money duties, freightDa, transit, transport, others, freight;
    bool takesDuties = false;
};

// What the other lines of the file carry (their sums), for the line that takes the remainders.
using ImportOtherLines = ImportShares;

// The line's shares by its amount in currency (and volume): each charge x amount / invoice amount,
// rounded once to cents; 0 when the invoice amount is 0.
ImportShares importSharesByValue(const ImportCharges& c, Money lineAmount, Money lineCbm, bool takesDuties);
// The last line once the lines reach the invoice: each charge less what the other lines carry.
ImportShares importRemainders(const ImportCharges& c, const ImportOtherLines& others, bool takesDuties);

// ---- the entry

namespace import_texts {
inline constexpr auto kTitle = "Edition importation";
inline constexpr auto kD10DateRequired = "DATE D10 CHAMPS OBLIGATOIRE";
inline constexpr auto kSupplierRequired = "Nom fournisseur obligatoire";
inline constexpr auto kDepotRequired = "Dépôt obligatoire";
inline constexpr auto kLinesNotEmpty = "Lignes articles n'est pas vide";
inline constexpr auto kQuantityRequired = "Quantité doit avoir une valeur";
inline constexpr auto kPriceRequired = "Prix unitaire doit avoir une valeur";
inline constexpr auto kSpreadDone = "Repartition des charges avec succès";
inline constexpr auto kLotsDone = "Fin mise à jour ref. entrées";
inline constexpr auto kWait = "Veuillez patientez SVP!";
inline constexpr auto kSpreadWait = "Patientez SVP!";
inline constexpr auto kNoRight = "Vous n'avez pas les autorisatins nécessaires";
} // namespace import_texts

// "Total lignes D10 = <S>\rest superieur au montant D10 = <amount>", both with a space between
// thousands and two decimals.
QString linesExceedInvoiceText(Money linesTotal, Money invoiceAmount);

class ImportFileEntry
{
public:
    // `inserted`: the list appended the header for this stay.
    ImportFileEntry(TDM& dm, UserInteraction& ui, const Clock& clock, bool inserted);
    ~ImportFileEntry();

    bool inserted() const { return m_inserted; }

    // ---- header checks on leaving a box
    // "Tx Change": rounded to five decimals; 0 refused (the focus goes back).
    documents::CheckResult exchangeRateExit();
    // "Total Fact $": 0 refused.
    documents::CheckResult amountExit();
    // "Fournisseur": required; its name copied into the header.
    documents::CheckResult supplierExit();
    documents::CheckResult depotExit();
    // "Du" of the file and of the D10: in the fiscal year PARAMETRES.EXERCICE. A D10 date in the year
    // proposes the VAT-recovery month and year (MOIS, ANNEE), each when empty.
    documents::CheckResult fileDateExit();
    documents::CheckResult d10DateExit();
    // "Fonctionnement" about to change: refused ("Lignes articles n'est pas vide") once a line exists.
    bool operatingMayChange();
    // "Investissement" changed: copied into every line.
    void investmentChanged();

    // ---- lines
    bool hasLines() const;
    // Entering the grid: a file without lines gets its first one; else the last line made current.
    void gridEnter();
    // Leaving the grid: a line without article dropped, the line being edited posted.
    void gridExit();
    // Leaving "QTE" (`quantity`) or "P U $" of the line being edited: the value checked, the lines'
    // total against the invoice (a warning), then the line's shares of the charges. False when the
    // value is empty or 0 (said why; nothing is spread).
    bool priceOrQuantityLeft(bool quantity);
    // Leaving "CHARGES": the line posted; true when the lines reach the invoice (the file is
    // complete), else a new line appended.
    bool chargesLeft();
    // "Répartir les frais d'approches": every line's shares, in order; the last one the remainders.
    void spreadCharges();
    // "Actualiser Ref. entrée": every line's lot reference := the D10 number (lot costing only).
    void refreshLotReferences();
    // "Recalculer PAMP et consommation".
    void recost();

    // The lines' total in currency, the line being edited counted with what it holds now.
    Money linesAmountCurrency() const;

    // ---- the document
    // The D10 date required; the recovery month proposed from it when still empty; the lines' stock
    // values and gaps summed into the header, numbered when new, locked, committed. True when committed.
    bool save();
    void cancel();

private:
    class Save;
    ImportCharges charges() const;
    void spreadCurrentLine();
    bool postLine();
    void proposeRecoveryPeriod();

    TDM& m_dm;
    UserInteraction& m_ui;
    const Clock& m_clock;
    bool m_inserted;
    bool m_saving = false; // the spreading rests while the save posts the lines
    std::unique_ptr<Save> m_save;
    documents::EntryStay m_stay;
};

// Whether the company costs stock lot by lot (DOSSIERS.TAUX_IFU = 2): the lot column and "Actualiser
// Ref. entrée" are shown then.
bool importLotCosting(TDM& dm);

} // namespace vorta::purchases
