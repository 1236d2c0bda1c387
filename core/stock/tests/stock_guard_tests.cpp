// The stock guards of exit, transfer and purchase credit-note lines, on real company databases.
#include "core/stock/stock_guard.h"
#include "stock_fixture.h"

#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::stock;
using namespace vorta::stock::test;
using Outcome = StockVerdict::Outcome;

namespace {

StockExit exitOf(double quantity, const QDate& date, int depot = 1, const QString& ref = {})
{
    StockExit e;
    e.article = 1;
    e.depot = depot;
    e.date = date;
    e.quantity = quantity;
    e.refEntree = ref;
    return e;
}

struct SaleCase
{
    const char* name;
    double quantity;
    QDate date;
    Outcome outcome;
    QDate negativeDate;
    const char* number;
    double negativeStock;
};

} // namespace

// 7 in stock on the 10th of March; delivery notes of 2 on the 12th and 3 on the 20th need 5 of them.
TEST_F(StockDbTest, GuardRefusesAnExitThatTurnsALaterBalanceNegative)
{
    inventory(1, 1, d(1, 1), 5, m("100"));
    purchase(d(3, 5), 2, m("100"));
    sell(d(3, 12), 2, QStringLiteral("00002"), 1, 1, 2);
    sell(d(3, 20), 3, QStringLiteral("00003"), 1, 1, 2);
    const StockGuard guard(tr(), StockMode::AverageCost);

    const SaleCase cases[] = {
        {"2 leaves the 20th at exactly 0", 2, d(3, 10), Outcome::Accepted, {}, "", 0},
        {"3 turns the 20th negative", 3, d(3, 10), Outcome::NegativeLater, d(3, 20), "00003", -1},
        {"6 turns the 12th negative first", 6, d(3, 10), Outcome::NegativeLater, d(3, 12), "00002", -1},
        {"7 uses the 10th up exactly, the 12th goes to -2", 7, d(3, 10), Outcome::NegativeLater, d(3, 12),
         "00002", -2},
        {"8 is more than the 10th holds", 8, d(3, 10), Outcome::ShortAtDate, {}, "", 0},
        {"1 on the first day", 1, d(1, 1), Outcome::Accepted, {}, "", 0},
        {"5 on the first day", 5, d(1, 1), Outcome::NegativeLater, d(3, 20), "00003", -3},
        {"2 after every document", 2, d(3, 25), Outcome::Accepted, {}, "", 0},
        {"3 after every document", 3, d(3, 25), Outcome::ShortAtDate, {}, "", 0},
        {"a negative exit brings goods back", -4, d(3, 10), Outcome::Accepted, {}, "", 0},
        {"the documents of the day itself count", 6, d(3, 12), Outcome::ShortAtDate, {}, "", 0},
    };
    for (const SaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const StockVerdict v = guard.checkSaleLine(1, 1, exitOf(c.quantity, c.date));
        EXPECT_EQ(v.outcome, c.outcome);
        EXPECT_EQ(v.accepted(), c.outcome == Outcome::Accepted);
        if (c.outcome == Outcome::NegativeLater) {
            EXPECT_EQ(v.negativeDate, c.negativeDate);
            EXPECT_EQ(v.documentNumber, QString::fromLatin1(c.number));
            EXPECT_DOUBLE_EQ(v.negativeStock, c.negativeStock);
        } else {
            EXPECT_TRUE(v.message.isEmpty()); // a short stock at the date is reported by the caller
        }
    }

    const StockVerdict v = guard.checkSaleLine(1, 1, exitOf(6, d(3, 10)));
    EXPECT_DOUBLE_EQ(v.stockAtDate, 1);
    EXPECT_EQ(v.message,
              QStringLiteral("Vous allez perturber le stock apèrs cette opération\n"
                             "Stock le : 12/03/2026 après la pièce N° : 00002 sera négatif de : -1"));
    EXPECT_EQ(shortStockMessage(), QStringLiteral("Quantité insuffisante en stock"));
}

