#pragma once
// The login of the list database's users and the state it leaves for the whole run: the user's name
// and id, `Actif_user` open on the user's row and `ROLES` on the user's rights rows.
#include "app/core/login.h"
#include "app/list_user_store.h"
#include "core/commands/login_state.h"

namespace vorta {

class TDM;

class LoginService
{
public:
    LoginService(TDM& dm, LoginState& state);

    // What the login dialog does when it is created: the hash column is made sure of.
    void prepare();
    // False when start-up could not connect the list database (its failure was shown then).
    bool listConnected() const;
    // Why start-up could not connect the list database, as it was shown then (empty when it could).
    void setListFailure(const QString& text) { m_listFailure = text; }
    QString listFailure() const { return m_listFailure; }
    QStringList userNames() { return m_store.userNames(); }
    bool hasUsers() { return m_store.hasUsers(); }

    // Mode 0: checks the name and password; when accepted, sets the login state (name, id, Actif_user,
    // ROLES). A refused login changes nothing.
    LoginResult login(const QString& userName, const QString& password);
    // Mode 1 (confirmation before deleting a company file): the same check, the state left as it is.
    LoginResult reauthenticate(const QString& userName, const QString& password);

    // True when `password` is the logged-in user's (change of one's own password).
    bool verifyOwnPassword(const QString& password);

    ListUserStore& store() { return m_store; }

private:
    void applyLogin(const UserAccount& user);

    TDM& m_dm;
    LoginState& m_state;
    ListUserStore m_store;
    QString m_listFailure;
};

} // namespace vorta
