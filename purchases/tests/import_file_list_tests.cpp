// The import file list on the test company: listed by the date of the customs declaration, a new
// file's values, the lock kept by a declined deletion, a deletion taking lines and attached invoices,
// and the cost-calculation sheet read back from its PDF.
#include "purchases_fixture.h"

#include "core/money/format.h"
#include "core/report/report_project.h"
#include "core/testing/pdf_text.h"
#include "purchases/import_file_list.h"
#include "purchases/printing/purchase_prints.h"

#include <QDir>
#include <QTemporaryDir>

namespace vorta::purchases::test {

// Drives the import file list against a real database: a test writes its files and invoices by
// SQL, opens the list over a period, acts on it, then checks the dataset, the recorded messages or
// the stored rows. The helpers share the fixture's data module and its transaction. Rows a test
// wants listed from the start must be stored before list is called, as that is where the period's
// files are opened. Each test ends by closing those datasets through closeImportFiles.
class ImportFileListTest : public PurchasesTest
{
protected:
    // An import file with one line; its declaration and file dates as given.
    int storeFile(const char* number, const QDate& declared, const QDate& opened, int locked = 1)
    {
        // The key is drawn from the generator first, because the line below and the caller's
        // attached invoices need it.
        const int id = value("SELECT GEN_ID(ENTETE_ENTREES_ID_ENT_ENT_GEN, 1) FROM RDB$DATABASE").toInt();
        // The number goes into both NUM_DOS and NUM_D10, while the two dates stay apart so that a
        // test can tell which one filters. CV_DINARS (150000) and CV_D10 (155000) differ on
        // purpose: a figure read back shows which column it came from.
        exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_DOS, DATE_DOS, NUM_D10, DATE_D10, "
             "DATE_FACT, ID_FOURN, DENOMINATION, CV_DINARS, CV_D10, LOCKED, VEROUILLE) VALUES (:ID, 1, :N, "
             ":DOS, "
             ":N, :D10, :DOS, 10, 'SARL Argiles des Bibans', 150000, 155000, :L, 0)",
             {{"ID", id}, {"N", number}, {"DOS", opened}, {"D10", declared}, {"L", locked}});
        exec("INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, DATE_ENTREE, ID_ARTICLE, QUANTITE, "
             "ID_MAGAZIN) VALUES (GEN_ID(ENTREES_ID_ENTREE_GEN, 1), :ID, 1, :D, 1, 5, 1)",
             {{"ID", id}, {"D", declared}});
        return id;
    }
    void attach(int file, const char* number, const QVariant& supplier, const QVariant& fiscal,
                const char* ht)
    {
        // With TVA and TIMBRE at 0, the one amount serves as both MNT_HT and TTC. Either supplier
        // may be a null QVariant, which stores NULL.
        exec("INSERT INTO FACT_DD_JOINTE (ID_FACT, ID_DD, NUM_FACT, DATE_FACT, ID_FOURN, ID_FOURN_FISCAL, "
             "MNT_HT, TVA, TIMBRE, TTC, TYPE_FACT) VALUES (GEN_ID(FACT_DD_JOINTE_ID_FACT_GEN, 1), :F, :N, "
             "'2026-03-05', :S, :FS, :HT, 0, 0, :HT, 'TRANSIT')",
             {{"F", file}, {"N", number}, {"S", supplier}, {"FS", fiscal}, {"HT", ht}});
    }
    std::unique_ptr<ImportFileList> list(const QDate& from, const QDate& to)
    {
        // Commits the rows written so far, so that a later rollback cannot take them away, and
        // keeps the transaction in use.
        dm->TR_VORTA.commitRetaining();
        openImportFiles(*dm, from, to);
        return std::make_unique<ImportFileList>(*dm, ui, clock, documents::ListUser{7, false});
    }
    QStringList listed()
    {
        QStringList numbers;
        data::Dataset& h = dm->ENTET_ENTREES();
        // Everything is fetched before counting, so that the loop covers the whole result and not
        // just the rows read so far.
        h.fetchAll();
        for (int r = 0; r < h.recordCount(); ++r)
            numbers << h.valueAt(r, h.field("NUM_D10").index()).toString();
        return numbers;
    }
};

