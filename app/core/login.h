#pragma once
// The login check shared by the login dialog (first start and re-authentication before a company file
// is deleted) and its tests. It reads and writes users through a UserStore, so it holds no database
// code and shows nothing: the dialog shows the message of the result.
#include <QString>
#include <optional>

namespace vorta {

// One row of USERS as the login needs it.
struct UserAccount
{
    int id = 0;             // ID_USERS
    QString name;           // USERS
    QString legacyPassword; // PASSWORDS: clear text from before the hash column, normally empty
    QString passwordHash;   // PASSWORD_HASH trimmed; empty when the column is missing or unreadable
    bool blocked = false;   // BLOQUER <> 0
};

class UserStore
{
public:
    virtual ~UserStore() = default;
    // The user whose name equals `name` exactly (case kept); empty when there is none.
    virtual std::optional<UserAccount> findUser(const QString& name) = 0;
    // Stores `hash` as the user's PASSWORD_HASH (adding the column when missing) and empties the
    // user's PASSWORDS, in one committed change. Throws on failure.
    virtual void storePasswordHash(int userId, const QString& hash) = 0;
};

inline constexpr auto kUnknownUserMessage = "erreur nom d'utilisateur";
inline constexpr auto kBlockedUserMessage =
    "Utilisateur bloqué veuillez contacter votre administrateur réseau";
inline constexpr auto kWrongPasswordMessage = "Erreur mot de passe";
inline constexpr auto kDamagedAccountMessage =
    "Le compte « %1 » est endommagé (empreinte du mot de passe illisible) : veuillez contacter votre "
    "administrateur réseau";

enum class LoginStatus { Accepted, UnknownUser, Blocked, WrongPassword, DamagedAccount };

struct LoginResult
{
    LoginStatus status = LoginStatus::WrongPassword;
    // The account, when the name was found.
    std::optional<UserAccount> user;
    // What to show when refused (empty when accepted).
    QString message;
    // Accepted with a clear-text password that could not be replaced by its hash: the reason, to be
    // shown so the clear text does not stay unnoticed. The next login tries again.
    QString warning;

    bool accepted() const { return status == LoginStatus::Accepted; }
};

// True when `typed` is the user's password. A stored hash alone decides. Without one, a non-empty
// legacy value equal to `typed` (case-sensitive) is accepted and replaced by a hash; when that write
// fails the answer is still true and `upgradeWarning` (when given) receives the reason. An account
// with neither a hash nor a legacy value refuses every password, the empty one included.
bool verifyUserPassword(UserStore& store, const UserAccount& user, const QString& typed,
                        QString* upgradeWarning = nullptr);

// The login of `userName` with `password`: unknown name, blocked user, a stored hash that is not of a
// readable form (damaged account: refused without computing it), wrong password, or accepted.
// Errors of the store's lookup are not caught.
LoginResult checkLogin(UserStore& store, const QString& userName, const QString& password);

} // namespace vorta
