// Lot sales. (1) Opening the lot picker of a depot holding 20,000 lots of 2,000 articles, moved by
// 1,000,000 exit lines in 200,000 documents, against a hand-written query of the same
// rows (the lots' stock grouped from the movements of the depot up to the date) fetched whole through
// the same connection; (2) saving a lot sale of 100 lines the way the entry screen does (each line
// posted through the sales line rules, then "Valider" with the lot guard asking every line's lot again,
// totals, numbering, balances, commit) against bare inserts of the same header and lines in one
// transaction (the lines as the rules stored them in a first sale, by the lines' own insert
// statement, on other lots). The sale's customer holds the whole year's 200,000 documents, as a
// counter customer may (--customers=N spreads them over N customers). Each round runs both sides of a
// measure, the order turned every round; prints the medians, their ratio and where the sale's time goes (its
// lines, then each step of the save). The sale is measured with the company file's forced writes on (as the
// program keeps them), then off (the program's own cost).
// --tiny: 200 lots, one round.
#include "bench/stock_fixture.h"
#include "bench/tiny.h"
#include "bench/write_modes.h"
#include "core/common/clock.h"
#include "core/dataset/dataset.h"
#include "core/dm/tdm.h"
#include "core/rules/stock_module_guard.h"
#include "core/testing/db_fixture.h"
#include "core/testing/scripted_interaction.h"
#include "sales/lots/lot_stock.h"
#include "sales/rules/sales_rules.h"
#include "sales/save_sales_document.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

using namespace vorta;

