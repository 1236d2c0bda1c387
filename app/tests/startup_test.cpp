/*
 * Tests what the program needs at start-up: opening or creating the list database, and the main
 * menu's table, accelerators and states. The database tests call openListDatabase() on a temporary
 * data folder, and disconnect and call it again to stand for a later start. One of them runs the
 * real program as a second process to hold the file. The menu tests need no database: they compare
 * the menu table and the computed states with expected names.
 */
#include "app/company_session.h"
#include "app/failure_text.h"
#include "app/list_database.h"
#include "app/list_user_store.h"
#include "app/main_menu.h"
#include "app/tests/program_run.h"
#include "core/dm/tdm.h"
#include "core/settings/path_builder.h"
#include "core/testing/db_fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

using namespace vorta;

namespace {

// Gives each test an empty installation: a script folder without the script, and the path of a
// data folder that does not exist yet.
class ListDatabaseAtStartUp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings.local = 1;
        settings.folder = dir.filePath("data");
        scripts = dir.filePath("bin");
        QDir().mkpath(scripts);
        dm.DataModuleCreate({"SYSDBA", {}});
    }
    // Kept out of SetUp() because one test needs the script to be absent.
    void copyScript()
    {
        ASSERT_TRUE(QFile::copy(QDir(test::runtimeDir()).absoluteFilePath(kListDatabaseScript),
                                QDir(scripts).absoluteFilePath(kListDatabaseScript)));
    }
    // Declared before `dm`, so the data module is destroyed first and the folder is removed after
    // it.
    QTemporaryDir dir{test::tempRoot() + "/start-XXXXXX"};
    ConnectionSettings settings;
    QString scripts;
    TDM dm;
};

} // namespace

TEST_F(ListDatabaseAtStartUp, ANewInstallationGetsAnEmptyListDatabase)
{
    copyScript();
    const PathBuilder paths(settings, scripts);
    openListDatabase(dm, paths, scripts);
    EXPECT_TRUE(QFile::exists(dir.filePath("data/vorta.fdb")));
    EXPECT_TRUE(dm.T_GEST_DOS.isActive());
    ListUserStore store(dm);
    EXPECT_FALSE(store.hasUsers()); // no built-in account
    EXPECT_TRUE(store.passwordHashColumnExists());

    // The next start only connects.
    db::executeSql(dm.T_GEST_DOS,
                   "INSERT INTO LISTE_DOS (ID_DOS, CODE_DOS, DENOMINATION) VALUES (1, 'A', 'B')");
    // The row must be committed before the disconnect, or the second start would count 0 whether
    // or not it had recreated the database.
    dm.T_GEST_DOS.commit();
    dm.GEST_DOS.disconnect();
    openListDatabase(dm, paths, scripts);
    EXPECT_EQ(db::selectValue(dm.T_GEST_DOS, "SELECT COUNT(*) FROM LISTE_DOS").toInt(), 1);
}

TEST_F(ListDatabaseAtStartUp, TheUpgradeNeverPromotesAUser)
{
    copyScript();
    const PathBuilder paths(settings, scripts);
    openListDatabase(dm, paths, scripts);
    // Two users and no super-administrator among them: the list in which a promotion at start-up
    // would show as a count above 0.
    for (int id : {1, 2})
        db::executeSql(dm.T_GEST_DOS,
                       "INSERT INTO USERS (ID_USERS, USERS, SUPER_ADM, BLOQUER) VALUES (:ID, :N, 0, 0)",
                       {{"ID", id}, {"N", QString("USER%1").arg(id)}});
    dm.T_GEST_DOS.commit();
    dm.GEST_DOS.disconnect();
    // Rights are given by a super-administrator, never by a start of the program.
    openListDatabase(dm, paths, scripts);
    EXPECT_EQ(db::selectValue(dm.T_GEST_DOS, "SELECT COUNT(*) FROM USERS WHERE SUPER_ADM = 1").toInt(), 0);
}

