#pragma once
// Users, their rights rows and the company files each may open, as the users list, the user form,
// the rights grid and the company-access grid change them. Only a super-administrator changes users
// and rights; the one exception is the first account of a new installation.
#include "core/commands/login_state.h"

#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vorta {

class TDM;
class UserInteraction;
class LoginService;

inline constexpr auto kEmptyUserNameMessage = "Utilisateur doit avoir une valeur";
inline constexpr auto kEmptyPasswordMessage = "Mot de passe doit avoir une valeur";
inline constexpr auto kEmptyConfirmationMessage = "Confirmez votre mot de passe";
inline constexpr auto kPasswordMismatchMessage = "Assurez vous du mot de passe";
inline constexpr auto kOnlyOneUserMessage = "Vous n'avez qu'un seul utilisateur";
inline constexpr auto kConfirmDeleteUserMessage = "Confirmer la suppression";
inline constexpr auto kWrongOldPasswordMessage = "Erreur ancien mot de passee";
inline constexpr auto kUsersRefusedMessage = "Vous n'avez pas les droits pour gérer les comptes utilisateur";
inline constexpr auto kDuplicateUserMessage = "Un utilisateur de ce nom existe déjà";
inline constexpr auto kLastSuperAdminMessage = "Il doit rester au moins un super administrateur non bloqué";

// A change refused for want of rights or because it would break the list of users; the message is
// the French text to show.
class UserAdminError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    QString message() const { return QString::fromUtf8(what()); }
};

struct UserFlags
{
    bool blocked = false;    // BLOQUER
    bool superAdmin = false; // SUPER_ADM
    bool admin = false;      // ADM
    bool verouiller = false; // VEROUILLER
};

enum class UserFormField { Name, Password, Confirmation };

struct UserFormRefusal
{
    QString message;
    UserFormField focus;
};

// The checks of the user form, in their order; `withPassword` false when the password boxes are
// hidden (a user being modified). Empty when the form may be saved.
std::optional<UserFormRefusal> checkUserForm(const QString& name, const QString& password,
                                             const QString& confirmation, bool withPassword);

class UserAdmin
{
public:
    UserAdmin(TDM& dm, const LoginState& login);

    // The first account of an installation whose list holds no user: a super-administrator and
    // administrator with every right (all rights rows with their full flags). Refused once a user exists.
    qint64 createFirstAdministrator(const QString& name, const QString& password);
    // A new user with the given flags, every rights row present and every right off: rights are
    // granted one by one afterwards. Super-administrators only.
    qint64 createUser(const QString& name, const QString& password, const UserFlags& flags);
    // Changes the flags of a user (name and password stay). Super-administrators only.
    void updateUser(qint64 userId, const UserFlags& flags);
    UserFlags flagsOf(qint64 userId);
    // "Supprimer" of the users list: refused with a single user, asks for confirmation, then removes
    // the user and its rights rows. True when deleted.
    bool deleteUser(qint64 userId, UserInteraction& ui);

    // Appends the rows among `screens` that the user lacks: with every flag off, or with the full
    // flags when the user is a super-administrator. Returns how many were added.
    int completeRightsRows(qint64 userId, const std::vector<int>& screens);
    // "Ajouter Tous les dossiers": links the user to every company file not linked yet; the count added.
    int grantAllCompanies(qint64 userId);
    // Links the user to one company file (nothing when already linked); true when added.
    bool grantCompany(qint64 userId, qint64 idDos);
    void revokeCompany(qint64 userId, qint64 idDos);

    // The logged-in user's own password: empty when changed, else the message to show.
    QString changeOwnPassword(LoginService& login, const QString& oldPassword, const QString& newPassword);

    // Throws UserAdminError(kUsersRefusedMessage) unless the logged-in user is a super-administrator,
    // read from the database at the moment of the change.
    void requireSuperAdmin();

private:
    qint64 insertUser(const QString& name, const QString& password, const UserFlags& flags);
    void insertRightsRows(qint64 userId, bool fullRights);
    void requireAnotherActiveSuperAdmin(qint64 userId);

    TDM& m_dm;
    const LoginState& m_login;
};

} // namespace vorta
