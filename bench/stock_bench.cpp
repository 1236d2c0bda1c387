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

namespace {

int g_articles = 5000;
constexpr int kDepots = 5;
int g_entryDocuments = 30000, g_exitDocuments = 60000, g_transfers = 7500; // of 10 lines each
int g_repetitions = 5;
bool g_tiny = false;
const QDate kAt(2026, 9, 30);

struct BenchDb
{
    std::unique_ptr<db::Database> db;
    std::unique_ptr<db::Transaction> tr;
};

QString g_keptDatabase;        // --stock_db
bool g_zeroStatistics = false; // --zero_statistics

void raw(db::Transaction& tr, const QString& sql)
{
    db::Query q(tr, sql);
    q.executeRaw();
}

// Lines: 25,000 opening-inventory lines (one per article and depot), 300,000 entry lines (30,000 documents
// of 10 lines, 1 in 50 a purchase credit note), 600,000 exit lines (60,000 documents of 10 lines: invoices,
// delivery notes, counter sales, 1 in 20 a customer return, 1 in 20 a credit note), 75,000 transfer lines
// (7,500 transfers of 10 lines). Articles, depots and dates are spread by fixed arithmetic.
void fill(db::Database& database)
{
    db::Transaction tr(database);
    raw(tr, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE T VARCHAR(63); BEGIN "
        "FOR SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING WITH 'AUD_' INTO :T "
        "DO EXECUTE STATEMENT 'ALTER TRIGGER \"' || T || '\" INACTIVE'; END"));
    tr.commit();

