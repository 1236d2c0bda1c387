/*
 * Creates, changes and deletes the users of the list database, with their rights rows in ROLES and
 * their company files in USERS_DOSSIERS. Managing users starts with requireSuperAdmin(), which
 * asks the database again; the two exceptions are the first administrator, allowed only while
 * USERS is empty, and a user's own password, guarded by the old one. Refusals are thrown as
 * UserAdminError with a message for the screen, except where a method reports through its result.
 * The private insert helpers never commit: the public method that calls them commits or rolls back
 * the whole change. The code also keeps at least one unblocked super-administrator when users are
 * edited or deleted.
 */
#include "app/user_admin.h"

#include "app/core/password_hash.h"
#include "app/login_service.h"
#include "core/commands/rights.h"
#include "core/common/user_interaction.h"
#include "core/db/database.h"
#include "core/dm/tdm.h"

#include <algorithm>

namespace vorta {

namespace {

UserAdminError refusal(const char* message)
{
    return UserAdminError(message);
}

} // namespace

// Checks in the order of the fields and reports the first problem only, with the field concerned.
// An empty result means the form is accepted.
std::optional<UserFormRefusal> checkUserForm(const QString& name, const QString& password,
                                             const QString& confirmation, bool withPassword)
{
    // A name made only of spaces counts as empty.
    if (name.trimmed().isEmpty())
        return UserFormRefusal{QString::fromUtf8(kEmptyUserNameMessage), UserFormField::Name};
    // With withPassword false the two password arguments are ignored, even when they are filled
    // in.
    if (!withPassword)
        return std::nullopt;
    if (password.isEmpty())
        return UserFormRefusal{QString::fromUtf8(kEmptyPasswordMessage), UserFormField::Password};
    if (confirmation.isEmpty())
        return UserFormRefusal{QString::fromUtf8(kEmptyConfirmationMessage), UserFormField::Confirmation};
    // Reached only when both are filled in. The comparison is exact, so "Abc" and "abc" do not
    // match.
    if (password != confirmation)
        return UserFormRefusal{QString::fromUtf8(kPasswordMismatchMessage), UserFormField::Password};
    return std::nullopt;
}

UserAdmin::UserAdmin(TDM& dm, const LoginState& login) : m_dm(dm), m_login(login) {}

// Reads SUPER_ADM from USERS at each call instead of relying on the login state, so a user who
// lost the right is refused at the next action without logging in again. A missing row or a NULL
// reads as 0 and is refused too.
void UserAdmin::requireSuperAdmin()
{
    const QVariant flag =
        db::selectValue(m_dm.T_GEST_DOS, QStringLiteral("SELECT SUPER_ADM FROM USERS WHERE ID_USERS = :ID"),
                        {{QStringLiteral("ID"), m_login.userId}});
    if (!m_login.isLoggedIn() || flag.toInt() != 1)
        throw refusal(kUsersRefusedMessage);
}

// Adds the USERS row and returns its new id without committing; the caller must commit, or roll
// back if this throws.
qint64 UserAdmin::insertUser(const QString& name, const QString& password, const UserFlags& flags)
{
    // Names are stored in capitals and the duplicate check uses the same form, so "Ali" is refused
    // when "ALI" exists.
    const QString stored = name.toUpper();
    if (db::selectValue(m_dm.T_GEST_DOS, QStringLiteral("SELECT COUNT(*) FROM USERS WHERE USERS = :NOM"),
                        {{QStringLiteral("NOM"), stored}})
            .toInt() > 0)
        throw refusal(kDuplicateUserMessage);
    const qint64 id = db::nextGeneratorValue(m_dm.T_GEST_DOS, QStringLiteral("USERS_ID_USERS_GEN"));
    // The password is stored only as a hash in PASSWORD_HASH; PASSWORDS is left NULL.
    db::executeSql(
        m_dm.T_GEST_DOS,
        QStringLiteral("INSERT INTO USERS (ID_USERS, USERS, PASSWORDS, PASSWORD_HASH, ADM, BLOQUER, "
                       "SUPER_ADM, VEROUILLER) VALUES (:ID, :NOM, NULL, :H, :ADM, :BLOQUER, :SUPER, "
                       ":VEROUILLER)"),
        {{QStringLiteral("ID"), id},
         {QStringLiteral("NOM"), stored},
         {QStringLiteral("H"), hashPassword(password)},
         {QStringLiteral("ADM"), int(flags.admin)},
         {QStringLiteral("BLOQUER"), int(flags.blocked)},
         {QStringLiteral("SUPER"), int(flags.superAdmin)},
         {QStringLiteral("VEROUILLER"), int(flags.verouiller)}});
    return id;
}

// Adds one ROLES row per entry of screenRights(), also for a user without rights, so that the
// rights window has rows to tick. Does not commit.
void UserAdmin::insertRightsRows(qint64 userId, bool fullRights)
{
    for (const ScreenRight& s : screenRights()) {
        // A modify-only screen gets MODIFIER alone: with full rights it is written with modify 1
        // and the four other flags 0, while an ordinary screen gets 1 in all five. Without full
        // rights all five are 0.
        const int all = fullRights && !s.modifyOnly ? 1 : 0;
        const int modify = fullRights ? 1 : 0;
        db::executeSql(
            m_dm.T_GEST_DOS,
            QStringLiteral("INSERT INTO ROLES (ID_ROLE, ID_USER, ID_TABLE, NOM_TABLE, OUVRIR, AJOUTER, "
                           "MODIFIER, SUPPRIMER, IMPRIMER) VALUES (NEXT VALUE FOR ROLES_ID_ROLE_GEN, "
                           ":U, :T, :N, :O, :A, :M, :S, :I)"),
            {{QStringLiteral("U"), userId},
             {QStringLiteral("T"), s.id},
             {QStringLiteral("N"), QString::fromUtf8(s.name)},
             {QStringLiteral("O"), all},
             {QStringLiteral("A"), all},
             {QStringLiteral("M"), modify},
             {QStringLiteral("S"), all},
             {QStringLiteral("I"), all}});
    }
}

qint64 UserAdmin::createFirstAdministrator(const QString& name, const QString& password)
{
    // Nobody can be logged in yet on a new installation, so the empty table takes the place of the
    // super-administrator check. Once a single user exists, this way in is closed.
    if (db::selectValue(m_dm.T_GEST_DOS, QStringLiteral("SELECT COUNT(*) FROM USERS")).toInt() > 0)
        throw refusal(kUsersRefusedMessage);
    try {
        UserFlags flags;
        flags.superAdmin = true;
        flags.admin = true;
        const qint64 id = insertUser(name, password, flags);
        insertRightsRows(id, true);
        m_dm.T_GEST_DOS.commitRetaining();
        return id;
    } catch (...) {
        // The user and the rights rows belong together: a failure in either removes both, and the
        // caller still receives the exception.
        m_dm.T_GEST_DOS.rollbackRetaining();
        throw;
    }
}

qint64 UserAdmin::createUser(const QString& name, const QString& password, const UserFlags& flags)
{
    requireSuperAdmin();
    try {
        const qint64 id = insertUser(name, password, flags);
        // A new user starts with every right at 0, even when created as super-administrator; the
        // ticks are given afterwards in the rights window.
        insertRightsRows(id, false);
        m_dm.T_GEST_DOS.commitRetaining();
        return id;
    } catch (...) {
        m_dm.T_GEST_DOS.rollbackRetaining();
        throw;
    }
}

// Reads the flags as stored now. An unknown id gives a default UserFlags, not an error.
UserFlags UserAdmin::flagsOf(qint64 userId)
{
    db::Query q(m_dm.T_GEST_DOS,
                QStringLiteral("SELECT BLOQUER, SUPER_ADM, ADM, VEROUILLER FROM USERS WHERE ID_USERS = :ID"));
    q.bind(QStringLiteral("ID"), userId);
    q.open();
    UserFlags f;
    if (q.next()) {
        // Any value other than 0 blocks, while the three other flags are set by 1 only: a 2 in
        // BLOQUER means blocked, but a 2 in SUPER_ADM gives no right. NULL reads as 0 for all
        // four.
        f.blocked = q.value(0).toInt() != 0;
        f.superAdmin = q.value(1).toInt() == 1;
        f.admin = q.value(2).toInt() == 1;
        f.verouiller = q.value(3).toInt() == 1;
    }
    q.close();
    return f;
}

// Throws when no super-administrator other than `userId` can still log in. If A is active and B is
// blocked, the count for A is 0 and the change to A is refused; COALESCE makes a NULL BLOQUER
// count as not blocked.
void UserAdmin::requireAnotherActiveSuperAdmin(qint64 userId)
{
    // Nothing promotes a user on its own, so the last super-administrator who can log in must stay one.
    const int others = db::selectValue(m_dm.T_GEST_DOS,
                                       QStringLiteral("SELECT COUNT(*) FROM USERS WHERE SUPER_ADM = 1 AND "
                                                      "COALESCE(BLOQUER, 0) = 0 AND ID_USERS <> :ID"),
                                       {{QStringLiteral("ID"), userId}})
                           .toInt();
    if (others == 0)
        throw refusal(kLastSuperAdminMessage);
}

void UserAdmin::updateUser(qint64 userId, const UserFlags& flags)
{
    requireSuperAdmin();
    const UserFlags before = flagsOf(userId);
    const bool wasActiveSuper = before.superAdmin && !before.blocked;
    // Only a change that takes an active super-administrator away needs the check. One who is
    // already blocked was not counted as active, so demoting him loses nothing.
    if (wasActiveSuper && (!flags.superAdmin || flags.blocked))
        requireAnotherActiveSuperAdmin(userId);
    db::executeSql(m_dm.T_GEST_DOS,
                   QStringLiteral("UPDATE USERS SET BLOQUER = :BLOQUER, SUPER_ADM = :SUPER, ADM = :ADM, "
                                  "VEROUILLER = :VEROUILLER WHERE ID_USERS = :ID"),
                   {{QStringLiteral("ID"), userId},
                    {QStringLiteral("ADM"), int(flags.admin)},
                    {QStringLiteral("BLOQUER"), int(flags.blocked)},
                    {QStringLiteral("SUPER"), int(flags.superAdmin)},
                    {QStringLiteral("VEROUILLER"), int(flags.verouiller)}});
    m_dm.T_GEST_DOS.commitRetaining();
}

// Returns false when nothing was deleted because only one user is left or the question was
// answered no. Missing rights and the last active super-administrator are reported by an exception
// instead, so callers must handle both.
bool UserAdmin::deleteUser(qint64 userId, UserInteraction& ui)
{
    requireSuperAdmin();
    if (db::selectValue(m_dm.T_GEST_DOS, QStringLiteral("SELECT COUNT(*) FROM USERS")).toInt() <= 1) {
        ui.warn(QString::fromUtf8(kOnlyOneUserMessage));
        return false;
    }
    if (!ui.confirm(QString::fromUtf8(kConfirmDeleteUserMessage)))
        return false;
    // The flags are read after the question, so the check uses the state at the moment of deletion
    // and not the one before the user answered.
    const UserFlags before = flagsOf(userId);
    if (before.superAdmin && !before.blocked)
        requireAnotherActiveSuperAdmin(userId);
    try {
        const QVariantMap id{{QStringLiteral("ID"), userId}};
        // The rights rows go first and the user second, in one transaction, so a failure between
        // the two leaves neither half done.
        db::executeSql(m_dm.T_GEST_DOS, QStringLiteral("DELETE FROM ROLES WHERE ID_USER = :ID"), id);
        db::executeSql(m_dm.T_GEST_DOS, QStringLiteral("DELETE FROM USERS WHERE ID_USERS = :ID"), id);
        m_dm.T_GEST_DOS.commitRetaining();
    } catch (...) {
        m_dm.T_GEST_DOS.rollbackRetaining();
        throw;
    }
    return true;
}

// Adds the rows missing for the given screen ids and returns how many were added. Existing rows
// are left untouched, so rights already set are kept and a second call adds nothing.
int UserAdmin::completeRightsRows(qint64 userId, const std::vector<int>& screens)
{
    requireSuperAdmin();
    // The new rows follow the edited user's own SUPER_ADM flag, not that of the user logged in: a
    // super-administrator receives the rights, others get rows with zeros.
    const bool full = flagsOf(userId).superAdmin;
    int added = 0;
    for (int screen : screens) {
        const auto it = std::find_if(screenRights().begin(), screenRights().end(),
                                     [&](const ScreenRight& s) { return s.id == screen; });
        // An id that is not in screenRights() has no name to store and is skipped without an
        // error.
        if (it == screenRights().end())
            continue;
        const int present =
            db::selectValue(m_dm.T_GEST_DOS,
                            QStringLiteral("SELECT COUNT(*) FROM ROLES WHERE ID_USER = :U AND "
                                           "ID_TABLE = :T"),
                            {{QStringLiteral("U"), userId}, {QStringLiteral("T"), screen}})
                .toInt();
        if (present > 0)
            continue;
        const int all = full && !it->modifyOnly ? 1 : 0;
        // :O fills four columns at once, OUVRIR, AJOUTER, SUPPRIMER and IMPRIMER; only MODIFIER
        // has its own value, for the modify-only screens.
        db::executeSql(
            m_dm.T_GEST_DOS,
            QStringLiteral("INSERT INTO ROLES (ID_ROLE, ID_USER, ID_TABLE, NOM_TABLE, OUVRIR, AJOUTER, "
                           "MODIFIER, SUPPRIMER, IMPRIMER) VALUES (NEXT VALUE FOR ROLES_ID_ROLE_GEN, "
                           ":U, :T, :N, :O, :O, :M, :O, :O)"),
            {{QStringLiteral("U"), userId},
             {QStringLiteral("T"), screen},
             {QStringLiteral("N"), QString::fromUtf8(it->name)},
             {QStringLiteral("O"), all},
             {QStringLiteral("M"), full ? 1 : 0}});
        ++added;
    }
    if (added > 0)
        m_dm.T_GEST_DOS.commitRetaining();
    return added;
}

// True when a link was added, false when the user already had the company file; the check before
// the insert avoids a second link for the same pair.
bool UserAdmin::grantCompany(qint64 userId, qint64 idDos)
{
    requireSuperAdmin();
    const int present =
        db::selectValue(m_dm.T_GEST_DOS,
                        QStringLiteral("SELECT COUNT(*) FROM USERS_DOSSIERS WHERE ID_USER = :U AND "
                                       "ID_DOS = :D"),
                        {{QStringLiteral("U"), userId}, {QStringLiteral("D"), idDos}})
            .toInt();
    if (present > 0)
        return false;
    db::executeSql(m_dm.T_GEST_DOS,
                   QStringLiteral("INSERT INTO USERS_DOSSIERS (ID_USER_DOS, ID_USER, ID_DOS) VALUES "
                                  "(NEXT VALUE FOR USERS_DOSSIERS_ID_USER_DOS_GEN, :U, :D)"),
                   {{QStringLiteral("U"), userId}, {QStringLiteral("D"), idDos}});
    m_dm.T_GEST_DOS.commitRetaining();
    return true;
}

// Removing a link that does not exist deletes no row and is not an error.
void UserAdmin::revokeCompany(qint64 userId, qint64 idDos)
{
    requireSuperAdmin();
    db::executeSql(m_dm.T_GEST_DOS,
                   QStringLiteral("DELETE FROM USERS_DOSSIERS WHERE ID_USER = :U AND ID_DOS = :D"),
                   {{QStringLiteral("U"), userId}, {QStringLiteral("D"), idDos}});
    m_dm.T_GEST_DOS.commitRetaining();
}

int UserAdmin::grantAllCompanies(qint64 userId)
{
    requireSuperAdmin();
    // The ids are collected first and the query closed before the inserts, because the query reads
    // the very table the inserts fill.
    std::vector<qint64> missing;
    {
        db::Query q(
            m_dm.T_GEST_DOS,
            QStringLiteral("SELECT L.ID_DOS FROM LISTE_DOS L WHERE NOT EXISTS (SELECT 1 FROM USERS_DOSSIERS "
                           "U WHERE U.ID_DOS = L.ID_DOS AND U.ID_USER = :U) ORDER BY L.ID_DOS"));
        q.bind(QStringLiteral("U"), userId);
        q.open();
        while (q.next())
            missing.push_back(q.value(0).toLongLong());
        q.close();
    }
    for (qint64 idDos : missing)
        db::executeSql(m_dm.T_GEST_DOS,
                       QStringLiteral("INSERT INTO USERS_DOSSIERS (ID_USER_DOS, ID_USER, ID_DOS) VALUES "
                                      "(NEXT VALUE FOR USERS_DOSSIERS_ID_USER_DOS_GEN, :U, :D)"),
                       {{QStringLiteral("U"), userId}, {QStringLiteral("D"), idDos}});
    // One commit covers all the inserts. With company files 1, 2 and 3 and a link to 2 already
    // there, links to 1 and 3 are added and the result is 2.
    m_dm.T_GEST_DOS.commitRetaining();
    return int(missing.size());
}

// Returns an empty string on success and otherwise the message to show. It needs no
// super-administrator right: knowing the old password is the condition, and it is checked before
// the new one is looked at.
QString UserAdmin::changeOwnPassword(LoginService& login, const QString& oldPassword,
                                     const QString& newPassword)
{
    if (!login.verifyOwnPassword(oldPassword))
        return QString::fromUtf8(kWrongOldPasswordMessage);
    // An empty password would let anyone in under this name.
    if (newPassword.isEmpty())
        return QString::fromUtf8(kEmptyPasswordMessage);
    login.store().storePasswordHash(int(m_login.userId), hashPassword(newPassword));
    return {};
}

} // namespace vorta
