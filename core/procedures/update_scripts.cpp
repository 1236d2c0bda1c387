/*
 * Loads the update scripts into memory and applies them to a company database, one pass per
 * script. The list of names drives both halves: loading reads files in that order, and running
 * looks each text up by name. Passes share the caller's transaction, which is committed or rolled
 * back with its context retained, so a later pass sees what the earlier ones committed. Database
 * errors are stored in the report instead of being thrown, so callers have to check it.
 */
#include "core/procedures/update_scripts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vorta::procedures {

namespace {

const QString kParams = QStringLiteral("alter_params_double_u.sql");
const QString kActivities = QStringLiteral("script_creation_activites_nae.sql");
const QString kG50 = QStringLiteral("maj_gn50.sql");
const QString kProcedures = QStringLiteral("alter_all_proc.sql");
const QString kAudit = QStringLiteral("install_audit_all.sql");

} // namespace

const QStringList& updateScriptNames()
{
    static const QStringList names{kParams, kActivities, kG50, kProcedures, kAudit};
    return names;
}

UpdateScripts UpdateScripts::load(const QString& folder)
{
    const QDir dir(folder);
    // Checked before anything is read, so a folder lacking either file yields no partial set.
    if (!QFileInfo::exists(dir.absoluteFilePath(kProcedures)) ||
        !QFileInfo::exists(dir.absoluteFilePath(kG50)))
        throw UpdateScriptMissing();
    UpdateScripts s;
    for (const QString& name : updateScriptNames()) {
        QFile f(dir.absoluteFilePath(name));
        if (!f.exists())
            continue;
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("Lecture impossible du fichier %1 : %2")
                                         .arg(name, f.errorString())
                                         .toStdString());
        s.m_texts.emplace_back(name, QString::fromUtf8(f.readAll()));
    }
    return s;
}

// An empty file still yields a value and its pass runs; only an absent file gives nullopt.
std::optional<QString> UpdateScripts::text(const QString& name) const
{
    for (const auto& [n, t] : m_texts)
        if (n == name)
            return t;
    return std::nullopt;
}

// Skipped passes count as ok, since only a recorded failure matters.
bool UpdateReport::ok() const
{
    for (const UpdatePass& p : passes)
        if (p.failure)
            return false;
    return true;
}

bool hasUserTable(db::Transaction& tr, const QString& table)
{
    // The name is upper-cased because Firebird stores unquoted identifiers that way; a table
    // created with a quoted lower-case name is not found.
    return db::selectValue(tr,
                           QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                                          "AND TRIM(RDB$RELATION_NAME) = :T"),
                           {{QStringLiteral("T"), table.trimmed().toUpper()}})
               .toLongLong() > 0;
}

UpdateReport runUpdateScripts(db::Transaction& tr, const UpdateScripts& scripts,
                              const std::optional<CompanyIdentity>& company, const UpdateProgress& progress)
{
    UpdateReport report;
    for (const QString& name : updateScriptNames()) {
        UpdatePass pass;
        pass.script = name;
        const std::optional<QString> text = scripts.text(name);
        bool run = text.has_value();
        try {
            // Tested when the pass's turn comes, so tables made by earlier passes count.
            if (run && name == kActivities)
                run = !hasUserTable(tr, QStringLiteral("CLIENTS_ACTIVITES"));
            if (run && name == kG50)
                run = !hasUserTable(tr, QStringLiteral("G50_2025"));
            if (run) {
                db::ScriptRunner runner(tr);
                if (progress)
                    runner.setProgress(
                        [&progress, &name](int done, int total) { progress(name, done, total); });
                runner.run(*text, name, db::ScriptRunner::OnError::Stop);
                // Reached only if the whole script succeeded; a pass that stopped midway has a
                // failure and ran still false.
                pass.ran = true;
                // The IS NULL condition keeps an existing code on later updates. An error here is
                // recorded against this pass, although ran is already true.
                if (name == kProcedures && company)
                    db::executeSql(
                        tr,
                        QStringLiteral("UPDATE PARAMETRES SET CODE_DOSSIER = :CODE, NOM_DOSSIER = :NOM "
                                       "WHERE CODE_DOSSIER IS NULL"),
                        {{QStringLiteral("CODE"), company->code.left(12)},
                         {QStringLiteral("NOM"), company->denomination.left(128)}});
            }
            // Inside the try, so a failing commit is recorded as the pass's failure too.
            if (tr.isActive())
                tr.commitRetaining();
        } catch (const db::DatabaseError& e) {
            pass.failure = e;
            // What the failing statement left pending is undone; the definitions committed before stay.
            try {
                // A rollback error is swallowed to keep the first failure in the report and let
                // the loop go on.
                if (tr.isActive())
                    tr.rollbackRetaining();
            } catch (const db::DatabaseError&) {
            }
        }
        report.passes.push_back(pass);
    }
    return report;
}

} // namespace vorta::procedures
