/*
 * Closes the test company's year up to 30 June and checks that the figures at the year's end do
 * not move while the earlier documents disappear. The fixture writes and commits six rounds of
 * documents, three up to the date and three after it. The tests take a snapshot of stock, party
 * balances and treasury, run the closing, take the snapshot again and compare the two. Further
 * tests add parties with two balances, an entry whose goods arrive late, and runs that fail midway
 * and must leave the year untouched.
 */
#include "closing/partial_closing.h"

#include "closing/tests/mixed_parties.h"
#include "core/testing/db_fixture.h"
#include "core/testing/documents.h"
#include "core/testing/test_company.h"
#include "treasury/receivables.h"
#include "treasury/treasury_balances.h"

#include <QFile>
#include <gtest/gtest.h>
#include <map>

using namespace vorta;
using namespace vorta::test;

namespace {

// What must read the same after a partial closing: every depot's stock and cost, each customer's and
// supplier's balance and each treasury account's, all at the year's end.
struct PartialClosingFigures
{
    // Keyed "depot/reference", with "stock@cost" as the value, so a change of cost alone also
    // breaks the equality.
    std::map<QString, QString> stock;
    std::map<QString, QString> receivables, payables, treasury;
    // Compares the four maps key by key, so a party or an article missing on one side counts as a
    // difference, not only a changed figure.
    bool operator==(const PartialClosingFigures&) const = default;
};

// Everything is read in one transaction. Articles with no stock left are not listed, so one that
// falls to zero shows as a missing key.
PartialClosingFigures partialClosingFiguresOf(db::Database& database)
{
    PartialClosingFigures f;
    db::Transaction tr(database);
    db::Query q(tr, QStringLiteral(
                        "SELECT M.MAGAZIN, S.REF, S.STOCK, S.COUT FROM MAGAZINS M, "
                        "ETAT_STOCK_DEPOT(M.ID_MAG, :D) S WHERE S.ID_ARTICLE IS NOT NULL AND S.STOCK <> 0"));
    q.bind(QStringLiteral("D"), QDate(2026, 12, 31));
    q.open();
    while (q.next())
        f.stock[q.value(0).toString() + QLatin1Char('/') + q.value(1).toString()] =
            q.value(2).toString() + QLatin1Char('@') + q.value(3).toString();
    for (const treasury::PartyBalance& b : treasury::receivables(tr, QDate(2026, 1, 1), QDate(2026, 12, 31)))
        f.receivables[b.code] = b.balance.toString();
    for (const treasury::PartyBalance& b : treasury::payables(tr, QDate(2026, 1, 1), QDate(2026, 12, 31)))
        f.payables[b.code] = b.balance.toString();
    for (const treasury::AccountBalance& b : treasury::treasuryBalances(tr))
        f.treasury[b.name] = b.balance.value_or(Money()).toString();
    return f;
}

// Opens its own transaction, so it counts committed rows; what another transaction has not
// committed yet stays out.
int countIn(db::Database& database, const char* sql)
{
    db::Transaction tr(database);
    return db::selectValue(tr, QLatin1String(sql)).toInt();
}

// The test company after a year of documents on both sides of 30 June: purchases and sales in both
// depots, a transfer, settlements, expenses, a receipt, a fund transfer, serial numbers, transport
// expenses, an expense note and archived pages.
class PartialClosing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = freshTestCompany(QStringLiteral("partial")).company;
        year.setParams(embeddedParams(path));
        year.connect();
        db::Transaction tr(year);
        // Writes through `tr`, like the statements below, so the whole year of documents becomes
        // visible at the single commit.
        StockDocuments docs(tr);
        const auto exec = [&](const char* sql, const QVariantMap& params = {}) {
            db::executeSql(tr, QLatin1String(sql), params);
        };
        // The receipts, the supplier settlements and the fund transfers below need this second
        // account.
        exec("INSERT INTO COMPTES_TRESORIE (ID_CPTE, NOM_CPTE, SOLDE_INI) VALUES (2, '512 Banque', 100000)");
        int month = 0;
        // Three days up to 30 June and three after it. 30 June and 1 July stand on either side of
        // the limit, which shows that the closing date itself is purged.
        for (const QDate day : {QDate(2026, 2, 10), QDate(2026, 4, 20), QDate(2026, 6, 30), QDate(2026, 7, 1),
                                QDate(2026, 9, 15), QDate(2026, 11, 28)}) {
            // A running number from 1 to 6, not the calendar month. Added to a different base for
            // each table, it gives ids that do not meet: the first settlements are 101 and 201,
            // the first expense 301.
            ++month;
            const QString n = QStringLiteral("%1").arg(month, 5, 10, QLatin1Char('0'));
            // The purchase exceeds the sale below by 15 in each round (41 against 26 in the
            // first), which leaves enough for the transfer of 3. The cost rises by 10 each time,
            // from 620 to 670, so a wrong average cost would show in the snapshot.
            const int entry = docs.purchase(day, 40 + month, Money::fromInt(610 + 10 * month), 1, 1, n);
            docs.purchase(day, 10, Money::fromInt(480 + month), 3, 2, QStringLiteral("B") + n);
            const int sale = docs.sell(day, 25 + month, n, 1, 1, 1);
            // The sale gives back its line, whereas the customer, the total, the serial numbers
            // and the transport expenses hang on the header.
            const int header = docs.headerOf(sale);
            // Customers 2 and 1 take turns, so each has sales on both sides of the date. The
            // totals run from 21 000 to 26 000.
            exec("UPDATE ENTETE_SORTIES SET ID_CLIENT = :C, TOTAL_FACTURE = :T, AJOUTER_CREANCE = 1 "
                 "WHERE ID_ENT_SORT = :H",
                 {{"C", 1 + month % 2}, {"T", 20000 + 1000 * month}, {"H", header}});
            docs.transfer({.number = n,
                           .date = day,
                           .article = 1,
                           .from = 1,
                           .to = 2,
                           .quantity = 3,
                           .pamp = Money::fromInt(600)});
            // Kind 1 settles the customer of this round's sale; kind 0 below settles supplier 10.
            // The account is set by a separate update after each one.
            writeSettlement(tr, {.id = 100 + month,
                                 .kind = 1,
                                 .party = 1 + month % 2,
                                 .amount = Money::fromInt(5000 + month),
                                 .date = day});
            exec("UPDATE REGL_TIERS SET ID_CPTE = 1 WHERE ID_REGL = :R", {{"R", 100 + month}});
            writeSettlement(
                tr, {.id = 200 + month, .kind = 0, .party = 10, .amount = Money::fromInt(3000), .date = day});
            exec("UPDATE REGL_TIERS SET ID_CPTE = 2 WHERE ID_REGL = :R", {{"R", 200 + month}});
            exec("INSERT INTO DEPENSES (ID_DEP, DATE_DEP, ID_CPTE, MONTANT, ETAT) VALUES (:I, :D, 1, :M, "
                 "'Ok')",
                 {{"I", 300 + month}, {"D", day}, {"M", 700 + month}});
            exec("INSERT INTO RECETTES (ID_REC, DATE_REC, ID_CPTE, MONTANT, ETAT) VALUES (:I, :D, 2, 450, "
                 "'Ok')",
                 {{"I", 400 + month}, {"D", day}});
            exec("INSERT INTO VIR_FONDS (ID_VIR, DATE_OPER, ID_COMPTE_DEBIT, ID_COMPTE_CREDIT, MONTANT) "
                 "VALUES "
                 "(:I, :D, 1, 2, 1500)",
                 {{"I", 500 + month}, {"D", day}});
            // This number has left with the sale. The next one has an entry but no ID_SORTIE, so
            // it is still in stock; the closing treats the two differently.
            exec("INSERT INTO NUM_SERIES (ID_NUM, ID_ARTICLE, NUM_SERIE, ID_ENTREE, ID_SORTIE) VALUES "
                 "(:I, 1, :S, :E, :H)",
                 {{"I", 600 + month}, {"S", QStringLiteral("SN-OUT-") + n}, {"E", entry}, {"H", header}});
            exec("INSERT INTO NUM_SERIES (ID_NUM, ID_ARTICLE, NUM_SERIE, ID_ENTREE) VALUES (:I, 1, :S, :E)",
                 {{"I", 700 + month}, {"S", QStringLiteral("SN-IN-") + n}, {"E", entry}});
            exec("INSERT INTO DEPENSES_TR (ID_DEP_TR, ID_ENTETE, LIBELLES, MNT_DEP_TR) VALUES (:I, :H, "
                 "'Gasoil', "
                 "1200)",
                 {{"I", 800 + month}, {"H", header}});
            exec("INSERT INTO NOTES_DEPENSES (ID_NOTE_DEP, NUM_NOTE_DEP, DATE_NOTE_DEP, MONTANT_NOTE_DEP) "
                 "VALUES "
                 "(:I, :N, :D, 90)",
                 {{"I", 900 + month}, {"N", n}, {"D", day}});
            exec("INSERT INTO DET_NTE_DEP (ID_DET, ID_ENTET, DESIGNATION, QTE, MONTANT) VALUES (:I, :H, "
                 "'Repas', "
                 "1, 90)",
                 {{"I", 900 + month}, {"H", 900 + month}});
            // ID_PIECE is the id of this round's customer settlement, so the page must go when
            // that settlement is purged.
            exec("INSERT INTO ARCHIVES (ID_ARCHIVE, ID_CAT, ID_PIECE) VALUES (:I, 4, :R)",
                 {{"I", 1000 + month}, {"R", 100 + month}});
        }
        tr.commit();
    }
    void TearDown() override
    {
        // Disconnected first, so that the file is no longer held open when it is removed.
        year.disconnect();
        QFile::remove(path);
    }

    QString path;
    db::Database year;
};

