// The consumption over a year (CONSOMMATION_ALL, the consumption screens' source) on the stock bench's
// 1,000,000-line company database, against a hand-written aggregate of the same exit lines in the same
// run. Both read the cost the lines left stock with (CONSOMATION); nothing recomputes an average cost.
// The procedure must give the hand-written query's quantity and value for every article, wholesale
// flag and supply-and-fit flag; the program exits with 1 when it does not.
//
// --stock_db=PATH reuses the database stock_bench keeps at PATH (its exit lines get their cost value
// and flags once, the procedures of the current build are installed again); without it the exit side
// of that fixture is filled here: 5,000 articles, 60,000 exit documents of 10 lines, 1 in 20 a credit
// note, dates and articles spread by the same fixed arithmetic. --tiny: 50 articles, 2,000 lines.
#include "bench/tiny.h"
#include "core/db/database.h"
#include "core/db/script.h"
#include "core/testing/db_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

using namespace vorta;

namespace {

int g_articles = 5000;
int g_exitDocuments = 60000;
int g_repetitions = 5;
QString g_keptDatabase;

void raw(db::Transaction& tr, const QString& sql)
{
    db::Query q(tr, sql);
    q.executeRaw();
}

void fill(db::Database& database)
{
    db::Transaction tr(database);
    raw(tr, QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                "  WHILE (I <= %1) DO BEGIN "
                "    INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, MATIERE, GESTION_STOCK, IMPORTATION) "
                "    VALUES (:I + 10, 'R' || :I, 'Article ' || :I, 2 + MOD(:I, 3), 1, MOD(:I, 2)); I = I + "
                "1; END "
                "END")
                .arg(g_articles));
    raw(tr, QStringLiteral("EXECUTE BLOCK AS DECLARE H INTEGER = 1; DECLARE K INTEGER; DECLARE NAT SMALLINT; "
                           "DECLARE D DATE; "
                           "BEGIN "
                           "  WHILE (H <= %2) DO BEGIN "
                           "    NAT = CASE MOD(H, 20) WHEN 0 THEN 7 WHEN 1 THEN 5 ELSE 1 + MOD(H, 3) END; "
                           "    D = DATEADD(MOD(H * 11, 360) DAY TO DATE '2026-01-01'); "
                           "    INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, "
                           "DATE_PIECE, ID_MAGAZIN, DESTOCKER) "
                           "    VALUES (:H + 1000, :NAT, :H, :D, 1 + MOD(:H, 5), 1); "
                           "    K = 0; "
                           "    WHILE (K < 10) DO BEGIN "
                           "      INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, "
                           "ID_ARTICLE, ID_MAGAZIN, QUANTITE, "
                           "                           CR_U, CONSOMATION, GROS, F_P, DESTOCKER) "
                           "      VALUES (:H * 10 + :K + 1000, :H + 1000, :NAT, :D, MOD(:H * 53 + :K * 701, "
                           "%1) + 11, 1 + MOD(:H, 5), "
                           "              1 + MOD(:H * 7 + :K, 5), 100, 100 * (1 + MOD(:H * 7 + :K, 5)), "
                           "MOD(:H, 2), MOD(:K, 2), 1); "
                           "      K = K + 1; END "
                           "    H = H + 1; END "
                           "END")
                .arg(g_articles)
                .arg(g_exitDocuments));
    tr.commit();
    raw(tr, QStringLiteral(
                "EXECUTE BLOCK AS DECLARE N VARCHAR(63); BEGIN FOR SELECT RDB$INDEX_NAME FROM RDB$INDICES "
                "WHERE RDB$RELATION_NAME IN ('SORTIES', 'ARTICLES') INTO :N DO "
                "EXECUTE STATEMENT 'SET STATISTICS INDEX ' || TRIM(N); END"));
    tr.commit();
}

// stock_bench's database: its exit lines get a cost value and flags once; the current procedures.
void prepareKept(db::Database& database)
{
    db::Transaction tr(database);
    raw(tr,
        QStringLiteral("UPDATE SORTIES SET CONSOMATION = CAST(QUANTITE * CR_U AS NUMERIC(18,2)), "
                       "GROS = MOD(ID_SORTIE, 2), F_P = MOD(ID_SORTIE / 10, 2) WHERE CONSOMATION IS NULL"));
    tr.commit();
    db::ScriptRunner runner(tr);
    runner.runFile(QDir(test::runtimeDir()).absoluteFilePath(QStringLiteral("alter_all_proc.sql")));
    tr.commit();
}

struct BenchDb
{
    std::unique_ptr<db::Database> db;
    std::unique_ptr<db::Transaction> tr;
};

