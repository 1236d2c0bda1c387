// The sales analysis procedures over a year, on a company database of 200,000 sales documents and
// 1,000,000 lines (2,000 customers in 48 wilayas, 5,000 articles in 30 families, three payment modes):
// each procedure against a hand-written aggregate of the same figures, in the same run. Prints each
// time and its ratio to the hand-written query; the program exits with 1 when a procedure's figures
// differ from the hand-written ones.
//
// The database is built from the program's scripts (the test fixture's template) and filled
// server-side by EXECUTE BLOCK loops in one transaction, the audit triggers off meanwhile; the index
// statistics are then recomputed, as a restore would, unless --zero_statistics (they stay at zero, as
// in a database created at the start of the year and never restored). --sales_db=PATH keeps the
// filled database at PATH and reuses it on the next run, with the procedures of the current build
// installed again. --tiny: 2,000 documents of 5 lines, one run of each measure, the same checks.
#include "bench/tiny.h"
#include "core/db/database.h"
#include "core/db/script.h"
#include "core/money/money.h"
#include "core/testing/db_fixture.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace vorta;

namespace {

int g_documents = 200000;
constexpr int kLinesPerDocument = 5;
constexpr int kCustomers = 2000;
constexpr int kArticles = 5000;
constexpr int kFamilies = 30;
int g_repetitions = 5;
bool g_tiny = false;
bool g_zeroStatistics = false;
QString g_keptDatabase; // --sales_db

void raw(db::Transaction& tr, const QString& sql)
{
    db::Query q(tr, sql);
    q.executeRaw();
}

// Kinds: 1 invoices and 2 delivery notes for most documents, 1 in 20 each a credit note of the
// analysis (4), a customer credit note (5), a customer return (7) and a counter sale (3, not added to
// a balance); 1 in 97 without payment mode. Dates, customers and articles spread by fixed arithmetic
// over the year; each line's family is its article's. Nine articles in ten are statistical (the
// cross-tabs' columns), the others count in no cross-tab.
void fill(db::Database& database)
{
    db::Transaction tr(database);
    const QString triggers = QStringLiteral("EXECUTE BLOCK AS DECLARE T VARCHAR(63); BEGIN "
                                            "FOR SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE "
                                            "RDB$TRIGGER_NAME STARTING WITH 'AUD_' INTO :T "
                                            "DO EXECUTE STATEMENT 'ALTER TRIGGER \"' || T || '\" %1'; END");
    raw(tr, triggers.arg(QStringLiteral("INACTIVE")));
    tr.commit();

    raw(tr,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
            "  INSERT INTO REGLEMENTS (ID_REGLEMENT, LIBELLE) VALUES (1, 'A terme'); "
            "  INSERT INTO REGLEMENTS (ID_REGLEMENT, LIBELLE) VALUES (2, 'Espèces'); "
            "  INSERT INTO REGLEMENTS (ID_REGLEMENT, LIBELLE) VALUES (3, 'Chèque'); "
            "  INSERT INTO UNITES (ID_UNITE, UNITE) VALUES (1, 'U'); "
            "  WHILE (I <= %1) DO BEGIN "
            "    INSERT INTO FAMILLES (ID_FAMILLE, FAMILLE) VALUES (:I, 'Famille ' || :I); I = I + 1; END "
            "  I = 1; "
            "  WHILE (I <= %2) DO BEGIN "
            "    INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, WILAYA, ADRESSE1, ADRESSE2) "
            "    VALUES (:I, 'C' || :I, 'Client ' || :I, 1, 'Wilaya ' || (MOD(:I, 48) + 1), 'Rue ' || :I, "
            "'Ville'); "
            "    I = I + 1; END "
            "  I = 1; "
            "  WHILE (I <= %3) DO BEGIN "
            "    INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, ID_FAMILLE, MATIERE, "
            "GESTION_STOCK, "
            "      STATISTIQUE, CODE_ORIGINE) "
            "    VALUES (:I, 'R' || :I, 'Article ' || :I, 1, MOD(:I, %1) + 1, 4, 1, IIF(MOD(:I, 10) = 7, 0, "
            "1), "
            "      'ORIG-' || :I); I = I + 1; END "
            "END")
            .arg(kFamilies)
            .arg(kCustomers)
            .arg(kArticles));

