// Backup and restore of a company database holding 200,000 sales documents with their lines,
// through the program's services calls and through the gbak tool on the same file, in one run
// (--tiny: 200 documents). Each step runs once and is timed here, so the benchmark library's flags
// do not apply.
#include "bench/tiny.h"
#include "core/db/services.h"
#include "core/testing/db_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <chrono>
#include <cstdio>

using namespace vorta;

namespace {

int g_documents = 200000;
constexpr int kLinesPerDocument = 3;

double seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void raw(db::Transaction& tr, const QString& sql)
{
    db::Query q(tr, sql);
    q.executeRaw();
}

// The audit triggers off while filling, as a restore would leave no trail of the fill either: with them
// on, the one fill transaction slows down with every row it writes (hours for the full size).
void setAuditTriggers(db::Transaction& tr, const char* state)
{
    raw(tr,
        QString(
            "EXECUTE BLOCK AS DECLARE T VARCHAR(63); BEGIN "
            "FOR SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING WITH 'AUD_' "
            "INTO :T DO EXECUTE STATEMENT 'ALTER TRIGGER \"' || T || '\" %1'; END")
            .arg(state));
    tr.commit();
}

void gbak(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("gbak"), QStringList{"-user", "SYSDBA"} + args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "gbak failed: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (tiny::takeFlag(argc, argv))
        g_documents = 200;
    QCoreApplication app(argc, argv);
    const QString db = test::freshCompanyCopy("bench_backup");
    {
        db::Database d;
        d.setParams(test::embeddedParams(db));
        d.connect();
        db::Transaction tr(d);
        setAuditTriggers(tr, "INACTIVE");
        std::printf("Filling %d documents with %d lines each...\n", g_documents, kLinesPerDocument);
        // Each kind numbers its documents 1, 2, 3... as the program does, so a number is unique
        // within its kind and depot as the sales number index requires.
        db::Query fill(
            tr,
            QString(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE J INTEGER; BEGIN "
                "WHILE (I <= %1) DO BEGIN "
                "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
                "ID_MAGAZIN, TOTAL_HT, TOTAL_TVA, TOTAL_TTC, OBS) VALUES (:I, 1 + MOD(:I, 3), "
                "LPAD((:I + 2) / 3, 5, '0'), DATEADD(MOD(:I, 365) DAY TO DATE '2026-01-01'), MOD(:I, 500), "
                "1, "
                ":I * 10, :I * 1.9, :I * 11.9, 'Conditions de vente habituelles'); "
                "J = 1; WHILE (J <= %2) DO BEGIN "
                "INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, PRIX_UNITAIRE, "
                "HT, TAUX_TVA, TVA, TTC, DATE_PIECE, NATURE_SORTIE) VALUES (:I * 10 + :J, :I, MOD(:I * :J, "
                "5000), 1, "
                ":J, 125.50, :J * 125.50, 19, :J * 23.85, :J * 149.35, DATE '2026-03-01', 1); "
                "J = J + 1; END I = I + 1; END END")
                .arg(g_documents)
                .arg(kLinesPerDocument));
        fill.executeRaw();
        tr.commit();
        setAuditTriggers(tr, "ACTIVE");
    }
    const QString dir = test::tempRoot();
    const QString ownFbk = QDir(dir).absoluteFilePath("own.fbk"),
                  toolFbk = QDir(dir).absoluteFilePath("tool.fbk");
    const QString ownDb = QDir(dir).absoluteFilePath("own_restored.fdb"),
                  toolDb = QDir(dir).absoluteFilePath("tool_restored.fdb");

    db::Services svc({}, "SYSDBA", {});
    auto t0 = std::chrono::steady_clock::now();
    svc.backup(db, ownFbk);
    double ownBackup = seconds(t0);
    t0 = std::chrono::steady_clock::now();
    gbak({"-b", db, toolFbk});
    double toolBackup = seconds(t0);
    t0 = std::chrono::steady_clock::now();
    svc.restore(ownFbk, ownDb);
    double ownRestore = seconds(t0);
    t0 = std::chrono::steady_clock::now();
    gbak({"-c", toolFbk, toolDb});
    double toolRestore = seconds(t0);

    std::printf("backup : program %.2f s, gbak %.2f s, ratio %.2f\n", ownBackup, toolBackup,
                ownBackup / toolBackup);
    std::printf("restore: program %.2f s, gbak %.2f s, ratio %.2f\n", ownRestore, toolRestore,
                ownRestore / toolRestore);
    std::printf("both   : program %.2f s, gbak %.2f s, ratio %.2f\n", ownBackup + ownRestore,
                toolBackup + toolRestore, (ownBackup + ownRestore) / (toolBackup + toolRestore));
    return 0;
}
