#pragma once
// Who is logged in. Set once per run by the login; the main window shows the name in its hidden label
// `utilisateur`, the data module holds the id (`TDM::currentUserId`, parameter of `DOSSIERS`).
#include <QString>

namespace vorta {

struct LoginState
{
    qint64 userId = -1; // USERS.ID_USERS
    QString userName;   // USERS.USERS, empty while nobody is logged in

    bool isLoggedIn() const { return !userName.isEmpty(); }
};

} // namespace vorta
