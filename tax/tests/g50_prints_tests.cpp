// The return printed on its form, the recap and the VAT-recovery statement read back from their PDF
// files, and the VAT-recovery workbook read back, on the test company after a month of documents.
#include "core/excel/workbook_reader.h"
#include "core/testing/db_fixture.h"
#include "core/testing/money_literals.h"
#include "core/testing/pdf_text.h"
#include "core/testing/test_company.h"
#include "tax/g50_prints.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace vorta::tax {
namespace {

using vorta::test::m;

// Builds one G50 return for March 2026 from a few documents and reads its printed and exported
// forms back. SetUp inserts the documents, fills and stores the return, then prepares the
// identity, the report runner and the print object that the tests share. A test asks the print
// object for a layout, renders it to PDF and searches the text, or writes the recovery workbook
// and reads its cells. The order in SetUp matters: the return is computed from the rows already
// inserted, and the recap reads the stored return.
class G50Printed : public ::testing::Test
{
protected:
    void SetUp() override
    {
        copies = vorta::test::freshTestCompany("g50_prints");
        database.setParams(vorta::test::embeddedParams(copies.company));
        database.connect();
        tr = std::make_unique<db::Transaction>(database);
        tr->start();
        exec("UPDATE CODE_TVA SET CODE = 'E3B22' WHERE ID_TVA = 1");
        exec("UPDATE CODE_TVA SET CODE = 'E3B21' WHERE ID_TVA = 2");
        // Article 3 goes under E3B21 and the others under E3B22. The sale below is of article 1,
        // so its VAT must print on the E3B22 line.
        exec("UPDATE ARTICLES SET ID_CODE_TVA = CASE WHEN ID_ART = 3 THEN 2 ELSE 1 END");
        exec("UPDATE MAGAZINS SET NIN = '198019010012345', BP = '', INSPECTION = 'INSP. EL EULMA' WHERE "
             "ID_MAG = 1");
        // The VAT is 19 % of 84 033.62, rounded to 15 966.39, which brings the total to 100
        // 000.01.
        exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
             "ID_MAGAZIN, "
             "CESSION, TOTAL_HT, TOTAL_TVA, TOTAL_TTC, TIMBRE) VALUES (9001, 1, 'P1', '2026-03-10', 1, 1, 0, "
             "84033.62, "
             "15966.39, 100000.01, 1000)");
        exec(
            "INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, DATE_PIECE, QUANTITE, HT, "
            "TAUX_TVA, TVA, TTC, ID_MAGAZIN, DESTOCKER, CESSION) VALUES (9001, 9001, 1, 1, '2026-03-10', 1, "
            "84033.62, 19, 15966.39, 100000.01, 1, 0, 0)");
        exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, DATE_FACT, ID_FOURN, "
             "ID_MAGAZIN, MOIS, "
             "ANNEE, TOTAL_TTC, TOTAL_TVA) VALUES (9002, 5, 'FS-77', '2026-03-04', 10, 1, 3, 2026, 11900, "
             "1900)");
        // MOIS and ANNEE place this purchase in March 2026 although its invoice dates from
        // December 2025. That gap makes it an omitted deduction, listed apart from FS-77, whose
        // date falls in the month itself.
        exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, DATE_FACT, ID_FOURN, "
             "ID_MAGAZIN, MOIS, "
             "ANNEE, TOTAL_TTC, TOTAL_TVA) VALUES (9003, 5, 'FS-12', '2025-12-20', 11, 1, 3, 2026, 595, 95)");
        G50BuildInput in;
        in.period = period;
        in.today = QDate(2026, 4, 2);
        in.company = readG50Company(*tr, QStringLiteral("Sétif"), {});
        in.tlsCodes = tlsCodes(*tr);
        in.vatCodes = vatCodes(*tr);
        fillG50Return(record, in, *tr);
        // periodReturns reads stored returns, so without this call the recap would not have this
        // one.
        storeG50Return(*tr, record);
        // Read after the update of MAGAZINS, as the N.I.N. and the inspection expected on the
        // prints come from there.
        identity =
            readG50Identity(*tr, QString::fromUtf8(vorta::test::company::kName), QStringLiteral("Sétif"));
        runner = std::make_unique<report::ReportRunner>(
            report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath(QStringLiteral("reports"))));
        prints = std::make_unique<G50Prints>(*runner, identity);
    }

    void exec(const QString& sql) { db::executeSql(*tr, sql); }
    QString pdf(const QString& layout)
    {
        // The file is named after the running test, so a second call in the same test writes to
        // the same path. Read the first PDF before rendering the next.
        const QString path = vorta::test::tempRoot() + "/" + vorta::test::currentTestName() + ".pdf";
        runner->renderToPdf(layout, path);
        return path;
    }
    // A page's text with its runs of blanks folded, so that a caption and its amount read as one line.
    static QString folded(const QString& page)
    {
        // replace() changes the string it is called on, hence the copy of the const page. Line
        // breaks are kept, so a caption and its amount match only when printed on the same line.
        return QString(page).replace(QRegularExpression("[ \\t]+"), " ");
    }

    vorta::test::CompanyCopies copies;
    db::Database database;
    std::unique_ptr<db::Transaction> tr;
    const G50Period period{"M", 3, 2026};
    G50Return record;
    G50Identity identity;
    // prints is made from *runner, so runner comes first here and in SetUp; being declared last,
    // prints is also destroyed first.
    std::unique_ptr<report::ReportRunner> runner;
    std::unique_ptr<G50Prints> prints;
};

