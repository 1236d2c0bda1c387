#pragma once
// The two repairs of the stock movements of the open company database: the clean-up of movement rows
// that lost what they belong to, and the re-costing of the exits after the fact. Each runs in one
// transaction of its own and commits only once all of it ran, so that a failure (a row another
// workstation holds, a statement the database refuses) leaves the database as it was.
#include "core/db/database.h"
#include "core/money/money.h"

namespace vorta::closing {

// Rows the clean-up deleted.
struct StockCleanUp
{
    qint64 consumptionLines = 0;   // consumption lines (kind 4) of a production sheet that no longer exists
    qint64 consumptionHeaders = 0; // their headers
    qint64 entryLines = 0;         // entry lines without their header
    qint64 exitLines = 0;          // exit lines without their header
    qint64 total() const { return consumptionLines + consumptionHeaders + entryLines + exitLines; }
};

// Deletes the consumption exits whose production sheet is gone and the entry and exit lines whose
// header is missing (no header, or one that no longer exists), then commits. Running it again deletes
// nothing. Throws db::DatabaseError with nothing deleted.
StockCleanUp cleanUpStockMovements(db::Database& database);

// Which re-costing a company gets, by its costing switch (DOSSIERS.TAUX_IFU: 2 is lot costing) and its
// production variant (TYPE_PRODUCTION).
enum class CostRecalculation {
    ByEntryReference,      // lot costing: the exits take their lot's cost (UPDATE_COUT_REF_ENTREE)
    AverageWithProduction, // consumption, production output, invoices and delivery notes (UPDATE_PAMP)
    AverageWithTransfers,  // transfers and exits of kinds 1, 2, 3 and 10 (RECALCUL_PAMP_TRANSFERTS)
    None,                  // nothing to re-cost
};
CostRecalculation costRecalculationFor(const Money& costingSwitch, int productionType);

// Runs the re-costing in one transaction and commits it; None does nothing. Throws db::DatabaseError
// with nothing changed.
void recalculateCosts(db::Database& database, CostRecalculation recalculation);

} // namespace vorta::closing
