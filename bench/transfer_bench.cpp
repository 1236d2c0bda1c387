// Saving a transfer of 200 lines ("Valider": lines given the header's date and depots, every line
// asked of the source depot's stock again, totals, number under the series lock, lock, commit) on a
// company database holding 1,000,000 movement lines (5,000 articles in 2 depots: the opening
// inventory and 995,000 exit lines spread from January to October), against bare inserts of the same
// header and lines in the same run. Two dates: the 10th of March, with most of the year's exits of
// each article after it (the check walks every later balance of the source depot), and the 31st of
// December, after every movement, as the transfer of the day. The lines are stored before "Valider" as
// the entry stores them (the header's date and depots, number 0). Each date is measured with the company
// file's forced writes on (as the program keeps them), then off (the program's own cost). Prints the mean
// times, their ratio, and the split of the save's time by step (the stock check being one statement over
// the stored transfer); and, as the limit of the stock step, the later balances of the transfer's pairs
// checked by hand in one set-based statement (the movements after the date in stock-card order, their
// running sums and lowest balance per pair, with the pairs' running totals), which must give the figures
// the save's check reads (the program exits with 1 otherwise).
// --tiny: 50 articles and 2,000 movement lines, one run of each. --save_db=PATH keeps the filled
// company database at PATH and reuses it on the next run, with the stock view and procedures of the
// current build installed again (each run adds its transfers to it).
#include "bench/stock_fixture.h"
#include "bench/tiny.h"
#include "bench/write_modes.h"
#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/stock/stock_guard.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/scripted_interaction.h"
#include "documents/document_data.h"
#include "stock/transfer_entry.h"
#include "stock/transfer_rules.h"
#include "stock/transfer_schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

using namespace vorta;

namespace {

int g_articles = 5000;
int g_exitLines = 995000;
constexpr int kLines = 200;
std::unique_ptr<TDM> g_dm;
QString g_keptDatabase; // --save_db
ScriptedInteraction g_ui;

// One date of the transfers measured, in one write mode of the company file.
struct Measure
{
    const char* name;
    QDate date;
    const write_modes::Mode* mode;
    double saveMs = 0, rawMs = 0;
    std::map<QString, double> stepMs; // summed over the saves, by step of "Valider"
    int saves = 0, raws = 0;
    QVariant lastTransfer; // the last one saved, whose pairs the check by hand reads
};
const char* const kBackDated = "dated 10/03, most exits after it";
const char* const kOfTheDay = "dated 31/12, after every movement";
Measure g_measures[] = {{kBackDated, QDate(2026, 3, 10), &write_modes::kModes[0]},
                        {kOfTheDay, QDate(2026, 12, 31), &write_modes::kModes[0]},
                        {kBackDated, QDate(2026, 3, 10), &write_modes::kModes[1]},
                        {kOfTheDay, QDate(2026, 12, 31), &write_modes::kModes[1]}};
QString g_companyPath;

void raw(db::Transaction& tr, const QString& sql)
{
    db::Query q(tr, sql);
    q.executeRaw();
}

void fill(db::Transaction& tr)
{
    // The audit and running-quantity triggers stay out of the fill, as in the stock benchmark.
    raw(tr, stock_fixture::fillTriggers("INACTIVE"));
    tr.commitRetaining();
    raw(tr,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 100; BEGIN WHILE (I < 100 + %1) DO BEGIN "
            "INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, MATIERE, GESTION_STOCK) VALUES (:I, 'B' || :I, "
            "'Article ' || :I, 3, 1); "
            "INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, COUT, "
            "VALEUR) "
            "VALUES (100000 + :I, DATE '2026-01-01', :I, 1, 100000, 100, 0); I = I + 1; END END")
            .arg(g_articles));
    raw(tr, QStringLiteral(
                "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, "
                "ID_MAGAZIN, DESTOCKER, CESSION) VALUES (900000, 1, '99999', DATE '2026-06-01', 1, 1, 0)"));
    raw(tr, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                           "INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, "
                           "ID_ARTICLE, ID_MAGAZIN, QUANTITE, "
                           "DESTOCKER, CESSION) VALUES (1000000 + :I, 900000, 1, DATEADD(MOD(:I, 300) DAY TO "
                           "DATE '2026-01-02'), "
                           "100 + MOD(:I, %2), 1 + MOD(:I, 2), 1, 1, 0); I = I + 1; END END")
                .arg(g_exitLines)
                .arg(g_articles));
    tr.commit();
    stock_fixture::afterFill(tr);
}

