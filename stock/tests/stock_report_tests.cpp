// The stock reports on the test company, in both costing modes: the stock status at a date (every
// depot and one), the balances over a period and their prints. Every figure is checked against the
// stock card of the same article (and depot, or entry reference) computed by the card procedures.
#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/stock/stock_procedures.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/documents.h"
#include "core/testing/money_literals.h"
#include "core/testing/pdf_text.h"
#include "core/testing/test_company.h"
#include "stock/stock_reports.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorta::stock::test {

using vorta::test::m;

namespace {

// Parameterised GoogleTest cases that run twice, once per costing mode, plus one plain test of the
// format and layout-name rules. SetUp gives every parameterised test a fresh company copy holding
// the same few tile movements, and the tests then reopen the report datasets through opened() and
// look rows up with rowOf() and at(). Expected figures come from two sides: quantities worked out
// by hand from those movements, and the last row of the matching card, taken by cardEnd().
// Changing a quantity, date or cost in SetUp therefore shifts the expected numbers of several
// tests at once.
const QDate kJan1(2026, 1, 1);

// A movement row of one article and depot, as a report shows it.
struct Figures
{
    double stock = 0;
    Money cost, value;
};

} // namespace

class StockReportsTest : public ::testing::TestWithParam<CostingMode>
{
protected:
    // The order matters: the costing mode is written before DOSSIERS is reopened, and the
    // documents are written before a test opens a report on them.
    void SetUp() override
    {
        // A new copy per test, so the extra sale one test writes cannot show up in the figures of
        // another.
        copies = vorta::test::freshTestCompany("stock_reports");
        dm = vorta::test::openDataModule(copies);
        ref = std::make_unique<TDM_REF_ENTREE>(*dm);
        if (GetParam() == CostingMode::EntryReference) {
            // The value 2 is what makes costingMode() answer EntryReference; the status test
            // asserts this before it compares anything. The row is changed in its own transaction,
            // T_GEST_DOS, hence the separate commit.
            db::executeSql(dm->T_GEST_DOS, "UPDATE LISTE_DOS SET TAUX_IFU = 2 WHERE ID_DOS = 1");
            dm->T_GEST_DOS.commitRetaining();
            // Labels the opening stock of all articles, cement included, so that later exits can
            // name INV1 as the batch they draw from.
            db::executeSql(dm->TR_VORTA, "UPDATE INVENTAIRE SET REF_ENTREE = 'INV1'");
        }
        dm->setCurrentUserId(vorta::test::company::kCashier);
        // Closing and opening again makes the dataset read the row updated above instead of what
        // it may already hold.
        dm->DOSSIERS().close();
        dm->DOSSIERS().open();
        dm->PARAMETRES().open();
        // Tiles (article 1): 100 at 600.00 on 1 January in depot 1, then a purchase, a sale, a
        // transfer to depot 2, a customer return and a second purchase.
        // Exit lines carry the cost they left with: the average (700.00 after the purchase) in average
        // cost, their batch's cost in entry-reference costing.
        const Money sold = GetParam() == CostingMode::AverageCost ? m("700.00") : m("600.00");
        // Written in TR_VORTA, the same transaction tr() hands to the card procedures, so they see
        // these documents without a commit here.
        vorta::test::StockDocuments docs(dm->TR_VORTA);
        // Brings depot 1 to 150 tiles. The average becomes (100 x 600.00 + 50 x 900.00) / 150 =
        // 700.00, the cost later exits carry in average costing.
        docs.entry({.kind = 2,
                    .number = "A1",
                    .date = {2026, 2, 1},
                    .quantity = 50,
                    .cost = m("900.00"),
                    .refEntree = "A1"});
        // Leaves 120 tiles in depot 1; by entry reference INV1 falls from 100 to 70 and A1 stays
        // at 50.
        docs.sale({.kind = 1,
                   .number = "00001",
                   .date = {2026, 3, 1},
                   .quantity = 30,
                   .crU = sold,
                   .refEntree = "INV1",
                   .price = m("1000.00")});
        // Depot 1 goes from 120 to 100 and depot 2 from 0 to 20. By entry reference A1 still
        // totals 50, because what leaves one depot arrives in the other.
        docs.transfer({.number = "1",
                       .date = {2026, 3, 10},
                       .quantity = 20,
                       .pamp = GetParam() == CostingMode::AverageCost ? m("700.00") : m("900.00"),
                       .refEntree = "A1"});
        // Kind 7 is the customer return: 5 tiles come back to depot 1 (100 to 105) and to batch
        // INV1 (70 to 75), at the cost they were sold at.
        docs.sale({.kind = 7,
                   .number = "00001",
                   .date = {2026, 4, 1},
                   .quantity = 5,
                   .crU = sold,
                   .refEntree = "INV1"});
        // The one entry made directly in depot 2, raising it from 20 to 30.
        docs.entry({.kind = 2,
                    .number = "A2",
                    .date = {2026, 5, 2},
                    .depot = 2,
                    .quantity = 10,
                    .cost = m("1000.00"),
                    .refEntree = "A2"});
        // Gives the sale line its amount, 30 x 1000.00 = 30000.00, which the balance test expects
        // in VAL_VTE.
        db::executeSql(dm->TR_VORTA, "UPDATE SORTIES SET HT = QUANTITE * PRIX_UNITAIRE");
        // A minimum of 90 separates the two depots: depot 1 holds 100 or more tiles at the tested
        // dates, depot 2 at most 30, so both values of the SMILET flag are exercised.
        db::executeSql(dm->TR_VORTA, "UPDATE ARTICLES SET STOCK_MIN = 90 WHERE ID_ART = 1");
        ensureStockReportQueries(*dm, ref.get());
    }

