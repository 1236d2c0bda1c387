#pragma once
// Bills of materials: the norms of a product (rows of CAT_PROD owned by a product-list entry) and the
// bill of each norm (NOMENCLATURES rows whose ID_PRODUIT_FINI is the norm's key, MAT_EMB 1 for the
// materials and 2 for the packaging). Here are the data module's rules on the bill datasets (new
// rows, components entered twice, the waste given as a rate or as a quantity), the copy of another
// norm's bill, the workbook of every bill and the print, and `BillsOfMaterials`, the logic of the
// bills screen over the shared datasets.
#include "core/common/user_interaction.h"
#include "core/db/database.h"
#include "core/money/money.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}
namespace vorta::db {
class Savepoint;
}
namespace vorta::excel {
class DesktopOpener;
}
namespace vorta::report {
class ReportRunner;
class DatasetSource;
} // namespace vorta::report

namespace vorta::production {

inline constexpr auto kMaterialTwice = "Matière existe dans la formule de production";
inline constexpr auto kPackagingTwice = "Emballage existe dans la formule de production";
inline constexpr auto kAddNormFirst = "Veuillez ajouter une norme pour cette nomenclature...!";
inline constexpr auto kCreateNormFirst = "Veuillez créer une norme pour cette nomenclature...!";
inline constexpr auto kCopyOntoItself = "Vous ne pouvez pas importer depuis le produit fini";
inline constexpr auto kAnotherBillRow = "Ajuter une autre ligne";
inline constexpr auto kGiveUpBillChanges = "Abandonner les modifications ?";

// The rights row of the bills screen.
inline constexpr int kBillsScreen = 22;
// The print of every bill.
inline constexpr auto kBillsLayout = "NOMENCLATURES";

// The two halves of a bill, as MAT_EMB stores them.
enum class BillPart { Materials = 1, Packaging = 2 };

// ARRONDI of a bill row: how the production sheets round the quantity they generate.
enum class BillRounding { None = 1, Up = 2, Down = 3, Nearest = 4 };

// The data module's dataset of one half of the focused norm's bill: NOMENCLATURES or EMBALLAGES.
data::Dataset& billRows(TDM& dm, BillPart part);

// Whether `article` is already on another stored row of that half of `norm`'s bill (the row `ownKey`
// itself left out; NULL: a row not stored yet).
bool componentOnBill(db::Transaction& tr, const QVariant& norm, BillPart part, const QVariant& article,
                     const QVariant& ownKey);

struct BillRulesDeps
{
    UserInteraction* ui = nullptr; // where a component entered twice is said
    // The company's TYPE_PRODUCTION; none: the current row of the data module's DOSSIERS.
    std::function<int()> productionType;
};

// Installs on NOMENCLATURES and EMBALLAGES, and defines the pick lists the screen reads (MATIERES:
// raw and semi-finished articles, EMBALLAGE: packaging articles):
// - a new row belongs to the focused norm (CAT_PROD's current row), takes MAT_EMB of its half,
//   ARRONDI 1 and PROD_STRICT 1 (compulsory, as an empty value counts);
// - a packaging article already on the norm's bill is said ("Emballage existe...") and refused: a
//   new row is left without an article, a stored row gets its article back; a material the same way
//   ("Matière existe...") only in a company of TYPE_PRODUCTION 2;
// - a waste rate set clears the waste quantity and a waste quantity set clears the rate.
void installBillOfMaterialsRules(TDM& dm, const BillRulesDeps& deps);

// Copies the bill of `sourceNorm` (materials then packaging, each in the order they were entered)
// into `targetNorm`, next to the rows it already has: an article already there is added a second
// time, the duplicate check does not apply. Returns the number of rows copied; commits nothing.
int copyBill(db::Transaction& tr, const QVariant& sourceNorm, const QVariant& targetNorm);

// Every bill row of the database as the workbook gives it ("all_nom"): the product-list entry owning
// the row's norm (REF_PRODUIT_FINI, PRODUIT_FINI: the article, or the family when the settings'
// DEPUIS_FAMILLE is 1), the component (REF_MATIERE, MATIERE), MAT_EMB and QTE, ordered by norm,
// component name and id.
data::Dataset& allBillRows(TDM& dm);
// Every bill row for the print "NOMENCLATURES" ("LISTE_NOMENCLATURES"): the entry, the norm, the
// half, the component with its quantity, waste, rounding and compulsory flag, by entry, norm, half.
data::Dataset& billsForPrint(TDM& dm);

// The logic of the bills screen TNOMENCLATURES over the data module's datasets: PF (the product
// list), CAT_PROD (the focused product's norms), NOMENCLATURES and EMBALLAGES (the focused norm's
// bill). What the screen changes stays in the transaction from a savepoint taken when the logic is
// made: "Valider" commits it, "Annuler" takes it all back.
class BillsOfMaterials
{
public:
    // `productionType` as the rules take it (BillRulesDeps).
    BillsOfMaterials(TDM& dm, UserInteraction& ui, std::function<int()> productionType = {});
    ~BillsOfMaterials();
    BillsOfMaterials(const BillsOfMaterials&) = delete;
    BillsOfMaterials& operator=(const BillsOfMaterials&) = delete;

