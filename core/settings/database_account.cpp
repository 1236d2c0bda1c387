/*
 * Works out the database user and password from up to three sources: environment variables, then
 * the account file for what they leave open, then a built-in user name. The file's permissions are
 * tested before its content is parsed.
 */
#include "core/settings/database_account.h"

#include "core/settings/connection_settings.h"
#include "core/settings/ini_file.h"

#include <QFile>
#include <QFileInfo>

namespace vorta {

DatabaseAccount loadDatabaseAccount(const QString& folder)
{
    const QString envUser = qEnvironmentVariable("VORTA_DB_USER");
    // Presence counts here, not content: a password variable set to an empty text is an answer and
    // keeps the file's password out.
    const bool passwordFromEnv = qEnvironmentVariableIsSet("VORTA_DB_PASSWORD");

    DatabaseAccount account;
    account.user = envUser;
    if (passwordFromEnv)
        account.password = qEnvironmentVariable("VORTA_DB_PASSWORD");

    const QString path = folder + u'/' + QLatin1String(kDatabaseAccountFile);
    // A user from the environment without a password variable still needs the file, which then
    // supplies only the password.
    if ((envUser.isEmpty() || !passwordFromEnv) && QFileInfo::exists(path)) {
        constexpr auto shared = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        if (QFile::permissions(path) & shared)
            throw SettingsError(
                QStringLiteral("Le fichier « %1 » contient le compte de la base de données et ne "
                               "doit être lisible que par son propriétaire (chmod 600).")
                    .arg(path)
                    .toStdString());
        const IniFile ini(path);
        const QString section = QStringLiteral("Database");
        if (account.user.isEmpty())
            account.user = ini.readString(section, QStringLiteral("User_Name"));
        if (!passwordFromEnv)
            account.password = ini.readString(section, QStringLiteral("Password"));
    }
    if (account.user.isEmpty())
        account.user = QStringLiteral("SYSDBA");
    return account;
}

} // namespace vorta
