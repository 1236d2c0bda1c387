/*
 * Checks what a login leaves in the shared login state and the data module, and how that decides
 * which company files a user can open. The fixture creates its users and company files while
 * logged in as the administrator, then wipes the login so that a test starts with nobody logged
 * in. A test logs in first, then opens the company list, then the company session; that order
 * matters because the list holds the rows of the user set by the login.
 */
#include "app/tests/app_fixture.h"

#include "core/commands/rights.h"

using namespace vorta;

namespace {

class LoginOnListDatabase : public test::AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        admin = firstAdmin();
        loginAs("ADMIN");
        seller = newUser("VENDEUR");
        // Just the first flag is set; the refusal test expects this account to be turned away as
        // blocked even though its password is right.
        blocked = newUser("BLOQUE", UserFlags{true, false, false, false});
        essai = addCompany("ESSAI", "SARL ESSAI", 2026, {2026});
        autre = addCompany("AUTRE", "EURL AUTRE", 2026, {2026});
        // ESSAI is linked to the seller and AUTRE to nobody, so the seller's list has one row and
        // the administrator's none.
        link(seller, essai);
        // The next login starts from nothing, as a new run does.
        login = {};
        // The datasets are closed as well, so that rows loaded for ADMIN cannot pass for rows
        // loaded by the login under test.
        dm->setCurrentUserId(-1);
        dm->ROLES().close();
        dm->Actif_user().close();
    }
    qint64 admin = 0, seller = 0, blocked = 0, essai = 0, autre = 0;
};

} // namespace

TEST_F(LoginOnListDatabase, RefusalsLeaveNobodyLoggedIn)
{
    struct Case
    {
        const char* name;
        QString password;
        const char* message;
    };
    // "vendeur" with the right password shows that names are matched by case, and the upper-cased
    // password that passwords are too.
    const Case cases[] = {
        {"PERSONNE", password(), "erreur nom d'utilisateur"},
        {"vendeur", password(), "erreur nom d'utilisateur"},
        {"BLOQUE", password(), "Utilisateur bloqué veuillez contacter votre administrateur réseau"},
        {"VENDEUR", password().toUpper(), "Erreur mot de passe"},
        {"VENDEUR", "", "Erreur mot de passe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoginResult r = loginService->login(c.name, c.password);
        EXPECT_FALSE(r.accepted());
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_FALSE(login.isLoggedIn());
        EXPECT_EQ(dm->currentUserId(), -1);
    }
}

TEST_F(LoginOnListDatabase, LoginSetsTheStateOfTheRun)
{
    ASSERT_TRUE(loginService->login("VENDEUR", password()).accepted());
    EXPECT_EQ(login.userName, "VENDEUR");
    EXPECT_EQ(login.userId, seller);
    EXPECT_EQ(dm->currentUserId(), seller);
    EXPECT_EQ(dm->Actif_user().field("ID_USERS").asInt(), seller);
    dm->ROLES().fetchAll();
    EXPECT_EQ(dm->ROLES().recordCount(), 43);
    for (int row = 0; row < dm->ROLES().recordCount(); ++row)
        EXPECT_EQ(dm->ROLES().valueAt(row, dm->ROLES().field("ID_USER").index()).toLongLong(), seller);
    openCompanyList();
    dm->DOSSIERS().fetchAll();
    ASSERT_EQ(dm->DOSSIERS().recordCount(), 1);
    EXPECT_EQ(dm->DOSSIERS().field("CODE_DOS").asString(), "ESSAI");
    EXPECT_FALSE(isSuperAdmin(*dm, login));

    // Mode 1 checks a password without changing who is logged in.
    EXPECT_TRUE(loginService->reauthenticate("ADMIN", password()).accepted());
    EXPECT_FALSE(loginService->reauthenticate("ADMIN", "x").accepted());
    EXPECT_EQ(login.userName, "VENDEUR");
}

TEST_F(LoginOnListDatabase, CompanyFileRefusedWithoutAccess)
{
    loginAs("VENDEUR");
    openCompanyList();
    try {
        companySession().open(autre);
        ADD_FAILURE() << "opened a company file the user has no access to";
    } catch (const CompanyRefused& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Vous n'avez pas accès à ce dossier"));
    }
    EXPECT_FALSE(companySession().isOpen());
    EXPECT_FALSE(dm->VORTA.isConnected());

    // A user linked to no company file has an empty list.
    loginAs("ADMIN");
    openCompanyList();
    try {
        companySession().open(essai);
        ADD_FAILURE() << "opened from an empty list";
    } catch (const CompanyRefused& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Liste des dossier vide"));
    }
}
