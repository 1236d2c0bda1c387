#pragma once
// The free script (script_libre): statements that a maintenance command builds and runs in the company
// database's transaction, for instance repricing transfer lines at the depot's average cost.
#include "core/db/database.h"
#include "core/db/script.h"

namespace vorta::procedures {

// One statement with its named parameters: values travel as parameters, never inside the text.
struct FreeStatement
{
    QString sql;
    QVariantMap params;
};

// Runs the statements in order in `tr`; the first failure throws a DatabaseError naming the statement
// (its position, from 1, and its text). Nothing is committed.
void scriptLibre(db::Transaction& tr, const std::vector<FreeStatement>& statements);

// Runs a script text the way the database tools do ("SET TERM", one statement after the other, data
// definitions committed at once); stops at the first failure with the statement and its line.
db::ScriptResult scriptLibre(db::Transaction& tr, const QString& script);

} // namespace vorta::procedures