TEST_F(StockDbTest, GuardAcceptsAStockUsedUpExactly)
{
    inventory(1, 1, d(1, 1), 5, m("100"));
    const StockGuard guard(tr(), StockMode::AverageCost);
    const StockVerdict v = guard.checkSaleLine(1, 1, exitOf(5, d(3, 10)));
    EXPECT_EQ(v.outcome, Outcome::Accepted);
    EXPECT_DOUBLE_EQ(v.stockAtDate, 0);
    // Quantities with decimals are summed exactly: 0.1 three times is 0.3.
    for (int i = 0; i < 3; ++i)
        purchase(d(1, 2), 0.1, m("10"));
    EXPECT_EQ(guard.checkSaleLine(1, 1, exitOf(5.3, d(3, 10))).outcome, Outcome::Accepted);
    EXPECT_EQ(guard.checkSaleLine(1, 1, exitOf(5.300001, d(3, 10))).outcome, Outcome::ShortAtDate);
}

TEST_F(StockDbTest, GuardLeavesUntestedLines)
{
    addArticle(2, QStringLiteral("SRV"), 1, 1);
    addArticle(3, QStringLiteral("HORS"), 3, 0);
    const StockGuard guard(tr(), StockMode::AverageCost);
    const StockExit lot = exitOf(100, d(3, 10));
    StockExit service = lot;
    service.article = 2;
    StockExit unmanaged = lot;
    unmanaged.article = 3;
    StockExit unknown = lot;
    unknown.article = 77;

    EXPECT_EQ(guard.checkSaleLine(1, 1, lot).outcome, Outcome::ShortAtDate); // the control: tested
    EXPECT_EQ(guard.checkSaleLine(5, 1, lot).outcome, Outcome::NotTested);   // customer credit note
    EXPECT_EQ(guard.checkSaleLine(7, 1, lot).outcome, Outcome::NotTested);   // customer return
    EXPECT_EQ(guard.checkSaleLine(1, 0, lot).outcome, Outcome::NotTested);   // line that keeps its goods
    EXPECT_EQ(guard.checkSaleLine(1, 1, service).outcome, Outcome::NotTested);
    EXPECT_EQ(guard.checkSaleLine(1, 1, unmanaged).outcome, Outcome::NotTested);
    EXPECT_EQ(guard.checkSaleLine(1, 1, unknown).outcome, Outcome::NotTested);
    EXPECT_EQ(guard.checkTransferLine(0, lot).outcome, Outcome::NotTested); // transfer not left yet
    EXPECT_EQ(guard.checkTransferLine(1, lot).outcome, Outcome::ShortAtDate);
    EXPECT_EQ(guard.checkPurchaseCreditLine(2, 1, lot).outcome, Outcome::NotTested);
    EXPECT_EQ(guard.checkPurchaseCreditLine(4, 0, lot).outcome, Outcome::NotTested);
    EXPECT_EQ(guard.checkPurchaseCreditLine(4, 1, lot).outcome, Outcome::ShortAtDate);
    EXPECT_TRUE(guard.checkSaleLine(1, 1, service).accepted());
}

TEST_F(StockDbTest, GuardTestsTransfersInTheDepotTheyLeave)
{
    inventory(1, 1, d(1, 1), 5, m("100"));
    inventory(1, 2, d(1, 1), 50, m("100"));
    const StockGuard guard(tr(), StockMode::AverageCost);
    EXPECT_EQ(guard.checkTransferLine(1, exitOf(6, d(2, 1), 1)).outcome, Outcome::ShortAtDate);
    EXPECT_EQ(guard.checkTransferLine(1, exitOf(6, d(2, 1), 2)).outcome, Outcome::Accepted);
}