// The company database to measure: the kept one, or a copy of the test company filled here (moved
// into place only once complete, so that an interrupted fill is never reused).
test::CompanyCopies filledCompany()
{
    test::CompanyCopies copies = test::freshTestCompany(QStringLiteral("transfer_bench"));
    if (!g_keptDatabase.isEmpty() && QFileInfo::exists(g_keptDatabase)) {
        copies.company = g_keptDatabase;
        // The page cache a company file gets from its update.
        db::Database::storePageBuffers(test::embeddedParams(copies.company), db::kCompanyPageBuffers);
        db::Database database;
        database.setParams(test::embeddedParams(copies.company));
        database.connect();
        stock_fixture::reinstallStockObjects(database);
        return copies;
    }
    {
        db::Database database;
        database.setParams(test::embeddedParams(copies.company));
        database.connect();
        db::Transaction tr(database);
        fill(tr);
    }
    if (!g_keptDatabase.isEmpty()) {
        QFile::remove(g_keptDatabase);
        if (!QFile::rename(copies.company, g_keptDatabase) && !QFile::copy(copies.company, g_keptDatabase))
            throw std::runtime_error("cannot keep the bench database");
        copies.company = g_keptDatabase;
    }
    return copies;
}

// A new transfer with 200 stored lines, as the entry leaves it before "Valider".
void prepareTransfer(TDM& dm, const QDate& date)
{
    data::Dataset& h = dm.ds(QStringLiteral("ENTET_TRANSFERT"));
    if (!h.isActive())
        h.open();
    h.append();
    h.field(QStringLiteral("NUM_PIECE")).setValue(0);
    h.field(QStringLiteral("DATE_PIECE")).setValue(date);
    h.field(QStringLiteral("ID_MAGAZIN_1")).setValue(1);
    h.field(QStringLiteral("ID_MAGAZIN_2")).setValue(2);
    h.field(QStringLiteral("LOCKED")).setValue(1);
    h.post();
    const QVariant id = h.field(QStringLiteral("ID_ENTETE")).value();
    // What the entry gives each line: the header's key, date and depots, its number (0 until "Valider").
    raw(dm.TR_VORTA,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
            "INSERT INTO LIGNES_TRANSFERT (ID_LIGNE, ID_ENTETE, NUM_PIECE, DATE_PIECE, ID_MAGAZIN_1, "
            "ID_MAGAZIN_2, OLD_QUANTITE, ID_ARTICLE, QUANTITE, PAMP, HT) "
            "VALUES (GEN_ID(LIGNES_TRANSFERT_ID_LIGNE_GEN, 1), %2, '0', DATE '%4', 1, 2, 0, "
            "100 + MOD(:I * 7, %3), 1, 100, 100); I = I + 1; END END")
            .arg(kLines)
            .arg(id.toLongLong())
            .arg(g_articles)
            .arg(date.toString(Qt::ISODate)));
    documents::reopenWith(dm.ds(QStringLiteral("LIGNES_TRANSFERT")), QStringLiteral("ID_ENTETE"), id);
    h.edit();
}

void BM_SaveTransfer(benchmark::State& state, Measure* m)
{
    write_modes::use(g_companyPath, *m->mode);
    for (auto _ : state) {
        state.PauseTiming();
        prepareTransfer(*g_dm, m->date);
        m->lastTransfer =
            g_dm->ds(QStringLiteral("ENTET_TRANSFERT")).field(QStringLiteral("ID_ENTETE")).value();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        stock::TransferSave save(*g_dm, g_ui);
        const bool saved = save.save(stock::kTransferKind, true);
        m->saveMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++m->saves;
        for (const auto& step : save.stepTimes())
            m->stepMs[step.name] += step.seconds * 1000;
        if (!saved) {
            state.SkipWithError("the transfer was not saved");
            return;
        }
    }
}

// The share of the stock guard in the save: the 200 lines asked of the source depot's stock at once.
double g_guardMs = 0;
int g_guards = 0;
void BM_StockRecheck(benchmark::State& state)
{
    std::vector<stock::StockExit> lines;
    for (int i = 0; i < kLines; ++i) {
        stock::StockExit e;
        e.article = 100 + (i * 7) % g_articles;
        e.depot = 1;
        e.date = QDate(2026, 3, 10);
        e.quantity = 1;
        e.table = stock::LineTable::LignesTransfert;
        lines.push_back(e);
    }
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            stock::StockGuard(g_dm->TR_VORTA, stock::StockMode::AverageCost).checkExits(lines));
        g_guardMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++g_guards;
    }
}

