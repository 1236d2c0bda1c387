// Stock at a date, period balances, stock lists, entry references and the server-side checks, on a
// company database built by the program's own scripts.
#include "core/stock/stock_procedures.h"
#include "stock_fixture.h"

#include "core/db/database_error.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::stock;
using namespace vorta::stock::test;

namespace {

// One article moved by every kind of document, in two depots.
class MovementKindsTest : public StockDbTest
{
protected:
    // Running stock of article 1 in depot 1: 10 on the 1st, 30 on the 5th, 25 on the 10th, 27 on
    // the 12th, 26 on the 13th, 28 on the 14th, 24 on the 15th, 19 from the 16th. Depot 2 goes
    // from 0 to 5 on the 16th and 8 on the 17th. The tables and tests of this fixture are built on
    // these figures, so a changed quantity or date here has to be carried into each of them.
    void SetUp() override
    {
        StockDbTest::SetUp();
        inventory(1, 1, d(1, 1), 10, m("100"));
        inventory(1, 2, d(1, 1), 0, m("100")); // a zero inventory line moves nothing
        purchase(d(1, 5), 20, m("120"));
        // The 50 units carry stocker 0, so the 5th must show 10 + 20 = 30 and not 80. Sharing the
        // day with the real purchase means a missed flag cannot hide behind a date.
        EntryLine notStocked;
        notStocked.date = d(1, 5);
        notStocked.quantity = 50;
        notStocked.stocker = 0;
        entry(notStocked);
        sell(d(1, 10), 3, QStringLiteral("00001"), 1, 1, 1);
        sell(d(1, 10), 2, QStringLiteral("00001"), 1, 1, 2);   // same day: both count at the 10th
        sell(d(1, 12), 1, QStringLiteral("00001"), 1, 1, 7);   // customer return comes back
        sell(d(1, 12), 1, QStringLiteral("00002"), 1, 1, 5);   // customer credit note comes back
        sell(d(1, 13), 1, QStringLiteral("00001"), 1, 1, 6);   // cession invoice goes out
        sell(d(1, 14), -2, QStringLiteral("00001"), 1, 1, 10); // other exit of -2 brings 2 back
        // An entry line of kind 4 is a purchase credit note: goods go back, so its positive
        // quantity lowers the stock, 28 - 4 = 24 on the 15th.
        EntryLine credit;
        credit.kind = 4;
        credit.number = QStringLiteral("AV1");
        credit.date = d(1, 15);
        credit.quantity = 4;
        credit.cost = m("120");
        entry(credit);
        // The same struct serves both transfers. The second one changes just the number, the date,
        // the quantity and sortieStock, so it keeps the depots and the cost of the first: 5 leave
        // depot 1 and reach depot 2, then 3 reach depot 2 without having left depot 1.
        TransferLine t;
        t.number = QStringLiteral("1");
        t.date = d(1, 16);
        t.quantity = 5;
        t.pamp = m("110");
        transfer(t);
        t.number = QStringLiteral("2");
        t.date = d(1, 17);
        t.quantity = 3;
        t.sortieStock = 0; // not left yet: the depot it leaves keeps it
        transfer(t);
        // With destocker 0 the 100 units stay in stock. Were the flag ignored, depot 1 would fall
        // from 19 to -81 on the 18th.
        SaleLine kept;
        kept.kind = 1;
        kept.number = QStringLiteral("00003");
        kept.date = d(1, 18);
        kept.quantity = 100;
        kept.destocker = 0;
        sale(kept);
        // A line whose header is gone.
        SaleLine orphan;
        // The line hangs on header 999999, which is not stored, so the stock at a date ignores its
        // 7 units while the period balance counts them. RunningQuantitiesFollowEveryWrite later
        // inserts a header under this very key and deletes it again, so the number must stay the
        // same in both places.
        orphan.date = d(1, 19);
        orphan.quantity = 7;
        saleLineOn(999999, orphan);
    }
};

// One expected reading: the stock of article 1 in a depot at the end of a day, movements of that
// day included.
struct StockAtCase
{
    int depot;
    QDate date;
    double expected;
};

// The dates sit on and around the days of movement. Depot 1 reads 10 on the 4th and 30 on the 5th,
// which shows that a day's own documents count. It stays at 19 on the 17th, since the second
// transfer has not left, while depot 2 ends at 5 + 3 = 8.
const StockAtCase kStockAt[] = {
    {1, QDate(2025, 12, 31), 0}, {1, d(1, 1), 10},  {1, d(1, 4), 10},   {1, d(1, 5), 30},  {1, d(1, 9), 30},
    {1, d(1, 10), 25},           {1, d(1, 12), 27}, {1, d(1, 13), 26},  {1, d(1, 14), 28}, {1, d(1, 15), 24},
    {1, d(1, 16), 19},           {1, d(1, 17), 19}, {1, d(12, 31), 19}, {2, d(1, 15), 0},  {2, d(1, 16), 5},
    {2, d(12, 31), 8},
};

} // namespace

// Both readings are held to the same table: stockAtForEntry with an empty reference must give the
// figure that stockAt gives without one.
TEST_F(MovementKindsTest, StockAtADateCountsEveryKindOfDocument)
{
    for (const StockAtCase& c : kStockAt) {
        SCOPED_TRACE(
            QStringLiteral("depot %1 on %2").arg(c.depot).arg(c.date.toString(Qt::ISODate)).toStdString());
        EXPECT_DOUBLE_EQ(stockAt(tr(), 1, c.depot, c.date), c.expected);
        EXPECT_DOUBLE_EQ(stockAtForEntry(tr(), QString(), 1, c.depot, c.date), c.expected);
    }
}

TEST_F(MovementKindsTest, MovementRowsCarryOneQuantityEach)
{
    // The first transfer yields two rows, one leaving depot 1 and one reaching depot 2; the second
    // yields just its arrival, hence 3 transfer rows. The zero opening line, the entry not
    // stocked, the sale kept in stock and the line without header yield none.
    const std::vector<Movement> rows = movements(tr());
    ASSERT_EQ(rows.size(),
              12u); // 1 inventory, 1 purchase, 6 exit-document lines, 1 credit note, 3 transfer rows
    for (const Movement& r : rows) {
        SCOPED_TRACE(r.sens.toStdString());
        // The three comparisons add up as 0 or 1, so the sum is the number of non-zero quantities
        // in the row. Because it must be 1, adding the three quantities in the next check simply
        // picks the one that is set, whichever column it is in.
        const int carried = (r.qteIni != 0) + (r.qteEnt != 0) + (r.qteSrt != 0);
        EXPECT_EQ(carried, 1);
        // The value of a row is its unit cost times its quantity, rounded to 2 decimals after the
        // multiplication. The sign follows the quantity, so an other exit of -2 has a negative
        // value too.
        EXPECT_EQ(r.valIni + r.valEnt + r.valSrt, (r.cost * (r.qteIni + r.qteEnt + r.qteSrt)).rounded(2));
    }
}