    CostingMode mode() const { return GetParam(); }
    db::Transaction& tr() { return dm->TR_VORTA; }

    // Runs a report with the given parameters; `all` stands for the "Tous les mouvements" box. The
    // reference is to a dataset owned elsewhere, so a later call for the same report can refill
    // what an earlier caller still refers to. Copy counts or values needed across calls.
    data::Dataset& opened(StockReport report, std::vector<std::pair<QString, QVariant>> params,
                          bool all = true)
    {
        data::Dataset& d = reportDataset(*dm, ref.get(), mode(), report);
        reopenReport(d, report, mode(), all, params);
        // rowOf() scans up to recordCount() and some tests compare that count, so the whole result
        // has to be loaded first.
        d.fetchAll();
        return d;
    }
    // The column must exist in the report and the row must be valid: callers assert that rowOf()
    // did not give -1 before reading.
    static QVariant at(const data::Dataset& d, int row, const char* column)
    {
        return d.valueAt(row, d.findField(QLatin1String(column))->index());
    }
    // The row of `article` (and `key` = depot or entry reference) in a report, -1 when none.
    static int rowOf(const data::Dataset& d, const char* articleColumn, int article,
                     const char* keyColumn = nullptr, const QVariant& key = {})
    {
        // The key is compared as text with the column's padding trimmed, so one helper serves a
        // depot number (1 matches "1") and an entry reference. Without a key column the first row
        // of the article is returned, even if it has several.
        for (int r = 0; r < d.recordCount(); ++r)
            if (at(d, r, articleColumn).toInt() == article &&
                (!keyColumn || at(d, r, keyColumn).toString().trimmed() == key.toString()))
                return r;
        return -1;
    }
    // The last row of a card: its running stock, average cost and stock value.
    static Figures cardEnd(const std::vector<CardRow>& card)
    {
        // An article that has not moved has an empty card; it counts as zero stock, which the
        // status test relies on for depot 2 before the transfer.
        if (card.empty())
            return {};
        return {card.back().stock, card.back().averageCost, card.back().valeurStock};
    }

    vorta::test::CompanyCopies copies;
    std::unique_ptr<TDM> dm;
    // Declared after dm, so it is destroyed first, while the data module it was built on still
    // exists.
    std::unique_ptr<TDM_REF_ENTREE> ref;
};

INSTANTIATE_TEST_SUITE_P(BothModes, StockReportsTest,
                         ::testing::Values(CostingMode::AverageCost, CostingMode::EntryReference),
                         [](const auto& info) {
                             // The suffix replaces the numeric index in test names. GoogleTest
                             // accepts just letters, digits and underscores here, and the names
                             // must differ.
                             return info.param == CostingMode::AverageCost ? std::string("AverageCost")
                                                                           : std::string("EntryReference");
                         });

