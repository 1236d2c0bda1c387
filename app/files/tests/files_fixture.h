#pragma once
// The data module on a throw-away list database with a super-administrator logged in, a data folder and
// an archive folder of its own, and company files registered as the program names their databases.
#include "app/company_session.h"
#include "app/files/backup_service.h"
#include "app/files/company_files.h"
#include "app/user_admin.h"
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/settings/path_builder.h"
#include "core/testing/company_files.h"
#include "core/testing/db_fixture.h"
#include "core/testing/rows.h"
#include "core/testing/scripted_interaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace vorta::test {

class FilesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir().mkpath(root.filePath(QStringLiteral("data")));
        QDir().mkpath(root.filePath(QStringLiteral("archive")));
        settings.local = 1;
        settings.folder = root.filePath(QStringLiteral("data"));
        settings.netDir = root.filePath(QStringLiteral("archive"));
        paths = std::make_unique<PathBuilder>(settings, root.path());
        dm = std::make_unique<TDM>();
        dm->DataModuleCreate({QStringLiteral("SYSDBA"), {}});
        const QString list = paths->listDatabasePath();
        ASSERT_TRUE(QFile::copy(freshListCopy(QStringLiteral("list")), list));
        QFile::setPermissions(list, QFile::ReadOwner | QFile::WriteOwner);
        dm->GEST_DOS.setDatabaseName(list);
        dm->GEST_DOS.connect();
        dm->T_GEST_DOS.start();
        login.userId =
            UserAdmin(*dm, login).createFirstAdministrator(QStringLiteral("ADMIN"), QStringLiteral("x"));
        login.userName = QStringLiteral("ADMIN");
        dm->setCurrentUserId(login.userId);
    }

    void TearDown() override
    {
        session.reset();
        if (dm && dm->VORTA.isConnected())
            dm->VORTA.disconnect();
        dm.reset();
    }

    files::FilesEnv env() { return {*dm, *paths, login, clock, ui, runtimeDir()}; }

    // A second user, with no rights, who may open every company file linked to it.
    qint64 addUser(const QString& name)
    {
        const qint64 id = db::nextGeneratorValue(dm->T_GEST_DOS, QStringLiteral("USERS_ID_USERS_GEN"));
        db::executeSql(
            dm->T_GEST_DOS,
            QStringLiteral(
                "INSERT INTO USERS (ID_USERS, USERS, SUPER_ADM, ADM, BLOQUER) VALUES (:ID, :N, 0, 0, 0)"),
            {{QStringLiteral("ID"), id}, {QStringLiteral("N"), name}});
        dm->T_GEST_DOS.commitRetaining();
        return id;
    }

    void linkUser(qint64 userId, qint64 idDos) { linkUserToCompanyFile(dm->T_GEST_DOS, userId, idDos); }

    // A company file with one database per year (a copy of the template with its settings row and a
    // customer named after the year), linked to the logged-in user unless `linked` is false.
    qint64 addCompany(const QString& code, const QString& name, const QList<int>& years, bool linked = true)
    {
        const qint64 id = addCompanyFile(
            dm->T_GEST_DOS,
            {{"CODE_DOS", code},
             {"DENOMINATION", name},
             {"ACTIVITE", QStringLiteral("Négoce")},
             {"ADRESSE", QStringLiteral("Zone industrielle, Sétif")},
             {"CODE_COMMUNE", QStringLiteral("1901")},
             {"CODE_POSTAL", QStringLiteral("19000")},
             {"R_C", QStringLiteral("19/00-1234567B22")},
             {"DATE_RC", QDate(2010, 5, 4)},
             {"DEFAULT_EXER", years.isEmpty() ? 2026 : years.last()},
             {"RIB", QStringLiteral("00400")},
             {"BAREME_TIMBRE", 2}},
            years, [&](int year) { return paths->companyDatabasePath(code, QString::number(year)); },
            [](db::Transaction& tr, int year) {
                addParty(tr, 100, QStringLiteral("C0100"), QStringLiteral("Client de %1").arg(year), 1,
                         {{QStringLiteral("MIXTE"), 0}});
            });
        if (linked)
            linkUser(login.userId, id);
        return id;
    }

    // The value of the first column of `sql` in the company database at `path`.
    static QVariant companyValue(const QString& path, const QString& sql, const QVariantMap& params = {})
    {
        return valueIn(path, sql, params);
    }

    QVariant listValue(const QString& sql, const QVariantMap& params = {})
    {
        return db::selectValue(dm->T_GEST_DOS, sql, params);
    }

    CompanySession& companySession()
    {
        if (!session)
            session = std::make_unique<CompanySession>(*dm, *paths, clock, login);
        return *session;
    }

    QTemporaryDir root{tempRoot() + QStringLiteral("/files-XXXXXX")};
    ConnectionSettings settings;
    std::unique_ptr<PathBuilder> paths;
    std::unique_ptr<TDM> dm;
    LoginState login;
    FixedClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 5))};
    ScriptedInteraction ui;
    std::unique_ptr<CompanySession> session;
};

} // namespace vorta::test