// The balance differs on purpose from the stock at a date. Depot 1 closes at 9 here against 19 in
// kStockAt, because the balance also takes out the transfer of 3 that has not left and the 7 units
// of the line without header: 19 - 3 - 7 = 9. Making the two agree would break this test.
TEST_F(MovementKindsTest, PeriodBalanceCountsLinesWithoutTheirHeaderFlags)
{
    // Before the period: inventory 10, purchase 20, sales 5. In it: return and credit note in (2);
    // cession 1, other exit -2, purchase credit note 4, both transfers out (5 and 3, whatever the
    // header says) and the line without header (7) out.
    const std::vector<BalanceRow> depot1 = depotPeriodBalance(tr(), 1, d(1, 11), d(1, 31));
    ASSERT_EQ(depot1.size(), 1u);
    // The iniSt fields hold what came before the period and stIni is the opening stock they lead
    // to: 10 + 20 - 5 = 25. Exits in the period are 1 - 2 + 4 + 5 + 3 + 7 = 18, the negative other
    // exit lowering the total, so the closing stock is 25 + 2 - 18 = 9.
    const BalanceRow& b = depot1.front();
    EXPECT_DOUBLE_EQ(b.iniStIni, 10);
    EXPECT_DOUBLE_EQ(b.iniStEnt, 20);
    EXPECT_DOUBLE_EQ(b.iniStSrt, 5);
    EXPECT_DOUBLE_EQ(b.stIni, 25);
    EXPECT_DOUBLE_EQ(b.stEnt, 2);
    EXPECT_DOUBLE_EQ(b.stSrt, 18);
    EXPECT_DOUBLE_EQ(b.stock, 9);

    // Depot 2 receives both transfers, 5 + 3 = 8.
    const std::vector<BalanceRow> depot2 = depotPeriodBalance(tr(), 2, d(1, 11), d(1, 31));
    ASSERT_EQ(depot2.size(), 1u);
    EXPECT_DOUBLE_EQ(depot2.front().stEnt, 8);

    // Over the whole company a transfer is both an exit and an entry and cancels out, so the two
    // depots add up to 9 + 8 = 17 in a single row per article.
    const std::vector<BalanceRow> all = periodBalance(tr(), d(1, 11), d(1, 31));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_DOUBLE_EQ(all.front().stock, 17);
    EXPECT_EQ(all.front().ref, QStringLiteral("A1"));
}

// The balances add up the movement stream of the same period, whatever the period, the depot or the
// entry-reference grouping; a period that ends before it starts still carries what came before it.
TEST_F(MovementKindsTest, BalancesAreTheSumsOfTheMovementStream)
{
    // The periods cover a start on the opening day, a start in mid-month, a single day, an end
    // before the start, and a month without movements that lives wholly on what is carried
    // forward.
    const std::pair<QDate, QDate> periods[] = {{d(1, 1), d(1, 31)},
                                               {d(1, 11), d(1, 31)},
                                               {d(1, 13), d(1, 13)},
                                               {d(1, 20), d(1, 10)},
                                               {d(2, 1), d(2, 28)}};
    for (const auto& [du, au] : periods) {
        // An empty optional stands for the whole company and calls the balances without a depot;
        // otherwise the depot versions are called and the stream is filtered here to match.
        for (const std::optional<int> depot :
             {std::optional<int>(), std::optional<int>(1), std::optional<int>(2)}) {
            SCOPED_TRACE(du.toString(Qt::ISODate).toStdString() + " " +
                         au.toString(Qt::ISODate).toStdString() + " depot " +
                         std::to_string(depot.value_or(0)));
            BalanceRow sum;
            Money iniValIni, iniValEnt, iniValSrt, valIni, valEnt, valSrt;
            // Counts the stream rows that pass the depot filter. The expected number of balance
            // rows follows from it, so that a depot without movements is told apart from one whose
            // sums happen to be zero.
            int rows = 0;
            for (const PeriodMovement& r : movementsBetween(tr(), du, au)) {
                if (depot && r.depot != depot)
                    continue;
                ++rows;
                // The ini columns of the stream are optional and an absent one counts as 0. What
                // came before the period is summed apart from the movements inside it, because the
                // balance reports the two separately.
                sum.iniStIni += r.iniQteIni.value_or(0);
                sum.iniStEnt += r.iniQteEnt.value_or(0);
                sum.iniStSrt += r.iniQteSrt.value_or(0);
                sum.stIni += r.qteIni;
                sum.stEnt += r.qteEnt;
                sum.stSrt += r.qteSrt;
                iniValIni += r.iniValIni.value_or(Money());
                iniValEnt += r.iniValEnt.value_or(Money());
                iniValSrt += r.iniValSrt.value_or(Money());
                valIni += r.valIni;
                valEnt += r.valEnt;
                valSrt += r.valSrt;
            }
            const std::vector<BalanceRow> balances =
                depot ? depotPeriodBalance(tr(), *depot, du, au) : periodBalance(tr(), du, au);
            const std::vector<BalanceRow> byEntry =
                depot ? depotPeriodBalanceByEntry(tr(), *depot, du, au) : periodBalanceByEntry(tr(), du, au);
            // With a single article there is one balance row when the stream has rows and none
            // otherwise. The fixture's lines carry one entry reference, so grouping by reference
            // must not split that row either. These are ASSERTs because front() on an empty vector
            // below would be undefined.
            ASSERT_EQ(balances.size(), rows > 0 ? 1u : 0u);
            ASSERT_EQ(byEntry.size(), balances.size());
            if (rows == 0)
                continue;
            // The plain and the by-reference balance go through the same checks, copied side by
            // side into the list.
            for (const BalanceRow& b : {balances.front(), byEntry.front()}) {
                EXPECT_DOUBLE_EQ(b.iniStIni, sum.iniStIni);
                EXPECT_DOUBLE_EQ(b.iniStEnt, sum.iniStEnt);
                EXPECT_DOUBLE_EQ(b.iniStSrt, sum.iniStSrt);
                // The opening stock of the balance is not the bare stIni of the stream: it adds
                // opening lines dated in the period to what was carried in. For depot 1 from the
                // 11th to the 31st this is 0 + 10 + 20 - 5 = 25.
                EXPECT_DOUBLE_EQ(b.stIni, sum.stIni + sum.iniStIni + sum.iniStEnt - sum.iniStSrt);
                EXPECT_DOUBLE_EQ(b.stEnt, sum.stEnt);
                EXPECT_DOUBLE_EQ(b.stSrt, sum.stSrt);
                EXPECT_EQ(b.iniValIni, iniValIni);
                EXPECT_EQ(b.iniValEnt, iniValEnt);
                EXPECT_EQ(b.iniValSrt, iniValSrt);
                EXPECT_EQ(b.valEnt, valEnt);
                EXPECT_EQ(b.valSrt, valSrt);
            }
            if (!depot)
                EXPECT_EQ(balances.front().valIni, valIni + iniValIni + iniValEnt - iniValSrt);
        }
    }
}

// A customer return is an exit line of kind 7, yet it must land in the entry columns on both sides
// of the start date. Counted as a negative exit it would give the same stock of 16 but the wrong
// iniStEnt and stEnt, which is why the columns are checked one by one.
TEST_F(StockDbTest, ReturnInsideAndBeforeThePeriodIsAnEntry)
{
    inventory(1, 1, d(1, 1), 10, m("100"));
    // The struct is posted twice. January's return falls before the period and February's inside
    // it, so the closing stock is 10 + 3 + 3 = 16 and, with each line at 100, its value 1600.
    SaleLine ret;
    ret.kind = 7;
    ret.number = QStringLiteral("R1");
    ret.quantity = 3;
    ret.crU = m("100");
    ret.date = d(1, 20);
    sale(ret);
    ret.date = d(2, 20);
    ret.number = QStringLiteral("R2");
    sale(ret);
    const std::vector<BalanceRow> rows = periodBalance(tr(), d(2, 1), d(2, 28));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows.front().iniStEnt, 3);
    EXPECT_DOUBLE_EQ(rows.front().stEnt, 3);
    EXPECT_DOUBLE_EQ(rows.front().stock, 16);
    EXPECT_EQ(rows.front().valeur, m("1600"));
    EXPECT_EQ(rows.front().cout, m("100"));
}

