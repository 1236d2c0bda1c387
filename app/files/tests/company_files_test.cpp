/*
 * Runs CompanyFiles against a real list database and real company databases in a temporary folder,
 * from creation to deletion. A test seeds companies through the fixture, calls CompanyFiles, then
 * checks the return value, the messages collected by ui, the rows in the list database and the
 * files on disk. The DOSSIERS dataset is shared by both sides: its current row is the unspoken
 * argument of the calls that modify, duplicate, delete or update, so a locate comes before them.
 * Edits begun with beginNew or beginModify stay pending in that dataset until accept or cancel.
 */
#include "app/files/tests/files_fixture.h"

#include <QFileInfo>

using namespace vorta;
using namespace vorta::test;
using files::CompanyFiles;

namespace {

class CompanyFileManager : public FilesFixture
{
protected:
    // Reads the same dataset that CompanyFiles filters and sorts, so comparing the result checks
    // the order as well as the selection. fetchAll comes first so that the row count covers the
    // whole result.
    QStringList listedNames()
    {
        QStringList names;
        data::Dataset& d = dm->DOSSIERS();
        d.fetchAll();
        for (int row = 0; row < d.recordCount(); ++row)
            names << d.valueAt(row, d.field(QStringLiteral("DENOMINATION")).index()).toString();
        return names;
    }
};

} // namespace

