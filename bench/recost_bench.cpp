// "Recalculer PAMP" after one purchase line on a company database holding 1,000,000 exit lines
// (5,000 articles, 5 depots), for an article with 2,000 later exits in the purchase's depot (sales
// invoices, delivery notes and production consumptions): the program's re-costing against one
// hand-written set-based update of the same rows (their unit cost and cost, then their documents'
// cost totals), in the same run. Each run is rolled back, so every run re-costs the same rows. Prints
// both times and their ratio; exits with 1 when the two leave different costs.
//
// --tiny: 2,000 filler lines and 200 exits of the article, one run of each.
#include "bench/tiny.h"
#include "core/db/database.h"
#include "core/testing/db_fixture.h"
#include "purchases/recost.h"

#include <QCoreApplication>
#include <QDate>
#include <chrono>
#include <cstdio>

using namespace vorta;

namespace {

// Above the filler articles' ids (1 to 5000), so no filler exit touches this article.
constexpr int kHot = 9000001; // the re-costed article
// Must stay equal to the purchase date written as a literal in fill; the later exits there start
// on 2 March.
const QDate kPurchaseDate(2026, 3, 1);

void raw(db::Transaction& tr, const QString& sql)
{
    db::Query q(tr, sql);
    q.executeRaw();
}

void fill(db::Transaction& tr, int fillerHeaders, int hotHeaders)
{
    // Switches off the triggers whose names start with AUD_, so the mass inserts do not fire them.
    // They are not switched on again, so both measured ways run without them.
    raw(tr, QStringLiteral("EXECUTE BLOCK AS DECLARE T VARCHAR(63); BEGIN "
                           "FOR SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME "
                           "STARTING WITH 'AUD_' INTO :T "
                           "DO EXECUTE STATEMENT 'ALTER TRIGGER \"' || T || '\" INACTIVE'; END"));
    // The trigger changes take effect at commit, so this has to come before the inserts.
    tr.commit();
    // The article starts with 100,000 units at 100 in depot 1, and the purchase below brings
    // 100,000 at 300. The quantity-weighted mean of the two is 200, while the exits are written at
    // 100, so a re-costing has something to change.
    raw(tr, QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                "  WHILE (I <= 5) DO BEGIN INSERT INTO MAGAZINS (ID_MAG, MAGAZIN) VALUES (:I, 'DEPOT ' || "
                ":I); I = I + 1; END "
                "  I = 1; "
                "  WHILE (I <= 5000) DO BEGIN "
                "    INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, MATIERE, GESTION_STOCK, TAUX_TVA) "
                "    VALUES (:I, 'R' || :I, 'Article ' || :I, 3, 1, 19); I = I + 1; END "
                "  INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, MATIERE, GESTION_STOCK, TAUX_TVA) "
                "  VALUES (%1, 'HOT', 'Article suivi', 3, 1, 19); "
                "  INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, "
                "COUT, VALEUR) "
                "  VALUES (1, DATE '2026-01-01', %1, 1, 100000, 100, 10000000); "
                "END")
                .arg(kHot));
    // Filler exits of every kind over the other articles.
    raw(tr, QStringLiteral("EXECUTE BLOCK AS DECLARE H INTEGER = 1; DECLARE K INTEGER; DECLARE NAT SMALLINT; "
                           "DECLARE D DATE; "
                           "DECLARE MAG INTEGER; BEGIN "
                           "  WHILE (H <= %1) DO BEGIN "
                           "    NAT = 1 + MOD(H, 4); D = DATEADD(MOD(H * 11, 360) DAY TO DATE '2026-01-01'); "
                           "MAG = MOD(H, 5) + 1; "
                           "    INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, "
                           "DATE_PIECE, DENOMINATION, ID_MAGAZIN, "
                           "                                CESSION, DESTOCKER) VALUES (:H, :NAT, :H, :D, "
                           "'Client', :MAG, 0, 1); "
                           "    K = 0; "
                           "    WHILE (K < 10) DO BEGIN "
                           "      INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, "
                           "ID_ARTICLE, ID_MAGAZIN, QUANTITE, "
                           "                           CR_U, CONSOMATION, PRIX_UNITAIRE, DESTOCKER, CESSION) "
                           "      VALUES (:H * 10 + :K, :H, :NAT, :D, MOD(:H * 53 + :K * 701, 5000) + 1, "
                           ":MAG, 1, 100, 100, 150, 1, 0); "
                           "      K = K + 1; END "
                           "    H = H + 1; END "
                           "END")
                .arg(fillerHeaders));
    // The article's later exits in depot 1, ten per document, after the purchase.
    raw(tr,
        QStringLiteral("EXECUTE BLOCK AS DECLARE H INTEGER = 1; DECLARE K INTEGER; DECLARE NAT SMALLINT; "
                       "DECLARE D DATE; "
                       "DECLARE ID INTEGER; BEGIN "
                       "  WHILE (H <= %1) DO BEGIN "
                       "    ID = 8000000 + H; NAT = CASE MOD(H, 3) WHEN 0 THEN 4 WHEN 1 THEN 1 ELSE 2 END; "
                       "    D = DATEADD(MOD(H, 200) DAY TO DATE '2026-03-02'); "
                       "    INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, "
                       "DENOMINATION, ID_MAGAZIN, "
                       "                                CESSION, DESTOCKER) VALUES (:ID, :NAT, :ID, :D, "
                       "'Client', 1, 0, 1); "
                       "    K = 0; "
                       "    WHILE (K < 10) DO BEGIN "
                       "      INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, "
                       "ID_ARTICLE, ID_MAGAZIN, QUANTITE, "
                       "                           CR_U, CONSOMATION, PRIX_UNITAIRE, DESTOCKER, CESSION) "
                       "      VALUES (:ID * 10 + :K, :ID, :NAT, :D, %2, 1, 2, 100, 200, 150, 1, 0); "
                       "      K = K + 1; END "
                       "    H = H + 1; END "
                       "  INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, NUM_DOS, "
                       "DATE_FACT, DENOMINATION, ID_MAGAZIN, "
                       "                              STOCKER) VALUES (900001, 2, 'F1', '1', DATE "
                       "'2026-03-01', 'Fournisseur', 1, 1); "
                       "  INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, DATE_ENTREE, ID_ARTICLE, "
                       "ID_MAGAZIN, QUANTITE, "
                       "                       COUT_ACHAT, STOCKER, REF_ENTREE) "
                       "  VALUES (9000001, 900001, 2, DATE '2026-03-01', %2, 1, 100000, 300, 1, 'F1'); "
                       "END")
            .arg(hotHeaders)
            .arg(kHot));
    tr.commit();
    // The optimizer picks indexes by their stored selectivity, which inserts do not refresh.
    // Without this step the plans would rest on figures taken before the tables were filled.
    raw(tr, QStringLiteral("EXECUTE BLOCK AS DECLARE N VARCHAR(63); BEGIN "
                           "FOR SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE RDB$RELATION_NAME IN "
                           "('SORTIES', 'ENTETE_SORTIES') "
                           "INTO :N DO EXECUTE STATEMENT 'SET STATISTICS INDEX ' || TRIM(N); END"));
    // From here on the filled data is permanent, so the rollback after each run undoes only that
    // run.
    tr.commit();
}

