// The stock analysis procedures on the test company (100 tiles at 600.00 and 50 bags of cement at
// 500.00 in depot 1 on 1 January, both finished products), in both costing modes where the report
// has both, and their layouts read back from the PDF.
#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "core/report/document.h"
#include "core/report/report_project.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/documents.h"
#include "core/testing/money_literals.h"
#include "core/testing/pdf_text.h"
#include "core/testing/qt_printers.h"
#include "stock/stock_analysis.h"
#include "stock/stock_reports.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorta::stock::test {

using namespace vorta::test::literals;

namespace {

class StockAnalysisTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        copies = vorta::test::freshTestCompany("analysis");
        dm = vorta::test::openDataModule(copies);
        docs = std::make_unique<vorta::test::StockDocuments>(dm->TR_VORTA);
        ensureStockAnalysisQueries(*dm);
    }

    // An exit line of `kind` with its cost value (CONSOMATION = quantity x cost) and its flags.
    int exit(int kind, const QDate& d, int article, double quantity, const Money& cost, int gros = 0,
             const QString& ref = {}, int depot = 1)
    {
        vorta::test::SaleLine l;
        l.kind = kind;
        l.number = QString::number(++number);
        l.date = d;
        l.article = article;
        l.depot = depot;
        l.quantity = quantity;
        l.crU = cost;
        l.refEntree = ref;
        const int id = docs->sale(l);
        db::executeSql(
            dm->TR_VORTA,
            "UPDATE SORTIES SET CONSOMATION = CAST(QUANTITE * CR_U AS NUMERIC(18,2)), GROS = :G, F_P = 0, "
            "HT = CAST(QUANTITE * 1000 AS NUMERIC(18,2)) WHERE ID_SORTIE = :ID",
            {{"G", gros}, {"ID", id}});
        return id;
    }

    // The rows of a statement, the fields asked joined by "|", the rows by "; ".
    QString table(const QString& sql, const QStringList& fields, const QVariantMap& params = {})
    {
        return rows(sql, fields, params).join("; ");
    }
    QStringList rows(const QString& sql, const QStringList& fields, const QVariantMap& params = {})
    {
        db::Query q(dm->TR_VORTA, sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            q.bind(it.key(), it.value());
        q.open();
        QList<int> indexes;
        const auto columns = q.columns();
        for (const QString& f : fields)
            for (int i = 0; i < columns.size(); ++i)
                if (columns[i].name.compare(f, Qt::CaseInsensitive) == 0)
                    indexes << i;
        QStringList out;
        while (q.next()) {
            QStringList row;
            for (int i : indexes) {
                const QVariant v = q.value(i);
                const QString text = v.toString();
                row << (text.isEmpty() && !v.isNull() ? formatNumber(moneyFromVariant(v), "0.00") : text);
            }
            out << row.join('|');
        }
        return out;
    }

    vorta::test::CompanyCopies copies;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<vorta::test::StockDocuments> docs;
    int number = 0;
};

} // namespace

// Consumption is what left stock net of the credit notes, per article and flags, at the cost the lines
// left with; services and lines outside the period never count.
TEST_F(StockAnalysisTest, ConsumptionNetsCreditNotesPerArticleAndFlags)
{
    exit(1, QDate(2026, 2, 1), 1, 10, 600_m, 0, "R1");
    exit(2, QDate(2026, 2, 5), 1, 4, 610_m, 1, "R2");
    exit(5, QDate(2026, 2, 9), 1, 3, 600_m, 0, "R1");
    exit(10, QDate(2026, 3, 1), 3, 6, 500_m, 0, "R1");
    exit(5, QDate(2026, 3, 2), 3, 6, 450_m, 0, "R1"); // credit notes equal to the exits: QTE 0
    exit(1, QDate(2026, 3, 3), 2, 5, 0_m);            // a service
    exit(1, QDate(2027, 1, 3), 1, 9, 600_m);          // after the period
    const QStringList fields{"ID_ART", "GROS", "QTE", "COUT", "VALEUR"};
    const QVariantMap period{{"D1", QDate(2026, 1, 1)}, {"D2", QDate(2026, 12, 31)}};
    EXPECT_EQ(table("SELECT * FROM CONSOMMATION_ALL(:D1, :D2)", fields, period),
              "1|0|7|600.00|4200.00; 1|1|4|610.00|2440.00; 3|0|0|0.00|300.00");
    QVariantMap depot = period;
    depot.insert("M", 1);
    EXPECT_EQ(rows("SELECT * FROM CONSOMMATION_DEPOT(:D1, :D2, :M)", fields, depot),
              rows("SELECT * FROM CONSOMMATION_ALL(:D1, :D2)", fields, period));
    depot.insert("M", 2);
    EXPECT_TRUE(rows("SELECT * FROM CONSOMMATION_DEPOT(:D1, :D2, :M)", fields, depot).isEmpty());
    // Entry-reference costing: one row per reference, each at its reference's cost.
    depot.insert("M", 1);
    EXPECT_EQ(table("SELECT * FROM CONSOMMATION_DEPOT_REF_ENTREE(:D1, :D2, :M) WHERE ID_ART = 1",
                    {"REF_ENTREE", "QTE", "COUT", "VALEUR"}, depot),
              "R1|7|600.00|4200.00; R2|4|610.00|2440.00");
}

