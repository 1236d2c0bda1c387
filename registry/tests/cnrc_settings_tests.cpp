#include "registry/cnrc_settings.h"
#include "registry/portal_client.h"

#include "core/testing/db_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vorta;
using namespace vorta::registry;

namespace {

struct ListDatabase
{
    db::Database list;
    db::Transaction tr{list};
    explicit ListDatabase(const QString& name)
    {
        list.setParams(test::embeddedParams(test::freshListCopy(name)));
        list.connect();
        tr.start();
    }
};

} // namespace

TEST(PortalPassword, KeptEncryptedUnderAnOwnerOnlyKey)
{
    QTemporaryDir dir;
    const QString keyFile = dir.filePath(kPortalKeyFileName);
    PasswordProtector protector(keyFile);
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const QString stored = protector.protect(QString::fromUtf8(" mot de passe é "));
    EXPECT_TRUE(stored.startsWith("v1:"));
    EXPECT_FALSE(stored.contains("passe"));
    EXPECT_LE(stored.size(), 255);
    EXPECT_NE(protector.protect(" mot de passe é "), stored); // a fresh nonce each time
    EXPECT_EQ(PasswordProtector(keyFile).unprotect(stored), QString::fromUtf8(" mot de passe é "));
    EXPECT_EQ(protector.unprotect("typed in clear"), "typed in clear");

    QTemporaryDir other;
    EXPECT_EQ(PasswordProtector(other.filePath("k")).unprotect(stored), ""); // another installation's key
    QString tampered = stored;
    tampered[5] = tampered[5] == 'A' ? 'B' : 'A';
    EXPECT_EQ(protector.unprotect(tampered), "");
    EXPECT_THROW(protector.protect(QString(200, 'x')), RegistryError);

    ::chmod(QFile::encodeName(keyFile).constData(), 0644);
    EXPECT_THROW(PasswordProtector{keyFile}, RegistryError);
}

TEST(PortalSettings, LoadedCreatedCompletedAndSaved)
{
    QTemporaryDir dir;
    PasswordProtector protector(dir.filePath(kPortalKeyFileName));
    ListDatabase db("cnrc_settings");
    const QString url = defaultLoginUrl();

    // A list database from before the settings: the loader creates the table and finds no row.
    db::executeSql(db.tr, "drop table CNRC_PARAMETRES");
    db.tr.commitRetaining();
    CnrcSettingsLoad load = loadCnrcSettings(&db.list, &db.tr, url, protector);
    EXPECT_FALSE(load.ok);
    EXPECT_EQ(load.message, "Parametres CNRC manquants dans la table CNRC_PARAMETRES.");
    EXPECT_EQ(load.settings.loginUrl, url);

    // A table made before the block order existed gains it; a null order reads as the wilaya first.
    db::executeSql(db.tr, "drop table CNRC_PARAMETRES");
    db::executeSql(db.tr, "create table CNRC_PARAMETRES (ID integer not null primary key, LOGIN_URL varchar(255), "
                          "USER_NAME varchar(128), USER_PASSWORD varchar(255))");
    db.tr.commitRetaining();
    db::executeSql(db.tr, "insert into CNRC_PARAMETRES values (1, '  ', ' agent ', 'clair')");
    load = loadCnrcSettings(&db.list, &db.tr, url, protector);
    ASSERT_TRUE(load.ok) << load.message.toStdString();
    EXPECT_EQ(load.settings.loginUrl, url);
    EXPECT_EQ(load.settings.user, "agent");
    EXPECT_EQ(load.settings.password, "clair");
    EXPECT_EQ(load.settings.order, PairFirstBlock::Wilaya);

    saveCnrcSettings(db.tr, {"https://p.dz/fr/web/sidjilcom ", " agent2 ", "  ", PairFirstBlock::Secondaire}, protector);
    const QString stored = db::selectValue(db.tr, "select user_password from cnrc_parametres").toString();
    EXPECT_TRUE(PasswordProtector::isProtected(stored));
    load = loadCnrcSettings(&db.list, &db.tr, url, protector);
    EXPECT_TRUE(load.ok);
    EXPECT_EQ(load.settings.loginUrl, "https://p.dz/fr/web/sidjilcom");
    EXPECT_EQ(load.settings.password, "  ");
    EXPECT_EQ(load.settings.order, PairFirstBlock::Secondaire);

    db::Database closed;
    EXPECT_EQ(loadCnrcSettings(&closed, &db.tr, url, protector).message,
              "Base GEST_DOS non connectee pour charger les parametres CNRC.");
    EXPECT_EQ(loadCnrcSettings(nullptr, nullptr, url, protector).message,
              "Module donnees non initialise pour charger les parametres CNRC.");
}
