/*
 * Checks the audit triggers against fresh copies of the company database, by changing rows and
 * reading back what AUDIT_LOG holds. The first test covers who is recorded, the order of
 * operations and which tables carry a trigger; the second compares the recorded text of each
 * change. Each test works in one transaction that it never commits explicitly, and its queries see
 * the changes because they run in that same transaction.
 */
#include "core/db/script.h"
#include "core/testing/db_fixture.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace vorta;

TEST(AuditLog, EveryChangeIsRecordedWithTheProgramUser)
{
    db::Database d;
    d.setParams(test::embeddedParams(test::freshCompanyCopy("audit")));
    d.connect();
    db::Transaction tr(d);
    // Running the script again over an installed database is harmless.
    db::ScriptRunner(tr).runFile(QDir(test::runtimeDir()).absoluteFilePath("install_audit_all.sql"));
    // The user must be set before the changes, as the log rows are expected to carry it. The name
    // is passed as a quoted SQL literal: the outer quotes should go and the doubled one become
    // single, giving Amine O'Hara.
    db::Query ctx(tr, "EXECUTE PROCEDURE SP_SET_APP_CONTEXT(:ID, :NOM)");
    ctx("ID", 7)("NOM", QString("'Amine O''Hara'"));
    ctx.execute();
    db::executeSql(tr, "INSERT INTO MAGAZINS (ID_MAG, MAGAZIN) VALUES (1, 'Dépôt A')");
    db::executeSql(tr, "UPDATE MAGAZINS SET MAGAZIN = 'Dépôt B' WHERE ID_MAG = 1");
    db::executeSql(tr, "DELETE FROM MAGAZINS WHERE ID_MAG = 1");
    // Ordering by AUDIT_ID gives the rows in the order of the changes, which the loop below relies
    // on to pair them with I, U and D.
    db::Query q(tr,
                "SELECT OP, TABLE_NAME, ROW_PK, APP_USERNAME, APP_USER_ID, DB_USER, CHANGES FROM AUDIT_LOG "
                "WHERE TABLE_NAME = 'MAGAZINS' ORDER BY AUDIT_ID");
    q.open();
    const char* ops[] = {"I", "U", "D"};
    for (const char* op : ops) {
        SCOPED_TRACE(op);
        // An assertion and not an expectation: without a row, the values below would have nothing
        // to read.
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), op);
        EXPECT_EQ(q.value(2).toString(), "1");
        EXPECT_EQ(q.value(3).toString(), "Amine O'Hara");
        EXPECT_EQ(q.value(4).toInt(), 7);
        EXPECT_EQ(q.value(5).toString(), "SYSDBA");
    }
    q.close();
    EXPECT_TRUE(db::selectValue(tr, "SELECT CHANGES FROM AUDIT_LOG WHERE OP = 'U'")
                    .toString()
                    .contains(QString::fromUtf8("MAGAZIN: Dépôt A -> Dépôt B")));
    // Every business table has its trigger; the locks and the running stock quantities (written by the
    // triggers of audited tables) have none.
    EXPECT_EQ(db::selectValue(
                  tr, "SELECT COUNT(*) FROM RDB$TRIGGERS T WHERE T.RDB$TRIGGER_NAME STARTING WITH 'AUD_' "
                      "AND T.RDB$RELATION_NAME IN ('AUDIT_LOG', 'VERROU_SERIES', 'STOCK_CUMULS', "
                      "'SOLDES_CUMULS', 'LIGNES_SANS_ENTETE')")
                  .toInt(),
              0);
    // The reverse check counts ordinary tables with no AUD_ trigger; a null RDB$VIEW_BLR leaves
    // views out. A new table makes this fail until it gets a trigger or joins the exempt names,
    // which are listed in both queries. STARTING WITH takes the underscore literally, where LIKE
    // would treat it as a wildcard.
    EXPECT_EQ(db::selectValue(
                  tr,
                  "SELECT COUNT(*) FROM RDB$RELATIONS R WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 "
                  "AND R.RDB$VIEW_BLR IS NULL AND R.RDB$RELATION_NAME NOT IN ('AUDIT_LOG', 'VERROU_SERIES', "
                  "'STOCK_CUMULS', 'SOLDES_CUMULS', 'LIGNES_SANS_ENTETE') AND NOT EXISTS "
                  "(SELECT 1 FROM RDB$TRIGGERS T WHERE T.RDB$RELATION_NAME = R.RDB$RELATION_NAME "
                  "AND T.RDB$TRIGGER_NAME STARTING WITH 'AUD_')")
                  .toInt(),
              0);
}