void BM_RawInsert(benchmark::State& state, Measure* m)
{
    db::Transaction& tr = g_dm->TR_VORTA;
    write_modes::use(g_companyPath, *m->mode);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const qint64 id = db::nextGeneratorValue(tr, QStringLiteral("ENTETE_TRANSFERT_ID_ENTETE_GEN"));
        db::executeSql(
            tr,
            QStringLiteral("INSERT INTO ENTETE_TRANSFERT (ID_ENTETE, NUM_PIECE, DATE_PIECE, "
                           "ID_MAGAZIN_1, ID_MAGAZIN_2, SORTIE_STOCK, ENTREE_STOCK, LOCKED) VALUES "
                           "(:ID, 0, :D, 1, 2, 1, 1, 1)"),
            {{QStringLiteral("ID"), id}, {QStringLiteral("D"), m->date}});
        db::Query ins(
            tr, QStringLiteral("INSERT INTO LIGNES_TRANSFERT (ID_LIGNE, ID_ENTETE, ID_MAGAZIN_1, "
                               "ID_MAGAZIN_2, DATE_PIECE, NUM_PIECE, ID_ARTICLE, QUANTITE, PAMP, HT) VALUES "
                               "(GEN_ID(LIGNES_TRANSFERT_ID_LIGNE_GEN, 1), :H, 1, 2, :D, '0', "
                               ":A, 1, 100, 100)"));
        for (int i = 0; i < kLines; ++i) {
            ins.bind(QStringLiteral("H"), id);
            ins.bind(QStringLiteral("D"), m->date);
            ins.bind(QStringLiteral("A"), 100 + (i * 7) % g_articles);
            ins.execute();
        }
        tr.commitRetaining();
        m->rawMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++m->raws;
    }
}

// The later balances of a stored transfer's pairs (its articles in its source depot), by hand: every
// movement after the date, in stock-card order (by day, entries first, then by kind and line), its running
// sum from the day after the date up to the end of the year, and per pair the sum after the date and the
// lowest running balance. One statement, the movements read through each table's (article, depot, date)
// index. Pair -> (sum after, lowest balance or none), in millionths.
using Figures = std::map<qint64, std::pair<qint64, std::optional<qint64>>>;

qint64 micro(const QVariant& v)
{
    return v.isNull() ? 0 : std::llround(v.toDouble() * 1e6);
}

