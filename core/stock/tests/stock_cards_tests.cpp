// Stock cards, the weighted average cost and the re-costing, on real company databases.
#include "core/stock/stock_procedures.h"
#include "stock_fixture.h"

#include <gtest/gtest.h>
#include <vector>

using namespace vorta;
using namespace vorta::stock;
using namespace vorta::stock::test;

namespace {

// One movement of article 1 in depot 1, on the given day of January.
struct Step
{
    // The kinds split by fixture call in apply(): the opening inventory, purchases, sale lines
    // told apart by their kind number, transfers between depots 1 and 2, and an entry line of kind
    // 4 for the supplier credit.
    enum Kind {
        Inventory,
        Purchase,
        Sale,
        CustomerReturn,
        TransferIn,
        TransferOut,
        SupplierCredit,
        OtherExit,
        CessionInvoice
    };
    // Selects which of the fields below count. Quantity is positive for entries and exits alike,
    // as the kind gives the direction; a negative one reverses it, as in the other exit of -3.
    Kind kind;
    int day;
    double quantity;
    // Null where the movement brings no cost of its own, as for a sale; apply() then passes a zero
    // Money, and the expected rows show the exit valued at the running average instead.
    const char*
        cost; // inventory, purchase and credit-note cost, CR_U of a return or other exit, PAMP of a transfer
};

// The running figures after one row of the card, not those of the movement itself. Money is kept
// as text so that m() builds the exact decimal amount.
struct Expected
{
    double stock;
    const char* average;
    const char* stockValue;
};

// Steps are entered in the order given, while rows follow the card. The two can differ: in the
// same-day case the sale is entered before the purchase but comes after it on the card.
struct AverageCase
{
    const char* name;
    std::vector<Step> steps;
    std::vector<Expected> rows; // the depot card, in its order
};

// An entry gives (stock value + quantity x cost) / new stock, even below zero: -5 at 115 is -575,
// and 4 at 90 adds 360, so -215 / -1 = 215. The stock value is the stock times the average already
// rounded to 2 decimals: 1180 / 13 gives 90.77, and 13 x 90.77 gives 1180.01, not 1180.
const AverageCase kAverages[] = {
    {"entries re-average, exits keep the average, a negative stock is averaged with the next entry",
     {{Step::Inventory, 1, 10, "100"},
      {Step::Purchase, 2, 10, "130"},
      {Step::Sale, 3, 5, nullptr},
      {Step::Sale, 4, 20, nullptr},
      {Step::Purchase, 5, 4, "90"},
      {Step::Sale, 6, 1, nullptr}},
     {{10, "100", "1000"},
      {20, "115", "2300"},
      {15, "115", "1725"},
      {-5, "115", "-575"},
      {-1, "215", "-215"},
      {-2, "215", "-430"}}},
    {"an exit from a stock of exactly 0 drops the average to 0",
     {{Step::Inventory, 1, 5, "100"}, {Step::Sale, 2, 5, nullptr}, {Step::Sale, 3, 1, nullptr}},
     {{5, "100", "500"}, {0, "100", "0"}, {-1, "0", "0"}}},
    {"after stock used up exactly, the next entry sets its own cost",
     {{Step::Inventory, 1, 5, "100"}, {Step::Sale, 2, 5, nullptr}, {Step::Purchase, 3, 3, "80"}},
     {{5, "100", "500"}, {0, "100", "0"}, {3, "80", "240"}}},
    {"stock -2 at 100 then 5 at 130 gives 150",
     {{Step::Inventory, 1, 3, "100"}, {Step::Sale, 2, 5, nullptr}, {Step::Purchase, 3, 5, "130"}},
     {{3, "100", "300"}, {-2, "100", "-200"}, {3, "150", "450"}}},
    {"a customer return comes back at the cost it left with",
     {{Step::Inventory, 1, 8, "100"}, {Step::CustomerReturn, 2, 2, "80"}},
     {{8, "100", "800"}, {10, "96", "960"}}},
    {"a transfer in is averaged at the cost it carries",
     {{Step::Inventory, 1, 5, "100"}, {Step::TransferIn, 2, 5, "120"}},
     {{5, "100", "500"}, {10, "110", "1100"}}},
    {"a transfer out leaves the average alone",
     {{Step::Inventory, 1, 10, "120"}, {Step::TransferOut, 2, 5, "999"}},
     {{10, "120", "1200"}, {5, "120", "600"}}},
    {"a purchase and a sale of the same day: the purchase is averaged first whatever the keys",
     {{Step::Inventory, 1, 10, "100"}, {Step::Sale, 2, 5, nullptr}, {Step::Purchase, 2, 10, "130"}},
     {{10, "100", "1000"}, {20, "115", "2300"}, {15, "115", "1725"}}},
    {"a purchase credit note is an exit at the average",
     {{Step::Inventory, 1, 10, "100"}, {Step::Purchase, 2, 10, "130"}, {Step::SupplierCredit, 3, 5, "130"}},
     {{10, "100", "1000"}, {20, "115", "2300"}, {15, "115", "1725"}}},
    {"an other exit of -3 is an entry at its own cost on the depot card",
     {{Step::Inventory, 1, 10, "100"}, {Step::OtherExit, 2, -3, "60"}},
     {{10, "100", "1000"}, {13, "90.77", "1180.01"}}},
    {"a cession invoice goes out on the card as in the stock",
     {{Step::Inventory, 1, 10, "100"}, {Step::CessionInvoice, 2, 4, nullptr}},
     {{10, "100", "1000"}, {6, "100", "600"}}},
};

// Runs one AverageCase per test: apply() writes the steps to the database through the fixture's
// helpers, then the test body reads them back through the stock procedures.
class AverageCostTest : public StockDbTest, public ::testing::WithParamInterface<AverageCase>
{
protected:
    // Fills both a sale line and a transfer line up front, then the switch uses the one that fits
    // the kind. Inventory and purchase use neither and take date, quantity and cost directly.
    void apply(const Step& s)
    {
        const Money cost = s.cost ? m(s.cost) : Money();
        const QDate date = d(1, s.day);
        SaleLine sale;
        // Gives each step its own document number, padded to five digits: 00001, 00002 and so on.
        sale.number = QStringLiteral("%1").arg(++m_number, 5, 10, QLatin1Char('0'));
        sale.date = date;
        sale.quantity = s.quantity;
        sale.crU = cost;
        TransferLine t;
        t.number = sale.number;
        t.date = date;
        t.quantity = s.quantity;
        t.pamp = cost;
        switch (s.kind) {
        case Step::Inventory:
            inventory(1, 1, date, s.quantity, cost);
            break;
        case Step::Purchase:
            purchase(date, s.quantity, cost);
            break;
        case Step::Sale:
            // The local variable hides the fixture method of the same name, hence the explicit
            // this.
            this->sale(sale);
            break;
        case Step::CustomerReturn:
            sale.kind = 7;
            this->sale(sale);
            break;
        case Step::OtherExit:
            sale.kind = 10;
            this->sale(sale);
            break;
        case Step::CessionInvoice:
            sale.kind = 6;
            this->sale(sale);
            break;
        // Depot 1 is the one under test, so depot 2 is the source here and the destination below.
        // It has no opening stock, so a transfer in leaves it negative, which the all-depot check
        // of the test body then covers as well.
        case Step::TransferIn:
            t.from = 2;
            t.to = 1;
            transfer(t);
            break;
        case Step::TransferOut:
            t.from = 1;
            t.to = 2;
            transfer(t);
            break;
        case Step::SupplierCredit: {
            EntryLine e;
            // A credit note is stored as an entry line with a positive quantity; its kind alone
            // makes the card show it as an exit.
            e.kind = 4;
            e.number = sale.number;
            e.date = date;
            e.quantity = s.quantity;
            e.cost = cost;
            entry(e);
            break;
        }
        }
    }
    // GoogleTest builds a new fixture object for each test, so numbering restarts with each case.
    int m_number = 0;
};

} // namespace

