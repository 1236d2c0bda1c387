// The sales cross-tabs and their workbooks on the test company: customers down, statistical
// articles across (returns and credit notes netted, lines that took nothing out of stock left out of
// the quantities, the total over every statistical article), the headings naming the numbered
// columns, and the two workbooks read back with the project's reader.
#include "core/db/database.h"
#include "core/excel/workbook_reader.h"
#include "core/testing/data_module.h"
#include "core/testing/test_company.h"
#include "sales/analysis/pivot_reports.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace vorta::sales::test {
namespace {

using namespace vorta::sales::analysis;

struct Line
{
    int kind;
    QDate date;
    int customer;
    int article;
    double quantity;
    const char* ht;
    int destocker = 1;
    int vatRate = 19;
};

class SalesPivots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm = vorta::test::openDataModule(vorta::test::freshTestCompany("pivots"));
        dm->setCurrentUserId(7);
        dm->DOSSIERS().open();
        exec("INSERT INTO FAMILLES (ID_FAMILLE, FAMILLE) VALUES (2, 'DIVERS')");
        exec("UPDATE ARTICLES SET STATISTIQUE = 1, CODE_ORIGINE = 'CR-30-ORIG' WHERE ID_ART = 1");
        exec("UPDATE ARTICLES SET STATISTIQUE = 0 WHERE ID_ART = 2");
        exec("UPDATE ARTICLES SET STATISTIQUE = 1, CODE_ORIGINE = 'CIMENT-ORIGINE-ALGER1' WHERE ID_ART = 3");
        exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, ID_FAMILLE, STATISTIQUE) "
             "VALUES (4, 'SAB', 'Sable', 1, 2, 1)");
        const QDate mar10(2026, 3, 10), mar15(2026, 3, 15), apr1(2026, 4, 1), feb1(2026, 2, 1);
        for (const Line& l : std::initializer_list<Line>{
                 {1, mar10, 1, 1, 10, "10000"},    // El Nour: 10 tiles invoiced
                 {7, mar15, 1, 1, 3, "3000"},      // ... 3 brought back
                 {2, apr1, 1, 3, 5, "3750"},       // ... 5 bags delivered
                 {1, feb1, 2, 3, 4, "3000", 1, 0}, // Atlas: 4 bags, VAT-exempt
                 {1, feb1, 2, 3, 2, "1500", 1, 0}, // ... 2 more, VAT-exempt
                 {1, feb1, 2, 2, 2, "1000"},       // ... the laying service, not statistical
                 {1, feb1, 2, 4, 1, "500"},        // ... sand, without origin code
                 {1, apr1, 2, 1, 6, "6000", 0},    // ... an invoice that took nothing out of stock
             })
            addLine(l);
    }
    void TearDown() override { dm.reset(); }

    void exec(const QString& sql, const QVariantMap& params = {})
    {
        db::executeSql(dm->TR_VORTA, sql, params);
    }

    void addLine(const Line& l)
    {
        ++key;
        const double ht = QByteArray(l.ht).toDouble();
        const QVariantMap p{{"ID", key},
                            {"K", l.kind},
                            {"D", l.date},
                            {"C", l.customer},
                            {"A", l.article},
                            {"Q", l.quantity},
                            {"HT", QString::fromLatin1(l.ht)},
                            {"TVA", QString::number(ht * l.vatRate / 100, 'f', 2)},
                            {"TTC", QString::number(ht * (100 + l.vatRate) / 100, 'f', 2)},
                            {"DES", l.destocker},
                            {"T", l.vatRate}};
        exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
             "ID_MAGAZIN, DESTOCKER, AJOUTER_CREANCE) VALUES (:ID, :K, :ID, :D, :C, 1, :DES, 1)",
             p);
        exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, ID_CLIENT, ID_ARTICLE, "
             "ID_MAGAZIN, ID_FAMILLE, DESIGNATION, QUANTITE, HT, TVA, TTC, TAUX_TVA, DESTOCKER, "
             "AJOUTER_CREANCE) "
             "VALUES (:ID, :ID, :K, :D, :C, :A, 1, (SELECT ID_FAMILLE FROM ARTICLES WHERE ID_ART = :A), "
             "(SELECT DESIGNATION FROM ARTICLES WHERE ID_ART = :A), :Q, :HT, :TVA, :TTC, :T, :DES, 1)",
             p);
    }

    // The cross-tab's rows as "customer: field=value ..." for the fields asked, empty cells shown "-".
    QStringList rows(ArticlePivot pivot, QDate du, QDate au, const QStringList& fields)
    {
        ensurePivotQueries(*dm);
        data::Dataset& ds = dm->ds(articlePivotDataset(pivot));
        openForPeriod(ds, du, au);
        ds.fetchAll();
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r) {
            QString row = ds.valueAt(r, ds.field("DENOMINATION").index()).toString() + ":";
            for (const QString& f : fields) {
                const QVariant v = ds.valueAt(r, ds.field(f).index());
                row += " " + f + "=" + (v.isNull() ? QStringLiteral("-") : moneyFromVariant(v).toString(2));
            }
            out << row;
        }
        ds.close();
        return out;
    }

    std::unique_ptr<TDM> dm;
    int key = 100;
    const QDate yearStart{2026, 1, 1}, yearEnd{2026, 12, 31};
};

