#pragma once
// The special commands of the reference lists: the main depot of a new company file, a commune
// or a VAT code given to every document or article, the margins or the VAT rate of every article,
// and the commune list's filters.
#include "core/db/database.h"
#include "core/money/money.h"

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}

namespace vorta::masterdata {

// Creates depot 1 "PRINCIPALE" ("-" in its text columns, VAC 0, no commune) and puts every sales
// and entry header and line in it, then commits keeping the transaction context. The depot
// generator is moved past 1 so that the next depot added from the list does not draw key 1 again.
// A second run fails on the duplicate depot key and changes nothing.
void addMainDepot(db::Transaction& tr);

// Every sales document's commune := `communeKey` (ENTETE_SORTIES.ID_CODE_COMMUNE). Not committed.
void setCommuneOfAllSalesDocuments(db::Transaction& tr, const QVariant& communeKey);

// Every article's VAT code := `vatCodeKey`, then every article's VAT rate := `rate`. Not committed.
void applyVatCodeToAllArticles(db::Transaction& tr, const QVariant& vatCodeKey, const QVariant& rate);

// "Marges pour tous les produits": every article in turn gets TAUX_M1 := retail and TAUX_M2 :=
// wholesale through `ARTICLES`, so that the price-level rules clear the margins and prices those
// rates replace; `ARTICLES` is closed afterwards. All or nothing, on a transaction of its own that
// is committed at the end: whatever other screens left pending in the session's transaction is
// neither published nor taken back with it. Returns the number of articles changed.
int setMarginsOfAllArticles(TDM& dm, Money retail, Money wholesale);
// "Mise à jour taux tva": every article whose TAUX_TVA equals `from` (to four decimals) gets `to`.
int replaceVatRateOfArticles(TDM& dm, Money from, Money to);

// The commune list's two filters: by the beginning of the code (ordered by code) or of the name
// (ordered by name); an empty text shows every row with a code, resp. a name. The text is a
// parameter. Saves a pending edit and reopens the list.
enum class CommuneFilter { ByCode, ByName };
void filterCommunes(data::Dataset& communes, CommuneFilter by, const QString& text);
// The filter line put back as the list starts ("where CODE_COM is not null"), the list closed.
void closeCommunes(data::Dataset& communes);

// Messages and captions of the reference lists.
inline constexpr auto kEmptyDepotList = "Liste des maghazins est vide..! Ajouter un magazin...?";
inline constexpr auto kAskNewLine = "Ajouter une nouvelle ligne?";
inline constexpr auto kAskCommuneForAll = "Mise à jour communes pour toutes factures";
inline constexpr auto kUpdateDone = "Fin mise à jour";
inline constexpr auto kMarginsDone = "Fin mise à jour des marges";
inline constexpr auto kVatRateDone = "Fin mise à jour taux tva";
// A change of every article refused while one of them is being typed in another screen.
inline constexpr auto kArticlesBeingEdited =
    "Un article est en cours de saisie : enregistrez-le ou annulez-le, puis recommencez.";
// "Affectez " + commune + "pour toutes le factures...? ", as the command asks it.
QString askCommuneForAllInvoices(const QString& commune);

} // namespace vorta::masterdata