TEST_F(PartialClosing, KeepsEveryBalanceAndStockAfterTheDate)
{
    const PartialClosingFigures before = partialClosingFiguresOf(year);
    // Two empty snapshots would compare equal and prove nothing.
    ASSERT_FALSE(before.stock.empty());
    ASSERT_FALSE(before.receivables.empty());
    QStringList said;
    const closing::PartialClosingResult done =
        closing::closeUpTo(year, {QDate(2026, 6, 30), false, [&](const QString& s) { said << s; }});
    EXPECT_FALSE(said.isEmpty());
    EXPECT_EQ(partialClosingFiguresOf(year), before);

    // The documents up to the date are gone with what hangs on them; those after it stay whole.
    EXPECT_EQ(countIn(year, "SELECT COUNT(*) FROM ENTETE_SORTIES WHERE DATE_PIECE <= '2026-06-30'"), 0);
    // The sales of 1 July, 15 September and 28 November remain.
    EXPECT_EQ(countIn(year, "SELECT COUNT(*) FROM ENTETE_SORTIES"), 3);
    // Looks for sale lines left behind without their header.
    EXPECT_EQ(countIn(year, "SELECT COUNT(*) FROM SORTIES S WHERE NOT EXISTS (SELECT 1 FROM ENTETE_SORTIES H "
                            "WHERE H.ID_ENT_SORT = S.ID_ENTETE)"),
              0);
    // Two settlements a round, one customer and one supplier, for the three rounds left.
    EXPECT_EQ(countIn(year, "SELECT COUNT(*) FROM REGL_TIERS"), 6);
    EXPECT_EQ(countIn(year, "SELECT COUNT(*) FROM DEPENSES_TR"), 3);
    EXPECT_EQ(countIn(year, "SELECT COUNT(*) FROM DET_NTE_DEP"), 3);
    EXPECT_EQ(countIn(year, "SELECT COUNT(*) FROM ARCHIVES"), 3);
    // The closing reports the pages it removed, here those of the first three rounds: 1000 + 1 to
    // 1000 + 3.
    EXPECT_EQ(done.archivePages, (QList<qint64>{1001, 1002, 1003}));
    // Numbers that went out up to the date go; those still in stock stay, their entry now the
    // opening inventory.
    EXPECT_EQ(countIn(year, "SELECT COUNT(*) FROM NUM_SERIES WHERE NUM_SERIE STARTING WITH 'SN-OUT-'"), 3);
    EXPECT_EQ(countIn(year, "SELECT COUNT(*) FROM NUM_SERIES WHERE NUM_SERIE STARTING WITH 'SN-IN-'"), 6);
    // Every opening row now carries the closing date, including those that stood there before.
    EXPECT_EQ(countIn(year, "SELECT COUNT(*) FROM INVENTAIRE WHERE DATE_INVENTAIRE <> '2026-06-30'"), 0);
    // Guards the line above, which an empty inventory would satisfy as well.
    EXPECT_GT(done.inventoryRows, 0);
}

