// The état 104 of a year of 200,000 sales documents (invoices, one in ten a credit note, one in fifty
// a cession) over 2,000 customers, against a hand-written grouped query of the same figures in the
// same run, checked equal. Prints the mean times and their ratio.
// --tiny: 240 documents over 20 customers, one run of each.
#include "bench/tiny.h"
#include "core/db/database.h"
#include "core/testing/db_fixture.h"
#include "core/testing/test_company.h"
#include "tax/etat_104.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

using namespace vorta;

namespace {

int g_documents = 200000;
int g_customers = 2000;
// Declared before the transaction that uses it, so that static destruction would also end the
// transaction first.
std::unique_ptr<db::Database> g_db;
std::unique_ptr<db::Transaction> g_tr;
// The hand-written query repeats these two dates as literals; change both together.
const QDate kFrom(2026, 1, 1), kTo(2026, 12, 31);

struct Elapsed
{
    double ms = 0;
    int runs = 0;
    // Gives 0 when a benchmark was filtered out and never ran, instead of dividing by zero.
    double mean() const { return runs ? ms / runs : 0; }
};
Elapsed g_statement, g_grouped;
// Row count and HT total of the last état built. BM_HandWrittenGrouped compares against it, so
// BM_Etat104 has to run first.
std::pair<size_t, Money> g_built;

void rawSql(db::Transaction& tr, const QString& sql)
{
    db::Query q(tr, sql);
    q.executeRaw();
}

void fill(db::Transaction& tr)
{
    // Customer I = 4 gets id 1004, code B4 and I_F 00014. One in three has no second address line,
    // so the état also meets NULL there.
    rawSql(tr,
           QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                          "INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, ADRESSE1, ADRESSE2, "
                          "I_F, PARTICULIER) VALUES (1000 + :I, 'B' || :I, 'CLIENT ' || :I, 1, 'Rue ' || :I, "
                          "IIF(MOD(:I, 3) = 0, NULL, 'Bloc'), '0001' || :I, MOD(:I, 5)); "
                          "I = I + 1; END END")
               .arg(g_customers));
    rawSql(tr,
           QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE HT NUMERIC(18,2); BEGIN "
                          "WHILE (I < %1) DO BEGIN HT = 1000 + MOD(I * 7919, 150000) + MOD(I, 100) / 100.0; "
                          "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, "
                          "ID_CLIENT, ID_MAGAZIN, CESSION, REFACTION, TOTAL_HT, TOTAL_TVA, TOTAL_TTC) VALUES "
                          "(10 + :I, IIF(MOD(:I, 10) = 9, 5, 1), 'B' || :I, "
                          "DATEADD(MOD(:I, 360) DAY TO DATE '2026-01-01'), 1000 + MOD(:I * 31, %2), 1, "
                          "IIF(MOD(:I, 50) = 7, 1, 0), MOD(:I, 2), :HT, :HT * 19 / 100, :HT * 119 / 100); "
                          "I = I + 1; END END")
               .arg(g_documents)
               .arg(g_customers));
    tr.commit();
}

void BM_Etat104(benchmark::State& state)
{
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::vector<tax::Etat104Row> rows = tax::readEtat104(*g_tr, tax::Etat104Kind::All, kFrom, kTo);
        // The clock stops before the total is summed, so the printed mean covers the read alone.
        // The library's own figure includes the sum.
        g_statement.ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++g_statement.runs;
        Money total;
        for (const tax::Etat104Row& r : rows)
            total += r.ht;
        g_built = {rows.size(), total};
    }
}

// The same figures by hand: one grouped pass over the period's headers joined to the customers.
void BM_HandWrittenGrouped(benchmark::State& state)
{
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // A customer's HT is its invoices without cessions, less its credit notes: 5000 invoiced
        // and 1200 credited give 3800. The outer condition drops customers whose credit notes
        // equal or exceed their invoices. Credit notes are not tested for CESSION, which changes
        // nothing on this data.
        db::Query q(*g_tr,
                    "SELECT C.ID_CLIENT, C.DENOMINATION, C.ADRESSE1, C.ADRESSE2, C.I_F, S.HT, S.TVA FROM "
                    "(SELECT ID_CLIENT, SUM(IIF(NATURE_SORTIE = 1 AND CESSION = 0, TOTAL_HT, 0)) - "
                    "SUM(IIF(NATURE_SORTIE = 5, TOTAL_HT, 0)) AS HT, "
                    "SUM(IIF(NATURE_SORTIE = 1 AND CESSION = 0, TOTAL_TVA, 0)) - "
                    "SUM(IIF(NATURE_SORTIE = 5, TOTAL_TVA, 0)) AS TVA FROM ENTETE_SORTIES "
                    "WHERE NATURE_SORTIE IN (1, 5) AND DATE_PIECE BETWEEN '2026-01-01' AND '2026-12-31' "
                    "GROUP BY ID_CLIENT) S JOIN CLIENTS C ON C.ID_CLIENT = S.ID_CLIENT "
                    "WHERE S.HT > 0 ORDER BY C.DENOMINATION");
        q.open();
        size_t count = 0;
        Money total;
        while (q.next()) {
            ++count;
            // Column 5, counted from zero, is S.HT. Rows are consumed as they are fetched, so this
            // sum falls inside the timed part.
            total += moneyFromVariant(q.value(5));
        }
        g_grouped.ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++g_grouped.runs;
        // Compared after the clock has stopped. Both the number of customers and the total must
        // match, and a single difference ends the benchmark with an error.
        if (std::make_pair(count, total) != g_built) {
            state.SkipWithError("the état 104 and the hand-written query differ");
            return;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool tiny = tiny::takeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    if (tiny) {
        g_documents = 240;
        g_customers = 20;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    test::CompanyCopies copies = test::freshTestCompany(QStringLiteral("etat104_bench"));
    g_db = std::make_unique<db::Database>();
    g_db->setParams(test::embeddedParams(copies.company));
    g_db->connect();
    {
        // The fill has a transaction of its own, over before g_tr starts, so the measures read
        // only committed rows.
        db::Transaction tr(*g_db);
        tr.start();
        fill(tr);
    }
    g_tr = std::make_unique<db::Transaction>(*g_db);
    g_tr->start();
    // One untimed run first, so that neither side pays for reading the pages from disk.
    tax::readEtat104(*g_tr, tax::Etat104Kind::All, kFrom, kTo);
    // A fixed count gives both sides the same number of runs and stops the library from choosing
    // its own.
    const int iterations = tiny ? 1 : 5;
    benchmark::RegisterBenchmark("BM_Etat104", BM_Etat104)
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_HandWrittenGrouped", BM_HandWrittenGrouped)
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
    // Runs in the order of registration, which leaves g_built filled before the hand-written query
    // checks it.
    benchmark::RunSpecifiedBenchmarks();
    std::printf("état 104: %.1f ms, hand-written grouped query %.1f ms, ratio %.2f\n", g_statement.mean(),
                g_grouped.mean(), g_grouped.mean() > 0 ? g_statement.mean() / g_grouped.mean() : 0.0);
    // The transaction ends before its database is closed, and both are gone while copies, the
    // local that holds the test company, still exists.
    g_tr.reset();
    g_db.reset();
    return 0;
}
