// Several workstations saving sales documents, customer settlements, expenses, weighbridge tickets,
// production sheets and sales of one lot on one company served by a
// real Firebird server on the loopback interface, while a chaos loop kills one of them now and then with
// SIGKILL (often in the middle of a save) and starts it again. Afterwards the company must hold no doubled or
// unnumbered document, no half document, every document a workstation reported, free series locks, a stock
// the procedures and a plain aggregate agree on, and a database the engine itself finds sound.
//
// VORTA_SOAK_SECONDS (default 45) and VORTA_SOAK_WORKSTATIONS (default 8) make the run longer or wider.
#include "core/db/database.h"
#include "core/db/database_error.h"
#include "core/db/services.h"
#include "core/procedures/numbering.h"
#include "core/stock/stock_procedures.h"
#include "core/testing/db_fixture.h"
#include "core/testing/test_company.h"
#include "sales/tests/soak/soak_rig.h"
#include "treasury/treasury_balances.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QUuid>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>

using namespace vorta;

namespace {

using namespace vorta::soak;

int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

struct Journal
{
    struct Committed
    {
        int kind;
        QString number;
        QByteArray line; // as written, for the failure message
    };
    std::map<std::pair<int, qint64>, Committed> committed; // by kind and document id
    int refused = 0;
    std::map<int, int> refusedOf;     // by kind
    std::map<int, int> interruptedOf; // saves begun that never reported their end, by kind
    bool endsInSave = false;          // the last line is a save that never reported its end
};

Journal readJournal(const QString& path)
{
    Journal j;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return j;
    int begun = 0; // the kind of the save the last line began
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QList<QByteArray> w = raw.trimmed().split(' ');
        if (w.size() == 3 && w[0] == "B") {
            if (j.endsInSave)
                ++j.interruptedOf[begun];
            j.endsInSave = true;
            begun = w[1].toInt();
        } else if (w.size() == 4 && w[0] == "C") {
            j.committed[{w[1].toInt(), w[3].toLongLong()}] = {w[1].toInt(), QString::fromUtf8(w[2]), raw};
            j.endsInSave = false;
        } else if (w.size() == 2 && w[0] == "R") {
            ++j.refused;
            ++j.refusedOf[w[1].toInt()];
            j.endsInSave = false;
        }
    }
    if (j.endsInSave)
        ++j.interruptedOf[begun];
    return j;
}

struct Figures : Summary
{
    int kills = 0, killedMidSave = 0;
};

class SeveralWorkstations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = readServer();
        prepareCompany();
    }

    void prepareCompany()
    {
        journals.setAutoRemove(true);
        const Company c = soak::prepareCompany(server, workstations);
        company = c.company;
        list = c.list;
    }
    void TearDown() override { Company{company, list}.remove(); }

    std::unique_ptr<db::Database> connect(const QString& path) const { return soak::connect(server, path); }

    QString journalOf(int i) const { return journals.filePath(QStringLiteral("poste%1.journal").arg(i)); }

    std::unique_ptr<QProcess> start(int i, int seconds, unsigned seed)
    {
        auto p = std::make_unique<QProcess>();
        p->setProgram(qEnvironmentVariable("VORTA_SOAK_WORKSTATION"));
        p->setArguments(workstationArguments({company, list}, i, journalOf(i), seconds, 0, seed));
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start();
        EXPECT_TRUE(p->waitForStarted(10000)) << p->errorString().toStdString();
        return p;
    }

    // The run: every workstation started, one killed and started again every 0.3 to 2.5 s; with
    // `killServer`, the server itself is killed once halfway and started again two seconds later.
    Figures run(int seconds, const std::function<void()>& killServer = {},
                const std::function<void()>& restartServer = {})
    {
        Figures f;
        std::mt19937 random(20261216);
        std::vector<std::unique_ptr<QProcess>> stations(size_t(workstations + 1));
        unsigned seed = 1;
        for (int i = 1; i <= workstations; ++i)
            stations[size_t(i)] = start(i, seconds, seed++);
        QElapsedTimer clock;
        clock.start();
        const qint64 until = qint64(seconds) * 1000;
        bool serverKilled = false;
        while (clock.elapsed() < until - 3000) {
            QThread::msleep(300 + random() % 2200);
            if (killServer && !serverKilled && clock.elapsed() > until / 2) {
                killServer();
                QThread::msleep(2000);
                restartServer();
                serverKilled = true;
                continue;
            }
            const int i = 1 + int(random() % unsigned(workstations));
            QProcess& p = *stations[size_t(i)];
            if (p.state() != QProcess::Running)
                continue;
            ::kill(pid_t(p.processId()), SIGKILL);
            p.waitForFinished(10000);
            ++f.kills;
            if (readJournal(journalOf(i)).endsInSave)
                ++f.killedMidSave;
            const int left = int((until - clock.elapsed()) / 1000);
            if (left >= 2)
                stations[size_t(i)] = start(i, left, seed++);
        }
        for (int i = 1; i <= workstations; ++i) {
            QProcess& p = *stations[size_t(i)];
            // Each one stops by itself at the end of its time; a hung one is a failure, not a wait.
            if (p.state() != QProcess::NotRunning && !p.waitForFinished(120000)) {
                ADD_FAILURE() << "workstation " << i << " did not stop";
                p.kill();
                p.waitForFinished(10000);
            }
            f.add(p.readAllStandardOutput());
            const QByteArray errors = p.readAllStandardError();
            if (!errors.isEmpty())
                std::printf("%s: %s\n", qPrintable(userName(i)), errors.left(2000).constData());
        }
        return f;
    }

    void check(const Figures& f, int seconds);

    Server server;
    QString company, list;
    QTemporaryDir journals;
    int workstations = envInt("VORTA_SOAK_WORKSTATIONS", 8);
};