TEST_F(G50Printed, TheReturnPrintsEachTotalOnItsPage)
{
    // Stops the test at once if the computed total is wrong, before any page is read. It is the
    // VAT to pay of 13 971 plus the stamp of 1 000.
    ASSERT_EQ(record.amount("MONTANT_A_PAYER"), m("14971"));
    const QStringList pages = vorta::test::pdfPages(pdf(prints->prepareReturn(record)));
    // An assertion rather than an expectation, because the pages are then taken by index.
    ASSERT_EQ(pages.size(), 4);
    const QString p1 = folded(pages[0]), p3 = folded(pages[2]), p4 = folded(pages[3]);
    for (const QString& page : {p1, p3, p4}) {
        EXPECT_TRUE(page.contains("N.I.F. : 000219012345678")) << page.toStdString();
        EXPECT_TRUE(page.contains("N.I.N. : 198019010012345"));
        EXPECT_TRUE(page.contains("Période : M 3/2026"));
    }
    EXPECT_TRUE(p1.contains(QString::fromUtf8(vorta::test::company::kName)));
    EXPECT_TRUE(p1.contains("Article d'imposition : 19011234567"));
    EXPECT_TRUE(p1.contains(QString::fromUtf8("Adresse : Zone industrielle, Sétif")));
    EXPECT_TRUE(p1.contains("MONTANT TOTAL A PAYER 14 971")) << p1.toStdString();
    // Stamp duty: the invoice of 100 000.01 in band 3 at 2 %, which charged 1 000.
    EXPECT_TRUE(p3.contains("TIMBRE SUR VENTES TAUX : 2 % 100 000 2.00 1 000")) << p3.toStdString();
    EXPECT_TRUE(p3.contains("TOTAL 6 1 000"));
    // VAT: 84 030 at 19 % = 15 966; deductions 1 900 and the omitted 95.
    EXPECT_TRUE(p4.contains("[E3B22] 84 030 0 84 030 19 15 966")) << p4.toStdString();
    EXPECT_TRUE(p4.contains("TVA sur achats de biens et services [E3B92] 1 900"));
    EXPECT_TRUE(p4.contains("Autres déductions [E3B96] 95"));
    // 15 966 less 1 900 and 95 gives 13 971: the deductions of the month and the omitted one both
    // lower the VAT to pay.
    EXPECT_TRUE(p4.contains("TVA à payer (C - B) [E3B00] 13 971"));
}

TEST_F(G50Printed, TheRecapListsThePeriodsReturns)
{
    const QString text =
        folded(vorta::test::pdfText(pdf(prints->prepareRecap("M 3/2026", periodReturns(*tr, period)))));
    EXPECT_TRUE(text.contains("RECAPITULATIF G50 : M 3/2026")) << text.toStdString();
    // Stamp and VAT stand in their own columns, 1 000 and 13 971, before the line's total of 14
    // 971. With a single return in the period, the grand total is the same.
    EXPECT_TRUE(text.contains("G50 avec timbre 0 0 1 000 13 971 14 971")) << text.toStdString();
    EXPECT_TRUE(text.contains("TOTAL 14 971"));
}