namespace {

int g_lots = 20000;
int g_rounds = 7;
constexpr int kLotsPerArticle = 10;
constexpr int kExitsPerLot = 50;
constexpr int kLinesPerHeader = 5;
constexpr int kSaleLines = 100;
// The exits' documents go to one customer, the sale's, or are spread over a customer base
// (--customers=N). The save's balance of the customer reads its running rows, a row or a few per
// day, whatever it holds.
int g_customers = 1;
const QDate kDate(2026, 12, 31);

void raw(db::Transaction& tr, const QString& sql)
{
    db::Query q(tr, sql);
    q.executeRaw();
}

// Articles, one opening-stock line of 1,000 per lot, and the exits of each lot spread over the year.
void fill(db::Database& database)
{
    db::Transaction tr(database);
    raw(tr, stock_fixture::fillTriggers("INACTIVE"));
    tr.commit();
    const int articles = g_lots / kLotsPerArticle;
    raw(tr,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
            "INSERT INTO PARAMETRES (ID_PARAM, EXERCICE, EXER_DU, EXER_AU, TAUX_TIMBRE, VAL_MIN_TIMBRE, "
            "VAL_MAX_TIMBRE, ARRONDI_TIMBRE, NEW_SQL, TRANSPORT, PROD_STRICT, USE_PALETTE, ORDER_ASC, "
            "ID_DEFALUT_DEPOT, ID_DEF_M_REGL) VALUES (1, 2026, '2026-01-01', '2026-12-31', 1, 5, 2500, 0, "
            "3, 0, 1, 0, 0, 1, 1); "
            "INSERT INTO REGLEMENTS (ID_REGLEMENT, LIBELLE, TIMBRE) VALUES (1, 'A terme', 0); "
            "INSERT INTO MAGAZINS (ID_MAG, MAGAZIN) VALUES (1, 'DEPOT 1'); "
            "WHILE (I <= %3) DO BEGIN "
            "  INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT) VALUES (:I, 'C' || LPAD(:I, 4, "
            "'0'), "
            "  'Client ' || :I, 1); I = I + 1; END "
            "I = 1; "
            "WHILE (I <= %1) DO BEGIN "
            "  INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, MATIERE, GESTION_STOCK, TAUX_TVA, "
            "  CONDITIONNEMENT) VALUES (:I, 'R' || :I, 'Article ' || :I, 4, 1, 9, 0); I = I + 1; END "
            "I = 1; "
            "WHILE (I <= %2) DO BEGIN "
            "  INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, "
            "  COUT, VALEUR, REF_ENTREE) VALUES (:I, DATE '2026-01-01', MOD(:I - 1, %1) + 1, 1, 1000, "
            "  100, 100000, 'L' || :I); I = I + 1; END "
            "END")
            .arg(articles)
            .arg(g_lots)
            .arg(g_customers));
    const int headers = g_lots * kExitsPerLot / kLinesPerHeader;
    raw(tr,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE H INTEGER = 1; DECLARE K INTEGER; DECLARE L INTEGER; "
            "DECLARE D DATE; BEGIN "
            "WHILE (H <= %1) DO BEGIN "
            "  D = DATEADD(MOD(H * 11, 360) DAY TO DATE '2026-01-01'); "
            "  INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
            "  DENOMINATION, ID_MAGAZIN, ID_REGLEMENT, F_POSE, REFACTION, CESSION, DESTOCKER, "
            "  AJOUTER_CREANCE, LOCKED) VALUES (:H, 2, LPAD(:H, 7, '0'), :D, MOD(:H, %5) + 1, 'Client', 1, "
            "1, "
            "  0, 0, 0, "
            "  1, 1, 1); "
            "  K = 0; "
            "  WHILE (K < %2) DO BEGIN "
            "    L = MOD(H * %2 + K, %3) + 1; "
            "    INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, ID_ARTICLE, "
            "    ID_MAGAZIN, ID_CLIENT, QUANTITE, CR_U, PRIX_UNITAIRE, HT, TAUX_TVA, TVA, TTC, DESTOCKER, "
            "    AJOUTER_CREANCE, CESSION, REF_ENTREE) VALUES (:H * 10 + :K, :H, 2, :D, "
            "    MOD(:L - 1, %4) + 1, 1, MOD(:H, %5) + 1, 1, 100, 150, 150, 9, 13.5, 163.5, 1, 1, 0, 'L' || "
            ":L); "
            "    K = K + 1; END "
            "  H = H + 1; END "
            "END")
            .arg(headers)
            .arg(kLinesPerHeader)
            .arg(g_lots)
            .arg(articles)
            .arg(g_customers));
    raw(tr, "ALTER SEQUENCE ENTETE_SORTIES_ID_ENT_SORT_GEN RESTART WITH 100000000");
    raw(tr, "ALTER SEQUENCE SORTIES_ID_SORTIE_GEN RESTART WITH 1000000000");
    tr.commit();
    raw(tr,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I VARCHAR(63); BEGIN "
            "FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :I "
            "DO EXECUTE STATEMENT 'SET STATISTICS INDEX \"' || I || '\"'; END"));
    tr.commit();
    stock_fixture::afterFill(tr);
}