// A party that is both customer and supplier keeps both of its balances: what it owed and was owed up
// to the date moves into the opening balance of each side, whichever side it was entered as.
TEST_F(PartialClosing, KeepsBothBalancesOfAPartyThatIsBoth)
{
    std::vector<MixedParty> parties;
    {
        // Committed in its own block, so that the snapshot and the closing both find the parties.
        db::Transaction tr(year);
        parties = addMixedParties(tr);
        tr.commit();
    }
    const PartialClosingFigures before = partialClosingFiguresOf(year);
    closing::closeUpTo(year, {QDate(2026, 6, 30)});
    EXPECT_EQ(partialClosingFiguresOf(year), before);
    db::Transaction tr(year);
    // The only early purchase of these two parties is the 400 of M4801 in March; the one of M4802
    // is from October.
    EXPECT_EQ(countIn(year, "SELECT COUNT(*) FROM ENTETE_ENTREES WHERE ID_FOURN IN (4801, 4802) AND "
                            "DATE_FACT <= '2026-06-30'"),
              0);
    for (const MixedParty& p : parties) {
        SCOPED_TRACE(p.code.toStdString());
        // For M4801 the customer side is 300 + 1000 = 1300 and the supplier side 120 + 400 - 100 =
        // 420. The 1000 and the 400 lie before the date and survive only through the opening
        // balances, while the settlement of 100 is an October document that stays.
        EXPECT_EQ(sidesOf(tr, p.code, QDate(2026, 1, 1), QDate(2026, 12, 31)), std::pair(p.owed, p.owing));
        // each side that owes something is in the figures compared
        EXPECT_EQ(before.receivables.count(p.code), p.owed.isZero() ? 0u : 1u);
        // A side that owes nothing is not listed: M4804, only bought from, appears among the
        // payables with 75 and not among the receivables.
        EXPECT_EQ(before.payables.count(p.code), p.owing.isZero() ? 0u : 1u);
    }
}

