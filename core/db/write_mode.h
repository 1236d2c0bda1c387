#pragma once
// The forced-writes switch of a database's header: on, the engine syncs every page it writes; off, it
// leaves the writes to the system. A database made from the scripts is all or nothing (a failed making
// drops it), so syncing each of the scripts' hundreds of commits buys nothing: the maker switches the
// writes off while it runs them and back on before any data goes in.
#include "core/db/database.h"

namespace vorta::db {

// True when the database `database` is attached to syncs its writes (MON$FORCED_WRITES).
bool forcedWrites(Database& database);
// Sets the switch of the database at `params` through an attachment of its own (the other
// attachments follow it). Throws DatabaseError.
void setForcedWrites(const ConnectionParams& params, bool on);

} // namespace vorta::db
