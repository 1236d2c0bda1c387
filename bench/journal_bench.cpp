// The sales journal of a year ("_VTE.txt", every depot) on a company of 200,000 invoices of two lines
// on two sales accounts: the program's export (COMPA_VENTES, every field cut and padded, the text in
// Windows-1252, the file put in place whole) against a bare select of the same rows, grouped by hand,
// whose values are padded and written as they come, in the same run. Both files must have the same
// number of lines and the same size; the program exits with 1 when they do not. Prints the mean times
// and their ratio. --tiny: 200 invoices, one run of each.
#include "accounting/journal_export.h"
#include "bench/tiny.h"
#include "core/db/database.h"
#include "core/testing/db_fixture.h"
#include "core/testing/scripted_interaction.h"
#include "core/testing/test_company.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

using namespace vorta;

namespace {

// Fills a company database with generated invoices, then runs two registered benchmarks that write
// the same journal rows into two files of one folder. The benchmark functions receive just a state
// object, so the database, the folder, the line counts and the times pass through these globals.
// main has to connect, fill and set the folder before the benchmarks run; afterwards it uses the
// counts and file sizes to choose the exit code.
int g_invoices = 200000;
std::unique_ptr<db::Database> g_database;
QString g_folder;
qint64 g_exportLines = 0, g_bareLines = 0;

// Adds up milliseconds measured by hand around the work itself, whereas the library's own figure
// covers the whole loop body. The mean is 0 when nothing ran, for instance when a filter leaves a
// benchmark out.
struct Times
{
    double ms = 0;
    int runs = 0;
    double mean() const { return runs ? ms / runs : 0; }
};
Times g_export, g_bare;

void raw(db::Transaction& tr, const QString& sql)
{
    db::Query q(tr, sql);
    q.executeRaw();
}

// Invoices spread over the year and both depots, each with a tile line and a laying line, for the
// test company's two customers.
void fill(db::Transaction& tr)
{
    // Article 2 gets another account than the rest, so the two lines of an invoice fall into two
    // account groups and give two journal rows.
    raw(tr, QStringLiteral("UPDATE ARTICLES SET CPTE_VENTE = IIF(ID_ART = 2, '706000', '700100')"));
    raw(tr, QStringLiteral("UPDATE CLIENTS SET CPTE = '411' || LPAD(ID_CLIENT, 3, '0') WHERE ID_CLIENT > 0"));
    raw(tr, QStringLiteral("UPDATE PARAMETRES SET CPTE_TVA_VENTE = '445710', CPTE_TIMBRE_VENTE = '445600', "
                           "CPTE_REMISE = '709000', CPTE_AUTRES = '447000'"));
    raw(tr,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE D DATE; DECLARE C INTEGER; DECLARE M INTEGER; "
            "BEGIN WHILE (I < %1) DO BEGIN "
            "D = DATEADD(MOD(I, 365) DAY TO DATE '2026-01-01'); C = 1 + MOD(I, 2); M = 1 + MOD(I / 7, 2); "
            "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
            "ID_MAGAZIN, TOTAL_TVA, TIMBRE, REMISE, AUTRES_TAXES, TOTAL_FACTURE, INFO_REGLEMENT) VALUES "
            "(100000 + :I, 1, LPAD(:I + 1, 6, '0'), :D, :C, :M, 285, 17.85, 0, NULL, 1802.85, "
            "IIF(MOD(:I, 3) = 0, 'CHQ ' || :I, NULL)); "
            "INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, ID_CLIENT, ID_MAGAZIN, "
            "DATE_PIECE, QUANTITE, HT, CONSOMATION) VALUES (1000000 + 2 * :I, 100000 + :I, 1, 1, :C, :M, "
            ":D, 1, 1000, 600); "
            "INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, ID_CLIENT, ID_MAGAZIN, "
            "DATE_PIECE, QUANTITE, HT, CONSOMATION) VALUES (1000001 + 2 * :I, 100000 + :I, 1, 2, :C, :M, "
            ":D, 1, 500, 0); "
            "I = I + 1; END END")
            .arg(g_invoices));
    // The benchmarks work in transactions of their own, which can see these rows once they are
    // committed.
    tr.commit();
}

