// Lot sales on the test company: three lots of cement (article 3) in depot 1 besides its opening
// stock without lot, L1 (10 bags) and L2 (4 bags) at one cost, L3 (5 bags, expired in January), and
// a sale of 6 bags of L1 on 1 May. The lot list, the lot guard a lot sale's lines and save ask, and
// the lot sale entry's logic (the sales entry on the lot list).
#include "core/testing/documents.h"
#include "sales/lots/lot_sales.h"
#include "sales/lots/lot_stock.h"
#include "sales/tests/sales_fixture.h"

#include <QDate>
#include <vector>

namespace vorta::sales::lots::test {

using sales::test::SalesTest;
using vorta::test::m;

namespace {

constexpr int kCement = 3;
constexpr int kDepot = 1;
const QDate kMarch(2026, 3, 1);

struct Lot
{
    const char* number;
    double quantity;
    const char* cost;
    const char* expiry; // empty: none
};
const Lot kLots[] = {
    {"L1", 10, "100.00", ""}, {"L2", 4, "100.00", "2026-12-31"}, {"L3", 5, "120.00", "2026-01-15"}};

} // namespace

class LotSalesTest : public SalesTest
{
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        lotGuard = std::make_unique<LotStockGuard>(dm->TR_VORTA);
        vorta::test::StockDocuments docs(dm->TR_VORTA);
        for (const Lot& l : kLots) {
            const int id =
                docs.inventory(kCement, kDepot, QDate(2026, 1, 1), l.quantity, m(l.cost), l.number);
            if (*l.expiry)
                exec("UPDATE INVENTAIRE SET DATE_PEREMPTION = :E WHERE ID_INVENTAIRE = :ID",
                     {{"E", QDate::fromString(l.expiry, Qt::ISODate)}, {"ID", id}});
        }
        vorta::test::SaleLine later;
        later.number = "00090";
        later.date = QDate(2026, 5, 1);
        later.article = kCement;
        later.depot = kDepot;
        later.quantity = 6;
        later.refEntree = "L1";
        docs.sale(later);
        dm->TR_VORTA.commitRetaining();
    }

    // The rows of the lot list for the depot and date, by lot number ("" for a service's row).
    struct ListedLot
    {
        int article = 0;
        QString lot;
        QDate expiry;
        Money cost;
        double stock = 0;
    };
    std::vector<ListedLot> listed(const QVariant& depot, const QDate& date, const QVariant& document = 0)
    {
        data::Dataset& list = lotList(*dm);
        openLotList(list, depot, date, document);
        std::vector<ListedLot> rows;
        for (list.first(); !list.eof(); list.next())
            rows.push_back({list.field("ID_ART").asInt(), list.field("NUM_LOT").asString(),
                            list.field("DATE_PEREMPTION").asDate(), list.field("COUT").asMoney(),
                            list.field("STOCK").asMoney().toDouble()});
        list.close();
        return rows;
    }
    const ListedLot* find(const std::vector<ListedLot>& rows, const QString& lot)
    {
        for (const ListedLot& r : rows)
            if (r.article == kCement && r.lot == lot)
                return &r;
        return nullptr;
    }

    std::unique_ptr<LotStockGuard> lotGuard;
};

