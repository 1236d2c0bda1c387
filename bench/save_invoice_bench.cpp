// Saving a sales invoice of 100 lines the way the entry screen does (each line posted through the sales
// line rules and their stock guard, then "Valider": the stock of every line asked again, totals with VAT
// and stamp duty, numbering, balances, commit), on a company database of 200,000 sales documents and
// 1,000,000 exit lines over 25,000 opening-stock lines; against a bare insert of the same header and 100
// lines through the Firebird API (prepared statements, one transaction), in the same run and on the same
// database file (so with the same flush settings). Each round saves one invoice and makes one bare insert,
// the order turned every round (20 rounds); prints the medians, their ratio, the median of the rounds'
// ratios and where the save spends its time (the lines, the guard, each step of "Valider", the commit, the
// list read again). The rounds run twice: with the company file's forced writes on, as the program keeps
// them, then off (the program's own cost, the writes left to the system); both summaries are printed.
// --tiny: 200 documents over 50 articles, one round in each mode.
// --save_db=PATH keeps the filled company database at PATH and reuses it on the next run (the fill
// takes minutes; each run adds its invoices to it), with the stock view and procedures of the current
// build installed again.
#include "bench/stock_fixture.h"
#include "bench/tiny.h"
#include "bench/write_modes.h"
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/dm/tdm.h"
#include "core/rules/stock_module_guard.h"
#include "core/stock/stock_guard.h"
#include "core/testing/db_fixture.h"
#include "core/testing/scripted_interaction.h"
#include "sales/rules/sales_rules.h"
#include "sales/save_sales_document.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

using namespace vorta;
using namespace Firebird;

namespace {

// main reads a value other than 200,000 here as a sign of --tiny when it refuses --save_db, so a
// new default must be changed there too.
int g_documents = 200000;
// Must not go above 10: fill numbers the lines of document H from H * 10, so an eleventh line
// would take the first key of document H + 1. The header totals in fill are also written for five
// lines: 5 x 300 = 1500, 5 x 57 = 285.
constexpr int kLinesPerDocument = 5;
int g_articles = 5000;
constexpr int kDepots = 5;
int g_iterations = 20;
QString g_keptDatabase; // --save_db
// Must not go above 1000, because RawInsert gives each header a block of 1000 line keys.
constexpr int kInvoiceLines = 100;
// Later than every filled movement: fill spreads its dates over at most 359 days from 1 January,
// so the last one is 26 December. It is also the last day of the year stored in PARAMETRES and of
// the list's date range.
const QDate kInvoiceDate(2026, 12, 31);

void raw(db::Transaction& tr, const QString& sql)
{
    db::Query q(tr, sql);
    q.executeRaw();
}

// Server-side fill in one transaction, audit and running-quantity triggers off meanwhile, index statistics
// recomputed after, the running stock quantities made from the movements.
void fill(db::Database& database)
{
    db::Transaction tr(database);
    raw(tr, stock_fixture::fillTriggers("INACTIVE"));
    // Firebird applies a trigger change at commit, so the triggers are off for the inserts only if
    // this commit comes first.
    tr.commit();

    // The opening stock is 100,000 units per article and depot, while the filled lines take at
    // most 5 units each, so the guard has stock to grant. Keys of INVENTAIRE are (article - 1) *
    // depots + depot: article 2 in depot 3 gets 8. Even articles carry 19 % VAT and odd ones 9 %,
    // a rule both invoice() methods repeat.
    raw(tr, QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE M INTEGER; BEGIN "
                "  INSERT INTO PARAMETRES (ID_PARAM, EXERCICE, EXER_DU, EXER_AU, TAUX_TIMBRE, "
                "VAL_MIN_TIMBRE, VAL_MAX_TIMBRE, "
                "    ARRONDI_TIMBRE, NEW_SQL, TRANSPORT, PROD_STRICT, USE_PALETTE, ORDER_ASC, "
                "ID_DEFALUT_DEPOT, ID_DEF_M_REGL) "
                "  VALUES (1, 2026, '2026-01-01', '2026-12-31', 1, 5, 2500, 0, 3, 0, 1, 0, 0, 1, 2); "
                "  INSERT INTO REGLEMENTS (ID_REGLEMENT, LIBELLE, TIMBRE) VALUES (1, 'A terme', 0); "
                "  INSERT INTO REGLEMENTS (ID_REGLEMENT, LIBELLE, TIMBRE) VALUES (2, 'Espèces', 1); "
                "  WHILE (I <= %1) DO BEGIN "
                "    INSERT INTO MAGAZINS (ID_MAG, MAGAZIN) VALUES (:I, 'DEPOT ' || :I); I = I + 1; END "
                "  I = 1; "
                "  WHILE (I <= 500) DO BEGIN "
                "    INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT) VALUES (:I, 'C' || LPAD(:I, "
                "4, '0'), "
                "      'Client ' || :I, 1); I = I + 1; END "
                "  I = 1; "
                "  WHILE (I <= %2) DO BEGIN "
                "    INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, MATIERE, GESTION_STOCK, TAUX_TVA, "
                "CONDITIONNEMENT) "
                "    VALUES (:I, 'R' || :I, 'Article ' || :I, 4, 1, IIF(MOD(:I, 2) = 0, 19, 9), 0); "
                "    M = 1; "
                "    WHILE (M <= %1) DO BEGIN "
                "      INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, "
                "QUANTITE, COUT, VALEUR) "
                "      VALUES ((:I - 1) * %1 + :M, DATE '2026-01-01', :I, :M, 100000, 100, 10000000); "
                "      M = M + 1; END "
                "    I = I + 1; END "
                "END")
                .arg(kDepots)
                .arg(g_articles));