TEST_F(StockDbTest, GuardTestsPurchaseCreditNotesAtTheLineDate)
{
    purchase(d(5, 5), 10, m("100"));
    const StockGuard guard(tr(), StockMode::AverageCost);
    EXPECT_EQ(guard.checkPurchaseCreditLine(4, 1, exitOf(4, d(5, 5))).outcome, Outcome::Accepted);
    EXPECT_EQ(guard.checkPurchaseCreditLine(4, 1, exitOf(4, d(5, 4))).outcome, Outcome::ShortAtDate);
    EXPECT_EQ(shortStockForCreditNoteMessage(),
              QStringLiteral("Quantité insuffisante en stock pour créer un avoir fournisseur"));
}

TEST_F(StockDbTest, GuardCountsOnlyTheLineReferenceInEntryReferenceMode)
{
    purchase(d(1, 2), 10, m("50"), 1, 1, QStringLiteral("A1"));
    purchase(d(1, 2), 10, m("60"), 1, 1, QStringLiteral("A2"));
    SaleLine later;
    later.number = QStringLiteral("00007");
    later.date = d(1, 15);
    later.quantity = 4;
    later.refEntree = QStringLiteral("A1");
    sale(later);
    const StockGuard byEntry(tr(), StockMode::EntryReference);
    const StockGuard byAverage(tr(), StockMode::AverageCost);

    EXPECT_EQ(byEntry.checkSaleLine(1, 1, exitOf(12, d(1, 10), 1, QStringLiteral("A1"))).outcome,
              Outcome::ShortAtDate);
    EXPECT_EQ(byAverage.checkSaleLine(1, 1, exitOf(12, d(1, 10), 1, QStringLiteral("A1"))).outcome,
              Outcome::Accepted);
    EXPECT_EQ(byEntry.checkSaleLine(1, 1, exitOf(6, d(1, 10), 1, QStringLiteral("A1"))).outcome,
              Outcome::Accepted);
    const StockVerdict v = byEntry.checkSaleLine(1, 1, exitOf(8, d(1, 10), 1, QStringLiteral("A1")));
    EXPECT_EQ(v.outcome, Outcome::NegativeLater);
    EXPECT_EQ(v.documentNumber, QStringLiteral("00007"));
    EXPECT_DOUBLE_EQ(v.negativeStock, -2);
    EXPECT_EQ(byEntry.checkSaleLine(1, 1, exitOf(8, d(1, 10), 1, QStringLiteral("A2"))).outcome,
              Outcome::Accepted);
}

