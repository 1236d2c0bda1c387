#pragma once
// Stopping a statement that runs in another thread is Database::cancelOperation; this is the step
// after it.
namespace vorta::db {

class Database;

// A stop request that came when nothing ran would stop the next statement: once the statement asked
// to stop is over, this forgets such a request. Call it from the thread using the attachment.
void clearCancel(Database& db);

} // namespace vorta::db
