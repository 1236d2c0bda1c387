#pragma once
// The footer of one sales document, one row per VAT rate of its lines: what the document prints
// under its lines and what the entry screen shows in its footer grid.
#include "core/dm/tdm.h"

namespace vorta::sales {

// The data module's `PIED_VENTE` (parameter `Entet` = ID_ENT_SORT of the header): `TAUX` (the
// line's VAT rate), `HT_AV` (sum of HT_AVANT_REMISE), `REMISE` (sum of REMISES), `HT`, `TVA`, `TCC`
// (sums of HT, TVA, TTC), rates ascending. Added to the module on the first call; a module that
// already holds it keeps its own. A rate whose lines have NULL amounts gives NULL sums.
data::Dataset& PIED_VENTE(TDM& dm);

} // namespace vorta::sales
