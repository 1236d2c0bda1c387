// The receivables of 2,000 customers (ETAT_CREANCES over the second half of the year, as the
// "Etat des creances" list reads it) against hand-written grouped queries giving the same figures (the
// sales and the settlements grouped by customer, put together in the program), in the same run, on a company
// holding 100,000 sales and 40,000 settlements spread over its customers. Prints the mean times and their
// ratio.
// --tiny: 20 customers, 200 sales and 80 settlements, one run of each.
#include "bench/tiny.h"
#include "core/db/database.h"
#include "core/testing/db_fixture.h"
#include "treasury/receivables.h"

#include <QCoreApplication>
#include <QHash>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>

using namespace vorta;

namespace {

// Sizes of the generated company. main lowers them for --tiny before fill runs, and BM_Receivables
// expects one row for each of g_customers, so they must not change once the data is written.
int g_customers = 2000;
int g_sales = 100000;
int g_settlements = 40000;
// Both bounds belong to the period. Rows are dated from 1 January 2026 on, so those before 1 July
// feed the balance carried into it.
const QDate kFrom(2026, 7, 1);
const QDate kTo(2026, 12, 31);
std::unique_ptr<db::Database> g_db;

// Wall time added up by the benchmark bodies themselves, so that each decides what its clock
// covers. The mean is 0 when nothing ran, for instance when a filter left the benchmark out.
struct Times
{
    double ms = 0;
    int runs = 0;
    double mean() const { return runs ? ms / runs : 0; }
};
Times g_list, g_bare;
// Sum of the balances in the last iteration of each benchmark, compared by main at the end.
Money g_listTotal, g_bareTotal;

void raw(db::Transaction& tr, const QString& sql)
{
    db::Query q(tr, sql);
    q.executeRaw();
}

// Customers with an opening balance one in two; sales of every kind that adds to the receivables (one
// in ten a credit note or a return) and customer payments and commercial credit notes, over the year.
void fill(db::Transaction& tr)
{
    // Even ids get an opening balance of 1000 and odd ids NULL, so a reader has to cope with a
    // missing balance.
    raw(tr, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                           "INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, SOLDE_INI) VALUES "
                           "(:I, 'C' || LPAD(:I, 5, '0'), 'Client ' || LPAD(:I, 5, '0'), 1, "
                           "IIF(MOD(:I, 2) = 0, 1000, NULL)); I = I + 1; END END")
                .arg(g_customers));
    raw(tr, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                           "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, "
                           "ID_CLIENT, ID_MAGAZIN, TOTAL_FACTURE, AJOUTER_CREANCE) VALUES (1000 + :I, "
                           "DECODE(MOD(:I, 10), 0, 5, 1, 7, 2, 2, 3, 3, 1), LPAD(:I + 1, 6, '0'), "
                           "DATEADD(MOD(:I, 365) DAY TO DATE '2026-01-01'), 1 + MOD(:I, %2), 1, "
                           "100 + MOD(:I, 900), IIF(MOD(:I, 17) = 0, 0, 1)); I = I + 1; END END")
                .arg(g_sales)
                .arg(g_customers));
    // The factor 3 has no common divisor with 2,000 or 20, so the settlements reach each customer.
    // I = 5 gives type 2, amount 55, customer 16, dated 5 February.
    raw(tr,
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                       "INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, DATE_REGT, ID_TIER, ID_CPTE, MONTANT, "
                       "ETAT) VALUES (10 + :I, IIF(MOD(:I, 5) = 0, 2, 1), "
                       "DATEADD(MOD(:I * 7, 365) DAY TO DATE '2026-01-01'), 1 + MOD(:I * 3, %2), 1, "
                       "50 + MOD(:I, 400), 'Ok'); I = I + 1; END END")
            .arg(g_settlements)
            .arg(g_customers));
    // The benchmarks read through transactions of their own, which see only committed rows.
    tr.commit();
}

void BM_Receivables(benchmark::State& state)
{
    db::Transaction tr(*g_db);
    for (auto _ : state) {
        // The clock covers the call alone; totalling and the row count check come after it stops.
        const auto t0 = std::chrono::steady_clock::now();
        const std::vector<treasury::PartyBalance> rows = treasury::receivables(tr, kFrom, kTo);
        g_list.ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++g_list.runs;
        Money total;
        for (const treasury::PartyBalance& r : rows)
            total += r.balance;
        g_listTotal = total;
        if (int(rows.size()) != g_customers) {
            state.SkipWithError("the receivables did not list every customer");
            return;
        }
    }
}

