#pragma once
// The opening inventory's datasets around its screen, the date it shows, and its two ways out:
// "Valider" (every row dated at the fiscal year's first day, committed) and "Annuler" (everything
// since the last commit undone).
#include <QDate>
#include <QVariant>

namespace vorta {
class TDM;
}

namespace vorta::stock {

// The articles' line while the inventory is open: services are no stock.
inline constexpr auto kArticlesWithoutServices = "Where matiere <> 1";

// Before the screen: MAGAZINS and CODE_TVA opened, ARTICLES reopened without the services,
// INVENTAIRE, FAMILLES_ARTICLES and UNITES opened.
void openInventoryDatasets(TDM& dm);
// After it: ARTICLES closed with its line put back; INVENTAIRE, UNITES, MAGAZINS and
// FAMILLES_ARTICLES closed (CODE_TVA stays open).
void closeInventoryDatasets(TDM& dm);

// The date the screen shows: the first inventory row's DATE_INVENTAIRE, or PARAMETRES.EXER_DU when
// the inventory is empty.
QDate inventoryDate(TDM& dm);

// An article picked in a REF or DESIGNATION cell of the row being edited: ID_ARTICLE (with what its
// rule brings from the article), and the article's REF and DESIGNATION kept on the row.
void putInventoryArticle(TDM& dm, const QVariant& articleId);

// The select line of `INVENTAIRE` that the screen's filter row fills (empty: every row).
inline constexpr int kInventoryFilterLine = 2;

// "Valider": the row being edited is posted, every row of the table (the ones the screen did not
// show included) is dated PARAMETRES.EXER_DU, and the company transaction is committed.
void validateInventory(TDM& dm);
// "Annuler": the pending edit is cancelled and the company transaction rolled back.
void cancelInventory(TDM& dm);

} // namespace vorta::stock