// Checks the card row by row, then that the depot average, the stock at a date and both stock
// lists agree with its last row. A change to one of these calculations but not the others fails
// here.
TEST_P(AverageCostTest, DepotCardRunningFigures)
{
    const AverageCase& c = GetParam();
    for (const Step& s : c.steps)
        apply(s);
    // The last day of the year takes in all the steps, which fall in January.
    const std::vector<CardRow> card = depotStockCard(tr(), d(12, 31), 1, 1);
    // Stops the test on a length mismatch, since the loop indexes the expected rows by card
    // position.
    ASSERT_EQ(card.size(), c.rows.size());
    for (size_t i = 0; i < card.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(card[i].stock, c.rows[i].stock);
        EXPECT_EQ(card[i].averageCost, m(c.rows[i].average));
        EXPECT_EQ(card[i].valeurStock, m(c.rows[i].stockValue));
        // The exit quantity is empty on entry rows, so this runs for exits alone: 5 out at 115
        // must be valued 575.
        if (card[i].sortie) {
            EXPECT_EQ(card[i].valeurSortie.value_or(Money()),
                      (card[i].averageCost * *card[i].sortie).rounded(2));
        }
    }
    // The depot's average is the card's last figure, and the stock lists cost with it.
    const std::optional<Money> average = depotAverageCost(tr(), 1, 1, d(12, 31));
    // Must come before the dereferences below, as an article without movements in the depot has no
    // average.
    ASSERT_TRUE(average.has_value());
    EXPECT_EQ(*average, m(c.rows.back().average));
    EXPECT_DOUBLE_EQ(card.back().stock, stockAt(tr(), 1, 1, d(12, 31)));
    const std::vector<StockListRow> list = depotInventory(tr(), 1, d(12, 31));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].cout, *average);
    EXPECT_DOUBLE_EQ(list[0].stock, card.back().stock);
    // Also covers depot 2 in the transfer cases. The list shows a zero cost where the average is
    // empty, hence the fallback to Money().
    for (const StockListRow& row : inventories(tr(), d(12, 31))) {
        SCOPED_TRACE(*row.depot);
        EXPECT_EQ(row.cout, depotAverageCost(tr(), 1, *row.depot, d(12, 31)).value_or(Money()));
        EXPECT_DOUBLE_EQ(row.stock, stockAt(tr(), 1, *row.depot, d(12, 31)));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AverageCostTest, ::testing::ValuesIn(kAverages));