// In entry-reference mode a batch without a reference is one batch: an exit drawn from it counts
// whether its line was stored without a reference, with an empty one or with blanks, and running
// quantities an older file kept under an empty reference count with it too.
TEST_F(StockDbTest, ABatchWithoutAReferenceIsOneBatchHoweverItsLinesWereStored)
{
    inventory(1, 1, d(1, 1), 5, m("100"));
    purchase(d(1, 2), 10, m("50"), 1, 1, QStringLiteral("A1"));
    struct Case
    {
        const char* name;
        const char* storedAs;  // the REF_ENTREE written on the exit lines, as SQL
        bool olderRunningRows; // the first exit's 4 kept under '' in STOCK_CUMULS instead of a line
    };
    const Case cases[] = {
        {"lines stored without a reference", "NULL", false},
        {"lines stored with an empty reference", "''", false},
        {"lines stored with blanks", "'  '", false},
        {"running quantities kept under an empty reference", "NULL", true},
    };
    const StockGuard guard(tr(), StockMode::EntryReference);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::executeSql(tr(), QStringLiteral("SAVEPOINT CASE_UNDONE"));
        // 4 of the 5 without a reference taken out on 1 March.
        if (c.olderRunningRows)
            db::executeSql(
                tr(), QStringLiteral("INSERT INTO STOCK_CUMULS (ID_ARTICLE, ID_MAGAZIN, REF_ENTREE, QTE) "
                                     "VALUES (1, 1, '', -4)"));
        else
            sell(d(3, 1), 4, QStringLiteral("00001"));
        const QString storedAs =
            QStringLiteral("UPDATE SORTIES SET REF_ENTREE = %1").arg(QLatin1String(c.storedAs));
        db::executeSql(tr(), storedAs);

        // 1 is left: a line of 1 on the 10th passes, one of 2 is short, asked alone or together.
        for (const QString& asked : {QString(), QStringLiteral("")}) {
            EXPECT_EQ(guard.checkSaleLine(1, 1, exitOf(1, d(3, 10), 1, asked)).outcome, Outcome::Accepted);
            EXPECT_EQ(guard.checkSaleLine(1, 1, exitOf(2, d(3, 10), 1, asked)).outcome, Outcome::ShortAtDate);
            const std::vector<StockVerdict> together =
                guard.checkExits({exitOf(1, d(3, 10), 1, asked), exitOf(2, d(3, 10), 1, asked)});
            ASSERT_EQ(together.size(), 2u);
            EXPECT_EQ(together[0].outcome, Outcome::Accepted);
            EXPECT_EQ(together[1].outcome, Outcome::ShortAtDate);
        }
        // And a document of 2 stored on the 10th is refused at its save.
        const int later = sell(d(3, 10), 2, QStringLiteral("00002"));
        db::executeSql(tr(), storedAs);
        const std::optional<DocumentRefusal> refused =
            guard.checkStoredDocument({LineTable::Sorties, headerOf(later), d(3, 10), 1});
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->line, later);
        EXPECT_EQ(refused->verdict.outcome, Outcome::ShortAtDate);
        // The reference A1 is a batch of its own.
        EXPECT_EQ(guard.checkSaleLine(1, 1, exitOf(10, d(3, 9), 1, QStringLiteral("A1"))).outcome,
                  Outcome::Accepted);
        db::executeSql(tr(), QStringLiteral("ROLLBACK TO SAVEPOINT CASE_UNDONE"));
    }
}

TEST_F(StockDbTest, GuardDoesNotCountTheChangedLineTwice)
{
    inventory(1, 1, d(1, 1), 5, m("100"));
    const int stored = sell(d(3, 10), 5, QStringLiteral("00001"));
    const StockGuard guard(tr(), StockMode::AverageCost);

    StockExit changed = exitOf(5, d(3, 10));
    changed.replacedLine = stored;
    EXPECT_EQ(guard.checkSaleLine(1, 1, changed).outcome, Outcome::Accepted);
    changed.quantity = 6;
    EXPECT_EQ(guard.checkSaleLine(1, 1, changed).outcome, Outcome::ShortAtDate);
    changed.quantity = 5;
    changed.date = d(1, 1); // the document moved to an earlier date
    EXPECT_EQ(guard.checkSaleLine(1, 1, changed).outcome, Outcome::Accepted);
    EXPECT_EQ(guard.checkSaleLine(1, 1, exitOf(1, d(3, 10))).outcome, Outcome::ShortAtDate); // a new line

    // The key of a line of another table is not this line.
    StockExit sameKeyOtherTable = exitOf(5, d(3, 10));
    sameKeyOtherTable.table = LineTable::LignesTransfert;
    sameKeyOtherTable.replacedLine = stored;
    EXPECT_EQ(guard.checkTransferLine(1, sameKeyOtherTable).outcome, Outcome::ShortAtDate);

    // A stored transfer line is replaced the same way: counted once, the sale of the 10th runs short.
    TransferLine t;
    t.number = QStringLiteral("1");
    t.quantity = 2;
    t.date = d(2, 1);
    const int transferLine = transfer(t);
    StockExit transferChange = exitOf(2, d(2, 1));
    transferChange.table = LineTable::LignesTransfert;
    transferChange.replacedLine = transferLine;
    EXPECT_EQ(guard.checkTransferLine(1, transferChange).outcome, Outcome::NegativeLater);
}

