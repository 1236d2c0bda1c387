// Saving an extraction sheet of 20 products on the 1,000,000-line stock database of the stock benchmarks:
// the generation (the material's stock and average cost, the rates, each product's packaging, the 20
// output lines costed with the material, the packaging and the other charges, the consumption lines),
// "Valider" (the consumption dated, the totals) and the commit, against bare inserts of the same rows
// (20 output lines, the consumption header and its lines) in the same run. Prints the mean times and
// their ratio, with the company file's forced writes on (as the program keeps them), then off (the
// program's own cost). Every run must write 20 costed outputs; the program exits with 1 when one does
// not.
//
// --stock_db=PATH keeps the filled database at PATH and reuses it (see stock_fixture.h). --tiny: the
// stock database at 50 articles, a sheet of 4 products, one run of each.
#include "bench/stock_fixture.h"
#include "bench/tiny.h"
#include "bench/write_modes.h"
#include "core/db/database.h"
#include "production/extraction_sheet.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace vorta;
using namespace vorta::stock_fixture;
using namespace vorta::production;

namespace {

// Also sets the rates: each product takes 100 / g_outputs percent of the material, 5 for 20
// products or 25 for 4, so the whole sheet always shares out 100. main must change it before
// extractionRates runs.
int g_outputs = 20;
constexpr int kMaterial = 950000;
constexpr int kPackaging = 950001;
// Products take consecutive ids from here, 950100 to 950119 for a full sheet, clear of the
// material and the packaging.
constexpr int kFirstOutput = 950100;
constexpr int kNorm = 950000;
constexpr int kMaterialsDepot = 1;
constexpr int kProductsDepot = 2;

// One slot per write mode in each array below, indexed like write_modes::kModes, so a mode added
// there needs no change here.
constexpr std::size_t kModes = std::size(write_modes::kModes);
double g_saveMs[kModes] = {}, g_bareMs[kModes] = {};
int g_saves[kModes] = {}, g_bares[kModes] = {};

void useMode(std::size_t mode)
{
    write_modes::use(bench().db->params().database, write_modes::kModes[mode]);
}
// Set by any run that falls short and never cleared, so one bad run is enough for main to return
// 1.
bool g_wrong = false;
// Outputs of the latest save, kept so that the bare inserts can write the same quantities and
// costs without working them out.
std::vector<ExtractionOutput> g_last;

// The material with its stock, its packaging and the products it yields, each with one packaging row.
void extractionRates(db::Transaction& tr)
{
    const std::pair<const char*, const char*> keys[] = {
        {"ENTETE_ENTREES", "ID_ENT_ENT"}, {"ENTREES", "ID_ENTREE"},    {"ENTETE_SORTIES", "ID_ENT_SORT"},
        {"SORTIES", "ID_SORTIE"},         {"NOMENCLATURES", "ID_NOM"}, {"TAUX_EXTRACTION", "ID_TAUX"}};
    // Brings each generator level with the highest key in its table. With a maximum of 1,000,000
    // and a generator at 10, M is 999,990 and GEN_ID adds just that. An empty table or a generator
    // already ahead gives M of zero or less and changes nothing. Without this step, ids drawn
    // later could collide with rows inserted under explicit keys.
    for (const auto& [table, key] : keys)
        raw(tr, QStringLiteral("EXECUTE BLOCK AS DECLARE M BIGINT; BEGIN "
                               "SELECT COALESCE(MAX(%2), 0) - GEN_ID(%1_%2_GEN, 0) FROM %1 INTO :M; "
                               "IF (M > 0) THEN M = GEN_ID(%1_%2_GEN, M); END")
                    .arg(QLatin1String(table), QLatin1String(key)));
    // The generators are brought level on each start, a kept database included, because this comes
    // before the early return below.
    tr.commit();
    // The material's row stands for the whole set: when it is there, nothing below is inserted
    // again, which would repeat the same keys.
    if (db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM ARTICLES WHERE ID_ART = :A"),
                        {{QStringLiteral("A"), kMaterial}})
            .toInt() > 0)
        return; // a kept database has them
    raw(tr, QStringLiteral("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, MATIERE, GESTION_STOCK) VALUES "
                           "(%1, 'TOUT-VENANT', 'Tout venant', 2, 1)")
                .arg(kMaterial));
    raw(tr, QStringLiteral("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, MATIERE, GESTION_STOCK) VALUES "
                           "(%1, 'SAC', 'Sac', 5, 1)")
                .arg(kPackaging));
    // Opening stock for the material and the packaging in the materials depot, each with its
    // article id reused as inventory id. A sheet takes 1,000 of the material, so 100,000,000
    // outlasts any number of runs made here. The cost of 3 is the one the bare inserts write as
    // CR_U.
    for (const int article : {kMaterial, kPackaging})
        raw(tr,
            QStringLiteral("INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, "
                           "QUANTITE, COUT, VALEUR) VALUES (%1, DATE '2026-01-01', %1, %2, 100000000, 3, "
                           "300000000)")
                .arg(article)
                .arg(kMaterialsDepot));
    raw(tr, QStringLiteral("INSERT INTO NORMES (ID_NORME, NORME) VALUES (%1, 'Banc')").arg(kNorm));
    // Inserts an article, its extraction rate and its packaging row for each product. The arg
    // calls fill %1 to %5 in order, and %1 serves twice, as loop limit and as divisor of the rate:
    // 100.0 / 20 gives 5. The rate and packaging ids come from generators brought level above.
    raw(tr, QStringLiteral(
                "EXECUTE BLOCK AS DECLARE P INTEGER = 0; BEGIN "
                "WHILE (P < %1) DO BEGIN "
                "  INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, MATIERE, GESTION_STOCK) "
                "  VALUES (%2 + :P, 'GR' || :P, 'Granulat ' || :P, 4, 1); "
                "  INSERT INTO TAUX_EXTRACTION (ID_TAUX, ID_MAT, ID_NORME, ID_PF, TAUX, ARRONDI) "
                "  VALUES (GEN_ID(TAUX_EXTRACTION_ID_TAUX_GEN, 1), %3, %4, %2 + :P, 100.0 / %1, 3); "
                "  INSERT INTO NOMENCLATURES (ID_NOM, ID_PRODUIT_FINI, ID_MATIERE, MAT_EMB, QTE, ARRONDI) "
                "  VALUES (GEN_ID(NOMENCLATURES_ID_NOM_GEN, 1), %2 + :P, %5, 2, 0.02, 2); "
                "  P = P + 1; END "
                "END")
                .arg(g_outputs)
                .arg(kFirstOutput)
                .arg(kMaterial)
                .arg(kNorm)
                .arg(kPackaging));
    tr.commit();
}

