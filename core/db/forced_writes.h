#pragma once
// Forced writes: whether the engine waits for each page write to reach the disk before it goes on.
// A new database has them, and every file of the program keeps them (a power cut then loses no
// committed work). A file thrown away after use (a test's copy) may do without: the system then writes
// its pages when it likes, ten times faster for a run of the creation scripts.
#include "core/db/database.h"

namespace vorta::db {

// Writes `forced` into the header of the database `params` names, through an attachment of its own
// (the database owner's right); best with no other attachment open. Throws DatabaseError.
void storeForcedWrites(const ConnectionParams& params, bool forced);

} // namespace vorta::db