TEST_F(CompanyFileManager, CreatesTheCompanyWithItsFirstYearDatabaseSettingsAndAudit)
{
    // Created before the company, so that the check on USERS_DOSSIERS below shows accept linking
    // users other than the one who creates it.
    const qint64 other = addUser(QStringLiteral("SAISIE"));
    CompanyFiles files(env());
    ASSERT_TRUE(files.beginNew());
    data::Dataset& d = dm->DOSSIERS();
    // The id is already assigned by beginNew, before anything is saved, and serves as the proposed
    // code. It is kept here because the code is replaced below while the id stays the key of the
    // row.
    const qint64 id = d.field(QStringLiteral("ID_DOS")).asInt();
    EXPECT_EQ(d.field(QStringLiteral("CODE_DOS")).asString(), QString::number(id));
    for (const char* column : {"DENOMINATION", "ACTIVITE", "ADRESSE", "A_I", "I_F", "NIS", "R_C", "RIB"})
        EXPECT_EQ(d.field(QLatin1String(column)).asString(), "-") << column;
    EXPECT_EQ(d.field(QStringLiteral("PAMP")).asInt(), 15);
    EXPECT_EQ(d.field(QStringLiteral("BAREME_TIMBRE")).asInt(), 3);
    // Matches the year of the fixture's clock, fixed at 14 March 2026, so the test does not depend
    // on the day it runs.
    EXPECT_EQ(d.field(QStringLiteral("DEFAULT_EXER")).asInt(), 2026);
    EXPECT_EQ(files.costingMethodIndex(), 0);

    // The leading zeros must survive: the code is text, and it reappears unchanged in the database
    // path and in the archive folder CLI007.
    d.field(QStringLiteral("CODE_DOS")).setValue(QStringLiteral("007"));
    d.field(QStringLiteral("DENOMINATION")).setValue(QStringLiteral("SARL Tassili Négoce"));
    d.field(QStringLiteral("DENOMINATION_AR")).setValue(QString::fromUtf8("شركة الطاسيلي"));
    files.setCostingMethod(1);
    // The creation tells its steps as they go, each counted where it runs statements.
    QStringList steps;
    std::vector<files::CreationProgress> heard;
    // Reports with the same caption in a row are folded into one entry, so steps ends up as the
    // sequence of stages and can be compared with creationSteps() as a whole, order included.
    files.setCreationProgress([&](const files::CreationProgress& p) {
        heard.push_back(p);
        if (steps.isEmpty() || steps.last() != p.caption)
            steps << p.caption;
    });
    ASSERT_TRUE(files.accept()) << ui.messages.join('\n').toStdString();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('\n').toStdString();
    EXPECT_EQ(steps, files::creationSteps());
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().step, files::creationSteps().size() - 1);
    // Steps are numbered from 0, so these are the second and the fifth. Reports with a total of 0
    // carry no count and are skipped; a step that sends nothing else leaves total at 0 and fails
    // below.
    for (int counted : {1, 4}) {
        SCOPED_TRACE(counted);
        // Starting at -1 lets a first report of 0 done pass the comparison.
        int last = -1;
        int total = 0;
        for (const files::CreationProgress& p : heard) {
            if (p.step != counted || p.total == 0)
                continue;
            EXPECT_GE(p.done, last);
            last = p.done;
            total = p.total;
        }
        EXPECT_GT(total, 0);
        EXPECT_EQ(last, total); // the step ran to its end
    }

    const QVariantMap byId{{"ID", id}};
    EXPECT_EQ(listValue("SELECT CODE_DOS FROM LISTE_DOS WHERE ID_DOS = :ID", byId).toString(), "007");
    // The test never sets this column, so the 2 has to come from the creation itself.
    EXPECT_EQ(listValue("SELECT TAUX_IFU FROM LISTE_DOS WHERE ID_DOS = :ID", byId).value<Money>(),
              Money::fromInt(2));
    EXPECT_EQ(listValue("SELECT DENOMINATION_AR FROM LISTE_DOS WHERE ID_DOS = :ID", byId).toString(),
              QString::fromUtf8("شركة الطاسيلي"));
    // FDB_NAME holds the year part of the file name, the same "2026" that is passed to
    // companyDatabasePath below.
    EXPECT_EQ(listValue("SELECT COUNT(*) FROM EXERCICES WHERE ID_DOSSIER = :ID AND EXERCICE = 2026 AND "
                        "FDB_NAME = '2026'",
                        byId)
                  .toInt(),
              1);
    // Every user may open it.
    for (qint64 user : {login.userId, other})
        EXPECT_EQ(listValue("SELECT COUNT(*) FROM USERS_DOSSIERS WHERE ID_DOS = :ID AND ID_USER = :U",
                            {{"ID", id}, {"U", user}})
                      .toInt(),
                  1);

    const QString path = paths->companyDatabasePath("007", "2026");
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo(paths->archiveFolder() + "/CLI007").isDir());
    EXPECT_EQ(companyValue(path, "SELECT COUNT(*) FROM PARAMETRES").toInt(), 1);
    EXPECT_EQ(companyValue(path, "SELECT EXERCICE FROM PARAMETRES").toInt(), 2026);
    EXPECT_EQ(companyValue(path, "SELECT EXER_DU FROM PARAMETRES").toDate(), QDate(2026, 1, 1));
    EXPECT_EQ(companyValue(path, "SELECT EXER_AU FROM PARAMETRES").toDate(), QDate(2026, 12, 31));
    // The fourth update script's pass fills the company's identity into the settings row.
    EXPECT_EQ(companyValue(path, "SELECT CODE_DOSSIER FROM PARAMETRES").toString(), "007");
    EXPECT_EQ(companyValue(path, "SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = 0").toString(),
              "Client comptoire");
    // Firebird stores unquoted identifiers in upper case, so the system tables have to be searched
    // with upper-case names.
    EXPECT_EQ(
        companyValue(path, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'G50_2025'").toInt(),
        1);
    EXPECT_EQ(companyValue(
                  path, "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'SP_SET_APP_CONTEXT'")
                  .toInt(),
              1);
    // The page cache of a company file is kept in its header.
    EXPECT_EQ(companyValue(path, "SELECT MON$PAGE_BUFFERS FROM MON$DATABASE").toInt(),
              db::kCompanyPageBuffers);
    // and it waits for each page write to reach the disk
    EXPECT_EQ(companyValue(path, "SELECT MON$FORCED_WRITES FROM MON$DATABASE").toInt(), 1);
    // The checks above read the file by its path, not through the data module. The module's own
    // company connection must be closed once creation is over.
    EXPECT_FALSE(dm->VORTA.isConnected());
    // After accept the new row must be found in the dataset. The costing method is then read back
    // from it, which shows that the choice of 1 replaced the default 0.
    ASSERT_TRUE(d.locate("ID_DOS", id));
    EXPECT_EQ(files.costingMethodIndex(), 1);

    // Opened as the program opens it, a change is recorded under the program's user.
    companySession().open(id);
    db::executeSql(dm->TR_VORTA, "UPDATE CLIENTS SET ADRESSE1 = 'Rue des Frères, Sétif' WHERE ID_CLIENT = 0");
    dm->TR_VORTA.commitRetaining();
    // ROW_PK is compared as text, hence '0' for customer 0. Sorting by AUDIT_ID downwards and
    // taking the first row picks the latest change, not one logged while the file was being
    // created.
    EXPECT_EQ(db::selectValue(dm->TR_VORTA,
                              "SELECT FIRST 1 APP_USERNAME FROM AUDIT_LOG WHERE TABLE_NAME = 'CLIENTS' "
                              "AND OP = 'U' AND ROW_PK = '0' ORDER BY AUDIT_ID DESC")
                  .toString(),
              "ADMIN");
}

