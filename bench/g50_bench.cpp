// A month's 2025 G50 return on a company of 200,000 documents: the builder's figures and the filled
// return (stamp bands, TLS, VAT by code, credit notes, deductible VAT of purchases and expenses, omitted
// VAT) against hand-written aggregates of the same figures in the same run, checked equal. Prints the
// mean times and their ratio.
// --tiny: 240 documents, one run of each.
#include "bench/tiny.h"
#include "core/db/database.h"
#include "core/testing/db_fixture.h"
#include "core/testing/test_company.h"
#include "tax/g50_builder.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

using namespace vorta;

namespace {

int g_documents = 200000;
std::unique_ptr<db::Database> g_db;
std::unique_ptr<db::Transaction> g_tr;
// The hand-written queries spell March 2026 out in their dates, MOIS and ANNEE, so another month
// here means editing each of them.
const tax::G50Period kMonth{"M", 3, 2026};

struct Times
{
    double ms = 0;
    int runs = 0;
    double mean() const { return runs ? ms / runs : 0; }
};
// Totals kept by the program's own clock for the final ratio, apart from the times the library
// reports.
Times g_build, g_bare;

void raw(db::Transaction& tr, const QString& sql)
{
    db::Query q(tr, sql);
    q.executeRaw();
}

// Sales invoices (one in ten a credit note, one in three with stamp duty, TTC across the three bands)
// with one line each over the year, and one purchase in twenty with its line, recorded for its month
// (one in fifty for the next month: omitted VAT there).
void fill(db::Transaction& tr)
{
    // Ties the codes to the test articles: article 3 gets VAT code 2, all others code 1. The
    // documents below sell article 3 at 9 percent and article 1 at 19, so E3B22 collects the 19
    // percent sales.
    db::executeSql(tr, "UPDATE CODE_TVA SET CODE = 'E3B22' WHERE ID_TVA = 1");
    db::executeSql(tr, "UPDATE CODE_TVA SET CODE = 'E3B21' WHERE ID_TVA = 2");
    db::executeSql(tr, "UPDATE ARTICLES SET ID_CODE_TVA = CASE WHEN ID_ART = 3 THEN 2 ELSE 1 END");
    // Every sales header below carries this id 8, which is what the hand-written turnover query
    // filters on and the return shows under AUTRES.
    db::executeSql(tr, "INSERT INTO CODE_TLS (ID_TLS, CODE, LIBELLE, TAUX, TAUX_REFACT) VALUES (8, 'AUTRES', "
                       "'Autres', 1.5, 30)");
    tr.commitRetaining();
    // I = 800 gives an invoice of 22 March for article 3: HT 36200, VAT 3258, TTC 39458, no stamp.
    // It also gives a purchase with VAT 6878, recorded for April. I = 400 gives a purchase of 10
    // February with VAT 3534, recorded for March, hence omitted VAT in the return measured here. A
    // December purchase keeps its month, as adding one would give 13.
    raw(tr,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE D DATE; DECLARE HT NUMERIC(18,2); "
            "DECLARE R NUMERIC(18,2); DECLARE A INTEGER; DECLARE K INTEGER; BEGIN WHILE (I < %1) DO BEGIN "
            "D = DATEADD(MOD(I, 360) DAY TO DATE '2026-01-01'); A = IIF(MOD(I, 4) = 0, 3, 1); "
            "R = IIF(A = 3, 9, 19); HT = 1000 + MOD(I * 7919, 150000) + MOD(I, 100) / 100.0; "
            "K = IIF(MOD(I, 10) = 9, 5, 1); "
            "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
            "ID_MAGAZIN, CESSION, TOTAL_HT, TOTAL_TVA, TOTAL_TTC, TIMBRE, ID_CODE_TLS) VALUES (10 + :I, :K, "
            "'B' || :I, :D, 1, 1, 0, :HT, :HT * :R / 100, :HT + :HT * :R / 100, "
            "IIF(MOD(:I, 3) = 0, 100 + MOD(:I, 900), 0), 8); "
            "INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, DATE_PIECE, QUANTITE, "
            "HT, TAUX_TVA, TVA, TTC, ID_MAGAZIN, DESTOCKER, CESSION) VALUES (10 + :I, 10 + :I, :K, :A, :D, "
            "1, :HT, :R, :HT * :R / 100, :HT + :HT * :R / 100, 1, 0, 0); "
            "IF (MOD(I, 20) = 0) THEN BEGIN "
            "INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, DATE_FACT, ID_FOURN, "
            "ID_MAGAZIN, MOIS, ANNEE) VALUES (10 + :I, 2, 'F' || :I, :D, 10, 1, "
            "IIF(MOD(:I, 50) = 0 AND EXTRACT(MONTH FROM :D) < 12, EXTRACT(MONTH FROM :D) + 1, "
            "EXTRACT(MONTH FROM :D)), 2026); "
            "INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, DATE_ENTREE, ID_ARTICLE, ID_MAGAZIN, "
            "QUANTITE, TVA, INVESTISSEMENT, STOCKER) VALUES (10 + :I, 10 + :I, 2, :D, 2, 1, 1, "
            ":HT * 19 / 100, IIF(MOD(:I, 7) = 0, 1, 0), 0); END "
            "I = I + 1; END END")
            .arg(g_documents));
    // The measures run in another transaction, which sees the documents only after this commit.
    tr.commit();
}

