/*
 * Reads and writes the user accounts through the shared list transaction, whether or not the table
 * already has the password hash column. Each lookup first asks the system tables about the column
 * and shapes its query accordingly, so a list that could not be upgraded can still be read.
 */
#include "app/list_user_store.h"

#include "core/db/database.h"
#include "core/dm/tdm.h"

namespace vorta {

bool ListUserStore::passwordHashColumnExists()
{
    if (!m_dm.GEST_DOS.isConnected())
        return false;
    return db::selectValue(
               m_dm.T_GEST_DOS,
               QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                              "'USERS' AND RDB$FIELD_NAME = 'PASSWORD_HASH'"))
               .toInt() > 0;
}

void ListUserStore::ensurePasswordHashColumn()
{
    try {
        if (!m_dm.GEST_DOS.isConnected() || passwordHashColumnExists())
            return;
        db::executeSql(m_dm.T_GEST_DOS, QStringLiteral("ALTER TABLE USERS ADD PASSWORD_HASH VARCHAR(255)"));
        // Firebird carries out schema changes at commit, so the new column can be used only after
        // this; the retaining form keeps the transaction active for the next statements.
        m_dm.T_GEST_DOS.commitRetaining();
    } catch (const std::exception&) {
        // Not fatal: the login still reads the old column, and the next start tries again.
    }
}

std::optional<UserAccount> ListUserStore::findUser(const QString& name)
{
    const bool withHash = passwordHashColumnExists();
    // Should a name occur twice, the row with the lowest ID_USERS wins. Column 4 is in the result
    // only when withHash is true.
    db::Query q(m_dm.T_GEST_DOS,
                QStringLiteral("SELECT FIRST 1 ID_USERS, USERS, PASSWORDS, BLOQUER%1 FROM USERS "
                               "WHERE USERS = :NOM ORDER BY ID_USERS")
                    .arg(withHash ? QStringLiteral(", PASSWORD_HASH") : QString()));
    q.bind(QStringLiteral("NOM"), name);
    q.open();
    if (!q.next())
        return std::nullopt;
    UserAccount u;
    u.id = q.value(0).toInt();
    u.name = q.value(1).toString();
    u.legacyPassword = q.value(2).toString();
    // NULL and 0 both mean not blocked; 1 or another nonzero number blocks.
    u.blocked = !q.isNull(3) && q.value(3).toInt() != 0;
    if (withHash)
        u.passwordHash = q.value(4).toString().trimmed();
    q.close();
    return u;
}

void ListUserStore::storePasswordHash(int userId, const QString& hash)
{
    ensurePasswordHashColumn();
    // One statement sets the hash and empties the old password, so neither change is stored
    // without the other. The commit also covers whatever else is pending in this transaction.
    db::executeSql(
        m_dm.T_GEST_DOS,
        QStringLiteral("UPDATE USERS SET PASSWORD_HASH = :H, PASSWORDS = NULL WHERE ID_USERS = :ID"),
        {{QStringLiteral("H"), hash}, {QStringLiteral("ID"), userId}});
    m_dm.T_GEST_DOS.commitRetaining();
}

QStringList ListUserStore::userNames()
{
    QStringList names;
    db::Query q(m_dm.T_GEST_DOS, QStringLiteral("SELECT USERS FROM USERS ORDER BY ID_USERS"));
    q.open();
    while (q.next())
        names << q.value(0).toString();
    q.close();
    return names;
}

bool ListUserStore::hasUsers()
{
    return db::selectValue(m_dm.T_GEST_DOS, QStringLiteral("SELECT COUNT(*) FROM USERS")).toInt() > 0;
}

} // namespace vorta