// The code becomes part of file and folder names, so a separator, a drive colon or ".." in it
// could point elsewhere. The check is tested alone first, then through accept and
// duplicateCurrent, which must each refuse by themselves.
TEST_F(CompanyFileManager, RefusesCodesThatCouldLeaveTheDataFolder)
{
    addCompany("001", "SARL Existante", {2025});
    CompanyFiles files(env());
    struct Case
    {
        const char* code;
        bool refused;
    };
    // The first four could alter a path, the fifth is empty and "001" is already taken. The last
    // shows that letters, digits, a hyphen and an underscore are accepted.
    for (const Case& c : {Case{"../x", true}, Case{"..", true}, Case{"a/b", true}, Case{"C:x", true},
                          Case{"", true}, Case{"001", true}, Case{"A-12_b", false}}) {
        SCOPED_TRACE(c.code);
        // checkNewCode returns the message of the refusal, so an empty optional means that the
        // code can be used.
        EXPECT_EQ(files.checkNewCode(QString::fromLatin1(c.code)).has_value(), c.refused);
    }
    EXPECT_EQ(*files.checkNewCode("001"), "Code dossier existe");
    EXPECT_TRUE(files.checkNewCode("../x")->startsWith(QString::fromUtf8("Le code dossier « ../x »")));

    // "OK" on a new company whose code is "../x" creates nothing anywhere and keeps the form open.
    ASSERT_TRUE(files.beginNew());
    // Set straight in the dataset without calling checkNewCode, so only the check inside accept
    // can stop it.
    dm->DOSSIERS().field("CODE_DOS").setValue("../x");
    EXPECT_FALSE(files.accept());
    EXPECT_TRUE(ui.messages.last().contains("../x"));
    // With names built as cli<code>_<year>.fdb, this code gives "cli../x_2026.fdb". The two checks
    // cover that literal path and the one directly in the data folder.
    EXPECT_FALSE(QFileInfo::exists(paths->dataFolder() + "/x_2026.fdb"));
    EXPECT_FALSE(QFileInfo::exists(paths->dataFolder() + "/cli../x_2026.fdb"));
    // Drops the pending insert. The count of 1 is then the seeded company alone.
    files.cancel();
    EXPECT_EQ(listValue("SELECT COUNT(*) FROM LISTE_DOS").toInt(), 1);

    // Emptied because the refusal by accept also contains "../x" and would satisfy the next check.
    ui.messages.clear();
    EXPECT_FALSE(files.duplicateCurrent("../x"));
    EXPECT_TRUE(ui.messages.last().contains("../x"));
    EXPECT_EQ(listValue("SELECT COUNT(*) FROM LISTE_DOS").toInt(), 1);
}

