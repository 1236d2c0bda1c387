#pragma once
// What the article screens do beyond editing the shared `ARTICLES` dataset: a new article with the
// screen's defaults, the accounts given to every article, a family change carried to the
// documents' lines, and the quick article put into a document line.
#include "core/db/database.h"
#include "documents/own_transaction.h"
#include "masterdata/pricing.h"

#include <cstdint>
#include <vector>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}

namespace vorta::masterdata {

// Appends an article (the dataset's own defaults run first) and gives it the screen's: the rates of
// the product settings file, GESTION_STOCK 1, BLOCKER 0, PEREMPTION 0, MATIERE 3 (goods for resale),
// IMPORTATION 0, GESTION_EMPLACEMENT 0, and the unit and family of the current rows of `UNITES` and
// `FAMILLES_ARTICLES` (empty when those lists are closed or empty). No reference is proposed.
// `productSettingsFolder` is where "Vorta.ini" is read: the program's folder.
void appendArticle(TDM& dm, const QString& productSettingsFolder);

// Every column of the dataset writable, the reference included ("Modifier", "Valider").
void makeAllColumnsWritable(data::Dataset& ds);

// True when "Mettre à jour la famille ..." is to be asked on leaving the family box: the article is
// being changed (not created) and its family differs from the one it had when the edit began.
bool familyChangedOnEdit(const data::Dataset& articles);
// Gives the purchase lines and then the sales lines of the article the family, in the open
// transaction (saved with the article).
void moveArticleLinesToFamily(db::Transaction& tr, const QVariant& articleKey, const QVariant& familyKey);

// Gives every article the four accounts, in the order purchase, consumption, stock, sales (empty
// accounts included). Not committed.
void applyAccountsToAllArticles(db::Transaction& tr, const Accounts& accounts);

// The document lines a quick article goes into, by the form's mode: 1 purchase or import line
// (`ENTREES.ID_ARTICLE`), 2 sales line (`SORTIES.ID_ARTICLE`), 3 proforma line
// (`LIGNES_PROFORMA.ID_ART`), 4 inventory line (`INVENTAIRE.ID_ARTICLE`), 5 supplier-order line
// (`LIGNES_BC_F.ID_ART`). A line is appended first unless one is being edited or inserted; the
// line is left pending for the caller. Throws std::invalid_argument for another mode.
void putArticleIntoLine(TDM& dm, int mode, const QVariant& articleKey);

using documents::OwnTransaction;

// A quick article created from a document is kept whatever becomes of the document: `ARTICLES` runs on
// a transaction of its own, committed the moment the article is posted (before the form puts it into
// the line, whose rules read it in the session's read-committed transaction), so that the document's
// pending lines are neither published with it nor given up with it.
class OwnArticleSave
{
public:
    explicit OwnArticleSave(TDM& dm);
    ~OwnArticleSave();
    OwnArticleSave(const OwnArticleSave&) = delete;
    OwnArticleSave& operator=(const OwnArticleSave&) = delete;

private:
    TDM& m_dm;
    OwnTransaction m_own;
    std::uint64_t m_committed = 0;
};

inline constexpr auto kAskFamilyOnLines =
    "Mettre à jour la famille de produit pour les achats et les ventes?";
inline constexpr auto kBarcodeEmpty = "Barecode est vide...!";

} // namespace vorta::masterdata