TEST_P(StockReportsTest, StatusAtADateAgreesWithTheCards)
{
    // Stops at once if SetUp did not switch the mode; otherwise the columns of the wrong mode
    // would be looked up below.
    ASSERT_EQ(costingMode(*dm), mode());
    struct Case
    {
        QDate d;
        double depot1, depot2; // tiles' stock
    };
    // Each date follows one more step: the opening 100, +50 bought, -30 sold, -20 moved to depot
    // 2, then by year end +5 returned in depot 1 and +10 bought in depot 2.
    const Case cases[] = {
        {{2026, 1, 15}, 100, 0},  {{2026, 2, 15}, 150, 0},   {{2026, 3, 5}, 120, 0},
        {{2026, 3, 31}, 100, 20}, {{2026, 12, 31}, 105, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d.toString(Qt::ISODate).toStdString());
        if (mode() == CostingMode::AverageCost) {
            data::Dataset& all = opened(StockReport::Status, {{"D", c.d}});
            // In average costing the report has a row per article and depot, so the two depots are
            // looked up separately.
            for (const auto& [depot, expected] : {std::pair{1, c.depot1}, std::pair{2, c.depot2}}) {
                SCOPED_TRACE(depot);
                const Figures card = cardEnd(depotStockCard(tr(), c.d, 1, depot));
                const int r = rowOf(all, "ID_ARTICLE", 1, "ID_MAGAZIN", depot);
                // A depot with no stock must have no row. If the card disagrees and shows stock,
                // the test goes on to the checks below and fails there.
                if (expected == 0 && card.stock == 0) {
                    EXPECT_EQ(r, -1);
                    continue;
                }
                ASSERT_GE(r, 0);
                EXPECT_DOUBLE_EQ(at(all, r, "STOCK").toDouble(), expected);
                EXPECT_DOUBLE_EQ(card.stock, expected);
                EXPECT_EQ(moneyFromVariant(at(all, r, "COUT")), card.cost);
                EXPECT_EQ(moneyFromVariant(at(all, r, "VALEUR_STOCK")), card.value);
                EXPECT_EQ(at(all, r, "SMILET").toInt(), expected >= 90 ? 1 : 0);
                // The depot's own status gives the same row.
                const int rows = all.recordCount();
                data::Dataset& one = opened(StockReport::DepotStatus, {{"ID_MAGAZIN", depot}, {"D", c.d}});
                const int o = rowOf(one, "ID_ARTICLE", 1);
                ASSERT_GE(o, 0);
                // Compared as text, so scale and rounding must match too, with no tolerance as for
                // doubles.
                for (const char* column : {"STOCK", "COUT", "VALEUR_STOCK", "SUM_INITIALE", "SUM_ENTREE",
                                           "SUM_SORTIE", "SMILET", "PRIX_HT"})
                    EXPECT_EQ(at(one, o, column).toString(), at(all, r, column).toString()) << column;
                // Running the one-depot report must not change the general one, and this reopening
                // leaves `all` loaded for the next depot.
                ASSERT_EQ(opened(StockReport::Status, {{"D", c.d}}).recordCount(), rows);
            }
            // The article's total without a depot must equal the sum of the two, for example 100 +
            // 20 = 120 on 31 March.
            EXPECT_DOUBLE_EQ(
                db::selectValue(tr(), "SELECT STOCK FROM QTE_EN_STOCK(1, :D)", {{"D", c.d}}).toDouble(),
                c.depot1 + c.depot2);
        } else {
            // One row per entry reference, every depot together; its stock and value are the card's.
            data::Dataset& all = opened(StockReport::Status, {{"D", c.d}});
            double total = 0;
            for (const char* refEntree : {"INV1", "A1", "A2"}) {
                SCOPED_TRACE(refEntree);
                const Figures card = cardEnd(stockCardByEntry(tr(), c.d, 1, refEntree));
                const int r = rowOf(all, "ID_ART", 1, "REF_ENTREE", refEntree);
                // A missing row is accepted when the card is at 0 as well, as for A2 before May.
                if (r < 0) {
                    EXPECT_EQ(card.stock, 0);
                    continue;
                }
                EXPECT_DOUBLE_EQ(at(all, r, "STOCK").toDouble(), card.stock);
                // With no stock left the report must show a zero value, whatever the card's last
                // row carries.
                EXPECT_EQ(moneyFromVariant(at(all, r, "VALEUR")), card.stock == 0 ? Money() : card.value);
                total += card.stock;
            }
            // Ties the batches to the hand-counted depots: at year end 75 (INV1) + 50 (A1) + 10
            // (A2) = 135 = 105 + 30.
            EXPECT_DOUBLE_EQ(total, c.depot1 + c.depot2);
        }
    }
}

