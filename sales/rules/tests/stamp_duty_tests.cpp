/*
 * Checks the two sources of a stamp duty: the company settings, or a bracket table with its stored
 * procedure in the list database. The fixture creates these objects on demand, so a test can start
 * without a scale and add it piece by piece. The second test ends on a sales header, where the
 * duty enters the invoice total.
 */
#include "core/rules/stamp_duty.h"

#include "sales_fixture.h"

using namespace vorta;
using namespace vorta::rules;
using namespace vorta::rules::test;

namespace {

class StampDutyScale : public SalesRulesTest
{
protected:
    // Commits at once because Firebird makes new objects usable only after the commit; the
    // retaining form keeps the transaction open for the next step.
    void listDdl(const QString& sql)
    {
        db::Query q(dm->T_GEST_DOS, sql);
        q.executeRaw();
        dm->T_GEST_DOS.commitRetaining();
    }
    // The installation's scale: a flat duty per bracket, the bracket set chosen by ID_BAREME.
    void installScale()
    {
        listDdl(
            "CREATE TABLE BAREME_TIMBRE (ID_BAREME SMALLINT, TTC_MIN NUMERIC(18,2), TTC_MAX NUMERIC(18,2), "
            "TIMBRE NUMERIC(18,2))");
        // Bounds are inclusive and the next bracket starts 0.01 higher, so a two-decimal amount
        // meets one bracket: 30000 costs 0, 30000.01 costs 300.25.
        db::executeSql(dm->T_GEST_DOS, "INSERT INTO BAREME_TIMBRE VALUES (2, 0, 30000, 0)");
        db::executeSql(dm->T_GEST_DOS, "INSERT INTO BAREME_TIMBRE VALUES (2, 30000.01, 100000, 300.25)");
        db::executeSql(dm->T_GEST_DOS, "INSERT INTO BAREME_TIMBRE VALUES (2, 100000.01, 999999999, 1000)");
        db::executeSql(dm->T_GEST_DOS, "INSERT INTO BAREME_TIMBRE VALUES (3, 0, 999999999, 42)");
        dm->T_GEST_DOS.commitRetaining();
    }
    // BAREME_TIMBRE and the exception STAMP_REFUSED must exist first, since Firebird resolves both
    // names when it creates the procedure.
    void installProcedure()
    {
        listDdl("CREATE PROCEDURE CALCUL_TIMBRE (ID_BAREME INTEGER, TTC NUMERIC(18,2)) RETURNS (TIMBRE "
                "NUMERIC(18,4)) AS "
                "BEGIN "
                "  IF (TTC < 0) THEN EXCEPTION STAMP_REFUSED; "
                "  SELECT FIRST 1 TIMBRE FROM BAREME_TIMBRE WHERE ID_BAREME = :ID_BAREME "
                "    AND :TTC BETWEEN TTC_MIN AND TTC_MAX INTO :TIMBRE; "
                "END");
    }
};

} // namespace

TEST_F(StampDutyScale, WithoutAScaleTableTheSettingsRowDecides)
{
    StampDuty duty(*dm);
    // 1% of 300 is 3, raised to the floor of 5; 1% of 12345.67 is 123.4567; 1% of 300000 is 3000,
    // cut to 2500.
    EXPECT_EQ(show(duty.F_calcul_timbre(m("300"))), show(m("5")));
    EXPECT_EQ(show(duty.F_calcul_timbre(m("12345.67"))), show(m("123.4567")));
    EXPECT_EQ(show(duty.F_calcul_timbre(m("300000"))), show(m("2500")));
    setSetting("ARRONDI_TIMBRE", 1);
    EXPECT_EQ(show(duty.F_calcul_timbre(m("12345.67"))), show(m("123")));
    // With the maximum NULL the expected duty is 0, not an uncapped 1%.
    setSetting("VAL_MAX_TIMBRE", QVariant());
    EXPECT_EQ(show(duty.F_calcul_timbre(m("12345.67"))), show(m("0")));
    // A view of that name is not a scale.
    listDdl("CREATE VIEW BAREME_TIMBRE (X) AS SELECT 1 FROM RDB$DATABASE");
    EXPECT_EQ(show(duty.F_calcul_timbre(m("12345.67"))), show(m("0")));
}

TEST_F(StampDutyScale, TheListDatabaseScaleReplacesTheSettings)
{
    installScale();
    // One object serves the whole test, so its answers must follow the procedure and the scale id
    // as they change.
    StampDuty duty(*dm);
    // Table without procedure: no duty at all.
    EXPECT_EQ(show(duty.F_calcul_timbre(m("50000"))), show(m("0")));

    listDdl("CREATE EXCEPTION STAMP_REFUSED 'bareme refuse'");
    installProcedure();
    struct Case
    {
        const char* amount;
        const char* duty;
    };
    // 1000 falls in the free bracket, 50000 in the second and 250000 in the third; -50 makes the
    // procedure raise, which has to come out as 0.
    for (const Case& c :
         {Case{"1000", "0"}, Case{"50000", "300.25"}, Case{"250000", "1000"}, Case{"-50", "0"}}) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(show(duty.F_calcul_timbre(m(c.amount))), show(m(c.duty)));
    }
    // The company's scale id chooses the brackets.
    db::executeSql(dm->T_GEST_DOS, "UPDATE LISTE_DOS SET BAREME_TIMBRE = 3");
    // The update went straight to the table; reopening lets DOSSIERS read the new scale id.
    dm->DOSSIERS().reopen();
    EXPECT_EQ(show(duty.F_calcul_timbre(m("1000"))), show(m("42")));
    // A failing call (here a refused negative amount) leaves the list transaction usable.
    EXPECT_EQ(db::selectValue(dm->T_GEST_DOS, "select count(*) from BAREME_TIMBRE").toInt(), 4);

    // The header rules use it as well.
    data::Dataset& h = newDocument(1);
    h.field("ID_REGLEMENT").setValue(2);
    h.field("TOTAL_HT").set(m("1000"));
    h.field("TOTAL_TVA").set(m("190"));
    EXPECT_EQ(show(h.field("TIMBRE").asMoney()), show(m("42")));
    // 1000 + 190 + 42 = 1232.
    EXPECT_EQ(show(h.field("TOTAL_FACTURE").asMoney()), show(m("1232")));
}