    raw(tr, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE M INTEGER; BEGIN "
        "  WHILE (I <= %1) DO BEGIN "
        "    INSERT INTO MAGAZINS (ID_MAG, MAGAZIN) VALUES (:I, 'DEPOT ' || :I); I = I + 1; END "
        "  I = 1; "
        "  WHILE (I <= %2) DO BEGIN "
        "    INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, MATIERE, GESTION_STOCK, TAUX_M1, TAUX_TVA) "
        "    VALUES (:I, 'R' || :I, 'Article ' || :I, 3, 1, 20, 19); "
        "    M = 1; "
        "    WHILE (M <= %1) DO BEGIN "
        "      INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, COUT, VALEUR) "
        "      VALUES ((:I - 1) * %1 + :M, DATE '2026-01-01', :I, :M, 500, 100, 50000); "
        "      M = M + 1; END "
        "    I = I + 1; END "
        "END").arg(kDepots).arg(g_articles));

    raw(tr, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE H INTEGER = 1; DECLARE K INTEGER; DECLARE NAT SMALLINT; DECLARE D DATE; "
        "DECLARE MAG INTEGER; BEGIN "
        "  WHILE (H <= %3) DO BEGIN "
        "    NAT = IIF(MOD(H, 50) = 0, 4, 2); D = DATEADD(MOD(H * 7, 360) DAY TO DATE '2026-01-01'); "
        "    MAG = MOD(H, %1) + 1; "
        "    INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, DATE_FACT, DENOMINATION, ID_MAGAZIN, STOCKER) "
        "    VALUES (:H, :NAT, 'F' || :H, :D, 'Fournisseur', :MAG, 1); "
        "    K = 0; "
        "    WHILE (K < 10) DO BEGIN "
        "      INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, DATE_ENTREE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, "
        "                           COUT_ACHAT, STOCKER) "
        "      VALUES (:H * 10 + :K, :H, :NAT, :D, MOD(:H * 37 + :K * 499, %2) + 1, :MAG, 1 + MOD(:H + :K, 50), "
        "              80 + MOD(:H * 3 + :K, 70), 1); "
        "      K = K + 1; END "
        "    H = H + 1; END "
        "END").arg(kDepots).arg(g_articles).arg(g_entryDocuments));

    raw(tr, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE H INTEGER = 1; DECLARE K INTEGER; DECLARE NAT SMALLINT; DECLARE D DATE; "
        "DECLARE MAG INTEGER; BEGIN "
        "  WHILE (H <= %3) DO BEGIN "
        "    NAT = CASE MOD(H, 20) WHEN 0 THEN 7 WHEN 1 THEN 5 ELSE 1 + MOD(H, 3) END; "
        "    D = DATEADD(MOD(H * 11, 360) DAY TO DATE '2026-01-01'); MAG = MOD(H, %1) + 1; "
        "    INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, DENOMINATION, ID_MAGAZIN, "
        "                                CESSION, DESTOCKER) "
        "    VALUES (:H, :NAT, :H, :D, 'Client', :MAG, 0, 1); "
        "    K = 0; "
        "    WHILE (K < 10) DO BEGIN "
        "      INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, "
        "                           CR_U, PRIX_UNITAIRE, DESTOCKER, CESSION) "
        "      VALUES (:H * 10 + :K, :H, :NAT, :D, MOD(:H * 53 + :K * 701, %2) + 1, :MAG, 1 + MOD(:H * 7 + :K, 5), "
        "              100, 150, 1, 0); "
        "      K = K + 1; END "
        "    H = H + 1; END "
        "END").arg(kDepots).arg(g_articles).arg(g_exitDocuments));

    raw(tr, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE H INTEGER = 1; DECLARE K INTEGER; DECLARE D DATE; DECLARE M1 INTEGER; "
        "DECLARE M2 INTEGER; BEGIN "
        "  WHILE (H <= %3) DO BEGIN "
        "    D = DATEADD(MOD(H * 13, 360) DAY TO DATE '2026-01-01'); "
        "    M1 = MOD(H, %1) + 1; M2 = MOD(H + 1 + MOD(H, 3), %1) + 1; "
        "    IF (M2 = M1) THEN M2 = MOD(M1, %1) + 1; "
        "    INSERT INTO ENTETE_TRANSFERT (ID_ENTETE, NUM_PIECE, DATE_PIECE, ID_MAGAZIN_1, ID_MAGAZIN_2, SORTIE_STOCK, "
        "                                  ENTREE_STOCK) VALUES (:H, :H, :D, :M1, :M2, 1, 1); "
        "    K = 0; "
        "    WHILE (K < 10) DO BEGIN "
        "      INSERT INTO LIGNES_TRANSFERT (ID_LIGNE, ID_ENTETE, ID_MAGAZIN_1, ID_MAGAZIN_2, DATE_PIECE, NUM_PIECE, "
        "                                    ID_ARTICLE, QUANTITE, PAMP) "
        "      VALUES (:H * 10 + :K, :H, :M1, :M2, :D, :H, MOD(:H * 71 + :K * 313, %2) + 1, 1 + MOD(:H + :K, 10), 100); "
        "      K = K + 1; END "
        "    H = H + 1; END "
        "END").arg(kDepots).arg(g_articles).arg(g_transfers));
    tr.commit();
    if (g_zeroStatistics)
        return;

    raw(tr, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I VARCHAR(63); BEGIN "
        "FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :I "
        "DO EXECUTE STATEMENT 'SET STATISTICS INDEX \"' || I || '\"'; END"));
    tr.commit();
}

// The stock objects of a company database (the view and the procedures that come with it) as the
// build assembles them into the creation script, between their file marker and the next one.
QString stockObjectsScript()
{
    QFile file(QDir(test::runtimeDir()).absoluteFilePath(QStringLiteral("creer_dossier.sql")));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("creer_dossier.sql not found");
    const QString text = QString::fromUtf8(file.readAll());
    const QString marker = QStringLiteral("-- ---- stock_objects.sql\n");
    const qsizetype from = text.indexOf(marker);
    if (from < 0)
        throw std::runtime_error("no stock_objects.sql part in creer_dossier.sql");
    const qsizetype to = text.indexOf(QStringLiteral("\n-- ---- "), from + marker.size());
    return text.mid(from, to < 0 ? -1 : to - from);
}

void reinstallStockObjects(db::Database& database)
{
    db::Transaction tr(database);
    db::ScriptRunner runner(tr);
    runner.run(stockObjectsScript(), QStringLiteral("creer_dossier.sql (stock_objects.sql)"));
    runner.runFile(QDir(test::runtimeDir()).absoluteFilePath(QStringLiteral("alter_all_proc.sql")));
    tr.commit();
}