namespace {

// The three pricing fields of an article and the prices two kinds of list must derive from them at
// a cost of 100. Text is used so that the amounts go through Money::parse and not through a
// double.
struct PriceCase
{
    const char* tauxM1;
    const char* marge1;
    const char* prixV1;
    const char* prixHt; // stock lists: rate, then amount, then price
    const char* prix;   // LISTE_PRODUIT: amount, then price, then rate
};

// With a cost of 100, a rate of 20 and an amount of 50, the stock lists take the rate, 100 + 20 =
// 120, and the product list the amount, 100 + 50 = 150. With 12.5 and a price of 130 they give
// 112.50 and 130. A field at 0 counts as not set, and with the three at 0 the price is 0, not the
// cost.
const PriceCase kPrices[] = {
    {"20", "50", "0", "120.00", "150.00"}, {"0", "50", "130", "150.00", "150.00"},
    {"0", "0", "130", "130.00", "130.00"}, {"12.5", "0", "130", "112.50", "130.00"},
    {"0", "0", "0", "0.00", "0.00"},
};

} // namespace

// Each case gets its own article, numbered from 10 in table order. The second loop starts again
// from 10 and walks the same table, so both loops must advance the number in step.
TEST_F(StockDbTest, StockListsPriceRule)
{
    int id = 10;
    for (const PriceCase& c : kPrices) {
        addArticle(id, QStringLiteral("P%1").arg(id));
        setArticle(id, QStringLiteral("TAUX_M1"), QVariant::fromValue(*Money::parse(c.tauxM1)));
        setArticle(id, QStringLiteral("MARGE1"), QVariant::fromValue(*Money::parse(c.marge1)));
        setArticle(id, QStringLiteral("PRIX_V1"), QVariant::fromValue(*Money::parse(c.prixV1)));
        setArticle(id, QStringLiteral("TAUX_TVA"), QVariant::fromValue(m("19")));
        // An opening line of 2 at 100 fixes the average cost at 100 and the stock at 2, the two
        // figures the price and value checks below start from.
        inventory(id, 1, d(1, 1), 2, m("100"));
        ++id;
    }
    const std::vector<StockListRow> rows = depotInventory(tr(), 1, d(1, 31));
    const std::vector<ProductPriceRow> list = productList(tr(), d(1, 31));
    id = 10;
    for (const PriceCase& c : kPrices) {
        SCOPED_TRACE(id);
        // Rows are looked up by article, not by position: the lists have a sort order of their own
        // that need not follow the article numbers.
        auto row =
            std::find_if(rows.begin(), rows.end(), [&](const StockListRow& r) { return r.article == id; });
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(row->cout, m("100"));
        EXPECT_EQ(row->prixHt, *Money::parse(c.prixHt));
        // Tax is added to the price before tax and the total is rounded once. The first case gives
        // 120 + 120 x 19 / 100 = 142.80, and its stock of 2 is worth 240 before tax.
        EXPECT_EQ(row->prixTtc, (row->prixHt + row->prixHt * m("19") / Money::fromInt(100)).rounded(2));
        EXPECT_EQ(row->valeurHt, (row->prixHt * 2.0).rounded(2));
        auto item =
            std::find_if(list.begin(), list.end(), [&](const ProductPriceRow& r) { return r.article == id; });
        ASSERT_NE(item, list.end());
        EXPECT_EQ(item->prix, *Money::parse(c.prix));
        ++id;
    }
}

TEST_F(StockDbTest, StockListsKeepManagedGoodsOnly)
{
    // Articles 2 to 5 each try one reason for a line to be left out or kept. The service and the
    // article kept out of stock do have 5 units but stay out of the stock lists; article 4 is sold
    // down to 0 and stays in; article 5 has no movement at all. The anomaly list leaves out just
    // article 5, hence its 4 rows.
    addArticle(2, QStringLiteral("SRV"), 1, 1);  // a service
    addArticle(3, QStringLiteral("HORS"), 3, 0); // kept out of stock
    addArticle(4, QStringLiteral("ZERO"));
    addArticle(5, QStringLiteral("RIEN"));
    inventory(5, 1, d(1, 1), 0, m("10")); // an opening line of 0 is no movement
    // Carton and pallet stock divide the stock by these sizes. A carton size of 0 must give 0, and
    // a pallet size of 4 turns 8 units into 2 pallets.
    setArticle(1, QStringLiteral("CONDITIONNEMENT"), 0.0);
    setArticle(1, QStringLiteral("PALETTES"), 4.0);
    inventory(1, 1, d(1, 1), 8, m("100"));
    inventory(2, 1, d(1, 1), 5, m("10"));
    inventory(3, 1, d(1, 1), 5, m("10"));
    inventory(4, 1, d(1, 1), 5, m("10"));
    sell(d(1, 2), 5, QStringLiteral("00001"), 4);

    const std::vector<StockListRow> rows = depotInventory(tr(), 1, d(1, 31));
    ASSERT_EQ(rows.size(), 2u); // sorted on the designation: "Article A1", "Article ZERO"
    EXPECT_EQ(rows[0].article, 1);
    EXPECT_DOUBLE_EQ(rows[0].stock, 8);
    EXPECT_DOUBLE_EQ(rows[0].stockCarton, 0); // no carton size: 0, not a division failure
    EXPECT_DOUBLE_EQ(rows[0].stockPalette, 2);
    EXPECT_EQ(rows[0].valeur, m("800"));
    EXPECT_EQ(rows[1].article, 4);
    EXPECT_DOUBLE_EQ(rows[1].stock, 0); // stock 0 stays in the list; the screens filter it

    const std::vector<StockListRow> all = inventories(tr(), d(1, 31));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].depot, 1);

    // The family totals follow the same filter as the stock lists. The 5 units of the service and
    // the 5 kept out of stock would otherwise raise the total of 8 and its value of 800.
    const std::vector<FamilyStockRow> families = stockByFamily(tr(), d(1, 31));
    ASSERT_EQ(families.size(), 1u);
    EXPECT_DOUBLE_EQ(families[0].stock, 8);
    EXPECT_EQ(families[0].valeur, m("800"));

    // The anomaly list takes every article: the service shows with its stock.
    EXPECT_EQ(stockAnomalies(tr(), d(1, 31)).size(), 4u);
    // Nothing has moved before the year's opening inventory.
    EXPECT_TRUE(depotInventory(tr(), 1, QDate(2025, 12, 31)).empty());
}

// The stored names are longer than the columns the lists return them in. Such names must come back
// cut and must not make the whole list fail.
TEST_F(StockDbTest, LongUnitAndFamilyNamesDoNotBreakTheLists)
{
    db::executeSql(tr(),
                   QStringLiteral("INSERT INTO UNITES (ID_UNITE, UNITE) VALUES (1, 'Mètre carré posé')"));
    db::executeSql(tr(), QStringLiteral("INSERT INTO FAMILLES (ID_FAMILLE, FAMILLE) VALUES (1, :F)"),
                   {{"F", QString(100, QLatin1Char('F'))}});
    setArticle(1, QStringLiteral("ID_UNITE"), 1);
    setArticle(1, QStringLiteral("ID_FAMILLE"), 1);
    setArticle(1, QStringLiteral("REF"), QStringLiteral("REF-LONGUE-0001"));
    inventory(1, 1, d(1, 1), 8, m("100"));
    const std::vector<StockListRow> rows = inventories(tr(), d(1, 31));
    ASSERT_EQ(rows.size(), 1u);
    // The unit is cut to 12 characters, and the space in twelfth place is kept. Counting
    // characters matters here, since the accented letters take more than one byte in UTF-8. The
    // family goes from 100 characters to 64.
    EXPECT_EQ(rows[0].unite, QStringLiteral("Mètre carré "));
    EXPECT_EQ(rows[0].famille.size(), 64);
    // The balance must return this reference of 15 characters whole: unlike the unit and the
    // family above, it is not cut.
    const std::vector<BalanceRow> balance = periodBalance(tr(), d(1, 1), d(1, 31));
    ASSERT_EQ(balance.size(), 1u);
    EXPECT_EQ(balance[0].ref, QStringLiteral("REF-LONGUE-0001"));
}

// ------------------------------------------------------------------ entry references

