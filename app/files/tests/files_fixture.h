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
#include "core/testing/db_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace vorta::test {

// Rows and an order-free digest of every user table of a database: equal maps mean equal contents.
using TableDigests = std::map<QString, std::pair<qint64, QByteArray>>;

inline TableDigests tableDigests(const QString& path)
{
    TableDigests digests;
    db::Database d;
    d.setParams(embeddedParams(path));
    d.connect();
    {
        db::Transaction tr(d);
        QStringList tables;
        db::Query t(tr,
                    QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                   "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
        t.open();
        while (t.next())
            tables << t.value(0).toString();
        t.close();
        for (const QString& table : tables) {
            db::Query q(tr, QStringLiteral("SELECT * FROM \"%1\"").arg(table));
            q.open();
            qint64 rows = 0;
            QByteArray sum(32, '\0');
            while (q.next()) {
                QByteArray text;
                for (int c = 0; c < q.columnCount(); ++c)
                    text += q.value(c).toString().toUtf8() + (q.isNull(c) ? "\x01" : "\x02");
                const QByteArray h = QCryptographicHash::hash(text, QCryptographicHash::Sha256);
                // Byte-wise sum: the digest does not depend on the order the rows come back in.
                for (int i = 0; i < 32; ++i)
                    sum[i] = char(quint8(sum[i]) + quint8(h[i]));
                ++rows;
            }
            q.close();
            digests[table] = {rows, sum};
        }
        tr.commit();
    }
    d.disconnect();
    return digests;
}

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

    void linkUser(qint64 userId, qint64 idDos)
    {
        db::executeSql(dm->T_GEST_DOS,
                       QStringLiteral("INSERT INTO USERS_DOSSIERS (ID_USER_DOS, ID_USER, ID_DOS) VALUES "
                                      "(NEXT VALUE FOR USERS_DOSSIERS_ID_USER_DOS_GEN, :U, :D)"),
                       {{QStringLiteral("U"), userId}, {QStringLiteral("D"), idDos}});
        dm->T_GEST_DOS.commitRetaining();
    }

    // A company file with one database per year (a copy of the template with its settings row and a
    // customer named after the year), linked to the logged-in user unless `linked` is false.
    qint64 addCompany(const QString& code, const QString& name, const QList<int>& years, bool linked = true)
    {
        const qint64 id = db::nextGeneratorValue(dm->T_GEST_DOS, QStringLiteral("LISTE_DOS_ID_DOS_GEN"));
        db::executeSql(
            dm->T_GEST_DOS,
            QStringLiteral(
                "INSERT INTO LISTE_DOS (ID_DOS, CODE_DOS, DENOMINATION, ACTIVITE, ADRESSE, "
                "CODE_COMMUNE, CODE_POSTAL, R_C, DATE_RC, DEFAULT_EXER, RIB, BAREME_TIMBRE) VALUES "
                "(:ID, :CODE, :NOM, 'Négoce', 'Zone industrielle, Sétif', '1901', '19000', "
                "'19/00-1234567B22', '2010-05-04', :EXER, '00400', 2)"),
            {{QStringLiteral("ID"), id},
             {QStringLiteral("CODE"), code},
             {QStringLiteral("NOM"), name},
             {QStringLiteral("EXER"), years.isEmpty() ? 2026 : years.last()}});
        for (int year : years) {
            db::executeSql(
                dm->T_GEST_DOS,
                QStringLiteral("INSERT INTO EXERCICES (ID_EXERCICE, ID_DOSSIER, EXERCICE, FDB_NAME) VALUES "
                               "(NEXT VALUE FOR EXER_ID_EXER_GEN, :D, :Y, :N)"),
                {{QStringLiteral("D"), id},
                 {QStringLiteral("Y"), year},
                 {QStringLiteral("N"), QString::number(year)}});
            const QString path = paths->companyDatabasePath(code, QString::number(year));
            EXPECT_TRUE(QFile::copy(freshCompanyCopy(QStringLiteral("company")), path));
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            db::Database company;
            company.setParams(embeddedParams(path));
            company.connect();
            {
                db::Transaction tr(company);
                db::executeSql(
                    tr,
                    QStringLiteral("INSERT INTO PARAMETRES (ID_PARAM, EXERCICE, EXER_DU, EXER_AU, CLASSE) "
                                   "VALUES (1, :Y, :DU, :AU, 0)"),
                    {{QStringLiteral("Y"), year},
                     {QStringLiteral("DU"), QDate(year, 1, 1)},
                     {QStringLiteral("AU"), QDate(year, 12, 31)}});
                db::executeSql(
                    tr,
                    QStringLiteral(
                        "INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE) VALUES "
                        "(100, 'C0100', :N, 1, 0)"),
                    {{QStringLiteral("N"), QStringLiteral("Client de %1").arg(year)}});
                tr.commit();
            }
            company.disconnect();
        }
        dm->T_GEST_DOS.commitRetaining();
        if (linked)
            linkUser(login.userId, id);
        return id;
    }

    // The value of the first column of `sql` in the company database at `path`.
    static QVariant companyValue(const QString& path, const QString& sql, const QVariantMap& params = {})
    {
        db::Database d;
        d.setParams(embeddedParams(path));
        d.connect();
        QVariant v;
        {
            db::Transaction tr(d);
            v = db::selectValue(tr, sql, params);
            tr.commit();
        }
        d.disconnect();
        return v;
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