// Each lot is a row of its own with its number, expiry date, cost and stock at the date, two lots at
// one cost included; services and articles kept out of stock follow without lot.
TEST_F(LotSalesTest, TheListShowsEveryLotOfTheDepotAtTheDate)
{
    struct Case
    {
        const char* name;
        QDate date;
        int depot;
        std::vector<std::pair<QString, double>> stocks; // lot, stock; absent lots listed nowhere
    };
    const Case cases[] = {
        {"before the later sale", kMarch, kDepot, {{"L1", 10}, {"L2", 4}, {"L3", 5}}},
        {"after it", QDate(2026, 6, 1), kDepot, {{"L1", 4}, {"L2", 4}, {"L3", 5}}},
        {"another depot", kMarch, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = listed(c.depot, c.date);
        for (const Lot& l : kLots) {
            const ListedLot* r = find(rows, l.number);
            auto stock = std::find_if(c.stocks.begin(), c.stocks.end(),
                                      [&](const auto& s) { return s.first == l.number; });
            if (stock == c.stocks.end()) {
                EXPECT_EQ(r, nullptr) << l.number;
                continue;
            }
            ASSERT_NE(r, nullptr) << l.number;
            EXPECT_DOUBLE_EQ(r->stock, stock->second) << l.number;
            EXPECT_EQ(r->cost, m(l.cost)) << l.number;
            EXPECT_EQ(r->expiry, *l.expiry ? QDate::fromString(l.expiry, Qt::ISODate) : QDate()) << l.number;
        }
        // The laying service (article 2) is offered without lot and without stock in every depot.
        const bool service = std::any_of(
            rows.begin(), rows.end(), [](const ListedLot& r) { return r.article == 2 && r.lot.isEmpty(); });
        EXPECT_TRUE(service);
    }
}

// A lot used up by the document's own lines stays in the list for that document.
TEST_F(LotSalesTest, ALotTheDocumentDrawsOnStaysListedWhenUsedUp)
{
    vorta::test::StockDocuments docs(dm->TR_VORTA);
    vorta::test::SaleLine line;
    line.number = "00091";
    line.date = kMarch;
    line.article = kCement;
    line.quantity = 4;
    line.refEntree = "L2";
    const int header = docs.headerOf(docs.sale(line));
    EXPECT_EQ(find(listed(kDepot, kMarch), "L2"), nullptr);
    const ListedLot* own = find(listed(kDepot, kMarch, header), "L2");
    ASSERT_NE(own, nullptr);
    EXPECT_DOUBLE_EQ(own->stock, 0);
}

// The lot check of a line: the lot's own stock at the document's date, every other line of the same
// lot on the document counted, and no later balance of the lot below zero.
TEST_F(LotSalesTest, ALineIsCheckedAgainstItsOwnLot)
{
    struct Case
    {
        const char* name;
        QDate date;
        const char* lot;
        double quantity;
        std::vector<std::pair<const char*, double>> otherLines; // on the same document, uncommitted
        bool accepted;
        bool laterBalanceMessage; // refused because a later balance turns negative
    };
    const QDate june(2026, 6, 1);
    const Case cases[] = {
        {"a lot whole", kMarch, "L2", 4, {}, true, false},
        {"two lots at one cost stay apart", kMarch, "L2", 5, {}, false, false},
        {"a line split across two lots", kMarch, "L2", 4, {{"L1", 4}}, true, false},
        {"the second part short", kMarch, "L2", 5, {{"L1", 4}}, false, false},
        {"back-dated within the later sale", kMarch, "L1", 4, {}, true, false},
        {"back-dated past the later sale", kMarch, "L1", 5, {}, false, true},
        {"after the later sale", june, "L1", 4, {}, true, false},
        {"after the later sale, short", june, "L1", 5, {}, false, false},
        {"two other lines of the lot", kMarch, "L3", 2, {{"L3", 2}, {"L3", 1}}, true, false},
        {"every other line of the lot counted", kMarch, "L3", 3, {{"L3", 2}, {"L3", 1}}, false, false},
        {"an expired lot is still sold", kMarch, "L3", 5, {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::Savepoint point(dm->TR_VORTA, "LOT_CASE");
        vorta::test::StockDocuments docs(dm->TR_VORTA);
        int header = 0;
        for (const auto& [lot, quantity] : c.otherLines) {
            vorta::test::SaleLine other;
            other.number = "00092";
            other.date = c.date;
            other.article = kCement;
            other.quantity = quantity;
            other.refEntree = lot;
            if (header == 0)
                header = docs.headerOf(docs.sale(other));
            else
                docs.saleLineOn(header, other);
        }
        const std::optional<QString> refusal =
            lotGuard->check(kCement, kDepot, c.date, c.quantity, std::nullopt, c.lot);
        EXPECT_EQ(!refusal.has_value(), c.accepted);
        if (refusal) {
            EXPECT_EQ(refusal->contains("Vous allez perturber le stock"), c.laterBalanceMessage)
                << refusal->toStdString();
        }
        point.rollback();
    }
}

// A back-dated line that would leave a later balance of its lot below zero is refused with the lot
// sales' wording, which names the date and the document and not the shortfall.
TEST_F(LotSalesTest, TheLaterBalanceRefusalEndsWithSeraNegatif)
{
    const std::optional<QString> refusal = lotGuard->check(kCement, kDepot, kMarch, 5, std::nullopt, "L1");
    ASSERT_TRUE(refusal.has_value());
    EXPECT_TRUE(refusal->startsWith("Vous allez perturber le stock apèrs cette opération\nStock le : "))
        << refusal->toStdString();
    EXPECT_TRUE(refusal->endsWith(" sera négatif")) << refusal->toStdString();
}

// A stored line changed: its stored quantity is given back to its lot before the new one is taken.
TEST_F(LotSalesTest, AStoredLineGivesItsQuantityBackToItsLot)
{
    vorta::test::StockDocuments docs(dm->TR_VORTA);
    vorta::test::SaleLine line;
    line.number = "00093";
    line.date = kMarch;
    line.article = kCement;
    line.quantity = 3;
    line.refEntree = "L2";
    const int stored = docs.sale(line);
    for (const auto& [quantity, accepted] : std::vector<std::pair<double, bool>>{{4, true}, {5, false}}) {
        SCOPED_TRACE(quantity);
        EXPECT_EQ(!lotGuard->check(kCement, kDepot, kMarch, quantity, stored, "L2").has_value(), accepted);
    }
}

} // namespace vorta::sales::lots::test
