/*
 * Helpers shared by the company-file services: a rights check that warns the user on refusal, the
 * database service connection, and the building and searching of archive paths.
 */
#include "app/files/files_env.h"

#include "core/commands/rights.h"
#include "core/common/user_interaction.h"
#include "core/db/services.h"
#include "core/dm/tdm.h"

#include <QDir>

namespace vorta::files {

bool requireSuperAdmin(const FilesEnv& env, const char* refusal)
{
    if (isSuperAdmin(env.dm, env.login))
        return true;
    env.ui.warn(QString::fromUtf8(refusal));
    return false;
}

db::Services servicesFor(const PathBuilder& paths, const DbAccount& account)
{
    QString server;
    // Embedded databases leave the server text empty; otherwise host "srv" with port 3050 gives
    // "srv/3050".
    if (!paths.isEmbedded()) {
        const ServerAddress address = paths.serverAddress();
        server = address.host + u'/' + QString::number(address.port);
    }
    return db::Services(server, account.user, account.password);
}

QString companyArchiveFolder(const PathBuilder& paths, const QString& companyCode)
{
    return paths.archiveFolder() + QStringLiteral("/CLI") +
           checkedPathName(companyCode, PathNameKind::CompanyCode);
}

QString findNoCase(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    // The exact spelling wins when names differing only by case coexist.
    if (dir.exists(name))
        return dir.absoluteFilePath(name);
    // Directories match as well as files; hidden entries are not listed, so only the exact test
    // above finds them.
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.absoluteFilePath(entry);
    return {};
}

} // namespace vorta::files
