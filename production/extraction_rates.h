#pragma once
// Extraction rates (TTAUX_EXCTRACTION): for each raw material (MATIERES) and production norm (normes),
// the products it yields (TAUX_EXTRACTION: the product, its rate and rounding code) and, for each
// product, the packaging it consumes (EMBALLAGES: NOMENCLATURES rows of the product with MAT_EMB 2).
// The logic of the screen over the data module's datasets; the extraction and derived-product sheets
// read the rows it keeps.
//
// The packaging list belongs to the product, shared by every material and norm yielding it: removing
// a rate row takes the product's packaging with it only when no other rate row still yields the
// product.
#include "core/common/user_interaction.h"
#include "core/db/database.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}

namespace vorta::production {

inline constexpr auto kProductTwice = "Produit existe dans la formule de production";
inline constexpr auto kRatesTitle = "Nomenclatures";

// Whether `product` is on another stored rate row of `material` and `norm` (the row `ownKey` left
// out; NULL: a row not stored yet).
bool productOnRates(db::Transaction& tr, const QVariant& material, const QVariant& norm,
                    const QVariant& product, const QVariant& ownKey);

class ExtractionRates
{
public:
    // `productionType` as the bill rules take it (none: the data module's DOSSIERS row). Opens the
    // pick lists, the materials and the norms, and the rows of the first material and norm.
    ExtractionRates(TDM& dm, UserInteraction& ui, std::function<int()> productionType = {});
    ~ExtractionRates();
    ExtractionRates(const ExtractionRates&) = delete;
    ExtractionRates& operator=(const ExtractionRates&) = delete;

    data::Dataset& materials() const; // MATIERES
    data::Dataset& norms() const;     // normes
    data::Dataset& rates() const;     // TAUX_EXTRACTION
    data::Dataset& packaging() const; // EMBALLAGES

    QVariant focusedMaterial() const;
    QVariant focusedNorm() const;
    QVariant focusedProduct() const; // the focused rate row's product

    // Another material or norm: the pending rate row posted, the rate rows of the material and norm.
    void materialFocused();
    void normFocused();
    // Another rate row: its product's packaging (closed without a row).
    void rateFocused();

    // A new rate row of the focused material and norm (nothing without both); a new packaging row of
    // the focused rate row's product (nothing without one).
    bool appendRate();
    bool appendPackaging();

    // Enter in a cell of the rate grid: "REF", "PRODUITS FINIS" or the rate column ("TAUX").
    enum class EnterStep { Stay, NextColumn, AskAnotherRow };
    EnterStep enterPressed(const QString& column);
    // "Ajuter une autre ligne": Yes posts the row and appends one; No posts it. False on No.
    bool askAnotherRow();

    // The focused rate row removed, with its product's packaging when no other rate row yields it.
    void removeRate();
    // The focused norm removed with its rate rows for the focused material (the packaging as above).
    void removeNorm();

    void leaveRates();
    void leavePackaging();
    void leaveNorms();

    // "Valider": the pending rows posted and committed.
    void save();
    // "Annuler": the rate row being typed dropped; what moving between rows posted is committed.
    void cancel();

private:
    bool productTwice() const;
    void removePackagingOfUnusedProduct(const QVariant& product);

    TDM& m_dm;
    UserInteraction& m_ui;
    std::function<int()> m_productionType;
    std::vector<std::function<void()>> m_unhook;
};

} // namespace vorta::production