// Works in three steps whose order matters: read the cost, write it to the lines, then total the
// documents from the lines just written.
void handWritten(db::Transaction& tr)
{
    // A single cost serves all the later exits because fill adds no entry of the article after the
    // purchase.
    const QVariant p = db::selectValue(tr, QStringLiteral("SELECT P_PAMP FROM PAMP_DEPOT(:A, 1, :D)"),
                                       {{QStringLiteral("A"), kHot}, {QStringLiteral("D"), kPurchaseDate}});
    // Shared by both updates, so that the documents totalled are those of the lines changed. Kinds
    // 1, 2 and 4 are the ones fill gives to this article's exits.
    const QString rows = QStringLiteral(
        "ID_ARTICLE = :A AND ID_MAGAZIN = 1 AND DATE_PIECE >= :D AND NATURE_SORTIE IN (1, 2, 4)");
    // With :P at 200, a line of quantity 2 goes from a cost of 200 to 400.
    db::executeSql(
        tr, QStringLiteral("UPDATE SORTIES SET CR_U = :P, CONSOMATION = QUANTITE * :P WHERE ") + rows,
        {{QStringLiteral("P"), p}, {QStringLiteral("A"), kHot}, {QStringLiteral("D"), kPurchaseDate}});
    // Sums the whole document, not just the changed lines. Ten lines at 400 make a total of 4000.
    db::executeSql(
        tr,
        QStringLiteral(
            "UPDATE ENTETE_SORTIES E SET TOTAL_CONSOMMATION = (SELECT SUM(S.CONSOMATION) FROM "
            "SORTIES S WHERE S.ID_ENTETE = E.ID_ENT_SORT) WHERE E.ID_ENT_SORT IN (SELECT ID_ENTETE "
            "FROM SORTIES WHERE ") +
            rows + QStringLiteral(")"),
        {{QStringLiteral("A"), kHot}, {QStringLiteral("D"), kPurchaseDate}});
}