TEST_P(StockReportsTest, ClearingAllMovementsKeepsLinesWithStock)
{
    // Everything of depot 1 sold on 20 May: the line stays with "Tous les mouvements" only.
    vorta::test::StockDocuments(tr()).sale({.kind = 1,
                                            .number = "00002",
                                            .date = {2026, 5, 20},
                                            .article = 3,
                                            .quantity = 50,
                                            .crU = m("500.00"),
                                            .refEntree = "INV1"});
    // The depot parameter is named ID_MAGAZIN in one mode and ID in the other; the article column
    // differs likewise.
    const auto params = [&]() -> std::vector<std::pair<QString, QVariant>> {
        if (mode() == CostingMode::AverageCost)
            return {{"ID_MAGAZIN", 1}, {"D", QDate(2026, 12, 31)}};
        return {{"ID", 1}, {"D", QDate(2026, 12, 31)}};
    }();
    const char* article = mode() == CostingMode::AverageCost ? "ID_ARTICLE" : "ID_ART";
    EXPECT_GE(rowOf(opened(StockReport::DepotStatus, params, true), article, 3), 0);
    EXPECT_EQ(rowOf(opened(StockReport::DepotStatus, params, false), article, 3), -1);
    EXPECT_GE(rowOf(opened(StockReport::DepotStatus, params, false), article, 1), 0);
    // Opened again with the box ticked, the line is back: the filter of the previous opening does
    // not stay on the dataset.
    EXPECT_GE(rowOf(opened(StockReport::DepotStatus, params, true), article, 3), 0);
}

TEST_P(StockReportsTest, BalancesAgreeWithThePeriodCards)
{
    // The sale is dated on the first day, so the test also fixes that DU belongs to the period:
    // the opening is 150 and the sale counts among the exits.
    const QDate du(2026, 3, 1), au(2026, 3, 31);
    data::Dataset& all = opened(StockReport::Balance, {{"DU", du}, {"AU", au}});
    data::Dataset& one = opened(StockReport::DepotBalance, {{"ID_MAGAZIN", 1}, {"DU", du}, {"AU", au}});
    if (mode() == CostingMode::AverageCost) {
        const int r = rowOf(all, "ID_ART", 1);
        ASSERT_GE(r, 0);
        EXPECT_DOUBLE_EQ(at(all, r, "ST_INI").toDouble(), 150);
        EXPECT_DOUBLE_EQ(at(all, r, "ST_ENT").toDouble(), 20); // the transfer reaching depot 2
        EXPECT_DOUBLE_EQ(at(all, r, "ST_SRT").toDouble(), 50); // the sale and the transfer leaving depot 1
        // 150 + 20 - 50 = 120: a transfer counts as both entry and exit, so it leaves the overall
        // closing unchanged.
        EXPECT_DOUBLE_EQ(at(all, r, "STOCK").toDouble(), cardEnd(periodStockCard(tr(), du, au, 1)).stock);
        EXPECT_EQ(moneyFromVariant(at(all, r, "VAL_VTE")), m("30000.00")); // 30 sold at 1 000.00
        EXPECT_TRUE(at(all, r, "ID_MAGAZIN").isNull());                    // moved in two depots
        const int c = rowOf(all, "ID_ART", 3);
        ASSERT_GE(c, 0);
        // The cement stayed in one depot, so the row can name it.
        EXPECT_EQ(at(all, c, "ID_MAGAZIN").toInt(), 1);
        // One depot: opening at the depot's average of the day before, closing at its average at AU.
        const int o = rowOf(one, "ID_ART", 1);
        ASSERT_GE(o, 0);
        const std::vector<CardRow> card = depotPeriodStockCard(tr(), 1, du, au, 1);
        // Taken on 28 February, so that the sale of 1 March is not already deducted from the
        // opening.
        const Figures before = cardEnd(depotStockCard(tr(), du.addDays(-1), 1, 1));
        EXPECT_DOUBLE_EQ(at(one, o, "ST_INI").toDouble(), before.stock);
        EXPECT_EQ(before.cost, m("700.00"));
        EXPECT_EQ(moneyFromVariant(at(one, o, "VAL_INI")), m("105000.00")); // 150 at the depot's 700.00
        EXPECT_DOUBLE_EQ(at(one, o, "STOCK").toDouble(), cardEnd(card).stock);
        EXPECT_EQ(moneyFromVariant(at(one, o, "COUT")), cardEnd(depotStockCard(tr(), au, 1, 1)).cost);
        // Depot 1 closes at 100, above the minimum of 90 set in SetUp.
        EXPECT_EQ(at(one, o, "SMILTY").toInt(), 1);
    } else {
        // A2 is absent because it enters on 2 May, after the period.
        for (const char* refEntree : {"INV1", "A1"}) {
            SCOPED_TRACE(refEntree);
            const int r = rowOf(all, "ID_ART", 1, "REF_ENTREE", refEntree);
            ASSERT_GE(r, 0);
            const Figures card = cardEnd(periodStockCardByEntry(tr(), du, au, 1, refEntree));
            EXPECT_DOUBLE_EQ(at(all, r, "STOCK").toDouble(), card.stock);
            EXPECT_EQ(moneyFromVariant(at(all, r, "VALEUR")), card.value);
            const int o = rowOf(one, "ID_ART", 1, "REF_ENTREE", refEntree);
            ASSERT_GE(o, 0);
            EXPECT_DOUBLE_EQ(at(one, o, "STOCK").toDouble(),
                             cardEnd(depotPeriodStockCardByEntry(tr(), 1, du, au, 1, refEntree)).stock);
        }
        // The batch keeps the date of the opening stock, although the period starts in March.
        EXPECT_EQ(at(all, rowOf(all, "ID_ART", 1, "REF_ENTREE", "INV1"), "DATE_ENTREE").toDate(), kJan1);
        EXPECT_EQ(moneyFromVariant(at(all, rowOf(all, "ID_ART", 1, "REF_ENTREE", "INV1"), "VAL_VTE")),
                  m("30000.00"));
    }
    // Clearing "Tous les mouvements" leaves out what ends at 0: nothing here, every row is kept.
    const int rows = all.recordCount();
    EXPECT_EQ(opened(StockReport::Balance, {{"DU", du}, {"AU", au}}, false).recordCount(), rows);
}