// Stores a new sheet header and returns the matching structure. Each run needs its own, since its
// output and consumption lines are attached to the sheet's id.
ExtractionSheet storedExtractionSheet(db::Transaction& tr)
{
    ExtractionSheet s;
    s.id = db::nextGeneratorValue(tr, QStringLiteral("ENTETE_ENTREES_ID_ENT_ENT_GEN"));
    s.number = QString::number(s.id);
    s.date = kAt;
    s.materialsDepot = kMaterialsDepot;
    s.productsDepot = kProductsDepot;
    s.material = kMaterial;
    s.norm = kNorm;
    s.quantity = Decimal::fromInt(1000);
    s.otherCharges = Money::fromInt(700);
    s.user = QStringLiteral("BENCH");
    // Several values sit in columns whose names say something else: the material goes into
    // ID_DEVISES, the norm into ID_TYPE_AUTRES_ENTREES and the quantity into TAUX_CHANGE. The
    // literals 1000 and 700 repeat s.quantity and s.otherCharges and must change with them.
    db::executeSql(
        tr,
        QStringLiteral("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, DATE_FACT, "
                       "ID_FOURN, ID_MAGAZIN, ID_DEPART, ID_DEVISES, ID_TYPE_AUTRES_ENTREES, "
                       "TAUX_CHANGE, TOTAL_AUTRES_HT, STOCKER, TYPE_PRODUCTION) VALUES (:H, 3, :N, :D, "
                       "-1, :PF, :MP, :A, :NORME, 1000, 700, 1, 3)"),
        {{QStringLiteral("H"), s.id},
         {QStringLiteral("N"), s.number},
         {QStringLiteral("D"), s.date},
         {QStringLiteral("PF"), kProductsDepot},
         {QStringLiteral("MP"), kMaterialsDepot},
         {QStringLiteral("A"), kMaterial},
         {QStringLiteral("NORME"), kNorm}});
    // Commits the header before either clock starts, so its cost is not charged to the save. The
    // retaining form leaves the shared transaction open for the work that follows.
    tr.commitRetaining();
    return s;
}

