#include "app/core/login.h"

#include "app/core/password_hash.h"

#include <exception>

namespace vorta {

bool verifyUserPassword(UserStore& store, const UserAccount& user, const QString& typed,
                        QString* upgradeWarning)
{
    if (isPasswordHash(user.passwordHash))
        return verifyPasswordHash(typed, user.passwordHash);
    if (user.legacyPassword.isEmpty() || typed != user.legacyPassword)
        return false;

    // An account from before the hash column: the clear text goes away at its first successful login.
    // Refusing the login when that write fails would not remove the clear text either, so the user
    // gets in and the failure is reported instead of being swallowed.
    QString reason;
    try {
        store.storePasswordHash(user.id, hashPassword(typed));
        return true;
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
    } catch (...) {
        reason = QStringLiteral("erreur inconnue");
    }
    if (upgradeWarning)
        *upgradeWarning =
            QStringLiteral("Le mot de passe de l'utilisateur « %1 » est enregistré en clair et n'a "
                           "pas pu être remplacé par son empreinte : %2\nLa conversion sera "
                           "retentée à la prochaine connexion.")
                .arg(user.name, reason);
    return true;
}

LoginResult checkLogin(UserStore& store, const QString& userName, const QString& password)
{
    LoginResult result;
    result.user = store.findUser(userName);
    if (!result.user) {
        result.status = LoginStatus::UnknownUser;
        result.message = QString::fromUtf8(kUnknownUserMessage);
        return result;
    }
    if (result.user->blocked) {
        result.status = LoginStatus::Blocked;
        result.message = QString::fromUtf8(kBlockedUserMessage);
        return result;
    }
    if (isPasswordHash(result.user->passwordHash) && !isReadablePasswordHash(result.user->passwordHash)) {
        result.status = LoginStatus::DamagedAccount;
        result.message = QString::fromUtf8(kDamagedAccountMessage).arg(result.user->name);
        return result;
    }
    if (!verifyUserPassword(store, *result.user, password, &result.warning)) {
        result.status = LoginStatus::WrongPassword;
        result.message = QString::fromUtf8(kWrongPasswordMessage);
        return result;
    }
    result.status = LoginStatus::Accepted;
    return result;
}

} // namespace vorta