// Stock in depot 2 must not give depot 1 an average. The result is empty rather than zero, because
// zero is a real average, reached when an exit starts from a stock of exactly 0.
TEST_F(StockDbTest, AverageOfAnArticleNeverMovedIsEmpty)
{
    inventory(1, 2, d(1, 1), 5, m("100"));
    EXPECT_FALSE(depotAverageCost(tr(), 1, 1, d(12, 31)).has_value());
    EXPECT_TRUE(depotStockCard(tr(), d(12, 31), 1, 1).empty());
    EXPECT_EQ(depotAverageCost(tr(), 1, 2, d(12, 31)), m("100"));
}

// The end date is inclusive: a card to the 2nd holds the inventory and that day's purchase but not
// the sale of the 3rd. The average moves from 100 to (1000 + 1300) / 20 = 115.
TEST_F(StockDbTest, CardToADateStopsAtItsDate)
{
    inventory(1, 1, d(1, 1), 10, m("100"));
    purchase(d(1, 2), 10, m("130"));
    sell(d(1, 3), 5);
    EXPECT_EQ(depotStockCard(tr(), d(1, 2), 1, 1).size(), 2u);
    EXPECT_EQ(depotAverageCost(tr(), 1, 1, d(1, 1)), m("100"));
    EXPECT_EQ(depotAverageCost(tr(), 1, 1, d(1, 2)), m("115"));
}

// The second card keeps an other exit of -3 as an exit: stock goes up at the average in force.
TEST_F(StockDbTest, GeneralCardKeepsEveryOtherExitAsAnExit)
{
    inventory(1, 1, d(1, 1), 10, m("100"));
    SaleLine s;
    s.kind = 10;
    s.number = QStringLiteral("00009");
    s.date = d(1, 2);
    s.quantity = -3;
    s.crU = m("60");
    sale(s);
    const std::vector<CardRow> card = stockCard(tr(), d(12, 31), 1, 1);
    ASSERT_EQ(card.size(), 2u);
    EXPECT_EQ(card[1].oper, QStringLiteral("S"));
    EXPECT_EQ(card[1].label, QStringLiteral("Autres sorties N° : 00009"));
    // 10 - (-3) = 13, the same stock as on the depot card, where the average becomes 90.77 because
    // the line is averaged in at 60.
    EXPECT_DOUBLE_EQ(card[1].stock, 13);
    EXPECT_EQ(card[1].averageCost, m("100"));
    // On the depot card the same line changes side and takes the label of a customer return,
    // although its kind is still 10.
    const std::vector<CardRow> depotCard = depotStockCard(tr(), d(12, 31), 1, 1);
    EXPECT_EQ(depotCard[1].oper, QStringLiteral("E"));
    EXPECT_EQ(depotCard[1].label, QStringLiteral("Bon de retour client N° : 00009"));
}