Figures laterBalancesByHand(db::Transaction& tr, const QVariant& transfer, const QDate& date,
                            const QDate& yearEnd)
{
    const QString pairs = QStringLiteral(
        "(SELECT DISTINCT T.ID_ARTICLE AS A, T.ID_MAGAZIN_1 AS D FROM LIGNES_TRANSFERT T "
        "JOIN ARTICLES AR ON AR.ID_ART = T.ID_ARTICLE WHERE T.ID_ENTETE = :ID AND AR.GESTION_STOCK = 1 "
        "AND COALESCE(AR.MATIERE, 0) <> 1) P ");
    const QString w = QStringLiteral("IIF(%1 > :D AND %1 <= :AU, 1, 0)");
    const QString sql =
        QStringLiteral("SELECT A, SUM(Q), MIN(IIF(W = 1, RUN, NULL)) FROM (SELECT M.A, M.Q, M.W, "
                       "SUM(IIF(M.W = 1, M.Q, 0)) OVER (PARTITION BY M.A, M.D ORDER BY M.DT, M.K, M.SENS, "
                       "M.ID) AS RUN FROM (") +
        QStringLiteral(
            "SELECT P.A, P.D, I.DATE_INVENTAIRE AS DT, 0 AS K, '1' AS SENS, I.ID_INVENTAIRE AS ID, "
            "CAST(I.QUANTITE AS NUMERIC(18,6)) AS Q, %1 AS W FROM %2 JOIN INVENTAIRE I ON "
            "I.ID_ARTICLE = P.A AND I.ID_MAGAZIN = P.D AND I.DATE_INVENTAIRE > :X AND I.QUANTITE <> 0 ")
            .arg(w.arg(QStringLiteral("I.DATE_INVENTAIRE")), pairs) +
        QStringLiteral(
            "UNION ALL SELECT P.A, P.D, E.DATE_ENTREE, IIF(E.NATURE_ENTREE = 4, 1, 0), "
            "IIF(E.NATURE_ENTREE = 4, '7', '2'), E.ID_ENTREE, IIF(E.NATURE_ENTREE = 4, -1, 1) * "
            "COALESCE(E.QUANTITE, 0), %1 FROM %2 JOIN ENTREES E ON E.ID_ARTICLE = P.A AND "
            "E.ID_MAGAZIN = P.D AND E.DATE_ENTREE > :X LEFT JOIN ENTETE_ENTREES H ON H.ID_ENT_ENT = "
            "E.ID_ENTETE WHERE E.STOCKER = 1 AND E.NATURE_ENTREE IS NOT NULL AND "
            "(E.NATURE_ENTREE = 4 OR H.ID_ENT_ENT IS NOT NULL) ")
            .arg(w.arg(QStringLiteral("E.DATE_ENTREE")), pairs) +
        QStringLiteral(
            "UNION ALL SELECT P.A, P.D, L.DATE_PIECE, 0, '3', L.ID_LIGNE, "
            "CAST(COALESCE(L.QUANTITE, 0) AS NUMERIC(18,6)), %1 FROM %2 JOIN LIGNES_TRANSFERT L ON "
            "L.ID_ARTICLE = P.A AND L.ID_MAGAZIN_2 = P.D AND L.DATE_PIECE > :X JOIN ENTETE_TRANSFERT H "
            "ON H.ID_ENTETE = L.ID_ENTETE AND H.ENTREE_STOCK = 1 ")
            .arg(w.arg(QStringLiteral("L.DATE_PIECE")), pairs) +
        QStringLiteral(
            "UNION ALL SELECT P.A, P.D, L.DATE_PIECE, 1, '5', L.ID_LIGNE, "
            "-CAST(COALESCE(L.QUANTITE, 0) AS NUMERIC(18,6)), %1 FROM %2 JOIN LIGNES_TRANSFERT L ON "
            "L.ID_ARTICLE = P.A AND L.ID_MAGAZIN_1 = P.D AND L.DATE_PIECE > :X JOIN ENTETE_TRANSFERT H "
            "ON H.ID_ENTETE = L.ID_ENTETE AND H.SORTIE_STOCK = 1 ")
            .arg(w.arg(QStringLiteral("L.DATE_PIECE")), pairs) +
        QStringLiteral(
            "UNION ALL SELECT P.A, P.D, S.DATE_PIECE, IIF(S.NATURE_SORTIE IN (5, 7), 0, 1), "
            "IIF(S.NATURE_SORTIE IN (5, 7), '4', '6'), S.ID_SORTIE, IIF(S.NATURE_SORTIE IN (5, 7), 1, "
            "-1) * CAST(COALESCE(S.QUANTITE, 0) AS NUMERIC(18,6)), %1 FROM %2 JOIN SORTIES S ON "
            "S.ID_ARTICLE = P.A AND S.ID_MAGAZIN = P.D AND S.DATE_PIECE > :X JOIN ENTETE_SORTIES H ON "
            "H.ID_ENT_SORT = S.ID_ENTETE WHERE S.DESTOCKER = 1 AND S.NATURE_SORTIE IS NOT NULL")
            .arg(w.arg(QStringLiteral("S.DATE_PIECE")), pairs) +
        QStringLiteral(") M) GROUP BY A");
    db::Query q(tr, sql);
    q.bind(QStringLiteral("ID"), transfer);
    q.bind(QStringLiteral("D"), date);
    q.bind(QStringLiteral("AU"), yearEnd);
    q.bind(QStringLiteral("X"), std::min(date, yearEnd));
    q.open();
    Figures out;
    while (q.next())
        out[q.value(0).toLongLong()] = {
            micro(q.value(1)), q.isNull(2) ? std::nullopt : std::optional<qint64>(micro(q.value(2)))};
    return out;
}

// The same figures as the save's check reads them (STOCK_APRES_RESUME), pairs without later movements
// left out as the statement by hand leaves them out.
Figures laterBalancesOfTheCheck(db::Transaction& tr, const QVariant& transfer, const QDate& date,
                                const QDate& yearEnd)
{
    db::Query q(tr,
                QStringLiteral("SELECT P.A, S.APRES, S.PLUS_BAS FROM (SELECT DISTINCT T.ID_ARTICLE AS A, "
                               "T.ID_MAGAZIN_1 AS D FROM LIGNES_TRANSFERT T JOIN ARTICLES AR ON AR.ID_ART = "
                               "T.ID_ARTICLE WHERE T.ID_ENTETE = :ID AND AR.GESTION_STOCK = 1 AND "
                               "COALESCE(AR.MATIERE, 0) <> 1) P LEFT JOIN STOCK_APRES_RESUME(P.A, P.D, 0, "
                               "NULL, CAST(:D AS DATE), CAST(:AU AS DATE)) S ON 1 = 1"));
    q.bind(QStringLiteral("ID"), transfer);
    q.bind(QStringLiteral("D"), date);
    q.bind(QStringLiteral("AU"), yearEnd);
    q.open();
    Figures out;
    while (q.next())
        if (micro(q.value(1)) != 0 || !q.isNull(2))
            out[q.value(0).toLongLong()] = {
                micro(q.value(1)), q.isNull(2) ? std::nullopt : std::optional<qint64>(micro(q.value(2)))};
    return out;
}

