// Generating and saving the consumption of a production sheet of 50 products, each made from a bill of
// 20 materials (the average-cost run: needs from the bills, every material's stock and average cost in
// the materials depot at the sheet's date, the stock check, the 1,000 consumption lines written, each
// product's cost, the commit), on the 1,000,000-line stock database of the stock benchmarks (5,000
// articles, 5 depots), against bare inserts of the same 1,000 rows (every column the generation gave a
// value, with that value) and their header in the same run.
// Two sheets: bills drawing on materials spread over every article (1,000 different materials, each
// card walked once for its average cost), and bills drawing on the 40 materials of one plant. Prints the
// mean times and their ratios, and how much of the generation the materials' average-cost walks take
// (timed alone afterwards). Every run must write 1,000 lines and cost every product; the program exits
// with 1 when one does not.
//
// --stock_db=PATH keeps the filled database at PATH and reuses it (see stock_fixture.h). --tiny: the
// stock database at 50 articles, a sheet of 5 products of 4 materials, one run of each.
#include "bench/stock_fixture.h"
#include "bench/tiny.h"
#include "core/db/database.h"
#include "production/consumption_generator.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace vorta;
using namespace vorta::stock_fixture;
using namespace vorta::production;

namespace {

int g_products = 50;
int g_materials = 20; // a bill
constexpr int kFirstProduct = 900000;
constexpr int kFirstNorm = 900000;
constexpr int kShared = 10000; // norm offset of the bills drawing on one plant's materials
constexpr int kMaterialsDepot = 1;
constexpr int kProductsDepot = 2;

// One kind of sheet measured.
struct Measure
{
    const char* name;
    int normOffset;
    double generateMs = 0, bareMs = 0, walkMs = 0;
    int generates = 0, bares = 0, walks = 0;
    std::vector<ConsumptionLine> lastLines; // what the bare inserts write again
};
Measure g_measures[] = {{"materials spread over every article", 0, 0, 0, 0, 0, 0, 0, {}},
                        {"the 40 materials of one plant", kShared, 0, 0, 0, 0, 0, 0, {}}};
bool g_wrong = false;

// The products and their bills: product p's norm takes 20 materials spread over the articles, 0.01 of
// each per unit of product (the stock of the fill covers them).
void billsOfMaterials(db::Transaction& tr)
{
    // The fill gives its rows their keys itself: the generators the program draws from move past them.
    const std::pair<const char*, const char*> keys[] = {{"ENTETE_ENTREES", "ID_ENT_ENT"},
                                                        {"ENTREES", "ID_ENTREE"},
                                                        {"ENTETE_SORTIES", "ID_ENT_SORT"},
                                                        {"SORTIES", "ID_SORTIE"},
                                                        {"NOMENCLATURES", "ID_NOM"}};
    for (const auto& [table, key] : keys)
        raw(tr, QStringLiteral("EXECUTE BLOCK AS DECLARE M BIGINT; BEGIN "
                               "SELECT COALESCE(MAX(%2), 0) - GEN_ID(%1_%2_GEN, 0) FROM %1 INTO :M; "
                               "IF (M > 0) THEN M = GEN_ID(%1_%2_GEN, M); END")
                    .arg(QLatin1String(table), QLatin1String(key)));
    tr.commit();
    if (db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM NOMENCLATURES WHERE ID_PRODUIT_FINI >= :N"),
                        {{QStringLiteral("N"), kFirstNorm + kShared}})
            .toInt() > 0) {
        // A kept database has them, and the sheets and bare rows of the runs before: they go, so that the
        // materials' cards are walked as long as in the first run, not longer at each run. The rows gone
        // are then read through once, which has the engine collect them now: otherwise the first
        // generation measured would do that work in its walks, over the very cards it reads.
        for (const QString& sql :
             {QStringLiteral("DELETE FROM SORTIES WHERE UTILISATEUR = 'BENCH'"),
              QStringLiteral("DELETE FROM ENTETE_SORTIES WHERE UTILISATEUR = 'BENCH'"),
              QStringLiteral("DELETE FROM ENTREES WHERE ID_ARTICLE >= %1").arg(kFirstProduct),
              QStringLiteral("DELETE FROM ENTETE_ENTREES WHERE UTILISATEUR = 'BENCH'")})
            raw(tr, sql);
        tr.commit();
        for (const char* table : {"SORTIES", "ENTETE_SORTIES", "ENTREES", "ENTETE_ENTREES"})
            db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
        tr.commit();
        return;
    }
    // The norms kFirstNorm + p draw on materials spread over every article; the norms kFirstNorm +
    // kShared + p on the 40 materials of one plant.
    raw(tr,
        QStringLiteral("EXECUTE BLOCK AS DECLARE P INTEGER = 0; DECLARE K INTEGER; BEGIN "
                       "WHILE (P < %1) DO BEGIN "
                       "  INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, MATIERE, GESTION_STOCK) "
                       "  VALUES (%3 + :P, 'PF' || :P, 'Produit ' || :P, 4, 1); "
                       "  INSERT INTO CAT_PROD (ID_CAT_PROD, LIBELLE) VALUES (%4 + :P, 'Norme ' || :P); "
                       "  INSERT INTO CAT_PROD (ID_CAT_PROD, LIBELLE) VALUES (%4 + %6 + :P, 'Norme ' || :P); "
                       "  K = 0; "
                       "  WHILE (K < %2) DO BEGIN "
                       "    INSERT INTO NOMENCLATURES (ID_NOM, ID_PRODUIT_FINI, ID_MATIERE, MAT_EMB, QTE, "
                       "TX_DECHET, ARRONDI, PROD_STRICT) "
                       "    VALUES (GEN_ID(NOMENCLATURES_ID_NOM_GEN, 1), %4 + :P, "
                       "MOD(:P * 97 + :K * 211, %5) + 1, IIF(MOD(:K, 5) = 4, 2, 1), 0.01, 2, 1, 1); "
                       "    INSERT INTO NOMENCLATURES (ID_NOM, ID_PRODUIT_FINI, ID_MATIERE, MAT_EMB, QTE, "
                       "TX_DECHET, ARRONDI, PROD_STRICT) "
                       "    VALUES (GEN_ID(NOMENCLATURES_ID_NOM_GEN, 1), %4 + %6 + :P, "
                       "MOD(:P + :K * 2, %7) + 1, IIF(MOD(:K, 5) = 4, 2, 1), 0.01, 2, 1, 1); "
                       "    K = K + 1; END "
                       "  P = P + 1; END "
                       "END")
            .arg(g_products)
            .arg(g_materials)
            .arg(kFirstProduct)
            .arg(kFirstNorm)
            .arg(g_articles)
            .arg(kShared)
            .arg(std::min(40, g_articles)));
    tr.commit();
}

