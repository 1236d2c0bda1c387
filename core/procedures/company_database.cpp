/*
 * Builds a company database in steps that the caller puts together: read the table script, create
 * the empty file, run the script, then add the two built-in parties. The script run commits its
 * transaction, while the rows added by addBuiltInParties wait for the caller's commit.
 */
#include "core/procedures/company_database.h"

#include "core/db/script.h"
#include "core/db/write_mode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace vorta::procedures {

// Keeps an absent file apart from an unreadable one: the first gives nullopt, the second throws.
// An empty file gives an empty text, not nullopt.
std::optional<QString> readCreationScript(const QString& programFolder)
{
    const QString path = QDir(programFolder).absoluteFilePath(QLatin1String(kCreationScript));
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Lecture impossible du fichier %1 : %2")
                                     .arg(path, file.errorString())
                                     .toStdString());
    return QString::fromUtf8(file.readAll());
}

void createEmptyCompanyDatabase(db::Database& database, const db::ConnectionParams& params, bool forcedWrites)
{
    // Any earlier connection is closed before the parameters change, and create then works from
    // the new ones.
    if (database.isConnected())
        database.disconnect();
    database.setParams(params);
    database.create(8192, db::kCompanyPageBuffers);
    if (!forcedWrites) {
        // The engine takes the setting at an attachment of the file's own.
        database.disconnect();
        db::setForcedWrites(params, false);
        // Connects again so that the caller gets a connected database on this path too.
        database.connect();
    }
}

void runCreationScript(db::Transaction& tr, const QString& scriptText,
                       const std::function<void(int done, int total)>& progress)
{
    db::ScriptRunner runner(tr);
    if (progress)
        runner.setProgress(progress);
    runner.run(scriptText, QLatin1String(kCreationScript));
    // A script can end the transaction with a commit of its own, so commit is called only when one
    // is still open.
    if (tr.isActive())
        tr.commit();
}

void addBuiltInParties(db::Transaction& tr)
{
    // `client` fills the CLIENT column: 0 for the supplier, 1 for the counter customer.
    struct BuiltInParty
    {
        int id;
        const char* code;
        const char* name;
        int client;
    };
    for (const BuiltInParty& p : {BuiltInParty{-1, "F0000", "Fournissuer production", 0},
                                  BuiltInParty{0, "C0000", "Client comptoire", 1}}) {
        // Looks the key up first, so the call can be repeated without a duplicate. If only ID 0
        // exists, -1 is inserted and 0 is skipped; an existing row is left as it is, even if its
        // code or name differs.
        if (db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM CLIENTS WHERE ID_CLIENT = :ID"),
                            {{QStringLiteral("ID"), p.id}})
                .toInt() != 0)
            continue;
        db::executeSql(tr,
                       QStringLiteral("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE) "
                                      "VALUES (:ID, :CODE, :NOM, :C, 0)"),
                       {{QStringLiteral("ID"), p.id},
                        {QStringLiteral("CODE"), QString::fromLatin1(p.code)},
                        {QStringLiteral("NOM"), QString::fromLatin1(p.name)},
                        {QStringLiteral("C"), p.client}});
    }
}

} // namespace vorta::procedures