TEST_F(StockDbTest, GuardSeesTheDocumentsOtherUncommittedLines)
{
    inventory(1, 1, d(1, 1), 5, m("100"));
    tr().commit();
    const int first = sell(d(3, 10), 3, QStringLiteral("00001")); // not committed
    const StockGuard guard(tr(), StockMode::AverageCost);
    EXPECT_EQ(guard.checkSaleLine(1, 1, exitOf(3, d(3, 10))).outcome, Outcome::ShortAtDate);
    SaleLine second;
    second.number = QStringLiteral("00001");
    second.date = d(3, 10);
    second.quantity = 2;
    saleLineOn(headerOf(first), second);
    EXPECT_EQ(guard.checkSaleLine(1, 1, exitOf(1, d(3, 10))).outcome, Outcome::ShortAtDate);
}

namespace {

// How a line rule uses the guard: ask first, store the line only when it may stay.
bool postSaleLine(db::Transaction& tr, const StockGuard& guard, int lineId, double quantity,
                  const QDate& date)
{
    StockExit e = exitOf(quantity, date);
    e.replacedLine = lineId;
    if (!guard.checkSaleLine(1, 1, e).accepted())
        return false;
    db::executeSql(tr, QStringLiteral("UPDATE SORTIES SET QUANTITE = :Q WHERE ID_SORTIE = :ID"),
                   {{"Q", quantity}, {"ID", lineId}});
    return true;
}

} // namespace

TEST_F(StockDbTest, ARefusedLineLeavesNothingPosted)
{
    inventory(1, 1, d(1, 1), 7, m("100"));
    const int line = sell(d(3, 10), 2, QStringLiteral("00001"));
    sell(d(3, 12), 3, QStringLiteral("00002"), 1, 1, 2);
    const StockGuard guard(tr(), StockMode::AverageCost);
    const qint64 lines = count(QStringLiteral("SORTIES"));

    EXPECT_FALSE(postSaleLine(tr(), guard, line, 5, d(3, 10))); // 7 - 5 - 3 < 0 on the 12th
    EXPECT_EQ(count(QStringLiteral("SORTIES")), lines);
    EXPECT_DOUBLE_EQ(db::selectValue(tr(),
                                     QStringLiteral("SELECT QUANTITE FROM SORTIES WHERE ID_SORTIE = :ID"),
                                     {{"ID", line}})
                         .toDouble(),
                     2);
    EXPECT_DOUBLE_EQ(stockAt(tr(), 1, 1, d(3, 12)), 2);
    // The refusal left nothing behind that a second look would count.
    EXPECT_EQ(guard.checkSaleLine(1, 1, exitOf(2, d(3, 12))).outcome, Outcome::Accepted);

    EXPECT_TRUE(postSaleLine(tr(), guard, line, 4, d(3, 10)));
    EXPECT_DOUBLE_EQ(stockAt(tr(), 1, 1, d(3, 12)), 0);
    tr().commit();
    EXPECT_DOUBLE_EQ(stockAt(tr(), 1, 1, d(3, 12)), 0);
}

TEST_F(StockDbTest, LaterBalancesStopAtTheFiscalYearEnd)
{
    inventory(1, 1, d(1, 1), 5, m("100"));
    sell(d(3, 20), 3, QStringLiteral("00001"), 1, 1, 2);
    sell(QDate(2027, 1, 5), 2, QStringLiteral("00002"), 1, 1, 2); // after the year (EXER_AU 31/12/2026)
    StockGuard guard(tr(), StockMode::AverageCost);
    EXPECT_EQ(guard.checkSaleLine(1, 1, exitOf(2, d(3, 10))).outcome, Outcome::Accepted);
    guard.setFiscalYearEnd(d(3, 15));
    EXPECT_EQ(guard.checkSaleLine(1, 1, exitOf(4, d(3, 10))).outcome, Outcome::Accepted);
    db::executeSql(tr(), QStringLiteral("UPDATE PARAMETRES SET EXER_AU = NULL"));
    const StockGuard toTheLastMovement(tr(), StockMode::AverageCost);
    EXPECT_EQ(toTheLastMovement.checkSaleLine(1, 1, exitOf(1, d(3, 10))).outcome, Outcome::NegativeLater);
}

