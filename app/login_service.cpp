/*
 * Checks credentials against the user store and, after an accepted login only, makes that account
 * the current one in the shared state and the user datasets.
 */
#include "app/login_service.h"

#include "core/dm/tdm.h"

namespace vorta {

LoginService::LoginService(TDM& dm, LoginState& state) : m_dm(dm), m_state(state), m_store(dm) {}

void LoginService::prepare()
{
    m_store.ensurePasswordHashColumn();
}

bool LoginService::listConnected() const
{
    return m_dm.GEST_DOS.isConnected();
}

LoginResult LoginService::login(const QString& userName, const QString& password)
{
    LoginResult result = checkLogin(m_store, userName, password);
    if (result.accepted())
        applyLogin(*result.user);
    return result;
}

LoginResult LoginService::reauthenticate(const QString& userName, const QString& password)
{
    // The check is the one login() makes, but the current user stays unchanged even when another
    // account is given.
    return checkLogin(m_store, userName, password);
}

bool LoginService::verifyOwnPassword(const QString& password)
{
    const std::optional<UserAccount> user = m_store.findUser(m_state.userName);
    return user && verifyUserPassword(m_store, *user, password);
}

void LoginService::applyLogin(const UserAccount& user)
{
    m_state.userName = user.name;
    m_state.userId = user.id;
    m_dm.setCurrentUserId(user.id);
    // Both datasets are closed before the new ID is set and then reopened, so that their queries
    // run again for this user instead of keeping the previous one's rows.
    data::Dataset& actif = m_dm.Actif_user();
    actif.close();
    actif.setParam(QStringLiteral("ID"), user.id);
    actif.open();
    data::Dataset& roles = m_dm.ROLES();
    roles.close();
    roles.setParam(QStringLiteral("ID"), user.id);
    roles.open();
}

} // namespace vorta