// A stored sheet of every product, 10 of each, as the entry leaves it before its consumption.
std::pair<ProductionSheet, std::vector<ProductLine>> storedSheet(db::Transaction& tr, int normOffset)
{
    ProductionSheet s;
    s.id = db::nextGeneratorValue(tr, QStringLiteral("ENTETE_ENTREES_ID_ENT_ENT_GEN"));
    s.number = QString::number(s.id);
    s.date = kAt;
    s.materialsDepot = kMaterialsDepot;
    s.run = ConsumptionRun::AverageCost;
    s.user = QStringLiteral("BENCH");
    db::executeSql(
        tr,
        QStringLiteral("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, DATE_FACT, "
                       "ID_FOURN, ID_MAGAZIN, STOCKER, TYPE_PRODUCTION, UTILISATEUR) "
                       "VALUES (:H, 3, :N, :D, -1, :M, 1, 2, 'BENCH')"),
        {{QStringLiteral("H"), s.id},
         {QStringLiteral("N"), s.number},
         {QStringLiteral("D"), s.date},
         {QStringLiteral("M"), kProductsDepot}});
    std::vector<ProductLine> products;
    for (int p = 0; p < g_products; ++p) {
        ProductLine l;
        l.id = db::nextGeneratorValue(tr, QStringLiteral("ENTREES_ID_ENTREE_GEN"));
        l.article = kFirstProduct + p;
        l.norm = kFirstNorm + normOffset + p;
        l.quantity = Decimal::fromInt(10);
        l.perRecipe = Decimal::fromInt(1);
        l.batches = 1;
        l.otherChargePerUnit = Money::fromInt(1);
        db::executeSql(
            tr,
            QStringLiteral("INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, DATE_ENTREE, "
                           "ID_ARTICLE, ID_MAGAZIN, ID_NORME, QUANTITE, QTE_RECETTE, NBRE_PREPARATION, "
                           "AUTRE_TAXE_U, STOCKER) VALUES (:L, :H, 3, :D, :A, :M, :NORME, 10, 1, 1, 1, 1)"),
            {{QStringLiteral("L"), l.id},
             {QStringLiteral("H"), s.id},
             {QStringLiteral("D"), s.date},
             {QStringLiteral("A"), *l.article},
             {QStringLiteral("M"), kProductsDepot},
             {QStringLiteral("NORME"), *l.norm}});
        products.push_back(l);
    }
    tr.commitRetaining();
    return {s, products};
}