TEST_F(StockDbTest, EntryReferenceKeepsItsOwnStockAndCost)
{
    // Two lots of one article in one depot at different costs. A shared average would be (500 +
    // 700) / 20 = 60, so finding 50 and 70 below proves that each lot keeps its own cost.
    purchase(d(1, 2), 10, m("50"), 1, 1, QStringLiteral("A1"));
    purchase(d(1, 5), 10, m("70"), 1, 1, QStringLiteral("A2"));
    SaleLine s;
    s.number = QStringLiteral("00001");
    s.date = d(1, 6);
    s.quantity = 4;
    s.crU = m("50");
    s.refEntree = QStringLiteral("A1");
    sale(s);

    // The sale names A1, so it lowers that lot from 10 to 6 and leaves A2 at 10. The stock without
    // a reference covers both lots: 16.
    EXPECT_DOUBLE_EQ(stockAtForEntry(tr(), QStringLiteral("A1"), 1, 1, d(1, 31)), 6);
    EXPECT_DOUBLE_EQ(stockAtForEntry(tr(), QStringLiteral("A2"), 1, 1, d(1, 31)), 10);
    EXPECT_DOUBLE_EQ(stockAt(tr(), 1, 1, d(1, 31)), 16);

    const std::vector<StockListRow> lots = depotInventoryByEntry(tr(), 1, d(1, 31));
    ASSERT_EQ(lots.size(), 2u); // sorted on the reference
    EXPECT_EQ(lots[0].refEntree, QStringLiteral("A1"));
    EXPECT_DOUBLE_EQ(lots[0].stock, 6);
    EXPECT_EQ(lots[0].cout, m("50"));
    EXPECT_EQ(lots[0].valeur, m("300"));
    EXPECT_EQ(lots[1].refEntree, QStringLiteral("A2"));
    EXPECT_EQ(lots[1].cout, m("70"));

    // The card of one reference shows its purchase and its sale and nothing of A2. After the sale,
    // 6 units remain at the unchanged cost of 50.
    const std::vector<CardRow> card = depotStockCardByEntry(tr(), d(12, 31), 1, 1, QStringLiteral("A1"));
    ASSERT_EQ(card.size(), 2u);
    EXPECT_EQ(card[1].averageCost, m("50"));
    EXPECT_DOUBLE_EQ(card[1].stock, 6);
}

TEST_F(StockDbTest, OldestLotsComeFirstAndExitsAreCostedAtTheirLot)
{
    // Three lots of rising age and cost: L0 with 5 at 40 and L1 with 10 at 50 in depot 1, L2 with
    // 10 at 70 in depot 2. The exits take 5, 4 and 3 of them, leaving 0, 6 and 7.
    inventory(1, 1, d(1, 1), 5, m("40"), QStringLiteral("L0"));
    purchase(d(1, 2), 10, m("50"), 1, 1, QStringLiteral("L1"));
    purchase(d(1, 5), 10, m("70"), 1, 2, QStringLiteral("L2"));
    // First in, first out: L0 is used up, L1 partly, then L2 in the other depot.
    SaleLine s;
    s.number = QStringLiteral("00001");
    s.date = d(1, 6);
    s.quantity = 5;
    s.refEntree = QStringLiteral("L0");
    // The first sale creates the header and the two other lines are put on it, one of them from
    // depot 2. A single sales header therefore exists, and the later reading of its total needs no
    // WHERE.
    const int onL0 = sale(s);
    s.quantity = 4;
    s.refEntree = QStringLiteral("L1");
    saleLineOn(headerOf(onL0), s);
    s.depot = 2;
    s.quantity = 3;
    s.refEntree = QStringLiteral("L2");
    saleLineOn(headerOf(onL0), s);

    // The lots of an article over every depot, oldest first, as production draws on them.
    db::Query q(tr(), QStringLiteral(
                          "SELECT ID_ARTICLE, REF_ENTREE, MIN(DATE_OPER) AS MIN_DATE_OPER, "
                          "MAX(COUT) AS COUT, SUM(QTE_INI) + SUM(QTE_ENT) - SUM(QTE_SRT) AS EN_STOCK "
                          "FROM VIEW_MOUVEMENTS WHERE ID_ARTICLE = :ID_ARTICLE AND DATE_OPER <= :DATE_OPER "
                          "GROUP BY ID_ARTICLE, REF_ENTREE "
                          "HAVING SUM(QTE_INI) + SUM(QTE_ENT) - SUM(QTE_SRT) > 0 ORDER BY 3"));
    // ORDER BY 3 sorts on the third column, the first movement date of the lot, so inserting a
    // column before it would change the order. L0 is dropped by HAVING at 5 - 5 = 0; L1, from the
    // 2nd, comes before L2, from the 5th. Depots are not grouped, so a lot spread over several
    // would count as one.
    q.bind(QStringLiteral("ID_ARTICLE"), 1);
    q.bind(QStringLiteral("DATE_OPER"), d(1, 31));
    q.open();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.fieldValue(QStringLiteral("REF_ENTREE")).toString(), QStringLiteral("L1"));
    EXPECT_DOUBLE_EQ(q.fieldValue(QStringLiteral("EN_STOCK")).toDouble(), 6);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.fieldValue(QStringLiteral("REF_ENTREE")).toString(), QStringLiteral("L2"));
    EXPECT_DOUBLE_EQ(q.fieldValue(QStringLiteral("EN_STOCK")).toDouble(), 7);
    EXPECT_FALSE(q.next());
    q.close();

    // The exits were posted without a cost: re-costing gives each the cost of its lot.
    recomputeEntryCosts(tr());
    // Sorting on the line key gives the lines in the order they were posted, which is the order of
    // the expected pairs: 5 x 40 = 200, 4 x 50 = 200, 3 x 70 = 210.
    db::Query lines(tr(),
                    QStringLiteral("SELECT REF_ENTREE, CR_U, CONSOMATION FROM SORTIES ORDER BY ID_SORTIE"));
    lines.open();
    const std::pair<const char*, const char*> expected[] = {{"40", "200"}, {"50", "200"}, {"70", "210"}};
    for (const auto& [cost, value] : expected) {
        ASSERT_TRUE(lines.next());
        EXPECT_EQ(lines.value(1).value<Money>(), m(cost));
        EXPECT_EQ(lines.value(2).value<Money>(), m(value));
    }
    lines.close();
    // The re-costing must carry the new line values up to their header: 200 + 200 + 210 = 610.
    EXPECT_EQ(
        db::selectValue(tr(), QStringLiteral("SELECT TOTAL_CONSOMMATION FROM ENTETE_SORTIES")).value<Money>(),
        m("610"));

    // Consumption is reported with one row per lot drawn on, so three here. Limited to depot 2,
    // just the 3 units of L2 at 70 remain.
    const std::vector<ConsumptionRow> used = consumptionByEntry(tr(), d(1, 1), d(1, 31));
    ASSERT_EQ(used.size(), 3u);
    const std::vector<ConsumptionRow> usedInDepot2 = depotConsumptionByEntry(tr(), d(1, 1), d(1, 31), 2);
    ASSERT_EQ(usedInDepot2.size(), 1u);
    EXPECT_EQ(usedInDepot2[0].refEntree, QStringLiteral("L2"));
    EXPECT_DOUBLE_EQ(usedInDepot2[0].qte, 3);
    EXPECT_EQ(usedInDepot2[0].cout, m("70"));

    // Unlike the query above, the inventory by reference keeps a lot that is used up: L0 is listed
    // with stock 0 and value 0, so three rows are expected and not two.
    const std::vector<StockListRow> lots = inventoriesByEntry(tr(), d(1, 31));
    ASSERT_EQ(lots.size(), 3u);
    for (const StockListRow& lot : lots) {
        SCOPED_TRACE(lot.refEntree.toStdString());
        if (lot.refEntree == QStringLiteral("L0")) {
            EXPECT_DOUBLE_EQ(lot.stock, 0);
            EXPECT_EQ(lot.valeur, Money());
        } else if (lot.refEntree == QStringLiteral("L2")) {
            EXPECT_DOUBLE_EQ(lot.stock, 7);
            EXPECT_EQ(lot.cout, m("70"));
        }
    }
}

