/*
 * Each test writes its ini files into a fresh temporary folder, sets the environment variables it
 * needs, then calls the readers and path functions with that folder standing in for the program's
 * folder. ConnectionSettings feeds PathBuilder, which turns folders, typed names and the server
 * setting into file paths and connection strings. Product settings, the report project and the
 * database account are read straight from the folder. Several tests call the same reader again
 * after changing a file or variable, so the order of steps within a test matters.
 */
#include "core/settings/connection_settings.h"
#include "core/settings/database_account.h"
#include "core/settings/path_builder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorta {
namespace {

// Sets or unsets environment variables for one test and puts them back afterwards.
class ScopedEnv
{
public:
    // The old value has to be recorded before qputenv overwrites it.
    void set(const char* name, const QByteArray& value)
    {
        remember(name);
        qputenv(name, value);
    }
    void unset(const char* name)
    {
        remember(name);
        qunsetenv(name);
    }
    // A saved value is written back, even an empty one. An entry without a value means that the
    // variable did not exist, so it is removed.
    ~ScopedEnv()
    {
        for (const auto& [name, value] : m_saved)
            value ? qputenv(name.constData(), *value) : qunsetenv(name.constData());
    }

private:
    // Only the first call for a name records anything. When a test unsets VORTA_DB_PASSWORD and
    // later sets it to "", the second call finds the entry and returns; otherwise the test's own
    // state would replace the original one.
    void remember(const char* name)
    {
        for (const auto& saved : m_saved)
            if (saved.first == name)
                return;
        // qgetenv returns an empty array both for an empty and for a missing variable, so
        // qEnvironmentVariableIsSet has to tell the two apart.
        m_saved.emplace_back(QByteArray(name), qEnvironmentVariableIsSet(name)
                                                   ? std::optional<QByteArray>(qgetenv(name))
                                                   : std::nullopt);
    }
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

// GoogleTest builds a new fixture for each test, so no file is carried from one test to the next.
// Members are destroyed in reverse order: the environment is restored first, then the folder is
// removed.
class SettingsTest : public ::testing::Test
{
protected:
    // Replaces a file of the same name. A failed ASSERT leaves only this helper: the failure is
    // recorded, but the calling test goes on.
    void writeFile(const QString& name, const QByteArray& bytes,
                   QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
    {
        QFile f(m_dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        // Set explicitly because a new file's mode depends on the umask, and truncating an
        // existing file keeps its old mode.
        ASSERT_TRUE(f.setPermissions(permissions));
    }
    QString folder() const { return m_dir.path(); }

    QTemporaryDir m_dir;
    ScopedEnv m_env;
};

TEST_F(SettingsTest, ConnectionSettingsFromFileOrDefaults)
{
    ConnectionSettings none = ConnectionSettings::read(folder());
    EXPECT_EQ(none.color, 0xFFFFFF);
    EXPECT_EQ(none.local, 0);
    EXPECT_TRUE(none.server.isEmpty());

    writeFile(QStringLiteral("Tarmelo_Orsa.ini"), "[CONNECTION]\r\nlocal=1\r\nServeur=srv/3051\r\nFOLDER=/"
                                                  "srv/vorta\r\nNet_Dir=arch\r\nColor=$00FF00\r\n");
    // Section and key names match in any letter case, CRLF line ends leave nothing behind in the
    // values, and a colour starting with $ is read as hexadecimal.
    const ConnectionSettings s = ConnectionSettings::read(folder());
    EXPECT_EQ(s.local, 1);
    EXPECT_EQ(s.server, QStringLiteral("srv/3051"));
    EXPECT_EQ(s.folder, QStringLiteral("/srv/vorta"));
    EXPECT_EQ(s.netDir, QStringLiteral("arch"));
    EXPECT_EQ(s.color, 0x00FF00);

    const PathBuilder paths(s, folder());
    EXPECT_EQ(paths.dataFolder(), QStringLiteral("/srv/vorta"));
    EXPECT_EQ(paths.archiveFolder(), folder() + QStringLiteral("/arch"))
        << "relative to the program's folder";
    EXPECT_EQ(paths.listDatabasePath(), QStringLiteral("/srv/vorta/vorta.fdb"));
}

TEST_F(SettingsTest, EmptyFoldersMeanTheProgramFolderWithoutTrailingSeparator)
{
    ConnectionSettings s;
    // The separator at the end of the program folder must be gone from both results.
    const PathBuilder paths(s, folder() + u'/');
    EXPECT_EQ(paths.dataFolder(), folder());
    EXPECT_EQ(paths.archiveFolder(), folder());
    s.folder = QStringLiteral("/data/vorta/");
    EXPECT_EQ(PathBuilder(s, folder()).companyDatabasePath(QStringLiteral("001"), QStringLiteral("2024")),
              QStringLiteral("/data/vorta/cli001_2024.fdb"));
}

TEST_F(SettingsTest, ConnectionStringEmbeddedOrServer)
{
    struct Case
    {
        int local;
        const char* server;
        const char* expected;
    };
    // A local of 1 wins over any server, and a blank server counts as none; both give the bare
    // path. Otherwise the host is trimmed and put before the path with its port. Port 3055 fills
    // in when the port is missing, empty, not a number or above 65535, so "srv/70000" becomes
    // "srv/3055:/data/vorta.fdb". A local of 2 still goes through the server.
    const Case cases[] = {
        {0, "", "/data/vorta.fdb"},
        {1, "", "/data/vorta.fdb"},
        {1, "srv", "/data/vorta.fdb"},
        {0, "   ", "/data/vorta.fdb"},
        {0, "srv", "srv/3055:/data/vorta.fdb"},
        {0, "srv/3051", "srv/3051:/data/vorta.fdb"},
        {0, " 192.168.1.10/3050 ", "192.168.1.10/3050:/data/vorta.fdb"},
        {0, "srv/", "srv/3055:/data/vorta.fdb"},
        {0, "srv/abc", "srv/3055:/data/vorta.fdb"},
        {0, "srv/70000", "srv/3055:/data/vorta.fdb"},
        {0, "[::1]/3056", "[::1]/3056:/data/vorta.fdb"},
        {2, "poste-1.local", "poste-1.local/3055:/data/vorta.fdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.local) + " " + c.server);
        ConnectionSettings s;
        s.local = c.local;
        s.server = QString::fromUtf8(c.server);
        s.folder = QStringLiteral("/data");
        const PathBuilder paths(s, folder());
        EXPECT_EQ(paths.connectionString(paths.listDatabasePath()), QString::fromUtf8(c.expected));
    }
}

TEST_F(SettingsTest, ServerSettingThatIsNoHostIsRefused)
{
    // Unlike a bad port, which falls back to 3055, a bad host throws: here an empty one, an
    // unclosed bracket, or one holding a colon, space, backslash or semicolon.
    for (const char* server : {"/3050", "srv:x", "a b/3050", "srv\\x", "[::1", "h;rm"}) {
        SCOPED_TRACE(server);
        ConnectionSettings s;
        s.server = QString::fromUtf8(server);
        // Construction stands outside EXPECT_THROW, so the server must be checked only when the
        // connection string is asked for.
        const PathBuilder paths(s, folder());
        EXPECT_THROW(paths.connectionString(QStringLiteral("/data/vorta.fdb")), PathError);
    }
}

TEST_F(SettingsTest, TypedNamesAreCheckedBeforeBecomingPaths)
{
    ConnectionSettings s;
    s.folder = QStringLiteral("/data");
    const PathBuilder paths(s, folder());
    // "x\n" matters because a regular expression ending in $ also matches before a final line
    // break. "é" shows that letters outside ASCII are refused too.
    for (const char* code :
         {"../x", "a/b", "", "..", "x y", "a\\b", "C:x", ".", "é", "x\n", "001/../../etc"}) {
        SCOPED_TRACE(code);
        EXPECT_THROW(paths.companyDatabasePath(QString::fromUtf8(code), QStringLiteral("2024")), PathError);
    }
    for (const char* year : {"../2024", "2024.fdb", ""}) {
        SCOPED_TRACE(year);
        EXPECT_THROW(paths.companyDatabasePath(QStringLiteral("001"), QString::fromUtf8(year)), PathError);
    }
    EXPECT_EQ(paths.companyDatabasePath(QStringLiteral("Ab-9_z"), QStringLiteral("2025")),
              QStringLiteral("/data/cliAb-9_z_2025.fdb"));
}

TEST_F(SettingsTest, RefusedNamesGetAFrenchMessage)
{
    struct Case
    {
        const char* name;
        PathNameKind kind;
        const char* message;
    };
    const Case cases[] = {
        {"../x", PathNameKind::CompanyCode,
         "Le code dossier « ../x » contient des caractères non autorisés (lettres, chiffres, « - » et « _ » "
         "seulement)."},
        {"", PathNameKind::CompanyCode, "Le code dossier est vide."},
        {"20/24", PathNameKind::FiscalYear,
         "L'exercice « 20/24 » contient des caractères non autorisés (lettres, chiffres, « - » et « _ » "
         "seulement)."},
        {"", PathNameKind::FileName, "Le nom de fichier est vide."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            checkedPathName(QString::fromUtf8(c.name), c.kind);
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const PathError& e) {
            // The kind chooses the subject of the sentence, and an empty name gets its own wording
            // because there is nothing to quote.
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(SettingsTest, FirstStartCreatesAnEmbeddedSetup)
{
    // None of the levels below the temporary folder exists yet, so the whole chain of folders has
    // to be created.
    const QString data = folder() + QStringLiteral("/home/.local/share/vorta");
    m_env.set("VORTA_DATA", data.toUtf8());
    const ConnectionSettings s = ensureConnectionSettings(folder());
    EXPECT_TRUE(QFileInfo(data).isDir());
    EXPECT_EQ(s.local, 1);
    EXPECT_EQ(s.folder, data);
    EXPECT_EQ(s.netDir, data);
    EXPECT_EQ(s.color, 0xFFFFFF);
    const PathBuilder paths(s, folder());
    EXPECT_TRUE(paths.isEmbedded());
    EXPECT_EQ(paths.connectionString(paths.listDatabasePath()), data + QStringLiteral("/vorta.fdb"));

    // An existing file is the installation's own: it is read, never rewritten.
    writeFile(QStringLiteral("Tarmelo_Orsa.ini"), "[Connection]\nServeur=srv\nFolder=/srv/data\n");
    // VORTA_DATA is still set here, yet the file decides: local is missing from it and reads as 0,
    // not as the 1 of a first start.
    const ConnectionSettings again = ensureConnectionSettings(folder());
    EXPECT_EQ(again.local, 0);
    EXPECT_EQ(again.server, QStringLiteral("srv"));
    QFile f(folder() + QStringLiteral("/Tarmelo_Orsa.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Connection]\nServeur=srv\nFolder=/srv/data\n"));
}

TEST_F(SettingsTest, FirstStartFailsClearlyWhenTheDataFolderCannotBeMade)
{
    // A folder cannot be created below a plain file, whatever rights the user running the test
    // has.
    writeFile(QStringLiteral("plainfile"), "x");
    m_env.set("VORTA_DATA", (folder() + QStringLiteral("/plainfile/vorta")).toUtf8());
    EXPECT_THROW(ensureConnectionSettings(folder()), SettingsError);
    // A file left behind would be read as an existing installation's at the next start, and the
    // data folder would not be set up.
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/Tarmelo_Orsa.ini")));
}

TEST_F(SettingsTest, DefaultDataFolderIsUnderHome)
{
    // Keeps a value from the developer's own environment from replacing the default.
    m_env.unset("VORTA_DATA");
    EXPECT_EQ(defaultDataFolder(), QDir::homePath() + QStringLiteral("/.local/share/vorta"));
}

TEST_F(SettingsTest, ProductSettings)
{
    const ProductSettings none = ProductSettings::read(folder());
    EXPECT_FALSE(none.fileExists);
    EXPECT_EQ(none.raveFile, QStringLiteral("Vorta.rav"));
    EXPECT_FALSE(none.m1 || none.m2 || none.tva);

    writeFile(QStringLiteral("Vorta.ini"), "[Connection]\nRave_File=\nM1=20\n");
    const ProductSettings partial = ProductSettings::read(folder());
    EXPECT_TRUE(partial.fileExists);
    EXPECT_EQ(partial.raveFile, QStringLiteral("Vorta.rav")) << "an empty key counts as missing";
    // Has to be an ASSERT, since the next line dereferences the optional.
    ASSERT_TRUE(partial.m1);
    EXPECT_EQ(*partial.m1, Money::fromInt(20));
    EXPECT_FALSE(partial.m2);
    EXPECT_FALSE(partial.tva);
    EXPECT_TRUE(partial.paieServer.isEmpty());

    writeFile(
        QStringLiteral("Vorta.ini"),
        "[connection]\nrave_file=Etats.rav\ntva=9\nM2=12.5\n[Paie]\nServeur= srv/3051 \nFOLDER= D:/Paie \n");
    const ProductSettings full = ProductSettings::read(folder());
    EXPECT_EQ(full.raveFile, QStringLiteral("Etats.rav"));
    EXPECT_EQ(*full.tva, Money::fromInt(9));
    // Money counts in ten-thousandths: 12.5 × 10000 = 125000 units.
    EXPECT_EQ(*full.m2, Money::fromUnits(125000));
    EXPECT_EQ(full.paieServer, QStringLiteral("srv/3051"));
    EXPECT_EQ(full.paieFolder, QStringLiteral("D:/Paie"));
}

// An older "Vorta.ini" naming the default project, or none, prints with the layouts delivered beside
// the program; a project named on purpose is kept, found or not.
TEST_F(SettingsTest, ReportProjectOfAnExistingVortaIni)
{
    ASSERT_TRUE(QDir(folder()).mkpath(QStringLiteral("reports")));
    const QString delivered = QDir(folder()).filePath(QStringLiteral("reports"));
    struct Case
    {
        const char* ini; // nullptr: no file
        QString expected;
    };
    // The default name is recognised in any letter case. Ancien.rav does not exist in the folder,
    // yet its path is returned instead of the delivered layouts.
    const Case cases[] = {
        {nullptr, delivered},
        {"[Connection]\r\nRave_File=Vorta.rav\r\nM1=20\r\n", delivered},
        {"[Connection]\nRave_File=VORTA.RAV\n", delivered},
        {"[Connection]\nRave_File=\n", delivered},
        {"[Connection]\nM1=20\n", delivered},
        {"[Connection]\nRave_File=reports\n", delivered},
        {"[Connection]\nRave_File=Ancien.rav\n", QDir(folder()).filePath(QStringLiteral("Ancien.rav"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "no Vorta.ini");
        // Clears the previous case's file, so that a case without an ini really runs without one
        // wherever it stands in the table. A missing file is no problem, as the result is ignored.
        QFile::remove(QDir(folder()).filePath(QStringLiteral("Vorta.ini")));
        if (c.ini)
            writeFile(QStringLiteral("Vorta.ini"), c.ini);
        EXPECT_EQ(reportProjectPath(folder()), c.expected);
    }
    // Without the delivered layouts the default name stands, and the program says it is missing.
    ASSERT_TRUE(QDir(delivered).removeRecursively());
    writeFile(QStringLiteral("Vorta.ini"), "[Connection]\nRave_File=Vorta.rav\n");
    EXPECT_EQ(reportProjectPath(folder()), QDir(folder()).filePath(QStringLiteral("Vorta.rav")));
}

TEST_F(SettingsTest, DatabaseAccountFromEnvironmentFileOrDefault)
{
    m_env.unset("VORTA_DB_USER");
    m_env.unset("VORTA_DB_PASSWORD");
    DatabaseAccount a = loadDatabaseAccount(folder());
    EXPECT_EQ(a.user, QStringLiteral("SYSDBA"));
    EXPECT_TRUE(a.password.isEmpty());

    writeFile(QStringLiteral("db_account.ini"), "[Database]\nUser_Name=VORTA\nPassword=\" s3cret \"\n");
    // The quotes are removed, but the blanks inside them belong to the password.
    a = loadDatabaseAccount(folder());
    EXPECT_EQ(a.user, QStringLiteral("VORTA"));
    EXPECT_EQ(a.password, QStringLiteral(" s3cret "));

    m_env.set("VORTA_DB_USER", "ENVUSER");
    a = loadDatabaseAccount(folder());
    EXPECT_EQ(a.user, QStringLiteral("ENVUSER"));
    EXPECT_EQ(a.password, QStringLiteral(" s3cret ")) << "each field is overridden on its own";

    m_env.set("VORTA_DB_PASSWORD", "");
    // Set but empty differs from unset: the file's password is overridden, not used as a fallback.
    a = loadDatabaseAccount(folder());
    EXPECT_TRUE(a.password.isEmpty()) << "a set but empty variable is an empty password";
}

TEST_F(SettingsTest, DatabaseAccountFileReadableByOthersIsRefused)
{
    m_env.unset("VORTA_DB_USER");
    m_env.unset("VORTA_DB_PASSWORD");
    // One extra right is added per round, which shows that each of the three is enough for a
    // refusal, including write access without read access.
    for (auto extra : {QFile::ReadOther, QFile::ReadGroup, QFile::WriteOther}) {
        writeFile(QStringLiteral("db_account.ini"), "[Database]\nPassword=x\n",
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | extra);
        EXPECT_THROW(loadDatabaseAccount(folder()), SettingsError);
    }
    // With both values from the environment the file is not needed, so its rights do not matter.
    m_env.set("VORTA_DB_USER", "U");
    m_env.set("VORTA_DB_PASSWORD", "P");
    const DatabaseAccount a = loadDatabaseAccount(folder());
    EXPECT_EQ(a.user, QStringLiteral("U"));
    EXPECT_EQ(a.password, QStringLiteral("P"));
}

TEST(ProgramFolder, IsTheExecutablesFolder)
{
    // Relies on the test executable being called settings_tests, so renaming the build target
    // means changing this name too.
    EXPECT_TRUE(QFileInfo::exists(programFolder() + QStringLiteral("/settings_tests")));
}

} // namespace
} // namespace vorta