TEST_F(SalesPivots, CustomersByArticleNetReturnsAndTotalEveryStatisticalArticle)
{
    const QStringList fields{"MNT1", "MNT2", "MNT3", "MNT4", "MNT41"};
    struct Case
    {
        ArticlePivot pivot;
        QDate du, au;
        QStringList expected;
    };
    const Case cases[] = {
        // Articles 1, 3 and 4 head the columns; the laying service is not statistical; the invoice
        // that took nothing out of stock has no quantity, but its value is sold.
        {ArticlePivot::Quantities,
         yearStart,
         yearEnd,
         {"EURL Atlas: MNT1=0.00 MNT2=6.00 MNT3=1.00 MNT4=- MNT41=7.00",
          "SARL El Nour: MNT1=7.00 MNT2=5.00 MNT3=- MNT4=- MNT41=12.00"}},
        {ArticlePivot::Values,
         yearStart,
         yearEnd,
         {"EURL Atlas: MNT1=6000.00 MNT2=4500.00 MNT3=500.00 MNT4=- MNT41=11000.00",
          "SARL El Nour: MNT1=7000.00 MNT2=3750.00 MNT3=- MNT4=- MNT41=10750.00"}},
        // March alone: the tiles are the only column.
        {ArticlePivot::Quantities,
         QDate(2026, 3, 1),
         QDate(2026, 3, 31),
         {"SARL El Nour: MNT1=7.00 MNT2=- MNT3=- MNT4=- MNT41=7.00"}},
        {ArticlePivot::Values, QDate(2026, 5, 1), QDate(2026, 5, 31), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.du.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(rows(c.pivot, c.du, c.au, fields), c.expected);
    }
}

// A production sheet's consumption and an other exit take goods out of stock but sell nothing; a
// delivery note and the invoice made from it are one sale.
TEST_F(SalesPivots, OnlySalesCountAndAnInvoicedNoteOnce)
{
    const QDate mar20(2026, 3, 20);
    addLine({4, mar20, 1, 1, 5, "5000"});  // consumption of a production sheet
    addLine({10, mar20, 1, 1, 2, "2000"}); // other exit
    addLine({2, mar20, 1, 4, 3, "300"});   // a note of 3 sand bags ...
    const int note = key;
    addLine({1, mar20, 1, 4, 3, "300", 0}); // ... and the invoice made from it
    exec("UPDATE ENTETE_SORTIES SET FACTURE = 1, ID_FACTURE = :F WHERE ID_ENT_SORT = :N",
         {{"F", key}, {"N", note}});
    // March's statistical articles: the tiles, then the sand.
    const QStringList fields{"MNT1", "MNT2", "MNT41"};
    EXPECT_EQ(rows(ArticlePivot::Quantities, QDate(2026, 3, 1), QDate(2026, 3, 31), fields),
              QStringList{"SARL El Nour: MNT1=7.00 MNT2=3.00 MNT41=10.00"});
    EXPECT_EQ(rows(ArticlePivot::Values, QDate(2026, 3, 1), QDate(2026, 3, 31), fields),
              QStringList{"SARL El Nour: MNT1=7000.00 MNT2=300.00 MNT41=7300.00"});
}

// A credit note of a price brings no goods back: it leaves the quantities as they are and nets the
// values, as it nets the sales journal.
TEST_F(SalesPivots, APriceCreditNoteNetsTheValuesAndLeavesTheQuantities)
{
    addLine({5, QDate(2026, 3, 20), 1, 1, 10, "1000", 0}); // 100 off the price of each of the 10 tiles
    const QStringList fields{"MNT1", "MNT41"};
    const QDate d1(2026, 3, 1), d2(2026, 3, 31);
    EXPECT_EQ(rows(ArticlePivot::Quantities, d1, d2, fields),
              QStringList{"SARL El Nour: MNT1=7.00 MNT41=7.00"});
    EXPECT_EQ(rows(ArticlePivot::Values, d1, d2, fields),
              QStringList{"SARL El Nour: MNT1=6000.00 MNT41=6000.00"});
}

TEST_F(SalesPivots, HeadingsNameTheNumberedColumnsOfThePeriod)
{
    const QStringList codes = periodArticleCodes(*dm, yearStart, yearEnd);
    EXPECT_EQ(codes, (QStringList{"CR-30-ORIG", "CIMENT-ORIGINE-ALGER1", ""}));
    QStringList fields{"DENOMINATION", "ACTIVITE", "ADRESSE"};
    for (int i = 1; i <= 41; ++i)
        fields << "MNT" + QString::number(i);
    const QList<PivotHeading> articles = articleHeadings(fields, codes);
    QStringList shown;
    for (const PivotHeading& h : articles)
        if (h.visible)
            shown << h.caption;
    // The origin code cut to 20 characters; the article without one has no column.
    EXPECT_EQ(shown, (QStringList{"DENOMINATION", "ACTIVITE", "ADRESSE", "CR-30-ORIG", "CIMENT-ORIGINE-ALGER",
                                  "T O T A L"}));

    EXPECT_EQ(periodFamilies(*dm, yearStart, yearEnd), (QStringList{"MATERIAUX", "DIVERS"}));
    EXPECT_EQ(periodFamilies(*dm, QDate(2026, 3, 1), QDate(2026, 3, 31)), QStringList{"MATERIAUX"});
}

TEST(PivotHeadings, FamilyColumnsTakeTheFamiliesInOrderAndHideTheOthers)
{
    const QStringList fields{"ID_CLIENT", "DENOMINATION", "QTE1", "QTE2", "QTE3", "QTE10"};
    struct Case
    {
        QStringList families;
        QStringList shown;
    };
    const Case cases[] = {
        {{}, {"DENOMINATION"}},
        {{"CARREAUX", "CIMENTS", "SABLES"}, {"DENOMINATION", "CARREAUX", "CIMENTS", "SABLES"}},
        // A family without a name leaves its column hidden; one named like a column keeps it.
        {{"QTE FAMILLE", ""}, {"DENOMINATION", "QTE FAMILLE"}},
        {{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"}, {"DENOMINATION", "A", "B", "C", "J"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.families.join(',').toStdString());
        QStringList shown;
        for (const PivotHeading& h : familyHeadings(fields, c.families))
            if (h.visible)
                shown << h.caption;
        EXPECT_EQ(shown, c.shown);
    }
    EXPECT_TRUE(tooManyArticlesWarning(40).isEmpty());
    EXPECT_TRUE(tooManyArticlesWarning(41).contains("41 articles"));
}

TEST_F(SalesPivots, WorkbooksCarryTheCompanyHeaderTheirTitlesOnTheNinthRowAndASumRow)
{
    QTemporaryDir dir;
    struct Case
    {
        SalesWorkbook which;
        QString lastHeader;
        QString firstTitle;
        int sumColumn;
        double sum;
        int rows;
    };
    const Case cases[] = {
        // Atlas's two exempt lines of cement make one row.
        {SalesWorkbook::Exempt,
         QString::fromUtf8("Etat des ventes en Exonération du : 01/01/2026 au : 31/12/2026"),
         QString::fromUtf8("N°"), 8, 4500, 1},
        // Tiles 10 less the 3 brought back (the invoice of delivered goods is not counted twice),
        // cement 5 + 4 + 2, the laying service, the sand.
        {SalesWorkbook::Cumulated, "Liste des tiers", "REF", 4, 16750, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(salesWorkbookDataset(c.which).toStdString());
        const QString path = dir.filePath(salesWorkbookDataset(c.which) + ".xlsx");
        exportSalesWorkbook(*dm, c.which, yearStart, yearEnd, "01/01/2026", "31/12/2026", path);
        const std::optional<excel::Sheet> sheet = excel::WorkbookReader(path).sheet(0);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->name, "Etat_des_ventes");
        EXPECT_EQ(sheet->cell(0, 0), QString::fromUtf8(vorta::test::company::kName));
        EXPECT_EQ(sheet->cell(1, 0).toString().left(11), "ACTIVITE : ");
        EXPECT_EQ(sheet->cell(6, 0), c.lastHeader);
        ASSERT_GE(sheet->merged.size(), 7);
        for (int r = 0; r < 7; ++r)
            EXPECT_EQ(sheet->merged[r].firstRow, r);
        EXPECT_GT(sheet->merged[0].lastColumn, 0);
        EXPECT_EQ(sheet->cell(8, 0), c.firstTitle);
        EXPECT_EQ(sheet->rowCount(), 9 + c.rows + 1);
        EXPECT_DOUBLE_EQ(sheet->cell(9 + c.rows, c.sumColumn).toDouble(), c.sum);
        EXPECT_FALSE(dm->ds(salesWorkbookDataset(c.which)).isActive());
    }
}

TEST_F(SalesPivots, ArticleWorkbookHeaderPlacesTheCompanyAndThePeriod)
{
    const excel::ExportOptions options =
        articlePivotExportOptions(companyRow(*dm), "01/03/2026", "31/03/2026");
    EXPECT_EQ(options.titleRow, 7);
    QStringList blocks;
    for (const excel::HeaderBlock& b : options.headerBlocks)
        blocks << excel::cellName(b.firstRow, b.firstColumn) + ":" +
                      excel::cellName(b.lastRow, b.lastColumn) + " " + b.text.section(" : ", 0, 0);
    EXPECT_EQ(blocks,
              (QStringList{"A1:D1 Denomination", QString::fromUtf8("A2:D2 Activité"), "A3:D3 Adresse",
                           QString::fromUtf8("A4:B4 N° R.C."), "A5:B5 N.I.F.",
                           QString::fromUtf8("A6:B6 N° ARTICLE"), QString::fromUtf8("A7:B7 N° Télphone"),
                           "C4:G5 ETAT VENTES", "C6:G6 PERIODE DU"}));
    EXPECT_EQ(options.headerBlocks.last().text, "PERIODE DU : 01/03/2026 AU : 31/03/2026");
    EXPECT_EQ(options.headerBlocks.first().text,
              QString::fromUtf8("Denomination : ") + QString::fromUtf8(vorta::test::company::kName));
}

} // namespace
} // namespace vorta::sales::test