TEST_F(ImportFileListTest, FilesAreListedByTheirDeclarationDateWhateverTheFileDate)
{
    storeFile("D-MARS", QDate(2026, 3, 10), QDate(2026, 1, 20));
    // Declared in February but opened on 2 March: a list filtered on DATE_DOS would show it in
    // March and lose D-MARS, opened in January.
    storeFile("D-FEV", QDate(2026, 2, 25), QDate(2026, 3, 2));
    storeFile("D-MARS-2", QDate(2026, 3, 12), QDate(2026, 3, 12));
    exec("UPDATE PARAMETRES SET ORDER_ASC = 1");
    // Closed so that the settings are read again with the new ORDER_ASC, not from rows loaded
    // before the update.
    dm->PARAMETRES().close();
    auto files = list(QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(listed().join(" ").toStdString(), "D-MARS D-MARS-2");
    files->setPeriod(QDate(2026, 2, 1), QDate(2026, 2, 28));
    EXPECT_EQ(listed().join(" ").toStdString(), "D-FEV");
    // Local purchases of the same dates are not import files.
    exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_DOS, DATE_FACT, DATE_D10) VALUES "
         "(GEN_ID(ENTETE_ENTREES_ID_ENT_ENT_GEN, 1), 2, '9', '2026-02-10', '2026-02-10')");
    // The same period is set again to reread the list after the insert. The purchase has its
    // DATE_D10 inside the period, so only its NATURE_ENTREE can keep it out; if listed, it would
    // add a blank entry, its NUM_D10 being unset.
    files->setPeriod(QDate(2026, 2, 1), QDate(2026, 2, 28));
    EXPECT_EQ(listed().join(" ").toStdString(), "D-FEV");
    closeImportFiles(*dm);
}

TEST_F(ImportFileListTest, ANewFileStartsUnnumberedTodayWithItsChargesSpreadIntoThePurchaseDepot)
{
    exec("UPDATE PARAMETRES SET ID_DEPOT_ACHAT = 2");
    dm->PARAMETRES().close();
    auto files = list(QDate(2026, 1, 1), QDate(2026, 12, 31));
    QVariantMap seen;
    // The callback stands in for the entry screen. The values must be copied inside it, since the
    // new record is gone once add returns.
    files->add([&] {
        data::Dataset& h = dm->ENTET_ENTREES();
        for (const char* column :
             {"NUM_DOS", "NATURE_ENTREE", "DATE_DOS", "ID_TYPE_AUTRES_ENTREES", "ID_MAGAZIN", "LOCKED"})
            seen[column] = h.field(column).value();
    });
    EXPECT_EQ(seen["NUM_DOS"].toString(), "0");
    EXPECT_EQ(seen["NATURE_ENTREE"].toInt(), kImportFile);
    EXPECT_EQ(seen["DATE_DOS"].toDate(), QDate(2026, 3, 14));
    EXPECT_EQ(seen["ID_TYPE_AUTRES_ENTREES"].toInt(), 1);
    EXPECT_EQ(seen["ID_MAGAZIN"].toInt(), 2);
    EXPECT_EQ(seen["LOCKED"].toInt(), 1);
    // Given up by its screen, the new file leaves nothing behind.
    EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 1").toInt(), 0);
    closeImportFiles(*dm);
}

TEST_F(ImportFileListTest, ChangingNeedsAFileAndAnUnlockedOne)
{
    auto files = list(QDate(2026, 1, 1), QDate(2026, 12, 31));
    bool shown = false;
    EXPECT_FALSE(files->modify([&] { shown = true; }));
    EXPECT_TRUE(ui.messages.contains("Rien à modifier"));
    storeFile("D-1", QDate(2026, 3, 10), QDate(2026, 3, 10), 1);
    // The list is opened again because the file was stored after the first opening.
    files = list(QDate(2026, 1, 1), QDate(2026, 12, 31));
    // Cleared so that the exact comparison below sees the second refusal alone.
    ui.messages.clear();
    EXPECT_FALSE(files->modify([&] { shown = true; }));
    EXPECT_FALSE(shown);
    // Locked: the refusal says why and how to free the file.
    EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(documents::list_texts::kLockedDocument)});
    closeImportFiles(*dm);
}