// The database to measure; `reused` tells whether it was kept from an earlier run.
QString filledDatabase(bool& reused)
{
    reused = !g_keptDatabase.isEmpty() && QFileInfo::exists(g_keptDatabase);
    if (reused)
        return g_keptDatabase;
    const QString copy = test::freshCompanyCopy(QStringLiteral("stock_bench"));
    db::Database database;
    database.setParams(test::embeddedParams(copy));
    database.connect();
    const auto start = std::chrono::steady_clock::now();
    fill(database);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("Filled %d movement lines (%d articles, %d depots) in %.1f s\n",
                g_articles * kDepots + 10 * (g_entryDocuments + g_exitDocuments + g_transfers), g_articles,
                kDepots, seconds);
    database.disconnect();
    if (g_keptDatabase.isEmpty())
        return copy;
    // Moved into place only once complete, so that an interrupted fill is never reused.
    QFile::remove(g_keptDatabase);
    if (!QFile::rename(copy, g_keptDatabase) && !QFile::copy(copy, g_keptDatabase))
        throw std::runtime_error("cannot keep the bench database");
    return g_keptDatabase;
}

BenchDb& bench()
{
    static BenchDb b = [] {
        BenchDb out;
        bool reused = false;
        const QString path = filledDatabase(reused);
        out.db = std::make_unique<db::Database>();
        out.db->setParams(test::embeddedParams(path));
        out.db->connect();
        if (reused)
            reinstallStockObjects(*out.db);
        out.tr = std::make_unique<db::Transaction>(*out.db);
        return out;
    }();
    return b;
}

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

const QString kByProcedure = QStringLiteral(
    "SELECT A.ID_ART, M.ID_MAG, (SELECT S.STOCK FROM EN_STOCK(A.ID_ART, M.ID_MAG, :D) S) "
    "FROM ARTICLES A CROSS JOIN MAGAZINS M");

const QString kByView = QStringLiteral(
    "SELECT ID_ARTICLE, ID_MAGAZIN, SUM(QTE_INI + QTE_ENT - QTE_SRT) FROM VIEW_MOUVEMENTS "
    "WHERE DATE_OPER <= :D GROUP BY ID_ARTICLE, ID_MAGAZIN");

const QString kStockList = QStringLiteral("SELECT ID_ART, ID_MAGAZIN, STOCK FROM INVENTAIRES(:D)");

// The depot stock list of every depot, one call per depot, as the depot screens run it.
const QString kDepotStockLists = QStringLiteral(
    "SELECT I.ID_ART, M.ID_MAG, I.STOCK FROM MAGAZINS M "
    "CROSS JOIN INVENTAIRE_DEPOT(M.ID_MAG, :D) I");

// The sums and averages beneath the lists, over every depot.
const QString kStockSums = QStringLiteral(
    "SELECT ID_ARTICLE, ID_MAG, ST_INI + ST_ENT - ST_SRT FROM CALCUL_STOCK_DEPOT(:D, NULL) "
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
    "     AND (E.NATURE_ENTREE = 4 OR EXISTS (SELECT 1 FROM ENTETE_ENTREES H WHERE H.ID_ENT_ENT = E.ID_ENTETE)) "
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
    g_tiny = tiny::takeFlag(argc, argv);
    if (g_tiny) {
        g_articles = 50;
        g_entryDocuments = 100;
        g_exitDocuments = 200;
        g_transfers = 25;
        g_repetitions = 1;
    }
    QCoreApplication app(argc, argv);
    // The runs of the different queries are interleaved, so that a busy machine slows them alike; the
    // summary compares the fastest run of each.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--stock_db=", 11) == 0)
            g_keptDatabase = QFileInfo(QString::fromLocal8Bit(argv[i] + 11)).absoluteFilePath();
        else if (std::strcmp(argv[i], "--zero_statistics") == 0)
            g_zeroStatistics = true;
        else
            args.push_back(argv[i]);
    }
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    if (g_tiny && !g_keptDatabase.isEmpty()) {
        // A kept tiny database would be taken for a full one by the next run.
        std::fprintf(stderr, "--tiny and --stock_db do not go together\n");
        return 1;
    }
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
        benchmark::RegisterBenchmark(name, [name = name, sql = sql](benchmark::State& s) {
            measure(s, name, *sql);
        })->Iterations(1)->Repetitions(g_repetitions)->UseRealTime()->Unit(benchmark::kMillisecond);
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
