// The receivables of 2,000 customers (ETAT_CREANCES over the second half of the year, as the
// "Etat des creances" list reads it) against a hand-written grouped query giving the same figures, in
// the same run, on a company holding 100,000 sales and 40,000 settlements spread over its customers.
// Prints the mean times and their ratio.
// --tiny: 20 customers, 200 sales and 80 settlements, one run of each.
#include "bench/tiny.h"
#include "core/db/database.h"
#include "core/testing/db_fixture.h"
#include "treasury/receivables.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

using namespace vorta;

namespace {

int g_customers = 2000;
int g_sales = 100000;
int g_settlements = 40000;
const QDate kFrom(2026, 7, 1);
const QDate kTo(2026, 12, 31);
std::unique_ptr<db::Database> g_db;

struct Times
{
    double ms = 0;
    int runs = 0;
    double mean() const { return runs ? ms / runs : 0; }
};
Times g_list, g_bare;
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
    raw(tr,
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                       "INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, DATE_REGT, ID_TIER, ID_CPTE, MONTANT, "
                       "ETAT) VALUES (10 + :I, IIF(MOD(:I, 5) = 0, 2, 1), "
                       "DATEADD(MOD(:I * 7, 365) DAY TO DATE '2026-01-01'), 1 + MOD(:I * 3, %2), 1, "
                       "50 + MOD(:I, 400), 'Ok'); I = I + 1; END END")
            .arg(g_settlements)
            .arg(g_customers));
    tr.commit();
}

void BM_Receivables(benchmark::State& state)
{
    db::Transaction tr(*g_db);
    for (auto _ : state) {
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

void BM_BareGroupedQuery(benchmark::State& state)
{
    db::Transaction tr(*g_db);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        db::Query q(
            tr,
            QStringLiteral(
                "SELECT C.ID_CLIENT, C.CODE, C.DENOMINATION, "
                "COALESCE(C.SOLDE_INI, 0) + COALESCE(S.VA, 0) - COALESCE(R.RA, 0) AS SOLDE_INI, "
                "COALESCE(S.VP, 0) AS CREANCE, COALESCE(R.RP, 0) AS REGLEMENT, "
                "COALESCE(C.SOLDE_INI, 0) + COALESCE(S.VA, 0) + COALESCE(S.VP, 0) - COALESCE(R.RA, 0) "
                "- COALESCE(R.RP, 0) AS ECART, COALESCE(S.ROT, 0) AS ROTATION "
                "FROM CLIENTS C "
                "LEFT JOIN (SELECT ID_CLIENT, "
                "SUM(IIF(DATE_PIECE < :D1, IIF(NATURE_SORTIE IN (5, 7), -TOTAL_FACTURE, TOTAL_FACTURE), 0)) "
                "VA, "
                "SUM(IIF(DATE_PIECE BETWEEN :D1 AND :D2, IIF(NATURE_SORTIE IN (5, 7), -TOTAL_FACTURE, "
                "TOTAL_FACTURE), 0)) VP, "
                "SUM(IIF(DATE_PIECE BETWEEN :D1 AND :D2 AND NATURE_SORTIE IN (1, 2), 1, 0)) ROT "
                "FROM ENTETE_SORTIES WHERE AJOUTER_CREANCE = 1 GROUP BY ID_CLIENT) S ON S.ID_CLIENT = "
                "C.ID_CLIENT "
                "LEFT JOIN (SELECT ID_TIER, SUM(IIF(DATE_REGT < :D1, MONTANT, 0)) RA, "
                "SUM(IIF(DATE_REGT BETWEEN :D1 AND :D2, MONTANT, 0)) RP "
                "FROM REGL_TIERS WHERE TYPE_REGT IN (1, 2) GROUP BY ID_TIER) R ON R.ID_TIER = C.ID_CLIENT "
                "WHERE C.CLIENT = 1"));
        q(QStringLiteral("D1"), kFrom)(QStringLiteral("D2"), kTo);
        q.open();
        Money total;
        int rows = 0;
        while (q.next()) {
            total += q.value(6).value<Money>();
            ++rows;
        }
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
    g_db.reset();
    return status;
}