TEST_F(ImportFileListTest, ADeclinedDeletionLocksTheFileAndAConfirmedOneTakesItsLinesAndInvoices)
{
    // Stored unlocked (0), so that the 1 read after the declined deletion can only come from
    // remove.
    const int file = storeFile("D-1", QDate(2026, 3, 10), QDate(2026, 3, 10), 0);
    attach(file, "T-1", 11, QVariant(), "1000");
    auto files = list(QDate(2026, 1, 1), QDate(2026, 12, 31));
    ui.confirmAnswers = {false};
    EXPECT_FALSE(files->remove());
    EXPECT_EQ(committed("SELECT LOCKED FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 1").toInt(), 1);
    // The double click takes LOCKED from 1 back to 0, the state in which the first deletion was
    // tried.
    ASSERT_TRUE(files->doubleClick(true));
    EXPECT_EQ(committed("SELECT LOCKED FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 1").toInt(), 0);
    ui.confirmAnswers = {true};
    EXPECT_TRUE(files->remove());
    // Whole tables are counted, which works because this file is the only one the test stores.
    for (const char* table : {"ENTETE_ENTREES", "ENTREES", "FACT_DD_JOINTE"})
        EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(), 0)
            << table;
    closeImportFiles(*dm);
}

// The sheet lists each attached invoice once, under the supplier who invoiced it (whatever its fiscal
// supplier), the file's customs value, and rows that would be identical only once.
TEST_F(ImportFileListTest, TheCostSheetListsEachInvoiceOnceAndTheFileItself)
{
    const int file = storeFile("D-77", QDate(2026, 3, 10), QDate(2026, 3, 10));
    attach(file, "TR-1", 10, 11, "1000");       // two suppliers: once, under the invoicing one
    attach(file, "TR-2", 11, 11, "250");        // the same one twice: once
    attach(file, "TR-3", 10, QVariant(), "80"); // no fiscal supplier: once
    attach(file, "TR-3", 10, QVariant(), "80"); // an identical row: once
    attach(file, "TR-4", QVariant(), 11, "40"); // only a fiscal supplier: under it
    const int other = storeFile("D-78", QDate(2026, 3, 11), QDate(2026, 3, 11));
    attach(other, "AUTRE", 10, QVariant(), "999"); // another file's
    auto files = list(QDate(2026, 1, 1), QDate(2026, 12, 31));
    // Two files are listed, and previewCurrent prints the current record, so the dataset must
    // stand on D-77.
    ASSERT_TRUE(dm->ENTET_ENTREES().locate("ID_ENT_ENT", file));

    db::Query q(dm->TR_VORTA, importCostSheetStatement());
    q.bind("ID_ENT_ENT", file);
    q.open();
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1 %2 %3")
                    .arg(q.fieldValue("NUM_FACT").toString(), q.fieldValue("DENOMINATION").toString(),
                         formatNumber(moneyFromVariant(q.fieldValue("TTC")), "0.00"));
    // Sorted so that the comparison does not depend on the order the statement returns.
    rows.sort();
    EXPECT_EQ(rows.join(" | ").toStdString(),
              "D-77 SARL Argiles des Bibans 150000.00 | TR-1 SARL Argiles des Bibans 1000.00 | "
              "TR-2 Cimenterie de Ain Touta 250.00 | TR-3 SARL Argiles des Bibans 80.00 | "
              "TR-4 Cimenterie de Ain Touta 40.00");

    report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath(QStringLiteral("reports")));
    ASSERT_TRUE(project.contains(purchase_layouts::kImportCostSheet));
    documents::PrintRun run(dm->ENTET_ENTREES(), project, ui);
    const std::optional<report::Document> doc = run.previewCurrent(importCostSheetPrint(*dm, QString()));
    ASSERT_TRUE(doc);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("sheet.pdf");
    doc->writePdf(pdf);
    // Runs of blanks and line breaks become single spaces, so that phrases match however the PDF
    // splits them.
    const QString text = vorta::test::pdfText(pdf).simplified();
    EXPECT_TRUE(text.contains("FICHE CALCUL DE COUT")) << text.toStdString();
    EXPECT_TRUE(text.contains("D.D. N° D-77 du 10/03/2026")) << text.toStdString();
    EXPECT_EQ(text.count("TR-1"), 1) << text.toStdString();
    EXPECT_EQ(text.count("TR-3"), 1) << text.toStdString();
    // The trailing blank keeps a longer word beginning with the same letters from matching.
    EXPECT_FALSE(text.contains("AUTRE ")) << text.toStdString();
    // 150 000 + 1 000 + 250 + 80 + 40
    EXPECT_TRUE(text.contains("151 370.00")) << text.toStdString();
    closeImportFiles(*dm);
}

} // namespace vorta::purchases::test
