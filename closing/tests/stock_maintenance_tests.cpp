/*
 * Runs the stock clean-up and the cost recalculation on a fresh company database and reads the
 * resulting rows back with SQL. Each fixture test writes its documents through the open
 * transaction `tr`, commits them, calls the code under test, then checks the outcome through new
 * read transactions. The commit has to come before the call, because the code under test is handed
 * only the database and cannot see rows still pending in `tr`. Two tests hold a row from a second
 * connection to show that a refused run leaves nothing half done. The choice between the
 * recalculation methods is checked without a database.
 */
#include "closing/stock_maintenance.h"

#include "core/testing/db_fixture.h"
#include "core/testing/documents.h"
#include "core/testing/money_literals.h"
#include "core/testing/rows.h"
#include "core/testing/test_company.h"

#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::test;
using namespace vorta::test::literals;

namespace {

// The test company's copy for one test, with the documents each test writes in `tr`.
class StockMaintenance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the parameters must be set before connecting, and the transaction can
        // only start on a connected database.
        path = freshTestCompany(QStringLiteral("stock_maintenance")).company;
        database.setParams(embeddedParams(path));
        database.connect();
        tr = std::make_unique<db::Transaction>(database);
    }
    void TearDown() override
    {
        // The transaction goes first because it works on the connection that the next line closes.
        tr.reset();
        database.disconnect();
    }
    void commit() { tr->commit(); }
    // Opens a transaction for each read, so that the answer includes what the code under test has
    // just committed; one started earlier could still see the old state.
    qint64 count(const QString& sql)
    {
        db::Transaction read(database);
        return db::selectValue(read, sql).toLongLong();
    }
    // Unlike `count`, leaves the result in its own type, so that amounts can be compared exactly
    // as Money.
    QVariant value(const QString& sql)
    {
        db::Transaction read(database);
        return db::selectValue(read, sql);
    }
    // A consumption exit (kind 4) of the sheet `sheet` (NULL: none), its header and line keyed `id`.
    void consumption(int id, const QVariant& sheet)
    {
        StockDocuments docs(*tr);
        SaleLine l;
        l.kind = 4;
        l.number = QString::number(id);
        l.date = QDate(2026, 4, 1);
        l.quantity = 2;
        l.crU = 600.00_m;
        l.id = id;
        docs.sale(l);
        // The sheet is written after the sale, on the line and again on the header, because the
        // clean-up is expected to remove both. An invalid QVariant stores NULL. Using `id` for
        // both rows relies on the sale's header taking the line's key.
        setRow(*tr, QStringLiteral("SORTIES"), QStringLiteral("ID_SORTIE"), id,
               {{QStringLiteral("ID_FP"), sheet}});
        setRow(*tr, QStringLiteral("ENTETE_SORTIES"), QStringLiteral("ID_ENT_SORT"), id,
               {{QStringLiteral("ID_FP"), sheet}});
    }

    // Kept so that a test can open a second connection to the same file.
    QString path;
    db::Database database;
    // Held by pointer so that it can start after the connection and end before it. Declared after
    // `database`, it is also destroyed first.
    std::unique_ptr<db::Transaction> tr;
};