    raw(tr,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE H INTEGER = 1; DECLARE K INTEGER; DECLARE NAT SMALLINT; DECLARE D "
            "DATE; "
            "DECLARE C INTEGER; DECLARE A INTEGER; DECLARE Q INTEGER; DECLARE HT NUMERIC(18,2); "
            "DECLARE AC SMALLINT; BEGIN "
            "  WHILE (H <= %1) DO BEGIN "
            "    NAT = CASE MOD(H, 20) WHEN 0 THEN 4 WHEN 1 THEN 5 WHEN 2 THEN 7 WHEN 3 THEN 3 "
            "          ELSE 1 + MOD(H, 2) END; "
            "    D = DATEADD(MOD(H * 11, 365) DAY TO DATE '2026-01-01'); C = MOD(H * 7, %2) + 1; "
            "    AC = IIF(NAT = 3, 0, 1); HT = 0; K = 0; "
            "    WHILE (K < %3) DO BEGIN "
            "      A = MOD(H * 53 + K * 701, %4) + 1; Q = 1 + MOD(H * 7 + K, 5); "
            "      INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, ID_CLIENT, "
            "ID_ARTICLE, "
            "        DESIGNATION, ID_FAMILLE, ID_MAGAZIN, QUANTITE, PRIX_UNITAIRE, HT, TVA, TTC, CR_U, "
            "CONSOMATION, "
            "        DESTOCKER, AJOUTER_CREANCE, CESSION) "
            "      VALUES (:H * 10 + :K, :H, :NAT, :D, :C, :A, 'Article ' || :A, MOD(:A, %5) + 1, 1, :Q, "
            "150, "
            "        :Q * 150, :Q * 28.5, :Q * 178.5, 100, :Q * 100, 1, :AC, 0); "
            "      HT = HT + Q * 150; K = K + 1; END "
            "    INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
            "      DENOMINATION, ID_MAGAZIN, ID_REGLEMENT, TOTAL_HT, TOTAL_TVA, TOTAL_TTC, TIMBRE, REMISE, "
            "      TOTAL_FACTURE, TOTAL_CONSOMMATION, AJOUTER_CREANCE, DESTOCKER, CESSION) "
            "    VALUES (:H, :NAT, LPAD(:H, 6, '0'), :D, :C, 'Client ' || :C, 1, "
            "      IIF(MOD(:H, 97) = 0, NULL, MOD(:H, 3) + 1), :HT, :HT * 0.19, :HT * 1.19, "
            "      IIF(MOD(:H, 3) = 1, 10, 0), 0, :HT * 1.19 + IIF(MOD(:H, 3) = 1, 10, 0), :HT * 0.6, :AC, "
            "1, 0); "
            "    H = H + 1; END "
            "END")
            .arg(g_documents)
            .arg(kCustomers)
            .arg(kLinesPerDocument)
            .arg(kArticles)
            .arg(kFamilies));
    tr.commit();
    if (!g_zeroStatistics) {
        raw(tr, QStringLiteral("EXECUTE BLOCK AS DECLARE I VARCHAR(63); BEGIN "
                               "FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE "
                               "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :I "
                               "DO EXECUTE STATEMENT 'SET STATISTICS INDEX \"' || I || '\"'; END"));
    }
    raw(tr, triggers.arg(QStringLiteral("ACTIVE")));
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
        QString path =
            reused ? g_keptDatabase : test::freshCompanyCopy(QStringLiteral("sales_analysis_bench"));
        if (!reused) {
            // A million rows written with a sync per page write take most of an hour on a shared
            // disk: the bench's copy is filled without forced writes (the reads measured do not care).
            QProcess::execute(QStringLiteral("gfix"),
                              {QStringLiteral("-write"), QStringLiteral("async"), QStringLiteral("-user"),
                               QStringLiteral("SYSDBA"), path});
        } else { // the page cache a company file gets from its update
            db::Database::storePageBuffers(test::embeddedParams(path), db::kCompanyPageBuffers);
        }
        out.db = std::make_unique<db::Database>();
        out.db->setParams(test::embeddedParams(path));
        out.db->connect();
        const auto start = std::chrono::steady_clock::now();
        if (reused) {
            db::Transaction tr(*out.db);
            db::ScriptRunner runner(tr);
            runner.runFile(QDir(test::runtimeDir()).absoluteFilePath(QStringLiteral("alter_all_proc.sql")));
            tr.commit();
            std::printf("Installed the current procedures in %.1f s\n",
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        } else {
            fill(*out.db);
            std::printf("Filled %d documents and %d lines in %.1f s\n", g_documents,
                        g_documents * kLinesPerDocument,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (!g_keptDatabase.isEmpty()) {
                // Moved into place only once complete, so that an interrupted fill is never reused.
                out.db->disconnect();
                QFile::remove(g_keptDatabase);
                if (!QFile::rename(path, g_keptDatabase) && !QFile::copy(path, g_keptDatabase))
                    throw std::runtime_error("cannot keep the bench database");
                out.db->setParams(test::embeddedParams(g_keptDatabase));
                out.db->connect();
            }
        }
        out.tr = std::make_unique<db::Transaction>(*out.db);
        return out;
    }();
    return b;
}