    // The norms of the focused product-list entry, then the bill of its first norm.
    void productFocused();
    // The bill of the focused norm.
    void normFocused();
    // Whether the focused entry has a norm (the norms' list has a current row).
    bool hasNorm() const;
    QVariant focusedNorm() const;
    QVariant focusedProduct() const;

    // A new row in that half of the bill. Without a norm: "Veuillez ajouter une norme..." is said,
    // a row being typed is cancelled, rows belonging to no norm are deleted, and false is returned
    // (the screen goes to the norms).
    bool appendRow(BillPart part);
    // Leaving the norms: a norm being typed is posted, a new one left without a name is dropped.
    void leaveNorms();
    // Leaving a half of the bill: a row being typed is posted when it has an article, else dropped.
    void leaveRows(BillPart part);

    // Enter in a cell of that half: what the screen does next.
    enum class EnterStep { Stay, NextColumn, AskAnotherRow };
    // `column` is "REF", the designation or "QTE"; a component chosen twice is said and stays.
    EnterStep enterPressed(BillPart part, const QString& column);
    // "Ajuter une autre ligne": Yes posts the row being typed and appends one; false on No.
    bool askAnotherRow(BillPart part);

    // "Importer": refused without a norm ("Veuillez créer une norme..."); `pick` shows the picker and
    // answers the chosen product and norm (norm 0 or NULL: the product has none); copying the
    // focused norm onto itself is refused; else the chosen norm's bill is added to the focused one,
    // committed, and the bill read again. False when refused.
    bool copyFromNorm(const std::function<std::pair<QVariant, QVariant>()>& pick);

    // "Valider" / "Fermer": the norm and the rows being typed posted, everything committed.
    void save();
    // Whether anything was changed since the last commit.
    bool changed() const;
    // "Annuler", Escape: rows being typed cancelled and every change since the last commit taken
    // back, after "Abandonner les modifications ?" when something was changed. False on No.
    bool giveUp();

    // "Vers Excel": every bill row to the workbook `askFile()` names (empty: nothing written), opened
    // with `opener`. Nothing is asked when there is no bill row. The number of rows written.
    qint64 exportWorkbook(const std::function<QString()>& askFile, excel::DesktopOpener* opener);

    // Binds the print's sources to `runner` (kept by the returned handle) when the product list is
    // not empty; null otherwise (nothing to print).
    std::shared_ptr<void> preparePrint(report::ReportRunner& runner);

private:
    void reopenBill();
    void stayFromHere();
    void noteChange() { m_changed = true; }

    TDM& m_dm;
    UserInteraction& m_ui;
    std::function<int()> m_productionType;
    std::unique_ptr<db::Savepoint> m_stay;
    bool m_changed = false;
    std::vector<std::function<void()>> m_unhook;
};

} // namespace vorta::production