// Pins the exact label, side and number of each kind of line, and the order within a day: entries
// come before exits, whatever the order in which they were entered.
TEST_F(StockDbTest, CardLabelsAndOrder)
{
    inventory(1, 1, d(1, 1), 100, m("10"));
    // Kind and document number. The credit note, kind 4, is the one that ends up on the exit side.
    const std::pair<int, const char*> entries[] = {
        {1, "IMP1"}, {2, "ACH1"}, {3, "FP1"}, {10, "AE1"}, {4, "AV1"}};
    for (const auto& [kind, number] : entries) {
        EntryLine e;
        e.kind = kind;
        e.number = QString::fromLatin1(number);
        e.date = d(1, 2);
        e.quantity = 1;
        e.cost = m("10");
        entry(e);
    }
    struct Exit
    {
        int kind;
        int cession;
        double quantity;
        const char* number;
    };
    // A cession invoice comes in two forms, kind 1 with the cession flag and kind 6, and both get
    // the same label. Kinds 5 and 7 sit among the exits here but are customer returns of goods, so
    // the card lists them first, as entries.
    const Exit exits[] = {{1, 0, 1, "V1"},  {1, 1, 1, "C1"},   {2, 0, 1, "BL1"},
                          {3, 0, 1, "BC1"}, {4, 0, 1, "CP1"},  {5, 0, 1, "AVC1"},
                          {7, 0, 1, "BR1"}, {10, 0, 1, "AS1"}, {6, 0, 1, "FC1"}};
    for (const Exit& x : exits) {
        SaleLine s;
        s.kind = x.kind;
        s.cession = x.cession;
        s.quantity = x.quantity;
        s.number = QString::fromLatin1(x.number);
        s.date = d(1, 3);
        sale(s);
    }
    TransferLine t;
    t.number = QStringLiteral("7");
    t.date = d(1, 4);
    t.quantity = 1;
    transfer(t);
    // Reuses the line with the depots swapped. Transfer 8 is entered after transfer 7 but precedes
    // it on the card, being the entry of that day.
    t.from = 2;
    t.to = 1;
    t.number = QStringLiteral("8");
    transfer(t);

    const std::vector<std::tuple<const char*, const char*, const char*>> expected = {
        {"Stock initial de l'exercice", "E", "0"},
        {"Importation dossier N° : IMP1", "E", "IMP1"},
        {"Achat local facture N° :ACH1", "E", "ACH1"},
        {"Fiche de production N° : FP1", "E", "FP1"},
        {"Autres entrées N° : AE1", "E", "AE1"},
        {"Facture d'avoir founisseur N° : AV1", "S", "AV1"},
        {"Facture d'avoir client N° : AVC1", "E", "AVC1"},
        {"Bon de retour client N° : BR1", "E", "BR1"},
        {"Facture de Vente N° : V1", "S", "V1"},
        {"Facture de Cession N° : C1", "S", "C1"},
        {"Bon de livraison N° : BL1", "S", "BL1"},
        {"Bon de caisse N° : BC1", "S", "BC1"},
        {"Consommation fiche de production N° : CP1", "S", "CP1"},
        {"Autres sorties N° : AS1", "S", "AS1"},
        {"Facture de Cession N° : FC1", "S", "FC1"},
        {"Transfert N° : 8", "E", "8"},
        {"Transfert N° : 7", "S", "7"},
    };
    const std::vector<CardRow> card = depotStockCard(tr(), d(12, 31), 1, 1);
    ASSERT_EQ(card.size(), expected.size());
    for (size_t i = 0; i < card.size(); ++i) {
        SCOPED_TRACE(i);
        // The labels hold accented letters, so they are read as UTF-8; the side and number are
        // plain ASCII.
        EXPECT_EQ(card[i].label, QString::fromUtf8(std::get<0>(expected[i])));
        EXPECT_EQ(card[i].oper, QString::fromLatin1(std::get<1>(expected[i])));
        EXPECT_EQ(card[i].number, QString::fromLatin1(std::get<2>(expected[i])));
    }
    // The opening row has no party, but the column comes back as 28 spaces, not as an empty text.
    EXPECT_EQ(card[0].party, QString(28, QLatin1Char(' ')));
    // On both sides of a transfer the party is the other depot.
    EXPECT_EQ(card[15].party, QStringLiteral("DEPOT 2"));
    EXPECT_EQ(card[16].party, QStringLiteral("DEPOT 2"));
    // Works out to 98: 100 + 4 entries - 1 credit note + 2 returns - 7 exits, while the two
    // transfers cancel out.
    EXPECT_DOUBLE_EQ(card.back().stock, stockAt(tr(), 1, 1, d(12, 31)));
}