const QDate kYearEnd(2026, 12, 31);
double g_checkMs[2] = {0, 0}; // by date: back-dated, of the day
int g_checks[2] = {0, 0};
bool g_checkDiffers = false;

void BM_CheckByHand(benchmark::State& state, int which)
{
    const Measure& m = g_measures[which];
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const Figures byHand = laterBalancesByHand(g_dm->TR_VORTA, m.lastTransfer, m.date, kYearEnd);
        g_checkMs[which] +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++g_checks[which];
        state.PauseTiming();
        const Figures ofTheCheck = laterBalancesOfTheCheck(g_dm->TR_VORTA, m.lastTransfer, m.date, kYearEnd);
        // The back-dated transfer's pairs all have later movements: an empty answer is no answer.
        if (byHand != ofTheCheck || (m.date < kYearEnd && byHand.empty()))
            g_checkDiffers = true;
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool tiny = tiny::takeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    if (tiny) {
        g_articles = 50;
        g_exitLines = 1950;
    }
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--save_db=", 10) == 0)
            g_keptDatabase = QFileInfo(QString::fromLocal8Bit(argv[i] + 10)).absoluteFilePath();
        else
            args.push_back(argv[i]);
    }
    argc = int(args.size());
    args.push_back(nullptr);
    argv = args.data();
    if (tiny && !g_keptDatabase.isEmpty()) {
        // A kept tiny database would be taken for a full one by the next run.
        std::fprintf(stderr, "--tiny and --save_db do not go together\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const test::CompanyCopies company = filledCompany();
    g_companyPath = company.company;
    g_dm = vorta::test::openDataModule(company);
    stock::installTransferRules(*g_dm);
    g_dm->PARAMETRES().open();
    g_dm->DOSSIERS().open();
    const int iterations = tiny ? 1 : 5;
    for (Measure& m : g_measures) {
        benchmark::RegisterBenchmark((std::string("BM_SaveTransfer ") + m.name).c_str(), BM_SaveTransfer, &m)
            ->Iterations(iterations)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_RawInsert ") + m.name).c_str(), BM_RawInsert, &m)
            ->Iterations(iterations)
            ->Unit(benchmark::kMillisecond);
    }
    for (int which = 0; which < 2; ++which)
        benchmark::RegisterBenchmark((std::string("BM_CheckByHand ") + g_measures[which].name).c_str(),
                                     BM_CheckByHand, which)
            ->Iterations(iterations)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_StockRecheck", BM_StockRecheck)
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    const double guard = g_guards ? g_guardMs / g_guards : 0;
    for (const Measure& m : g_measures) {
        const double save = m.saves ? m.saveMs / m.saves : 0, bare = m.raws ? m.rawMs / m.raws : 0;
        std::printf("%s, %s: save %.1f ms, bare inserts %.1f ms, ratio %.2f\n", m.name, m.mode->name, save,
                    bare, bare > 0 ? save / bare : 0.0);
        for (const auto& [name, ms] : m.stepMs)
            std::printf("  step %-10s %8.1f ms\n", qPrintable(name), m.saves ? ms / m.saves : 0.0);
        const int which = &m - g_measures < 2 ? int(&m - g_measures) : int(&m - g_measures) - 2;
        const double check = g_checks[which] ? g_checkMs[which] / g_checks[which] : 0;
        const auto stock = m.stepMs.find(QStringLiteral("stock"));
        const double stockMs = stock == m.stepMs.end() || !m.saves ? 0 : stock->second / m.saves;
        std::printf(
            "  the later balances checked by hand %.1f ms: save / (bare inserts + check by hand) %.2f, "
            "stock step / check by hand %.2f\n",
            check, bare + check > 0 ? save / (bare + check) : 0.0, check > 0 ? stockMs / check : 0.0);
    }
    std::printf("the lines dated 10/03 asked one by one (checkExits) %.1f ms\n", guard);
    if (g_checkDiffers) {
        std::fprintf(stderr, "the later balances by hand differ from those of the save's check\n");
        g_dm.reset();
        return 1;
    }
    g_dm.reset();
    return 0;
}
