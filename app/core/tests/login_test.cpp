/*
 * Checks checkLogin and, through it, verifyUserPassword against users held in memory. Each test
 * starts from the same six accounts, which SetUp puts in a fresh MemoryUserStore: hashed, blocked,
 * legacy only, without any password, hashed with a stale legacy value, and damaged. The tests then
 * look at the result's status, message and warning, and at the store itself, whose write counter
 * and failure switch show when a clear-text password is replaced and what remains when that fails.
 */
#include "app/core/login.h"
#include "app/core/password_hash.h"

#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

namespace vorta {
namespace {

// USERS rows in memory; the login logic sees it only through UserStore.
class MemoryUserStore : public UserStore
{
public:
    // Adding a name that exists replaces its row, which is how a test below changes a password.
    void add(UserAccount user) { m_users[user.name] = std::move(user); }
    // The reference points into the map and follows later changes to the row; an unknown name
    // throws.
    const UserAccount& user(const QString& name) const { return m_users.at(name); }

    std::optional<UserAccount> findUser(const QString& name) override
    {
        const auto it = m_users.find(name);
        return it == m_users.end() ? std::nullopt : std::optional<UserAccount>(it->second);
    }
    void storePasswordHash(int userId, const QString& hash) override
    {
        // Counted before the failure, so a refused attempt is included in the total.
        ++writes;
        if (failWrites)
            throw std::runtime_error("lock conflict on no wait transaction");
        // The map is keyed by name while the login passes the id, hence the walk over the rows.
        // Both fields change together, as UserStore requires.
        for (auto& [name, u] : m_users)
            if (u.id == userId) {
                u.passwordHash = hash;
                u.legacyPassword.clear();
            }
    }

    bool failWrites = false;
    int writes = 0;

private:
    std::map<QString, UserAccount> m_users;
};

// A stored hash with few iterations keeps the table fast; the login reads the count from the text.
QString quickHash(const QString& password)
{
    // The count 1000 stands in the text and in the derivation; the two must stay equal or no
    // password would match.
    const QByteArray salt = generateRandomBytes(16);
    return QStringLiteral("pbkdf2-sha256$1000$") + QString::fromLatin1(salt.toBase64()) + u'$' +
           QString::fromLatin1(pbkdf2HmacSha256(password.toUtf8(), salt, 1000, 32).toBase64());
}

class LoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Ids and names must stay distinct, since the store finds rows by both. The count
        // 2000000000 of the last row still fits an int, so it is the bound of 10000000 in
        // parseStoredHash that refuses it, not the number parsing.
        m_store.add({1, QStringLiteral("ADMIN"), {}, quickHash(QStringLiteral("Mot2Passe")), false});
        m_store.add({2, QStringLiteral("BLOQUE"), {}, quickHash(QStringLiteral("x")), true});
        m_store.add({3, QStringLiteral("ANCIEN"), QStringLiteral("vieux"), {}, false});
        m_store.add({4, QStringLiteral("VIDE"), {}, {}, false});
        // Hash and a stale legacy value: the hash alone decides.
        m_store.add({5, QStringLiteral("MIXTE"), QStringLiteral("ancien"),
                     quickHash(QStringLiteral("nouveau")), false});
        // A row whose count would hold the login for hours: a damaged account, refused at once.
        m_store.add({6,
                     QStringLiteral("ENDOMMAGE"),
                     {},
                     QStringLiteral("pbkdf2-sha256$2000000000$AQIDBAUGBwgJCgsM$ea8CTuOflSuPeF/VnIQh/8aLysc="),
                     false});
    }
    MemoryUserStore m_store;
};

