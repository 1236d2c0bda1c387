#pragma once
// Settlements as the treasury's screens see them: the family's schema, kinds and rights rows (kept in
// documents/settlement_schema.h, since the document families write settlements too), the side of a
// kind and its rights row.
#include "documents/settlement_schema.h"

namespace vorta::treasury {

namespace settlement_kinds = documents::settlement_kinds;
namespace settlement_screens = documents::settlement_screens;
using documents::settlementKinds;
using documents::settlementSchema;

// The side of a kind: 1 for the customers' kinds (1, 2), 0 for the suppliers' (0, 3), as the
// parameter C of `CLIENTS` takes it.
int sideOf(int kind);
// The rights row a settlement of `kind` is governed by.
int rightsScreenOf(int kind);

} // namespace vorta::treasury