// Sets up a kept and a lost row for each kind of link: consumption to sheet, exit line to header,
// entry line to header. The deleted rows are checked by count and then by key.
TEST_F(StockMaintenance, CleanUpDeletesOnlyTheRowsThatLostWhatTheyBelongTo)
{
    StockDocuments docs(*tr);
    EntryLine sheet;
    sheet.kind = 3;
    sheet.number = QStringLiteral("FP1");
    sheet.date = QDate(2026, 4, 1);
    sheet.quantity = 5;
    sheet.cost = 900.00_m;
    // The key that consumption 8101 names; 8999, named by 8102, is never created.
    sheet.id = 8001;
    docs.entry(sheet);
    consumption(8101, 8001);       // its sheet exists: kept
    consumption(8102, 8999);       // its sheet is gone: line and header deleted
    consumption(8103, QVariant()); // no sheet named: kept
    const int invoice = docs.sell(QDate(2026, 4, 2), 1, QStringLiteral("00010"));
    const int lostLine = docs.sell(QDate(2026, 4, 3), 1, QStringLiteral("00011"));
    // Only the header goes, so the line keeps an ID_ENTETE that matches nothing.
    db::executeSql(*tr, "DELETE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = :H",
                   {{"H", docs.headerOf(lostLine)}});
    const int noHeader = docs.sell(QDate(2026, 4, 4), 1, QStringLiteral("00012"));
    // A NULL key is a case apart from a key without a match: in SQL no comparison with NULL is
    // true, so a condition written for one can miss the other.
    db::executeSql(*tr, "UPDATE SORTIES SET ID_ENTETE = NULL WHERE ID_SORTIE = :L", {{"L", noHeader}});
    const int purchase = docs.purchase(QDate(2026, 4, 5), 3, 650.00_m);
    const int lostEntry = docs.purchase(QDate(2026, 4, 6), 3, 650.00_m);
    // The header's key is looked up through the line, which stays behind as the orphan.
    db::executeSql(
        *tr,
        "DELETE FROM ENTETE_ENTREES WHERE ID_ENT_ENT = (SELECT ID_ENTETE FROM ENTREES WHERE ID_ENTREE = :L)",
        {{"L", lostEntry}});
    commit();

    const closing::StockCleanUp done = closing::cleanUpStockMovements(database);
    // Consumption 8102 accounts for one line and one header. The two exit lines are `lostLine` and
    // `noHeader`, so 8102 is not counted among them; the single entry line is `lostEntry`.
    EXPECT_EQ(done.consumptionLines, 1);
    EXPECT_EQ(done.consumptionHeaders, 1);
    EXPECT_EQ(done.exitLines, 2);
    EXPECT_EQ(done.entryLines, 1);

    // The counts alone would also pass if the wrong rows had been deleted, so each row is looked
    // up by its key.
    const struct
    {
        const char* what;
        QString sql;
        qint64 rows;
    } rows[] = {
        {"consumption of an existing sheet", "SELECT COUNT(*) FROM SORTIES WHERE ID_SORTIE = 8101", 1},
        {"consumption of a deleted sheet", "SELECT COUNT(*) FROM SORTIES WHERE ID_SORTIE = 8102", 0},
        {"its header", "SELECT COUNT(*) FROM ENTETE_SORTIES WHERE ID_ENT_SORT = 8102", 0},
        {"consumption without a sheet", "SELECT COUNT(*) FROM SORTIES WHERE ID_SORTIE = 8103", 1},
        {"an invoice's line",
         QStringLiteral("SELECT COUNT(*) FROM SORTIES WHERE ID_SORTIE = %1").arg(invoice), 1},
        {"a line whose header was deleted",
         QStringLiteral("SELECT COUNT(*) FROM SORTIES WHERE ID_SORTIE = %1").arg(lostLine), 0},
        {"a line without header",
         QStringLiteral("SELECT COUNT(*) FROM SORTIES WHERE ID_SORTIE = %1").arg(noHeader), 0},
        {"a purchase's line",
         QStringLiteral("SELECT COUNT(*) FROM ENTREES WHERE ID_ENTREE = %1").arg(purchase), 1},
        {"an entry line whose header was deleted",
         QStringLiteral("SELECT COUNT(*) FROM ENTREES WHERE ID_ENTREE = %1").arg(lostEntry), 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(count(r.sql), r.rows);
    }
    // A zero total shows that the first run left no orphan behind and that its own deletions made
    // no new one.
    EXPECT_EQ(closing::cleanUpStockMovements(database).total(), 0) << "a second run deleted more";
}

// A row the clean-up must delete is held by another workstation: nothing is deleted, not even what
// the statements before it could delete.
TEST_F(StockMaintenance, CleanUpRefusedByAHeldRowDeletesNothing)
{
    StockDocuments docs(*tr);
    // This line and its header can be deleted freely; the line sold next is the one that will be
    // held.
    consumption(8102, 8999);
    const int lostLine = docs.sell(QDate(2026, 4, 3), 1, QStringLiteral("00011"));
    db::executeSql(*tr, "DELETE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = :H",
                   {{"H", docs.headerOf(lostLine)}});
    commit();

    db::Database other;
    other.setParams(embeddedParams(path));
    other.connect();
    {
        db::Transaction holding(other);
        // The update stays uncommitted, which keeps the row locked for other transactions until
        // the rollback below.
        db::executeSql(holding, "UPDATE SORTIES SET QUANTITE = 2 WHERE ID_SORTIE = :L", {{"L", lostLine}});
        EXPECT_THROW(closing::cleanUpStockMovements(database), db::DatabaseError);
        holding.rollback();
    }
    other.disconnect();
    // Both rows would be gone after a run nobody hindered, as the previous test shows. Their
    // presence means that the deletions stand or fall together.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SORTIES WHERE ID_SORTIE = 8102"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE ID_ENT_SORT = 8102"), 1);
}

// A costing of 2 wins whatever the variant. With 0 or 1 the variant decides: in the cases below, 2
// gives the average with production, 3 the average with transfers, and 0, 1, 4 and 8 no
// recalculation.
TEST(CostRecalculationChoice, FollowsTheCostingSwitchThenTheProductionVariant)
{
    using closing::CostRecalculation;
    const struct
    {
        Money costing;
        int production;
        CostRecalculation expected;
    } cases[] = {
        {Money::fromInt(2), 0, CostRecalculation::ByEntryReference},
        {Money::fromInt(2), 2, CostRecalculation::ByEntryReference},
        {Money::fromInt(2), 3, CostRecalculation::ByEntryReference},
        {Money::fromInt(1), 2, CostRecalculation::AverageWithProduction},
        {Money::fromInt(0), 3, CostRecalculation::AverageWithTransfers},
        {Money::fromInt(1), 1, CostRecalculation::None},
        {Money::fromInt(1), 4, CostRecalculation::None},
        {Money::fromInt(1), 8, CostRecalculation::None},
        {Money::fromInt(0), 0, CostRecalculation::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.costing.toString() + QStringLiteral(" / %1").arg(c.production)).toStdString());
        EXPECT_EQ(closing::costRecalculationFor(c.costing, c.production), c.expected);
    }
}

