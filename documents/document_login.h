#pragma once
// What the document services need of the logged-in user.
#include <QString>

namespace vorta::documents {

struct DocumentLogin
{
    QString userName;        // USERS.USERS, written to UTILISATEUR of new documents and settlements
    qint64 userId = -1;      // USERS.ID_USERS: the row of `Actif_user` reloaded before a rights check
    bool verouiller = false; // USERS.VEROUILLER as read at login: may unlock closed documents
};

} // namespace vorta::documents
