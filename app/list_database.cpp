#include "app/list_database.h"

#include "core/db/script.h"
#include "core/dm/tdm.h"
#include "core/procedures/list_upgrade.h"
#include "core/settings/path_builder.h"

#include <QDir>
#include <QFileInfo>

namespace vorta {

namespace {

void createListDatabase(TDM& dm, const QString& scriptFolder)
{
    const QString script = QDir(scriptFolder).absoluteFilePath(QLatin1String(kListDatabaseScript));
    if (!QFileInfo::exists(script))
        throw ListDatabaseError(QStringLiteral("Le script « %1 » est introuvable dans « %2 » : la base des "
                                               "dossiers ne peut pas être créée.")
                                    .arg(QLatin1String(kListDatabaseScript), scriptFolder)
                                    .toStdString());
    dm.GEST_DOS.create();
    try {
        db::ScriptRunner runner(dm.T_GEST_DOS);
        runner.runFile(script);
        dm.T_GEST_DOS.commit();
    } catch (...) {
        // A half-built list would pass for a complete one at the next start.
        try {
            if (dm.T_GEST_DOS.isActive())
                dm.T_GEST_DOS.rollback();
            dm.GEST_DOS.drop();
        } catch (...) {
        }
        throw;
    }
}

// The embedded engine opens a database for one process only.
void connectListDatabase(TDM& dm, const QString& path)
{
    try {
        dm.GEST_DOS.connect();
    } catch (const db::DatabaseError& e) {
        // The engine's own words name neither the other program nor what to do about it.
        if (e.category() == db::ErrorCategory::InUse)
            throw e.withContext(
                QStringLiteral("La base des dossiers %1 est déjà ouverte par un autre programme "
                               "sur cet ordinateur : fermez-le puis relancez celui-ci. "
                               "Réponse du moteur")
                    .arg(path));
        throw;
    }
}

} // namespace

void openListDatabase(TDM& dm, const PathBuilder& paths, const QString& scriptFolder)
{
    if (dm.GEST_DOS.isConnected())
        dm.GEST_DOS.disconnect();
    const QString path = paths.listDatabasePath();
    dm.GEST_DOS.setDatabaseName(paths.connectionString(path));
    if (paths.isEmbedded()) {
        if (!QFileInfo::exists(path)) {
            QDir().mkpath(paths.dataFolder());
            createListDatabase(dm, scriptFolder);
        } else {
            connectListDatabase(dm, path);
        }
    } else {
        try {
            dm.GEST_DOS.connect();
        } catch (const db::DatabaseError& e) {
            if (e.category() != db::ErrorCategory::NotFound)
                throw;
            createListDatabase(dm, scriptFolder);
        }
    }
    if (!dm.T_GEST_DOS.isActive())
        dm.T_GEST_DOS.start();
    // An older list database is brought up to date at every start (missing and narrow columns).
    procedures::alterDossiers(dm.T_GEST_DOS);
}

} // namespace vorta
