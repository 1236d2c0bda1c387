#pragma once
// The 1,000,000-line stock database of the stock benchmarks (5,000 articles, 5 depots): built from the
// program's scripts (the test fixture's template) and filled server-side by EXECUTE BLOCK loops in one
// transaction, the audit triggers switched off for the fill and on again after it, and the index
// statistics recomputed after it, as a restore would. --stock_db=PATH (g_keptDatabase) keeps it and reuses
// it, with the stock view, the procedures and the audit triggers of the current build installed again; --tiny
// sizes it down.
#include "bench/tiny.h"
#include "core/db/database.h"
#include "core/db/script.h"
#include "core/testing/db_fixture.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace vorta::stock_fixture {

using namespace vorta;

inline int g_articles = 5000;
constexpr int kDepots = 5;
inline int g_entryDocuments = 30000, g_exitDocuments = 60000, g_transfers = 7500; // of 10 lines each
inline int g_repetitions = 5;
inline bool g_tiny = false;
inline const QDate kAt(2026, 9, 30);

struct BenchDb
{
    std::unique_ptr<db::Database> db;
    std::unique_ptr<db::Transaction> tr;
};

inline QString g_keptDatabase;        // --stock_db
inline bool g_zeroStatistics = false; // --zero_statistics

// Takes --tiny out of the arguments and sizes the database down for it; the caller sizes its own
// measures.
inline bool takeTiny(int& argc, char** argv)
{
    g_tiny = tiny::takeFlag(argc, argv);
    if (g_tiny) {
        g_articles = 50;
        g_entryDocuments = 100;
        g_exitDocuments = 200;
        g_transfers = 25;
        g_repetitions = 1;
    }
    return g_tiny;
}

// Whether `arg` is --stock_db=PATH, which it then takes as the kept database.
inline bool takeKeptDatabase(const char* arg)
{
    if (std::strncmp(arg, "--stock_db=", 11) != 0)
        return false;
    g_keptDatabase = QFileInfo(QString::fromLocal8Bit(arg + 11)).absoluteFilePath();
    return true;
}

// A kept tiny database would be taken for a full one by the next run.
inline bool tinyWithKeptDatabase()
{
    if (!g_tiny || g_keptDatabase.isEmpty())
        return false;
    std::fprintf(stderr, "--tiny and --stock_db do not go together\n");
    return true;
}

inline void raw(db::Transaction& tr, const QString& sql)
{
    db::Query q(tr, sql);
    q.executeRaw();
}

// Sets every trigger whose name starts with one of `prefixes` (fixed names of this file) to `state`.
inline QString switchTriggers(const QStringList& prefixes, const char* state)
{
    QStringList tests;
    for (const QString& p : prefixes)
        tests << QStringLiteral("RDB$TRIGGER_NAME STARTING WITH '%1'").arg(p);
    return QStringLiteral("EXECUTE BLOCK AS DECLARE T VARCHAR(63); BEGIN "
                          "FOR SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE %1 INTO :T "
                          "DO EXECUTE STATEMENT 'ALTER TRIGGER \"' || T || '\" %2'; END")
        .arg(tests.join(QStringLiteral(" OR ")), QLatin1String(state));
}

// The triggers a bulk fill switches off: the audit trail, the running stock quantities and the
// running customer balances, which are then made from the documents at once (afterFill), as the
// upgrade makes them for an older company file, rather than a row per write that the first saves
// would fold.
inline QString fillTriggers(const char* state)
{
    return switchTriggers(
        {QStringLiteral("AUD_"), QStringLiteral("STK_CUMUL_"), QStringLiteral("SLD_CUMUL_")}, state);
}

// Every trigger of the fill on again, as in any company database (a write measured on a fresh fill
// pays the audit trail as on a kept one), and the running quantities and balances made.
inline void afterFill(db::Transaction& tr)
{
    raw(tr, fillTriggers("ACTIVE"));
    tr.commit();
    raw(tr, QStringLiteral("EXECUTE PROCEDURE STOCK_CUMULS_RECALCUL"));
    raw(tr, QStringLiteral("EXECUTE PROCEDURE SOLDES_CUMULS_RECALCUL"));
    tr.commit();
}

