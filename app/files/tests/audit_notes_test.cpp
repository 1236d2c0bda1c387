/*
 * Checks the audit log search against a real database and the notepad against a temporary folder.
 * The search tests share a fixture that replaces the log's content with five known rows, then run
 * the SQL and parameters built from a filter and compare the row keys in order. Their inserts and
 * searches use one transaction, so the rows are visible without a commit. The notepad test needs
 * no database, only path settings that point into its own folder.
 */
#include "app/files/audit_log.h"
#include "app/files/notepad.h"
#include "app/files/tests/files_fixture.h"

#include <QFileInfo>

using namespace vorta;
using namespace vorta::test;

namespace {

// Each test gets its own copy of the company database, so the rows it adds or deletes don't reach
// another test.
class AuditSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        database.setParams(embeddedParams(freshCompanyCopy("audit_search")));
        database.connect();
        tr = std::make_unique<db::Transaction>(database);
        // Rows already in the copy would upset the exact key lists expected below.
        db::executeSql(*tr, "DELETE FROM AUDIT_LOG");
        struct Row
        {
            QDateTime at;
            const char* table;
            const char* op;
            const char* pk;
            const char* user;
            const char* changes;
        };
        // The times sit on the edges of 14 March: one millisecond before it, its first instant,
        // its last minute and the first instant of the next day. Key 8 occurs on both the 14th and
        // the 15th.
        const QDate day(2026, 3, 14);
        const Row rows[] = {
            {QDateTime(day.addDays(-1), QTime(23, 59, 59, 999)), "CLIENTS", "U", "7", "ADMIN",
             "CODE: A -> B"},
            {QDateTime(day, QTime(0, 0)), "CLIENTS", "I", "8", "ADMIN", "CODE=C0008"},
            {QDateTime(day, QTime(12, 30)), "ARTICLES", "U", "12", "saisie", "PRIX: 10 -> 12"},
            {QDateTime(day, QTime(23, 59, 30)), "CLIENTS", "D", "81", "Saisie2",
             "DENOMINATION=Ancien client"},
            {QDateTime(day.addDays(1), QTime(0, 0)), "CLIENTS", "U", "8", "ADMIN", "CODE: X -> Y"},
        };
        for (const Row& r : rows)
            db::executeSql(*tr,
                           "INSERT INTO AUDIT_LOG (EVENT_TS, TABLE_NAME, OP, ROW_PK, APP_USERNAME, "
                           "APP_USER_ID, DB_USER, "
                           "CHANGES) VALUES (:T, :TBL, :OP, :PK, :U, 1, 'SYSDBA', :CH)",
                           {{"T", r.at},
                            {"TBL", r.table},
                            {"OP", r.op},
                            {"PK", r.pk},
                            {"U", r.user},
                            {"CH", r.changes}});
    }
    void TearDown() override
    {
        // The transaction works on `database`, so it ends before the connection does.
        tr.reset();
        database.disconnect();
    }

    // ROW_PK of the rows found, in the order the viewer shows them.
    QStringList search(const files::AuditFilter& f)
    {
        const files::AuditQuery q = files::buildAuditQuery(f);
        db::Query query(*tr, q.sql);
        // Only the parameters the builder returned are bound, since a filter left empty adds none.
        for (auto it = q.params.begin(); it != q.params.end(); ++it)
            query.bind(it.key(), it.value());
        query.open();
        QStringList keys;
        while (query.next())
            keys << query.fieldValue("ROW_PK").toString();
        query.close();
        return keys;
    }

    db::Database database;
    std::unique_ptr<db::Transaction> tr;
};

} // namespace