// ------------------------------------------------------------------ production output re-costing

namespace {

// One output line of a production sheet: its value and quantity before the re-costing, then the value
// and unit cost it must carry after it.
struct SheetOutputLine
{
    // The weight of a line is this value less its own charges. It contains the charges because
    // that is how a re-costing stores it, so the charges have to be taken off before sharing and
    // put back afterwards.
    const char* coutDinars; // before, other charges included
    const char* ht;
    double quantity;
    const char* charges;
    const char* expectedCoutDinars;
    const char* expectedCoutAchat;
};

// The output lines of one sheet in their posting order. The order counts, since the last line
// takes what rounding leaves.
struct SheetCase
{
    const char* name;
    std::vector<SheetOutputLine> lines; // each sheet consumes 10 at 100 = 1000.00
};

// In the second case 1000 is shared 100 : 200 : 400, giving 142.86 and 285.71, and the last line
// takes 1000 - 142.86 - 285.71 = 571.43. In the third, the weights are 150 - 50 = 100 and 300, so
// the shares are 250 and 750; the first line gets its 50 back and shows 300. The unit cost is the
// line's value over its quantity, 750 / 2 = 375.
const SheetCase kSheets[] = {
    {"one output line takes the whole consumption and its charges", {{"0", "0", 4, "20", "1020", "255"}}},
    {"three lines share by their values, the last one taking the cents",
     {{"100", "0", 1, "0", "142.86", "142.86"},
      {"200", "0", 1, "0", "285.71", "285.71"},
      {"400", "0", 1, "0", "571.43", "571.43"}}},
    {"a line's own charges are not part of its share",
     {{"150", "0", 1, "50", "300", "300"}, {"300", "0", 2, "0", "750", "375"}}},
    {"a line recorded below its own charges weighs nothing",
     {{"0", "0", 1, "50", "50", "50"}, {"300", "0", 1, "0", "1000", "1000"}}},
    {"without a cost the sheet shares by HT",
     {{"0", "1", 1, "0", "250", "250"}, {"0", "3", 1, "0", "750", "750"}}},
    {"without any value the sheet shares by quantity",
     {{"0", "0", 1, "0", "250", "250"}, {"0", "0", 1, "0", "250", "250"}, {"0", "0", 2, "0", "500", "250"}}},
};

} // namespace

TEST_F(StockDbTest, ProductionOutputLinesShareTheirSheetsConsumption)
{
    addArticle(2, QStringLiteral("PF"), 4, 1);
    std::vector<std::vector<int>> outputLines;
    int n = 0;
    for (const SheetCase& c : kSheets) {
        // Each sheet draws on a lot of its own. As these purchases are all at 100, the 10 units
        // consumed cost 1000 whether costed by lot or at the average, so both re-costings can
        // share the same expected values.
        const QString lot = QStringLiteral("L%1").arg(++n);
        purchase(d(1, 2), 10, m("100"), 1, 1, lot);
        std::vector<int> ids;
        int sheet = 0;
        for (const SheetOutputLine& l : c.lines) {
            EntryLine output;
            output.kind = 3;
            output.number = QStringLiteral("FP%1").arg(n);
            output.date = d(1, 3);
            output.article = 2;
            output.quantity = l.quantity;
            const int id = entry(output);
            // The header of the first output line becomes the sheet, and the UPDATE below puts
            // each line of the case on it. Without that step the lines would not be sure to share
            // one consumption.
            if (!sheet)
                sheet = int(db::selectValue(
                                tr(), QStringLiteral("SELECT ID_ENTETE FROM ENTREES WHERE ID_ENTREE = :ID"),
                                {{"ID", id}})
                                .toLongLong());
            db::executeSql(tr(),
                           QStringLiteral("UPDATE ENTREES SET ID_ENTETE = :H, COUT_DINARS = :C, HT = :HT, "
                                          "AUTRES_CHARGES = :CH WHERE ID_ENTREE = :ID"),
                           {{"H", sheet},
                            {"C", QVariant::fromValue(m(l.coutDinars))},
                            {"HT", QVariant::fromValue(m(l.ht))},
                            {"CH", QVariant::fromValue(m(l.charges))},
                            {"ID", id}});
            ids.push_back(id);
        }
        // The consumption of the sheet: 10 units of article 1 out of the lot bought for it. No
        // cost is given, so the 1000 to be shared has to come from the re-costing itself.
        SaleLine used;
        used.kind = 4;
        used.number = QStringLiteral("C%1").arg(n);
        used.date = d(1, 3);
        used.quantity = 10;
        used.refEntree = lot;
        const int consumption = sale(used);
        // ID_FP ties the header of the consumption to the production sheet. It holds the key of
        // the entry header found above, not the key of an output line.
        db::executeSql(tr(), QStringLiteral("UPDATE ENTETE_SORTIES SET ID_FP = :FP WHERE ID_ENT_SORT = :ID"),
                       {{"FP", sheet}, {"ID", headerOf(consumption)}});
        outputLines.push_back(ids);
    }

    // Both re-costings value the output the same way, and running one again keeps the shares.
    const std::pair<const char*, void (*)(db::Transaction&)> recostings[] = {
        {"entry reference", &recomputeEntryCosts}, {"average cost", &recomputeAverageCosts}};
    for (const auto& [mode, recost] : recostings) {
        // A re-costing overwrites the values that served as weights, so the next run shares by its
        // own result. The third case goes from 150 with charges of 50 to 300 with the same 50, and
        // 250 : 750 is still the ratio 100 : 300. Adding the charges to the weights would make the
        // shares drift from run to run. The average cost runs start from what the entry reference
        // runs left.
        for (int run = 1; run <= 2; ++run) {
            recost(tr());
            for (size_t i = 0; i < std::size(kSheets); ++i) {
                const SheetCase& c = kSheets[i];
                SCOPED_TRACE(testing::Message() << mode << ", run " << run << ": " << c.name);
                Money total;
                for (size_t j = 0; j < c.lines.size(); ++j) {
                    db::Query q(tr(),
                                QStringLiteral("SELECT COUT_DINARS, COUT_ACHAT, AUTRES_CHARGES FROM ENTREES "
                                               "WHERE ID_ENTREE = :ID"));
                    q.bind(QStringLiteral("ID"), outputLines[i][j]);
                    q.open();
                    ASSERT_TRUE(q.next());
                    EXPECT_EQ(q.value(0).value<Money>(), m(c.lines[j].expectedCoutDinars))
                        << "line " << j + 1;
                    EXPECT_EQ(q.value(1).value<Money>(), m(c.lines[j].expectedCoutAchat)) << "line " << j + 1;
                    // Without their own charges, the lines of a sheet must add up to exactly the
                    // 1000 consumed, so no cent is lost or created by rounding.
                    total += q.value(0).value<Money>() - q.value(2).value<Money>();
                }
                EXPECT_EQ(total, m("1000"));
            }
        }
    }
}

// ------------------------------------------------------------------ server-side checks

namespace {

// One call of a check with the exception it must raise, given by its name in the database. The
// call receives the transaction as a parameter, so the lambdas capture nothing.
struct CheckCase
{
    const char* name;
    std::function<void(db::Transaction&)> call;
    const char* exception; // nullptr: passes
};

} // namespace

