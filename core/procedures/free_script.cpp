/*
 * Runs maintenance statements in the caller's transaction, either as a list with bound parameters
 * or as one script text handed to ScriptRunner.
 */
#include "core/procedures/free_script.h"

namespace vorta::procedures {

void scriptLibre(db::Transaction& tr, const std::vector<FreeStatement>& statements)
{
    int index = 0;
    for (const FreeStatement& s : statements) {
        ++index;
        try {
            db::executeSql(tr, s.sql, s.params);
        } catch (const db::DatabaseError& e) {
            // The SQL text is substituted last, so a %1 or %2 inside it is not taken for a
            // placeholder.
            throw e.withContext(QStringLiteral("script_libre, instruction %1 « %2 »")
                                    .arg(index)
                                    .arg(s.sql.left(120).simplified()));
        }
    }
}

db::ScriptResult scriptLibre(db::Transaction& tr, const QString& script)
{
    db::ScriptRunner runner(tr);
    return runner.run(script, QStringLiteral("script_libre"), db::ScriptRunner::OnError::Stop);
}

} // namespace vorta::procedures