// Depot 1 holds 100 tiles at 600.00 from 1 January; 10 more come in at 650.00 on 1 February.
TEST_F(StockMaintenance, TransfersAndExitsTakeTheDepotsAverageCost)
{
    StockDocuments docs(*tr);
    docs.purchase(QDate(2026, 2, 1), 10, 650.00_m);
    TransferLine t;
    t.number = QStringLiteral("T1");
    t.date = QDate(2026, 3, 1);
    t.quantity = 4;
    // A cost far from the expected average, so that a line the recalculation skipped would show.
    t.pamp = 1.00_m;
    const int transfer = docs.transfer(t);
    const int sale = docs.sell(QDate(2026, 3, 2), 3, QStringLiteral("00020"));
    // The sale may already carry a plausible cost, so it is overwritten with 1 for the same
    // reason.
    db::executeSql(*tr, "UPDATE SORTIES SET CR_U = 1 WHERE ID_SORTIE = :L", {{"L", sale}});
    // Its cost of 600.00 differs from the new average of 604.55, so a wrongly re-costed line would
    // be noticed.
    consumption(8101, QVariant());
    commit();

    closing::recalculateCosts(database, closing::CostRecalculation::AverageWithTransfers);

    // (100 x 600.00 + 10 x 650.00) / 110, to the centime.
    const Money pamp = 604.55_m;
    // 66,500.00 / 110 = 604.5454..., which rounds to 604.55.
    EXPECT_EQ(value(QStringLiteral("SELECT PAMP FROM LIGNES_TRANSFERT WHERE ID_LIGNE = %1").arg(transfer))
                  .value<Money>(),
              pamp);
    // The amount is taken from the rounded cost: 4 x 604.55 = 2418.20, where the unrounded average
    // would give 2418.18.
    EXPECT_EQ(value(QStringLiteral("SELECT HT FROM LIGNES_TRANSFERT WHERE ID_LIGNE = %1").arg(transfer))
                  .value<Money>(),
              2418.20_m);
    // The header holds this one line, so its total must equal the line's amount; a total left as
    // it was would fail here.
    EXPECT_EQ(value(QStringLiteral("SELECT H.TOTAL_HT FROM ENTETE_TRANSFERT H JOIN LIGNES_TRANSFERT L "
                                   "ON L.ID_ENTETE = H.ID_ENTETE WHERE L.ID_LIGNE = %1")
                        .arg(transfer))
                  .value<Money>(),
              2418.20_m);
    EXPECT_EQ(value(QStringLiteral("SELECT CR_U FROM SORTIES WHERE ID_SORTIE = %1").arg(sale)).value<Money>(),
              pamp);
    // Again from the rounded cost: 3 x 604.55 = 1813.65, not 1813.64.
    EXPECT_EQ(value(QStringLiteral("SELECT CONSOMATION FROM SORTIES WHERE ID_SORTIE = %1").arg(sale))
                  .value<Money>(),
              1813.65_m);
    EXPECT_EQ(value(QStringLiteral("SELECT H.TOTAL_CONSOMMATION FROM ENTETE_SORTIES H JOIN SORTIES L "
                                   "ON L.ID_ENTETE = H.ID_ENT_SORT WHERE L.ID_SORTIE = %1")
                        .arg(sale))
                  .value<Money>(),
              1813.65_m);
    EXPECT_EQ(value("SELECT CR_U FROM SORTIES WHERE ID_SORTIE = 8101").value<Money>(), 600.00_m)
        << "a consumption line was re-costed";
}

