#pragma once
// The locking script run when a company file is opened (Verouiller): documents dated a whole day or more
// before today are closed (VEROUILLE = 1). Sales documents are closed only when the settings row's
// CLASSE is 1. Only the flag is set; reopening is a user command.
#include "core/db/database.h"

namespace vorta::procedures {

// Rows closed by each statement.
struct LockingReport
{
    int entries = 0;       // ENTETE_ENTREES by DATE_FACT, every kind but the import files
    int importFiles = 0;   // ENTETE_ENTREES of kind 1 by DATE_D10 (customs declaration)
    int settlements = 0;   // REGL_TIERS by DATE_REGT
    int expenses = 0;      // DEPENSES by DATE_DEP
    int receipts = 0;      // RECETTES by DATE_REC
    int sales = 0;         // ENTETE_SORTIES by DATE_PIECE, when PARAMETRES.CLASSE = 1
    int transfers = 0;     // ENTETE_TRANSFERT by DATE_PIECE
    int fundTransfers = 0; // VIR_FONDS by DATE_OPER
    int total() const;
};

// Runs the statements in `tr` and leaves them uncommitted (the opening commits keeping the context, and
// rolls back keeping it when that commit fails). `today` is the program's clock, not the server's date,
// so that a workstation and its tests agree on what "yesterday" is. Rows with no date stay open.
LockingReport verouiller(db::Transaction& tr, const QDate& today);

} // namespace vorta::procedures