void BM_GenerateAndSave(benchmark::State& state, Measure* m)
{
    db::Transaction& tr = *bench().tr;
    for (auto _ : state) {
        state.PauseTiming();
        const auto [sheet, products] = storedSheet(tr, m->normOffset);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const std::vector<ConsumptionResult> results = ConsumptionGenerator(tr).generate(sheet, products);
        tr.commitRetaining();
        m->generateMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++m->generates;
        m->lastLines.clear();
        for (const ConsumptionResult& r : results) {
            if (r.outcome != ConsumptionOutcome::Written || r.unitCost.isZero())
                g_wrong = true;
            m->lastLines.insert(m->lastLines.end(), r.lines.begin(), r.lines.end());
        }
        if (int(m->lastLines.size()) != g_products * g_materials) {
            g_wrong = true;
            state.SkipWithError("the consumption was not written whole");
            return;
        }
    }
}

// The rows the last generation wrote (its consumption lines), column by column: every column one of
// them holds a value in, the key left out.
struct WrittenRows
{
    QStringList columns;
    std::vector<std::vector<QVariant>> values;
};

WrittenRows writtenRows(db::Transaction& tr, const std::vector<ConsumptionLine>& lines)
{
    WrittenRows out;
    std::vector<std::vector<QVariant>> all;
    std::vector<QString> names;
    for (const ConsumptionLine& l : lines) {
        db::Query q(tr, QStringLiteral("SELECT * FROM SORTIES WHERE ID_SORTIE = :ID"));
        q.bind(QStringLiteral("ID"), l.id);
        q.open();
        if (!q.next())
            continue;
        if (names.empty())
            for (const db::ColumnInfo& c : q.columns())
                names.push_back(c.name);
        all.push_back(q.row());
    }
    for (std::size_t c = 0; c < names.size(); ++c) {
        if (names[c] == QLatin1String("ID_SORTIE"))
            continue;
        if (std::none_of(all.begin(), all.end(),
                         [c](const std::vector<QVariant>& r) { return !r[c].isNull(); }))
            continue;
        out.columns << names[c];
    }
    for (const std::vector<QVariant>& r : all) {
        std::vector<QVariant> row;
        for (const QString& column : out.columns)
            row.push_back(r[std::size_t(std::find(names.begin(), names.end(), column) - names.begin())]);
        out.values.push_back(std::move(row));
    }
    return out;
}