TEST_F(StockDbTest, ServerChecksRaiseOnTheFirstNegativeBalance)
{
    // Article 1 holds 5 from the opening, 7 from the 5th of March and 1 after the delivery note of
    // the 12th. Article 2 is a service and gets no stock, so a check of 8 units on it passes just
    // because services are exempt.
    addArticle(2, QStringLiteral("SRV"), 1, 1);
    inventory(1, 1, d(1, 1), 5, m("100"));
    purchase(d(3, 5), 2, m("100"));                      // 7 from the 5th of March
    sell(d(3, 12), 6, QStringLiteral("00002"), 1, 1, 2); // delivery note: 1 left on the 12th

    // checkStock first gives back the old quantity: 5 + 2 = 7 covers a new 7 but not 8. The card
    // checks follow the balance past the date of the line: an exit of 1 on the 10th leaves 0 on
    // the 12th and passes, an exit of 2 leaves -1. Moving the purchase to the 20th, or the
    // delivery note to the 1st, leaves 5 - 6 = -1. A balance of exactly 0 is accepted.
    const CheckCase cases[] = {
        {"stock 5, old 2, new 7", [](db::Transaction& t) { checkStock(t, 1, 1, d(1, 10), 2, 7, {}); },
         nullptr},
        {"stock 5, old 2, new 8", [](db::Transaction& t) { checkStock(t, 1, 1, d(1, 10), 2, 8, {}); },
         "STOCK_INSUFISANT"},
        {"service never checked", [](db::Transaction& t) { checkStock(t, 2, 1, d(1, 10), 0, 8, {}); },
         nullptr},
        {"exit of 1 on the 10th", [](db::Transaction& t) { checkExitOnCard(t, d(3, 10), 1, 1, 1, {}); },
         nullptr},
        {"exit of 2 turns the 12th negative",
         [](db::Transaction& t) { checkExitOnCard(t, d(3, 10), 1, 1, 2, {}); }, "RUPTURE_STOCK"},
        {"purchase of 2 cut to 1",
         [](db::Transaction& t) { checkEntryLineChange(t, d(3, 5), d(3, 5), 1, 1, 2, 1, {}); }, nullptr},
        {"purchase of 2 cut to 0",
         [](db::Transaction& t) { checkEntryLineChange(t, d(3, 5), d(3, 5), 1, 1, 2, 0, {}); },
         "RUPTURE_STOCK"},
        {"purchase moved after the delivery note",
         [](db::Transaction& t) { checkEntryLineChange(t, d(3, 5), d(3, 20), 1, 1, 2, 2, {}); },
         "RUPTURE_STOCK"},
        {"delivery note of 6 raised to 7",
         [](db::Transaction& t) { checkExitLineChange(t, d(3, 12), d(3, 12), 1, 1, 6, 7, {}); }, nullptr},
        {"delivery note of 6 raised to 8",
         [](db::Transaction& t) { checkExitLineChange(t, d(3, 12), d(3, 12), 1, 1, 6, 8, {}); },
         "RUPTURE_STOCK"},
        {"delivery note moved before the purchase",
         [](db::Transaction& t) { checkExitLineChange(t, d(3, 12), d(3, 1), 1, 1, 6, 6, {}); },
         "RUPTURE_STOCK"},
    };
    // The cases run one after another on the same data, and each expects the stock set up above. A
    // case that wrote something would change the outcome of those after it.
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.exception) {
            EXPECT_NO_THROW(c.call(tr()));
            continue;
        }
        try {
            c.call(tr());
            ADD_FAILURE() << "no exception";
        } catch (const db::DatabaseError& e) {
            // The category and the name are both checked, so that another database error, such as
            // a failed statement, does not pass for the expected refusal.
            EXPECT_EQ(e.category(), db::ErrorCategory::UserException);
            EXPECT_EQ(e.exceptionName(), QString::fromLatin1(c.exception));
        }
    }
}

// The walk is not cut at the date of the latest exit document: an entry dated after it counts, and a
// year without any exit document yet can be checked at all.
TEST_F(StockDbTest, ServerChecksCountEntriesAfterTheLatestExitDocument)
{
    // At the first check no exit document exists yet, and 3 out of 5 must pass. After the sale of
    // 1 and the purchase of 10 the stock on the 6th of March is 5 - 1 + 10 = 14: 12 passes and 15
    // does not. Without the March purchase just 4 would be left, and the exit of 12 would be
    // refused.
    inventory(1, 1, d(1, 1), 5, m("100"));
    EXPECT_NO_THROW(checkExitOnCard(tr(), d(1, 10), 1, 1, 3, {}));
    sell(d(2, 1), 1, QStringLiteral("00001"));
    purchase(d(3, 5), 10, m("100"));
    EXPECT_NO_THROW(checkExitOnCard(tr(), d(3, 6), 1, 1, 12, {}));
    EXPECT_THROW(checkExitOnCard(tr(), d(3, 6), 1, 1, 15, {}), db::DatabaseError);
}

TEST_F(StockDbTest, RuptureNamesTheDateAndTheDocument)
{
    // The exit of 6 on the 10th is covered, leaving 7 - 6 = 1. The shortage appears on the 12th,
    // when the delivery note of 2 brings the balance to -1. The message must therefore name the
    // 12th and document 00042, where the balance breaks, and not the date of the exit being
    // checked.
    inventory(1, 1, d(1, 1), 7, m("100"));
    sell(d(3, 12), 2, QStringLiteral("00042"), 1, 1, 2);
    try {
        checkExitOnCard(tr(), d(3, 10), 1, 1, 6, {});
        FAIL() << "no exception";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.exceptionName(), QStringLiteral("RUPTURE_STOCK"));
        EXPECT_TRUE(e.exceptionMessage().contains(QStringLiteral("12/03/2026")))
            << e.exceptionMessage().toStdString();
        EXPECT_TRUE(e.exceptionMessage().contains(QStringLiteral("00042")))
            << e.exceptionMessage().toStdString();
    }
}

TEST_F(StockDbTest, ServerChecksByEntryReference)
{
    // Two lots of 10. An exit of 12 is refused when it names A1 but passes with an empty
    // reference, which draws on the 20 units of both. In the same way 11 is refused on A2 alone.
    purchase(d(1, 2), 10, m("50"), 1, 1, QStringLiteral("A1"));
    purchase(d(1, 2), 10, m("60"), 1, 1, QStringLiteral("A2"));
    EXPECT_THROW(checkExitOnCard(tr(), d(1, 3), 1, 1, 12, QStringLiteral("A1")), db::DatabaseError);
    EXPECT_NO_THROW(checkExitOnCard(tr(), d(1, 3), 1, 1, 12, QString()));
    EXPECT_THROW(checkStock(tr(), 1, 1, d(1, 3), 0, 11, QStringLiteral("A2")), db::DatabaseError);
}