BenchDb& bench()
{
    static BenchDb b = [] {
        BenchDb out;
        const bool reused = !g_keptDatabase.isEmpty() && QFileInfo::exists(g_keptDatabase);
        const QString path =
            reused ? g_keptDatabase : test::freshCompanyCopy(QStringLiteral("consumption_bench"));
        if (reused) // the page cache a company file gets from its update
            db::Database::storePageBuffers(test::embeddedParams(path), db::kCompanyPageBuffers);
        out.db = std::make_unique<db::Database>();
        out.db->setParams(test::embeddedParams(path));
        out.db->connect();
        const auto start = std::chrono::steady_clock::now();
        reused ? prepareKept(*out.db) : fill(*out.db);
        std::printf("%s in %.1f s\n",
                    reused ? "Prepared the stock bench's database" : "Filled the exit lines",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        out.tr = std::make_unique<db::Transaction>(*out.db);
        return out;
    }();
    return b;
}

const QString kProcedure = QStringLiteral(
    "SELECT ID_ART, GROS, FP, QTE, VALEUR FROM CONSOMMATION_ALL(DATE '2026-01-01', DATE '2026-12-31')");
// The plain statement a developer would write for the same figures.
// Summed per article and flags first, then named: joining the articles to every line first makes the
// server walk the lines once per article at full size.
const QString kHandWritten =
    QStringLiteral("SELECT X.A, X.G, X.F, X.Q, X.V, A.DESIGNATION, F.FAMILLE FROM ("
                   "  SELECT S.ID_ARTICLE AS A, S.GROS AS G, S.F_P AS F, "
                   "         SUM(IIF(S.NATURE_SORTIE = 5, -1, 1) * CAST(S.QUANTITE AS NUMERIC(18,6))) AS Q, "
                   "         SUM(IIF(S.NATURE_SORTIE = 5, -1, 1) * S.CONSOMATION) AS V "
                   "    FROM SORTIES S WHERE S.DATE_PIECE BETWEEN DATE '2026-01-01' AND DATE '2026-12-31' "
                   "   GROUP BY S.ID_ARTICLE, S.GROS, S.F_P) X "
                   "  JOIN ARTICLES A ON A.ID_ART = X.A "
                   "  LEFT JOIN FAMILLES F ON F.ID_FAMILLE = A.ID_FAMILLE "
                   " WHERE A.MATIERE <> 1");

using Key = std::tuple<int, int, int>;
using Result = std::map<Key, std::pair<double, double>>;

Result runQuery(const QString& sql)
{
    Result out;
    db::Query q(*bench().tr, sql);
    q.open();
    while (q.next())
        out[{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()}] = {q.value(3).toDouble(),
                                                                             q.value(4).toDouble()};
    return out;
}

std::map<std::string, std::vector<double>> g_seconds;
std::map<std::string, Result> g_results;

void measure(benchmark::State& state, const std::string& name, const QString& sql)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        g_results[name] = runQuery(sql);
        g_seconds[name].push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["rows"] = double(g_results[name].size());
}

} // namespace

int main(int argc, char** argv)
{
    if (tiny::takeFlag(argc, argv)) {
        g_articles = 50;
        g_exitDocuments = 200;
        g_repetitions = 1;
    }
    QCoreApplication app(argc, argv);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--stock_db=", 11) == 0)
            g_keptDatabase = QFileInfo(QString::fromLocal8Bit(argv[i] + 11)).absoluteFilePath();
        else
            args.push_back(argv[i]);
    }
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    runQuery(kHandWritten); // warms the page cache
    const std::pair<std::string, const QString*> queries[] = {{"hand_written_aggregate", &kHandWritten},
                                                              {"CONSOMMATION_ALL_year", &kProcedure}};
    for (const auto& [name, sql] : queries)
        benchmark::RegisterBenchmark(
            name.c_str(), [name = name, sql = sql](benchmark::State& s) { measure(s, name, *sql); })
            ->Iterations(1)
            ->Repetitions(g_repetitions)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    const double base = fastest(g_seconds["hand_written_aggregate"]);
    const double proc = fastest(g_seconds["CONSOMMATION_ALL_year"]);
    std::printf(
        "\nConsumption over the year: hand-written %.1f ms, CONSOMMATION_ALL %.1f ms, x%.2f (%zu rows)\n",
        base * 1000, proc * 1000, proc / base, g_results["CONSOMMATION_ALL_year"].size());
    const Result& hand = g_results["hand_written_aggregate"];
    const Result& got = g_results["CONSOMMATION_ALL_year"];
    int wrong = 0;
    for (const auto& [key, v] : hand) {
        const auto it = got.find(key);
        if (it == got.end() || std::fabs(it->second.first - v.first) > 5e-7 ||
            std::fabs(it->second.second - v.second) > 0.005)
            ++wrong;
    }
    if (wrong != 0 || got.size() != hand.size()) {
        std::printf("CONSOMMATION_ALL differs from the hand-written query on %d rows\n", wrong);
        return 1;
    }
    std::printf("CONSOMMATION_ALL gives the hand-written query's quantity and value for every row.\n");
    return 0;
}