// ---------------------------------------------------------------- the measures

// The year, and the customer band of the analysis screen's first opening.
const QString kYear = QStringLiteral("DATE '2026-01-01', DATE '2026-12-31'");

// How the rows of a statement are compared: as they are; a pivot of ten family columns as one row per
// customer and family number with a quantity; sums per customer and family, the first ten families kept
// (families 1 to 10 are the bench's ten first ids); a cross-tab of forty article columns and a
// total as one row per customer and column number, and one per customer with its total; sums per
// customer and column number (41 for the articles past the fortieth), the total summed here.
enum class Shape { Plain, Pivot, ByFamily, CrossTab, ByColumn };

struct Measure
{
    const char* name;
    QString procedure;   // the figures through the procedure
    QString handWritten; // the same figures as a developer would write them
    Shape procedureShape = Shape::Plain;
    Shape handWrittenShape = Shape::Plain;
};

// The customer-by-article cross-tab written by hand: the period's statistical articles numbered in id
// order, the period's lines summed per customer and column (netting credit notes and returns), the
// names joined to the sums. Its "+ 0" keep each article's probe on the article index and the lines on
// the date index (otherwise every article would combine its index with the year's date range).
QString handWrittenCrossTab(const QString& figure)
{
    const QString period = QString(kYear).replace(QStringLiteral(", "), QStringLiteral(" AND "));
    return QStringLiteral(
               "WITH K AS (SELECT A.ID_ART, ROW_NUMBER() OVER (ORDER BY A.ID_ART) AS K FROM ARTICLES A "
               "  WHERE A.STATISTIQUE = 1 AND EXISTS (SELECT 1 FROM SORTIES S WHERE S.ID_ARTICLE = A.ID_ART "
               "  AND S.DATE_PIECE + 0 BETWEEN %1)) "
               "SELECT C.DENOMINATION, X.COL, X.V FROM "
               "(SELECT S.ID_CLIENT, IIF(K.K <= 40, K.K, 41) AS COL, "
               " CAST(SUM(IIF(S.DESTOCKER = 1, S.SENS * %2, 0)) AS NUMERIC(18,2)) AS V "
               " FROM VENTES_LIGNES S JOIN K ON K.ID_ART = S.ID_ARTICLE + 0 WHERE S.DATE_PIECE BETWEEN %1 "
               "GROUP BY "
               "1, 2) X "
               "JOIN CLIENTS C ON C.ID_CLIENT = X.ID_CLIENT")
        .arg(period, figure);
}