// A document's lines tested together answer as each line tested alone: stored lines replaced by
// their key, other depots and entry references apart, articles kept out of stock untested.
TEST_F(StockDbTest, GuardTestsManyLinesAtOnceAsEachAlone)
{
    inventory(1, 1, d(1, 1), 5, m("100"));
    inventory(1, 2, d(1, 1), 50, m("100"));
    purchase(d(1, 2), 10, m("50"), 1, 1, QStringLiteral("A1"));
    sell(d(3, 12), 2, QStringLiteral("00002"), 1, 1, 2);
    const int stored = sell(d(3, 20), 3, QStringLiteral("00003"), 1, 1, 2);
    std::vector<StockExit> lines{exitOf(2, d(3, 10)),     exitOf(3, d(3, 10)),
                                 exitOf(40, d(3, 10)),    exitOf(40, d(3, 10), 2),
                                 exitOf(60, d(3, 10), 2), exitOf(4, d(3, 10), 1, QStringLiteral("A1")),
                                 exitOf(-4, d(3, 10))};
    StockExit changed = exitOf(3, d(3, 20));
    changed.replacedLine = stored;
    lines.push_back(changed);
    changed.quantity = 14;
    lines.push_back(changed);
    for (const StockMode mode : {StockMode::AverageCost, StockMode::EntryReference}) {
        const StockGuard guard(tr(), mode);
        const std::vector<StockVerdict> together = guard.checkExits(lines);
        ASSERT_EQ(together.size(), lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            const StockVerdict alone = guard.checkExit(lines[i]);
            EXPECT_EQ(together[i].outcome, alone.outcome);
            EXPECT_DOUBLE_EQ(together[i].stockAtDate, alone.stockAtDate);
            EXPECT_EQ(together[i].documentNumber, alone.documentNumber);
            EXPECT_EQ(together[i].message, alone.message);
        }
    }
    EXPECT_TRUE(StockGuard(tr(), StockMode::AverageCost).checkExits({}).empty());
}

namespace {

// The header of a transfer line.
int transferHeaderOf(db::Transaction& tr, int line)
{
    return int(db::selectValue(tr,
                               QStringLiteral("SELECT ID_ENTETE FROM LIGNES_TRANSFERT WHERE ID_LIGNE = :ID"),
                               {{"ID", line}})
                   .toLongLong());
}

} // namespace

