/*
 * Exercises user accounts against a database: who may add, change or delete users, which ROLES
 * rows an account receives, which row answers for a screen, and which companies a user may open.
 * The database tests create the first administrator, log in where the call depends on it, act
 * through the user service, and then read the answer or the stored rows back. The login in force
 * at the moment of a call decides the outcome, so accounts and companies are prepared before a
 * test switches to a weaker user. The form checks need neither login nor database.
 */
#include "app/tests/app_fixture.h"

#include "core/commands/rights.h"

using namespace vorta;

namespace {

class UsersAndRights : public test::AppFixture
{
protected:
    // One ROLES row as stored. The five rights stay integers so that a test can add them up, a sum
    // of 0 meaning that nothing is granted, or compare them as one list.
    struct RoleRow
    {
        int table;
        QString name;
        int open, add, modify, remove, print;
    };
    // Sorted by ID_ROLE because the tests address rows by position, such as rows[5] or
    // bossRows[37]; without the sort those positions would mean nothing.
    std::vector<RoleRow> rolesOf(qint64 userId)
    {
        std::vector<RoleRow> rows;
        db::Query q(dm->T_GEST_DOS,
                    "SELECT ID_TABLE, NOM_TABLE, OUVRIR, AJOUTER, MODIFIER, SUPPRIMER, IMPRIMER "
                    "FROM ROLES WHERE ID_USER = :U ORDER BY ID_ROLE");
        q.bind("U", userId);
        q.open();
        while (q.next())
            rows.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt(),
                            q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt()});
        return rows;
    }
    UserFlags stored(qint64 id) { return users->flagsOf(id); }
};

} // namespace

TEST_F(UsersAndRights, FirstAdministratorIsSuperAdministratorWithEveryRight)
{
    // The name goes in as lower case and is stored as ADMIN, the form the later logins use.
    const qint64 id = users->createFirstAdministrator("admin", password());
    EXPECT_EQ(db::selectValue(dm->T_GEST_DOS, "SELECT USERS FROM USERS WHERE ID_USERS = :ID", {{"ID", id}})
                  .toString(),
              "ADMIN");
    EXPECT_TRUE(stored(id).superAdmin);
    EXPECT_TRUE(stored(id).admin);
    EXPECT_FALSE(stored(id).blocked);

    const auto rows = rolesOf(id);
    ASSERT_EQ(rows.size(), screenRights().size());
    // There are 42 screen numbers but 43 rows, because number 34 occurs twice. The size is
    // asserted, not just expected, since rows[5] is read further down.
    ASSERT_EQ(rows.size(), 43u);
    int thirtyFour = 0;
    for (const RoleRow& r : rows) {
        SCOPED_TRACE(r.table);
        if (r.table == 34)
            ++thirtyFour;
        // Row 42 stands for one permission, changing sales prices, so even the first administrator
        // holds only its modify flag: 0, 0, 1, 0, 0 against five ones elsewhere.
        if (r.table == 42) {
            EXPECT_EQ(r.name, QString::fromUtf8("Modifier prix de ventes"));
            EXPECT_EQ(std::vector<int>({r.open, r.add, r.modify, r.remove, r.print}),
                      std::vector<int>({0, 0, 1, 0, 0}));
        } else {
            EXPECT_EQ(std::vector<int>({r.open, r.add, r.modify, r.remove, r.print}),
                      std::vector<int>({1, 1, 1, 1, 1}));
        }
    }
    EXPECT_EQ(thirtyFour, 2);
    // The depots row comes sixth by ID_ROLE although its table number is 34: position and number
    // are separate things.
    EXPECT_EQ(rows[5].name, QString::fromUtf8("Dépôts"));

    // There is one first administrator; afterwards only a super-administrator adds users.
    EXPECT_THROW(users->createFirstAdministrator("AUTRE", password()), UserAdminError);
    // The refused second call must leave no user behind.
    EXPECT_EQ(db::selectValue(dm->T_GEST_DOS, "SELECT COUNT(*) FROM USERS").toInt(), 1);
}