// The omitted flag goes both to recoveryLines, which picks the documents, and to prepareRecovery,
// which completes the title, so the two must agree. Each statement sums its own documents: 1 900
// and 95, never the two together.
TEST_F(G50Printed, TheRecoveryStatementsListTheirDocuments)
{
    struct Case
    {
        bool omitted;
        const char* title;
        const char* line;
        const char* total;
    };
    const Case cases[] = {
        {false, "PERIODE : M 3/2026", "FS-77 04/03/2026 11 900.00 1 900.00", "TOTAL T.V.A. 1 900.00"},
        {true, "PERIODE : M 3/2026 T.V.A. OMISE", "FS-12 20/12/2025 595.00 95.00", "TOTAL T.V.A. 95.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const QString layout = prints->prepareRecovery("M 3/2026", "02/04/2026",
                                                       recoveryLines(*tr, period, c.omitted), c.omitted);
        const QString text = folded(vorta::test::pdfText(pdf(layout)));
        EXPECT_TRUE(text.contains(c.title)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.line)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.total));
        EXPECT_TRUE(text.contains("A Sétif, le 02/04/2026"));
        EXPECT_TRUE(text.contains("Inspection : INSP. EL EULMA"));
    }
}

// March has one purchase to list and May none, so the second case shows that an empty statement
// still has its heading, its captions and a sum.
TEST_F(G50Printed, TheRecoveryWorkbookHasItsHeadingAndSums)
{
    struct Case
    {
        G50Period period;
        int rows;
        double vat;
    };
    for (const Case& c : {Case{{"M", 3, 2026}, 1, 1900}, Case{{"M", 5, 2026}, 0, 0}}) {
        SCOPED_TRACE(c.period.text().toStdString());
        // The row count in the name gives the two cases separate files.
        const QString path = vorta::test::tempRoot() + "/" + vorta::test::currentTestName() +
                             QString::number(c.rows) + ".xlsx";
        exportRecoveryWorkbook(path, recoveryLines(*tr, c.period, false), identity, c.period.text(), nullptr);
        // The reader is a temporary that ends with this statement, so the sheet is copied into a
        // local value.
        const excel::Sheet sheet = *excel::WorkbookReader(path).sheet(0);
        EXPECT_EQ(sheet.cell(0, 0).toString(),
                  QString::fromUtf8("DENOMINATION : ") + QString::fromUtf8(vorta::test::company::kName));
        EXPECT_EQ(sheet.cell(1, 0).toString(), QString::fromUtf8("ADRESSE : Zone industrielle, Sétif"));
        EXPECT_EQ(sheet.cell(2, 0).toString(), "N.I.F. : 000219012345678");
        EXPECT_EQ(sheet.cell(5, 0).toString(), "B.P. : ");
        EXPECT_EQ(sheet.cell(6, 0).toString(), "ETAT DE RECUPERATION TVA : PERIODE : " + c.period.text());
        // Rows and columns count from 0. The heading fills rows 0 to 6, row 7 stays blank, row 8
        // holds the captions and the documents start at row 9.
        EXPECT_FALSE(sheet.cell(7, 0).isValid());
        EXPECT_EQ(sheet.cell(8, 2).toString(), "DENOMINATION");
        EXPECT_EQ(sheet.cell(8, 8).toString(), "TVA");
        if (c.rows == 1) {
            EXPECT_EQ(sheet.cell(9, 2).toString(), "SARL Argiles des Bibans");
            EXPECT_EQ(sheet.cell(9, 6).toString(), "FS-77");
        }
        // The sum follows the last document: row 10 for March with its one line, row 9 for May,
        // where it takes the place of the first document and is 0.
        EXPECT_DOUBLE_EQ(sheet.cell(9 + c.rows, 8).toDouble(), c.vat);
        // The number of merged ranges does not depend on how many documents are listed.
        EXPECT_EQ(sheet.merged.size(), 7);
    }
}

} // namespace
} // namespace vorta::tax
