/*
 * Runs the catalogue on SQL and source texts held in memory, from parsing the procedures to the
 * generated stubs, the caller search and the index. No file is opened: the file names are labels
 * that must come back in error messages and in the index. The texts are compared to the character,
 * so blanks, line breaks and line positions in the samples are part of what is tested. The tests
 * share only constant data and helpers, so they can run in any order.
 */
#include "core/sql/catalogue/catalogue.h"

#include <gtest/gtest.h>

using namespace vorta::sqlcatalogue;

namespace {

const SourceText kNoDeclared{QStringLiteral("11_declared_unwritten.sql"), QString()};

// The header is pasted straight after the name, so it must bring its own leading blank. Two lines
// come before the PROCEDURE line, hence the position 20_a.sql:3 expected in the index; a line
// added above it would break that test.
SourceText body(const QString& file, const QString& header, const QString& verb = QStringLiteral("ALTER"))
{
    return {file, QStringLiteral(
                      "-- a body\nSET TERM ^ ;\n%1 PROCEDURE SOLDE_X%2\nAS\nDECLARE VARIABLE V INTEGER;\n"
                      "BEGIN\n    V = 1;\n    SUSPEND;\nEND^\nSET TERM ; ^\n")
                      .arg(verb, header)};
}

// Goes through catalogue() as main does, so a name clash between the files throws here instead of
// giving a stub.
QString stubOf(const std::vector<SourceText>& files)
{
    return stubPass(catalogue(files, kNoDeclared));
}

} // namespace