// The same rows written by hand: a header, then each line the generation wrote, with the value it gave
// every column, through one prepared insert a line; and committed.
void BM_BareInserts(benchmark::State& state, Measure* m)
{
    db::Transaction& tr = *bench().tr;
    const WrittenRows rows = writtenRows(tr, m->lastLines);
    QStringList params;
    for (int i = 0; i < rows.columns.size(); ++i)
        params << QStringLiteral(":C%1").arg(i);
    const int headerColumn = int(rows.columns.indexOf(QStringLiteral("ID_ENTETE")));
    const QString insert =
        QStringLiteral("INSERT INTO SORTIES (ID_SORTIE, %1) VALUES "
                       "(GEN_ID(SORTIES_ID_SORTIE_GEN, 1), %2)")
            .arg(rows.columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const qint64 header = db::nextGeneratorValue(tr, QStringLiteral("ENTETE_SORTIES_ID_ENT_SORT_GEN"));
        db::executeSql(
            tr,
            QStringLiteral("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, "
                           "DATE_PIECE, ID_CLIENT, ID_MAGAZIN, DESTOCKER, AJOUTER_CREANCE, CESSION, "
                           "UTILISATEUR) VALUES (:H, 4, '0', :D, -1, :M, 1, 1, 0, 'BENCH')"),
            {{QStringLiteral("H"), header},
             {QStringLiteral("D"), kAt},
             {QStringLiteral("M"), kMaterialsDepot}});
        db::Query ins(tr, insert);
        for (const std::vector<QVariant>& row : rows.values) {
            for (int i = 0; i < rows.columns.size(); ++i)
                ins.bind(params[i].mid(1), i == headerColumn ? QVariant(header) : row[std::size_t(i)]);
            ins.execute();
        }
        tr.commitRetaining();
        m->bareMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++m->bares;
    }
    state.counters["columns"] = double(rows.columns.size());
}

// What the generator spends on the materials' average costs and stock: the average-cost walk of every
// distinct material of the sheet's bills in the materials depot at its date, alone, as one statement.
void timeWalks(Measure& m)
{
    db::Transaction& tr = *bench().tr;
    for (int i = 0; i < g_repetitions; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const QVariant walked = db::selectValue(
            tr,
            QStringLiteral("SELECT COUNT(P.P_PAMP) FROM (SELECT DISTINCT ID_MATIERE FROM NOMENCLATURES "
                           "WHERE ID_PRODUIT_FINI BETWEEN :N1 AND :N2) M "
                           "LEFT JOIN PAMP_STOCK_DEPOT(M.ID_MATIERE, :DEPOT, :D) P ON 1 = 1"),
            {{QStringLiteral("N1"), kFirstNorm + m.normOffset},
             {QStringLiteral("N2"), kFirstNorm + m.normOffset + g_products - 1},
             {QStringLiteral("DEPOT"), kMaterialsDepot},
             {QStringLiteral("D"), kAt}});
        m.walkMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++m.walks;
        if (walked.toInt() == 0)
            g_wrong = true;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (takeTiny(argc, argv)) {
        g_products = 5;
        g_materials = 4;
    }
    QCoreApplication app(argc, argv);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (!takeKeptDatabase(argv[i]))
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    if (tinyWithKeptDatabase())
        return 1;
    billsOfMaterials(*bench().tr);
    // The generator's run comes first: the bare inserts write again the lines it wrote.
    for (Measure& m : g_measures) {
        benchmark::RegisterBenchmark((std::string("BM_GenerateAndSave ") + m.name).c_str(),
                                     BM_GenerateAndSave, &m)
            ->Iterations(g_repetitions)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_BareInserts ") + m.name).c_str(), BM_BareInserts, &m)
            ->Iterations(g_repetitions)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    for (Measure& m : g_measures)
        timeWalks(m);
    for (const Measure& m : g_measures) {
        const double generate = m.generates ? m.generateMs / m.generates : 0;
        const double bare = m.bares ? m.bareMs / m.bares : 0;
        const double walk = m.walks ? m.walkMs / m.walks : 0;
        std::printf("%d products of %d materials, %s: generated and saved %.1f ms, bare inserts %.1f ms, "
                    "ratio %.2f; of the generation, the materials' average-cost walks alone %.1f ms, the "
                    "rest %.1f ms (%.2f times the bare inserts)\n",
                    g_products, g_materials, m.name, generate, bare, bare > 0 ? generate / bare : 0.0, walk,
                    generate - walk, bare > 0 ? (generate - walk) / bare : 0.0);
    }
    if (g_wrong) {
        std::fprintf(stderr, "a run did not write the whole consumption or cost a product\n");
        return 1;
    }
    return 0;
}
