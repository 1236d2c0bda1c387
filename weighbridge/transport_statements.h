#pragma once
// The data module's queries of the transport statements: the drivers' balances and statements, the
// trucks' state and statements (over the procedures of 91_transport.sql), the transport statement
// ETAT_TR of every sale and purchase with a transport amount, and the transport expenses of one sale.
#include <QDate>
#include <QString>
#include <QVariant>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}

namespace vorta::weighbridge {

namespace transport_queries {
inline constexpr auto kDriverBalances = "ETAT_CHAUFFEURS";   // D1, D2
inline constexpr auto kDriverStatement = "RELEVE_CHAUFFEUR"; // ID, D1, D2
inline constexpr auto kTruckStates = "ETAT_CAMIONS";         // D1, D2
inline constexpr auto kTruckStatement = "RELEVE_CAMION";     // ID, D1, D2
inline constexpr auto kTransport = "ETAT_TR";                // DU, AU; a GRID_FILTER slot
inline constexpr auto kTripExpenses = "DEP_TR_PIECE";        // ID_ENTETE
} // namespace transport_queries

// Adds the queries above to the data module once.
//
// ETAT_TR: the sales headers dated DU..AU whose MONTANT_TR is neither NULL nor 0 (TYPE_TR 0, "Ventes";
// ID_ENT_ENT -1; the carrier the truck's owner; DEPENSES the sum of their DEPENSES_TR rows), then the
// purchase headers dated DU..AU (DATE_FACT) with such an amount (TYPE_TR 1, "Achats"; ID_ENT_SORT -1;
// the carrier ID_FOUR_TR; DEPENSES 0), ordered by ID_ENT_ENT then ID_ENT_SORT; every join an outer
// join. TYPE_TRAN holds the type's text.
void ensureTransportQueries(TDM& dm);

// The query `name` closed, given its period (D1/D2, or DU/AU for ETAT_TR) and, for a statement, the
// driver's or truck's id, and opened.
data::Dataset& openTransportQuery(TDM& dm, const char* name, const QDate& from, const QDate& to,
                                  const QVariant& id = {});

// The transport expenses of the sale `sale` (none for a purchase row, whose ID_ENT_SORT is -1).
data::Dataset& openTripExpenses(TDM& dm, const QVariant& sale);

} // namespace vorta::weighbridge
