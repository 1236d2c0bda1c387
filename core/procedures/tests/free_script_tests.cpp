/*
 * Checks both forms of the free script, a list of statements with their parameters and a plain
 * text split into statements, on a single transfer line whose computed amount shows what ran and
 * in which order.
 */
#include "company_db.h"
#include "core/procedures/free_script.h"

using namespace vorta;
using namespace vorta::procedures;

namespace {
class FreeScript : public test::CompanyDb
{
};
} // namespace

TEST_F(FreeScript, RunsParameterisedStatementsInOrderAndNamesTheOneThatFails)
{
    // Quantity 2 at 10 makes the order visible: the price becomes 12.50 first, so HT is 25.00,
    // where the reverse order would give 20.00.
    exec("INSERT INTO LIGNES_TRANSFERT (ID_LIGNE, ID_ARTICLE, QUANTITE, PAMP) VALUES (1, 5, 2, 10)");
    // The apostrophe would end a quoted SQL literal, so the text comes back whole only if it is
    // bound as a parameter.
    const QString quote = QString::fromUtf8("l'article « 5 »");
    scriptLibre(*tr,
                {{"UPDATE LIGNES_TRANSFERT SET PAMP = :P WHERE ID_ARTICLE = :A",
                  {{"P", test::money("12.50")}, {"A", 5}}},
                 {"UPDATE LIGNES_TRANSFERT SET HT = QUANTITE * PAMP, DESIGNATION = :D", {{"D", quote}}}});
    EXPECT_EQ(value("SELECT HT FROM LIGNES_TRANSFERT").value<Money>(), test::dinars("25.00"));
    EXPECT_EQ(value("SELECT DESIGNATION FROM LIGNES_TRANSFERT").toString(), quote);
    try {
        // The first statement is valid and the second names an unknown table, so the message must
        // carry position 2, counted from 1.
        scriptLibre(*tr,
                    {{"UPDATE LIGNES_TRANSFERT SET PAMP = 1", {}}, {"UPDATE TABLE_INCONNUE SET X = 1", {}}});
        FAIL();
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("script_libre, instruction 2")) << e.what();
    }
    const db::ScriptResult r =
        scriptLibre(*tr, QString("UPDATE LIGNES_TRANSFERT SET PAMP = 3;\n"
                                 "UPDATE LIGNES_TRANSFERT SET HT = QUANTITE * PAMP;\n"));
    // Both statements of the text count as executed, and HT becomes 2 * 3 = 6.00.
    EXPECT_EQ(r.executed, 2);
    EXPECT_EQ(value("SELECT HT FROM LIGNES_TRANSFERT").value<Money>(), test::dinars("6.00"));
}