// An import file invoiced before the date whose goods entered stock after it stays whole, with its
// attached invoice and its archived page: the stock after the date holds its goods, which the opening
// inventory at the date does not.
TEST_F(PartialClosing, KeepsAnEntryWhoseGoodsCameInAfterTheDate)
{
    {
        db::Transaction tr(year);
        StockDocuments docs(tr);
        const int file =
            docs.purchase(QDate(2026, 6, 19), 55, Money::fromInt(640), 1, 1, QStringLiteral("EXP"));
        // Only the lines move to 11 July. The header keeps its invoice date of 19 June, so the two
        // dates fall on either side of the closing.
        db::executeSql(tr,
                       QStringLiteral("UPDATE ENTREES SET DATE_ENTREE = '2026-07-11' WHERE ID_ENTETE = :H"),
                       {{QStringLiteral("H"), file}});
        db::executeSql(
            tr,
            QStringLiteral("INSERT INTO FACT_DD_JOINTE (ID_FACT, ID_DD, DATE_FACT) VALUES (9901, :H, "
                           "'2026-06-20')"),
            {{QStringLiteral("H"), file}});
        db::executeSql(
            tr, QStringLiteral("INSERT INTO ARCHIVES (ID_ARCHIVE, ID_CAT, ID_PIECE) VALUES (9902, 1, :H)"),
            {{QStringLiteral("H"), file}});
        tr.commit();
    }
    const PartialClosingFigures before = partialClosingFiguresOf(year);
    const closing::PartialClosingResult done = closing::closeUpTo(year, {QDate(2026, 6, 30)});
    EXPECT_EQ(partialClosingFiguresOf(year), before);
    // The one left is the file added here; the fixture's own entries up to the date are purged.
    EXPECT_EQ(countIn(year, "SELECT COUNT(*) FROM ENTETE_ENTREES WHERE DATE_FACT <= '2026-06-30'"), 1);
    EXPECT_EQ(countIn(year, "SELECT COUNT(*) FROM ENTREES WHERE DATE_ENTREE = '2026-07-11'"), 1);
    EXPECT_EQ(countIn(year, "SELECT COUNT(*) FROM FACT_DD_JOINTE WHERE ID_FACT = 9901"), 1);
    EXPECT_EQ(countIn(year, "SELECT COUNT(*) FROM ARCHIVES WHERE ID_ARCHIVE = 9902"), 1);
    // The page must also be missing from the list returned, which names the pages that were
    // removed.
    EXPECT_FALSE(done.archivePages.contains(9902));
}

