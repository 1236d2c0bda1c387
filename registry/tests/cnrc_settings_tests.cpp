/*
 * Tests how the portal password is encrypted with a key file and how the CNRC settings are loaded
 * from and saved to a list database. The tests use real key files in temporary folders and
 * database copies, so file permissions, table creation and column upgrades are exercised as well.
 * The last test sets up several workstations through their settings files and checks which of them
 * can open a password saved by another.
 */
#include "registry/cnrc_settings.h"
#include "registry/portal_client.h"

#include "core/testing/db_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vorta;
using namespace vorta::registry;

namespace {

// A fresh list database, connected and with its transaction started. `tr` is built on `list`, so
// it must be declared after it; it is then also destroyed first.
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
    // Building the protector is enough to create the missing key file, which the stat call below
    // relies on.
    PasswordProtector protector(keyFile);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &st), 0);
    // The mask keeps the permission bits only; st_mode also carries the file type.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The outer spaces and the accented letter show that the text is neither trimmed nor damaged
    // on its way through encryption.
    const QString stored = protector.protect(QString::fromUtf8(" mot de passe é "));
    EXPECT_TRUE(stored.startsWith("v1:"));
    EXPECT_FALSE(stored.contains("passe"));
    // 255 is the width of the USER_PASSWORD column.
    EXPECT_LE(stored.size(), 255);
    EXPECT_NE(protector.protect(" mot de passe é "), stored); // a fresh nonce each time
    // A second protector reading the same file must open it: the key lives in the file, not in the
    // object.
    EXPECT_EQ(PasswordProtector(keyFile).unprotect(stored), QString::fromUtf8(" mot de passe é "));
    // Text without the "v1:" mark is returned as it is, so a password stored in clear still works.
    EXPECT_EQ(protector.unprotect("typed in clear"), "typed in clear");

    QTemporaryDir other;
    EXPECT_EQ(PasswordProtector(other.filePath("k")).unprotect(stored), ""); // another installation's key
    QString tampered = stored;
    // Position 5 lies behind the "v1:" mark. Swapping A and B guarantees a real change whatever
    // the character was, and the altered text must give an empty password, not a garbled one.
    tampered[5] = tampered[5] == 'A' ? 'B' : 'A';
    EXPECT_EQ(protector.unprotect(tampered), "");
    // A password that is too long is refused by an exception instead of being cut.
    EXPECT_THROW(protector.protect(QString(200, 'x')), RegistryError);

    ::chmod(QFile::encodeName(keyFile).constData(), 0644);
    // With 0644 the group and others can read the key, and the protector refuses to work with such
    // a file.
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
    // Commits the drop but keeps the transaction open for the loader, which is given the same one.
    db.tr.commitRetaining();
    CnrcSettingsLoad load = loadCnrcSettings(&db.list, &db.tr, url, protector);
    EXPECT_FALSE(load.ok);
    EXPECT_EQ(load.message, "Parametres CNRC manquants dans la table CNRC_PARAMETRES.");
    EXPECT_EQ(load.settings.loginUrl, url);

    // A table made before the block order existed gains it; a null order reads as the wilaya first.
    db::executeSql(db.tr, "drop table CNRC_PARAMETRES");
    // The layout without the block order column; the insert below fills exactly these four
    // columns.
    db::executeSql(db.tr,
                   "create table CNRC_PARAMETRES (ID integer not null primary key, LOGIN_URL varchar(255), "
                   "USER_NAME varchar(128), USER_PASSWORD varchar(255))");
    db.tr.commitRetaining();
    db::executeSql(db.tr, "insert into CNRC_PARAMETRES values (1, '  ', ' agent ', 'clair')");
    load = loadCnrcSettings(&db.list, &db.tr, url, protector);
    ASSERT_TRUE(load.ok) << load.message.toStdString();
    // A blank address falls back to the default, the user name is trimmed, and the clear password
    // is read as stored.
    EXPECT_EQ(load.settings.loginUrl, url);
    EXPECT_EQ(load.settings.user, "agent");
    EXPECT_EQ(load.settings.password, "clair");
    EXPECT_EQ(load.settings.order, PairFirstBlock::Wilaya);

    // The address and the user name are trimmed on the way, but the password is two spaces and
    // must come back as two spaces.
    saveCnrcSettings(db.tr, {"https://p.dz/fr/web/sidjilcom ", " agent2 ", "  ", PairFirstBlock::Secondaire},
                     protector);
    const QString stored = db::selectValue(db.tr, "select user_password from cnrc_parametres").toString();
    // Saving replaces the clear password of the earlier row with an encrypted one.
    EXPECT_TRUE(PasswordProtector::isProtected(stored));
    load = loadCnrcSettings(&db.list, &db.tr, url, protector);
    EXPECT_TRUE(load.ok);
    EXPECT_EQ(load.settings.loginUrl, "https://p.dz/fr/web/sidjilcom");
    EXPECT_EQ(load.settings.password, "  ");
    EXPECT_EQ(load.settings.order, PairFirstBlock::Secondaire);

    // A database object that was never connected and missing objects give two different messages.
    db::Database closed;
    EXPECT_EQ(loadCnrcSettings(&closed, &db.tr, url, protector).message,
              "Base GEST_DOS non connectee pour charger les parametres CNRC.");
    EXPECT_EQ(loadCnrcSettings(nullptr, nullptr, url, protector).message,
              "Module donnees non initialise pour charger les parametres CNRC.");
}

