#pragma once
// The sales documents as a family of the document layer: ENTETE_SORTIES and SORTIES in the data
// module's ENTET_SORTIES and SORTIES, numbered per kind (NUM_ENTET_SORTIE) or per kind and depot
// (NUM_ENTET_SORTIE_MAG) as the company's NUM_FACT_MAGAZIN says.
// The header query's slots (SALE_TYPE, TRADE, GRID_FILTER...) are the data module's.
#include "documents/document_schema.h"

#include <QDate>

namespace vorta {
class TDM;
}

namespace vorta::sales {

const documents::DocumentSchema& salesSchema();

// The exit documents of `kind` (ENTET_SORTIES: sales, other exits) opened as a list shows them: over
// the period, with no grid filter.
void openExitDocuments(TDM& dm, int kind, const QDate& from, const QDate& to);

} // namespace vorta::sales
