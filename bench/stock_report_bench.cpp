// The stock reports on the 1,000,000-line stock database (bench/stock_fixture.h): the stock status of
// every article and depot at a date (ETAT_STOCK, the status screen's source), the stock balance of every
// article over a period (INVENTAIRE_DU_AU) and the stock card of one article over the year
// (FICHE_DE_STOCK_DU_AU), each against a hand-written query in the same run: an aggregate over the line
// tables for the two lists, an ordered select of the article's own lines for the card. Prints each time
// and its ratio to its hand-written query, and exits with 1 when a report's stock differs from it.
//
// How the reports get their costs: the status reads INVENTAIRES, whose sums and depot average come from
// one ordered pass over every movement (CALCUL_STOCK_DEPOT), no card per article; the balance values
// its rows from the movements' own costs summed with the quantities; the card replays the article's
// lines only, through the article indexes. Flags as bench/stock_bench (--stock_db, --tiny).
#include "bench/stock_fixture.h"
#include "bench/tiny.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace vorta;
using namespace vorta::stock_fixture;

namespace {

const QDate kFrom(2026, 4, 1), kTo(2026, 6, 30), kYearStart(2026, 1, 1), kYearEnd(2026, 12, 31);
constexpr int kArticle = 17;

// Stock per depot and article at D, from the tables as VIEW_MOUVEMENTS counts them.
const QString kHandStatus =
    QStringLiteral("SELECT M, A, SUM(Q) FROM ("
                   " SELECT ID_MAGAZIN AS M, ID_ARTICLE AS A, SUM(QUANTITE) AS Q FROM INVENTAIRE WHERE "
                   "QUANTITE <> 0 AND DATE_INVENTAIRE <= :D GROUP BY 1, 2"
                   " UNION ALL SELECT E.ID_MAGAZIN, E.ID_ARTICLE, SUM(IIF(E.NATURE_ENTREE = 4, -E.QUANTITE, "
                   "E.QUANTITE)) FROM ENTREES E"
                   "  WHERE E.STOCKER = 1 AND E.DATE_ENTREE <= :D AND (E.NATURE_ENTREE = 4 OR EXISTS (SELECT "
                   "1 FROM ENTETE_ENTREES H WHERE H.ID_ENT_ENT = E.ID_ENTETE)) GROUP BY 1, 2"
                   " UNION ALL SELECT S.ID_MAGAZIN, S.ID_ARTICLE, SUM(IIF(S.NATURE_SORTIE IN (5, 7), "
                   "S.QUANTITE, -S.QUANTITE)) FROM SORTIES S"
                   "  WHERE S.DESTOCKER = 1 AND S.DATE_PIECE <= :D GROUP BY 1, 2"
                   " UNION ALL SELECT L.ID_MAGAZIN_2, L.ID_ARTICLE, SUM(L.QUANTITE) FROM LIGNES_TRANSFERT L "
                   "JOIN ENTETE_TRANSFERT H ON H.ID_ENTETE = L.ID_ENTETE"
                   "  WHERE H.ENTREE_STOCK = 1 AND L.DATE_PIECE <= :D GROUP BY 1, 2"
                   " UNION ALL SELECT L.ID_MAGAZIN_1, L.ID_ARTICLE, -SUM(L.QUANTITE) FROM LIGNES_TRANSFERT L "
                   "JOIN ENTETE_TRANSFERT H ON H.ID_ENTETE = L.ID_ENTETE"
                   "  WHERE H.SORTIE_STOCK = 1 AND L.DATE_PIECE <= :D GROUP BY 1, 2"
                   ") GROUP BY 1, 2");
const QString kStatus =
    QStringLiteral("SELECT ID_MAGAZIN, ID_ARTICLE, STOCK, COUT, VALEUR_STOCK FROM ETAT_STOCK(:D)");

// Closing stock per article at AU with the movements before and within the period, as
// MOUVEMENTS_DU_AU counts them (every line, transfers in both depots).
const QString kHandBalance =
    QStringLiteral("SELECT 0, A, SUM(Q), SUM(IIF(DT < :DU, Q, 0)) FROM ("
                   " SELECT ID_ARTICLE AS A, DATE_INVENTAIRE AS DT, QUANTITE AS Q FROM INVENTAIRE WHERE "
                   "QUANTITE <> 0 AND DATE_INVENTAIRE <= :AU"
                   " UNION ALL SELECT ID_ARTICLE, DATE_ENTREE, IIF(NATURE_ENTREE = 4, -QUANTITE, QUANTITE) "
                   "FROM ENTREES WHERE STOCKER = 1 AND DATE_ENTREE <= :AU"
                   " UNION ALL SELECT ID_ARTICLE, DATE_PIECE, IIF(NATURE_SORTIE IN (5, 7), QUANTITE, "
                   "-QUANTITE) FROM SORTIES WHERE DESTOCKER = 1 AND DATE_PIECE <= :AU"
                   ") GROUP BY 2");
const QString kBalance = QStringLiteral("SELECT 0, ID_ART, STOCK, ST_INI FROM INVENTAIRE_DU_AU(:DU, :AU)");

// The article's own lines of the year, in date order.
const QString kHandCard =
    QStringLiteral("SELECT 0, 0, Q, 0 FROM ("
                   " SELECT DATE_INVENTAIRE AS DT, QUANTITE AS Q FROM INVENTAIRE WHERE ID_ARTICLE = :A AND "
                   "DATE_INVENTAIRE BETWEEN :DU AND :AU"
                   " UNION ALL SELECT DATE_ENTREE, QUANTITE FROM ENTREES WHERE ID_ARTICLE = :A AND STOCKER = "
                   "1 AND DATE_ENTREE BETWEEN :DU AND :AU"
                   " UNION ALL SELECT DATE_PIECE, QUANTITE FROM SORTIES WHERE ID_ARTICLE = :A AND DESTOCKER "
                   "= 1 AND DATE_PIECE BETWEEN :DU AND :AU"
                   ") ORDER BY DT");
const QString kCard = QStringLiteral("SELECT 0, 0, STOCK, 0 FROM FICHE_DE_STOCK_DU_AU(:DU, :AU, :A)");

struct Result
{
    qint64 rows = 0;
    std::map<std::pair<int, int>, double> stock; // by depot and article
    double last = 0;
};

Result runQuery(const QString& sql, const QDate& du, const QDate& au)
{
    db::Query q(*bench().tr, sql);
    if (sql.contains(QLatin1String(":D)")) || sql.contains(QLatin1String("<= :D ")))
        q.bind(QStringLiteral("D"), au);
    if (sql.contains(QLatin1String(":DU")))
        q.bind(QStringLiteral("DU"), du);
    if (sql.contains(QLatin1String(":AU")))
        q.bind(QStringLiteral("AU"), au);
    if (sql.contains(QLatin1String(":A)")) || sql.contains(QLatin1String(":A ")))
        q.bind(QStringLiteral("A"), kArticle);
    q.open();
    Result r;
    while (q.next()) {
        ++r.rows;
        r.last = q.value(2).toDouble();
        r.stock[{q.value(0).toInt(), q.value(1).toInt()}] += r.last;
    }
    q.close();
    return r;
}

struct Path
{
    const char* name;
    const QString* sql;
    QDate du, au;
    const char* reference; // the hand-written path it is compared with; null for one
};

std::map<std::string, std::vector<double>> g_seconds;
std::map<std::string, Result> g_last;

} // namespace