void BM_SaveExtractionSheet(benchmark::State& state, std::size_t mode)
{
    db::Transaction& tr = *bench().tr;
    useMode(mode);
    for (auto _ : state) {
        // Pausing keeps the header out of the library's time; the program's own clock simply
        // starts after it.
        state.PauseTiming();
        const ExtractionSheet sheet = storedExtractionSheet(tr);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        ExtractionRun run(tr);
        // generate() writes the sheet's lines, finish() completes what generate() wrote, and the
        // commit comes last. All three are timed, as a change of write mode shows only when the
        // pages really go to the file.
        const ExtractionResult r = run.generate(sheet);
        run.finish(sheet);
        tr.commitRetaining();
        g_saveMs[mode] +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++g_saves[mode];
        // Copied after the clock has stopped and before the check, so g_last holds the outputs of
        // even a failed run.
        g_last = r.outputs;
        if (r.outcome != ExtractionOutcome::Written || int(r.outputs.size()) != g_outputs) {
            g_wrong = true;
            // The library requires the loop to be left after an error is reported, hence the
            // return.
            state.SkipWithError("the sheet was not written whole");
            return;
        }
        // An output with a zero unit cost was written but not costed. That marks the program as
        // failed, yet lets the remaining runs finish.
        for (const ExtractionOutput& o : r.outputs)
            if (o.unitCost.isZero())
                g_wrong = true;
    }
}

