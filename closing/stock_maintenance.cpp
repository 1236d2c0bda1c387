/*
 * Two maintenance jobs on the stock movements: deleting rows whose parent is gone, and running the
 * stored procedure that re-costs the exits. The clean-up sends four DELETE statements through one
 * transaction and returns how many rows each removed. For the re-costing, costRecalculationFor
 * picks a variant from the company's settings and recalculateCosts turns that variant into a
 * procedure call.
 */
#include "closing/stock_maintenance.h"

namespace vorta::closing {

namespace {

// A production sheet is an entry header of nature 3; its consumption exits name it by ID_FP.
constexpr auto kOrphanConsumptionLines =
    "DELETE FROM SORTIES S WHERE S.NATURE_SORTIE = 4 AND S.ID_FP IS NOT NULL AND NOT EXISTS "
    "(SELECT 1 FROM ENTETE_ENTREES E WHERE E.ID_ENT_ENT = S.ID_FP AND E.NATURE_ENTREE = 3)";
constexpr auto kOrphanConsumptionHeaders =
    "DELETE FROM ENTETE_SORTIES H WHERE H.NATURE_SORTIE = 4 AND H.ID_FP IS NOT NULL AND NOT EXISTS "
    "(SELECT 1 FROM ENTETE_ENTREES E WHERE E.ID_ENT_ENT = H.ID_FP AND E.NATURE_ENTREE = 3)";
// The tables have no foreign keys: a header deleted by hand or by an older version leaves its lines
// behind with its key, as lost as lines that never had one.
constexpr auto kEntryLinesWithoutHeader = "DELETE FROM ENTREES L WHERE L.ID_ENTETE IS NULL OR NOT EXISTS "
                                          "(SELECT 1 FROM ENTETE_ENTREES H WHERE H.ID_ENT_ENT = L.ID_ENTETE)";
constexpr auto kExitLinesWithoutHeader = "DELETE FROM SORTIES L WHERE L.ID_ENTETE IS NULL OR NOT EXISTS "
                                         "(SELECT 1 FROM ENTETE_SORTIES H WHERE H.ID_ENT_SORT = L.ID_ENTETE)";

qint64 deleted(db::Transaction& tr, const char* sql)
{
    db::Query q(tr, QString::fromLatin1(sql));
    q.execute();
    return q.rowsAffected();
}

} // namespace

StockCleanUp cleanUpStockMovements(db::Database& database)
{
    db::Transaction tr(database);
    StockCleanUp done;
    // Consumption headers go before the search for exit lines without a header. A line whose own
    // ID_FP is null escapes the first statement, but once its header is deleted by the second, the
    // fourth catches it. With the header step last, such lines would wait for another run.
    done.consumptionLines = deleted(tr, kOrphanConsumptionLines);
    done.consumptionHeaders = deleted(tr, kOrphanConsumptionHeaders);
    done.entryLines = deleted(tr, kEntryLinesWithoutHeader);
    done.exitLines = deleted(tr, kExitLinesWithoutHeader);
    tr.commit();
    return done;
}

// The costing switch wins: with 2 the production type is not looked at, so (2, 3) gives
// ByEntryReference, while (1, 3) gives AverageWithTransfers.
CostRecalculation costRecalculationFor(const Money& costingSwitch, int productionType)
{
    if (costingSwitch == Money::fromInt(2))
        return CostRecalculation::ByEntryReference;
    if (productionType == 2)
        return CostRecalculation::AverageWithProduction;
    if (productionType == 3)
        return CostRecalculation::AverageWithTransfers;
    return CostRecalculation::None;
}

void recalculateCosts(db::Database& database, CostRecalculation recalculation)
{
    const char* procedure = nullptr;
    switch (recalculation) {
    case CostRecalculation::ByEntryReference:
        procedure = "EXECUTE PROCEDURE UPDATE_COUT_REF_ENTREE";
        break;
    case CostRecalculation::AverageWithProduction:
        procedure = "EXECUTE PROCEDURE UPDATE_PAMP";
        break;
    case CostRecalculation::AverageWithTransfers:
        procedure = "EXECUTE PROCEDURE RECALCUL_PAMP_TRANSFERTS";
        break;
    case CostRecalculation::None:
        // Leaves before a transaction is opened.
        return;
    }
    db::Transaction tr(database);
    db::executeSql(tr, QString::fromLatin1(procedure));
    tr.commit();
}

} // namespace vorta::closing