TEST_F(CompanyFileManager, NameAndCodeFiltersTakeTheTypedTextLiterally)
{
    addCompany("001", "SARL Atlas", {2025});
    addCompany("002", "SAR'L Quote", {2025});
    addCompany("003", "EURL Oasis", {2025});
    addCompany("013", "SARL 100%", {2025});
    CompanyFiles files(env());
    files.openList();
    struct Case
    {
        const char* text;
        bool byCode;
        QStringList expected;
    };
    // Both filters match from the start of the text: "%" finds nothing although "SARL 100%"
    // contains it, and "01" finds 013 but not 001. Results stay sorted by name even when filtered
    // by code, so "00" lists 003, 002, 001. The last case follows a code filter and still expects
    // all four rows, so a new filter replaces the previous one.
    const Case cases[] = {
        {"SAR", false, {"SAR'L Quote", "SARL 100%", "SARL Atlas"}},
        {"SAR'", false, {"SAR'L Quote"}},
        {"%", false, {}},
        {"SARL 100%", false, {"SARL 100%"}},
        {"' OR 1=1 --", false, {}},
        {"00", true, {"EURL Oasis", "SAR'L Quote", "SARL Atlas"}},
        {"01", true, {"SARL 100%"}},
        {"", false, {"EURL Oasis", "SAR'L Quote", "SARL 100%", "SARL Atlas"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.byCode)
            files.filterByCode(QString::fromUtf8(c.text));
        else
            files.filterByName(QString::fromUtf8(c.text));
        EXPECT_EQ(listedNames(), c.expected);
    }
    files.filterByName("");
    // By code the rows come as 001, 002, 003, 013, an order that differs from the one by name.
    files.orderByCode();
    EXPECT_EQ(listedNames(), QStringList({"SARL Atlas", "SAR'L Quote", "EURL Oasis", "SARL 100%"}));
}

TEST_F(CompanyFileManager, DuplicatesEveryFiscalYearUnderTheNewCode)
{
    const qint64 other = addUser("SAISIE");
    const qint64 source = addCompany("001", "SARL Atlas", {2023, 2024});
    // A code used by a company file this user cannot see is refused all the same.
    addCompany("009", "Dossier d'un autre", {2024}, false);
    CompanyFiles files(env());
    files.openList();
    ASSERT_TRUE(dm->DOSSIERS().locate("ID_DOS", source));

    // A code made only of spaces counts as not entered.
    EXPECT_FALSE(files.duplicateCurrent("  "));
    EXPECT_EQ(ui.messages.last(), "Saisir le code dossier duplicata");
    // Positioned again before each attempt, so that the row to copy does not depend on where the
    // refused call left the dataset.
    ASSERT_TRUE(dm->DOSSIERS().locate("ID_DOS", source));
    EXPECT_FALSE(files.duplicateCurrent("009"));
    EXPECT_EQ(ui.messages.last(), "Code dossier duplicata existe");
    // Company 009 only has a 2024 database, so a 2023 file under its code could only come from a
    // copy of the source.
    EXPECT_FALSE(QFileInfo::exists(paths->companyDatabasePath("009", "2023")));

    ASSERT_TRUE(dm->DOSSIERS().locate("ID_DOS", source));
    ASSERT_TRUE(files.duplicateCurrent("002")) << ui.messages.join('\n').toStdString();
    EXPECT_EQ(ui.messages.last(), QString::fromUtf8("Duplicata avec succès"));
    // A missing row converts to 0, which the next assertion catches before the id is used.
    const qint64 copy = listValue("SELECT ID_DOS FROM LISTE_DOS WHERE CODE_DOS = '002'").toLongLong();
    ASSERT_GT(copy, 0);
    // After success the dataset stands on the copy, no longer on the source.
    EXPECT_EQ(dm->DOSSIERS().field("ID_DOS").asInt(), copy);
    EXPECT_EQ(listValue("SELECT DENOMINATION FROM LISTE_DOS WHERE ID_DOS = :D", {{"D", copy}}).toString(),
              "SARL Atlas");
    EXPECT_EQ(listValue("SELECT CODE_POSTAL FROM LISTE_DOS WHERE ID_DOS = :D", {{"D", copy}}).toString(),
              "19000");
    for (int year : {2023, 2024}) {
        SCOPED_TRACE(year);
        // The name is spelled out instead of asking PathBuilder, which pins the naming scheme
        // itself.
        const QString path = paths->dataFolder() + QStringLiteral("/cli002_%1.fdb").arg(year);
        ASSERT_TRUE(QFileInfo::exists(path));
        // The fixture names customer 100 after its year, so this proves that each copy was made
        // from the matching year and not twice from the same one.
        EXPECT_EQ(companyValue(path, "SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = 100").toString(),
                  QStringLiteral("Client de %1").arg(year));
        EXPECT_EQ(
            listValue(
                "SELECT COUNT(*) FROM EXERCICES WHERE ID_DOSSIER = :D AND EXERCICE = :Y AND FDB_NAME = :N",
                {{"D", copy}, {"Y", year}, {"N", QString::number(year)}})
                .toInt(),
            1);
        // No backup of the source may be left in the archive folder after the copy.
        EXPECT_FALSE(QFileInfo::exists(paths->archiveFolder() + QStringLiteral("/cli001_%1.FBK").arg(year)));
    }
    // The second user was never linked to the source, so the links of the copy are not simply
    // those of the original.
    for (qint64 user : {login.userId, other})
        EXPECT_EQ(listValue("SELECT COUNT(*) FROM USERS_DOSSIERS WHERE ID_DOS = :D AND ID_USER = :U",
                            {{"D", copy}, {"U", user}})
                      .toInt(),
                  1);
}

TEST_F(CompanyFileManager, DeletesEveryYearDatabaseAndAYearWhoseFileIsGoneOnYes)
{
    const qint64 id = addCompany("001", "SARL Atlas", {2023, 2024});
    // Leaves the 2023 row in EXERCICES without its file, while 2024 keeps both.
    QFile::remove(paths->companyDatabasePath("001", "2023"));
    CompanyFiles files(env());
    files.openList();
    ASSERT_TRUE(dm->DOSSIERS().locate("ID_DOS", id));

    EXPECT_FALSE(files.deleteCurrent(false));
    ui.confirmAnswers = {false};
    EXPECT_FALSE(files.deleteCurrent(true));
    EXPECT_EQ(ui.messages.last(), QString::fromUtf8("Confirmer la suppression du dossier !!!\nSARL Atlas"));
    EXPECT_TRUE(QFileInfo::exists(paths->companyDatabasePath("001", "2024")));

    ui.messages.clear();
    // The first Yes confirms deleting the company, the second answers the question about the
    // missing 2023 file.
    ui.confirmAnswers = {true, true};
    // Messages collect questions as well as errors, which makes three: the confirmation, the error
    // for 2023 and the question about its row.
    ASSERT_TRUE(files.deleteCurrent(true));
    // The missing year: its error, then the question whether to remove its row alone.
    ASSERT_EQ(ui.messages.size(), 3);
    EXPECT_EQ(ui.messages[2], "Supprimer l'exercices depuis tables exercices...?");
    EXPECT_FALSE(QFileInfo::exists(paths->companyDatabasePath("001", "2024")));
    EXPECT_EQ(listValue("SELECT COUNT(*) FROM EXERCICES WHERE ID_DOSSIER = :D", {{"D", id}}).toInt(), 0);
    EXPECT_EQ(listValue("SELECT COUNT(*) FROM LISTE_DOS WHERE ID_DOS = :D", {{"D", id}}).toInt(), 0);
}

TEST_F(CompanyFileManager, UpdateScriptsRunOnEveryYearAndAFailingYearDoesNotStopTheNext)
{
    const qint64 id = addCompany("001", "SARL Atlas", {2024, 2025});
    // The earlier year is the one that fails, so a run that stopped at the first error would never
    // reach 2025.
    QFile::remove(paths->companyDatabasePath("001", "2024"));
    const QString y2025 = paths->companyDatabasePath("001", "2025");
    {
        // A settings row without the company's identity gets it from the fourth pass.
        db::Database d;
        d.setParams(embeddedParams(y2025));
        d.connect();
        db::Transaction tr(d);
        db::executeSql(tr, "UPDATE PARAMETRES SET CODE_DOSSIER = NULL, NOM_DOSSIER = NULL");
        // Dropped so that finding the procedure again at the end proves that the scripts really
        // ran on this file.
        db::executeSql(tr, "DROP PROCEDURE SP_SET_APP_CONTEXT");
        tr.commit();
        // The separate connection is closed before the header is changed and the update opens the
        // same file.
        d.disconnect();
        // A file made before the page cache was kept in the header.
        db::Database::storePageBuffers(embeddedParams(y2025), 2048);
    }
    // Confirms the starting value, otherwise the final check on the page cache could pass without
    // the update having done anything.
    ASSERT_EQ(companyValue(y2025, "SELECT MON$PAGE_BUFFERS FROM MON$DATABASE").toInt(), 2048);
    CompanyFiles files(env());
    files.openList();
    ASSERT_TRUE(dm->DOSSIERS().locate("ID_DOS", id));
    // The long run says how far it is, year by year, and gets to the end of the bar.
    std::vector<files::CreationProgress> heard;
    files.setUpdateProgress([&](const files::CreationProgress& p) { heard.push_back(p); });
    const std::vector<files::YearFailure> failures = files.updateDatabases();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().caption, QString::fromUtf8("Mise à jour de 2025..."));
    // The bar must fill up even though 2024 failed.
    EXPECT_EQ(heard.back().done, heard.back().total);
    // Compares each report with the one before it. The count never falls, so it runs on across the
    // years and does not restart with each one.
    for (size_t i = 1; i < heard.size(); ++i)
        EXPECT_LE(heard[i - 1].done, heard[i].done);
    // An assertion, because the next lines read element 0.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].fdbName, "2024");
    EXPECT_TRUE(
        failures[0].message.startsWith(QString::fromUtf8("DatabaseError erreur levée, avec message : ")));
    // The closing message is shown even when a year has failed; failures are told through the
    // returned list.
    EXPECT_EQ(ui.messages.last(), QString::fromUtf8("Fin mise à jour"));
    EXPECT_EQ(companyValue(y2025, "SELECT CODE_DOSSIER FROM PARAMETRES").toString(), "001");
    EXPECT_EQ(companyValue(y2025, "SELECT NOM_DOSSIER FROM PARAMETRES").toString(), "SARL Atlas");
    EXPECT_EQ(
        companyValue(y2025,
                     "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'SP_SET_APP_CONTEXT'")
            .toInt(),
        1);
    EXPECT_EQ(companyValue(y2025, "SELECT MON$PAGE_BUFFERS FROM MON$DATABASE").toInt(),
              db::kCompanyPageBuffers);
    EXPECT_FALSE(dm->VORTA.isConnected());
}