namespace {

// A workstation: its program folder with the installation's settings file naming the shared folder.
QString workstation(const QTemporaryDir& program, const QString& sharedFolder)
{
    QFile ini(program.filePath("Tarmelo_Orsa.ini"));
    // With no shared folder given, no settings file is written, and the workstation stands outside
    // the installation.
    if (!sharedFolder.isEmpty() && ini.open(QIODevice::WriteOnly))
        ini.write("[Connection]\r\nNet_Dir=" + QFile::encodeName(sharedFolder) + "\r\n");
    return program.path();
}

} // namespace

// The password typed on one workstation opens on every workstation of the installation; one that
// holds another key says so instead of calling the settings missing.
TEST(PortalPassword, OneKeyForEveryWorkstationOfTheInstallation)
{
    QTemporaryDir shared, first, second, older, alone;
    ListDatabase db("cnrc_key_shared");
    const QString url = defaultLoginUrl();
    // Writes the settings file of `first` as well, which is why the second case can simply name
    // its path.
    saveCnrcSettings(db.tr, {url, "agent", " secret "},
                     PasswordProtector(installationKeyFile(workstation(first, shared.path()))));

    // An installation from before: its key beside the program of the workstation that saved the password.
    QTemporaryDir olderShared;
    ListDatabase olderDb("cnrc_key_older");
    saveCnrcSettings(olderDb.tr, {url, "agent", " ancien "},
                     PasswordProtector(older.filePath(kPortalKeyFileName)));

    // The settings files of the other workstations are written while this table is built, before
    // any case runs.
    struct Case
    {
        const char* what;
        ListDatabase& db;
        QString program;
        const char* password; // empty: not readable here
    } cases[] = {
        {"another workstation", db, workstation(second, shared.path()), " secret "},
        {"the one that saved it", db, first.path(), " secret "},
        {"the older key moved to the shared folder", olderDb, workstation(older, olderShared.path()),
         " ancien "},
        {"a workstation outside the installation", db, workstation(alone, {}), ""},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, since all cases share the same checks.
        SCOPED_TRACE(c.what);
        const QString keyFile = installationKeyFile(c.program);
        const CnrcSettingsLoad load = loadCnrcSettings(&c.db.list, &c.db.tr, url, PasswordProtector(keyFile));
        if (*c.password) {
            ASSERT_TRUE(load.ok) << load.message.toStdString();
            EXPECT_EQ(load.settings.password, c.password);
        } else {
            EXPECT_FALSE(load.ok);
            EXPECT_EQ(load.message, unreadableKeyMessage(keyFile));
            // The wording is also spelled out here, so that a change inside unreadableKeyMessage
            // alone does not go unnoticed.
            EXPECT_TRUE(load.message.startsWith(
                "Le mot de passe CNRC enregistre ne peut pas etre lu sur ce poste: "));
        }
    }
    // The third case must have left the older key in the shared folder, where other workstations
    // can find it.
    EXPECT_TRUE(QFileInfo::exists(QDir(olderShared.path()).filePath(kPortalKeyFileName)));
}
