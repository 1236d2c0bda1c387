#pragma once
// The update scripts of a company database, found in the program's folder and run in this order on every
// fiscal year of a company file: "alter_params_double_u.sql", "script_creation_activites_nae.sql",
// "maj_gn50.sql", "alter_all_proc.sql", "install_audit_all.sql".
#include "core/db/database.h"
#include "core/db/script.h"

#include <functional>
#include <optional>
#include <stdexcept>

namespace vorta::procedures {

// The five file names, in running order.
const QStringList& updateScriptNames();

class UpdateScriptMissing : public std::runtime_error
{
public:
    UpdateScriptMissing() : std::runtime_error("Fichier mise à jour introuvable...!") {}
    QString message() const { return QString::fromUtf8(what()); }
};

// The texts of the scripts, read once and run on every year.
class UpdateScripts
{
public:
    // Reads the scripts of `folder`. "alter_all_proc.sql" and "maj_gn50.sql" are required
    // (UpdateScriptMissing); the other three passes are skipped when their file is absent.
    static UpdateScripts load(const QString& folder);

    // The text of a script by file name; empty when the file was absent.
    std::optional<QString> text(const QString& name) const;

private:
    std::vector<std::pair<QString, QString>> m_texts;
};

// The company row's identity, written into PARAMETRES when the year's settings row has no company code.
struct CompanyIdentity
{
    QString code;         // LISTE_DOS.CODE_DOS
    QString denomination; // LISTE_DOS.DENOMINATION
};

struct UpdatePass
{
    QString script;
    bool ran = false;                         // false: file absent, or the database already had the table
    std::optional<db::DatabaseError> failure; // the statement that stopped the pass, with its line
};

struct UpdateReport
{
    std::vector<UpdatePass> passes;
    bool ok() const;
};

// Runs the five passes on the database of `tr`. A pass stops at its first failing statement (the
// definitions before it stay); the next pass still runs, as the update command goes on year after year.
//  - pass 2 runs only when the database has no table CLIENTS_ACTIVITES, pass 3 only without G50_2025;
//  - after pass 4, a settings row without CODE_DOSSIER gets the company's code and name.
// Each pass ends with a commit that keeps the transaction's context.
// `progress`, when given, hears each pass's statements as they run (script, statements done, total).
using UpdateProgress = std::function<void(const QString& script, int done, int total)>;
UpdateReport runUpdateScripts(db::Transaction& tr, const UpdateScripts& scripts,
                              const std::optional<CompanyIdentity>& company = std::nullopt,
                              const UpdateProgress& progress = {});

// True when the database has a user table of that name.
bool hasUserTable(db::Transaction& tr, const QString& table);

} // namespace vorta::procedures