TEST_P(StockReportsTest, PrintsShowTitleParametersAndTotal)
{
    const report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
    QTemporaryDir dir;
    struct Case
    {
        StockReport report;
        QString layout;
        std::vector<std::pair<QString, QVariant>> params;
        std::vector<std::pair<QString, QString>> printParams;
        QStringList expected;
    };
    const bool avg = mode() == CostingMode::AverageCost;
    const QVariant date = QDate(2026, 3, 5);
    // The totals add up as 84 000 + 25 000 = 109 000 at average cost, and 42 000 + 45 000 + 25 000
    // = 112 000 by entry reference. The quantity layout's 170.00 is 120 tiles plus 50 bags, the
    // transfer of 10 March not having happened yet.
    const std::vector<Case> cases = {
        {StockReport::Status,
         statusLayout(mode(), StatusChoice::Values),
         {{"D", date}},
         {{"TITRE", "ETAT DES STOCKS"}, {"arrete", "Arrêté le : 05/03/2026"}},
         // 120 tiles at the card's average 700.00 and 50 bags at 500.00; by entry reference 70 tiles at
         // 600.00, 50 at 900.00 and the bags.
         {"ETAT DES STOCKS", "Arrêté le : 05/03/2026", "CR30",
          avg ? "Total : 109 000.00" : "Total : 112 000.00"}},
        {StockReport::DepotStatus,
         depotStatusLayout(mode(), StatusChoice::Quantities),
         {{avg ? "ID_MAGAZIN" : "ID", 1}, {"D", date}},
         {{"TITRE", "ETAT DES STOCK"},
          {"MAGAZIN", "DEPOT : Dépôt central"},
          {"arrete", "Arrêté le : 05/03/2026"}},
         {"ETAT DES STOCK", "DEPOT : Dépôt central", "Arrêté le : 05/03/2026", "170.00"}},
        {StockReport::Balance,
         balanceLayout(false, mode()),
         {{"DU", QDate(2026, 3, 1)}, {"AU", QDate(2026, 3, 31)}},
         {{"TITRE", "BALANCE DES STOCK"}, {"PERIODE", "DU : 01/03/2026 AU : 31/03/2026"}},
         {"BALANCE DES STOCK", "DU : 01/03/2026 AU : 31/03/2026", "Total"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.toStdString());
        data::Dataset& d = opened(c.report, c.params);
        // The print takes a pointer to the dataset, which must stay open with these rows until the
        // PDF is written.
        StockReportPrint print{c.layout, &d, reportConnection(c.report, mode()),
                               c.report == StockReport::Balance ? "BALANCE" : "ETAT", c.printParams};
        const QString pdf = dir.filePath(c.layout + ".pdf");
        previewStockReport(*dm, project, print, {}).writePdf(pdf);
        const QString text = vorta::test::pdfText(pdf);
        for (const QString& e : c.expected)
            EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
    }
    // A card over the period with its article's unit.
    data::Dataset& card = avg ? dm->ds("FICHE_STOCK_DU_AU") : ref->ds("FICHE_STOCK_DU_AU");
    // Closed first so that the new parameters take effect when it is opened again.
    card.close();
    card.setParam("DU", QDate(2026, 3, 1));
    card.setParam("AU", QDate(2026, 3, 31));
    card.setParam("ID_ARTICLE", 1);
    card.setParam("REF_ENTREE", "INV1");
    card.open();
    StockReportPrint print{
        cardLayout(CardKind::Period, mode()),
        &card,
        cardConnection(CardKind::Period, mode()),
        "FICHE",
        {{"TITRE", "FICHE DE STOCK"}, {"PRODUIT", "Ref. : CR30  Carreau"}, {"UNITE", unitOfArticle(*dm, 1)}}};
    const QString pdf = dir.filePath("card.pdf");
    previewStockReport(*dm, project, print, {}).writePdf(pdf);
    const QString text = vorta::test::pdfText(pdf);
    // "Facture de Vente" comes from the sale of 1 March, which lies inside the period. The
    // literals hold accents, hence the UTF-8 conversion.
    for (const char* e :
         {"FICHE DE STOCK", "Ref. : CR30", "Unité : U", "Stock initial de la période", "Facture de Vente"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(e))) << e << "\n" << text.toStdString();
}

// Needs no company copy: it calls plain functions and reads the report project.
TEST(StockReportRules, DecimalsAndLayoutNames)
{
    struct Case
    {
        double typed;
        // No value means the typed number is refused; an empty string means it is accepted with no
        // decimals format.
        std::optional<QString> format;
    };
    // Halves round to the even number: 2.5 gives 2 decimals but 3.5 gives 4, and 0.4 falls to 0.
    // The accepted range ends at 6, so 7 and -1 are refused.
    for (const Case& c :
         {Case{2.5, "#,0.00"}, Case{3.5, "#,0.0000"}, Case{0, ""}, Case{0.4, ""}, Case{1, "#,0.0"},
          Case{6, "#,0.000000"}, Case{7, std::nullopt}, Case{-1, std::nullopt}})
        EXPECT_EQ(decimalsFormat(c.typed), c.format) << c.typed;
    // Unlike decimalsFormat(), zero decimals still gives a format here.
    EXPECT_EQ(quantityFooterFormat(0), "#,0");
    EXPECT_EQ(quantityFooterFormat(3), "#,0.000");
    EXPECT_EQ(statusLayout(CostingMode::AverageCost, StatusChoice::None), QString());
    EXPECT_EQ(statusLayout(CostingMode::AverageCost, StatusChoice::Sales), "ETAT_STOCK_PRIX_VENTE");
    EXPECT_EQ(statusLayout(CostingMode::EntryReference, StatusChoice::Sales), "ETAT_stock_REF_ENTREE_VALEUR");
    EXPECT_EQ(depotStatusLayout(CostingMode::AverageCost, StatusChoice::Sales), "ETAT_STOCK_DEPOT_VAL");
    // Every layout the screens name is in the program's report project.
    const report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
    for (CostingMode mode : {CostingMode::AverageCost, CostingMode::EntryReference}) {
        QStringList names{"STOCK_FAMILLE", balanceLayout(false, mode), balanceLayout(true, mode)};
        // StatusChoice::None is left out because it names no layout.
        for (StatusChoice c : {StatusChoice::Quantities, StatusChoice::Values, StatusChoice::Sales})
            names << statusLayout(mode, c) << depotStatusLayout(mode, c);
        for (CardKind k : {CardKind::ToDate, CardKind::DepotToDate, CardKind::Period, CardKind::DepotPeriod})
            names << cardLayout(k, mode);
        // A non-fatal check, so one run reports each missing layout by name.
        for (const QString& n : names)
            EXPECT_TRUE(project.contains(n)) << n.toStdString();
    }
}

} // namespace vorta::stock::test