// At its save, a stored document is asked all at once and answers as its line asked alone in place of
// its stored version, for sales and transfers, in both modes; a second line of the same article counts
// with the first; lines kept out of stock are not tested.
TEST_F(StockDbTest, AStoredDocumentAnswersAsItsLinesAskedOneByOne)
{
    inventory(1, 1, d(1, 1), 5, m("100"));
    purchase(d(3, 5), 2, m("100"), 1, 1, QStringLiteral("A1"));
    sell(d(3, 12), 2, QStringLiteral("00002"), 1, 1, 2);
    sell(d(3, 20), 3, QStringLiteral("00003"), 1, 1, 2);
    addArticle(2, QStringLiteral("SRV"), 1, 1);

    struct Case
    {
        const char* name;
        double quantity;
        QDate date;
        LineTable table;
        double secondLine; // a second line of the same article on the document; 0: none
    };
    const Case cases[] = {
        {"2 leaves the 20th at exactly 0", 2, d(3, 10), LineTable::Sorties, 0},
        {"3 turns the 20th negative", 3, d(3, 10), LineTable::Sorties, 0},
        {"6 turns the 12th negative first", 6, d(3, 10), LineTable::Sorties, 0},
        {"8 is more than the 10th holds", 8, d(3, 10), LineTable::Sorties, 0},
        {"5 on the first day", 5, d(1, 1), LineTable::Sorties, 0},
        {"3 after every document", 3, d(3, 25), LineTable::Sorties, 0},
        {"a negative exit brings goods back", -4, d(3, 10), LineTable::Sorties, 0},
        {"two lines of 1 pass", 1, d(3, 10), LineTable::Sorties, 1},
        {"two lines of 2 turn the 20th negative", 2, d(3, 10), LineTable::Sorties, 2},
        {"a transfer of 2", 2, d(3, 10), LineTable::LignesTransfert, 0},
        {"a transfer of 3", 3, d(3, 10), LineTable::LignesTransfert, 0},
        {"a transfer of 9", 9, d(3, 10), LineTable::LignesTransfert, 0},
    };
    for (const StockMode mode : {StockMode::AverageCost, StockMode::EntryReference}) {
        const StockGuard guard(tr(), mode);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mode == StockMode::EntryReference ? " (by reference)" : ""));
            db::executeSql(tr(), QStringLiteral("SAVEPOINT CASE_UNDONE"));
            const QString ref = mode == StockMode::EntryReference ? QStringLiteral("A1") : QString();
            std::vector<int> stored;
            int header = 0;
            if (c.table == LineTable::Sorties) {
                SaleLine line;
                line.number = QStringLiteral("09999");
                line.date = c.date;
                line.quantity = c.quantity;
                line.refEntree = ref;
                stored.push_back(sale(line));
                header = headerOf(stored.back());
                if (c.secondLine != 0) {
                    line.quantity = c.secondLine;
                    stored.push_back(saleLineOn(header, line));
                }
                SaleLine service = line;
                service.article = 2;
                service.quantity = 1000;
                saleLineOn(header, service);
            } else {
                TransferLine t;
                t.number = QStringLiteral("99");
                t.date = c.date;
                t.quantity = c.quantity;
                t.refEntree = ref;
                stored.push_back(transfer(t));
                header = transferHeaderOf(tr(), stored.back());
            }
            const std::optional<DocumentRefusal> together =
                guard.checkStoredDocument({c.table, header, c.date, 1});

            std::optional<DocumentRefusal> alone;
            for (const int id : stored) {
                StockExit e = exitOf(c.quantity, c.date, 1, ref);
                e.quantity =
                    db::selectValue(
                        tr(),
                        c.table == LineTable::Sorties
                            ? QStringLiteral("SELECT QUANTITE FROM SORTIES WHERE ID_SORTIE = :ID")
                            : QStringLiteral("SELECT QUANTITE FROM LIGNES_TRANSFERT WHERE ID_LIGNE = :ID"),
                        {{"ID", id}})
                        .toDouble();
                e.table = c.table;
                e.replacedLine = id;
                const StockVerdict v = guard.checkExit(e);
                if (!v.accepted()) {
                    alone = DocumentRefusal{id, v};
                    break;
                }
            }
            ASSERT_EQ(together.has_value(), alone.has_value());
            if (together) {
                EXPECT_EQ(together->line, alone->line);
                EXPECT_EQ(together->verdict.outcome, alone->verdict.outcome);
                EXPECT_EQ(together->verdict.message, alone->verdict.message);
                EXPECT_EQ(together->verdict.negativeDate, alone->verdict.negativeDate);
                EXPECT_DOUBLE_EQ(together->verdict.negativeStock, alone->verdict.negativeStock);
            }
            db::executeSql(tr(), QStringLiteral("ROLLBACK TO SAVEPOINT CASE_UNDONE"));
        }
    }
}