// The running quantities (STOCK_CUMULS) always add up to what the movement view counts, pair by pair,
// and the count of lines without their header (LIGNES_SANS_ENTETE) is the number of such lines, whatever
// is written: lines changed in every column that counts, headers added after their lines or removed
// before them, transfer flags switched, lines without a date, a fold and a rebuild. The stock at a
// date of every pair (EN_STOCK, read from the running total late in the year and from the lines
// before it otherwise) stays the view's at every step.
TEST_F(MovementKindsTest, RunningQuantitiesFollowEveryWrite)
{
    // The writes below move lines to article 2, and the pairs compared by stockApart are taken
    // from the ARTICLES table.
    addArticle(2, QStringLiteral("A2"));
    // Pairs whose rows and the view's movements do not add up to the same quantity.
    const auto apart = [&] {
        // The stored rows and the view's movements are put in one list with opposite signs, so a
        // combination of article, depot and reference that agrees sums to 0. A combination present
        // on one side alone shows up as well, which an inner join would miss. View rows without a
        // date, an article or a depot are left out, so the stored rows must not contain them
        // either.
        db::Query q(
            tr(), QStringLiteral(
                      "SELECT A, D, R, SUM(Q) FROM ("
                      " SELECT ID_ARTICLE AS A, ID_MAGAZIN AS D, REF_ENTREE AS R, QTE AS Q FROM STOCK_CUMULS"
                      " UNION ALL SELECT ID_ARTICLE, ID_MAGAZIN, REF_ENTREE, -(QTE_INI + QTE_ENT - QTE_SRT)"
                      " FROM VIEW_MOUVEMENTS WHERE DATE_OPER IS NOT NULL AND ID_ARTICLE IS NOT NULL"
                      " AND ID_MAGAZIN IS NOT NULL) GROUP BY A, D, R HAVING SUM(Q) <> 0"));
        q.open();
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1/%2/%3: %4")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString());
        // An empty text means agreement. Otherwise it names each pair with its difference, which
        // the failed comparison then prints.
        return out.join(QStringLiteral("; ")).toStdString();
    };
    // Pairs whose count of lines without their header is not the number of those lines.
    const auto miscounted = [&] {
        // Same method: the stored counts are added and 1 is taken off for each sales or entry line
        // whose header does not exist. Purchase credit notes, kind 4, need no header and are
        // skipped; the COALESCE keeps entries without a kind in the count. A negative result means
        // that the table counts too few lines, a positive one too many.
        db::Query q(
            tr(), QStringLiteral("SELECT A, D, SUM(N) FROM ("
                                 " SELECT ID_ARTICLE AS A, ID_MAGAZIN AS D, N FROM LIGNES_SANS_ENTETE"
                                 " UNION ALL SELECT S.ID_ARTICLE, S.ID_MAGAZIN, -1 FROM SORTIES S"
                                 " WHERE S.ID_ARTICLE IS NOT NULL AND S.ID_MAGAZIN IS NOT NULL AND NOT EXISTS"
                                 " (SELECT 1 FROM ENTETE_SORTIES H WHERE H.ID_ENT_SORT = S.ID_ENTETE)"
                                 " UNION ALL SELECT E.ID_ARTICLE, E.ID_MAGAZIN, -1 FROM ENTREES E"
                                 " WHERE E.ID_ARTICLE IS NOT NULL AND E.ID_MAGAZIN IS NOT NULL"
                                 " AND COALESCE(E.NATURE_ENTREE, 0) <> 4 AND NOT EXISTS"
                                 " (SELECT 1 FROM ENTETE_ENTREES H WHERE H.ID_ENT_ENT = E.ID_ENTETE))"
                                 " GROUP BY A, D HAVING SUM(N) <> 0"));
        q.open();
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1/%2: %3")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return out.join(QStringLiteral("; ")).toStdString();
    };
    // Pairs and dates where EN_STOCK is not what the view adds up.
    const auto stockApart = [&] {
        QStringList out;
        // Each article is crossed with each depot and nine dates, so pairs without movements are
        // asked too and must give 0, not null. The 9th and 10th of August fall on either side of
        // the late sale. IS DISTINCT FROM also reports a null stock, which a plain <> would let
        // through.
        db::Query q(
            tr(),
            QStringLiteral(
                "SELECT A, M, DT, P, H FROM (SELECT A.ID_ART AS A, M.ID_MAG AS M, X.DT,"
                " (SELECT S.STOCK FROM EN_STOCK(A.ID_ART, M.ID_MAG, X.DT) S) AS P,"
                " (SELECT COALESCE(SUM(V.QTE_INI + V.QTE_ENT - V.QTE_SRT), 0) FROM VIEW_MOUVEMENTS V"
                "   WHERE V.ID_ARTICLE = A.ID_ART AND V.ID_MAGAZIN = M.ID_MAG AND V.DATE_OPER <= X.DT) AS H"
                " FROM ARTICLES A CROSS JOIN MAGAZINS M CROSS JOIN (SELECT DATE '2025-12-31' AS DT"
                " FROM RDB$DATABASE UNION ALL SELECT DATE '2026-01-31' FROM RDB$DATABASE"
                " UNION ALL SELECT DATE '2026-02-02' FROM RDB$DATABASE UNION ALL SELECT DATE '2026-06-30'"
                " FROM RDB$DATABASE UNION ALL SELECT DATE '2026-07-01' FROM RDB$DATABASE"
                " UNION ALL SELECT DATE '2026-08-09' FROM RDB$DATABASE UNION ALL SELECT DATE '2026-08-10'"
                " FROM RDB$DATABASE UNION ALL SELECT DATE '2026-12-31' FROM RDB$DATABASE"
                " UNION ALL SELECT DATE '2027-01-15' FROM RDB$DATABASE) X) WHERE P IS DISTINCT FROM H"));
        q.open();
        while (q.next())
            out << QStringLiteral("%1/%2 on %3: %4 instead of %5")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString(), q.value(4).toString());
        return out.join(QStringLiteral("; ")).toStdString();
    };
    const auto value = [&](const QString& sql) { return db::selectValue(tr(), sql); };
    // A movement late in the year, after the day some stock is asked at.
    sell(d(8, 10), 1, QStringLiteral("00013"), 1, 1, 1);
    // This line goes through most of the writes below. From here to the end of the test the name
    // sale is the key of the line and hides the helper of the same name.
    const int sale = sell(d(2, 1), 4, QStringLiteral("00010"));
    const int saleHeader = headerOf(sale);
    // The values fill the fields of the struct in their declaration order: 6 units of article 1
    // from depot 1 to depot 2, left and arrived. Reordering the fields would silently change what
    // is posted here.
    const int transferLine = transfer({QStringLiteral("3"), d(2, 2), 1, 1, 2, 6, m("110"), 1, 1, {}});
    const QVariant transferHeader =
        value(QStringLiteral("SELECT ID_ENTETE FROM LIGNES_TRANSFERT WHERE ID_LIGNE = %1").arg(transferLine));
    const int entryLine = purchase(d(2, 3), 9, m("100"));
    const QVariant entryHeader =
        value(QStringLiteral("SELECT ID_ENTETE FROM ENTREES WHERE ID_ENTREE = %1").arg(entryLine));
    // A purchase credit note of 2 units, filled by position too. It is the line later switched to
    // not stocked, to see its quantity leave the running total.
    const int credit = entry({4, QStringLiteral("AV2"), d(2, 4), 1, 1, 2, m("100"), 1, {}, 0});
    // Opening stock of article 2 under its own reference. The sale is moved to the same article
    // and, for a while, to the same reference, so one depot ends up with rows of several
    // references.
    const int opening = inventory(2, 1, d(1, 1), 30, m("50"), QStringLiteral("LOT1"));

    // One step of the scenario. A step can hold two statements when the sums cannot agree between
    // them, as when rows are deleted and then rebuilt.
    struct Write
    {
        const char* what;
        QString sql;
        QString then = {}; // a second statement, before the sums are compared
    };
    // The steps build on one another and nothing is undone in between, so their order matters. The
    // sales header is deleted, stored again and given key 888888, which leaves the sale without a
    // header until the line is deleted. The step on STOCKER = 0 touches two lines, the fixture's
    // entry of 50 and the credit note switched off just before. A new step must leave the data in
    // the state the following ones expect.
    const Write writes[] = {
        {"as written", {}, {}},
        {"a sale's quantity",
         QStringLiteral("UPDATE SORTIES SET QUANTITE = 2.5 WHERE ID_SORTIE = %1").arg(sale)},
        {"a sale's article",
         QStringLiteral("UPDATE SORTIES SET ID_ARTICLE = 2 WHERE ID_SORTIE = %1").arg(sale)},
        {"a sale's depot",
         QStringLiteral("UPDATE SORTIES SET ID_MAGAZIN = 2 WHERE ID_SORTIE = %1").arg(sale)},
        {"a sale's reference",
         QStringLiteral("UPDATE SORTIES SET REF_ENTREE = 'LOT1' WHERE ID_SORTIE = %1").arg(sale)},
        {"a sale turned credit note",
         QStringLiteral("UPDATE SORTIES SET NATURE_SORTIE = 5 WHERE ID_SORTIE = %1").arg(sale)},
        {"a sale kept in stock",
         QStringLiteral("UPDATE SORTIES SET DESTOCKER = 0 WHERE ID_SORTIE = %1").arg(sale)},
        {"a sale taking stock again",
         QStringLiteral("UPDATE SORTIES SET DESTOCKER = 1 WHERE ID_SORTIE = %1").arg(sale)},
        {"a sale without a date",
         QStringLiteral("UPDATE SORTIES SET DATE_PIECE = NULL WHERE ID_SORTIE = %1").arg(sale)},
        {"a sale dated again",
         QStringLiteral("UPDATE SORTIES SET DATE_PIECE = '2026-02-05' WHERE ID_SORTIE = %1").arg(sale)},
        {"a sale's cost alone",
         QStringLiteral("UPDATE SORTIES SET CR_U = 77 WHERE ID_SORTIE = %1").arg(sale)},
        {"a sales header removed before its lines",
         QStringLiteral("DELETE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = %1").arg(saleHeader)},
        {"a header stored after its lines",
         QStringLiteral(
             "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_MAGAZIN) "
             "VALUES (%1, 1, '00011', '2026-02-01', 1)")
             .arg(saleHeader)},
        {"the header given another key",
         QStringLiteral("UPDATE ENTETE_SORTIES SET ID_ENT_SORT = 888888 WHERE ID_ENT_SORT = %1")
             .arg(saleHeader)},
        {"the orphan line's header appears",
         QStringLiteral(
             "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_MAGAZIN) "
             "VALUES (999999, 1, '00012', '2026-01-19', 1)")},
        {"a sale line removed", QStringLiteral("DELETE FROM SORTIES WHERE ID_SORTIE = %1").arg(sale)},
        {"a transfer not left any more",
         QStringLiteral("UPDATE ENTETE_TRANSFERT SET SORTIE_STOCK = 0 WHERE ID_ENTETE = %1")
             .arg(transferHeader.toString())},
        {"a transfer not arrived",
         QStringLiteral("UPDATE ENTETE_TRANSFERT SET ENTREE_STOCK = 0, SORTIE_STOCK = 1 "
                        "WHERE ID_ENTETE = %1")
             .arg(transferHeader.toString())},
        {"a transfer line's depots and quantity",
         QStringLiteral("UPDATE LIGNES_TRANSFERT SET ID_MAGAZIN_1 = 2, ID_MAGAZIN_2 = 1, QUANTITE = 1.25 "
                        "WHERE ID_LIGNE = %1")
             .arg(transferLine)},
        {"a transfer header removed",
         QStringLiteral("DELETE FROM ENTETE_TRANSFERT WHERE ID_ENTETE = %1").arg(transferHeader.toString())},
        {"a transfer line removed without its header",
         QStringLiteral("DELETE FROM LIGNES_TRANSFERT WHERE ID_LIGNE = %1").arg(transferLine)},
        {"an entry's quantity and kind",
         QStringLiteral("UPDATE ENTREES SET QUANTITE = 11, NATURE_ENTREE = 3 WHERE ID_ENTREE = %1")
             .arg(entryLine)},
        {"an entry header removed: its credit note still counts",
         QStringLiteral("DELETE FROM ENTETE_ENTREES WHERE ID_ENT_ENT = %1").arg(entryHeader.toString())},
        {"the entry without its header turned credit note, which needs none",
         QStringLiteral("UPDATE ENTREES SET NATURE_ENTREE = 4 WHERE ID_ENTREE = %1").arg(entryLine)},
        {"and back",
         QStringLiteral("UPDATE ENTREES SET NATURE_ENTREE = 3 WHERE ID_ENTREE = %1").arg(entryLine)},
        {"the entry moved to another depot",
         QStringLiteral("UPDATE ENTREES SET ID_MAGAZIN = 2 WHERE ID_ENTREE = %1").arg(entryLine)},
        {"an entry header stored after its lines",
         QStringLiteral(
             "INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, DATE_FACT, ID_MAGAZIN) "
             "VALUES (%1, 3, 'F9', '2026-02-03', 1)")
             .arg(entryHeader.toString())},
        {"a credit note not stocked",
         QStringLiteral("UPDATE ENTREES SET STOCKER = 0 WHERE ID_ENTREE = %1").arg(credit)},
        {"the not-stocked entry stocked", QStringLiteral("UPDATE ENTREES SET STOCKER = 1 WHERE STOCKER = 0")},
        {"an opening line's quantity",
         QStringLiteral("UPDATE INVENTAIRE SET QUANTITE = 0 WHERE ID_INVENTAIRE = %1").arg(opening)},
        {"an opening line back",
         QStringLiteral("UPDATE INVENTAIRE SET QUANTITE = 12 WHERE ID_INVENTAIRE = %1").arg(opening)},
        {"an opening line removed",
         QStringLiteral("DELETE FROM INVENTAIRE WHERE ID_INVENTAIRE = %1").arg(opening)},
        {"a fold", QStringLiteral("EXECUTE PROCEDURE STOCK_CUMULS_TASSER(1, 1)")},
        {"a rebuild changes nothing where the rows agree",
         QStringLiteral("EXECUTE PROCEDURE STOCK_CUMULS_RECALCUL")},
        {"rows lost (a load with the triggers off) come back by a rebuild",
         QStringLiteral("DELETE FROM STOCK_CUMULS WHERE ID_MAGAZIN = 1"),
         QStringLiteral("EXECUTE PROCEDURE STOCK_CUMULS_RECALCUL")},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.what);
        // The first step has no statement: it checks that the posts of the fixture and of this
        // test already agree, so that a later difference can be put down to the step named in the
        // trace.
        if (!w.sql.isEmpty())
            db::executeSql(tr(), w.sql);
        if (!w.then.isEmpty())
            db::executeSql(tr(), w.then);
        // The three comparisons run after each step. They watch different things: the stored
        // quantities, the stored counts of lines without header, and the stock EN_STOCK works out
        // at a date.
        EXPECT_EQ(apart(), "");
        EXPECT_EQ(miscounted(), "");
        EXPECT_EQ(stockApart(), "");
    }
    // Folded, a pair keeps one row per entry reference.
    db::executeSql(tr(), QStringLiteral("EXECUTE PROCEDURE STOCK_CUMULS_TASSER(1, 2)"));
    // Article 1 has a single reference left in depot 1, so a single row is expected, whatever
    // number of writes went through it.
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM STOCK_CUMULS WHERE ID_ARTICLE = 1 AND ID_MAGAZIN = 1"))
            .toInt(),
        1);
    // The pair folded just above; the check accepts one row or none.
    EXPECT_LE(
        value(QStringLiteral("SELECT COUNT(*) FROM STOCK_CUMULS WHERE ID_ARTICLE = 1 AND ID_MAGAZIN = 2"))
            .toInt(),
        1);
    // Folding may merge rows but must not change what they add up to.
    EXPECT_EQ(apart(), "");
    // A line left without its header and its count lost (a load with the triggers off): the rebuild
    // counts it again from the lines.
    db::executeSql(tr(), QStringLiteral("DELETE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = 999999"));
    // Deleting header 999999 has just left the fixture's line of 7 units without a header again.
    // Emptying the table then drops its count without touching the line, as a load that bypasses
    // the triggers would.
    db::executeSql(tr(), QStringLiteral("DELETE FROM LIGNES_SANS_ENTETE"));
    // The -1 shows that the loss is really seen: one line of article 1 in depot 1 has no header
    // and no stored count. As no other pair is listed, this is the one line without a header that
    // is left, and the rebuild below has to find it from the lines themselves.
    EXPECT_EQ(miscounted(), "1/1: -1");
    db::executeSql(tr(), QStringLiteral("EXECUTE PROCEDURE STOCK_CUMULS_RECALCUL"));
    EXPECT_EQ(miscounted(), "");
}