TEST_F(PartialClosing, LeavesTheYearAsItWasWhenItCannotGoThrough)
{
    const PartialClosingFigures before = partialClosingFiguresOf(year);
    // Baseline for all the cases: each must leave the year as it was, so the next one starts from
    // the same state.
    const int documents = countIn(year, "SELECT COUNT(*) FROM ENTETE_SORTIES");
    struct Case
    {
        const char* name;
        QDate day;
        // Null where the date alone must cause the refusal; otherwise the start of the step's text
        // as the progress callback receives it.
        const char* failingAt; // a step that fails, or none
        const char* message;
    };
    // The first two dates miss 2026 by a single day on each side. The last two use a valid date
    // and fail inside the run, at two different steps.
    for (const Case& c : {Case{"before the year", QDate(2025, 12, 31), nullptr, "comprise entre"},
                          Case{"after the year", QDate(2027, 1, 1), nullptr, "comprise entre"},
                          Case{"opening stock fails", QDate(2026, 6, 30), "Stock initial", "panne simulée"},
                          Case{"check fails", QDate(2026, 6, 30), "Contrôle", "panne simulée"}}) {
        SCOPED_TRACE(c.name);
        closing::PartialClosingRequest request{c.day};
        // Throws a plain runtime_error out of the progress callback. The closing must turn it into
        // a PartialClosingError that keeps the text and adds that nothing was changed. A step name
        // that matched nothing would let the closing through and fail the test.
        request.progress = [&](const QString& step) {
            if (c.failingAt && step.startsWith(QString::fromUtf8(c.failingAt)))
                throw std::runtime_error("panne simulée");
        };
        try {
            closing::closeUpTo(year, request);
            ADD_FAILURE() << "the partial closing went through";
        } catch (const closing::PartialClosingError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("rien n'a été modifié")));
        }
        EXPECT_EQ(countIn(year, "SELECT COUNT(*) FROM ENTETE_SORTIES"), documents);
        EXPECT_EQ(partialClosingFiguresOf(year), before);
    }
}

} // namespace
