/*
 * Registers the transport queries in the data module and opens them for a period, a driver, a
 * truck or a sale. Both open functions first make sure the queries exist, then close the dataset,
 * set its parameters and open it again, so each call reads fresh rows. The datasets are shared by
 * name: opening one again replaces the rows an earlier caller was reading.
 */
#include "weighbridge/transport_statements.h"

#include "core/dm/tdm.h"

namespace vorta::weighbridge {

using data::Dataset;
using namespace transport_queries;

namespace {

// The two selections of the transport statement share their columns and their casts, so that the
// union's types do not depend on the tables' own.
const QStringList kTransportStatement{
    "select * from (",
    "select S.ID_ENT_SORT, -1 as ID_ENT_ENT, 0 as TYPE_TR, cast('Ventes' as varchar(8)) as TYPE_TRAN,",
    "cast(S.NUM_PIECE as varchar(32)) as NUM_PIECE, S.DATE_PIECE, F.DENOMINATION, C.NOM, D.DEPRAT, D.ARRIVE,",
    "cast(T.MATRICULE as varchar(128)) as MATRICULE, cast(S.QTE_TR as double precision) as QTE_TR,",
    "cast(S.PU_TR as numeric(18,4)) as PU_TR, cast(S.MONTANT_TR as numeric(18,2)) as MONTANT_TR,",
    "cast(coalesce((select sum(X.MNT_DEP_TR) from DEPENSES_TR X where X.ID_ENTETE = S.ID_ENT_SORT), 0)",
    "  as numeric(18,2)) as DEPENSES",
    "from ENTETE_SORTIES S left join CAMION T on T.ID_CAMION = S.ID_CAMION",
    "left join CLIENTS F on F.ID_CLIENT = T.ID_FOURNISSEUR",
    "left join CHAUFFEURS C on C.ID_CHAUFFEUR = S.ID_CHAUF1",
    "left join DESTINATION D on D.ID_DESTINATION = S.ID_DESTINATION",
    "where S.DATE_PIECE >= :DU and S.DATE_PIECE <= :AU and S.MONTANT_TR <> 0",
    "union all",
    "select -1, E.ID_ENT_ENT, 1, cast('Achats' as varchar(8)), cast(E.NUM_FACT as varchar(32)), E.DATE_FACT,",
    "F.DENOMINATION, C.NOM, D.DEPRAT, D.ARRIVE, cast(T.MATRICULE as varchar(128)),",
    "cast(E.QTE_TR as double precision), cast(E.PU_TR as numeric(18,4)), cast(E.MONTANT_TR as "
    "numeric(18,2)),",
    "cast(0 as numeric(18,2))",
    "from ENTETE_ENTREES E left join CAMION T on T.ID_CAMION = E.ID_MATRICULE",
    "left join CLIENTS F on F.ID_CLIENT = E.ID_FOUR_TR",
    "left join CHAUFFEURS C on C.ID_CHAUFFEUR = E.ID_CHAUFFEUR",
    "left join DESTINATION D on D.ID_DESTINATION = E.ID_DEPART",
    "where E.DATE_FACT >= :DU and E.DATE_FACT <= :AU and E.MONTANT_TR <> 0",
    ") R",
    "where 1 = 1",
    "and 1 = 1",
    "order by R.ID_ENT_ENT, R.ID_ENT_SORT"};
// Counted from zero, entry 24 is "and 1 = 1", after ") R" at 22 and "where 1 = 1" at 23. The two
// adjacent literals of the purchase selection's MONTANT_TR cast form a single entry.
constexpr int kTransportFilterLine = 24;

} // namespace

void ensureTransportQueries(TDM& dm)
{
    // Returns the dataset only when it has just been added and null when it was already there, so
    // a caller can finish the set-up exactly once.
    const auto ensure = [&dm](const char* name, const QStringList& lines) -> Dataset* {
        if (dm.hasDataset(QLatin1String(name)))
            return nullptr;
        return &dm.addDataset(QLatin1String(name), TDM::On::Company, lines);
    };
    ensure(kDriverBalances, {"select * from ETAT_CHAUFFEURS(:D1, :D2)"});
    ensure(kDriverStatement, {"select * from RELEVE_CHAUFFEUR(:ID, :D1, :D2)"});
    ensure(kTruckStates, {"select * from ETAT_CAMIONS(:D1, :D2)"});
    ensure(kTruckStatement, {"select * from RELEVE_CAMION(:ID, :D1, :D2)"});
    // The filter slot is declared only on the call that creates the query.
    if (Dataset* d = ensure(kTransport, kTransportStatement))
        d->declareSlot(QStringLiteral("GRID_FILTER"), kTransportFilterLine);
    ensure(kTripExpenses, {"select ID_DEP_TR, ID_ENTETE, LIBELLES, MNT_DEP_TR from DEPENSES_TR",
                           "where ID_ENTETE = :ID_ENTETE", "order by ID_DEP_TR"});
}

Dataset& openTransportQuery(TDM& dm, const char* name, const QDate& from, const QDate& to, const QVariant& id)
{
    ensureTransportQueries(dm);
    Dataset& d = dm.ds(QLatin1String(name));
    d.close();
    // The names are compared as text, since two pointers to equal text need not be equal. ETAT_TR
    // names its period parameters differently from the procedures.
    const bool transport = qstrcmp(name, kTransport) == 0;
    d.setParam(transport ? QStringLiteral("DU") : QStringLiteral("D1"), from);
    d.setParam(transport ? QStringLiteral("AU") : QStringLiteral("D2"), to);
    // Only the two statements have an ID parameter. The trip expenses have no period, which is why
    // they are opened by openTripExpenses().
    if (qstrcmp(name, kDriverStatement) == 0 || qstrcmp(name, kTruckStatement) == 0)
        d.setParam(QStringLiteral("ID"), id);
    d.open();
    return d;
}

Dataset& openTripExpenses(TDM& dm, const QVariant& sale)
{
    ensureTransportQueries(dm);
    Dataset& d = dm.ds(QLatin1String(kTripExpenses));
    d.close();
    d.setParam(QStringLiteral("ID_ENTETE"), sale);
    d.open();
    return d;
}

} // namespace vorta::weighbridge
