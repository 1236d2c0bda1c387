#pragma once
// The sales documents as a family of the document layer: ENTETE_SORTIES and SORTIES in the data
// module's ENTET_SORTIES and SORTIES, numbered per kind (NUM_ENTET_SORTIE) or per kind and depot
// (NUM_ENTET_SORTIE_MAG) as the company's NUM_FACT_MAGAZIN says.
#include "documents/document_schema.h"

namespace vorta::sales {

const documents::DocumentSchema& salesSchema();

// The named lines of the header query that the sales list replaces.
namespace sales_slots {
inline constexpr auto kSaleType = "SALE_TYPE"; // line 3: TP_VENTE
inline constexpr auto kTrade = "TRADE";        // line 4: wholesale or retail
inline constexpr auto kGridFilter = "GRID_FILTER";
} // namespace sales_slots

} // namespace vorta::sales
