#pragma once
// The production sheets of one plant variant (TF_PRODUCTION): entry headers of kind 3 (the products
// brought into the finished-products depot) of one TYPE_PRODUCTION, each with its product lines and
// one consumption exit of kind 4 (the materials taken from the materials depot) whose ID_FP is the
// sheet's key. A new sheet is numbered by NUM_ENTET_ENTREE(3) under the series lock, stored locked and
// committed at once; its consumption header is stored with it for the entry screen, which appends
// the product line.
// Period, filters, modify, delete and the lock column are DocumentList's; the consumption follows the
// focused sheet.
#include "documents/document_list.h"

#include <QDate>
#include <QVariant>

namespace vorta {
class TDM;
}
namespace vorta::db {
class Transaction;
}

namespace vorta::production {

inline constexpr int kProductionKind = 3;  // NATURE_ENTREE of a sheet
inline constexpr int kConsumptionKind = 4; // NATURE_SORTIE of its consumption
inline constexpr int kProductionScreen = 23;
inline constexpr int kProductionSupplier = -1; // ID_FOURN of a sheet, ID_CLIENT of its consumption

// TYPE_PRODUCTION of the two variants this list serves.
inline constexpr int kBiscuitFactory = 1;
inline constexpr int kTransformation = 2;

// The sheets as a family of the documents' machinery (the kind's series, numbered at "Ajouter"). The
// variant is a parameter of the period line, so that a grid filter never shows another variant's sheets.
const documents::DocumentSchema& productionSchema();

// The sheets of `type` between the dates, as the menu command opens them (ordered by date as the
// settings' ORDER_ASC says); closeProductionSheets puts the header query's lines back.
void openProductionSheets(TDM& dm, int type, const QDate& from, const QDate& to);
void closeProductionSheets(TDM& dm);

// The production supplier (ID_CLIENT -1, "CFP00") inserted when the company file lacks it; nothing
// when it is there. True when it was inserted.
bool ensureProductionSupplier(db::Transaction& tr);

// The consumption header (ENTETE_SORTIES of kind 4) of sheet `sheet` dated `date`; null when none.
QVariant consumptionOf(db::Transaction& tr, const QVariant& sheet, const QDate& date);

class ProductionList : public documents::DocumentList
{
public:
    ProductionList(TDM& dm, UserInteraction& ui, const Clock& clock, int type, documents::ListUser user);

    int type() const { return m_type; }
    // The product lines shows the batches column (biscuit-factory sheets).
    bool showsBatches() const { return m_type == kBiscuitFactory; }

    // "Ajouter": refused with its message while the settings lack either production depot; the
    // production supplier created when missing, then the new sheet with its consumption header for
    // the entry screen (its lines opened on them, none yet).
    void add(const std::function<void()>& showEntry) override;
    // The product lines and the consumption lines of the focused sheet (SORTIES closed without one).
    void documentFocused() override;
    // The consumption header of the focused sheet; null when none.
    QVariant focusedConsumption() const;

protected:
    void openForEntry(bool adding) override;
    void prepareNewDocument(data::Dataset& header) override;
    void documentStarted(data::Dataset& header) override;
    void prepareChange(data::Dataset& header, const QVariant& id) override;

private:
    // ENTET_SORTIES reopened on the consumptions (kind 4) dated `date`.
    void openConsumptions(const QDate& date);
    int m_type;
    QVariant m_consumption;
};

namespace production_texts {
inline constexpr auto kDepotsMissing =
    "veuillez renseigner les informations des magasins au niveau fiche paramètres...!";
inline constexpr auto kSupplierCode = "CFP00";
inline constexpr auto kSupplierName = "Fournissuer production";
} // namespace production_texts

} // namespace vorta::production