double seconds(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs `ours` and `baseline` `g_rounds` times, the order turned every round, and prints both medians.
void compare(const char* what, const std::function<void()>& ours, const std::function<void()>& baseline)
{
    std::vector<double> a, b;
    for (int r = 0; r < g_rounds; ++r) {
        if (r % 2 == 0) {
            a.push_back(seconds(ours));
            b.push_back(seconds(baseline));
        } else {
            b.push_back(seconds(baseline));
            a.push_back(seconds(ours));
        }
    }
    const double ma = median(a), mb = median(b);
    std::printf("%-40s program %9.1f ms   baseline %9.1f ms   ratio %.2f\n", what, ma * 1000, mb * 1000,
                mb > 0 ? ma / mb : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (tiny::takeFlag(argc, argv)) {
        g_lots = 200;
        g_rounds = 1;
    }
    for (int i = 1; i < argc; ++i)
        if (qstrncmp(argv[i], "--lots=", 7) == 0)
            g_lots = std::max(kLotsPerArticle, atoi(argv[i] + 7));
        else if (qstrncmp(argv[i], "--customers=", 12) == 0)
            g_customers = std::max(1, atoi(argv[i] + 12));
    QCoreApplication app(argc, argv);

    TDM dm;
    const QString path = test::freshCompanyCopy(QStringLiteral("lot_bench"));
    dm.DataModuleCreate({"SYSDBA", {}});
    dm.VORTA.setDatabaseName(path);
    dm.GEST_DOS.setDatabaseName(test::freshListCopy(QStringLiteral("lot_bench_list")));
    dm.VORTA.connect();
    dm.GEST_DOS.connect();
    const double filled = seconds([&] { fill(dm.VORTA); });
    std::printf("Filled %d lots and %d exit lines in %.1f s\n", g_lots, g_lots * kExitsPerLot, filled);
    db::executeSql(dm.T_GEST_DOS, "INSERT INTO LISTE_DOS (ID_DOS, CODE_DOS, DENOMINATION, NUM_FACT_MAGAZIN) "
                                  "VALUES (1, 'B01', 'Banc d''essai', 0)");
    dm.T_GEST_DOS.commit();

    // (1) The picker's rows against the hand-written query.
    data::Dataset& list = sales::lots::lotList(dm);
    int listed = 0, counted = 0;
    compare(
        "lot picker",
        [&] {
            sales::lots::openLotList(list, 1, kDate, 0);
            list.fetchAll();
            listed = list.recordCount();
            list.close();
        },
        [&] {
            db::Query q(dm.TR_VORTA, "SELECT M.ID_ARTICLE, M.REF_ENTREE, A.REF, A.DESIGNATION, "
                                     "SUM(M.QTE_INI) + SUM(M.QTE_ENT) - SUM(M.QTE_SRT) "
                                     "FROM VIEW_MOUVEMENTS M JOIN ARTICLES A ON A.ID_ART = M.ID_ARTICLE "
                                     "WHERE M.ID_MAGAZIN = :M AND M.DATE_OPER <= :D GROUP BY 1, 2, 3, 4");
            q.bind("M", 1);
            q.bind("D", kDate);
            q.open();
            counted = 0;
            while (q.next())
                ++counted;
        });
    if (listed != counted) {
        std::fprintf(stderr, "the picker lists %d lots, the query %d\n", listed, counted);
        return 1;
    }

    // (2) A lot sale of 100 lines against bare inserts.
    SystemClock clock;
    ScriptedInteraction ui;
    sales::lots::LotStockGuard guard(dm.TR_VORTA);
    rules::SalesRulesDeps deps;
    deps.clock = &clock;
    deps.userName = [] { return QStringLiteral("BENCH"); };
    deps.stockGuard = &guard;
    deps.ui = &ui;
    rules::installSalesLineRules(dm, deps);
    rules::installSalesHeaderRules(dm, deps);
    dm.PARAMETRES().open();
    dm.MAGAZINS().open();
    dm.ds("REGLEMENTS").open();
    dm.setCurrentUserId(1);
    dm.DOSSIERS().open();
    data::Dataset& h = dm.ENTET_SORTIES();
    h.setSqlLine(5, "and ID_ENT_SORT is not null");
    h.setParam("NATURE_SORTIE", 1);
    h.setParam("D1", QDate(2026, 1, 1));
    h.setParam("D2", QDate(2026, 12, 31));
    h.open();
    sales::SaveSalesDocument saver(dm, ui, clock, sales::SalesLogin{"BENCH", 1, false}, &guard);
    int sale = 0, bare = 0;
    const int articles = g_lots / kLotsPerArticle;
    auto lotOf = [&](int n, int i) { return 1 + (n * 131 + i * 37) % g_lots; };
    bool refused = false;
    // Where the sale's time goes: its lines posted through the line rules, then each step of the save.
    std::vector<double> linesTimes;
    std::map<QString, std::vector<double>> stepTimes;
    QVariant lastSale;
    const auto programSale = [&] {
        data::Dataset& s = dm.SORTIES();
        h.append();
        h.field("NATURE_SORTIE").setValue(1);
        h.field("DATE_PIECE").setValue(kDate);
        h.field("ID_CLIENT").setValue(1);
        h.field("ID_MAGAZIN").setValue(1);
        h.field("ID_REGLEMENT").setValue(1);
        h.post();
        h.edit();
        s.close();
        s.setParam("ID", h.field("ID_ENT_SORT").value());
        s.open();
        const auto typing = std::chrono::steady_clock::now();
        for (int i = 0; i < kSaleLines; ++i) {
            const int lot = lotOf(sale, i);
            s.append();
            s.field("ID_ARTICLE").setValue((lot - 1) % articles + 1);
            s.field("REF_ENTREE").setValue(QStringLiteral("L%1").arg(lot));
            s.field("TAUX_TVA").set(Money::fromInt(9));
            s.field("QUANTITE").setValue(1.0);
            s.field("P_U_A_REM").set(Money::fromInt(150));
            s.post();
        }
        // The screen comes back to its events between the lines and "Valider": the footer beside
        // the lines is summed then.
        QCoreApplication::processEvents();
        linesTimes.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - typing).count());
        lastSale = h.field("ID_ENT_SORT").value();
        refused = refused || !saver.save(1, true);
        for (const auto& step : saver.stepTimes())
            stepTimes[step.name].push_back(step.seconds);
        ++sale;
    };
    // One sale before the measure: its lines, as the rules stored them (designation, unit, accounts,
    // amounts...), are what the bare inserts store again, through the lines' own insert statement.
    programSale();
    linesTimes.clear();
    stepTimes.clear();
    const QString lineInsert = dm.SORTIES().insertSql();
    std::vector<QVariantMap> storedLines;
    {
        db::Query q(dm.TR_VORTA, "SELECT * FROM SORTIES WHERE ID_ENTETE = :H ORDER BY ID_SORTIE");
        q.bind("H", lastSale);
        q.open();
        while (q.next()) {
            QVariantMap row;
            for (int c = 0; c < q.columnCount(); ++c)
                row.insert(q.columns()[size_t(c)].name, q.value(c));
            storedLines.push_back(row);
        }
    }
    const auto bareSale = [&] {
        db::Transaction tr(dm.VORTA);
        const int id = 200000000 + bare;
        db::executeSql(tr,
                       "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, "
                       "ID_CLIENT, DENOMINATION, ID_MAGAZIN, ID_REGLEMENT, DESTOCKER, AJOUTER_CREANCE, "
                       "LOCKED) VALUES (:ID, 1, :N, :D, 1, 'Client', 1, 1, 1, 1, 1)",
                       {{"ID", id}, {"N", QStringLiteral("B%1").arg(bare)}, {"D", kDate}});
        for (int i = 0; i < kSaleLines && i < int(storedLines.size()); ++i) {
            const int lot = lotOf(bare + 1000, i);
            QVariantMap row = storedLines[size_t(i)];
            row.insert("ID_SORTIE", 1500000000 + bare * 100 + i);
            row.insert("ID_ENTETE", id);
            row.insert("ID_ARTICLE", (lot - 1) % articles + 1);
            row.insert("REF_ENTREE", QStringLiteral("L%1").arg(lot));
            db::executeSql(tr, lineInsert, row);
        }
        tr.commit();
        ++bare;
    };
    // Both sides under each write mode of the company file, the program's (forced writes) first.
    for (const write_modes::Mode& mode : write_modes::kModes) {
        write_modes::use(path, mode);
        linesTimes.clear();
        stepTimes.clear();
        std::printf("lot sale of 100 lines, %s:\n", mode.name);
        compare("  the sale against bare inserts", programSale, bareSale);
        if (refused)
            break;
        std::printf("  its lines posted %.1f ms, then \"Valider\":\n", median(linesTimes) * 1000);
        for (const auto& step : saver.stepTimes())
            std::printf("    %-26s %7.1f ms\n", qPrintable(step.name), median(stepTimes[step.name]) * 1000);
    }
    if (refused) {
        std::fprintf(stderr, "a lot sale was refused: %s\n", qPrintable(ui.messages.join(" | ")));
        return 1;
    }
    return 0;
}