    // Everything is derived from the document number, so two fills of the same size give the same
    // rows. Document 7 gets nature 2, 19 March (77 days after 1 January), depot 3, client 8 and
    // line keys 70 to 74; its first article is 7 * 53 + 1 = 372. Nature 1, the one the list shows,
    // falls on the multiples of 3.
    raw(tr, QStringLiteral("EXECUTE BLOCK AS DECLARE H INTEGER = 1; DECLARE K INTEGER; DECLARE NAT SMALLINT; "
                           "DECLARE D DATE; "
                           "DECLARE MAG INTEGER; BEGIN "
                           "  WHILE (H <= %1) DO BEGIN "
                           "    NAT = 1 + MOD(H, 3); D = DATEADD(MOD(H * 11, 360) DAY TO DATE '2026-01-01'); "
                           "MAG = MOD(H, %2) + 1; "
                           "    INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, "
                           "DATE_PIECE, ID_CLIENT, DENOMINATION, "
                           "      ID_MAGAZIN, ID_REGLEMENT, F_POSE, REFACTION, CESSION, DESTOCKER, "
                           "AJOUTER_CREANCE, LOCKED, TOTAL_HT, "
                           "      TOTAL_TVA, TOTAL_TTC, TOTAL_FACTURE) "
                           "    VALUES (:H, :NAT, LPAD(:H, 6, '0'), :D, 1 + MOD(:H, 500), 'Client', :MAG, 1, "
                           "0, 0, 0, 1, 1, 1, 1500, "
                           "      285, 1785, 1785); "
                           "    K = 0; "
                           "    WHILE (K < %3) DO BEGIN "
                           "      INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, "
                           "ID_ARTICLE, ID_MAGAZIN, ID_CLIENT, "
                           "        QUANTITE, CR_U, PRIX_UNITAIRE, HT, TAUX_TVA, TVA, TTC, DESTOCKER, "
                           "AJOUTER_CREANCE, CESSION) "
                           "      VALUES (:H * 10 + :K, :H, :NAT, :D, MOD(:H * 53 + :K * 701, %4) + 1, :MAG, "
                           "1 + MOD(:H, 500), "
                           "        1 + MOD(:H * 7 + :K, 5), 100, 150, 300, 19, 57, 357, 1, 1, 0); "
                           "      K = K + 1; END "
                           "    H = H + 1; END "
                           "END")
                .arg(g_documents)
                .arg(kDepots)
                .arg(kLinesPerDocument)
                .arg(g_articles));
    // Keys drawn by the program start above the filled ones.
    raw(tr, "ALTER SEQUENCE ENTETE_SORTIES_ID_ENT_SORT_GEN RESTART WITH 1000000");
    // The highest filled line key is 200,000 * 10 + 4 = 2,000,004, and RawInsert's line keys start
    // at 2,000,000,000. The program's keys run between the two, as its header keys run between
    // 200,000 and 2,000,000.
    raw(tr, "ALTER SEQUENCE SORTIES_ID_SORTIE_GEN RESTART WITH 10000000");
    tr.commit();

    // Firebird does not refresh an index's selectivity as rows are inserted, so without this the
    // optimizer would plan on figures from before the fill. The names come padded from the system
    // table, hence TRIM, and are quoted so that names with lower case or special characters work.
    raw(tr,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I VARCHAR(63); BEGIN "
            "FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :I "
            "DO EXECUTE STATEMENT 'SET STATISTICS INDEX \"' || I || '\"'; END"));
    tr.commit();
    stock_fixture::afterFill(tr);
}