std::vector<QString> rows(db::Transaction& tr, const QString& sql)
{
    db::Query q(tr, sql);
    q.open();
    std::vector<QString> out;
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < q.columnCount(); ++c)
            cells << q.value(c).toString();
        out.push_back(cells.join(" | "));
    }
    return out;
}

// The rows one to a line, as a failure shows them.
std::string text(const std::vector<QString>& rows)
{
    QStringList lines(rows.begin(), rows.end());
    return lines.join('\n').toStdString();
}

} // namespace

TEST_F(SeveralWorkstations, KilledWorkstationsLeaveNothingLostNothingDoubled)
{
    const int seconds = envInt("VORTA_SOAK_SECONDS", 45);
    const Figures f = run(seconds);
    check(f, seconds);
}

// A server of its own, killed with SIGKILL halfway through the run and started again: the
// workstations say they lost the server, attach again and go on; the same checks hold.
class SeveralWorkstationsAndAKilledServer : public SeveralWorkstations
{
protected:
    void SetUp() override
    {
        folder = QStringLiteral("/tmp/vorta-fbserver-crash-%1")
                     .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        // The script draws a free port of its own, other than the shared server's.
        ASSERT_EQ(script("start"), 0);
        sharedServer = qgetenv("VORTA_FBSERVER_ENV");
        qputenv("VORTA_FBSERVER_ENV", (folder + "/server.env").toUtf8());
        server = readServer();
        prepareCompany();
    }
    void TearDown() override
    {
        SeveralWorkstations::TearDown();
        script("stop");
        qputenv("VORTA_FBSERVER_ENV", sharedServer);
    }
    int script(const QString& command, const std::map<QString, QString>& env = {})
    {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const auto& [k, v] : env)
            e.insert(k, v);
        p.setProcessEnvironment(e);
        p.start(qEnvironmentVariable("VORTA_SOURCE_DIR") + "/scripts/fbserver.sh", {command, folder});
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished(5000);
            return -1;
        }
        std::printf("%s", p.readAllStandardOutput().constData());
        std::printf("%s", p.readAllStandardError().constData());
        return p.exitCode();
    }
    QString folder;
    QByteArray sharedServer;
};

TEST_F(SeveralWorkstationsAndAKilledServer, NothingReportedIsLostAndTheWorkstationsGoOn)
{
    const int seconds = std::max(30, envInt("VORTA_SOAK_SECONDS", 45) / 2);
    const Figures f = run(
        seconds, [&] { ASSERT_EQ(script("crash"), 0); }, [&] { ASSERT_EQ(script("resume"), 0); });
    EXPECT_GT(f.lost, 0); // the workstations saw the server go
    check(f, seconds);
}

