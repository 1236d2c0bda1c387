// The stock lists and the anomaly list read the document lines themselves, table by table or in one
// ordered pass, rather than through the movement view: whatever their reading plan, their sums must be
// the view's sums up to the date, and the lists' cost the depot card's average.
#include "core/stock/stock_procedures.h"
#include "stock_fixture.h"

#include <QDate>
#include <gtest/gtest.h>
#include <map>
#include <utility>

using namespace vorta;
using namespace vorta::stock;
using namespace vorta::stock::test;

namespace {

struct Sums
{
    double stIni = 0, stEnt = 0, stSrt = 0;
    Money valIni, valEnt, valSrt;
};

using Key = std::pair<int, int>; // article, depot

void expectSameSums(const Sums& got, const Sums& expected)
{
    EXPECT_DOUBLE_EQ(got.stIni, expected.stIni);
    EXPECT_DOUBLE_EQ(got.stEnt, expected.stEnt);
    EXPECT_DOUBLE_EQ(got.stSrt, expected.stSrt);
    EXPECT_EQ(got.valIni, expected.valIni);
    EXPECT_EQ(got.valEnt, expected.valEnt);
    EXPECT_EQ(got.valSrt, expected.valSrt);
}

template <typename Row> Sums sumsOf(const Row& r)
{
    return {r.stIni, r.stEnt, r.stSrt, r.valIni, r.valEnt, r.valSrt};
}

// Two articles in two depots moved by every kind of line, with the lines that must not count: a line
// whose header is gone, an entry not stocked, an exit that does not take goods out, lines without a
// kind, transfers whose header has not left or not arrived; and an opening line dated in March.
class ListSumsTest : public StockDbTest
{
protected:
    void SetUp() override
    {
        StockDbTest::SetUp();
        addArticle(2, QStringLiteral("B2"));
        inventory(1, 1, d(1, 1), 10, m("100"));
        inventory(1, 2, d(1, 1), 0, m("100"));
        inventory(2, 2, d(1, 1), 6, m("50"));
        inventory(2, 1, d(3, 1), 4, m("70"));
        purchase(d(1, 5), 20, m("120.35"));
        purchase(d(1, 6), 5, m("80"), 2, 1);
        EntryLine notStocked;
        notStocked.date = d(1, 7);
        notStocked.quantity = 50;
        notStocked.cost = m("10");
        notStocked.stocker = 0;
        entry(notStocked);
        EntryLine credit;
        credit.kind = 4;
        credit.number = QStringLiteral("AV1");
        credit.date = d(1, 15);
        credit.quantity = 4;
        credit.cost = m("120.35");
        entry(credit);
        // A purchase credit note counts without its header, an other entry line does not.
        orphanEntry(4, d(1, 16), 1.5, m("99.99"));
        orphanEntry(2, d(1, 16), 100, m("1"));
        const int noKind = purchase(d(1, 17), 30, m("5"), 2, 2);
        db::executeSql(tr(), QStringLiteral("UPDATE ENTREES SET NATURE_ENTREE = NULL WHERE ID_ENTREE = :ID"),
                       {{"ID", noKind}});

        const int kinds[] = {1, 2, 3, 4, 5, 6, 7};
        int day = 10;
        for (int kind : kinds) {
            SaleLine s;
            s.kind = kind;
            s.number = QStringLiteral("%1").arg(day, 5, 10, QLatin1Char('0'));
            s.date = d(1, day++);
            s.quantity = 1.25;
            s.crU = m("101.17");
            sale(s);
            s.article = 2;
            s.depot = 2;
            s.quantity = 0.5;
            sale(s);
        }
        SaleLine other;
        other.kind = 10;
        other.number = QStringLiteral("00030");
        other.date = d(1, 20);
        other.quantity = -2;
        other.crU = m("60");
        sale(other);
        other.number = QStringLiteral("00033");
        other.quantity = 3;
        other.date = d(1, 21);
        sale(other);
        other.number = QStringLiteral("00034");
        other.cession = 1;
        other.date = d(1, 22);
        sale(other);
        SaleLine kept;
        kept.number = QStringLiteral("00031");
        kept.date = d(1, 23);
        kept.quantity = 100;
        kept.destocker = 0;
        sale(kept);
        SaleLine orphan;
        orphan.date = d(1, 24);
        orphan.quantity = 7;
        saleLineOn(999999, orphan);
        SaleLine unknown;
        unknown.number = QStringLiteral("00032");
        unknown.date = d(1, 25);
        unknown.quantity = 9;
        const int noExitKind = sale(unknown);
        db::executeSql(tr(), QStringLiteral("UPDATE SORTIES SET NATURE_SORTIE = NULL WHERE ID_SORTIE = :ID"),
                       {{"ID", noExitKind}});

        TransferLine t;
        t.number = QStringLiteral("1");
        t.date = d(2, 1);
        t.quantity = 5;
        t.pamp = m("110.11");
        transfer(t);
        t.number = QStringLiteral("2");
        t.date = d(2, 2);
        t.quantity = 3;
        t.sortieStock = 0;
        transfer(t);
        t.number = QStringLiteral("3");
        t.date = d(2, 3);
        t.article = 2;
        t.from = 2;
        t.to = 1;
        t.quantity = 2;
        t.sortieStock = 1;
        t.entreeStock = 0;
        transfer(t);
    }