// Takes two failures in turn: no database and no script, then a database file with unusable
// content. The text is compared by its beginning only, as what follows may vary.
TEST_F(ListDatabaseAtStartUp, FailuresReadAsClassNameAndMessage)
{
    const PathBuilder paths(settings, scripts);
    try {
        openListDatabase(dm, paths, scripts);
        // Reached only when nothing was thrown; without it a wrongly successful start would pass.
        ADD_FAILURE() << "created without its script";
    } catch (const std::exception& e) {
        EXPECT_TRUE(failureText(e).startsWith(
            QString::fromUtf8("ListDatabaseError : Le script « liste_dossiers.sql » "
                              "est introuvable")))
            << failureText(e).toStdString();
    }
    // The failed creation must leave no file behind, since the next start would take it for an
    // existing database.
    EXPECT_FALSE(QFile::exists(dir.filePath("data/vorta.fdb")));

    // A file that is no database.
    QDir().mkpath(dir.filePath("data"));
    // The script is still absent, but now a file exists, so the start tries to connect and the
    // error is a DatabaseError and not a ListDatabaseError.
    QFile junk(dir.filePath("data/vorta.fdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    // Closing writes the buffered bytes out before the engine reads the file.
    junk.close();
    try {
        openListDatabase(dm, paths, scripts);
        ADD_FAILURE() << "connected to a file that is no database";
    } catch (const std::exception& e) {
        EXPECT_TRUE(failureText(e).startsWith("DatabaseError : ")) << failureText(e).toStdString();
    }
    EXPECT_FALSE(dm.GEST_DOS.isConnected());
}

// The embedded engine opens a database for one process: a second program started on the same data
// folder cannot read the users, and says why in words the user can act on.
TEST_F(ListDatabaseAtStartUp, AListHeldByAnotherProgramOfThisComputerIsSaidToBeInUse)
{
    copyScript();
    const PathBuilder paths(settings, scripts);
    openListDatabase(dm, paths, scripts);
    // The first open created the database; this process must then let go of it so that the other
    // program can attach.
    dm.GEST_DOS.disconnect();

    // The other program has a folder of its own and shares only the data folder.
    const QString program = dir.filePath("other");
    ASSERT_TRUE(test::layProgramFolder(program));
    QProcess other;
    ASSERT_TRUE(test::startProgram(other, program, settings.folder));
    // Attached, the other program's engine holds a lock on the file.
    QDeadlineTimer started(60000);
    // A started process has not necessarily attached yet. The wait ends when the lock is seen,
    // when the process stops or after 60 seconds, and the assertion below tells the first case
    // from the other two.
    while (!test::lockedBy(other.processId(), paths.listDatabasePath()) &&
           other.state() == QProcess::Running && !started.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(test::lockedBy(other.processId(), paths.listDatabasePath()))
        << other.readAllStandardError().toStdString();
    // Kept outside the try block, so that the other program can be found still running before the
    // text and category are judged.
    QString text;
    db::ErrorCategory category = db::ErrorCategory::Other;
    try {
        openListDatabase(dm, paths, scripts);
        ADD_FAILURE() << "connected beside the other program";
    } catch (const db::DatabaseError& e) {
        text = failureText(e);
        category = e.category();
    }
    // Had the other program ended meanwhile, the refusal would prove nothing about a file in use.
    ASSERT_EQ(other.state(), QProcess::Running) << other.readAllStandardError().toStdString();

    EXPECT_EQ(category, db::ErrorCategory::InUse) << text.toStdString();
    EXPECT_TRUE(
        text.startsWith(QString::fromUtf8("DatabaseError : La base des dossiers %1 est déjà ouverte par "
                                          "un autre programme sur cet ordinateur")
                            .arg(paths.listDatabasePath())))
        << text.toStdString();
    // The engine's reason follows, for the support.
    EXPECT_TRUE(text.contains("already opened")) << text.toStdString();
    EXPECT_FALSE(dm.GEST_DOS.isConnected());

    // Once the other program has ended, the same start reads the list.
    ::kill(pid_t(other.processId()), SIGTERM);
    // SIGTERM gets 15 seconds, then the process is killed. Either way it is waited for, so its
    // lock is gone before the next open.
    if (!other.waitForFinished(15000)) {
        other.kill();
        other.waitForFinished();
    }
    ASSERT_NO_THROW(openListDatabase(dm, paths, scripts));
    EXPECT_TRUE(dm.GEST_DOS.isConnected());
}

// Walks every node: names must be unique because findMenuNode() looks nodes up by name, and a node
// without children must carry a command ending in "Click".
TEST(MainMenu, EveryItemHasANameOfItsOwnAndACommand)
{
    QSet<QString> names;
    int items = 0;
    for (const MenuNode* n : allMenuNodes()) {
        EXPECT_FALSE(names.contains(n->name)) << n->name.toStdString();
        names.insert(n->name);
        if (n->items.empty()) {
            ++items;
            EXPECT_TRUE(n->command.endsWith("Click")) << n->name.toStdString();
        }
    }
    // A lower bound, so that an empty or truncated table cannot pass the loop above unnoticed.
    EXPECT_GT(items, 150);
    // Two items run one command.
    int verifier = 0;
    // Each comparison adds 0 or 1, which counts the nodes bound to this command.
    for (const MenuNode* n : allMenuNodes())
        verifier += n->command == "VerifierNumeroCNRC1Click";
    EXPECT_EQ(verifier, 2);
    ASSERT_NE(findMenuNode("Fermer1"), nullptr);
    EXPECT_TRUE(findMenuNode("Fermer1")->hiddenAtStart);
    EXPECT_EQ(findMenuNode("Paremtres1")->caption, QString::fromUtf8("Paremètres"));
    // The G50 menu ends with the VAT-recovery workbook check, which runs nothing.
    const MenuNode* g50 = findMenuNode("SrieG501");
    // ASSERT stops the test here, as the lines below dereference the node and take its last child.
    ASSERT_NE(g50, nullptr);
    ASSERT_FALSE(g50->items.empty());
    EXPECT_EQ(g50->items.back().name, "VrifierExcelRecupTVA1");
    EXPECT_EQ(g50->items.back().caption, QString::fromUtf8("Vérifier Excel Recup T.V.A."));
}

// Captions are handled in order, and each takes a letter that the earlier ones left free. In the
// first case "Fichiers" takes F and "Tables" T, so "Transport" falls to its r and "Finances" to
// its i. In "Ventes par familles" the V is taken, and the p that begins the next word goes before
// the e. Case makes no difference: "a" finds nothing left after "A".
TEST(MainMenu, AcceleratorsTakeAFreeLetterAndKeepTheSpelling)
{
    struct Case
    {
        QStringList captions;
        QStringList expected;
    };
    const Case cases[] = {
        // A word's first letter when free, else the next free letter of the caption.
        {{"Fichiers", "Tables", "Transport", "Finances"},
         {"&Fichiers", "&Tables", "T&ransport", "F&inances"}},
        {{"Tous les dépôts", "Par dépôt"}, {"&Tous les dépôts", "&Par dépôt"}},
        {{"Ventes", "Ventes par familles"}, {"&Ventes", "Ventes &par familles"}},
        // Accented letters are no accelerators; an "&" of the caption is shown, not taken.
        {{"Série G50", "Etat & récap."}, {QString::fromUtf8("&Série G50"), "&Etat && récap."}},
        // Nothing left: the caption goes without one.
        {{"A", "a", "B"}, {"&A", "a", "&B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.captions.join(" | ").toStdString());
        EXPECT_EQ(withAccelerators(c.captions), c.expected);
    }
}

// Hidden and disabled are separate sets: without a company Outils2 stays visible, and the flag
// passed to noCompanyMenuState() decides whether it is disabled.
TEST(MainMenu, StateWithoutAndWithACompanyFile)
{
    const MenuState start = noCompanyMenuState(false);
    for (const char* top : {"Tables1", "Achats1", "vEN1", "Production1", "Transport2", "Finances1", "Stock1",
                            "SrieG501", "Etats1", "Outils1", "Paremtres1", "Fermer1", "Consignations2"})
        EXPECT_TRUE(start.hidden.contains(top)) << top;
    for (const char* shown : {"Fichiers1", "Dossiers1", "Quitter1", "Outils2"})
        EXPECT_FALSE(start.hidden.contains(shown)) << shown;
    EXPECT_TRUE(start.disabled.contains("Outils2"));
    EXPECT_FALSE(noCompanyMenuState(true).disabled.contains("Outils2"));

    struct Case
    {
        int type;
        QStringList shown;
    };
    // Production types and the entries they show. Types 6 and 8 combine two entries, 6 being those
    // of 2 and 4; types 0 and 9 show none.
    const Case cases[] = {{0, {}},
                          {1, {"Bescuiterie1"}},
                          {2, {"Transformation1"}},
                          {3, {"CoupeetTransfetExtraction1"}},
                          {4, {"Montages1"}},
                          {5, {"FabricationCarrelages1"}},
                          {6, {"Transformation1", "Montages1"}},
                          {7, {"Drives1"}},
                          {8, {"Transformation1", "Drives1"}},
                          {9, {}}};
    // All the entries that depend on the type. Each is checked both ways, so for type 6
    // Transformation1 and Montages1 must be visible and the other four hidden.
    const QStringList production{"Bescuiterie1", "Transformation1",        "CoupeetTransfetExtraction1",
                                 "Montages1",    "FabricationCarrelages1", "Drives1"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CompanyState company;
        company.typeProduction = c.type;
        // With this right nothing may be disabled, which the last check of the loop relies on.
        company.superAdmin = true;
        const MenuState open = companyMenuState(company);
        for (const QString& p : production)
            EXPECT_EQ(open.hidden.contains(p), !c.shown.contains(p)) << p.toStdString();
        for (const char* shown : {"Tables1", "vEN1", "Stock1", "Etats1", "Outils1", "Paremtres1", "Fermer1",
                                  "Transport2", "ETATDESTRANSPORTS1"})
            EXPECT_FALSE(open.hidden.contains(shown)) << shown;
        // Outils2, Quitter1 and Dossiers1 are visible without a company and hidden with one;
        // Fermer1 goes the other way.
        for (const char* gone :
             {"Outils2", "Quitter1", "Dossiers1", "Consignations2", "Rnumrationschauffeurs1",
              "Soldesdeschauffeurs1", "Etatscamions1", "Exporter1", "Import1"})
            EXPECT_TRUE(open.hidden.contains(gone)) << gone;
        EXPECT_TRUE(open.disabled.isEmpty());
    }
    // A state left at its defaults, without super-administrator rights: these entries are
    // disabled.
    CompanyState clerk;
    const MenuState limited = companyMenuState(clerk);
    for (const char* off :
         {"supprimer", "parametre", "Outils1", "Variationmensuelle1", "Inventaire2", "Inventairepardpt1"})
        EXPECT_TRUE(limited.disabled.contains(off)) << off;
}
