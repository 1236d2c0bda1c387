#pragma once
// How a company database is made from the program's scripts, in one place for every caller: the
// company-file manager making a company's first year and the year-end closing making the next one.
// The file is created empty with the installation's account, the table script "creer_dossier.sql" of
// the program's folder is run into it, and the two built-in third parties the documents refer to are
// added; the update scripts (update_scripts.h) then bring its procedures to the level of the others.
#include "core/db/database.h"

#include <QString>
#include <functional>
#include <optional>

namespace vorta::procedures {

inline constexpr auto kCreationScript = "creer_dossier.sql";

// The table script of `programFolder`, or nothing when the file is absent. Throws std::runtime_error
// with a French message when it exists but cannot be read.
std::optional<QString> readCreationScript(const QString& programFolder);

// An empty company database at `params` (its page size and page cache those of every company file);
// `database` is left connected to it. Throws the engine's error, nothing made. A company's file keeps
// forced writes; only a file thrown away after use (a test's) is made without them.
void createEmptyCompanyDatabase(db::Database& database, const db::ConnectionParams& params,
                                bool forcedWrites = true);

// The table script run in `tr` and committed; `progress` hears the statements run.
void runCreationScript(db::Transaction& tr, const QString& scriptText,
                       const std::function<void(int done, int total)>& progress = {});

// The production supplier (-1, "F0000") and the counter customer (0, "C0000") that production entries
// and counter sales refer to, each added when absent (not committed).
void addBuiltInParties(db::Transaction& tr);

} // namespace vorta::procedures