    void orphanEntry(int kind, const QDate& date, double quantity, const Money& cost)
    {
        db::executeSql(
            tr(),
            QStringLiteral("INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, DATE_ENTREE, "
                           "ID_ARTICLE, ID_MAGAZIN, QUANTITE, COUT_ACHAT, STOCKER) VALUES "
                           "(GEN_ID(ENTREES_ID_ENTREE_GEN, 1), 999999, :K, :D, 1, 1, :Q, :C, 1)"),
            {{"K", kind}, {"D", date}, {"Q", quantity}, {"C", QVariant::fromValue(cost)}});
    }

    // What the movement view holds up to D, per article and depot.
    std::map<Key, Sums> viewSums(const QDate& date)
    {
        db::Query q(tr(), QStringLiteral("SELECT ID_ARTICLE, ID_MAGAZIN, SUM(QTE_INI), SUM(QTE_ENT), "
                                         "SUM(QTE_SRT), SUM(VAL_INI), SUM(VAL_ENT), SUM(VAL_SRT) "
                                         "FROM VIEW_MOUVEMENTS WHERE DATE_OPER <= :D "
                                         "GROUP BY ID_ARTICLE, ID_MAGAZIN"));
        q.bind(QStringLiteral("D"), date);
        q.open();
        std::map<Key, Sums> out;
        while (q.next()) {
            Sums& s = out[{q.value(0).toInt(), q.value(1).toInt()}];
            s.stIni = q.value(2).toDouble();
            s.stEnt = q.value(3).toDouble();
            s.stSrt = q.value(4).toDouble();
            s.valIni = q.value(5).value<Money>();
            s.valEnt = q.value(6).value<Money>();
            s.valSrt = q.value(7).value<Money>();
        }
        q.close();
        return out;
    }
};

// Before the year, on the opening day, among the exits, on the day of the line-less credit note, after
// the exits, among the transfers, before the March opening line, at the end of the year.
const QDate kDates[] = {
    QDate(2025, 12, 31), d(1, 1), d(1, 12), d(1, 16), d(1, 31), d(2, 2), d(2, 28), d(12, 31)};

} // namespace

TEST_F(ListSumsTest, ListsAddUpTheMovementViewAndCostAtTheDepotAverage)
{
    for (const QDate& date : kDates) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        const std::map<Key, Sums> expected = viewSums(date);

        std::map<Key, Sums> anomalies;
        for (const StockAnomalyRow& r : stockAnomalies(tr(), date)) {
            ASSERT_TRUE(r.article && r.depot);
            EXPECT_DOUBLE_EQ(r.stock, r.stIni + r.stEnt - r.stSrt);
            EXPECT_EQ(r.valeur, r.valIni + r.valEnt - r.valSrt);
            anomalies[{*r.article, *r.depot}] = sumsOf(r);
        }
        ASSERT_EQ(anomalies.size(), expected.size());

        std::map<Key, StockListRow> all;
        for (const StockListRow& r : inventories(tr(), date))
            all[{*r.article, *r.depot}] = r;
        ASSERT_EQ(all.size(), expected.size());

        std::map<Key, StockListRow> byDepot;
        for (int depot : {1, 2}) {
            for (const StockListRow& r : depotInventory(tr(), depot, date))
                byDepot[{*r.article, depot}] = r;
        }
        ASSERT_EQ(byDepot.size(), expected.size());

        for (const auto& [key, sums] : expected) {
            SCOPED_TRACE(testing::Message() << "article " << key.first << " depot " << key.second);
            ASSERT_TRUE(anomalies.count(key) && all.count(key) && byDepot.count(key));
            expectSameSums(anomalies[key], sums);
            expectSameSums(sumsOf(all[key]), sums);
            expectSameSums(sumsOf(byDepot[key]), sums);
            EXPECT_DOUBLE_EQ(all[key].stock, stockAt(tr(), key.first, key.second, date));
            const Money average = depotAverageCost(tr(), key.first, key.second, date).value_or(Money());
            EXPECT_EQ(all[key].cout, average);
            EXPECT_EQ(byDepot[key].cout, average);
        }
    }
}

// Each table draws its keys from its own generator, so an exit line and a transfer line can share a key
// and a date. The card and the lists then take the exit line first: the sale empties the stock and the
// transfer leaving from a stock of 0 drops the average to 0.
TEST_F(StockDbTest, LinesSharingAKeyKeepOneOrderOnTheCardAndInTheLists)
{
    inventory(1, 1, d(1, 1), 5, m("100"));
    const int saleLine = sell(d(1, 2), 5);
    TransferLine t;
    t.number = QStringLiteral("1");
    t.date = d(1, 2);
    t.quantity = 1;
    t.pamp = m("100");
    const int transferLine = transfer(t);
    db::executeSql(tr(), QStringLiteral("UPDATE LIGNES_TRANSFERT SET ID_LIGNE = :S WHERE ID_LIGNE = :T"),
                   {{"S", saleLine}, {"T", transferLine}});

    const std::vector<CardRow> card = depotStockCard(tr(), d(1, 31), 1, 1);
    ASSERT_EQ(card.size(), 3u);
    EXPECT_DOUBLE_EQ(card[1].stock, 0);
    EXPECT_EQ(card[1].averageCost, m("100"));
    EXPECT_DOUBLE_EQ(card[2].stock, -1);
    EXPECT_EQ(card[2].averageCost, Money());
    EXPECT_EQ(depotAverageCost(tr(), 1, 1, d(1, 31)), Money());
    const std::vector<StockListRow> list = depotInventory(tr(), 1, d(1, 31));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].cout, Money());
    EXPECT_DOUBLE_EQ(list[0].stock, -1);
}