// The guard the rules and "Valider" ask, timed: its share of the save.
struct TimedGuard : rules::StockGuard
{
    // Not owned. SaveRig sets it before the guard is handed to the rules, and each override uses
    // it without a null test.
    rules::StockGuard* inner = nullptr;
    // Only grows; a reader takes the value before and after a stretch of work and subtracts.
    double seconds = 0;

    // Calls f, adds its wall time and hands its result back. If f throws, the time is not added.
    // Calls the inner guard makes on itself do not come back through this wrapper, so nothing is
    // counted twice.
    template <typename F> auto timed(F&& f)
    {
        const auto t0 = std::chrono::steady_clock::now();
        auto out = f();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        return out;
    }
    std::optional<QString> check(qint64 article, qint64 depot, const QDate& date, double quantity,
                                 std::optional<qint64> lineId, const QString& refEntree) override
    {
        return timed([&] { return inner->check(article, depot, date, quantity, lineId, refEntree); });
    }
    std::optional<Refusal> checkStoredLines(const QDate& date, const std::vector<StoredLine>& lines) override
    {
        return timed([&] { return inner->checkStoredLines(date, lines); });
    }
    bool writes() const override { return inner->writes(); }
    void holdStock(const QVariant& document, const QVariant& headerDepot) override
    {
        // timed() stores the result of its callable, so a void call has to return something; the 0
        // is dropped.
        timed([&] {
            inner->holdStock(document, headerDepot);
            return 0;
        });
    }
    std::optional<DocumentRefusal> checkStoredDocument(const QVariant& document, const QDate& date,
                                                       const QVariant& headerDepot,
                                                       const std::vector<StoredLine>& lines) override
    {
        return timed([&] { return inner->checkStoredDocument(document, date, headerDepot, lines); });
    }
};

struct SaveRig
{
    // Members are destroyed in reverse order, so the saver goes first, then the guards, and the
    // data module last. Keep what is pointed at declared before what points at it: deps, the
    // guards and the saver are given addresses or references of members above them.
    TDM dm;
    QString path;
    SystemClock clock;
    ScriptedInteraction ui;
    std::unique_ptr<stock::StockGuard> exitGuard;
    std::unique_ptr<rules::StockModuleGuard> guard;
    TimedGuard timedGuard;
    rules::SalesRulesDeps deps;
    std::unique_ptr<sales::SaveSalesDocument> saver;
    // Picks the client and the articles of the next invoice. It starts at 0 in each run, even on a
    // kept database, and also counts the unmeasured invoices.
    int invoices = 0;
    double linesSeconds = 0, validateSeconds = 0; // the two halves of the measured invoices
    double typingGuardSeconds = 0;                // the guard's share of the first half