TEST_F(AuditSearch, FiltersAsTheViewerSetsThem)
{
    const QDate day(2026, 3, 14);
    struct Case
    {
        const char* name;
        files::AuditFilter filter;
        QStringList keys;
    };
    // The filter fields are first day, last day, table, operation, user, key and text. For the
    // 14th alone, key "8" contained gives 81 and 8: the update of row 8 on the 15th is outside the
    // range, and 12 has no 8 in it.
    const Case cases[] = {
        {"one whole day, 23:59 included, newest first",
         {day, day, {}, "(Tous)", {}, {}, {}},
         {"81", "12", "8"}},
        {"two days", {day.addDays(-1), day, {}, "(Tous)", {}, {}, {}}, {"81", "12", "8", "7"}},
        {"table typed in lower case", {day, day, " clients ", "(Tous)", {}, {}, {}}, {"81", "8"}},
        {"deletions", {day, day, {}, "D - Suppression", {}, {}, {}}, {"81"}},
        {"user contained, any case", {day, day, {}, "(Tous)", "SAISIE", {}, {}}, {"81", "12"}},
        {"key contained", {day, day, {}, "(Tous)", {}, "8", {}}, {"81", "8"}},
        {"text contained", {day, day, {}, "(Tous)", {}, {}, "ancien"}, {"81"}},
        {"a quote is only a character",
         {day, day, "CLIENTS' OR '1'='1", "(Tous)", "' OR 1=1 --", {}, {}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(search(c.filter), c.keys);
    }
    // The typed values are normalised before binding: "clients" becomes CLIENTS and "D -
    // Suppression" becomes D. With no user given, USR must be absent, not bound as empty.
    const files::AuditQuery q = files::buildAuditQuery({day, day, "clients", "D - Suppression", {}, {}, {}});
    EXPECT_TRUE(
        q.sql.startsWith("SELECT FIRST 2000 AUDIT_ID, EVENT_TS, TABLE_NAME, OP, ROW_PK, APP_USERNAME"));
    EXPECT_EQ(q.params.value("TBL").toString(), "CLIENTS");
    EXPECT_EQ(q.params.value("OP").toString(), "D");
    EXPECT_FALSE(q.params.contains("USR"));
}

TEST_F(AuditSearch, AtMostTwoThousandRowsAndTheTablesOfTheLog)
{
    // Inserts 2100 rows with keys 0 to 2099, 100 above the limit, all at one instant. The trailing
    // space in 'MAGAZINS ' checks that the table list trims names. `:I` is the block's own
    // variable, not a parameter to bind.
    db::Query fill(*tr, "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 2100) DO BEGIN "
                        "INSERT INTO AUDIT_LOG (EVENT_TS, TABLE_NAME, OP, ROW_PK) VALUES "
                        "(TIMESTAMP '2026-03-15 08:00:00', 'MAGAZINS ', 'I', :I); I = I + 1; END END");
    fill.executeRaw();
    const QStringList keys = search({QDate(2026, 3, 15), QDate(2026, 3, 15), {}, "(Tous)", {}, {}, {}});
    ASSERT_EQ(keys.size(), 2000);
    // The timestamps are equal, so the time alone can't put the last inserted row first.
    EXPECT_EQ(keys.first(), "2099");
    // The list starts with an empty entry, which remains even when the log has no rows.
    EXPECT_EQ(files::loadAuditTables(*tr), QStringList({"", "ARTICLES", "CLIENTS", "MAGAZINS"}));
    db::executeSql(*tr, "DELETE FROM AUDIT_LOG");
    EXPECT_EQ(files::loadAuditTables(*tr), QStringList({""}));
}

TEST(Notepad, LivesInTheCompanyFolderAndPrintsItsHeading)
{
    QTemporaryDir root(tempRoot() + "/notes-XXXXXX");
    ConnectionSettings settings;
    settings.local = 1;
    settings.folder = root.path();
    // The archive is a subfolder that doesn't exist yet, so the first load has to create the whole
    // path down to CLI001.
    settings.netDir = root.filePath("archive");
    const PathBuilder paths(settings, root.path());
    EXPECT_EQ(files::loadNotes(paths, "001"), "");
    EXPECT_TRUE(QFileInfo::exists(root.filePath("archive/CLI001/Notes.txt")));
    // The CRLF and the Arabic word check that saving changes neither line ends nor characters;
    // printing then splits the text in two.
    files::saveNotes(paths, "001", QString::fromUtf8("Appeler le fournisseur\r\nتذكير"));
    EXPECT_EQ(files::loadNotes(paths, "001"), QString::fromUtf8("Appeler le fournisseur\r\nتذكير"));
    EXPECT_EQ(files::notepadPrintLines("SARL Atlas", "2026", files::loadNotes(paths, "001")),
              QStringList({"Dossier : SARL Atlas", "Exercice : 2026", "Appeler le fournisseur",
                           QString::fromUtf8("تذكير")}));
    EXPECT_EQ(files::notepadPrintLines("SARL Atlas", "2026", ""),
              QStringList({"Dossier : SARL Atlas", "Exercice : 2026"}));
    // A code that would climb out of the archive folder is refused with PathError.
    EXPECT_THROW(files::loadNotes(paths, "../x"), PathError);
}
