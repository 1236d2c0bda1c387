/*
 * Runs short SQL scripts through ScriptRunner on new databases and checks both the reported errors
 * and what is left in the tables. Runner and checking queries share one transaction. One test
 * stops at the first error, the other goes on to the end and collects the failures.
 */
#include "core/db/script.h"
#include "core/testing/db_fixture.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::db;

TEST(ScriptRunner, DdlIsCommittedAtOnceAndStopsAtFirstError)
{
    QString path = QDir(test::tempRoot()).absoluteFilePath("script_stop.fdb");
    auto db = test::createEmptyDatabase(path);
    Transaction tr(*db);
    ScriptRunner runner(tr);
    // SET TERM makes ^ the terminator, so the semicolons inside the procedure body do not cut it
    // in two.
    const QString script =
        "CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY);\n"
        "INSERT INTO A VALUES (1);\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE P RETURNS (N INTEGER) AS BEGIN SELECT COUNT(*) FROM A INTO :N; END^\n"
        "SET TERM ; ^\n"
        "INSERT INTO MISSING VALUES (1);\n"
        "CREATE TABLE B (ID INTEGER);\n";
    try {
        runner.run(script, "essai.sql");
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("essai.sql")) << e.what();
        // Lines of the text are counted, SET TERM included; by statements sent, the failing insert
        // would come fourth.
        EXPECT_TRUE(e.message().contains("ligne 6")) << e.what();
        EXPECT_TRUE(e.message().contains("MISSING")) << e.what();
    }
    // The procedure was committed with the DDL; the table after the error was never made.
    Query q(tr, "EXECUTE PROCEDURE P");
    q.execute();
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(selectValue(tr, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'B'").toInt(), 0);
}

TEST(ScriptRunner, GoOnModeCollectsEveryFailure)
{
    QString path = QDir(test::tempRoot()).absoluteFilePath("script_go_on.fdb");
    auto db = test::createEmptyDatabase(path);
    Transaction tr(*db);
    ScriptRunner runner(tr);
    int lastDone = 0, lastTotal = 0;
    runner.setProgress([&](int d, int t) {
        lastDone = d;
        lastTotal = t;
    });
    ScriptResult r =
        runner.run("CREATE TABLE A (ID INTEGER);\nCREATE TABLE A (ID INTEGER);\n"
                   "INSERT INTO A VALUES (1);\nINSERT INTO A VALUES ('x');\nINSERT INTO A VALUES (2);",
                   "dump.sql", ScriptRunner::OnError::Continue);
    // Five statements, two failures: table A exists already, and 'x' is no integer. Progress still
    // reaches 5 because failed statements count as done.
    EXPECT_EQ(r.executed, 3);
    ASSERT_EQ(r.failures.size(), 2u);
    EXPECT_EQ(r.failures[0].line, 2);
    EXPECT_EQ(r.failures[1].line, 4);
    EXPECT_EQ(lastDone, 5);
    EXPECT_EQ(lastTotal, 5);
    EXPECT_EQ(selectValue(tr, "SELECT SUM(ID) FROM A").toInt(), 3);
}