// Reads the company and both code lists from the database at each call. BM_BuildMonthReturn calls
// it inside the clock, so these reads count as part of the build. The date is fixed, just after
// the month's end, so that a run does not depend on the day it is made.
tax::G50BuildInput input()
{
    tax::G50BuildInput in;
    in.period = kMonth;
    in.today = QDate(2026, 4, 2);
    in.company = tax::readG50Company(*g_tr, QStringLiteral("Sétif"), {});
    in.tlsCodes = tax::tlsCodes(*g_tr);
    in.vatCodes = tax::vatCodes(*g_tr);
    return in;
}

// The last return built, against which the aggregates are checked. It stays empty until
// BM_BuildMonthReturn has run.
tax::G50Return g_built;

void BM_BuildMonthReturn(benchmark::State& state)
{
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        tax::G50Return r;
        tax::fillG50Return(r, input(), *g_tr);
        g_build.ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++g_build.runs;
        // Copied once the clock has stopped, so the copy is not counted in the program's mean.
        g_built = r;
    }
}

// The same figures written by hand: one pass over the month's invoice headers for the stamp bands and
// the TLS, one over its invoice lines for the VAT, one for the credit notes, one per deduction source.
void BM_HandWrittenAggregates(benchmark::State& state)
{
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Splits the stamped invoices by TTC: exactly 30,000 falls in the first band and exactly
        // 100,000 in the second. All four sums are computed so that the work is comparable, though
        // only the third is checked.
        db::Query h(*g_tr, "SELECT SUM(IIF(TOTAL_TTC <= 30000, TOTAL_TTC, 0)), "
                           "SUM(IIF(TOTAL_TTC > 30000 AND TOTAL_TTC <= 100000, TOTAL_TTC, 0)), "
                           "SUM(IIF(TOTAL_TTC > 100000, TOTAL_TTC, 0)), SUM(TOTAL_HT) FROM ENTETE_SORTIES "
                           "WHERE NATURE_SORTIE = 1 AND DATE_PIECE BETWEEN '2026-03-01' AND '2026-03-31' "
                           "AND CESSION = 0 AND TIMBRE <> 0");
        h.open();
        h.next();
        const Money band3 = moneyFromVariant(h.value(2));
        h.close();
        // Takes invoices with and without stamp duty, unlike the query above, so its HT cannot be
        // read from that one.
        const Money turnover = moneyFromVariant(db::selectValue(
            *g_tr, "SELECT SUM(TOTAL_HT) FROM ENTETE_SORTIES WHERE NATURE_SORTIE = 1 AND CESSION = 0 "
                   "AND DATE_PIECE BETWEEN '2026-03-01' AND '2026-03-31' AND ID_CODE_TLS = 8"));
        db::Query v(*g_tr,
                    "SELECT A.ID_CODE_TVA, SUM(L.HT) FROM ENTETE_SORTIES E JOIN SORTIES L ON "
                    "L.ID_ENTETE = E.ID_ENT_SORT JOIN ARTICLES A ON A.ID_ART = L.ID_ARTICLE "
                    "WHERE E.NATURE_SORTIE = 1 AND E.CESSION = 0 AND E.DATE_PIECE BETWEEN '2026-03-01' "
                    "AND '2026-03-31' GROUP BY A.ID_CODE_TVA ORDER BY 1");
        v.open();
        Money normal;
        // The query returns one row per VAT code; code 1, named E3B22 in fill(), is the one kept
        // for the check.
        while (v.next())
            if (v.value(0).toInt() == 1)
                normal = moneyFromVariant(v.value(1));
        v.close();
        const Money cancelled = moneyFromVariant(db::selectValue(
            *g_tr, "SELECT SUM(L.TVA) FROM ENTETE_SORTIES E JOIN SORTIES L ON L.ID_ENTETE = E.ID_ENT_SORT "
                   "WHERE E.NATURE_SORTIE = 5 AND E.CESSION = 0 AND E.DATE_PIECE BETWEEN '2026-03-01' "
                   "AND '2026-03-31'"));
        // Purchases both recorded for March and dated in March. Those marked as investment are
        // left out here.
        const Money purchases = moneyFromVariant(db::selectValue(
            *g_tr, "SELECT SUM(L.TVA) FROM ENTETE_ENTREES H JOIN ENTREES L ON L.ID_ENTETE = H.ID_ENT_ENT "
                   "WHERE H.NATURE_ENTREE = 2 AND H.MOIS = 3 AND H.ANNEE = 2026 AND L.INVESTISSEMENT = 0 "
                   "AND H.DATE_FACT BETWEEN '2026-03-01' AND '2026-03-31'"));
        // Purchases recorded for March but dated before it. The date ranges of the two queries do
        // not meet, so no purchase counts in both.
        const Money omitted = moneyFromVariant(db::selectValue(
            *g_tr, "SELECT SUM(L.TVA) FROM ENTETE_ENTREES H JOIN ENTREES L ON L.ID_ENTETE = H.ID_ENT_ENT "
                   "WHERE H.NATURE_ENTREE = 2 AND H.MOIS = 3 AND H.ANNEE = 2026 "
                   "AND H.DATE_FACT BETWEEN '2024-04-01' AND '2026-02-28'"));
        // The clock stops here, which leaves the rounding and the comparison out of the mean.
        g_bare.ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++g_bare.runs;
        // The sums are exact and the return's amounts mostly are not, so each sum first gets the
        // rounding of its own amount: none for the stamp band, truncation for the turnover, tens
        // for the VAT base, whole dinars for the three VAT amounts. One mismatch fails the run.
        const bool agree = g_built.amount("P3_TIMBRE_L3_CA") == band3 &&
                           g_built.amount("P2_M_AUTRES_CA") == turnover.truncated() &&
                           g_built.amount("P4_A_E3B22_CATOT") == tax::truncToTen(normal) &&
                           g_built.amount("P4_B_E3B95_MT") == tax::roundToDinar(cancelled) &&
                           g_built.amount("P4_B_E3B92_MT") == tax::roundToDinar(purchases) &&
                           g_built.amount("P4_B_E3B96_MT") == tax::roundToDinar(omitted);
        if (!agree) {
            state.SkipWithError("the return and the hand-written aggregates differ");
            return;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool tiny = tiny::takeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    // Must come before fill(), which puts the count into its statement.
    if (tiny)
        g_documents = 240;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    test::CompanyCopies copies = test::freshTestCompany(QStringLiteral("g50_bench"));
    g_db = std::make_unique<db::Database>();
    g_db->setParams(test::embeddedParams(copies.company));
    g_db->connect();
    {
        db::Transaction tr(*g_db);
        tr.start();
        fill(tr);
    }
    g_tr = std::make_unique<db::Transaction>(*g_db);
    g_tr->start();
    // One untimed build first, so that neither side pays for reading the month's pages from disk.
    {
        tax::G50Return warm;
        tax::fillG50Return(warm, input(), *g_tr);
    }
    // The same fixed number of runs on both sides, so the two means rest on equal counts.
    const int iterations = tiny ? 1 : 10;
    // Registered first so that it runs first and leaves g_built ready for the check.
    benchmark::RegisterBenchmark("BM_BuildMonthReturn", BM_BuildMonthReturn)
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_HandWrittenAggregates", BM_HandWrittenAggregates)
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("month's return: %.1f ms, hand-written aggregates %.1f ms, ratio %.2f\n", g_build.mean(),
                g_bare.mean(), g_bare.mean() > 0 ? g_build.mean() / g_bare.mean() : 0.0);
    // Ends the transaction before its database is closed, while the test company's copies still
    // exist.
    g_tr.reset();
    g_db.reset();
    return 0;
}
