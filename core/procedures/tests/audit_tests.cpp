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
    db::Query ctx(tr, "EXECUTE PROCEDURE SP_SET_APP_CONTEXT(:ID, :NOM)");
    ctx("ID", 7)("NOM", QString("'Amine O''Hara'"));
    ctx.execute();
    db::executeSql(tr, "INSERT INTO MAGAZINS (ID_MAG, MAGAZIN) VALUES (1, 'Dépôt A')");
    db::executeSql(tr, "UPDATE MAGAZINS SET MAGAZIN = 'Dépôt B' WHERE ID_MAG = 1");
    db::executeSql(tr, "DELETE FROM MAGAZINS WHERE ID_MAG = 1");
    db::Query q(tr, "SELECT OP, TABLE_NAME, ROW_PK, APP_USERNAME, APP_USER_ID, DB_USER, CHANGES FROM AUDIT_LOG "
                    "WHERE TABLE_NAME = 'MAGAZINS' ORDER BY AUDIT_ID");
    q.open();
    const char* ops[] = {"I", "U", "D"};
    for (const char* op : ops) {
        SCOPED_TRACE(op);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), op);
        EXPECT_EQ(q.value(2).toString(), "1");
        EXPECT_EQ(q.value(3).toString(), "Amine O'Hara");
        EXPECT_EQ(q.value(4).toInt(), 7);
        EXPECT_EQ(q.value(5).toString(), "SYSDBA");
    }
    q.close();
    EXPECT_TRUE(db::selectValue(tr, "SELECT CHANGES FROM AUDIT_LOG WHERE OP = 'U'").toString().contains(
        QString::fromUtf8("MAGAZIN: Dépôt A -> Dépôt B")));
    // Every business table has its trigger.
    EXPECT_EQ(db::selectValue(tr, "SELECT COUNT(*) FROM RDB$RELATIONS R WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 "
                                  "AND R.RDB$VIEW_BLR IS NULL AND R.RDB$RELATION_NAME NOT IN ('AUDIT_LOG', 'VERROU_SERIES') AND NOT EXISTS "
                                  "(SELECT 1 FROM RDB$TRIGGERS T WHERE T.RDB$RELATION_NAME = R.RDB$RELATION_NAME "
                                  "AND T.RDB$TRIGGER_NAME STARTING WITH 'AUD_')")
                  .toInt(),
              0);
}