// Lines: 25,000 opening-inventory lines (one per article and depot), 300,000 entry lines (30,000 documents
// of 10 lines, 1 in 50 a purchase credit note), 600,000 exit lines (60,000 documents of 10 lines: invoices,
// delivery notes, counter sales, 1 in 20 a customer return, 1 in 20 a credit note), 75,000 transfer lines
// (7,500 transfers of 10 lines). Articles, depots and dates are spread by fixed arithmetic.
inline void fill(db::Database& database)
{
    db::Transaction tr(database);
    raw(tr, fillTriggers("INACTIVE"));
    tr.commit();

    raw(tr,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE M INTEGER; BEGIN "
            "  WHILE (I <= %1) DO BEGIN "
            "    INSERT INTO MAGAZINS (ID_MAG, MAGAZIN) VALUES (:I, 'DEPOT ' || :I); I = I + 1; END "
            "  I = 1; "
            "  WHILE (I <= %2) DO BEGIN "
            "    INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, MATIERE, GESTION_STOCK, TAUX_M1, TAUX_TVA) "
            "    VALUES (:I, 'R' || :I, 'Article ' || :I, 3, 1, 20, 19); "
            "    M = 1; "
            "    WHILE (M <= %1) DO BEGIN "
            "      INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, "
            "COUT, VALEUR) "
            "      VALUES ((:I - 1) * %1 + :M, DATE '2026-01-01', :I, :M, 500, 100, 50000); "
            "      M = M + 1; END "
            "    I = I + 1; END "
            "END")
            .arg(kDepots)
            .arg(g_articles));

    raw(tr, QStringLiteral(
                "EXECUTE BLOCK AS DECLARE H INTEGER = 1; DECLARE K INTEGER; DECLARE NAT SMALLINT; DECLARE D "
                "DATE; "
                "DECLARE MAG INTEGER; BEGIN "
                "  WHILE (H <= %3) DO BEGIN "
                "    NAT = IIF(MOD(H, 50) = 0, 4, 2); D = DATEADD(MOD(H * 7, 360) DAY TO DATE '2026-01-01'); "
                "    MAG = MOD(H, %1) + 1; "
                "    INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, DATE_FACT, "
                "DENOMINATION, ID_MAGAZIN, STOCKER) "
                "    VALUES (:H, :NAT, 'F' || :H, :D, 'Fournisseur', :MAG, 1); "
                "    K = 0; "
                "    WHILE (K < 10) DO BEGIN "
                "      INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, DATE_ENTREE, ID_ARTICLE, "
                "ID_MAGAZIN, QUANTITE, "
                "                           COUT_ACHAT, STOCKER) "
                "      VALUES (:H * 10 + :K, :H, :NAT, :D, MOD(:H * 37 + :K * 499, %2) + 1, :MAG, 1 + MOD(:H "
                "+ :K, 50), "
                "              80 + MOD(:H * 3 + :K, 70), 1); "
                "      K = K + 1; END "
                "    H = H + 1; END "
                "END")
                .arg(kDepots)
                .arg(g_articles)
                .arg(g_entryDocuments));

    raw(tr,
        QStringLiteral("EXECUTE BLOCK AS DECLARE H INTEGER = 1; DECLARE K INTEGER; DECLARE NAT SMALLINT; "
                       "DECLARE D DATE; "
                       "DECLARE MAG INTEGER; BEGIN "
                       "  WHILE (H <= %3) DO BEGIN "
                       "    NAT = CASE MOD(H, 20) WHEN 0 THEN 7 WHEN 1 THEN 5 ELSE 1 + MOD(H, 3) END; "
                       "    D = DATEADD(MOD(H * 11, 360) DAY TO DATE '2026-01-01'); MAG = MOD(H, %1) + 1; "
                       "    INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, "
                       "DENOMINATION, ID_MAGAZIN, "
                       "                                CESSION, DESTOCKER) "
                       "    VALUES (:H, :NAT, :H, :D, 'Client', :MAG, 0, 1); "
                       "    K = 0; "
                       "    WHILE (K < 10) DO BEGIN "
                       "      INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, "
                       "ID_ARTICLE, ID_MAGAZIN, QUANTITE, "
                       "                           CR_U, PRIX_UNITAIRE, DESTOCKER, CESSION) "
                       "      VALUES (:H * 10 + :K, :H, :NAT, :D, MOD(:H * 53 + :K * 701, %2) + 1, :MAG, 1 + "
                       "MOD(:H * 7 + :K, 5), "
                       "              100, 150, 1, 0); "
                       "      K = K + 1; END "
                       "    H = H + 1; END "
                       "END")
            .arg(kDepots)
            .arg(g_articles)
            .arg(g_exitDocuments));

    raw(tr,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE H INTEGER = 1; DECLARE K INTEGER; DECLARE D DATE; DECLARE M1 INTEGER; "
            "DECLARE M2 INTEGER; BEGIN "
            "  WHILE (H <= %3) DO BEGIN "
            "    D = DATEADD(MOD(H * 13, 360) DAY TO DATE '2026-01-01'); "
            "    M1 = MOD(H, %1) + 1; M2 = MOD(H + 1 + MOD(H, 3), %1) + 1; "
            "    IF (M2 = M1) THEN M2 = MOD(M1, %1) + 1; "
            "    INSERT INTO ENTETE_TRANSFERT (ID_ENTETE, NUM_PIECE, DATE_PIECE, ID_MAGAZIN_1, ID_MAGAZIN_2, "
            "SORTIE_STOCK, "
            "                                  ENTREE_STOCK) VALUES (:H, :H, :D, :M1, :M2, 1, 1); "
            "    K = 0; "
            "    WHILE (K < 10) DO BEGIN "
            "      INSERT INTO LIGNES_TRANSFERT (ID_LIGNE, ID_ENTETE, ID_MAGAZIN_1, ID_MAGAZIN_2, "
            "DATE_PIECE, NUM_PIECE, "
            "                                    ID_ARTICLE, QUANTITE, PAMP) "
            "      VALUES (:H * 10 + :K, :H, :M1, :M2, :D, :H, MOD(:H * 71 + :K * 313, %2) + 1, 1 + MOD(:H + "
            ":K, 10), 100); "
            "      K = K + 1; END "
            "    H = H + 1; END "
            "END")
            .arg(kDepots)
            .arg(g_articles)
            .arg(g_transfers));
    tr.commit();
    afterFill(tr);
    if (g_zeroStatistics)
        return;

    raw(tr,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I VARCHAR(63); BEGIN "
            "FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :I "
            "DO EXECUTE STATEMENT 'SET STATISTICS INDEX \"' || I || '\"'; END"));
    tr.commit();
}

// The stock objects of a company database (the view and the procedures that come with it) as the
// build assembles them into the creation script, between their file marker and the next one.
inline QString stockObjectsScript()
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

inline void reinstallStockObjects(db::Database& database)
{
    db::Transaction tr(database);
    db::ScriptRunner runner(tr);
    runner.run(stockObjectsScript(), QStringLiteral("creer_dossier.sql (stock_objects.sql)"));
    runner.runFile(QDir(test::runtimeDir()).absoluteFilePath(QStringLiteral("alter_all_proc.sql")));
    runner.runFile(QDir(test::runtimeDir()).absoluteFilePath(QStringLiteral("install_audit_all.sql")));
    tr.commit();
}

// The database to measure; `reused` tells whether it was kept from an earlier run.
inline QString filledDatabase(bool& reused)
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

inline BenchDb& bench()
{
    static BenchDb b = [] {
        BenchDb out;
        bool reused = false;
        const QString path = filledDatabase(reused);
        if (reused) // the page cache a company file gets from its update
            db::Database::storePageBuffers(test::embeddedParams(path), db::kCompanyPageBuffers);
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

} // namespace vorta::stock_fixture
