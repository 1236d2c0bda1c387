#pragma once
// The list database's upgrade (ALTER_DOSSIERS), run at every start: each missing column or too narrow
// type of the company-file list is applied behind a test of the system tables, so an up-to-date
// database is left unchanged.
#include "core/db/database.h"

namespace vorta::procedures {

// The script text (statements separated by "SET TERM" blocks).
QString alterDossiersScript();

// Runs the upgrade on the list database of `tr` and commits keeping the transaction's context. Throws
// the first failing statement's error, with the statement and its line.
void alterDossiers(db::Transaction& tr);

} // namespace vorta::procedures