// Each pair returns the same columns: key columns first, then the figures, compared row by row.
std::vector<Measure> measures()
{
    return {
        {"VENTES_MENSUEL_MR",
         QStringLiteral(
             "SELECT CODE_MOIS, ID_REGLEMENT, HT, AVOIRS, CONSOMMATIONS, MARGE, TVA, TTC, TIMBRE, REMISE, "
             "VENTES FROM VENTES_MENSUEL_MR"),
         QStringLiteral("SELECT EXTRACT(MONTH FROM H.DATE_PIECE), H.ID_REGLEMENT, "
                        "SUM(IIF(H.SENS = -1, 0, H.TOTAL_HT)), SUM(IIF(H.SENS = -1, H.TOTAL_HT, 0)), "
                        "SUM(IIF(H.SENS = -1, -H.TOTAL_CONSOMMATION, H.TOTAL_CONSOMMATION)), "
                        "SUM(IIF(H.SENS = -1, -H.TOTAL_HT + H.TOTAL_CONSOMMATION, "
                        "        H.TOTAL_HT - H.TOTAL_CONSOMMATION)), "
                        "SUM(IIF(H.SENS = -1, -H.TOTAL_TVA, H.TOTAL_TVA)), "
                        "SUM(IIF(H.SENS = -1, -H.TOTAL_TTC, H.TOTAL_TTC)), "
                        "SUM(IIF(H.SENS = -1, -H.TIMBRE, H.TIMBRE)), "
                        "SUM(IIF(H.SENS = -1, -H.REMISE, H.REMISE)), "
                        "SUM(IIF(H.SENS = -1, -H.TOTAL_FACTURE, H.TOTAL_FACTURE)) "
                        "FROM VENTES_ENTETES H GROUP BY 1, 2")},
        {"VENTES_WILAYA", QStringLiteral("SELECT WILAYA, NBRE, MONTANT FROM VENTES_WILAYA"),
         QStringLiteral("SELECT C.WILAYA, COUNT(*), SUM(H.SENS * H.TOTAL_FACTURE) FROM VENTES_ENTETES H "
                        "JOIN CLIENTS C ON C.ID_CLIENT = H.ID_CLIENT GROUP BY C.WILAYA")},
        {"VENTES_WILAYA_PRODUITS",
         QStringLiteral("SELECT WILAYA, ID_ART, MONTANT FROM VENTES_WILAYA_PRODUITS"),
         QStringLiteral("SELECT C.WILAYA, S.ID_ARTICLE, SUM(S.SENS * S.QUANTITE) FROM VENTES_LIGNES S "
                        "JOIN CLIENTS C ON C.ID_CLIENT = S.ID_CLIENT GROUP BY 1, 2")},
        {"CLIENTS_TRANCHES",
         QStringLiteral("SELECT ID_CLIENT, MONTANT FROM CLIENTS_TRANCHES(%1, 0, 1000000)").arg(kYear),
         QStringLiteral("SELECT H.ID_CLIENT, SUM(H.SENS * H.TOTAL_FACTURE) FROM VENTES_ENTETES H "
                        "WHERE H.DATE_PIECE BETWEEN %1 GROUP BY 1 "
                        "HAVING SUM(H.SENS * H.TOTAL_FACTURE) BETWEEN 0 AND 1000000 "
                        "AND SUM(H.SENS * H.TOTAL_FACTURE) <> 0")
             .arg(QString(kYear).replace(QStringLiteral(", "), QStringLiteral(" AND ")))},
        {"RORATION", QStringLiteral("SELECT ID_CLIENT, DENOMINATION, DTE, NBRE, CA, P100CA FROM RORATION"),
         QStringLiteral("SELECT X.ID_CLIENT, X.DENOMINATION, X.DTE, X.NBRE, X.CA, "
                        "CAST(X.CA / T.TCA * 100 AS NUMERIC(18,2)) FROM "
                        "(SELECT SUM(SENS * TOTAL_HT) AS TCA FROM VENTES_ENTETES "
                        " WHERE NATURE_SORTIE IN (1, 2, 5)) T CROSS JOIN "
                        "(SELECT H.ID_CLIENT, H.DENOMINATION, MAX(H.DATE_PIECE) AS DTE, COUNT(*) AS NBRE, "
                        " SUM(H.TOTAL_HT) AS CA FROM VENTES_ENTETES H WHERE H.NATURE_SORTIE IN (1, 2) "
                        " GROUP BY 1, 2) X")},
        {"CAPROD_CACLIENT",
         QStringLiteral("SELECT ID_CLIENT, ID_ARTICLE, QTE, CACP, CAP, P100CA FROM CAPROD_CACLIENT(%1)")
             .arg(kYear),
         QStringLiteral("SELECT X.ID_CLIENT, X.ID_ARTICLE, X.QTE, X.CACP, P.CAP, "
                        "CAST(X.CACP / P.CAP * 100 AS NUMERIC(18,2)) FROM "
                        "(SELECT S.ID_CLIENT, S.ID_ARTICLE, SUM(S.QUANTITE) AS QTE, SUM(S.HT) AS CACP FROM "
                        "VENTES_LIGNES S "
                        " WHERE S.NATURE_SORTIE IN (1, 2) AND S.DATE_PIECE BETWEEN %1 GROUP BY 1, 2) X "
                        "JOIN (SELECT S.ID_ARTICLE, SUM(S.HT) AS CAP FROM VENTES_LIGNES S WHERE "
                        "S.NATURE_SORTIE IN (1, 2) "
                        " GROUP BY 1) P ON P.ID_ARTICLE = X.ID_ARTICLE")
             .arg(QString(kYear).replace(QStringLiteral(", "), QStringLiteral(" AND ")))},
        // The pivot's ten columns against the plain sums per customer and family (every family, as a
        // hand-written report would read them before laying out the first ten), unpivoted below.
        {"ETAT_VENTES",
         QStringLiteral("SELECT ID_CLIENT, QTE1, QTE2, QTE3, QTE4, QTE5, QTE6, QTE7, QTE8, QTE9, QTE10 "
                        "FROM ETAT_VENTES(%1)")
             .arg(kYear),
         QStringLiteral("SELECT S.ID_CLIENT, S.ID_FAMILLE, SUM(S.QUANTITE) FROM SORTIES S "
                        "WHERE S.NATURE_SORTIE = 1 AND S.DATE_PIECE BETWEEN %1 GROUP BY 1, 2")
             .arg(QString(kYear).replace(QStringLiteral(", "), QStringLiteral(" AND "))),
         Shape::Pivot, Shape::ByFamily},
        {"VENTES_CLIENTS_PRODUITS", QStringLiteral("SELECT * FROM VENTES_CLIENTS_PRODUITS(%1)").arg(kYear),
         handWrittenCrossTab(QStringLiteral("COALESCE(CAST(S.QUANTITE AS NUMERIC(18,6)), 0)")),
         Shape::CrossTab, Shape::ByColumn},
        {"VENTES_CLIENTS_PRODUITS_VAL",
         QStringLiteral("SELECT * FROM VENTES_CLIENTS_PRODUITS_VAL(%1)").arg(kYear),
         handWrittenCrossTab(QStringLiteral("COALESCE(S.HT, 0)")), Shape::CrossTab, Shape::ByColumn},
    };
}