TEST_F(LoginTest, OutcomesAndMessages)
{
    struct Case
    {
        const char* name;
        const char* password;
        LoginStatus status;
        const char* message;
    };
    // BLOQUE is given its right password and is still refused, because the block is tested before
    // the password. "admin" shows that names are case-sensitive, and VIDE that an empty password
    // does not match an account without one.
    const Case cases[] = {
        {"ADMIN", "Mot2Passe", LoginStatus::Accepted, ""},
        {"ADMIN", "mot2passe", LoginStatus::WrongPassword, "Erreur mot de passe"},
        {"ADMIN", "", LoginStatus::WrongPassword, "Erreur mot de passe"},
        {"admin", "Mot2Passe", LoginStatus::UnknownUser, "erreur nom d'utilisateur"},
        {"PERSONNE", "x", LoginStatus::UnknownUser, "erreur nom d'utilisateur"},
        {"BLOQUE", "x", LoginStatus::Blocked,
         "Utilisateur bloqué veuillez contacter votre administrateur réseau"},
        {"VIDE", "", LoginStatus::WrongPassword, "Erreur mot de passe"},
        {"VIDE", "x", LoginStatus::WrongPassword, "Erreur mot de passe"},
        {"MIXTE", "ancien", LoginStatus::WrongPassword, "Erreur mot de passe"},
        {"MIXTE", "nouveau", LoginStatus::Accepted, ""},
        {"ANCIEN", "Vieux", LoginStatus::WrongPassword, "Erreur mot de passe"},
        {"ENDOMMAGE", "x", LoginStatus::DamagedAccount,
         "Le compte « ENDOMMAGE » est endommagé (empreinte du mot de passe illisible) : veuillez contacter "
         "votre administrateur réseau"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.password);
        const LoginResult r = checkLogin(m_store, QString::fromUtf8(c.name), QString::fromUtf8(c.password));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_TRUE(r.warning.isEmpty());
        // The account is filled in for refusals too, so its presence alone does not mean the login
        // was accepted.
        EXPECT_EQ(r.accepted(), r.user.has_value() && c.status == LoginStatus::Accepted);
    }
    // ANCIEN is the one account here that could be converted, and its wrong password is refused
    // before any write.
    EXPECT_EQ(m_store.writes, 0) << "only a legacy login writes";
}

TEST_F(LoginTest, LegacyPasswordIsReplacedByAHashAtFirstLogin)
{
    const LoginResult first = checkLogin(m_store, QStringLiteral("ANCIEN"), QStringLiteral("vieux"));
    ASSERT_TRUE(first.accepted());
    EXPECT_EQ(first.user->id, 3);
    EXPECT_TRUE(first.warning.isEmpty());

    const UserAccount& stored = m_store.user(QStringLiteral("ANCIEN"));
    EXPECT_TRUE(stored.legacyPassword.isEmpty());
    EXPECT_TRUE(isPasswordHash(stored.passwordHash));
    // The replacement comes from hashPassword, so it carries the full count and not the 1000 of
    // quickHash.
    EXPECT_TRUE(stored.passwordHash.startsWith(QStringLiteral("pbkdf2-sha256$120000$")));

    EXPECT_TRUE(checkLogin(m_store, QStringLiteral("ANCIEN"), QStringLiteral("vieux")).accepted());
    EXPECT_EQ(m_store.writes, 1) << "from then on the hash decides";

    // After a password change the old legacy value is worth nothing.
    UserAccount changed = stored;
    // `changed` is a copy; `stored` still refers to the row in the store and shows the new hash
    // once add has run.
    changed.passwordHash = quickHash(QStringLiteral("neuf"));
    m_store.add(changed);
    EXPECT_EQ(checkLogin(m_store, QStringLiteral("ANCIEN"), QStringLiteral("vieux")).status,
              LoginStatus::WrongPassword);
    EXPECT_TRUE(checkLogin(m_store, QStringLiteral("ANCIEN"), QStringLiteral("neuf")).accepted());
}

TEST_F(LoginTest, FailedUpgradeIsReportedNotSwallowed)
{
    m_store.failWrites = true;
    const LoginResult r = checkLogin(m_store, QStringLiteral("ANCIEN"), QStringLiteral("vieux"));
    EXPECT_TRUE(r.accepted());
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_TRUE(r.warning.contains(QStringLiteral("ANCIEN")));
    // The exception's text has to reach the warning, as it is the only trace of the cause.
    EXPECT_TRUE(r.warning.contains(QStringLiteral("lock conflict on no wait transaction")));
    // The store throws before touching the row, so the old password is still there for the next
    // attempt.
    EXPECT_EQ(m_store.user(QStringLiteral("ANCIEN")).legacyPassword, QStringLiteral("vieux"));

    // The next login tries again and, once the write goes through, the clear text is gone.
    m_store.failWrites = false;
    const LoginResult next = checkLogin(m_store, QStringLiteral("ANCIEN"), QStringLiteral("vieux"));
    EXPECT_TRUE(next.accepted());
    EXPECT_TRUE(next.warning.isEmpty());
    EXPECT_TRUE(m_store.user(QStringLiteral("ANCIEN")).legacyPassword.isEmpty());
    // One failed write and one successful one.
    EXPECT_EQ(m_store.writes, 2);
}

TEST_F(LoginTest, WrongLegacyPasswordWritesNothing)
{
    // The trailing space matters: the typed password is compared untrimmed.
    EXPECT_EQ(checkLogin(m_store, QStringLiteral("ANCIEN"), QStringLiteral("vieux ")).status,
              LoginStatus::WrongPassword);
    EXPECT_EQ(m_store.writes, 0);
    EXPECT_EQ(m_store.user(QStringLiteral("ANCIEN")).legacyPassword, QStringLiteral("vieux"));
}

} // namespace
} // namespace vorta
