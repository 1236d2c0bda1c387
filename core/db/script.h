#pragma once
// Runs the program's .sql scripts the way the database tools do: "SET TERM" changes the
// terminator, every data-definition statement is committed at once (DDL only takes effect at
// commit), data statements run in the given transaction.
#include "core/db/database.h"

#include <functional>
#include <optional>

namespace vorta::db {

struct ScriptStatement
{
    QString text;
    int line = 0; // 1-based line of the statement's first character
};

// Splits a script into statements, following "SET TERM" and skipping comments and the client
// directives that are not SQL ("SET SQL DIALECT", "SET NAMES", "SET AUTODDL", ...).
std::vector<ScriptStatement> splitScript(const QString& text);

struct ScriptFailure
{
    int index = 0; // 0-based statement number
    int line = 0;
    QString statement;
    DatabaseError error;
};

struct ScriptResult
{
    int executed = 0;
    std::vector<ScriptFailure> failures;
    bool ok() const { return failures.empty(); }
};

class ScriptRunner
{
public:
    enum class OnError { Stop, Continue };

    ScriptRunner(Transaction& tr) : m_tr(&tr) {}

    // Stop: the first failing statement throws a DatabaseError naming the script, the statement
    // and its line; what ran before stays committed where it was DDL. Continue: failures are
    // collected and the script goes on.
    ScriptResult run(const QString& text, const QString& sourceName, OnError mode = OnError::Stop);
    ScriptResult runFile(const QString& path, OnError mode = OnError::Stop);

    void setProgress(std::function<void(int done, int total)> cb) { m_progress = std::move(cb); }

private:
    Transaction* m_tr;
    std::function<void(int, int)> m_progress;
};

} // namespace vorta::db