// The consumption filters and the layouts' parameters follow the boxes.
TEST_F(StockAnalysisTest, ConsumptionFiltersAndPrintParameters)
{
    EXPECT_EQ(kindLine(KindChoice::FinishedProducts, false, false), "Where (((matiere = 4)))");
    EXPECT_EQ(kindLine(KindChoice::FinishedProducts, true, false), "where matiere = 4");
    EXPECT_EQ(kindLine(KindChoice::FinishedProducts, false, true), "where ((matiere = 4))");
    EXPECT_EQ(fittingLine(FittingChoice::SupplyAndFit), "and fp  = 1");
    EXPECT_EQ(tradeLine(TradeChoice::Wholesale), "and gros  = 1");
    const Parameters flags = consumptionFlags("01/01/2026", "31/12/2026", ImportChoice::Imports,
                                              FittingChoice::All, TradeChoice::Retail);
    const auto asText = [](const Parameters& p) {
        QStringList t;
        for (const auto& [k, v] : p)
            t << k + "=" + v;
        return t.join(',');
    };
    EXPECT_EQ(asText(flags), asText(Parameters{{"du", "01/01/2026"},
                                               {"Au", "31/12/2026"},
                                               {"import", "X"},
                                               {"local", ""},
                                               {"revente", "X"},
                                               {"fp", "X"},
                                               {"gros", ""},
                                               {"detail", "X"}}));
    EXPECT_EQ(asText(consumptionCaptions("a", "b", "Toutes", "Revente", "Gros")),
              asText(Parameters{{"du", "a"},
                                {"Au", "b"},
                                {"importation", ""},
                                {"Fonctionnement", "Revente"},
                                {"gros_detail", "Gros"}}));
    // An exit line without flags gets 0 for both.
    const int id = exit(1, QDate(2026, 2, 1), 1, 1, 600_m);
    db::executeSql(dm->TR_VORTA, "UPDATE SORTIES SET GROS = NULL, F_P = NULL WHERE ID_SORTIE = :ID",
                   {{"ID", id}});
    fillConsumptionFlags(*dm);
    EXPECT_EQ(
        db::selectValue(dm->TR_VORTA, "SELECT GROS + F_P FROM SORTIES WHERE ID_SORTIE = :ID", {{"ID", id}})
            .toInt(),
        0);
}

// The negative-stock check lists the card rows after which the stock is below zero, as the card shows
// them, and nothing for a date before the first such row.
TEST_F(StockAnalysisTest, NegativeStockCheckFindsALaterNegativeBalance)
{
    exit(1, QDate(2026, 3, 1), 1, 80, 600_m);
    exit(1, QDate(2026, 4, 1), 1, 50, 600_m);
    docs->purchase(QDate(2026, 5, 1), 40, 650_m);
    exit(2, QDate(2026, 6, 1), 3, 20, 500_m); // cement stays above zero
    struct Case
    {
        QDate at;
        QStringList expected;
    };
    const Case cases[] = {
        {QDate(2026, 3, 31), {}},
        {QDate(2026, 12, 31), {"1|1|2026-04-01|-30|Facture de Vente N° : 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(table("SELECT * FROM CHECK_NEGATIVE_STOCK(:D)",
                        {"ID_ARTICLE", "MAG_ID", "DATE_OPER", "STOCK", "LIBELLE"}, {{"D", c.at}}),
                  c.expected.join("; "));
    }
    // The row is the card's own.
    EXPECT_EQ(rows("SELECT * FROM CHECK_NEGATIVE_STOCK(:D)", {"ID_ES", "STOCK", "P_A_M_P"},
                   {{"D", QDate(2026, 12, 31)}}),
              rows("SELECT * FROM FICHE_DE_STOCK_DEPOT(:D, 1, 1) WHERE STOCK < 0",
                   {"ID_ES", "STOCK", "P_A_M_P"}, {{"D", QDate(2026, 12, 31)}}));
}

