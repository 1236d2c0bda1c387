// The customer settlement list and the "Model 02" receipt's balance on a company holding 200,000
// settlements. The list as it opens ("Règlements Clients": the settlements of the kind over the fiscal
// year opened with the list's lines, the list's logic over them, its first 100 rows fetched) against a
// bare fetch of the same 100 rows in the same run, and apart the footer the list then asks of the server
// (count and sums over every settlement of the period); the balance of one settlement of a customer with
// 10,000 settlements and 20,000 sales (SOLDE_CLIENT_REGLT) against a hand-written aggregate of the same
// figures. Prints the mean times and their ratios.
// --tiny: 200 settlements, 100 of them and 200 sales for the customer, one run of each.
#include "bench/tiny.h"
#include "core/common/clock.h"
#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/procedures/balances.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/scripted_interaction.h"
#include "documents/list_totals.h"
#include "treasury/settlement_list.h"
#include "treasury/settlement_schema.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

using namespace vorta;

namespace {

// These three are variables, not constants, because main lowers them for --tiny. That has to
// happen before fill runs: fill builds the rows from them, and the list benchmark later derives
// the count it expects from g_settlements.
int g_settlements = 200000;
int g_customerSettlements = 10000;
int g_customerSales = 20000;
constexpr int kRows = 100;
constexpr int kCustomer = 1;
// The benchmark functions receive only a benchmark::State, so the open data module reaches them
// through this global. main sets it after the rows are committed and resets it before returning.
std::unique_ptr<TDM> g_dm;
ScriptedInteraction g_ui;

// Sums the time of the measured part alone, since the loops also do work such as checks that the
// library's own timing includes. A benchmark that never ran, for instance one left out by a
// filter, keeps runs at 0, and mean() then gives 0 instead of dividing by zero.
struct Times
{
    double ms = 0;
    int runs = 0;
    double mean() const { return runs ? ms / runs : 0; }
};
Times g_list, g_footer, g_bareList, g_balance, g_bareBalance;

// The statements passed here use :I, :K and :T for the block's own variables, so callers put their
// values into the text with arg instead of binding them.
void raw(db::Transaction& tr, const QString& sql)
{
    db::Query q(tr, sql);
    q.executeRaw();
}

// Settlements of every kind spread over the year, one in four a customer payment of the customer
// measured until it has its 10,000; sales of that customer, every 20 minutes from January.
void fill(db::Transaction& tr)
{
    // K cycles through 0 to 3, so a quarter of the rows are of kind 1. I = 5 gives K = 1 and I / 4
    // = 1, below the limit, so it goes to the measured customer; I = 40001 gives 10000, no longer
    // below it, and goes to party 100 + 1. Other parties start at 100 and never mix with customer
    // 1. MOD(I, 360) keeps the dates between 1 January and 26 December 2026.
    raw(tr,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE K INTEGER; DECLARE T INTEGER; BEGIN "
            "WHILE (I < %1) DO BEGIN K = MOD(I, 4); T = IIF(K = 1 AND I / 4 < %2, %3, 100 + MOD(I, 500)); "
            "INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, DATE_REGT, DATETIME_PIECE, ID_TIER, ID_CPTE, "
            "NUM_PIECE, MONTANT, REMISE, LOCKED, ETAT, DENOMINATION) VALUES (10 + :I, :K, "
            "DATEADD(MOD(:I, 360) DAY TO DATE '2026-01-01'), DATEADD(MOD(:I, 360) DAY TO TIMESTAMP "
            "'2026-01-01 10:00:00'), :T, 1, :I / 4 + 1, 100 + MOD(:I, 900), 0, 1, 'Ok', 'Tiers ' || :T); "
            "I = I + 1; END END")
            .arg(g_settlements)
            .arg(g_customerSettlements)
            .arg(kCustomer));
    // Seventy-two sales of 20 minutes make one day, hence I / 72 for the date. All have nature 2
    // and AJOUTER_CREANCE 1, so the hand-written aggregate adds each as plus 1000.
    raw(tr,
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                       "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, "
                       "DATETIME_PIECE, ID_CLIENT, ID_MAGAZIN, TOTAL_FACTURE, AJOUTER_CREANCE) VALUES "
                       "(500000 + :I, 2, LPAD(:I + 1, 6, '0'), DATEADD(:I / 72 DAY TO DATE '2026-01-01'), "
                       "DATEADD(:I * 20 MINUTE TO TIMESTAMP '2026-01-01 08:00:00'), %2, 1, 1000, 1); "
                       "I = I + 1; END END")
            .arg(g_customerSales)
            .arg(kCustomer));
    // The data module is opened later and apart from this transaction, so it sees the rows only
    // once they are committed.
    tr.commit();
}

