#pragma once
// The depot script (add_magazin): creates the main depot "PRINCIPALE" with key 1 and assigns every
// document and line to it. Run by the depot list when no depot exists.
#include "core/db/database.h"

namespace vorta::procedures {

// Inserts the depot, sets ID_MAGAZIN = 1 on every row of ENTETE_SORTIES, SORTIES, ENTETE_ENTREES and
// ENTREES, and commits keeping the transaction's context. The depot generator is moved past 1 so that
// the next depot added from the list does not draw the key 1 again. A second run fails on the
// duplicate key at the first statement and changes nothing.
void addMagazin(db::Transaction& tr);

} // namespace vorta::procedures