void SeveralWorkstations::check(const Figures& f, int seconds)
{
    int committed = 0, refused = 0;
    std::map<int, int> refusedOf, interruptedOf;
    for (int i = 1; i <= workstations; ++i) {
        const Journal j = readJournal(journalOf(i));
        committed += int(j.committed.size());
        refused += j.refused;
        for (const auto& [kind, n] : j.refusedOf)
            refusedOf[kind] += n;
        for (const auto& [kind, n] : j.interruptedOf)
            interruptedOf[kind] += n;
    }
    std::printf("%d workstations, %d s: %d documents reported committed, %d refused, %d saves tried again, "
                "%d lost connections, %d workstations killed (%d in the middle of a save), longest save "
                "%lld ms (of the runs that ended by themselves)\n",
                workstations, seconds, committed, refused, f.retried, f.lost, f.kills, f.killedMidSave,
                f.longestMs);
    EXPECT_GT(f.kills, 0);
    EXPECT_GT(refused, 0); // the guard was put to work

    auto d = connect(company);
    db::Transaction tr(*d);
    using Rows = std::vector<QString>;
    // One number per document and series (the company numbers per kind).
    EXPECT_EQ(rows(tr, "SELECT NATURE_SORTIE, NUM_PIECE, COUNT(*) FROM ENTETE_SORTIES "
                       "GROUP BY NATURE_SORTIE, NUM_PIECE HAVING COUNT(*) > 1"),
              Rows());
    EXPECT_EQ(rows(tr, "SELECT ID_ENT_SORT, NATURE_SORTIE, UTILISATEUR FROM ENTETE_SORTIES "
                       "WHERE NUM_PIECE = '00000' OR NUM_PIECE IS NULL"),
              Rows());
    // No half document: lines under every header, and totals that are the sums of those lines.
    EXPECT_EQ(rows(tr, "SELECT H.ID_ENT_SORT, H.NUM_PIECE FROM ENTETE_SORTIES H WHERE NOT EXISTS "
                       "(SELECT 1 FROM SORTIES S WHERE S.ID_ENTETE = H.ID_ENT_SORT)"),
              Rows());
    // (A production sheet's consumption, kind 4, carries no totals.)
    EXPECT_EQ(rows(tr, "SELECT H.ID_ENT_SORT, H.NUM_PIECE, H.TOTAL_HT, L.HT, H.TOTAL_TVA, L.TVA "
                       "FROM ENTETE_SORTIES H JOIN (SELECT ID_ENTETE, SUM(HT) AS HT, SUM(TVA) AS TVA "
                       "FROM SORTIES GROUP BY ID_ENTETE) L ON L.ID_ENTETE = H.ID_ENT_SORT "
                       "WHERE H.NATURE_SORTIE IN (1, 2, 3) AND (H.TOTAL_HT <> L.HT OR H.TOTAL_TVA <> L.TVA "
                       "OR H.TOTAL_TTC <> H.TOTAL_HT + H.TOTAL_TVA "
                       "OR H.TOTAL_FACTURE <> H.TOTAL_TTC + COALESCE(H.AUTRES_TAXES, 0) + "
                       "COALESCE(H.TIMBRE, 0) - COALESCE(H.REMISE, 0))"),
              Rows());
    EXPECT_EQ(rows(tr, "SELECT S.ID_SORTIE FROM SORTIES S WHERE NOT EXISTS "
                       "(SELECT 1 FROM ENTETE_SORTIES H WHERE H.ID_ENT_SORT = S.ID_ENTETE)"),
              Rows());

    // Customer settlements: one number per kind, none left unnumbered; each one of the settlement entry
    // stamped with its amount and the customer's balances before and after, each one a sales document
    // paid on the spot made under a document that is there.
    EXPECT_EQ(text(rows(tr, "SELECT TYPE_REGT, NUM_PIECE, COUNT(*) FROM REGL_TIERS "
                            "GROUP BY TYPE_REGT, NUM_PIECE HAVING COUNT(*) > 1")),
              "");
    EXPECT_EQ(text(rows(tr, "SELECT ID_REGL, TYPE_REGT, NUM_PIECE, CAST(MONTANT AS VARCHAR(24)), ID_CPTE, "
                            "ID_TIER, CAST(SOLDE_ANT AS VARCHAR(24)), CAST(SOLDE_FIN AS VARCHAR(24)), "
                            "DATETIME_PIECE FROM REGL_TIERS WHERE NUM_PIECE IS NULL OR NUM_PIECE = 0 "
                            "OR MONTANT IS NULL OR MONTANT = 0 OR ID_CPTE IS NULL OR ID_TIER IS NULL "
                            "OR (ID_ENTET_PIECE IS NULL AND (SOLDE_ANT IS NULL OR SOLDE_FIN IS NULL "
                            "OR DATETIME_PIECE IS NULL))")),
              "");
    EXPECT_EQ(
        text(rows(tr, "SELECT R.ID_REGL, R.NUM_PIECE, R.ID_ENTET_PIECE, CAST(R.MONTANT AS VARCHAR(24)) "
                      "FROM REGL_TIERS R WHERE R.TYPE_REGT = 1 AND R.ID_ENTET_PIECE IS NOT NULL AND "
                      "NOT EXISTS (SELECT 1 FROM ENTETE_SORTIES H WHERE H.ID_ENT_SORT = R.ID_ENTET_PIECE)")),
        "");
    // Expenses: one series, none left unnumbered, each paid its before-tax amount plus its VAT.
    EXPECT_EQ(text(rows(tr, "SELECT NUM_DEP, COUNT(*) FROM DEPENSES GROUP BY NUM_DEP HAVING COUNT(*) > 1")),
              "");
    EXPECT_EQ(text(rows(tr, "SELECT ID_DEP, NUM_DEP, CAST(MONTANT_HT AS VARCHAR(24)), "
                            "CAST(MONTANT_TVA AS VARCHAR(24)), CAST(MONTANT AS VARCHAR(24)) FROM DEPENSES "
                            "WHERE NUM_DEP IS NULL OR NUM_DEP = 0 OR ID_CPTE IS NULL OR MONTANT IS NULL "
                            "OR MONTANT <> COALESCE(MONTANT_HT, 0) + COALESCE(MONTANT_TVA, 0) "
                            "+ COALESCE(MONTANT_TIMBRE, 0) - COALESCE(REMISE, 0)")),
              "");

    // Weighbridge tickets: one series, none left unnumbered, each with its truck, customer, product
    // and a net weight that is its gross less its tare.
    EXPECT_EQ(
        text(rows(tr, "SELECT NUM_BUL, COUNT(*) FROM BULLETIN_PESEES GROUP BY NUM_BUL HAVING COUNT(*) > 1")),
        "");
    EXPECT_EQ(
        text(rows(tr, "SELECT ID_BUL, NUM_BUL, CAST(TARE AS VARCHAR(24)), CAST(BRUTE AS VARCHAR(24)), "
                      "CAST(NET AS VARCHAR(24)) FROM BULLETIN_PESEES WHERE NUM_BUL IS NULL "
                      "OR NUM_BUL = '00000' OR ID_CAMION IS NULL OR ID_CLIENT IS NULL OR ID_ARTICLE IS NULL "
                      "OR NET IS NULL OR NET <> BRUTE - TARE OR NET <= 0")),
        "");

    // Production sheets: one number per sheet, none unnumbered; a sheet with its product line has one
    // consumption (whose lines the check of the documents above finds under it) worth what the product
    // line cost, and no consumption or product line stands without its sheet. A sheet is numbered and
    // stored at "Ajouter": one without a product line is one a workstation was killed while typing.
    EXPECT_EQ(text(rows(tr, "SELECT NUM_FACT, COUNT(*) FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 3 "
                            "GROUP BY NUM_FACT HAVING COUNT(*) > 1")),
              "");
    EXPECT_EQ(text(rows(tr, "SELECT ID_ENT_ENT FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 3 "
                            "AND (NUM_FACT IS NULL OR NUM_FACT = '' OR NUM_FACT = '00000')")),
              "");
    EXPECT_EQ(text(rows(tr, "SELECT H.ID_ENT_ENT, H.NUM_FACT, COUNT(C.ID_ENT_SORT) FROM ENTETE_ENTREES H "
                            "LEFT JOIN ENTETE_SORTIES C ON C.ID_FP = H.ID_ENT_ENT AND C.NATURE_SORTIE = 4 "
                            "WHERE H.NATURE_ENTREE = 3 AND EXISTS (SELECT 1 FROM ENTREES E "
                            "WHERE E.ID_ENTETE = H.ID_ENT_ENT) GROUP BY H.ID_ENT_ENT, H.NUM_FACT "
                            "HAVING COUNT(C.ID_ENT_SORT) <> 1")),
              "");
    EXPECT_EQ(text(rows(tr, "SELECT E.ID_ENTETE, CAST(E.HT AS VARCHAR(24)), CAST(L.HT AS VARCHAR(24)) "
                            "FROM ENTREES E JOIN ENTETE_SORTIES C ON C.ID_FP = E.ID_ENTETE "
                            "AND C.NATURE_SORTIE = 4 JOIN (SELECT ID_ENTETE, SUM(HT) AS HT FROM SORTIES "
                            "GROUP BY ID_ENTETE) L ON L.ID_ENTETE = C.ID_ENT_SORT "
                            "WHERE E.NATURE_ENTREE = 3 AND E.HT <> L.HT")),
              "");
    EXPECT_EQ(text(rows(tr, "SELECT C.ID_ENT_SORT, C.ID_FP FROM ENTETE_SORTIES C WHERE C.NATURE_SORTIE = 4 "
                            "AND NOT EXISTS (SELECT 1 FROM ENTREES E WHERE E.ID_ENTETE = C.ID_FP "
                            "AND E.NATURE_ENTREE = 3)")),
              "");
    EXPECT_EQ(text(rows(tr, "SELECT E.ID_ENTREE FROM ENTREES E WHERE E.NATURE_ENTREE = 3 AND NOT EXISTS "
                            "(SELECT 1 FROM ENTETE_ENTREES H WHERE H.ID_ENT_ENT = E.ID_ENTETE)")),
              "");
    const int emptySheets =
        db::selectValue(tr, "SELECT COUNT(*) FROM ENTETE_ENTREES H WHERE NATURE_ENTREE = 3 "
                            "AND NOT EXISTS (SELECT 1 FROM ENTREES E WHERE "
                            "E.ID_ENTETE = H.ID_ENT_ENT)")
            .toInt();
    std::printf("production sheets: %d left empty by a workstation killed while typing one (%d such saves "
                "cut short)\n",
                emptySheets, interruptedOf[kProductionKind]);
    EXPECT_LE(emptySheets, interruptedOf[kProductionKind]);

    // The lot: its own count is its opening less the lines drawn on it, never below zero.
    const QVariantMap lot{{"A", kLotArticle}, {"M", kLotDepot}, {"L", QString::fromLatin1(kLot)}};
    const double lotLeft = db::selectValue(tr,
                                           "SELECT SUM(QTE_INI) + SUM(QTE_ENT) - SUM(QTE_SRT) FROM "
                                           "VIEW_MOUVEMENTS WHERE ID_ARTICLE = :A AND ID_MAGAZIN = :M "
                                           "AND REF_ENTREE = :L",
                                           lot)
                               .toDouble();
    const double lotSold = db::selectValue(tr,
                                           "SELECT COALESCE(SUM(S.QUANTITE), 0) FROM SORTIES S JOIN "
                                           "ENTETE_SORTIES H ON H.ID_ENT_SORT = S.ID_ENTETE WHERE "
                                           "S.DESTOCKER = 1 AND S.ID_ARTICLE = :A AND S.ID_MAGAZIN = :M "
                                           "AND S.REF_ENTREE = :L",
                                           lot)
                               .toDouble();
    std::printf("lot %s: %g of %d bags sold, %g left, %d lot sales refused\n", kLot, lotSold, kLotBags,
                lotLeft, refusedOf[kLotSaleKind]);
    EXPECT_DOUBLE_EQ(lotLeft, kLotBags - lotSold);
    EXPECT_GE(lotLeft, 0);

    // Every document a workstation reported committed is there, with the number it reported.
    struct Family
    {
        const char* table;
        const char* count;
        const char* find; // kind and number of the document of key :ID
    };
    const auto familyOf = [](int kind) -> Family {
        if (kind == kSettlementKind)
            return {"REGL_TIERS", "SELECT COUNT(*) FROM REGL_TIERS",
                    "SELECT 101, NUM_PIECE FROM REGL_TIERS WHERE ID_REGL = :ID"};
        if (kind == kExpenseKind)
            return {"DEPENSES", "SELECT COUNT(*) FROM DEPENSES",
                    "SELECT 102, NUM_DEP FROM DEPENSES WHERE ID_DEP = :ID"};
        if (kind == kTicketKind)
            return {"BULLETIN_PESEES", "SELECT COUNT(*) FROM BULLETIN_PESEES",
                    "SELECT 103, NUM_BUL FROM BULLETIN_PESEES WHERE ID_BUL = :ID"};
        // Complete sheets only: an empty one is counted above.
        if (kind == kProductionKind)
            return {"ENTETE_ENTREES",
                    "SELECT COUNT(*) FROM ENTETE_ENTREES H WHERE NATURE_ENTREE = 3 AND "
                    "EXISTS (SELECT 1 FROM ENTREES E WHERE E.ID_ENTETE = H.ID_ENT_ENT)",
                    "SELECT 104, NUM_FACT FROM ENTETE_ENTREES WHERE ID_ENT_ENT = :ID AND NATURE_ENTREE = 3"};
        // A lot sale is an invoice, counted with the sales documents.
        if (kind == kLotSaleKind)
            return {
                "ENTETE_SORTIES", "",
                "SELECT 105, NUM_PIECE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = :ID AND NATURE_SORTIE = 1"};
        // The sales documents, not the production sheets' consumptions (kind 4).
        return {"ENTETE_SORTIES", "SELECT COUNT(*) FROM ENTETE_SORTIES WHERE NATURE_SORTIE IN (1, 2, 3)",
                "SELECT NATURE_SORTIE, NUM_PIECE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = :ID"};
    };
    std::map<QString, int> reported; // by table
    for (int i = 1; i <= workstations; ++i) {
        for (const auto& [key, doc] : readJournal(journalOf(i)).committed) {
            const Family family = familyOf(doc.kind);
            ++reported[family.table];
            db::Query q(tr, family.find);
            q.bind("ID", key.second);
            q.open();
            if (!q.next()) {
                ADD_FAILURE() << userName(i).toStdString() << " reported " << doc.line.toStdString();
                continue;
            }
            EXPECT_EQ(q.value(0).toInt(), doc.kind) << doc.line.toStdString();
            EXPECT_EQ(q.value(1).toString(), doc.number) << doc.line.toStdString();
        }
    }
    // A workstation killed between its commit and its journal line leaves a document nobody reported
    // (whole, as the checks above show); there can be no more of them than saves cut short. A sales
    // document paid on the spot may bring a settlement of its own: the settlements are counted only
    // from below.
    int unreported = 0;
    for (const int kind : {1, kSettlementKind, kExpenseKind, kTicketKind, kProductionKind}) {
        const Family family = familyOf(kind);
        const int stored = db::selectValue(tr, family.count).toInt();
        std::printf("%s: %d stored, %d reported committed\n", family.table, stored, reported[family.table]);
        EXPECT_GE(stored, reported[family.table]) << family.table;
        if (kind != kSettlementKind)
            unreported += stored - reported[family.table];
    }
    EXPECT_GT(reported["REGL_TIERS"], 0);
    EXPECT_GT(reported["DEPENSES"], 0);
    EXPECT_GT(reported["BULLETIN_PESEES"], 0);
    EXPECT_GT(reported["ENTETE_ENTREES"], 0);
    EXPECT_GT(lotSold, 0);
    EXPECT_LE(unreported, f.killedMidSave);

    // Each treasury account's balance is its opening plus the plain sums of the rows stored on it.
    for (const treasury::AccountBalance& b : treasury::treasuryBalances(tr)) {
        const Money byHand =
            b.opening + moneyFromVariant(db::selectValue(
                            tr,
                            "SELECT (SELECT COALESCE(SUM(MONTANT), 0) FROM REGL_TIERS WHERE ID_CPTE = :C "
                            "AND TYPE_REGT = 1 AND ETAT IS DISTINCT FROM 'Annulé') "
                            "- (SELECT COALESCE(SUM(MONTANT), 0) FROM REGL_TIERS WHERE ID_CPTE = :C "
                            "AND TYPE_REGT = 0 AND ETAT IS DISTINCT FROM 'Annulé') "
                            "+ (SELECT COALESCE(SUM(MONTANT), 0) FROM RECETTES WHERE ID_CPTE = :C "
                            "AND ETAT IS DISTINCT FROM 'Annulé') "
                            "- (SELECT COALESCE(SUM(MONTANT), 0) FROM DEPENSES WHERE ID_CPTE = :C "
                            "AND ETAT IS DISTINCT FROM 'Annulé') FROM RDB$DATABASE",
                            {{"C", b.account}}));
        EXPECT_DOUBLE_EQ(b.balance.value_or(Money()).toDouble(), byHand.toDouble()) << b.name.toStdString();
    }

    // Every series lock is free: another workstation takes them all at once without waiting.
    {
        db::Transaction probe(*d);
        EXPECT_NO_THROW(rows(probe, "SELECT SERIE, CLE1, CLE2 FROM VERROU_SERIES WITH LOCK"));
        probe.rollback();
    }

    // The stock the procedures compute is the plain sum of the opening stock, the entries and the exits.
    const QDate end(2026, 12, 31);
    for (const QString& key :
         rows(tr, "SELECT A.ID_ART || ' ' || M.ID_MAG FROM ARTICLES A CROSS JOIN MAGAZINS M "
                  "WHERE A.GESTION_STOCK = 1")) {
        const int article = key.section(' ', 0, 0).toInt(), depot = key.section(' ', 1, 1).toInt();
        const double byHand =
            db::selectValue(
                tr,
                "SELECT (SELECT COALESCE(SUM(QUANTITE), 0) FROM INVENTAIRE WHERE ID_ARTICLE = :A "
                "AND ID_MAGAZIN = :M AND DATE_INVENTAIRE <= :D) "
                "+ (SELECT COALESCE(SUM(QUANTITE), 0) FROM ENTREES WHERE STOCKER = 1 AND ID_ARTICLE = :A "
                "AND ID_MAGAZIN = :M AND DATE_ENTREE <= :D) "
                "- (SELECT COALESCE(SUM(S.QUANTITE), 0) FROM SORTIES S JOIN ENTETE_SORTIES H ON "
                "H.ID_ENT_SORT = S.ID_ENTETE WHERE S.DESTOCKER = 1 AND S.NATURE_SORTIE NOT IN (5, 7) "
                "AND S.ID_ARTICLE = :A AND S.ID_MAGAZIN = :M AND S.DATE_PIECE <= :D) FROM RDB$DATABASE",
                {{"A", article}, {"M", depot}, {"D", end}})
                .toDouble();
        EXPECT_DOUBLE_EQ(stock::stockAt(tr, article, depot, end), byHand) << key.toStdString();
        EXPECT_GE(byHand, 0) << key.toStdString();
    }
    tr.rollback();
    d->disconnect();

    // The engine's own validation of pages, records and indices.
    db::Services services(server.address(), server.user, server.password);
    const QStringList report = services.validate(company);
    QStringList errors, warnings;
    for (const QString& line : report)
        (line.contains(QLatin1String("warning"), Qt::CaseInsensitive) ? warnings : errors) << line;
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // A server killed in the middle of its writes may leave pages it had taken and not yet linked:
    // space lost until the next backup and restore, no record touched. Told, not failed on.
    if (f.lost > 0) {
        if (!warnings.isEmpty())
            std::printf("validation after the server was killed: %s\n",
                        qPrintable(warnings.join(QLatin1String(" | "))));
    } else {
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }
}