// The stub of a procedure carries its body's parameters and results: a change of the body's signature
// changes the stub, whichever form of CREATE or ALTER the body uses.
TEST(StubPass, AStubHasTheHeaderOfItsBody)
{
    const QString before = stubOf({body("20_a.sql", " (\n    D1 DATE)\nRETURNS (\n    S NUMERIC(18,2))")});
    // The verb ALTER becomes CREATE OR ALTER, and the local variable and the statements of the
    // body give way to the exception; only the header is carried over unchanged.
    EXPECT_TRUE(before.contains(
        QStringLiteral("CREATE OR ALTER PROCEDURE SOLDE_X (\n    D1 DATE)\nRETURNS (\n"
                       "    S NUMERIC(18,2))\nAS\nBEGIN\n    EXCEPTION PROCEDURE_NON_DISPONIBLE "
                       "'Procédure SOLDE_X non disponible dans cette version.';\n"
                       "    SUSPEND;\nEND^\n")))
        << before.toStdString();
    struct Case
    {
        const char* what;
        QString header;
        QString verb;
        bool sameStub;
    };
    // The first three cases change the signature, the last two only its writing. For the comment
    // case to give the same stub, the blank before "--" must go with the comment.
    const std::vector<Case> cases{
        {"a parameter more", " (\n    D1 DATE,\n    D2 DATE)\nRETURNS (\n    S NUMERIC(18,2))", "ALTER",
         false},
        {"a result of another scale", " (\n    D1 DATE)\nRETURNS (\n    S NUMERIC(18,4))", "ALTER", false},
        {"a default value", " (\n    D1 DATE = NULL)\nRETURNS (\n    S NUMERIC(18,2))", "ALTER", false},
        {"written by CREATE OR ALTER", " (\n    D1 DATE)\nRETURNS (\n    S NUMERIC(18,2))", "CREATE OR ALTER",
         true},
        {"a comment in the header", " (\n    D1 DATE) -- the day\nRETURNS (\n    S NUMERIC(18,2))", "ALTER",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(stubOf({body("20_a.sql", c.header, c.verb)}) == before, c.sameStub);
    }
}

// The header ends at the procedure's own AS, not at one inside a comment or a default text.
TEST(StubPass, TheHeaderEndsAtTheProcedureAs)
{
    // Three false marks are set: a whole CREATE PROCEDURE in a comment, AS as a quoted default,
    // and AS in a line comment.
    const auto procedures =
        proceduresOf({QStringLiteral("x.sql"),
                      QStringLiteral("/* CREATE PROCEDURE FAUX AS */\nCREATE OR ALTER PROCEDURE NOTE (\n"
                                     "    T VARCHAR(8) = 'AS' -- used AS a label\n)\nAS\nBEGIN END^\n")});
    ASSERT_EQ(procedures.size(), 1u);
    EXPECT_EQ(procedures[0].name, QStringLiteral("NOTE"));
    EXPECT_EQ(procedures[0].line, 2);
    EXPECT_EQ(procedures[0].header, QStringLiteral(" (\n    T VARCHAR(8) = 'AS'\n)"));
}

// A procedure that gains a body leaves the hand file of the declared ones; the build stops on one that
// is in both, or that two body files write, and names it.
TEST(StubPass, AProcedureDeclaredAndWrittenStopsTheBuildNamingIt)
{
    const SourceText declared{
        QStringLiteral("11_declared_unwritten.sql"),
        QStringLiteral("SET TERM ^ ;\nCREATE OR ALTER PROCEDURE SOLDE_X (\n    D1 DATE)\n"
                       "RETURNS (\n    S NUMERIC(18,2))\nAS\nBEGIN\n    EXCEPTION "
                       "PROCEDURE_NON_DISPONIBLE 'Procédure SOLDE_X non disponible.';\n"
                       "    SUSPEND;\nEND^\nSET TERM ; ^\n")};
    // Same signature as the declared one: the clash is on the name, even when both texts agree.
    const SourceText written = body("96_soldes.sql", " (\n    D1 DATE)\nRETURNS (\n    S NUMERIC(18,2))");
    struct Case
    {
        const char* what;
        std::vector<SourceText> bodies;
        SourceText declared;
        QStringList named;
    };
    const std::vector<Case> cases{
        {"declared and written",
         {written},
         declared,
         {"SOLDE_X", "96_soldes.sql", "11_declared_unwritten.sql"}},
        {"written twice",
         {written, body("97_autre.sql", "")},
         kNoDeclared,
         {"SOLDE_X", "96_soldes.sql", "97_autre.sql"}},
        {"declared twice",
         {},
         {declared.file, declared.text + declared.text},
         {"SOLDE_X", "11_declared_unwritten.sql"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            catalogue(c.bodies, c.declared);
            // Without this, a call that throws nothing would pass the case unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const CatalogueError& e) {
            for (const QString& n : c.named)
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(n)) << e.what();
        }
    }
    // Declared only: no generated stub (the hand file holds it), and the index says it is not written.
    const auto procedures = catalogue({}, declared);
    EXPECT_FALSE(stubPass(procedures).contains(QStringLiteral("PROCEDURE SOLDE_X")));
    EXPECT_TRUE(indexMarkdown(procedures, {})
                    .contains(QStringLiteral("11_declared_unwritten.sql:2 — *not written yet*")));
}

// The index names the lines that call a procedure, not the comments nor the columns that share a word.
TEST(ProcedureIndex, CallersAreTheLinesThatCallTheProcedure)
{
    const auto procedures =
        catalogue({body("20_a.sql", " (\n    D1 DATE)"),
                   {QStringLiteral("30_b.sql"),
                    QStringLiteral("CREATE OR ALTER PROCEDURE NUM_BL\nRETURNS (N INTEGER)\nAS\n"
                                   "BEGIN SUSPEND; END^\n")}},
                  kNoDeclared);
    const std::vector<SourceText> sources{
        {QStringLiteral("sales/a.cpp"), QStringLiteral("// SOLDE_X of the day\n"
                                                       "q(\"SELECT S FROM SOLDE_X(:D)\");\n"
                                                       "int SOLDE_X_COUNT = 0; /* FROM NUM_BL */\n"
                                                       "n(QStringLiteral(\"NUM_BL\"));\n"
                                                       "d.findField(QStringLiteral(\"SOLDE_X\"));\n")},
        {QStringLiteral("reports/b.xml"),
         QStringLiteral(
             "<!-- from NUM_BL -->\n<data source=\"NUM_BL\"/>\n<text name=\"solde_x\">S</text>\n")},
        {QStringLiteral("stock/c.cpp"), QStringLiteral("e(\"EXECUTE PROCEDURE solde_x :D\");\n")},
    };
    const auto calls = callers(procedures, sources);
    // Looks the name up before at(), which would throw for a procedure without callers.
    auto named = [&](const char* name) {
        QStringList out;
        for (const Call& c : calls.count(name) ? calls.at(name) : std::vector<Call>{})
            out << QStringLiteral("%1:%2").arg(c.file).arg(c.line);
        return out;
    };
    EXPECT_EQ(named("SOLDE_X"), (QStringList{"sales/a.cpp:2", "stock/c.cpp:1"}));
    // Callers come in the order the sources are given, sales before reports; main sorts them by
    // file beforehand.
    EXPECT_EQ(named("NUM_BL"), (QStringList{"sales/a.cpp:4", "reports/b.xml:2"}));
    const QString index = indexMarkdown(procedures, calls);
    // Callers are listed by file without the line, so a call that moves within its file leaves
    // this text unchanged.
    EXPECT_TRUE(index.contains(
        QStringLiteral("## SOLDE_X\n\n20_a.sql:3\n\n```sql\nPROCEDURE SOLDE_X (\n    D1 DATE)\n```\n\n"
                       "Callers:\n- sales/a.cpp\n- stock/c.cpp\n")))
        << index.toStdString();
}