void BM_SalesJournal(benchmark::State& state)
{
    for (auto _ : state) {
        db::Transaction tr(*g_database);
        ScriptedInteraction ui;
        accounting::JournalExport exporter(tr, ui);
        accounting::JournalRequest request;
        request.journal = accounting::Journal::Sales;
        request.du = QDate(2026, 1, 1);
        request.au = QDate(2026, 12, 31);
        request.companyCode = QStringLiteral("C01");
        const auto t0 = std::chrono::steady_clock::now();
        // The exporter supplies the file name and the callback places it in the shared folder,
        // where main later looks for C01_2026_VTE.txt.
        const accounting::JournalOutcome outcome =
            exporter.run(request, [](const QString& name) { return g_folder + QLatin1Char('/') + name; });
        g_export.ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++g_export.runs;
        // The line count is set after this test, so if the first run fails it stays 0 and main
        // exits with 1.
        if (outcome != accounting::JournalOutcome::Written) {
            state.SkipWithError("the journal was not written");
            return;
        }
        g_exportLines = exporter.writtenLines();
    }
}

// The same rows by a hand-written grouped select, each value's text padded to its width and the line
// written as Latin-1.
void BM_BareSelectAndWrite(benchmark::State& state)
{
    // One width per selected column, 19 in all and in the same order; a change to the select list
    // needs the same change here. They add up to 376 characters, or 378 bytes a line with the line
    // ending.
    const int widths[] = {12, 12, 12, 10, 10, 12, 18, 12, 18, 12, 18, 12, 18, 12, 18, 12, 18, 12, 128};
    for (auto _ : state) {
        db::Transaction tr(*g_database);
        const auto t0 = std::chrono::steady_clock::now();
        // Grouping by invoice, date, customer and account gives the journal's rows. Amounts are
        // multiplied by 100 and cast to whole numbers, so a tax of 285 is written as 28500. The
        // cross join adds the accounts of the single settings row to each line.
        db::Query q(
            tr, QStringLiteral(
                    "SELECT H.ID_ENT_SORT, H.NUM_PIECE, SUBSTRING(H.INFO_REGLEMENT FROM 1 FOR 7), "
                    "G.DATE_PIECE, G.ID_CLIENT, G.CPTE, CAST(G.CA AS BIGINT), P.CPTE_TVA_VENTE, "
                    "CAST(H.TOTAL_TVA * 100 AS BIGINT), P.CPTE_TIMBRE_VENTE, "
                    "CAST(COALESCE(H.TIMBRE, 0) * 100 AS BIGINT), P.CPTE_REMISE, "
                    "CAST(COALESCE(H.REMISE, 0) * 100 AS BIGINT), P.CPTE_AUTRES, "
                    "CAST(COALESCE(H.AUTRES_TAXES, 0) * 100 AS BIGINT), C.CPTE, "
                    "CAST(H.TOTAL_FACTURE * 100 AS BIGINT), C.CODE, C.DENOMINATION "
                    "FROM (SELECT S.ID_ENTETE, S.DATE_PIECE, S.ID_CLIENT, A.CPTE_VENTE AS CPTE, "
                    "SUM(S.HT) * 100 AS CA FROM SORTIES S LEFT JOIN ARTICLES A ON A.ID_ART = S.ID_ARTICLE "
                    "WHERE S.DATE_PIECE BETWEEN :DU AND :AU GROUP BY 1, 2, 3, 4) G "
                    "JOIN ENTETE_SORTIES H ON H.ID_ENT_SORT = G.ID_ENTETE "
                    "LEFT JOIN CLIENTS C ON C.ID_CLIENT = G.ID_CLIENT "
                    "CROSS JOIN (SELECT FIRST 1 * FROM PARAMETRES) P WHERE H.ID_MAGAZIN IS NOT NULL"));
        q.bind(QStringLiteral("DU"), QDate(2026, 1, 1));
        q.bind(QStringLiteral("AU"), QDate(2026, 12, 31));
        q.open();
        QFile out(g_folder + QStringLiteral("/bare.txt"));
        if (!out.open(QIODevice::WriteOnly)) {
            state.SkipWithError("no bare file");
            return;
        }
        QByteArray buffer;
        qint64 lines = 0;
        while (q.next()) {
            for (int i = 0; i < int(std::size(widths)); ++i) {
                const QVariant v = q.value(i);
                const QString text = v.metaType().id() == QMetaType::QDate
                                         ? v.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                                         : v.toString();
                // The last argument of leftJustified cuts longer text, so each field has exactly
                // its width, and Latin-1 gives one byte per character. A NULL becomes an empty
                // text and is written as spaces.
                buffer += text.leftJustified(widths[i], QLatin1Char(' '), true).toLatin1();
            }
            buffer += "\r\n";
            ++lines;
            // Writes in blocks of a little over 64 KB, so memory use does not grow with the number
            // of invoices.
            if (buffer.size() > (1 << 16)) {
                out.write(buffer);
                buffer.clear();
            }
        }
        // Writes what remains below the block size. The file is closed before the clock is read,
        // so flushing it is part of the measured time.
        out.write(buffer);
        out.close();
        g_bare.ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++g_bare.runs;
        g_bareLines = lines;
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool tiny = tiny::takeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    // Has to be set before fill, which puts the count into its SQL.
    if (tiny)
        g_invoices = 200;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const test::CompanyCopies copies = test::freshTestCompany(QStringLiteral("journal_bench"));
    g_database = std::make_unique<db::Database>();
    g_database->setParams(test::embeddedParams(copies.company));
    g_database->connect();
    {
        // The inner scope ends this transaction before the benchmarks open theirs.
        db::Transaction tr(*g_database);
        fill(tr);
    }
    g_folder = QDir(test::tempRoot()).absoluteFilePath(QStringLiteral("journal_bench_files"));
    QDir().mkpath(g_folder);
    // A fixed count keeps the library from choosing its own number of iterations, so both means
    // rest on equally many runs.
    const int iterations = tiny ? 1 : 5;
    benchmark::RegisterBenchmark("BM_SalesJournal", BM_SalesJournal)
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BareSelectAndWrite", BM_BareSelectAndWrite)
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    // Size is 0 for a file that does not exist, so a missing journal shows up as a difference from
    // the bare file.
    const qint64 exportSize = QFileInfo(g_folder + QStringLiteral("/C01_2026_VTE.txt")).size();
    const qint64 bareSize = QFileInfo(g_folder + QStringLiteral("/bare.txt")).size();
    std::printf(
        "sales journal of %d invoices: %lld lines in %.1f ms, bare select and write %lld lines in %.1f ms, "
        "ratio %.2f\n",
        g_invoices, static_cast<long long>(g_exportLines), g_export.mean(),
        static_cast<long long>(g_bareLines), g_bare.mean(),
        g_bare.mean() > 0 ? g_export.mean() / g_bare.mean() : 0.0);
    // The connection is closed while the application object still exists; the global that owns the
    // database outlives main.
    g_database->disconnect();
    // Two accounts per invoice mean two lines each, so 200 invoices must give 400. Counts and
    // sizes are compared, not contents, so the row order, which the bare select leaves open, plays
    // no part.
    if (g_exportLines != 2 * qint64(g_invoices) || g_bareLines != g_exportLines || exportSize != bareSize) {
        std::fprintf(stderr, "the journal and the bare file differ: %lld and %lld bytes\n",
                     static_cast<long long>(exportSize), static_cast<long long>(bareSize));
        return 1;
    }
    return 0;
}
