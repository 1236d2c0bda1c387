/*
 * Runs the script that creates the main depot over headers and lines whose depot is null or
 * another number, and checks that all of them end up in depot 1. A second connection then shows
 * what was committed, and a repeated run must fail as a duplicate without touching the documents.
 */
#include "company_db.h"
#include "core/procedures/depot_script.h"

using namespace vorta;
using namespace vorta::procedures;

namespace {
class DepotScript : public test::CompanyDb
{
};
} // namespace

TEST_F(DepotScript, CreatesTheMainDepotAndGivesItEveryDocument)
{
    sale(1, QVariant(), "00001");
    sale(2, 7, "00001");
    exec("INSERT INTO SORTIES (ID_SORTIE, ID_MAGAZIN) VALUES (1, NULL)");
    exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, ID_MAGAZIN) VALUES (1, 3)");
    exec("INSERT INTO ENTREES (ID_ENTREE, ID_MAGAZIN) VALUES (1, NULL)");
    addMagazin(*tr);
    // In SQL a concatenation with a null is null, so this one comparison also proves that none of
    // the four columns was left null.
    EXPECT_EQ(
        value("SELECT MAGAZIN || '/' || ADRESSE || '/' || NIS || '/' || VAC FROM MAGAZINS WHERE ID_MAG = 1")
            .toString(),
        "PRINCIPALE/-/-/0");
    EXPECT_TRUE(value("SELECT ID_COMMUNE FROM MAGAZINS").isNull());
    for (const char* table : {"ENTETE_SORTIES", "SORTIES", "ENTETE_ENTREES", "ENTREES"}) {
        SCOPED_TRACE(table);
        // IS DISTINCT FROM also counts null depots; a plain <> would skip them and miss a document
        // the script forgot.
        EXPECT_EQ(
            value(QString("SELECT COUNT(*) FROM %1 WHERE ID_MAGAZIN IS DISTINCT FROM 1").arg(table)).toInt(),
            0);
    }
    // The script committed: another attachment sees the depot.
    db::Database other;
    other.setParams(test::embeddedParams(path));
    other.connect();
    {
        db::Transaction t(other);
        EXPECT_EQ(db::selectValue(t, "SELECT COUNT(*) FROM MAGAZINS").toInt(), 1);
        // The next depot added from the list does not draw the key 1 again.
        EXPECT_GT(db::nextGeneratorValue(t, "MAGAZINS_ID_MAG_GEN"), 1);
    }
    other.disconnect();

    // A second run stops at the first statement and changes nothing.
    exec("UPDATE ENTETE_SORTIES SET ID_MAGAZIN = 2");
    // The two sales headers now in depot 2 are committed before the failing run, so a rollback
    // during the failure could not take this update away and spoil the final count of 2.
    tr->commitRetaining();
    try {
        addMagazin(*tr);
        FAIL() << "the depot was created twice";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.category(), db::ErrorCategory::Duplicate);
        EXPECT_TRUE(e.message().contains("add_magazin")) << e.what();
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE ID_MAGAZIN = 2").toInt(), 2);
}
