/*
 * Checks the text handling applied to SQL before it reaches an engine: named parameters,
 * connection strings, identifiers and script splitting. Each test feeds literal text to a function
 * and compares the result, so none opens a database. The expected values double as the contract
 * that callers of these functions rely on.
 */
#include "core/db/database.h"
#include "core/db/script.h"

#include <gtest/gtest.h>

using namespace vorta::db;

TEST(NamedParameters, ParsesNamesOutsideLiteralsAndComments)
{
    // Names are expected in upper case and in order of appearance, one for each question mark. A
    // name used twice is listed twice, so values can be bound by position.
    struct Case
    {
        const char* sql;
        const char* positional;
        QStringList names;
    } cases[] = {
        {"select * from t where a = :A and b = :b", "select * from t where a = ? and b = ?", {"A", "B"}},
        {"select ':X' from t where a=:x", "select ':X' from t where a=?", {"X"}},
        {"select \"A:B\" from t -- :C\nwhere d = :D", "select \"A:B\" from t -- :C\nwhere d = ?", {"D"}},
        {"/* :Q */ select 1 from t where a = :A or b = :A",
         "/* :Q */ select 1 from t where a = ? or b = ?",
         {"A", "A"}},
        {"select 'it''s :not' from t where x = :ID_ENT_SORT",
         "select 'it''s :not' from t where x = ?",
         {"ID_ENT_SORT"}},
        {"select cast('12:30' as time) from t", "select cast('12:30' as time) from t", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        ParsedSql p = parseNamedParameters(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.positional, QString::fromUtf8(c.positional));
        EXPECT_EQ(p.names, c.names);
    }
}

TEST(ConnectionString, EmbeddedOrServer)
{
    EXPECT_EQ(connectionString("", "/data/vorta.fdb"), "/data/vorta.fdb");
    // A server without a port gets 3055; one that already carries a port, as in the next check,
    // keeps its own.
    EXPECT_EQ(connectionString("srv", "/data/vorta.fdb"), "srv/3055:/data/vorta.fdb");
    EXPECT_EQ(connectionString("srv/3050", "/d/x.fdb"), "srv/3050:/d/x.fdb");
    EXPECT_EQ(connectionString("  ", "/d/x.fdb"), "/d/x.fdb");
}

TEST(SafeIdentifier, RefusesAnythingButNames)
{
    EXPECT_TRUE(isSafeIdentifier("UNITES_ID_UNITE_GEN"));
    EXPECT_TRUE(isSafeIdentifier("RDB$DATABASE"));
    for (const char* bad : {"", "A B", "A;DROP", "1ABC", "X'", "É"})
        EXPECT_FALSE(isSafeIdentifier(QString::fromUtf8(bad))) << bad;
}

TEST(ScriptSplit, FollowsSetTermAndSkipsDirectives)
{
    const char* text = "SET SQL DIALECT 3;\n"
                       "CREATE TABLE T (ID INTEGER); -- a comment; with a semicolon\n"
                       "/* block; comment */\n"
                       "SET TERM ^ ;\n"
                       "CREATE PROCEDURE P RETURNS (X INTEGER) AS\n"
                       "BEGIN\n  X = 1; -- ;\n  SUSPEND;\nEND^\n"
                       "SET TERM ; ^\n"
                       "INSERT INTO T VALUES (';');\n"
                       "COMMIT WORK;";
    auto stmts = splitScript(QString::fromUtf8(text));
    ASSERT_EQ(stmts.size(), 4u);
    // The terminator and the trailing comment are not part of the statement, and the semicolon
    // inside that comment does not end anything.
    EXPECT_EQ(stmts[0].text, "CREATE TABLE T (ID INTEGER)");
    EXPECT_EQ(stmts[0].line, 2);
    EXPECT_TRUE(stmts[1].text.startsWith("CREATE PROCEDURE P"));
    EXPECT_TRUE(stmts[1].text.endsWith("END"));
    EXPECT_EQ(stmts[1].line, 5);
    EXPECT_EQ(stmts[2].text, "INSERT INTO T VALUES (';')");
    EXPECT_EQ(stmts[2].line, 11);
    EXPECT_EQ(stmts[3].text, "COMMIT WORK");
}
