#pragma once
// The field rules of the opening inventory (`INVENTAIRE`): a new row is dated at the fiscal year's
// first day, an article brings its family, unit and pack sizes, and quantity, cartons and pallets
// follow one another, the value following the quantity and the cost. The arithmetic is here as pure
// functions; installInventoryRules puts the handlers on the data module's dataset.
#include "core/money/money.h"

namespace vorta {
class TDM;
}

namespace vorta::stock {

// Packs of a quantity: quantity / units per pack held at the two decimals of the CARTONS and
// PALETTES columns (half away from zero); 0 when the pack size is 0.
double packCount(double quantity, double unitsPerPack);
// Quantity of a number of packs: units per pack x packs, to cents (half away from zero).
double quantityOfPacks(double unitsPerPack, double packs);
// Value of an inventory row: quantity x unit cost, to cents (half away from zero).
Money inventoryValue(double quantity, Money unitCost);

// New row: IMPORTATION 0, FONCTIONNEMENT 0, DATE_INVENTAIRE := PARAMETRES.EXER_DU. ID_ARTICLE:
// family, unit, units per carton (CONDITIONNEMENT) and per pallet (PALETTES) from the article.
// QUANTITE, CARTONS and PALETTES: each fills an empty pack size from the article first, then sets
// the other two (a pack count only where its size is known and not 0) while it marks itself
// running, so that the rules it starts do not compute it back; QUANTITE and COUT set VALEUR.
void installInventoryRules(TDM& dm);

} // namespace vorta::stock