// Two workstations saving exits of the same article at once: the second waits for the first one's
// hold, then counts what it committed, so no saved document turns the stock negative.
TEST_F(StockDbTest, TheSavesHoldOnTheStockKeepsASecondWorkstationFromOverdrawingIt)
{
    inventory(1, 1, d(1, 1), 5, m("100"));
    tr().commitRetaining();

    // Workstation A stores its line of 4 and holds the stock at its save, not committed yet.
    const int firstHeader = headerOf(sell(d(3, 10), 4, QStringLiteral("00001")));
    const StockGuard a(tr(), StockMode::AverageCost);
    const StoredDocument first{LineTable::Sorties, firstHeader, d(3, 10), 1};
    a.holdStock(first);
    EXPECT_FALSE(a.checkStoredDocument(first).has_value());

    // Workstation B, its own connection, saves a line of 3 of the same article meanwhile: its own
    // look sees 5 in stock, but its hold must wait for A.
    db::Database other;
    other.setParams(vorta::test::embeddedParams(tr().database().databaseName()));
    other.connect();
    db::Transaction b(other);
    vorta::test::StockDocuments bDocuments(b);
    SaleLine line;
    line.number = QStringLiteral("00002");
    line.date = d(3, 10);
    line.quantity = 3;
    const int secondHeader = bDocuments.headerOf(bDocuments.sale(line));
    const StockGuard bGuard(b, StockMode::AverageCost);
    const StoredDocument second{LineTable::Sorties, secondHeader, d(3, 10), 1};
    EXPECT_FALSE(bGuard.checkStoredDocument(second).has_value());
    try {
        bGuard.holdStock(second, {1, std::chrono::milliseconds(0)});
        ADD_FAILURE() << "the hold was taken while another save kept it";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.category(), db::ErrorCategory::LockConflict);
        EXPECT_EQ(e.message(), stockBusyMessage());
    }

    // Once A is committed, B gets the hold and its check counts A's line: 5 - 4 - 3 < 0.
    tr().commit();
    bGuard.holdStock(second, {1, std::chrono::milliseconds(0)});
    const std::optional<DocumentRefusal> refused = bGuard.checkStoredDocument(second);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->verdict.outcome, Outcome::ShortAtDate);
    b.rollback();
    other.disconnect();
}

// A pair whose running-quantity rows pile up (a row per line written) is folded when a save holds
// it; its stock, and so every verdict, stays what it was.
TEST_F(StockDbTest, HoldingAPairFoldsItsPiledUpRunningQuantities)
{
    inventory(1, 1, d(1, 1), 100, m("100"));
    for (int i = 0; i < 30; ++i)
        purchase(d(2, 1 + i % 20), 1, m("100"));
    const int header = headerOf(sell(d(3, 10), 4, QStringLiteral("00001")));
    const auto rows = [&] {
        return db::selectValue(tr(), QStringLiteral("SELECT COUNT(*) FROM STOCK_CUMULS WHERE ID_ARTICLE = 1 "
                                                    "AND ID_MAGAZIN = 1"))
            .toInt();
    };
    ASSERT_GT(rows(), 17);
    const StockGuard guard(tr(), StockMode::AverageCost);
    const StoredDocument document{LineTable::Sorties, header, d(3, 10), 1};
    const StockVerdict before = guard.checkSaleLine(1, 1, exitOf(126, d(3, 10)));
    guard.holdStock(document);
    EXPECT_EQ(rows(), 1);
    EXPECT_FALSE(guard.checkStoredDocument(document).has_value());
    const StockVerdict after = guard.checkSaleLine(1, 1, exitOf(126, d(3, 10)));
    EXPECT_EQ(after.outcome, before.outcome);
    EXPECT_DOUBLE_EQ(after.stockAtDate, before.stockAtDate);
    EXPECT_EQ(guard.checkSaleLine(1, 1, exitOf(127, d(3, 10))).outcome, Outcome::ShortAtDate);
}
