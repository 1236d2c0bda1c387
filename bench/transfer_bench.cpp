// Saving a transfer of 200 lines ("Valider": lines given the header's date and depots, every line
// asked of the source depot's stock again, totals, number under the series lock, lock, commit) on a
// company database holding 1,000,000 movement lines (5,000 articles in 2 depots: the opening
// inventory and 995,000 exit lines spread from January to October), against bare inserts of the same
// header and lines in the same run. Two dates: the 10th of March, with most of the year's exits of
// each article after it (the check walks every later balance of the source depot), and the 31st of
// December, after every movement, as the transfer of the day. Prints the mean times, their ratio, and
// the split of the save's time by step (the stock check being one statement over the stored transfer).
// --tiny: 50 articles and 2,000 movement lines, one run of each. --save_db=PATH keeps the filled
// company database at PATH and reuses it on the next run, with the stock view and procedures of the
// current build installed again (each run adds its transfers to it).
#include "bench/stock_fixture.h"
#include "bench/tiny.h"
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

// One date of the transfers measured.
struct Measure
{
    const char* name;
    QDate date;
    double saveMs = 0, rawMs = 0;
    std::map<QString, double> stepMs; // summed over the saves, by step of "Valider"
    int saves = 0, raws = 0;
};
Measure g_measures[] = {{"dated 10/03, most exits after it", QDate(2026, 3, 10), 0, 0, {}, 0, 0},
                        {"dated 31/12, after every movement", QDate(2026, 12, 31), 0, 0, {}, 0, 0}};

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
    raw(dm.TR_VORTA,
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                       "INSERT INTO LIGNES_TRANSFERT (ID_LIGNE, ID_ENTETE, ID_ARTICLE, QUANTITE, PAMP, HT) "
                       "VALUES (GEN_ID(LIGNES_TRANSFERT_ID_LIGNE_GEN, 1), %2, 100 + MOD(:I * 7, %3), 1, 100, "
                       "100); I = I + 1; END END")
            .arg(kLines)
            .arg(id.toLongLong())
            .arg(g_articles));
    documents::reopenWith(dm.ds(QStringLiteral("LIGNES_TRANSFERT")), QStringLiteral("ID_ENTETE"), id);
    h.edit();
}

void BM_SaveTransfer(benchmark::State& state, Measure* m)
{
    for (auto _ : state) {
        state.PauseTiming();
        prepareTransfer(*g_dm, m->date);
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
    g_dm = vorta::test::openDataModule(filledCompany());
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
    benchmark::RegisterBenchmark("BM_StockRecheck", BM_StockRecheck)
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    const double guard = g_guards ? g_guardMs / g_guards : 0;
    for (const Measure& m : g_measures) {
        const double save = m.saves ? m.saveMs / m.saves : 0, bare = m.raws ? m.rawMs / m.raws : 0;
        std::printf("%s: save %.1f ms, bare inserts %.1f ms, ratio %.2f\n", m.name, save, bare,
                    bare > 0 ? save / bare : 0.0);
        for (const auto& [name, ms] : m.stepMs)
            std::printf("  step %-10s %8.1f ms\n", qPrintable(name), m.saves ? ms / m.saves : 0.0);
    }
    std::printf("the lines dated 10/03 asked one by one (checkExits) %.1f ms\n", guard);
    g_dm.reset();
    return 0;
}