// Month by month, each month starting from the previous month's end; transfers count as purchases and as
// consumption, leaving the company's end value as it was, and move value between the depots.
TEST_F(StockAnalysisTest, MonthlyVariationCarriesEachMonthsEnd)
{
    exit(10, QDate(2026, 3, 10), 1, 2, 600_m);  // consumption 1 200.00
    exit(10, QDate(2026, 4, 10), 1, -1, 300_m); // a return: -300.00
    vorta::test::TransferLine t;
    t.number = "1";
    t.date = QDate(2026, 5, 3);
    t.quantity = 1;
    t.pamp = 600_m;
    docs->transfer(t);
    db::executeSql(dm->TR_VORTA, "UPDATE LIGNES_TRANSFERT SET HT = 600");
    const QStringList fields{"CODE_MOIS",     "VAL_STK_INI", "ACHAT_LOC",
                             "CONSOMMATIONS", "AVOIR_VENTE", "STOCK_FINAL"};
    const QStringList all = rows("SELECT * FROM BALANCE_STOCK_MENSUEL(4)", fields);
    ASSERT_EQ(all.size(), 12);
    EXPECT_EQ(all[1], "2|85000.00|0.00|0.00|0.00|85000.00");
    EXPECT_EQ(all[2], "3|85000.00|0.00|1200.00|0.00|83800.00");
    EXPECT_EQ(all[3], "4|83800.00|0.00|0.00|300.00|84100.00");
    EXPECT_EQ(all[4], "5|84100.00|600.00|600.00|0.00|84100.00");
    EXPECT_EQ(all[11], "12|84100.00|0.00|0.00|0.00|84100.00");
    // Raw materials: nothing of these articles.
    EXPECT_EQ(rows("SELECT * FROM BALANCE_STOCK_MENSUEL(2)", fields).last(), "12|0.00|0.00|0.00|0.00|0.00");
    const QStringList receiving = rows("SELECT * FROM BALANCE_STOCK_MENSUEL_DEPOT(2, 2026)", fields);
    EXPECT_EQ(receiving[4], "5|0.00|600.00|0.00|0.00|600.00");
    const QStringList sending = rows("SELECT * FROM BALANCE_STOCK_MENSUEL_DEPOT(1, 2026)", fields);
    EXPECT_EQ(sending[4], "5|84100.00|0.00|600.00|0.00|83500.00");
}

// One row per day of the week: the finished products' capital after each day's movements, the day's
// receivables less the payments.
TEST_F(StockAnalysisTest, DashboardGivesEachDayOfTheWeek)
{
    exit(1, QDate(2026, 3, 11), 1, 10, 600_m);
    vorta::test::SalesHeader h;
    h.id = 900;
    h.date = QDate(2026, 3, 10);
    h.total = 1190_m;
    vorta::test::writeSalesHeader(dm->TR_VORTA, h);
    vorta::test::Settlement s;
    s.id = 901;
    s.amount = 500_m;
    s.date = QDate(2026, 3, 12);
    vorta::test::writeSettlement(dm->TR_VORTA, s);
    const auto [monday, sunday] = weekOf(QDate(2026, 3, 15));
    EXPECT_EQ(monday, QDate(2026, 3, 9));
    EXPECT_EQ(weekOf(QDate(2026, 3, 9)).second, QDate(2026, 3, 15));
    const QStringList week = rows("SELECT * FROM DASHBOARD_01(:DU, :AU)",
                                  {"DATE_OP", "CAPITAM_PF", "CREACES"}, {{"DU", monday}, {"AU", sunday}});
    EXPECT_EQ(week, (QStringList{"2026-03-09|85000.00|0.00", "2026-03-10|85000.00|1190.00",
                                 "2026-03-11|79000.00|0.00", "2026-03-12|79000.00|-500.00",
                                 "2026-03-13|79000.00|0.00", "2026-03-14|79000.00|0.00",
                                 "2026-03-15|79000.00|0.00"}));
}