// Condenses the result of a run into one text of three sums: the article's line costs, its unit
// costs and the totals of its documents. The casts are made on the server, so the comparison in
// main is between exact decimal texts and involves no floating point.
QString costs(db::Transaction& tr)
{
    return db::selectValue(
               tr,
               QStringLiteral("SELECT CAST(SUM(CONSOMATION) AS VARCHAR(30)) || '/' || "
                              "CAST(SUM(CR_U) AS VARCHAR(30)) FROM SORTIES WHERE ID_ARTICLE = :A"),
               {{QStringLiteral("A"), kHot}})
               .toString() +
           QLatin1Char('/') +
           db::selectValue(
               tr, QStringLiteral("SELECT CAST(SUM(TOTAL_CONSOMMATION) AS VARCHAR(30)) FROM ENTETE_SORTIES "
                                  "WHERE ID_ENT_SORT > 8000000"))
               .toString();
}

} // namespace

int main(int argc, char** argv)
{
    const bool tiny = tiny::takeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    const int runs = tiny ? 1 : 5;
    db::Database database;
    database.setParams(test::embeddedParams(test::freshCompanyCopy(QStringLiteral("recost_bench"))));
    database.connect();
    db::Transaction tr(database);
    const auto filling = std::chrono::steady_clock::now();
    // Counts of documents, each with ten lines: 100,000 and 200 give 1,000,000 filler lines and
    // 2,000 exits, 200 and 20 give the --tiny sizes.
    fill(tr, tiny ? 200 : 100000, tiny ? 20 : 200);
    std::printf("Filled in %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - filling).count());

    // Returns the fastest run in seconds and leaves in after the costs of the last one. The
    // minimum is less sensitive than a mean to other load on the machine.
    auto time = [&](auto&& run, QString& after) {
        double best = 1e9;
        for (int i = 0; i < runs; ++i) {
            const auto start = std::chrono::steady_clock::now();
            run();
            best = std::min(best,
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            // Read after the clock has stopped, but before the rollback, which takes the new costs
            // away.
            after = costs(tr);
            // Restores the costs written by fill and keeps the transaction open for the next run,
            // which would otherwise find its rows already re-costed.
            tr.rollbackRetaining();
        }
        return best;
    };
    QString byProgram, byHand;
    const double program =
        time([&] { purchases::recostLaterExits(tr, 900001, kPurchaseDate, false); }, byProgram);
    const double hand = time([&] { handWritten(tr); }, byHand);
    std::printf("Recalculer PAMP: %.4f s, hand-written update: %.4f s, ratio %.2f\n", program, hand,
                hand > 0 ? program / hand : 0.0);
    if (byProgram != byHand) {
        std::fprintf(stderr, "costs differ: %s against %s\n", qPrintable(byProgram), qPrintable(byHand));
        return 1;
    }
    return 0;
}
