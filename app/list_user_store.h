#pragma once
// USERS of the company-file list database as the login reads and writes them. Every statement takes
// its values as parameters; the password hash column is added when an older list database lacks it.
#include "app/core/login.h"

#include <QStringList>

namespace vorta {

class TDM;

class ListUserStore : public UserStore
{
public:
    explicit ListUserStore(TDM& dm) : m_dm(dm) {}

    std::optional<UserAccount> findUser(const QString& name) override;
    // Writes the hash, empties PASSWORDS and commits (keeping the context).
    void storePasswordHash(int userId, const QString& hash) override;

    bool passwordHashColumnExists();
    // Adds USERS.PASSWORD_HASH when missing; errors are ignored (the next call tries again).
    void ensurePasswordHashColumn();
    // Every user name, in the order the list database returns them (the login's drop-down list).
    QStringList userNames();
    bool hasUsers();

private:
    TDM& m_dm;
};

} // namespace vorta
