#pragma once
// The rounding codes of the bill, rate and packaging rows as the grids word them: a list of (CODE,
// LIBELLE) a rounding column looks its code up in, so that the grid shows and offers the words while
// the row keeps its code. Each grid words the codes its own way; the list stays on the data module
// until closed.
#include "production/bill_of_materials.h"

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}

namespace vorta::production::ui {

// The bill rows' codes 1 to 4 (the packaging grid words them more briefly).
data::Dataset& billRoundingCaptions(TDM& dm, BillPart part);
// The rate rows' codes 1 to 5 ("Reste" the fifth).
data::Dataset& rateRoundingCaptions(TDM& dm);
// The codes 1 to 4 of the packaging a rated product consumes.
data::Dataset& ratePackagingRoundingCaptions(TDM& dm);

} // namespace vorta::production::ui
