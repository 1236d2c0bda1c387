#pragma once
// Drawing the number of a new document from its family's series (DocumentSchema::numbering).
//
// Drawing takes the series' row in VERROU_SERIES for the rest of the transaction: the document is
// numbered, stored and committed in that same transaction, so that a second workstation drawing in
// the series meanwhile waits and then reads the number stored by the first.
#include "core/db/database.h"
#include "core/procedures/numbering.h"
#include "documents/document_schema.h"

#include <QVariant>
#include <functional>

namespace vorta {
class TDM;
}

namespace vorta::documents {

// The next number of `series` for a document of `kind` in `depot` (1 when the procedure returns
// nothing). Throws DatabaseError(LockConflict) with a French message while another workstation keeps
// the series.
qint64 drawNumber(db::Transaction& tr, const NumberSeries& series, int kind, int depot = 0,
                  const procedures::SeriesLockPolicy& policy = {});

// A drawn number as the family writes it: left-padded with "0" to the width, or plain.
QString numberText(const Numbering& numbering, qint64 number);

// The one way a new document of `kind` is numbered, by a save as by a conversion: in the series of its
// kind, or, when the schema's company switch says 1 (and the kind is numbered per depot), in the series
// of its kind and `depot` - a document without a depot is refused with data::ValidationError "Dépôt
// obligatoire" and nothing is drawn; any other switch value leaves it unnumbered (the schema's
// unnumbered text). `drawnInDepot` runs after a number of the depot series is drawn, before it is
// returned.
QString drawDocumentNumber(TDM& dm, const DocumentSchema& schema, int kind, const QVariant& depot,
                           const std::function<void()>& drawnInDepot = {});

} // namespace vorta::documents