TEST_F(CompanyFileManager, OnlySuperAdministratorsChangeTheList)
{
    addCompany("001", "SARL Atlas", {2025});
    // The right is withdrawn in the database only, after the fixture has logged in, and the login
    // object is left as it was. The refusals below must therefore follow the stored value.
    db::executeSql(dm->T_GEST_DOS, "UPDATE USERS SET SUPER_ADM = 0 WHERE ID_USERS = :U",
                   {{"U", login.userId}});
    dm->T_GEST_DOS.commitRetaining();
    CompanyFiles files(env());
    files.openList();
    EXPECT_FALSE(files.beginNew());
    EXPECT_EQ(ui.messages.last(),
              QString::fromUtf8("Vous n'avez pas les droits pour créer un nouveau dossier"));
    EXPECT_FALSE(files.beginModify());
    EXPECT_EQ(ui.messages.last(),
              QString::fromUtf8("Vous n'avez pas les droits pour modifier les paramètres du dossier"));
    EXPECT_FALSE(files.deleteCurrent(true));
    EXPECT_EQ(ui.messages.last(), QString::fromUtf8("Vous n'avez pas les droits pour supprimer un dossier"));
    // Duplicating counts as creating, so it is refused with the same message as beginNew.
    EXPECT_FALSE(files.duplicateCurrent("002"));
    EXPECT_EQ(ui.messages.last(),
              QString::fromUtf8("Vous n'avez pas les droits pour créer un nouveau dossier"));
    EXPECT_EQ(listValue("SELECT COUNT(*) FROM LISTE_DOS").toInt(), 1);
}