TEST_F(UsersAndRights, NewUserStartsWithoutAnyRight)
{
    firstAdmin();
    loginAs("ADMIN");
    const qint64 id = newUser("vendeur");
    EXPECT_FALSE(stored(id).superAdmin);
    EXPECT_FALSE(stored(id).admin);
    const auto rows = rolesOf(id);
    ASSERT_EQ(rows.size(), 43u);
    for (const RoleRow& r : rows) {
        SCOPED_TRACE(r.table);
        EXPECT_EQ(r.open + r.add + r.modify + r.remove + r.print, 0);
    }

    // rightsFor takes no user and answers for the one logged in, so the new account has to log in
    // itself before its rights can be asked.
    loginAs("VENDEUR");
    for (int screen = 1; screen <= 42; ++screen) {
        SCOPED_TRACE(screen);
        const Rights r = rightsFor(*dm, screen);
        // The row exists and grants nothing. That differs from a missing row, where `found` is
        // false.
        EXPECT_TRUE(r.found);
        EXPECT_FALSE(r.ouvrir || r.ajouter || r.modifier || r.supprimer || r.imprimer);
    }
    // A refusal returns false and also tells the user, with exactly one message.
    EXPECT_FALSE(checkOpenRight(*dm, ui, 16));
    EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8("Vous n'avez pas les autorisatins nécessaires")});
}

TEST_F(UsersAndRights, TheDepotsRowAnswersForScreen34)
{
    firstAdmin();
    loginAs("ADMIN");
    auto setOpen = [&](const char* name, int value) {
        // Two rows share number 34, so the name is needed to pick one. The SQL goes past the ROLES
        // dataset, which is therefore reopened to read the new value.
        db::executeSql(dm->T_GEST_DOS, "UPDATE ROLES SET OUVRIR = :V WHERE ID_TABLE = 34 AND NOM_TABLE = :N",
                       {{"V", value}, {"N", QString::fromUtf8(name)}});
        dm->ROLES().reopen();
    };
    // The two settings are opposite on purpose: Inventaire 0 with Dépôts 1 must allow, and 1 with
    // 0 must refuse. Combining both rows with "or" would fail the second check, combining them
    // with "and" the first.
    setOpen("Inventaire", 0);
    EXPECT_TRUE(rightsFor(*dm, 34).ouvrir);
    setOpen("Inventaire", 1);
    setOpen("Dépôts", 0);
    EXPECT_FALSE(rightsFor(*dm, 34).ouvrir);
    // No row at all is no right.
    db::executeSql(dm->T_GEST_DOS, "DELETE FROM ROLES WHERE ID_TABLE = 16");
    dm->ROLES().reopen();
    EXPECT_FALSE(rightsFor(*dm, 16).found);
    EXPECT_FALSE(rightsFor(*dm, 16).ouvrir);
}