// What one would write by hand: the customers' opening balances, their sales and their settlements
// each grouped by customer on the server, put together by customer here.
void BM_BareGroupedQuery(benchmark::State& state)
{
    // One customer's figures, gathered from three result sets. listed tells a customer with
    // something to report from one that merely exists in CLIENTS.
    struct Sums
    {
        Money opening, salesBefore, sales, settledBefore, settled;
        bool listed = false;
    };
    db::Transaction tr(*g_db);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QHash<qint64, Sums> byCustomer;
        // Runs one grouped query and hands each row to take with the Sums of the customer in
        // column 0. The hash creates a zeroed entry on first sight, so a customer missing from one
        // query still adds up. The period is bound only where the statement names it, which the
        // CLIENTS query does not.
        const auto read = [&](const char* sql, const std::function<void(Sums&, const db::Query&)>& take) {
            db::Query q(tr, QLatin1String(sql));
            if (q.paramNames().contains(QStringLiteral("D1")))
                q(QStringLiteral("D1"), kFrom)(QStringLiteral("D2"), kTo);
            q.open();
            while (q.next()) {
                Sums& s = byCustomer[q.value(0).toLongLong()];
                take(s, q);
            }
        };
        const auto money = [](const db::Query& q, int c) {
            return q.isNull(c) ? Money() : q.value(c).value<Money>();
        };
        read("SELECT ID_CLIENT, SOLDE_INI FROM CLIENTS WHERE CLIENT = 1", [&](Sums& s, const db::Query& q) {
            s.opening = money(q, 1);
            s.listed = s.listed || s.opening != Money();
        });
        // Kinds 5 and 7 count negatively. A sale after :D2 adds 0 to both sums.
        read("SELECT ID_CLIENT, "
             "SUM(IIF(DATE_PIECE < :D1, IIF(NATURE_SORTIE IN (5, 7), -TOTAL_FACTURE, TOTAL_FACTURE), 0)), "
             "SUM(IIF(DATE_PIECE BETWEEN :D1 AND :D2, IIF(NATURE_SORTIE IN (5, 7), -TOTAL_FACTURE, "
             "TOTAL_FACTURE), 0)) FROM ENTETE_SORTIES WHERE AJOUTER_CREANCE = 1 AND ID_CLIENT > 0 "
             "GROUP BY ID_CLIENT",
             [&](Sums& s, const db::Query& q) {
                 s.salesBefore = money(q, 1);
                 s.sales = money(q, 2);
                 s.listed = true;
             });
        read("SELECT ID_TIER, SUM(IIF(DATE_REGT < :D1, MONTANT, 0)), "
             "SUM(IIF(DATE_REGT BETWEEN :D1 AND :D2, MONTANT, 0)) FROM REGL_TIERS "
             "WHERE TYPE_REGT IN (1, 2) AND ID_TIER > 0 GROUP BY ID_TIER",
             [&](Sums& s, const db::Query& q) {
                 s.settledBefore = money(q, 1);
                 s.settled = money(q, 2);
                 s.listed = true;
             });
        Money total;
        int rows = 0;
        for (const Sums& s : std::as_const(byCustomer)) {
            if (!s.listed)
                continue;
            // Opening 1000, earlier sales 500 less 200 settled, then period sales 300 less 100
            // settled give 1500.
            total += s.opening + s.salesBefore - s.settledBefore + s.sales - s.settled;
            ++rows;
        }
        // Merging the three results is part of the hand-written work, so the clock stops only
        // after it.
        g_bare.ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++g_bare.runs;
        g_bareTotal = total;
        benchmark::DoNotOptimize(rows);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool tiny = tiny::takeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    if (tiny) {
        g_customers = 20;
        g_sales = 200;
        g_settlements = 80;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const QString path = test::freshCompanyCopy(QStringLiteral("receivables_bench"));
    g_db = std::make_unique<db::Database>();
    g_db->setParams(test::embeddedParams(path));
    g_db->connect();
    {
        db::Transaction tr(*g_db);
        fill(tr);
    }
    // A fixed count keeps the library from choosing its own, so each mean rests on 10 runs, or 1
    // with --tiny.
    const int iterations = tiny ? 1 : 10;
    benchmark::RegisterBenchmark("BM_Receivables", BM_Receivables)
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BareGroupedQuery", BM_BareGroupedQuery)
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("receivables of %d customers: %.1f ms, grouped query %.1f ms, ratio %.2f\n", g_customers,
                g_list.mean(), g_bare.mean(), g_bare.mean() > 0 ? g_list.mean() / g_bare.mean() : 0.0);
    int status = 0;
    if (g_listTotal != g_bareTotal) {
        std::fprintf(stderr, "the receivables and the grouped query give different balances\n");
        status = 1;
    }
    g_db->disconnect();
    // Destroys the database while the application object still exists; left to itself, the global
    // would outlive main.
    g_db.reset();
    return status;
}
