// Stock of every article in every depot at a date, on a company database holding 1,000,000 movement
// lines (5,000 articles, 5 depots): through the program's stock procedures and view, against one
// hand-written aggregate over the same tables. Prints each time and its ratio to the hand-written query.
// The paths measured: the stock lists INVENTAIRES and INVENTAIRE_DEPOT (stock and average cost per depot
// and article, the stock screens' source) and CALCUL_STOCK_DEPOT beneath them, STOCK_NOT_NORMAL (stock
// and value per article and depot), the movement view grouped, and EN_STOCK called once per article and
// depot (the path of a line check). Every path must give the hand-written query's stock for every
// article and depot; the program exits with 1 when one does not.
//
// The database is built from the program's scripts (the test fixture's template) and filled server-side
// by EXECUTE BLOCK loops in one transaction; the audit triggers are switched off for the fill, then the
// index statistics are recomputed, as a restore would.
//
// --stock_db=PATH keeps the filled database at PATH and reuses it on the next run (the fill takes
// minutes). A reused database gets the stock view and the procedures of the current build again, from
// the stock part of "creer_dossier.sql" and from "alter_all_proc.sql", so it measures what the build
// installs. --zero_statistics leaves the index statistics at zero after the fill, as they stay in a
// database created empty at the start of the year and never restored since (with --stock_db, only when
// the database is built). --tiny: 50 articles and 3,500 movement lines, one run of each path, the
// comparison with the hand-written query as at full size.
#include "bench/stock_fixture.h"
#include "bench/tiny.h"
#include "core/db/database.h"
#include "core/db/script.h"
#include "core/stock/stock_procedures.h"
#include "core/testing/db_fixture.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace vorta;
using namespace vorta::stock_fixture;

namespace {

// Runs a query and reads every row: article, depot and stock of each, compared with the hand-written
// query's after the runs; the number of rows and the sum of the stock keep the engine honest.
struct Row
{
    int article;
    int depot;
    double stock;
};

struct Result
{
    qint64 rows = 0;
    double total = 0;
    std::vector<Row> stock;
};

Result runQuery(const QString& sql)
{
    db::Query q(*bench().tr, sql);
    q.bind(QStringLiteral("D"), kAt);
    q.open();
    Result r;
    r.stock.reserve(g_articles * kDepots);
    while (q.next()) {
        ++r.rows;
        const double stock = q.value(2).toDouble();
        r.total += stock;
        r.stock.push_back({q.value(0).toInt(), q.value(1).toInt(), stock});
    }
    q.close();
    return r;
}

const QString kByProcedure =
    QStringLiteral("SELECT A.ID_ART, M.ID_MAG, (SELECT S.STOCK FROM EN_STOCK(A.ID_ART, M.ID_MAG, :D) S) "
                   "FROM ARTICLES A CROSS JOIN MAGAZINS M");

const QString kByView =
    QStringLiteral("SELECT ID_ARTICLE, ID_MAGAZIN, SUM(QTE_INI + QTE_ENT - QTE_SRT) FROM VIEW_MOUVEMENTS "
                   "WHERE DATE_OPER <= :D GROUP BY ID_ARTICLE, ID_MAGAZIN");

const QString kStockList = QStringLiteral("SELECT ID_ART, ID_MAGAZIN, STOCK FROM INVENTAIRES(:D)");

// The depot stock list of every depot, one call per depot, as the depot screens run it.
const QString kDepotStockLists = QStringLiteral("SELECT I.ID_ART, M.ID_MAG, I.STOCK FROM MAGAZINS M "
                                                "CROSS JOIN INVENTAIRE_DEPOT(M.ID_MAG, :D) I");

// The sums and averages beneath the lists, over every depot.
const QString kStockSums =
    QStringLiteral("SELECT ID_ARTICLE, ID_MAG, ST_INI + ST_ENT - ST_SRT FROM CALCUL_STOCK_DEPOT(:D, NULL) "
                   "WHERE MOUVEMENTE = 1");

const QString kGroupedProcedure = QStringLiteral("SELECT ID_ART, ID_MAG, STOCK FROM STOCK_NOT_NORMAL(:D)");

// What a developer would write by hand for the same figures: one pass over each table, the same lines
// kept (stocked entries, exits that take or bring back goods, transfers by their header's flags).
const QString kHandWritten = QStringLiteral(
    "SELECT ID_ARTICLE, ID_MAGAZIN, SUM(Q) FROM ( "
    "  SELECT I.ID_ARTICLE, I.ID_MAGAZIN, CAST(I.QUANTITE AS NUMERIC(18,6)) AS Q FROM INVENTAIRE I "
    "   WHERE I.QUANTITE <> 0 AND I.DATE_INVENTAIRE <= :D "
    "  UNION ALL "
    "  SELECT E.ID_ARTICLE, E.ID_MAGAZIN, IIF(E.NATURE_ENTREE = 4, -E.QUANTITE, E.QUANTITE) FROM ENTREES E "
    "   WHERE E.STOCKER = 1 AND E.DATE_ENTREE <= :D "
    "     AND (E.NATURE_ENTREE = 4 OR EXISTS (SELECT 1 FROM ENTETE_ENTREES H WHERE H.ID_ENT_ENT = "
    "E.ID_ENTETE)) "
    "  UNION ALL "
    "  SELECT S.ID_ARTICLE, S.ID_MAGAZIN, "
    "         CAST(IIF(S.NATURE_SORTIE IN (5, 7), S.QUANTITE, -S.QUANTITE) AS NUMERIC(18,6)) "
    "    FROM SORTIES S JOIN ENTETE_SORTIES H ON H.ID_ENT_SORT = S.ID_ENTETE "
    "   WHERE S.DESTOCKER = 1 AND S.DATE_PIECE <= :D "
    "  UNION ALL "
    "  SELECT L.ID_ARTICLE, IIF(X.SENS = 1, L.ID_MAGAZIN_2, L.ID_MAGAZIN_1), "
    "         CAST(X.SENS * L.QUANTITE AS NUMERIC(18,6)) "
    "    FROM LIGNES_TRANSFERT L JOIN ENTETE_TRANSFERT H ON H.ID_ENTETE = L.ID_ENTETE "
    "    JOIN (SELECT 1 AS SENS FROM RDB$DATABASE UNION ALL SELECT -1 FROM RDB$DATABASE) X "
    "      ON (X.SENS = 1 AND H.ENTREE_STOCK = 1) OR (X.SENS = -1 AND H.SORTIE_STOCK = 1) "
    "   WHERE L.DATE_PIECE <= :D "
    ") GROUP BY ID_ARTICLE, ID_MAGAZIN");

struct Timing
{
    std::vector<double> seconds;
    Result last;
};
std::map<std::string, Timing> g_timings;

void measure(benchmark::State& state, const char* name, const QString& sql)
{
    Timing& t = g_timings[name];
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        t.last = runQuery(sql);
        t.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(t.last.total);
    }
    state.counters["rows"] = double(t.last.rows);
}