TEST_F(UsersAndRights, OnlyASuperAdministratorChangesUsersAndRights)
{
    const qint64 admin = firstAdmin();
    loginAs("ADMIN");
    const qint64 seller = newUser("VENDEUR");
    const qint64 idDos = addCompany("ESSAI", "SARL ESSAI", 2026, {});
    // The user and the company that the changes aim at are made before this login, because the
    // seller may create neither users nor grants.
    loginAs("VENDEUR");

    const std::pair<const char*, std::function<void()>> changes[] = {
        {"create", [&] { newUser("INTRUS"); }},
        {"update",
         [&] {
             users->updateUser(seller, UserFlags{false, true, true, true});
         }},
        {"delete", [&] { users->deleteUser(admin, ui); }},
        {"rights rows",
         [&] {
             users->completeRightsRows(seller, {41, 42});
         }},
        {"all companies", [&] { users->grantAllCompanies(seller); }},
        {"one company", [&] { users->grantCompany(seller, idDos); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        // Caught by hand because the message is compared too. A change that is accepted is
        // recorded as a failure and the loop goes on with the next one.
        try {
            change();
            ADD_FAILURE() << "accepted";
        } catch (const UserAdminError& e) {
            EXPECT_EQ(e.message(),
                      QString::fromUtf8("Vous n'avez pas les droits pour gérer les comptes utilisateur"));
        }
    }
    EXPECT_FALSE(stored(seller).superAdmin);
    // Two users are the administrator and the seller: INTRUS was not added and nobody was deleted.
    EXPECT_EQ(db::selectValue(dm->T_GEST_DOS, "SELECT COUNT(*) FROM USERS").toInt(), 2);
    EXPECT_EQ(db::selectValue(dm->T_GEST_DOS, "SELECT COUNT(*) FROM USERS_DOSSIERS").toInt(), 0);
}

TEST_F(UsersAndRights, MissingRowsAreAddedWithoutGrantingAnything)
{
    firstAdmin();
    loginAs("ADMIN");
    const qint64 seller = newUser("VENDEUR");
    const qint64 boss = newUser("PATRON", UserFlags{false, true, false, false});
    // Removes tables 37 to 42, six rows of 43, which leaves 37 for both accounts.
    for (qint64 id : {seller, boss})
        db::executeSql(dm->T_GEST_DOS, "DELETE FROM ROLES WHERE ID_USER = :U AND ID_TABLE >= 37",
                       {{"U", id}});

    EXPECT_EQ(users->completeRightsRows(seller, {37, 38, 39, 40}), 4);
    // Rows already present are skipped, so the same call can be repeated and reports 0 the second
    // time.
    EXPECT_EQ(users->completeRightsRows(seller, {37, 38, 39, 40}), 0);
    EXPECT_EQ(users->completeRightsRows(boss, {41, 42}), 2);
    for (const RoleRow& r : rolesOf(seller)) {
        SCOPED_TRACE(r.table);
        EXPECT_EQ(r.open + r.add + r.modify + r.remove + r.print, 0);
    }
    const auto bossRows = rolesOf(boss);
    ASSERT_EQ(bossRows.size(), 39u);
    // With 37 rows left, the two added ones take positions 37 and 38. Unlike the seller's they
    // come with rights, and row 42 again allows the change without the opening.
    EXPECT_EQ(bossRows[37].table, 41);
    EXPECT_EQ(bossRows[37].open, 1);
    EXPECT_EQ(bossRows[38].table, 42);
    EXPECT_EQ(std::vector<int>({bossRows[38].open, bossRows[38].modify}), std::vector<int>({0, 1}));
}

TEST_F(UsersAndRights, UsersListRefusalsAndGuards)
{
    const qint64 admin = firstAdmin();
    loginAs("ADMIN");

    // With a single user.
    EXPECT_FALSE(users->deleteUser(admin, ui));
    // takeLast also removes the message, so a later check cannot be satisfied by an old one.
    EXPECT_EQ(ui.messages.takeLast(), QString::fromUtf8("Vous n'avez qu'un seul utilisateur"));
    // Nobody is left who could manage the users.
    EXPECT_THROW(users->updateUser(admin, UserFlags{false, false, true, false}), UserAdminError);
    EXPECT_THROW(users->updateUser(admin, UserFlags{true, true, true, false}), UserAdminError);
    // The refused updates must leave the stored flags as they were.
    EXPECT_TRUE(stored(admin).superAdmin);
    // Names are unique (the login takes the first match).
    EXPECT_THROW(newUser("admin"), UserAdminError);

    const qint64 seller = newUser("VENDEUR");
    // One answer is queued: the first deletion is declined and the seller stays. The second finds
    // the queue used up and goes through.
    ui.confirmAnswers = {false};
    EXPECT_FALSE(users->deleteUser(seller, ui));
    EXPECT_EQ(ui.messages.takeLast(), QString::fromUtf8("Confirmer la suppression"));
    EXPECT_TRUE(users->deleteUser(seller, ui));
    EXPECT_EQ(
        db::selectValue(dm->T_GEST_DOS, "SELECT COUNT(*) FROM ROLES WHERE ID_USER = :U", {{"U", seller}})
            .toInt(),
        0);
    EXPECT_EQ(db::selectValue(dm->T_GEST_DOS, "SELECT COUNT(*) FROM USERS").toInt(), 1);
}

TEST_F(UsersAndRights, CompanyAccessGrantedOncePerFile)
{
    firstAdmin();
    loginAs("ADMIN");
    const qint64 seller = newUser("VENDEUR");
    addCompany("ESSAI", "SARL ESSAI", 2026, {});
    const qint64 second = addCompany("AUTRE", "EURL AUTRE", 2026, {});
    // The return value tells whether access was new. With the second company granted by hand,
    // granting all adds 1 for the other one, then 0; after the revocation one row of the two
    // remains.
    EXPECT_TRUE(users->grantCompany(seller, second));
    EXPECT_FALSE(users->grantCompany(seller, second));
    EXPECT_EQ(users->grantAllCompanies(seller), 1);
    EXPECT_EQ(users->grantAllCompanies(seller), 0);
    users->revokeCompany(seller, second);
    EXPECT_EQ(db::selectValue(dm->T_GEST_DOS, "SELECT COUNT(*) FROM USERS_DOSSIERS WHERE ID_USER = :U",
                              {{"U", seller}})
                  .toInt(),
              1);
}

TEST(UserForm, ChecksInOrder)
{
    struct Case
    {
        const char* name;
        const char* password;
        const char* confirmation;
        bool withPassword;
        const char* message;
        UserFormField focus;
    };
    // The rows follow the order of the checks: name, password, confirmation, then equality of the
    // two. A name of two spaces counts as missing, "a" and "A" differ, and a mismatch sends the
    // focus back to the password.
    const Case cases[] = {
        {"", "a", "a", true, "Utilisateur doit avoir une valeur", UserFormField::Name},
        {"  ", "a", "a", false, "Utilisateur doit avoir une valeur", UserFormField::Name},
        {"ALI", "", "", true, "Mot de passe doit avoir une valeur", UserFormField::Password},
        {"ALI", "a", "", true, "Confirmez votre mot de passe", UserFormField::Confirmation},
        {"ALI", "a", "A", true, "Assurez vous du mot de passe", UserFormField::Password},
        {"ALI", "a", "a", true, nullptr, UserFormField::Name},
        {"ALI", "", "", false, nullptr, UserFormField::Name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.password + "/" + c.confirmation);
        const auto refused = checkUserForm(c.name, c.password, c.confirmation, c.withPassword);
        // A null message marks an accepted form, so the focus of such a row is not compared.
        if (!c.message) {
            EXPECT_FALSE(refused.has_value());
            continue;
        }
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->message, QString::fromUtf8(c.message));
        EXPECT_EQ(refused->focus, c.focus);
    }
}

TEST_F(UsersAndRights, OwnPasswordChange)
{
    firstAdmin();
    loginAs("ADMIN");
    EXPECT_EQ(users->changeOwnPassword(*loginService, "faux", "Nouveau 2"),
              QString::fromUtf8("Erreur ancien mot de passee"));
    EXPECT_EQ(users->changeOwnPassword(*loginService, password(), ""),
              QString::fromUtf8("Mot de passe doit avoir une valeur"));
    // The old password is still accepted here, which shows that the two refused attempts changed
    // nothing. No message means success.
    EXPECT_EQ(users->changeOwnPassword(*loginService, password(), "Nouveau 2"), QString());
    EXPECT_FALSE(loginService->login("ADMIN", password()).accepted());
    EXPECT_TRUE(loginService->login("ADMIN", "Nouveau 2").accepted());
}