// The trail of a document line and of a wide header, value by value, whichever way the trigger gathers
// it (a text variable for the lines, a blob for the header's updates).
TEST(AuditLog, TheTrailNamesEveryValueOfTheRow)
{
    db::Database d;
    d.setParams(test::embeddedParams(test::freshCompanyCopy("audit_trail")));
    d.connect();
    db::Transaction tr(d);
    db::executeSql(
        tr, QString::fromUtf8(
                "INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, DATE_PIECE, QUANTITE, "
                "PRIX_UNITAIRE, DESIGNATION, SENS) VALUES (601, 1, 1, 7, DATE '2026-12-31', 2.5, 150.25, "
                "'Ciment 42,5 « gris »', '+')"));
    // Covers three sorts of change at once: one value to another, a value to null, and null to a
    // value. The weight 1.125 is expected back as 1.13, rounded to two decimals.
    db::executeSql(
        tr, "UPDATE SORTIES SET QUANTITE = 3, DESIGNATION = NULL, POIDS = 1.125 WHERE ID_SORTIE = 601");
    db::executeSql(tr, "DELETE FROM SORTIES WHERE ID_SORTIE = 601");
    // This insert only prepares the update that follows; its own trail is not compared.
    db::executeSql(
        tr,
        "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, DENOMINATION) VALUES (602, 1, 'Client')");
    db::executeSql(tr, QString::fromUtf8("UPDATE ENTETE_SORTIES SET DENOMINATION = 'Sarl é', TOTAL_HT = 12.5 "
                                         "WHERE ID_ENT_SORT = 602"));
    // An update names just the changed columns as old -> new, with NULL written out. An insert or
    // a delete lists column=value and leaves null columns out, so DESIGNATION, cleared by the
    // update, is missing from the delete. Columns follow the trail's order, not the statement's:
    // PRIX_UNITAIRE comes before QUANTITE. The trailing "; " is part of the text.
    const struct
    {
        const char* table;
        const char* op;
        const char* changes;
    } cases[] = {
        {"SORTIES", "I",
         "ID_SORTIE=601; ID_ENTETE=1; NATURE_SORTIE=1; ID_ARTICLE=7; DATE_PIECE=2026-12-31; "
         "PRIX_UNITAIRE=150.25; "
         "QUANTITE=2.500000000000000; SENS=+; DESIGNATION=Ciment 42,5 « gris »; "},
        {"SORTIES", "U",
         "QUANTITE: 2.500000000000000 -> 3.000000000000000; POIDS: NULL -> 1.13; DESIGNATION: Ciment 42,5 « "
         "gris » "
         "-> NULL; "},
        {"SORTIES", "D",
         "ID_SORTIE=601; ID_ENTETE=1; NATURE_SORTIE=1; ID_ARTICLE=7; DATE_PIECE=2026-12-31; "
         "PRIX_UNITAIRE=150.25; "
         "QUANTITE=3.000000000000000; SENS=+; POIDS=1.13; "},
        {"ENTETE_SORTIES", "U", "DENOMINATION: Client -> Sarl é; TOTAL_HT: NULL -> 12.50; "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.op);
        // Takes the earliest row for a table and operation, so a second update of the same table
        // in this test would not be compared.
        EXPECT_EQ(db::selectValue(tr,
                                  "SELECT FIRST 1 CHANGES FROM AUDIT_LOG WHERE TABLE_NAME = :T AND OP = :OP "
                                  "ORDER BY AUDIT_ID",
                                  {{"T", QString::fromLatin1(c.table)}, {"OP", QString::fromLatin1(c.op)}})
                      .toString(),
                  QString::fromUtf8(c.changes));
    }
}