    SaveRig()
    {
        // The presence of the file alone counts as filled; its size or document count is not
        // looked at.
        const bool filled = !g_keptDatabase.isEmpty() && QFile::exists(g_keptDatabase);
        if (filled) {
            path = g_keptDatabase;
        } else {
            path = test::freshCompanyCopy(QStringLiteral("save_invoice_bench"));
            if (!g_keptDatabase.isEmpty()) {
                // Neither call overwrites an existing file, which does not matter here: this
                // branch is reached only when nothing exists at the kept path. The copy is the
                // second try when the move fails.
                if (!QFile::rename(path, g_keptDatabase) && !QFile::copy(path, g_keptDatabase))
                    std::abort();
                path = g_keptDatabase;
            }
        }
        dm.DataModuleCreate({"SYSDBA", {}});
        dm.VORTA.setDatabaseName(path);
        // The list database is a new copy on each run, even when the company database is kept, so
        // the fixed keys inserted below do not meet rows from an earlier run.
        dm.GEST_DOS.setDatabaseName(test::freshListCopy(QStringLiteral("save_invoice_bench_list")));
        if (filled) {
            // The page cache a company file gets from its update.
            db::Database::storePageBuffers(test::embeddedParams(path), db::kCompanyPageBuffers);
            // A connection of its own, whose scope ends before dm.VORTA connects, so the program's
            // connection starts with the new stock objects already in place.
            db::Database database;
            database.setParams(test::embeddedParams(path));
            database.connect();
            stock_fixture::reinstallStockObjects(database);
        }
        dm.VORTA.connect();
        dm.GEST_DOS.connect();
        if (!filled) {
            const auto start = std::chrono::steady_clock::now();
            fill(dm.VORTA);
            std::printf("Filled %d documents, %d exit lines and %d opening-stock lines in %.1f s\n",
                        g_documents, g_documents * kLinesPerDocument, g_articles * kDepots,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        db::executeSql(dm.T_GEST_DOS,
                       "INSERT INTO LISTE_DOS (ID_DOS, CODE_DOS, DENOMINATION, NUM_FACT_MAGAZIN) "
                       "VALUES (1, 'B01', 'Banc d''essai', 0)");
        // Links user 1 to company 1. The same user id is given to setCurrentUserId and to
        // SalesLogin below, and the three must agree.
        db::executeSql(dm.T_GEST_DOS,
                       "INSERT INTO USERS_DOSSIERS (ID_USER_DOS, ID_USER, ID_DOS) VALUES (1, 1, 1)");
        dm.T_GEST_DOS.commit();

        exitGuard = std::make_unique<stock::StockGuard>(dm.TR_VORTA, stock::StockMode::AverageCost);
        guard = std::make_unique<rules::StockModuleGuard>(*exitGuard);
        // The chain is timedGuard, then guard, then exitGuard. The line rules receive timedGuard
        // through deps and the saver receives it directly, so one counter covers both typing and
        // "Valider"; invoice() tells the two apart.
        timedGuard.inner = guard.get();
        deps.clock = &clock;
        deps.userName = [] { return QStringLiteral("BENCH"); };
        deps.stockGuard = &timedGuard;
        deps.ui = &ui;
        // Installed once deps is complete and before the datasets below are opened.
        rules::installSalesLineRules(dm, deps);
        rules::installSalesHeaderRules(dm, deps);
        dm.PARAMETRES().open();
        dm.MAGAZINS().open();
        dm.ds("REGLEMENTS").open();
        dm.setCurrentUserId(1);
        dm.DOSSIERS().open();
        dm.CLIENTS().setParam("C", 1);
        data::Dataset& h = dm.ENTET_SORTIES();
        // A condition that drops no document, since each header has a key. With nature 1 and the
        // whole of 2026 as bounds, the list covers 66,666 of the 200,000 filled documents, plus
        // the invoices added since.
        h.setSqlLine(5, "and ID_ENT_SORT is not null");
        h.setParam("NATURE_SORTIE", 1);
        h.setParam("D1", QDate(2026, 1, 1));
        h.setParam("D2", QDate(2026, 12, 31));
        h.open();
        saver = std::make_unique<sales::SaveSalesDocument>(dm, ui, clock,
                                                           sales::SalesLogin{"BENCH", 1, false}, &timedGuard);
    }

    // One invoice typed and saved: the header stored (uncommitted) before its first line, as the entry
    // screen does, 100 lines posted through their rules, then "Valider".
    void invoice()
    {
        data::Dataset& h = dm.ENTET_SORTIES();
        data::Dataset& s = dm.SORTIES();
        h.append();
        h.field("NATURE_SORTIE").setValue(1);
        h.field("NUM_PIECE").setValue(QStringLiteral("00000"));
        h.field("DATE_PIECE").setValue(kInvoiceDate);
        h.field("ID_CLIENT").setValue(1 + invoices % 500);
        h.field("ID_MAGAZIN").setValue(1);
        // Payment 2 is the one filled with TIMBRE = 1, so the stamp duty has to be worked out;
        // payment 1 has TIMBRE = 0.
        h.field("ID_REGLEMENT").setValue(2);
        h.post();
        // Reopened for editing before the first line is typed, so the header is not left in its
        // posted state for the lines and the save.
        h.edit();
        // The line list is reopened on the new header's key, so it must come after the header has
        // one; otherwise the lines would be typed into the previous invoice's list.
        s.close();
        s.setParam("ID", h.field("ID_ENT_SORT").value());
        s.open();
        // Starts after the header is stored and the line list opened: that time belongs to the
        // whole save measured by oneRound, not to linesSeconds.
        const auto t0 = std::chrono::steady_clock::now();
        const double guardBefore = timedGuard.seconds;
        for (int i = 0; i < kInvoiceLines; ++i) {
            const int article = 1 + (invoices * 131 + i * 37) % g_articles;
            s.append();
            s.field("ID_ARTICLE").setValue(article);
            s.field("TAUX_TVA").set(Money::fromInt(article % 2 == 0 ? 19 : 9));
            s.field("QUANTITE").setValue(double(1 + i % 3));
            s.field("P_U_A_REM").set(Money::fromInt(150));
            s.post();
        }
        const auto t1 = std::chrono::steady_clock::now();
        // Read before the save starts, because "Valider" adds to the same counter.
        typingGuardSeconds += timedGuard.seconds - guardBefore;
        // A refusal ends the whole run with the messages the user would have seen; carrying on
        // would put a failed save among the measured times.
        if (!saver->save(1, true)) {
            std::fprintf(stderr, "save refused: %s\n", qPrintable(ui.messages.join(" | ")));
            std::abort();
        }
        const auto t2 = std::chrono::steady_clock::now();
        linesSeconds += std::chrono::duration<double>(t1 - t0).count();
        validateSeconds += std::chrono::duration<double>(t2 - t1).count();
        ++invoices;
    }
};

// The same rows through the Firebird API: a header and 100 lines with their final values, prepared
// statements, one transaction, commit.
struct RawInsert
{
    // The order of these fields matters: each initializer uses those above it, and status wraps
    // the st it is given.
    IMaster* master = fb_get_master_interface();
    IStatus* st = master->getStatus();
    // Turns any error reported by a Firebird call into a C++ exception, which is why no call below
    // tests a result.
    ThrowStatusWrapper status{st};
    IUtil* util = master->getUtilInterface();
    IAttachment* att = nullptr;
    IStatement* header = nullptr;
    IStatement* line = nullptr;
    IMessageMetadata* headerMeta = nullptr;
    IMessageMetadata* lineMeta = nullptr;
    // One message buffer per statement, reused for every row. Each invoice writes all the
    // parameters again, so no value is left over from the row before.
    std::vector<unsigned char> headerBuf, lineBuf;
    // Number of the next bare invoice, giving its key, its client and its articles. main moves it
    // past the invoices already in a kept database.
    int next = 0;
    double commitSeconds = 0; // of the last invoice

    explicit RawInsert(const QString& path)
    {
        IProvider* prov = master->getDispatcher();
        IXpbBuilder* dpb = util->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
        att = prov->attachDatabase(&status, path.toUtf8().constData(), dpb->getBufferLength(&status),
                                   dpb->getBuffer(&status));
        dpb->dispose();
        prov->release();
        // Only serves to prepare the two statements. They belong to the attachment and stay usable
        // in later transactions after this one is committed.
        ITransaction* tra = start();
        // Length 0 means the text ends at its null character, 3 is the SQL dialect and the last 0
        // asks for no metadata in advance.
        header = att->prepare(
            &status, tra, 0,
            "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
            "ID_MAGAZIN, ID_REGLEMENT, TOTAL_HT, TOTAL_TVA, TOTAL_TTC, TIMBRE, TOTAL_FACTURE, LOCKED, "
            "DESTOCKER, AJOUTER_CREANCE, F_POSE, REFACTION, CESSION, UTILISATEUR) "
            "VALUES (?, 1, ?, ?, ?, 1, 2, ?, ?, ?, ?, ?, 1, 1, 1, 0, 0, 0, 'BENCH')",
            3, 0);
        // Parameters are numbered by question mark, not by column: ID_ARTICLE is the fourth column
        // but parameter 2, because NATURE_SORTIE is a literal. Turning a literal into a question
        // mark shifts every later index in invoice().
        line = att->prepare(
            &status, tra, 0,
            "INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, ID_MAGAZIN, ID_CLIENT, "
            "DATE_PIECE, QUANTITE, P_U_A_REM, PRIX_UNITAIRE, HT_AVANT_REMISE, HT, TAUX_TVA, TVA, TTC, "
            "DESTOCKER, AJOUTER_CREANCE, UTILISATEUR) "
            "VALUES (?, ?, 1, ?, 1, ?, ?, ?, 150, 150, ?, ?, ?, ?, ?, 1, 1, 'BENCH')",
            3, 0);
        tra->commit(&status);
        headerMeta = header->getInputMetadata(&status);
        lineMeta = line->getInputMetadata(&status);
        // The length covers the values, their null flags and any padding, as Firebird lays them
        // out for this statement.
        headerBuf.assign(headerMeta->getMessageLength(&status), 0);
        lineBuf.assign(lineMeta->getMessageLength(&status), 0);
    }
    ~RawInsert()
    {
        // Metadata and statements go before the attachment they came from, and st goes last
        // because status still reports through it.
        headerMeta->release();
        lineMeta->release();
        header->free(&status);
        line->free(&status);
        att->detach(&status);
        st->dispose();
    }

    // Returns a new transaction that the caller must end; a commit also releases the interface. It
    // reads the latest committed rows, and with nowait a lock conflict with the program's own
    // connection fails at once instead of hanging the benchmark.
    ITransaction* start()
    {
        IXpbBuilder* tpb = util->getXpbBuilder(&status, IXpbBuilder::TPB, nullptr, 0);
        tpb->insertTag(&status, isc_tpb_read_committed);
        tpb->insertTag(&status, isc_tpb_rec_version);
        tpb->insertTag(&status, isc_tpb_nowait);
        ITransaction* tra =
            att->startTransaction(&status, tpb->getBufferLength(&status), tpb->getBuffer(&status));
        tpb->dispose();
        return tra;
    }

    // Integers go to SMALLINT/INTEGER/BIGINT as they are, amounts in cents to NUMERIC(18,2).
    void setInt(IMessageMetadata* m, std::vector<unsigned char>& buf, unsigned i, qint64 v)
    {
        unsigned char* p = &buf[m->getOffset(&status, i)];
        // Firebird sets the lowest bit of the type code when a value may be null. Clearing it lets
        // one case serve both forms: 496 and 497 are both SQL_LONG. The scale is not looked at
        // here, so a value for a scaled column must arrive already scaled, as setCents makes sure.
        switch (m->getType(&status, i) & ~1u) {
        case SQL_SHORT:
            *reinterpret_cast<short*>(p) = short(v);
            break;
        case SQL_LONG:
            *reinterpret_cast<ISC_LONG*>(p) = ISC_LONG(v);
            break;
        case SQL_INT64:
            *reinterpret_cast<ISC_INT64*>(p) = v;
            break;
        case SQL_DOUBLE:
            *reinterpret_cast<double*>(p) = double(v);
            break;
        default:
            // Stops on a type it does not know rather than leaving the old bytes in the message.
            std::abort();
        }
        *reinterpret_cast<short*>(&buf[m->getNullOffset(&status, i)]) = 0;
    }
    void setCents(IMessageMetadata* m, std::vector<unsigned char>& buf, unsigned i, qint64 cents)
    {
        // Stops if the column does not keep two decimals: 15000 means 150.00 only at scale -2, and
        // another scale would silently store another amount.
        if (m->getScale(&status, i) != -2)
            std::abort();
        setInt(m, buf, i, cents);
    }
    // The column must be a plain DATE, whose message slot is one ISC_DATE; the type is not tested.
    void setDate(IMessageMetadata* m, std::vector<unsigned char>& buf, unsigned i, const QDate& d)
    {
        *reinterpret_cast<ISC_DATE*>(&buf[m->getOffset(&status, i)]) =
            util->encodeDate(d.year(), d.month(), d.day());
        *reinterpret_cast<short*>(&buf[m->getNullOffset(&status, i)]) = 0;
    }
    // Writes the VARCHAR layout: a two-byte length, then the bytes with no ending null. The caller
    // must keep the text within the column's length.
    void setText(IMessageMetadata* m, std::vector<unsigned char>& buf, unsigned i, const QByteArray& t)
    {
        unsigned char* p = &buf[m->getOffset(&status, i)];
        *reinterpret_cast<unsigned short*>(p) = static_cast<unsigned short>(t.size());
        std::memcpy(p + sizeof(unsigned short), t.constData(), size_t(t.size()));
        *reinterpret_cast<short*>(&buf[m->getNullOffset(&status, i)]) = 0;
    }

    void invoice()
    {
        // Header keys from 2,000,000 up mark the bare inserts; main finds them by that bound on a
        // kept database.
        const int id = 2000000 + next;
        ITransaction* tra = start();
        qint64 ht = 0, vat = 0;
        for (int i = 0; i < kInvoiceLines; ++i) {
            const int article = 1 + (next * 131 + i * 37) % g_articles;
            const int quantity = 1 + i % 3;
            const qint64 lineHt = 15000 * quantity;
            const qint64 rate = article % 2 == 0 ? 19 : 9;
            // Rounds half a cent up. One unit at 19 %: (15000 * 19 + 50) / 100 = 2850 cents. With
            // a price of 150.00 and whole rates the division is exact, so the 50 matters only if
            // the price changes.
            const qint64 lineVat = (lineHt * rate + 50) / 100;
            ht += lineHt;
            vat += lineVat;
            // Widened before multiplying, because the product leaves 32 bits once the header key
            // reaches 2,147,484.
            setInt(lineMeta, lineBuf, 0, qint64(id) * 1000 + i);
            setInt(lineMeta, lineBuf, 1, id);
            setInt(lineMeta, lineBuf, 2, article);
            setInt(lineMeta, lineBuf, 3, 1 + next % 500);
            setDate(lineMeta, lineBuf, 4, kInvoiceDate);
            setInt(lineMeta, lineBuf, 5, quantity);
            setCents(lineMeta, lineBuf, 6, lineHt);
            setCents(lineMeta, lineBuf, 7, lineHt);
            // The rate is stored with two decimals like an amount: 19 becomes 1900, read as 19.00.
            setCents(lineMeta, lineBuf, 8, rate * 100);
            setCents(lineMeta, lineBuf, 9, lineVat);
            setCents(lineMeta, lineBuf, 10, lineHt + lineVat);
            line->execute(&status, tra, lineMeta, lineBuf.data(), nullptr, nullptr);
        }
        // The totals are known only after the loop, so the header is inserted after its lines.
        const qint64 ttc = ht + vat;
        // 1 % of the total, held between 5.00 and 2,500.00, the same figures fill puts in
        // PARAMETRES. The first invoice on 5,000 articles has 199 units: 29,850.00 plus 4,171.50
        // VAT makes 34,021.50, and the duty is 340.21, the half cent being cut off.
        const qint64 duty = std::max<qint64>(500, std::min<qint64>(250000, ttc / 100));
        setInt(headerMeta, headerBuf, 0, id);
        // Below every number the program draws ("-" sorts before the digits): the list, newest number
        // first, shows the saved invoice at its top, as a user's list shows the invoice just saved.
        setText(headerMeta, headerBuf, 1, QByteArray("-R") + QByteArray::number(next));
        setDate(headerMeta, headerBuf, 2, kInvoiceDate);
        setInt(headerMeta, headerBuf, 3, 1 + next % 500);
        setCents(headerMeta, headerBuf, 4, ht);
        setCents(headerMeta, headerBuf, 5, vat);
        setCents(headerMeta, headerBuf, 6, ttc);
        setCents(headerMeta, headerBuf, 7, duty);
        setCents(headerMeta, headerBuf, 8, ttc + duty);
        header->execute(&status, tra, headerMeta, headerBuf.data(), nullptr, nullptr);
        const auto t0 = std::chrono::steady_clock::now();
        tra->commit(&status);
        commitSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++next;
    }
};

// Both point at locals of main, set before the benchmarks run, since a registered benchmark
// function has no other way to reach them here.
SaveRig* g_rig = nullptr;
RawInsert* g_raw = nullptr;

template <typename F> double seconds(F&& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One round: a save and a bare insert one after the other, the order turned each round, so that both
// meet the same cache, the same flush delays and the same load; the ratio is taken per round.
struct Round
{
    // In seconds. The parts nest: bareCommit lies within bare, and typingGuard within both lines
    // and guard; guard also holds the checks made by "Valider".
    double save = 0, bare = 0, bareCommit = 0;
    double lines = 0, guard = 0, typingGuard = 0;
    std::map<QString, double> steps;
};
std::vector<Round> g_allRounds[std::size(write_modes::kModes)];
// Chooses the series that oneRound adds to and that median reads. Set it before using either, both
// when measuring and when printing.
std::vector<Round>* g_roundsOfMode = &g_allRounds[0];
std::vector<Round>& rounds()
{
    return *g_roundsOfMode;
}

void oneRound()
{
    Round r;
    // The rig's counters run on over all invoices, so the round keeps their starting values and
    // stores the differences.
    const double guardBefore = g_rig->timedGuard.seconds;
    const double linesBefore = g_rig->linesSeconds;
    const double typingBefore = g_rig->typingGuardSeconds;
    const auto save = [&] { r.save = seconds([] { g_rig->invoice(); }); };
    const auto bare = [&] { r.bare = seconds([] { g_raw->invoice(); }); };
    // The number of rounds already stored in this mode decides the order: even saves first, odd
    // inserts first. That is why the round is added only at the end.
    if (rounds().size() % 2 == 0) {
        save();
        bare();
    } else {
        bare();
        save();
    }
    r.bareCommit = g_raw->commitSeconds;
    r.lines = g_rig->linesSeconds - linesBefore;
    r.guard = g_rig->timedGuard.seconds - guardBefore;
    r.typingGuard = g_rig->typingGuardSeconds - typingBefore;
    // Read after the round's single save. Steps sharing a name are added together.
    for (const auto& step : g_rig->saver->stepTimes())
        r.steps[step.name] += step.seconds;
    rounds().push_back(std::move(r));
}

void BM_SaveAgainstBare(benchmark::State& state, std::size_t mode)
{
    // Switched before the unmeasured pair below, so that pair bears the cost of the change. Rounds
    // are only ever added to a mode's series, so repeating the benchmark would extend it.
    write_modes::use(g_rig->path, write_modes::kModes[mode]);
    g_roundsOfMode = &g_allRounds[mode];
    // One of each in the new mode first, kept out of the medians.
    g_rig->invoice();
    g_raw->invoice();
    for (auto _ : state)
        oneRound();
}

// Applies of to each round of the current mode. With 20 rounds it is the mean of the 10th and 11th
// sorted values. There must be at least one round; main skips empty series.
template <typename F> double median(F&& of)
{
    std::vector<double> v;
    for (const Round& r : rounds())
        v.push_back(of(r));
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Comes before SaveRig is built, because the sizes are read while the database is filled.
    if (tiny::takeFlag(argc, argv)) {
        g_documents = 200;
        g_articles = 50;
        g_iterations = 1;
    }
    QCoreApplication app(argc, argv);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        // Our own option is kept out of args, since the library would report it as unrecognized
        // and the program would stop. The 10 is the length of the prefix.
        if (std::strncmp(argv[i], "--save_db=", 10) == 0)
            g_keptDatabase = QFileInfo(QString::fromLocal8Bit(argv[i] + 10)).absoluteFilePath();
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    if (g_documents != 200000 && !g_keptDatabase.isEmpty()) {
        // A kept tiny database would be taken for a full one by the next run.
        std::fprintf(stderr, "--tiny and --save_db do not go together\n");
        return 1;
    }
    SaveRig rig;
    g_rig = &rig;
    // Needs the file SaveRig has prepared. Being declared after the rig, it is destroyed first and
    // so detaches while the rig is still there.
    RawInsert rawInsert(rig.path);
    g_raw = &rawInsert;
    // A kept database holds the bare inserts of the earlier runs (numbered "R..." before they were
    // numbered below the program's).
    db::executeSql(rig.dm.TR_VORTA, "UPDATE ENTETE_SORTIES SET NUM_PIECE = '-' || NUM_PIECE "
                                    "WHERE ID_ENT_SORT >= 2000000 AND NUM_PIECE STARTING WITH 'R'");
    // Commits the renumbering while keeping the transaction's context, so the datasets the rig has
    // opened are not closed by it.
    rig.dm.TR_VORTA.commitRetaining();
    // The first free number: with 2,000,041 as the highest key it gives 42, and with no bare
    // insert yet it gives 0.
    rawInsert.next = int(db::selectValue(rig.dm.TR_VORTA, "SELECT COALESCE(MAX(ID_ENT_SORT) - 1999999, 0) "
                                                          "FROM ENTETE_SORTIES WHERE ID_ENT_SORT >= 2000000")
                             .toLongLong());
    // The number of rounds is fixed rather than chosen by the library, and real time is used
    // because waiting for the disk costs no processor time.
    for (std::size_t mode = 0; mode < std::size(write_modes::kModes); ++mode)
        benchmark::RegisterBenchmark(
            (std::string("save invoice of 100 lines, then a bare insert of the same rows "
                         "(or the other way round), per round, ") +
             write_modes::kModes[mode].name)
                .c_str(),
            BM_SaveAgainstBare, mode)
            ->Iterations(g_iterations)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto ms = [](double s) { return s * 1000; };
    for (std::size_t mode = 0; mode < std::size(write_modes::kModes); ++mode) {
        g_roundsOfMode = &g_allRounds[mode];
        // A mode left out by the library's filter option has no rounds and would break the median.
        if (rounds().empty())
            continue;
        const double save = median([](const Round& r) { return r.save; });
        const double bare = median([](const Round& r) { return r.bare; });
        const double lines = median([](const Round& r) { return r.lines; });
        double fastest = rounds().front().bare, slowest = fastest;
        for (const Round& r : rounds()) {
            fastest = std::min(fastest, r.bare);
            slowest = std::max(slowest, r.bare);
        }
        std::printf("\nInvoice of %d lines on %d documents, %s, %zu rounds (save and bare insert "
                    "alternated), medians:\n",
                    kInvoiceLines, g_documents, write_modes::kModes[mode].name, rounds().size());
        // The two ratios can differ. With saves of 100, 200 and 300 ms against inserts of 20, 50
        // and 10, the medians give 200 / 20 = 10, while the rounds give 5, 4 and 30, whose median
        // is 5.
        std::printf("  save %.1f ms, bare insert %.1f ms (from %.1f to %.1f), ratio of the medians %.2f, "
                    "median of the rounds' ratios %.2f\n",
                    ms(save), ms(bare), ms(fastest), ms(slowest), save / bare,
                    median([](const Round& r) { return r.save / r.bare; }));
        std::printf("  of the bare insert: its commit %.1f ms\n",
                    ms(median([](const Round& r) { return r.bareCommit; })));
        // The "Valider" time is the difference of two medians, while its guard time is the median
        // of the differences taken round by round.
        std::printf("  of the save: lines posted through their rules %.1f ms (their stock guard %.1f ms), "
                    "\"Valider\" %.1f ms (its stock guard %.1f ms):\n",
                    ms(lines), ms(median([](const Round& r) { return r.typingGuard; })), ms(save - lines),
                    ms(median([](const Round& r) { return r.guard - r.typingGuard; })));
        // The names and their order come from the last save; a round without a given step counts
        // as 0 for it.
        for (const auto& step : rig.saver->stepTimes())
            std::printf("    %-26s %7.1f ms\n", qPrintable(step.name), ms(median([&](const Round& r) {
                            const auto it = r.steps.find(step.name);
                            return it == r.steps.end() ? 0.0 : it->second;
                        })));
    }
    return 0;
}