TEST_F(CompanyFileManager, CompanyPicturesGoIntoTheCompanyFolder)
{
    const qint64 id = addCompany("001", "SARL Atlas", {2025});
    const QString jpeg = root.filePath("photo.jpg");
    {
        // The inner block closes the file, and so flushes it, before loadLogo reads it.
        QFile f(jpeg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The length is given explicitly and counts 4 + 14 + 2 = 20 bytes, the size expected of
        // the LOGO column below.
        f.write(QByteArray("\xFF\xD8\xFF\xE0 pretend jpeg \xFF\xD9", 20));
    }
    CompanyFiles files(env());
    files.openList();
    ASSERT_TRUE(dm->DOSSIERS().locate("ID_DOS", id));
    ASSERT_TRUE(files.beginModify());
    ASSERT_TRUE(files.loadLogo(jpeg));
    files.addBackground(jpeg);
    EXPECT_EQ(ui.messages.last(), QString::fromUtf8("L'ajout du fond avec succès...!"));
    ASSERT_TRUE(files.accept());
    // The logo is kept twice, as a file in the company folder and as bytes in the list row; for
    // the background only the file is checked.
    EXPECT_TRUE(QFileInfo::exists(paths->archiveFolder() + "/CLI001/logo.jpg"));
    EXPECT_TRUE(QFileInfo::exists(paths->archiveFolder() + "/CLI001/fond.jpg"));
    EXPECT_EQ(listValue("SELECT LOGO FROM LISTE_DOS WHERE ID_DOS = :D", {{"D", id}}).toByteArray().size(),
              20);

    // Clearing the logo of a new company file does not write the row before "OK".
    ASSERT_TRUE(files.beginNew());
    ASSERT_TRUE(files.loadLogo(jpeg));
    files.clearLogo();
    // Still in Insert state means that clearLogo has not posted the row, so cancel can drop it and
    // the count stays at 1.
    EXPECT_EQ(dm->DOSSIERS().state(), data::DatasetState::Insert);
    files.cancel();
    EXPECT_EQ(listValue("SELECT COUNT(*) FROM LISTE_DOS").toInt(), 1);
}