// Runs at the start of each timed pass, so closing first makes the query run again instead of
// reusing rows already fetched. The period covers every date fill writes, which is why the footer
// must count exactly a quarter of the settlements.
void prepareList(TDM& dm)
{
    const documents::DocumentSchema& s = treasury::settlementSchema();
    data::Dataset& h = dm.REGLT_TIERS();
    h.close();
    h.setSqlLine(4, s.noGridFilter);
    h.setParam(s.kindParam, treasury::settlement_kinds::CustomerPayment);
    h.setParam(s.fromParam, QDate(2026, 1, 1));
    h.setParam(s.toParam, QDate(2026, 12, 31));
    h.open();
}

void BM_OpenSettlementList(benchmark::State& state)
{
    FixedClock clock{QDateTime(QDate(2026, 6, 30), QTime(9, 0))};
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        prepareList(*g_dm);
        treasury::SettlementList list(*g_dm, g_ui, clock, treasury::settlement_kinds::CustomerPayment, {});
        data::Dataset& h = list.documents();
        // Asks only for the rows still missing and stops when a fetch brings none. That end
        // matters with --tiny, where the kind has 200 / 4 = 50 rows and 100 can never be reached.
        while (h.recordCount() < kRows && h.fetchMore(kRows - h.recordCount()) > 0) {
        }
        // One instant ends the list's time and starts the footer's, so the server's count and sums
        // stay out of the ratio with the bare fetch.
        const auto t1 = std::chrono::steady_clock::now();
        g_list.ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
        ++g_list.runs;
        const documents::ListTotals totals =
            documents::listTotals(h, {QStringLiteral("REMISE"), QStringLiteral("MONTANT")});
        g_footer.ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count();
        ++g_footer.runs;
        // Guards against timing an empty or wrongly filtered list. The full run needs at least
        // min(100, 50000) = 100 rows and a count of 50000; the tiny one needs 50 and 50.
        if (h.recordCount() < std::min(kRows, g_settlements / 4) || totals.count != g_settlements / 4) {
            state.SkipWithError("the list did not show the kind's settlements");
            // SkipWithError does not leave the loop by itself, so the function has to return.
            return;
        }
        h.close();
    }
}

void BM_BareListFetch(benchmark::State& state)
{
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // The limit, kind and period are written into the text, so a change to kRows or to
        // prepareList's parameters must be repeated here or the two times no longer compare the
        // same rows. Building the query is inside the timed part.
        db::Query q(g_dm->TR_VORTA,
                    QStringLiteral("SELECT FIRST 100 * FROM REGL_TIERS WHERE TYPE_REGT = 1 AND ID_TIER >= 0 "
                                   "AND DATE_REGT BETWEEN '2026-01-01' AND '2026-12-31' "
                                   "ORDER BY DATE_REGT DESC, NUM_PIECE DESC"));
        q.open();
        int rows = 0;
        while (q.next())
            ++rows;
        q.close();
        g_bareList.ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++g_bareList.runs;
        benchmark::DoNotOptimize(rows);
    }
}

// The customer's settlement in the middle of the year.
struct Target
{
    int id = 0;
    QDateTime moment;
    Money amount;
};
Target g_target;

// Computes the balance around the settlement main stored in g_target, which must therefore be set
// before the benchmarks run.
void BM_Model02Balance(benchmark::State& state)
{
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const procedures::SettlementBalance b = procedures::settlementBalance(
            g_dm->TR_VORTA, g_target.id, kCustomer, g_target.moment, g_target.amount);
        g_balance.ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++g_balance.runs;
        benchmark::DoNotOptimize(b.after);
    }
}

