// The year-end closing of a company year holding 200,000 sales documents (invoices and delivery
// notes, two lines each, one in ten not settled) into a new next year's database, against a backup
// plus a restore of the same year by the engine's own services, in one run (--tiny: 200 documents).
// The closing should take at most twice the backup and restore. Each step runs once and is timed here.
#include "bench/tiny.h"
#include "closing/year_end_closing.h"
#include "core/db/services.h"
#include "core/testing/db_fixture.h"
#include "core/testing/test_company.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdio>

using namespace vorta;

namespace {

int g_documents = 200000;

double secondsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void rawSql(db::Transaction& tr, const QString& sql)
{
    db::Query q(tr, sql);
    q.executeRaw();
}

// The audit triggers off while filling (with them on, one fill transaction slows down with every row).
void auditTriggers(db::Transaction& tr, const char* state)
{
    rawSql(tr,
           QString("EXECUTE BLOCK AS DECLARE T VARCHAR(63); BEGIN "
                   "FOR SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING WITH "
                   "'AUD_' INTO :T DO EXECUTE STATEMENT 'ALTER TRIGGER \"' || T || '\" %1'; END")
               .arg(state));
    tr.commit();
}

} // namespace

int main(int argc, char** argv)
{
    if (tiny::takeFlag(argc, argv))
        g_documents = 200;
    QCoreApplication app(argc, argv);
    const QString year = test::freshTestCompany(QStringLiteral("bench_closing")).company;
    {
        db::Database d;
        d.setParams(test::embeddedParams(year));
        d.connect();
        db::Transaction tr(d);
        auditTriggers(tr, "INACTIVE");
        std::printf("Filling %d documents with 2 lines each...\n", g_documents);
        // Numbers unique per kind; keys clear of the test company's own.
        rawSql(
            tr,
            QString(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
                "ID_MAGAZIN, TOTAL_FACTURE, AJOUTER_CREANCE, REGLEE, DESTOCKER) VALUES (10000 + :I, "
                "1 + MOD(:I, 2), LPAD((:I + 1) / 2, 6, '0'), DATEADD(MOD(:I, 365) DAY TO DATE '2026-01-01'), "
                "1 + MOD(:I, 2), 1 + MOD(:I, 2), 1190, 1, IIF(MOD(:I, 10) = 0, 0, 1), 1); "
                "INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, ID_ARTICLE, "
                "ID_MAGAZIN, "
                "QUANTITE, CR_U, PRIX_UNITAIRE, DESTOCKER) VALUES (20000 + 2 * :I, 10000 + :I, 1 + MOD(:I, "
                "2), "
                "DATEADD(MOD(:I, 365) DAY TO DATE '2026-01-01'), 1, 1 + MOD(:I, 2), 0.5, 600, 1000, 1); "
                "INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, ID_ARTICLE, "
                "ID_MAGAZIN, "
                "QUANTITE, CR_U, PRIX_UNITAIRE, DESTOCKER) VALUES (20001 + 2 * :I, 10000 + :I, 1 + MOD(:I, "
                "2), "
                "DATEADD(MOD(:I, 365) DAY TO DATE '2026-01-01'), 3, 1 + MOD(:I, 2), 0.25, 500, 750, 1); "
                "I = I + 1; END END")
                .arg(g_documents));
        tr.commit();
        auditTriggers(tr, "ACTIVE");
    }
    const QString dir = test::tempRoot();
    const QString fbk = QDir(dir).absoluteFilePath(QStringLiteral("closing_bench.fbk"));
    const QString restored = QDir(dir).absoluteFilePath(QStringLiteral("closing_bench_restored.fdb"));
    const QString next = QDir(dir).absoluteFilePath(QStringLiteral("closing_bench_2027.fdb"));

    db::Services services({}, QStringLiteral("SYSDBA"), {});
    auto t0 = std::chrono::steady_clock::now();
    services.backup(year, fbk);
    services.restore(fbk, restored);
    const double backupRestore = secondsSince(t0);

    closing::YearEndRequest request;
    request.nextYear = test::embeddedParams(next);
    request.programFolder = test::runtimeDir();
    request.company = {QString::fromLatin1(test::company::kCode), QString::fromUtf8(test::company::kName)};
    db::Database open;
    open.setParams(test::embeddedParams(year));
    open.connect();
    t0 = std::chrono::steady_clock::now();
    // The making of the next year's database from the scripts apart from the carry-over.
    double making = 0;
    request.beforeStep = [&](closing::ClosingStep step) {
        if (step == closing::ClosingStep::Settings)
            making = secondsSince(t0);
    };
    closing::YearEndResult done;
    try {
        done = closing::closeYear(open, request);
    } catch (const closing::ClosingError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const double closing = secondsSince(t0);
    open.disconnect();
    if (done.openInvoices != g_documents / 10) {
        std::fprintf(stderr, "open invoices carried: %d, expected %d\n", done.openInvoices, g_documents / 10);
        return 1;
    }
    std::printf(
        "backup + restore: %.2f s\nclosing         : %.2f s (%d open invoices, %d opening stock rows)\n"
        "  of which the next year's database from the scripts %.2f s, the carry-over %.2f s\n"
        "ratio           : %.2f (at most 2 wanted)\n",
        backupRestore, closing, done.openInvoices, done.inventoryRows, making, closing - making,
        closing / backupRestore);
    for (const QString& f : {fbk, restored, next})
        QFile::remove(f);
    return 0;
}