// A period card folds all that precedes its first day into one opening row, dated the day before.
// That row must carry the average in force then, or the later averages would drift from those of
// the card to a date.
TEST_F(StockDbTest, PeriodCardsOpenAtTheAverageOfTheDayBefore)
{
    inventory(1, 1, d(1, 1), 10, m("100"));
    purchase(d(1, 2), 10, m("130"));
    sell(d(1, 3), 5);
    purchase(d(1, 4), 5, m("150"));
    inventory(1, 2, d(1, 1), 10, m("200"));

    const std::vector<CardRow> card = depotPeriodStockCard(tr(), 1, d(1, 3), d(1, 31), 1);
    ASSERT_EQ(card.size(), 3u);
    EXPECT_EQ(card[0].label, QStringLiteral("Stock initial de la période "));
    EXPECT_EQ(card[0].date, d(1, 2));
    EXPECT_EQ(card[0].number, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(card[0].entree.value_or(0), 20);
    EXPECT_EQ(card[0].averageCost, m("115"));
    EXPECT_EQ(card[1].averageCost, m("115"));
    EXPECT_DOUBLE_EQ(card[1].stock, 15);
    EXPECT_EQ(card[2].averageCost, m("123.75")); // (1725 + 750) / 20, as the depot card to a date
    EXPECT_EQ(card[2].averageCost, *depotAverageCost(tr(), 1, 1, d(1, 31)));

    // Over every depot: 20 at 115 in the first, 10 at 200 in the second.
    const std::vector<CardRow> all = periodStockCard(tr(), d(1, 3), d(1, 31), 1);
    // Still three rows: the inventory of depot 2 predates the period, so it joins the opening row,
    // giving (2300 + 2000) / 30 = 143.33.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_DOUBLE_EQ(all[0].stock, 30);
    EXPECT_EQ(all[0].averageCost, m("143.33"));

    // Period balance of the depot: opening at the day-before average, closing at the period's.
    const std::vector<BalanceRow> balance = depotPeriodBalance(tr(), 1, d(1, 3), d(1, 31));
    ASSERT_EQ(balance.size(), 1u);
    // The opening is valued at 20 x 115, and the closing stock at 20 x 123.75, so the two values
    // of one row rest on different averages.
    EXPECT_EQ(balance[0].valIni, m("2300"));
    EXPECT_EQ(balance[0].cout, m("123.75"));
    EXPECT_EQ(balance[0].valeur, m("2475"));
}

// Checks that each exit is costed at the average of its own date, not the latest one, and that the
// new cost of consumed goods carries through to the production output they went into.
TEST_F(StockDbTest, RecostingRewritesExitsAtTheAverageOfTheirDate)
{
    inventory(1, 1, d(1, 1), 10, m("100"));
    const int delivery = sell(d(1, 1), 2, QStringLiteral("BL1"), 1, 1, 2);
    purchase(d(1, 2), 12, m("130"));
    const int invoice = sell(d(1, 3), 5, QStringLiteral("F1"), 1, 1, 1);
    // A production sheet consuming 4 units on the 3rd for 2 units of output, with 20 of other charges.
    addArticle(2, QStringLiteral("PF"), 4, 1);
    EntryLine output;
    output.kind = 3;
    output.number = QStringLiteral("FP1");
    output.date = d(1, 3);
    output.article = 2;
    output.quantity = 2;
    const int outputLine = entry(output);
    // The helper returns the line's key, but the consumption must point to the sheet's header, so
    // the header key is looked up.
    const int sheet =
        int(db::selectValue(tr(), QStringLiteral("SELECT ID_ENTETE FROM ENTREES WHERE ID_ENTREE = :ID"),
                            {{"ID", outputLine}})
                .toLongLong());
    db::executeSql(
        tr(), QStringLiteral("UPDATE ENTREES SET AUTRES_CHARGES = 20, TAUX_TVA = 19 WHERE ID_ENTREE = :ID"),
        {{"ID", outputLine}});
    const int consumption = sell(d(1, 3), 4, QStringLiteral("C1"), 1, 1, 4);
    // Ties the consumption to its production sheet, so that its value enters the cost of the
    // output.
    db::executeSql(tr(), QStringLiteral("UPDATE ENTETE_SORTIES SET ID_FP = :FP WHERE ID_ENT_SORT = :ID"),
                   {{"FP", sheet}, {"ID", headerOf(consumption)}});

    // Runs once all lines and links are in place; the checks below read the stored columns
    // afterwards.
    recomputeAverageCosts(tr());

    auto lineCost = [&](int id) {
        return db::selectValue(tr(), QStringLiteral("SELECT CR_U FROM SORTIES WHERE ID_SORTIE = :ID"),
                               {{"ID", id}})
            .value<Money>();
    };
    auto lineValue = [&](int id) {
        return db::selectValue(tr(), QStringLiteral("SELECT CONSOMATION FROM SORTIES WHERE ID_SORTIE = :ID"),
                               {{"ID", id}})
            .value<Money>();
    };
    // 1st: 10 at 100, 2 out. 2nd: (800 + 1560) / 20 = 118.
    EXPECT_EQ(lineCost(delivery), m("100"));
    EXPECT_EQ(lineValue(delivery), m("200"));
    EXPECT_EQ(lineCost(invoice), m("118"));
    EXPECT_EQ(lineValue(invoice), m("590"));
    EXPECT_EQ(lineCost(consumption), m("118"));
    EXPECT_EQ(lineValue(consumption), m("472"));
    // The header total follows its lines; this invoice has a single one, so both are 590.
    EXPECT_EQ(db::selectValue(
                  tr(),
                  QStringLiteral("SELECT TOTAL_CONSOMMATION FROM ENTETE_SORTIES WHERE ID_ENT_SORT = :ID"),
                  {{"ID", headerOf(invoice)}})
                  .value<Money>(),
              m("590"));
    db::Query out(
        tr(),
        QStringLiteral("SELECT COUT_DINARS, HT, TVA, TTC, COUT_ACHAT FROM ENTREES WHERE ID_ENTREE = :ID"));
    out.bind(QStringLiteral("ID"), outputLine);
    out.open();
    ASSERT_TRUE(out.next());
    // 4 units consumed at 118 make 472, plus 20 of other charges: 492. Tax at 19 % adds 93.48, for
    // a total of 585.48, and the cost per unit is 492 / 2 = 246.
    EXPECT_EQ(out.value(0).value<Money>(), m("492"));
    EXPECT_EQ(out.value(1).value<Money>(), m("492"));
    EXPECT_EQ(out.value(2).value<Money>(), m("93.48"));
    EXPECT_EQ(out.value(3).value<Money>(), m("585.48"));
    EXPECT_EQ(out.value(4).value<Money>(), m("246"));
}

// Unlike the depot average, this one ignores sales: the 25 units sold on the 3rd change nothing,
// while the purchase credit note takes out both its quantity and its value.
TEST_F(StockDbTest, AllDepotAverageFromPurchasesOnly)
{
    inventory(1, 1, d(1, 1), 10, m("100"));
    inventory(1, 2, d(1, 1), 10, m("200"));
    purchase(d(1, 2), 10, m("130"));
    sell(d(1, 3), 25);
    EntryLine credit;
    credit.kind = 4;
    credit.number = QStringLiteral("AV1");
    credit.date = d(1, 4);
    credit.quantity = 5;
    credit.cost = m("130");
    entry(credit);
    EXPECT_EQ(averageCost(tr(), 1, d(1, 2)), m("143.33")); // (1000 + 2000 + 1300) / 30
    EXPECT_EQ(averageCost(tr(), 1, d(1, 4)), m("146"));    // (4300 - 650) / 25
    // An article without lines gives zero here, where depotAverageCost() gives an empty result.
    EXPECT_EQ(averageCost(tr(), 2, d(1, 4)), Money());
}