std::string text(const QVariant& v)
{
    if (v.isNull())
        return "-";
    if (v.userType() == qMetaTypeId<Money>())
        return v.value<Money>().toString(2).toStdString();
    if (v.userType() == QMetaType::Double)
        return QString::number(v.toDouble(), 'f', 2).toStdString();
    return v.toString().toStdString();
}

// The rows of a statement as sorted texts.
std::vector<std::string> readRows(const QString& sql, Shape shape = Shape::Plain)
{
    db::Query q(*bench().tr, sql);
    q.open();
    std::vector<std::string> rows;
    std::map<std::string, Money> totals; // Shape::ByColumn
    while (q.next()) {
        if (shape == Shape::ByFamily && q.value(1).toInt() > 10)
            continue;
        if (shape == Shape::CrossTab) {
            // DENOMINATION, ACTIVITE, ADRESSE, MNT1 to MNT40, MNT41 (the total).
            for (int k = 1; k <= 40; ++k)
                if (!q.value(k + 2).isNull())
                    rows.push_back(text(q.value(0)) + " | " + std::to_string(k) + " | " +
                                   text(q.value(k + 2)));
            rows.push_back(text(q.value(0)) + " | total | " + text(q.value(43)));
            continue;
        }
        if (shape == Shape::ByColumn) {
            const int column = q.value(1).toInt();
            if (column <= 40)
                rows.push_back(text(q.value(0)) + " | " + std::to_string(column) + " | " + text(q.value(2)));
            totals[text(q.value(0))] += q.value(2).value<Money>();
            continue;
        }
        if (shape == Shape::Pivot) {
            for (int i = 1; i < 11; ++i)
                if (!q.value(i).isNull())
                    rows.push_back(text(q.value(0)) + " | " + std::to_string(i) + " | " + text(q.value(i)));
            continue;
        }
        std::string row;
        for (int c = 0; c < q.columnCount(); ++c)
            row += (c ? " | " : "") + text(q.value(c));
        rows.push_back(std::move(row));
    }
    q.close();
    for (const auto& [name, total] : totals)
        rows.push_back(name + " | total | " + total.toString(2).toStdString());
    std::sort(rows.begin(), rows.end());
    return rows;
}