void BM_BareBalance(benchmark::State& state)
{
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Opening balance, plus sales, minus other payments up to the settlement's moment. For 3
        // June 10:00 the full fill gives 153 * 72 + 6 + 1 = 11023 sales, so 11,023,000. The
        // settlement itself is excluded by its id, while others at the same moment still count.
        // Each COALESCE is needed because a missing customer or a sum over no rows is NULL, which
        // would make the whole result NULL.
        const QVariant before = db::selectValue(
            g_dm->TR_VORTA,
            QStringLiteral(
                "SELECT COALESCE((SELECT SOLDE_INI FROM CLIENTS WHERE ID_CLIENT = :C), 0) "
                "+ (SELECT COALESCE(SUM(IIF(NATURE_SORTIE IN (5, 7), -TOTAL_FACTURE, TOTAL_FACTURE)), 0) "
                "FROM ENTETE_SORTIES WHERE ID_CLIENT = :C AND AJOUTER_CREANCE = 1 AND DATETIME_PIECE <= :D) "
                "- (SELECT COALESCE(SUM(MONTANT), 0) FROM REGL_TIERS WHERE ID_TIER = :C "
                "AND TYPE_REGT IN (1, 2) AND DATETIME_PIECE <= :D AND ID_REGL <> :R) FROM RDB$DATABASE"),
            {{QStringLiteral("C"), kCustomer},
             {QStringLiteral("D"), g_target.moment},
             {QStringLiteral("R"), g_target.id}});
        g_bareBalance.ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++g_bareBalance.runs;
        // Runs after the time is taken, so it does not weigh on g_bareBalance, though the
        // library's own figure for this benchmark includes it. Both sides must agree exactly, or
        // the ratio would compare different calculations.
        const procedures::SettlementBalance check = procedures::settlementBalance(
            g_dm->TR_VORTA, g_target.id, kCustomer, g_target.moment, g_target.amount);
        if (moneyFromVariant(before) != check.before) {
            state.SkipWithError("the balance and the aggregate differ");
            return;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Read before ReportUnrecognizedArguments, which makes the program stop with 1 on an argument
    // the library does not know.
    const bool tiny = tiny::takeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    if (tiny) {
        g_settlements = 200;
        g_customerSettlements = 100;
        g_customerSales = 200;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    test::CompanyCopies copies = test::freshTestCompany(QStringLiteral("settlement_bench"));
    {
        // The braces end the transaction and then its connection before the data module opens the
        // same company.
        db::Database database;
        database.setParams(test::embeddedParams(copies.company));
        database.connect();
        db::Transaction tr(database);
        fill(tr);
    }
    g_dm = vorta::test::openDataModule(copies);
    g_dm->PARAMETRES().open();
    {
        // Ordering by id makes the choice repeatable: the first match is I = 153 of the fill, thus
        // id 163, 3 June at 10:00, amount 100 + 153 = 253. It exists in the tiny fill too.
        db::Query q(
            g_dm->TR_VORTA,
            QStringLiteral("SELECT FIRST 1 ID_REGL, DATETIME_PIECE, MONTANT FROM REGL_TIERS WHERE "
                           "ID_TIER = :C AND TYPE_REGT = 1 AND DATE_REGT >= '2026-06-01' ORDER BY ID_REGL"));
        q.bind(QStringLiteral("C"), kCustomer);
        q.open();
        if (!q.next()) {
            std::fprintf(stderr, "no settlement of the customer in June\n");
            return 1;
        }
        g_target = {int(q.value(0).toLongLong()), q.value(1).toDateTime(), moneyFromVariant(q.value(2))};
    }
    // A fixed count keeps the library from choosing its own number of passes, so each mean rests
    // on ten passes, or one with --tiny.
    const int iterations = tiny ? 1 : 10;
    benchmark::RegisterBenchmark("BM_OpenSettlementList", BM_OpenSettlementList)
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BareListFetch", BM_BareListFetch)
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Model02Balance", BM_Model02Balance)
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BareBalance", BM_BareBalance)
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    // The means exist only after RunSpecifiedBenchmarks has filled the globals. A ratio whose
    // divisor is 0 prints as 0.00.
    std::printf("settlement list: %.1f ms, bare fetch %.1f ms, ratio %.2f\n", g_list.mean(),
                g_bareList.mean(), g_bareList.mean() > 0 ? g_list.mean() / g_bareList.mean() : 0.0);
    std::printf("  its footer over the whole period: %.1f ms\n", g_footer.mean());
    std::printf("Model 02 balance: %.2f ms, aggregate %.2f ms, ratio %.2f\n", g_balance.mean(),
                g_bareBalance.mean(),
                g_bareBalance.mean() > 0 ? g_balance.mean() / g_bareBalance.mean() : 0.0);
    // Left to itself, the global would be destroyed after main returns, when the application
    // object and the company copies are already gone.
    g_dm.reset();
    return 0;
}