// Pairs where a path's stock differs from the hand-written query's (a pair missing on one side counts
// as stock 0 there: EN_STOCK gives every pair, the lists only those that moved).
std::vector<std::string> disagreements(const Result& path, const Result& reference)
{
    std::map<std::pair<int, int>, std::pair<double, double>> both;
    for (const Row& r : reference.stock)
        both[{r.article, r.depot}].first += r.stock;
    for (const Row& r : path.stock)
        both[{r.article, r.depot}].second += r.stock;
    std::vector<std::string> out;
    for (const auto& [key, v] : both) {
        if (std::fabs(v.first - v.second) < 5e-7)
            continue;
        char line[128];
        std::snprintf(line, sizeof line, "article %d depot %d: %.6f instead of %.6f", key.first, key.second,
                      v.second, v.first);
        out.emplace_back(line);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    takeTiny(argc, argv);
    QCoreApplication app(argc, argv);
    // The runs of the different queries are interleaved, so that a busy machine slows them alike; the
    // summary compares the fastest run of each.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--zero_statistics") == 0)
            g_zeroStatistics = true;
        else if (!takeKeptDatabase(argv[i]))
            args.push_back(argv[i]);
    }
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    if (tinyWithKeptDatabase())
        return 1;
    bench();
    // Warm the page cache once so that every measure reads the same memory-resident pages.
    runQuery(kHandWritten);

    const std::pair<const char*, const QString*> queries[] = {
        {"hand_written_aggregate", &kHandWritten},
        {"INVENTAIRES_stock_and_average_cost", &kStockList},
        {"INVENTAIRE_DEPOT_each_depot", &kDepotStockLists},
        {"CALCUL_STOCK_DEPOT_all_depots", &kStockSums},
        {"STOCK_NOT_NORMAL_per_article_depot", &kGroupedProcedure},
        {"VIEW_MOUVEMENTS_grouped", &kByView},
        {"EN_STOCK_per_article_and_depot", &kByProcedure},
    };
    for (const auto& [name, sql] : queries) {
        benchmark::RegisterBenchmark(
            name, [name = name, sql = sql](benchmark::State& s) { measure(s, name, *sql); })
            ->Iterations(1)
            ->Repetitions(g_repetitions)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const Timing& hand = g_timings["hand_written_aggregate"];
    if (hand.seconds.empty())
        return 0;
    const double base = *std::min_element(hand.seconds.begin(), hand.seconds.end());
    std::printf("\nStock of every article and depot on %s (fastest of %zu runs):\n",
                qPrintable(kAt.toString(Qt::ISODate)), hand.seconds.size());
    for (const auto& [name, sql] : queries) {
        (void)sql;
        const Timing& t = g_timings[name];
        if (t.seconds.empty())
            continue;
        const double fastest = *std::min_element(t.seconds.begin(), t.seconds.end());
        std::printf("  %-36s %9.1f ms  x%.2f  (%lld rows, total stock %.0f)\n", name, fastest * 1000.0,
                    fastest / base, static_cast<long long>(t.last.rows), t.last.total);
    }
    int failures = 0;
    for (const auto& [name, sql] : queries) {
        (void)sql;
        const Timing& t = g_timings[name];
        if (t.seconds.empty() || &t == &hand)
            continue;
        const std::vector<std::string> wrong = disagreements(t.last, hand.last);
        if (wrong.empty())
            continue;
        ++failures;
        std::printf("%s differs from the hand-written query on %zu article-depot pairs, first: %s\n", name,
                    wrong.size(), wrong.front().c_str());
    }
    if (failures == 0)
        std::printf("Every path gives the hand-written query's stock for every article and depot.\n");
    return failures == 0 ? 0 : 1;
}
