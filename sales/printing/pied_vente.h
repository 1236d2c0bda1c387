#pragma once
// The footer of one sales document, one row per VAT rate of its lines: what the document prints
// under its lines and what the entry screen shows in its footer grid.
#include "core/dm/tdm.h"

namespace vorta::sales {

// The data module's `PIED_VENTE` as the sales rules define it (rules::PIED_VENTE): one row per VAT
// rate of the document `Entet`, with TAUX, HT_AV, REMISE, HT, TVA and TCC. Added to the module on the
// first call; a module that already holds it keeps its own.
data::Dataset& PIED_VENTE(TDM& dm);

} // namespace vorta::sales