// Three exits start at a cost of 1.00 and differ in the lot they name: one purchased, one from the
// inventory, one that matches no entry.
TEST_F(StockMaintenance, ExitsOfALotTakeTheLotsCost)
{
    StockDocuments docs(*tr);
    docs.purchase(QDate(2026, 2, 1), 10, 650.00_m, 1, 1, QStringLiteral("LOT-A"));
    docs.inventory(3, 1, QDate(2026, 1, 1), 20, 480.00_m, QStringLiteral("INI-C"));
    SaleLine a;
    a.number = QStringLiteral("00030");
    a.date = QDate(2026, 3, 1);
    a.quantity = 2;
    a.crU = 1.00_m;
    a.refEntree = QStringLiteral("LOT-A");
    const int fromPurchase = docs.sale(a);
    // The copy keeps the date and the starting cost of 1.00; only the fields set below differ.
    SaleLine c = a;
    c.number = QStringLiteral("00031");
    c.article = 3;
    c.quantity = 5;
    c.refEntree = QStringLiteral("INI-C");
    const int fromInventory = docs.sale(c);
    SaleLine unknown = a;
    unknown.number = QStringLiteral("00032");
    unknown.refEntree = QStringLiteral("LOT-Z");
    const int unknownLot = docs.sale(unknown);
    commit();

    closing::recalculateCosts(database, closing::CostRecalculation::ByEntryReference);

    // 2 x 650.00 = 1300.00 and 5 x 480.00 = 2400.00. The unknown lot gives no cost to take, so the
    // line keeps its 1.00 and 2 x 1.00 = 2.00.
    const struct
    {
        const char* what;
        int line;
        Money crU;
        Money consumption;
    } lines[] = {
        {"a lot a purchase brought in", fromPurchase, 650.00_m, 1300.00_m},
        {"a lot of the opening inventory", fromInventory, 480.00_m, 2400.00_m},
        {"a lot nothing brought in", unknownLot, 1.00_m, 2.00_m},
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(l.what);
        EXPECT_EQ(
            value(QStringLiteral("SELECT CR_U FROM SORTIES WHERE ID_SORTIE = %1").arg(l.line)).value<Money>(),
            l.crU);
        EXPECT_EQ(value(QStringLiteral("SELECT CONSOMATION FROM SORTIES WHERE ID_SORTIE = %1").arg(l.line))
                      .value<Money>(),
                  l.consumption);
        EXPECT_EQ(value(QStringLiteral("SELECT H.TOTAL_CONSOMMATION FROM ENTETE_SORTIES H JOIN SORTIES L "
                                       "ON L.ID_ENTETE = H.ID_ENT_SORT WHERE L.ID_SORTIE = %1")
                            .arg(l.line))
                      .value<Money>(),
                  l.consumption);
    }
}

// The re-costing stops on a row another workstation holds: the transfers it re-costed before are put
// back as they were.
TEST_F(StockMaintenance, RecalculationRefusedByAHeldRowChangesNothing)
{
    StockDocuments docs(*tr);
    TransferLine t;
    t.number = QStringLiteral("T1");
    t.date = QDate(2026, 3, 1);
    t.quantity = 4;
    t.pamp = 1.00_m;
    const int transfer = docs.transfer(t);
    const int sale = docs.sell(QDate(2026, 3, 2), 3, QStringLiteral("00020"));
    commit();

    db::Database other;
    other.setParams(embeddedParams(path));
    other.connect();
    {
        db::Transaction holding(other);
        // Writes the quantity the line already has: only the lock matters, not the value.
        db::executeSql(holding, "UPDATE SORTIES SET QUANTITE = 3 WHERE ID_SORTIE = :L", {{"L", sale}});
        EXPECT_THROW(closing::recalculateCosts(database, closing::CostRecalculation::AverageWithTransfers),
                     db::DatabaseError);
        holding.rollback();
    }
    other.disconnect();
    // The transfer was not locked, so its cost would have moved away from 1.00 if the work done
    // before the refusal had been kept.
    EXPECT_EQ(value(QStringLiteral("SELECT PAMP FROM LIGNES_TRANSFERT WHERE ID_LIGNE = %1").arg(transfer))
                  .value<Money>(),
              1.00_m);
}

} // namespace
