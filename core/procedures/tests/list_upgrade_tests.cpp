/*
 * Checks the upgrade of the database that lists the company files by comparing column descriptions
 * read from Firebird's system tables. A current database must come out with the same schema even
 * after two runs. An older one, built here by hand with narrow or absent columns, must gain the
 * expected columns, have its commune codes moved and keep its users unpromoted, and a further run
 * must change nothing.
 */
#include "core/db/script.h"
#include "core/procedures/list_upgrade.h"
#include "core/testing/db_fixture.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::procedures;

namespace {

// Describes each user column as "TABLE.COLUMN type length notnull", so two schemas can be compared
// as plain lists. The sort makes the result independent of the order in which columns were
// created. COALESCE is needed because one null part would make the whole line null. The last
// figure reads the column's own flag, so a NOT NULL that comes from a domain does not show in it.
QStringList schema(db::Transaction& tr)
{
    db::Query q(
        tr, "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) || ' ' || F.RDB$FIELD_TYPE "
            "|| ' ' || COALESCE(F.RDB$CHARACTER_LENGTH, 0) || ' ' || COALESCE(RF.RDB$NULL_FLAG, 0) "
            "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
            "WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    q.open();
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

TEST(ListDatabaseUpgrade, AnUpToDateDatabaseIsLeftAsItIs)
{
    db::Database d;
    d.setParams(test::embeddedParams(test::freshListCopy("list_current")));
    d.connect();
    {
        db::Transaction tr(d);
        const QStringList before = schema(tr);
        // Two runs in a row also show that the upgrade does not trip over its own result.
        alterDossiers(tr);
        alterDossiers(tr);
        EXPECT_EQ(schema(tr), before);
    }
    d.disconnect();
}

TEST(ListDatabaseUpgrade, AnOlderDatabaseGetsItsColumnsAndItsCommuneCodesButNoPromotion)
{
    auto d = test::createEmptyDatabase(QDir(test::tempRoot()).absoluteFilePath("list_old.fdb"));
    {
        db::Transaction tr(*d);
        // The old tables lack the columns expected below, or hold them too narrow: MAIL has 30
        // characters and must reach 64, PORTABLE is a CHAR(20) and must become a VARCHAR(64), and
        // MATRICULE takes its 12 characters from the domain IMMAT and must reach 25. The three
        // postal codes cover a code of four characters, one of five and none.
        db::ScriptRunner(tr).run(
            "CREATE DOMAIN IMMAT AS VARCHAR(12);\n"
            "CREATE TABLE CAMIONS_LISTE (ID INTEGER, MATRICULE IMMAT);\n"
            "CREATE TABLE USERS (ID_USERS INTEGER NOT NULL PRIMARY KEY, USERS VARCHAR(64));\n"
            "CREATE TABLE LISTE_DOS (ID_DOS INTEGER NOT NULL PRIMARY KEY, CODE_DOS VARCHAR(10), MAIL "
            "VARCHAR(30), "
            "PORTABLE CHAR(20), CODE_POSTAL VARCHAR(5));\n"
            "INSERT INTO USERS VALUES (5, 'karim');\n"
            "INSERT INTO USERS VALUES (3, 'nadia');\n"
            "INSERT INTO LISTE_DOS VALUES (1, '001', 'a@b.dz', '0550', '1601');\n"
            "INSERT INTO LISTE_DOS VALUES (2, '002', NULL, NULL, '16001');\n"
            "INSERT INTO LISTE_DOS VALUES (3, '003', NULL, NULL, NULL);\n",
            "ancienne liste");
        // The old tables and rows are committed so that the upgrade starts from them in a
        // transaction of its own.
        tr.commit();
    }
    {
        db::Transaction tr(*d);
        alterDossiers(tr);
        const QStringList after = schema(tr);
        // Type 7 is SMALLINT and 37 is VARCHAR, with the length in characters. The list lookup
        // compares whole entries, so type, length and null flag must all match: "BAREME_TIMBRE 7 0
        // 1" is a SMALLINT declared NOT NULL.
        for (const char* column :
             {"USERS.SUPER_ADM 7 0 0", "USERS.VEROUILLER 7 0 0", "LISTE_DOS.MAIL 37 64 0",
              "LISTE_DOS.PORTABLE 37 64 0", "LISTE_DOS.DENOMINATION_AR 37 128 0",
              "LISTE_DOS.CODE_DOS_PAIE 37 12 0", "LISTE_DOS.ACTIVITE_AR 37 128 0",
              "LISTE_DOS.ADRESSE_AR 37 128 0", "LISTE_DOS.BAREME_TIMBRE 7 0 1", "LISTE_DOS.WILAYA 37 64 0",
              "LISTE_DOS.CODE_COMMUNE 37 4 0", "CAMIONS_LISTE.MATRICULE 37 25 0"}) {
            SCOPED_TRACE(column);
            EXPECT_TRUE(after.contains(QString::fromLatin1(column))) << after.join('\n').toStdString();
        }
        // The upgrade never promotes anybody.
        EXPECT_EQ(db::selectValue(tr, "SELECT COUNT(*) FROM USERS WHERE SUPER_ADM = 1").toInt(), 0);
        // The four-character '1601' moves to CODE_COMMUNE and leaves CODE_POSTAL null, the
        // five-character '16001' stays a postal code, and a null stays null in both. The dash
        // stands for null, and the inner ORDER BY fixes the order in which LIST joins the rows.
        EXPECT_EQ(db::selectValue(
                      tr, "SELECT LIST(CODE_DOS || ':' || COALESCE(CODE_COMMUNE, '-') || ':' || "
                          "COALESCE(CODE_POSTAL, '-'), ',') FROM (SELECT * FROM LISTE_DOS ORDER BY ID_DOS)")
                      .toString(),
                  "001:1601:-,002:-:16001,003:-:-");
        // The lowest value being 2 shows that no company file that existed before the upgrade was
        // left with a smaller one, such as 0.
        EXPECT_EQ(db::selectValue(tr, "SELECT MIN(BAREME_TIMBRE) FROM LISTE_DOS").toInt(), 2);
        // Widening the column must keep the address already stored in it.
        EXPECT_EQ(db::selectValue(tr, "SELECT MAIL FROM LISTE_DOS WHERE ID_DOS = 1").toString(), "a@b.dz");

        // Running it again changes nothing, a super-administrator chosen since included.
        db::executeSql(tr, "UPDATE USERS SET SUPER_ADM = CASE WHEN ID_USERS = 5 THEN 1 ELSE 0 END");
        // User 5 was chosen by hand after the first run, so this run would show an upgrade that
        // resets or reassigns the flag.
        alterDossiers(tr);
        EXPECT_EQ(schema(tr), after);
        EXPECT_EQ(db::selectValue(tr, "SELECT ID_USERS FROM USERS WHERE SUPER_ADM = 1").toInt(), 5);
    }
    d->disconnect();
}