// The same output lines, consumption header and two consumption lines written by hand, one prepared
// insert a table, and committed.
void BM_BareInserts(benchmark::State& state, std::size_t mode)
{
    db::Transaction& tr = *bench().tr;
    useMode(mode);
    for (auto _ : state) {
        state.PauseTiming();
        // The bare side gets a committed header of its own too, so both measures start from the
        // same state.
        const ExtractionSheet sheet = storedExtractionSheet(tr);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        // Prepared once and executed for each output. Its preparation is inside the clock, as part
        // of what writing by hand costs.
        db::Query out(
            tr, QStringLiteral("INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, DATE_ENTREE, "
                               "ID_ARTICLE, STOCKER, ID_MAGAZIN, QUANTITE, DD, HT, AUTRES, COUT_DINARS, "
                               "COUT_ACHAT) VALUES (GEN_ID(ENTREES_ID_ENTREE_GEN, 1), :H, 3, :D, :A, 1, "
                               ":M, :Q, :DD, :HT, :AU, :T, :U)"));
        // Empty until a save has run. With BM_SaveExtractionSheet filtered out, this loop writes
        // nothing and the bare time covers the consumption alone.
        for (const ExtractionOutput& o : g_last) {
            out.bind(QStringLiteral("H"), sheet.id);
            out.bind(QStringLiteral("D"), kAt);
            out.bind(QStringLiteral("A"), o.product);
            out.bind(QStringLiteral("M"), kProductsDepot);
            out.bind(QStringLiteral("Q"), o.quantity.toDouble());
            out.bind(QStringLiteral("DD"), QVariant::fromValue(o.packaging));
            out.bind(QStringLiteral("HT"), QVariant::fromValue(o.ht));
            out.bind(QStringLiteral("AU"), QVariant::fromValue(o.others));
            // The line's total cost is its HT plus its share of the other charges, the packaging
            // being stored apart in DD.
            out.bind(QStringLiteral("T"), QVariant::fromValue(o.ht + o.others));
            out.bind(QStringLiteral("U"), QVariant::fromValue(o.unitCost));
            out.execute();
        }
        // The id is drawn first because both consumption lines need it as well as the header.
        // ID_FP ties header and lines to the sheet.
        const qint64 header = db::nextGeneratorValue(tr, QStringLiteral("ENTETE_SORTIES_ID_ENT_SORT_GEN"));
        db::executeSql(
            tr,
            QStringLiteral("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, "
                           "DATE_PIECE, ID_CLIENT, ID_MAGAZIN, ID_FP, DESTOCKER) VALUES (:H, 4, '0', :D, "
                           "-1, :M, :S, 1)"),
            {{QStringLiteral("H"), header},
             {QStringLiteral("D"), kAt},
             {QStringLiteral("M"), kMaterialsDepot},
             {QStringLiteral("S"), sheet.id}});
        db::Query line(
            tr, QStringLiteral("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, "
                               "ID_CLIENT, DATE_PIECE, DESTOCKER, ID_MAGAZIN, QUANTITE, CR_U, HT, ID_FP) "
                               "VALUES (GEN_ID(SORTIES_ID_SORTIE_GEN, 1), :H, 4, :A, -1, :D, 1, :M, :Q, "
                               "3, :HT, :S)"));
        // For 20 products this writes 1,000 of the material for 3,000 and 400 packagings for
        // 1,200, both at the unit cost of 3 fixed in the statement.
        for (const auto& [article, quantity] :
             {std::pair{kMaterial, 1000}, std::pair{kPackaging, 20 * g_outputs}}) {
            line.bind(QStringLiteral("H"), header);
            line.bind(QStringLiteral("A"), article);
            line.bind(QStringLiteral("D"), kAt);
            line.bind(QStringLiteral("M"), kMaterialsDepot);
            line.bind(QStringLiteral("Q"), double(quantity));
            line.bind(QStringLiteral("HT"), QVariant::fromValue(Money::fromInt(3 * quantity)));
            line.bind(QStringLiteral("S"), sheet.id);
            line.execute();
        }
        tr.commitRetaining();
        g_bareMs[mode] +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++g_bares[mode];
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (takeTiny(argc, argv))
        g_outputs = 4;
    QCoreApplication app(argc, argv);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        // takeKeptDatabase consumes its own argument, and only the others are passed on, since the
        // library would reject it as unknown.
        if (!takeKeptDatabase(argv[i]))
            args.push_back(argv[i]);
    }
    // Counted before the closing null pointer is added, which keeps the convention of argv: count
    // entries, then a null.
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    // A small stock database and a kept one exclude each other, so the pair is refused before
    // bench() is first called.
    if (tinyWithKeptDatabase())
        return 1;
    extractionRates(*bench().tr);
    // In each mode the save comes first: the bare inserts write again the rows it wrote.
    for (std::size_t mode = 0; mode < kModes; ++mode) {
        // Names the mode in each benchmark, so that a filter can pick one and the results can be
        // told apart.
        const std::string in = std::string(", ") + write_modes::kModes[mode].name;
        benchmark::RegisterBenchmark(("BM_SaveExtractionSheet" + in).c_str(), BM_SaveExtractionSheet, mode)
            ->Iterations(g_repetitions)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_BareInserts" + in).c_str(), BM_BareInserts, mode)
            ->Iterations(g_repetitions)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    for (std::size_t mode = 0; mode < kModes; ++mode) {
        // A benchmark that was filtered out has no runs and shows 0 instead of dividing by zero.
        const double save = g_saves[mode] ? g_saveMs[mode] / g_saves[mode] : 0;
        const double bare = g_bares[mode] ? g_bareMs[mode] / g_bares[mode] : 0;
        std::printf("extraction sheet of %d products, %s: saved %.1f ms, bare inserts %.1f ms, ratio %.2f\n",
                    g_outputs, write_modes::kModes[mode].name, save, bare, bare > 0 ? save / bare : 0.0);
    }
    // Tested after the figures are printed, so a failing run still shows its times.
    if (g_wrong) {
        std::fprintf(stderr, "a run did not write the whole sheet or cost a product\n");
        return 1;
    }
    return 0;
}