// The sales by payment mode are the sales rule's: a credit note nets the invoice, and a production
// sheet's consumption, which adds nothing to a customer, sells nothing.
TEST_F(StockAnalysisTest, SalesByPaymentModeNetCreditNotesAndLeaveConsumptionOut)
{
    int id = 910;
    for (const auto& [kind, total] : {std::pair{1, 1190_m}, std::pair{5, 119_m}, std::pair{4, 5000_m}}) {
        vorta::test::SalesHeader h;
        h.id = ++id;
        h.kind = kind;
        h.date = QDate(2026, 3, 10);
        h.total = total;
        vorta::test::writeSalesHeader(dm->TR_VORTA, h);
    }
    data::Dataset& byMode = dm->ds("CA_PAR_MREGL");
    byMode.setParam("d1", QDate(2026, 1, 1));
    byMode.setParam("d2", QDate(2026, 12, 31));
    byMode.open();
    ASSERT_EQ(byMode.recordCount(), 1);
    EXPECT_EQ(byMode.field("TOTAL").asMoney(), 1071_m);
    byMode.close();
}

// The inventory and consumption layouts print their titles, parameters and totals.
TEST_F(StockAnalysisTest, LayoutsPrintTitlesParametersAndTotals)
{
    exit(1, QDate(2026, 2, 1), 1, 10, 600_m);
    const report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
    QTemporaryDir dir;
    auto printed = [&](const LayoutRun& run) {
        const QString path = dir.filePath(run.layout + ".pdf");
        runLayout(project, *dm, run, QString()).writePdf(path);
        return vorta::test::pdfText(path);
    };
    data::Dataset& inventory = dm->ds("INVENTAIRE_DEPOT");
    inventory.setParam("ID_MAGAZIN", 1);
    inventory.setParam("D", QDate(2026, 12, 31));
    inventory.open();
    const QString depotText = printed(
        {"INVENT_DEPOT_SOUS_TOTAUX",
         {{"TITRE", "INVENTAIRE DES PRODUIT"}, {"MAGAZIN", "DEPOT : Dépôt central"}, {"DT", "31/12/2026"}},
         {{"INVENTAIRE", &inventory}}});
    for (const char* expected : {"INVENTAIRE DES PRODUIT", "Arrêté le : 31/12/2026", "DEPOT : Dépôt central",
                                 "Sous total : 79 000.00", "TOTAL VALEUR : 79 000.00"})
        EXPECT_TRUE(depotText.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                     << depotText.toStdString();

    data::Dataset& consumption = dm->ds("ALL_CONSOMMATION");
    consumption.setParam("D1", QDate(2026, 1, 1));
    consumption.setParam("D2", QDate(2026, 12, 31));
    consumption.open();
    const QString text = printed({"Etat_Consommation",
                                  consumptionFlags("01/01/2026", "31/12/2026", ImportChoice::All,
                                                   FittingChoice::All, TradeChoice::Wholesale),
                                  {{"CONSOMMATION", &consumption}}});
    for (const char* expected : {"ETAT DES CONSOMMATIONS", "Du : 01/01/2026 Au : 31/12/2026", "Gros [X]",
                                 "Détail []", "TOTAL CONSOMMATION : 6 000.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

// The monthly sales of a product and the stock status read one query of the stock status, whichever
// of the two screens was opened first.
TEST_F(StockAnalysisTest, TheStockStatusIsTheSameQueryWhateverReportDefinedItFirst)
{
    docs->inventory(1, 2, QDate(2026, 1, 1), 20, 650_m);
    ensureStockReportQueries(*dm, nullptr);
    data::Dataset& status = reportDataset(*dm, nullptr, CostingMode::AverageCost, StockReport::Status);
    EXPECT_EQ(&status, &dm->ds("ETAT_STOCK_SC"));
    status.close();
    status.setParam("D", QDate(2026, 3, 14));
    status.open();
    status.fetchAll();
    // One row per depot and article, with the stock and the reference the status screen shows.
    for (const char* column : {"ID_MAGAZIN", "REF", "STOCK", "SUM_INITIALE", "VALEUR_STOCK"})
        EXPECT_NE(status.findField(QLatin1String(column)), nullptr) << column;
    const data::Field* article = status.findField("ID_ARTICLE");
    const data::Field* depot = status.findField("ID_MAGAZIN");
    ASSERT_TRUE(article && depot);
    QStringList listed;
    for (int r = 0; r < status.recordCount(); ++r)
        listed << status.valueAt(r, article->index()).toString() + "@" +
                      status.valueAt(r, depot->index()).toString();
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"1@1", "1@2", "3@1"}));
    status.close();
}

} // namespace vorta::stock::test
