/*
 * Builds the ground for tests that need a live data module: a copy of the list database in a
 * temporary folder, connected, with the path, login and user services set up on it. SetUp logs
 * nobody in, so a test first creates an administrator or a user, logs in, adds a company file and
 * links it, then opens it through companySession(). The services share one TDM and one LoginState,
 * which is why TearDown takes them down before the data module.
 */
#pragma once
// A data module on throw-away list and company databases built from the program's scripts, with users
// and company files created the way the program creates them.
#include "app/company_session.h"
#include "app/login_service.h"
#include "app/user_admin.h"
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/dm/tdm.h"
#include "core/settings/path_builder.h"
#include "core/testing/company_files.h"
#include "core/testing/db_fixture.h"
#include "core/testing/scripted_interaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace vorta::test {

class AppFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dataDir.isValid());
        dm = std::make_unique<TDM>();
        dm->DataModuleCreate({QStringLiteral("SYSDBA"), {}});
        const QString list = dataDir.filePath(QStringLiteral("vorta.fdb"));
        // QFile::copy returns false rather than overwrite, which the new, empty folder rules out.
        ASSERT_TRUE(QFile::copy(freshListCopy(QStringLiteral("list")), list));
        dm->GEST_DOS.setDatabaseName(list);
        dm->GEST_DOS.connect();
        dm->T_GEST_DOS.start();
        settings.local = 1;
        // Both folders are the same, so the company databases land in the temporary folder
        // whichever one a path is built from.
        settings.folder = dataDir.path();
        settings.netDir = dataDir.path();
        paths = std::make_unique<PathBuilder>(settings, dataDir.path());
        loginService = std::make_unique<LoginService>(*dm, login);
        users = std::make_unique<UserAdmin>(*dm, login);
    }
    void TearDown() override
    {
        // The session goes first because it was built on dm; a company that the test left
        // connected is then disconnected before dm is destroyed.
        session.reset();
        if (dm && dm->VORTA.isConnected())
            dm->VORTA.disconnect();
        users.reset();
        loginService.reset();
        dm.reset();
    }

    static QString password() { return QStringLiteral("Mot-de-passe 1"); }

    qint64 firstAdmin(const QString& name = QStringLiteral("ADMIN"))
    {
        return users->createFirstAdministrator(name, password());
    }
    void loginAs(const QString& name)
    {
        // Works for users made by firstAdmin() or newUser(), which give everyone the same
        // password.
        LoginResult r = loginService->login(name, password());
        ASSERT_TRUE(r.accepted()) << r.message.toStdString();
    }
    qint64 newUser(const QString& name, const UserFlags& flags = {})
    {
        return users->createUser(name, password(), flags);
    }

    // A company file with its fiscal years: list rows and one company database per year, each with its
    // settings row, under the data folder as the program names them.
    qint64 addCompany(const QString& code, const QString& name, int defaultYear, const QList<int>& years,
                      int typeProduction = 0)
    {
        // The callback turns a year into a file path: code ESSAI with year 2026 gives a name
        // ending in cliESSAI_2026.fdb.
        return addCompanyFile(
            dm->T_GEST_DOS,
            {{"CODE_DOS", code},
             {"DENOMINATION", name},
             {"ACTIVITE", QStringLiteral("Négoce")},
             {"ADRESSE", QStringLiteral("Zone industrielle, Sétif")},
             {"R_C", QStringLiteral("19/00-1234567B22")},
             {"RIB", QStringLiteral("00400")},
             {"DEFAULT_EXER", defaultYear},
             {"TYPE_PRODUCTION", typeProduction}},
            years, [&](int year) { return paths->companyDatabasePath(code, QString::number(year)); });
    }
    void link(qint64 userId, qint64 idDos) { linkUserToCompanyFile(dm->T_GEST_DOS, userId, idDos); }
    CompanySession& companySession()
    {
        // Created on first use and then kept, so a test can close a company and open it again
        // through the same session.
        if (!session)
            session = std::make_unique<CompanySession>(*dm, *paths, clock, login);
        return *session;
    }
    // DOSSIERS of the logged-in user, as the company-file command opens it.
    void openCompanyList()
    {
        dm->DOSSIERS().close();
        dm->DOSSIERS().setSqlLine(31, QStringLiteral(" AND code_dos IS NOT NULL"));
        dm->DOSSIERS().open();
    }

    // Declared first, hence destroyed last: the folder is removed only after the members that use
    // its files.
    QTemporaryDir dataDir{tempRoot() + QStringLiteral("/app-XXXXXX")};
    std::unique_ptr<TDM> dm;
    LoginState login;
    ConnectionSettings settings;
    std::unique_ptr<PathBuilder> paths;
    std::unique_ptr<LoginService> loginService;
    std::unique_ptr<UserAdmin> users;
    std::unique_ptr<CompanySession> session;
    FixedClock clock{QDate(2026, 3, 14)};
    ScriptedInteraction ui;
};

} // namespace vorta::test
