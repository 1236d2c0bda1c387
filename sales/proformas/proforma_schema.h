#pragma once
// The proformas as a family of the document layer: PROFORMA and LIGNES_PROFORMA in the data
// module's ENTET_PROFORMA and LIGNES_PROFORMA, one kind, one number series for the company database
// (NUM_PROFORMA), numbers written plainly.
#include "documents/document_schema.h"

namespace vorta::sales {

const documents::DocumentSchema& proformaSchema();

// The period line of the header query while no period applies: every dated proforma.
inline constexpr auto kEveryDatedProforma = "WHERE DATE_FACT is not null";

} // namespace vorta::sales