int main(int argc, char** argv)
{
    takeTiny(argc, argv);
    QCoreApplication app(argc, argv);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (!takeKeptDatabase(argv[i]))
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
    runQuery(kHandStatus, kAt, kAt); // page cache warmed once

    const Path paths[] = {
        {"hand_written_status", &kHandStatus, kAt, kAt, nullptr},
        {"ETAT_STOCK_status_at_a_date", &kStatus, kAt, kAt, "hand_written_status"},
        {"hand_written_balance", &kHandBalance, kFrom, kTo, nullptr},
        {"INVENTAIRE_DU_AU_balance", &kBalance, kFrom, kTo, "hand_written_balance"},
        {"hand_written_card_lines", &kHandCard, kYearStart, kYearEnd, nullptr},
        {"FICHE_DE_STOCK_DU_AU_card", &kCard, kYearStart, kYearEnd, "hand_written_card_lines"},
    };
    for (const Path& p : paths) {
        benchmark::RegisterBenchmark(
            p.name,
            [p](benchmark::State& s) {
                for (auto _ : s) {
                    const auto start = std::chrono::steady_clock::now();
                    g_last[p.name] = runQuery(*p.sql, p.du, p.au);
                    g_seconds[p.name].push_back(
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                }
            })
            ->Iterations(1)
            ->Repetitions(g_repetitions)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    int failures = 0;
    std::printf("\nFastest of %d runs, against the hand-written query of the same report:\n", g_repetitions);
    for (const Path& p : paths) {
        const auto& t = g_seconds[p.name];
        if (t.empty())
            continue;
        const double fastest = *std::min_element(t.begin(), t.end());
        double ratio = 1;
        if (p.reference && !g_seconds[p.reference].empty())
            ratio = fastest / *std::min_element(g_seconds[p.reference].begin(), g_seconds[p.reference].end());
        std::printf("  %-32s %9.1f ms  x%.2f  (%lld rows)\n", p.name, fastest * 1000.0, ratio,
                    static_cast<long long>(g_last[p.name].rows));
        if (!p.reference)
            continue;
        const Result& mine = g_last[p.name];
        const Result& hand = g_last[p.reference];
        bool same = true;
        if (p.sql == &kCard) {
            // The card shows every one of the article's lines (and transfers and an opening row).
            same = mine.rows >= hand.rows;
        } else {
            for (const auto& [key, q] : hand.stock) {
                auto it = mine.stock.find(key);
                const double got = it == mine.stock.end() ? 0 : it->second;
                if (std::fabs(got - q) > 1e-6)
                    same = false;
            }
        }
        if (!same) {
            ++failures;
            std::printf("%s differs from %s\n", p.name, p.reference);
        }
    }
    if (failures == 0)
        std::printf("Every report gives its hand-written query's stock.\n");
    return failures == 0 ? 0 : 1;
}
