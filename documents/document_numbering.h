#pragma once
// Drawing the number of a new document from its family's series (DocumentSchema::numbering).
//
// Drawing takes the series' row in VERROU_SERIES for the rest of the transaction: the document is
// numbered, stored and committed in that same transaction, so that a second workstation drawing in
// the series meanwhile waits and then reads the number stored by the first.
#include "core/db/database.h"
#include "core/procedures/numbering.h"
#include "documents/document_schema.h"

namespace vorta::documents {

// The next number of `series` for a document of `kind` in `depot` (1 when the procedure returns
// nothing). Throws DatabaseError(LockConflict) with a French message while another workstation keeps
// the series.
int drawNumber(db::Transaction& tr, const NumberSeries& series, int kind, int depot = 0,
               const procedures::SeriesLockPolicy& policy = {});

// A drawn number as the family writes it: left-padded with "0" to the width, or plain.
QString numberText(const Numbering& numbering, qint64 number);

} // namespace vorta::documents