struct Timing
{
    std::vector<double> seconds;
    std::vector<std::string> rows;
};
std::map<std::string, Timing> g_timings;

void measure(benchmark::State& state, const std::string& key, const QString& sql, Shape shape)
{
    Timing& t = g_timings[key];
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        t.rows = readRows(sql, shape);
        t.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["rows"] = double(t.rows.size());
}

double fastest(const Timing& t)
{
    return *std::min_element(t.seconds.begin(), t.seconds.end());
}

} // namespace

int main(int argc, char** argv)
{
    g_tiny = tiny::takeFlag(argc, argv);
    if (g_tiny) {
        g_documents = 2000;
        g_repetitions = 1;
    }
    QCoreApplication app(argc, argv);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--sales_db=", 11) == 0)
            g_keptDatabase = QFileInfo(QString::fromLocal8Bit(argv[i] + 11)).absoluteFilePath();
        else if (std::strcmp(argv[i], "--zero_statistics") == 0)
            g_zeroStatistics = true;
        else
            args.push_back(argv[i]);
    }
    // The runs of the different queries are interleaved, so that a busy machine slows them alike; the
    // summary compares the fastest run of each.
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    if (g_tiny && !g_keptDatabase.isEmpty()) {
        // A kept tiny database would be taken for a full one by the next run.
        std::fprintf(stderr, "--tiny and --sales_db do not go together\n");
        return 1;
    }
    bench();
    // Warm the page cache once so that every measure reads memory-resident pages.
    readRows(QStringLiteral("SELECT COUNT(*), SUM(QUANTITE) FROM SORTIES"));
    readRows(QStringLiteral("SELECT COUNT(*), SUM(TOTAL_HT) FROM ENTETE_SORTIES"));

    const std::vector<Measure> all = measures();
    for (const Measure& m : all) {
        using Run = std::tuple<const char*, QString, Shape>;
        for (const auto& [suffix, sql, pv] : {Run{"", m.procedure, m.procedureShape},
                                              Run{"/hand_written", m.handWritten, m.handWrittenShape}}) {
            const std::string key = std::string(m.name) + suffix;
            benchmark::RegisterBenchmark(
                key.c_str(), [key, sql = sql, pv = pv](benchmark::State& s) { measure(s, key, sql, pv); })
                ->Iterations(1)
                ->Repetitions(g_repetitions)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nSales analysis over the year, %d documents and %d lines (fastest of %d runs):\n",
                g_documents, g_documents * kLinesPerDocument, g_repetitions);
    int failures = 0;
    for (const Measure& m : all) {
        const Timing& p = g_timings[m.name];
        const Timing& h = g_timings[std::string(m.name) + "/hand_written"];
        if (p.seconds.empty() || h.seconds.empty())
            continue;
        std::printf("  %-28s %9.1f ms  hand-written %9.1f ms  x%.2f  (%zu rows)\n", m.name,
                    fastest(p) * 1000.0, fastest(h) * 1000.0, fastest(p) / fastest(h), p.rows.size());
        if (p.rows != h.rows) {
            ++failures;
            std::vector<std::string> onlyProcedure, onlyHand;
            std::set_difference(p.rows.begin(), p.rows.end(), h.rows.begin(), h.rows.end(),
                                std::back_inserter(onlyProcedure));
            std::set_difference(h.rows.begin(), h.rows.end(), p.rows.begin(), p.rows.end(),
                                std::back_inserter(onlyHand));
            std::printf(
                "    differs from the hand-written figures: %zu rows only in the procedure (first: %s), "
                "%zu only in the hand-written query (first: %s)\n",
                onlyProcedure.size(), onlyProcedure.empty() ? "-" : onlyProcedure.front().c_str(),
                onlyHand.size(), onlyHand.empty() ? "-" : onlyHand.front().c_str());
        }
    }
    if (failures == 0)
        std::printf("Every procedure gives the hand-written figures.\n");
    return failures == 0 ? 0 : 1;
}
