// The line rules with the stock module's own exit guard.
#include "core/rules/stock_module_guard.h"
#include "sales_fixture.h"

using namespace vorta;
using namespace vorta::rules;
using namespace vorta::rules::test;
using data::DatasetState;

namespace {

// Chains the sales fixture's guard to a StockModuleGuard built on a real StockGuard in average
// cost mode, then stores one stock count and one later exit as the history the test draws on.
class SalesLinesWithTheStockGuard : public SalesRulesTest
{
protected:
    void SetUp() override
    {
        SalesRulesTest::SetUp();
        // RDB$RELATIONS lists views as well as tables. The skip returns from SetUp and keeps the
        // test body from running, so the two guards may stay null in that case.
        if (value("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'VIEW_MOUVEMENTS'").toInt() ==
            0)
            GTEST_SKIP() << "the company database has no stock movement view";
        exitGuard = std::make_unique<stock::StockGuard>(dm->TR_VORTA, stock::StockMode::AverageCost);
        moduleGuard = std::make_unique<StockModuleGuard>(*exitGuard);
        guard->forwardTo = moduleGuard.get();
        guard->writes = false;
        // 7 in stock on 10 March, a delivery note N° 00007 takes 2 on 12 March.
        exec("INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, "
             "COUT, VALEUR) "
             "VALUES (1, '2026-03-10', 1, 1, 7, 40, 280)");
        exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_MAGAZIN, "
             "DESTOCKER) "
             "VALUES (900, 2, '00007', '2026-03-12', 1, 1)");
        exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, ID_ARTICLE, ID_MAGAZIN, "
             "QUANTITE, "
             "DESTOCKER) VALUES (900, 900, 2, '2026-03-12', 1, 1, 2, 1)");
    }

    // Hands back the refusal text; an empty string means the post went through. Exceptions of
    // other types pass on and fail the test.
    QString refusalOf(data::Dataset& d)
    {
        try {
            d.post();
        } catch (const data::ValidationError& e) {
            return e.message();
        }
        return {};
    }

    // Declared before moduleGuard, which is built on it: members are destroyed in reverse order,
    // so the dependent one goes first.
    std::unique_ptr<stock::StockGuard> exitGuard;
    std::unique_ptr<StockModuleGuard> moduleGuard;
};

} // namespace

TEST_F(SalesLinesWithTheStockGuard, ALaterNegativeBalanceRefusesTheLineAndLeavesNothingPosted)
{
    newDocument(1);
    // 7 less 6 leaves 1, and the stored exit of 2 then brings 12 March to -1.
    data::Dataset& s = newLine(1, 6, "100");
    EXPECT_EQ(refusalOf(s), "Quantité insuffisante en stock");
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].contains("12/03/2026")) << ui.messages[0].toStdString();
    EXPECT_TRUE(ui.messages[0].contains("00007")) << ui.messages[0].toStdString();
    // The refused row stays in insert state, so the same line can be corrected and posted below.
    EXPECT_EQ(s.state(), DatasetState::Insert);
    EXPECT_EQ(value("select count(*) from SORTIES where ID_SORTIE <> 900").toInt(), 0);

    s.field("QUANTITE").setValue(5.0); // stock 0 on 12 March: allowed
    s.post();
    const QVariant id = s.field("ID_SORTIE").value();

    // Changing the stored line: its own stored quantity does not count against it.
    s.edit();
    // Leaving out the stored 5, the sum is again 7 - 6 - 2 = -1.
    s.field("QUANTITE").setValue(6.0);
    ui.messages.clear();
    EXPECT_EQ(refusalOf(s), "Quantité insuffisante en stock");
    EXPECT_EQ(ui.messages.size(), 1);
    s.field("QUANTITE").setValue(9.0); // short on 10 March itself: the guard says nothing
    ui.messages.clear();
    EXPECT_EQ(refusalOf(s), "Quantité insuffisante en stock");
    EXPECT_TRUE(ui.messages.isEmpty());
    // Both refused edits left the stored 5 as it was.
    EXPECT_EQ(value("select QUANTITE from SORTIES where ID_SORTIE = :ID", {{"ID", id}}).toDouble(), 5);
}
