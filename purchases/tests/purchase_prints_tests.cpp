// The purchase prints laid out and written to PDF, read back; the by-product and flat line queries
// and the recap over the stored documents.
#include "purchases_fixture.h"

#include "core/report/report_project.h"
#include "core/testing/hostile_names.h"
#include "core/testing/pdf_text.h"
#include "purchase_print_rows.h"
#include "purchases/printing/purchase_prints.h"
#include "purchases/purchase_schema.h"

#include <QDir>
#include <QTemporaryDir>

namespace vorta::purchases::test {

// Each test starts from its own company copy holding the printed documents, and compares the text
// taken back from a real PDF instead of the layout objects.
class PurchasePrints : public PurchasesTest
{
protected:
    void SetUp() override
    {
        // The base set-up creates dm, which the next two calls use, so it has to come first.
        PurchasesTest::SetUp();
        writePrintedPurchases(dm->TR_VORTA);
        ensurePurchaseViewQueries(*dm);
    }
    // The headers of a kind over the year, as the lists open them, on `id` when given.
    data::Dataset& headers(int kind, int id = 0)
    {
        // There is one header dataset for the whole data module: a new call reopens it and moves
        // any reference returned earlier to the new kind and record. It is closed first so that
        // the parameters and the changed SQL line count at the next open.
        data::Dataset& h = dm->ENTET_ENTREES();
        h.close();
        h.setParam("NATURE_ENTREE", kind);
        h.setParam("D1", QDate(2026, 1, 1));
        h.setParam("D2", QDate(2026, 12, 31));
        h.setSqlLine(2, "AND DATE_FACT BETWEEN :D1 AND :D2");
        h.open();
        // With id 0 the record stays where open() left it. A document that is not found marks the
        // test as failed but does not stop it.
        if (id)
            EXPECT_TRUE(h.locate("ID_ENT_ENT", id));
        return h;
    }
    // Prints the current record of `h` and returns the text of its PDF, or an empty string when no
    // document came out. simplified() turns each run of white space into one blank, which is why
    // the expected texts can span several columns, such as "4 500.00 855.00 5 355.00".
    QString printed(const documents::DocumentPrint& print, data::Dataset& h)
    {
        documents::PrintRun run(h, project, ui);
        const std::optional<report::Document> doc = run.previewCurrent(print);
        if (!doc)
            return {};
        const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
        // The file name is the same for each print, so the old file goes first: a write that
        // failed would otherwise be read back as the previous print.
        QFile::remove(pdf);
        doc->writePdf(pdf);
        return vorta::test::pdfText(pdf).simplified();
    }

    // Loaded from the runtime folder's reports when the fixture is constructed, before SetUp runs.
    report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath(QStringLiteral("reports")));
    QTemporaryDir dir;
};

TEST_F(PurchasePrints, EveryLayoutOfTheFamilyIsInTheProject)
{
    // A layout name that the program lists but the project lacks is reported by name, and the loop
    // goes on to the others.
    for (const QString& layout : purchase_layouts::all())
        EXPECT_TRUE(project.contains(layout)) << layout.toStdString();
}

// One document of each member read back from its PDF: its number, its supplier, a line and its totals.
TEST_F(PurchasePrints, EachDocumentPrintsItsNumberSupplierLinesAndTotals)
{
    // Each text in `shown` has to be in the PDF and none in `absent`. The absent ones tell close
    // layouts apart: "Rem.%" is missing from BR but present in BRLD. In "Carreau 30x30 10 500.00
    // 10 19" the figures are quantity 10, price 500.00, discount 10 % and VAT 19 %. The amount in
    // words spells 8307, the net to pay, and not the 8407 before the discount.
    struct Case
    {
        const char* layout;
        int kind, id;
        QStringList shown, absent;
    } cases[] = {
        {"BR",
         kPurchase,
         kPrintedPurchase,
         {"BON DE RECEPTION", "B.R. N° : 00007", "Facture N° : F-2026-15", "SARL Argiles des Bibans",
          "34/00-0044556B15", "Dépôt : Dépôt central", "A terme", "CR30", "Carreau 30x30", "4 500.00",
          "Ciment 50 kg", "7 300.00", "1 107.00", "8 407.00", "8 307.00"},
         {"Rem.%", "Arrêtée", "DETAILLE"}},
        {"BRLD",
         kPurchase,
         kPrintedPurchase,
         {"BON DE RECEPTION DETAILLE", "B.R. N° : 00007", "SARL Argiles des Bibans", "Rem.%",
          "Carreau 30x30 10 500.00 10 19", "450.00 4 500.00", "8 307.00"},
         {"Unité"}},
        {"FACT_FOURNISSEUR",
         kPurchase,
         kPrintedPurchase,
         {"FACTURE FOURNISSEUR", "F-2026-15", "DU : 01/03/2026 AU : 31/03/2026", "SARL Argiles des Bibans",
          "Carreau 30x30", "4 500.00 855.00 5 355.00", "2 800.00 252.00 3 052.00", "8 307.00",
          "Arrêtée la présente facture à la somme de : Huit Mille Trois Cent Sept Dinars"},
         {}},
        {"Bon_Retour_achats",
         kCreditNote,
         kPrintedCreditNote,
         {"BON DE RETOUR", "Avoir N° : 00003", "Cimenterie de Ain Touta", "CIM", "Ciment 50 kg", "1 400.00",
          "1 526.00"},
         {"Carreau"}},
        {"BRDD",
         1,
         kPrintedImportFile,
         {"Dossier N° : 12", "D10 N° : D10-55", "Cimenterie de Ain Touta", "Carreau 30x30"},
         {"Montant HT", "Net à payer", "Facture N°"}},
        {"BON_RECEPTION_DD",
         1,
         kPrintedImportFile,
         {"BON DE RECEPTION DETAILLE", "D10 N° : D10-55", "Rem.%", "2 469.00"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        // Reopened for each case, since the kind changes and the print is made from the record
        // located here.
        data::Dataset& h = headers(c.kind, c.id);
        const QString text = printed(purchaseDocumentPrint(*dm, QString::fromLatin1(c.layout), {}), h);
        for (const QString& s : c.shown)
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
        for (const QString& s : c.absent)
            EXPECT_FALSE(text.contains(s)) << s.toStdString();
    }
}

// A document's PDF file is named after its invoice number (its reception number without one), whatever
// was typed as that number.
TEST_F(PurchasePrints, TheDocumentsFileNameIsAPlainNameWhateverTheNumber)
{
    data::Dataset& h = headers(kPurchase, kPrintedPurchase);
    // Made once, before the loop; the file name is asked for again after each number is set.
    const documents::DocumentPrint print = purchaseDocumentPrint(*dm, "BR", {});
    for (const QString& number : vorta::test::hostileDocumentNumbers()) {
        SCOPED_TRACE(number.toStdString());
        h.edit();
        // Both numbers are set, because the name falls back on the reception number when the
        // invoice number is empty.
        h.field("NUM_FACT").setValue(number);
        h.field("NUM_DOS").setValue(number);
        EXPECT_TRUE(vorta::test::isPlainFileName(print.pdfFileName()));
        // The number is never posted, so the stored purchase stays as it was for the next turn.
        h.cancel();
    }
}

TEST_F(PurchasePrints, ThePeriodListsPrintTheirRowsAndSums)
{
    // Only one document of this kind is stored, hence "Nombre de factures : 1" below.
    data::Dataset& purchases = headers(kPurchase, kPrintedPurchase);
    QString text = printed(
        invoiceStatePrint(*dm, "LISTE DES FACTURES D'ACHATS", "01/01/2026", "31/12/2026", {}), purchases);
    for (const char* s :
         {"LISTE DES FACTURES D'ACHATS", "Du 01/01/2026 au 31/12/2026", "00007 F-2026-15 10/03/2026",
          "SARL Argiles des Bibans", "8 307.00", "Nombre de factures : 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();

    // The transport statement is expected to show the lines of this view, so the view is opened on
    // the period before the print. Three lines count: 4500 + 2800 + 2469 = 9 769.00 net and 5355 +
    // 3052 + 2469 = 10 876.00 with tax. The line of quantity 0 and the credit note are not among
    // them.
    data::Dataset& byProduct = dm->ds("LISTE_ACHAT_PRODUITS");
    byProduct.setParam("DU", QDate(2026, 1, 1));
    byProduct.setParam("AU", QDate(2026, 12, 31));
    byProduct.open();
    text = printed(transportServicesPrint(*dm, "01/01/2026", "31/12/2026", clock.today(), {}), purchases);
    for (const char* s :
         {"ETAT DES PRESTATIONS DE TRANSPORT", "Du : 01/01/2026 Au : 31/12/2026", "Le : 14/03/2026", "D10-55",
          "1 234.50", "00123-116-16", "Lignes : 3", "9 769.00", "10 876.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();

    // The recap knows no period until the flat line view was opened.
    EXPECT_FALSE(openRecap(*dm, QDate(), QDate()));
    // The recap groups by product and unit cost, so Carreau 30x30 has one row at 450.00 and
    // another at 1 234.50. The 6 of Ciment 50 kg are the purchase's 4 and the credit note's 2, for
    // 2800 + 1400 = 4 200.00.
    ASSERT_TRUE(openRecap(*dm, QDate(2026, 1, 1), QDate(2026, 12, 31)));
    text = printed(recapPrint(*dm, "01/01/2026", "31/12/2026", {}), purchases);
    for (const char* s : {"RECAPITULATIF DES ACHATS PAR PRODUIT", "Ciment 50 kg 700.00 6 4 200.00",
                          "Carreau 30x30 450.00 10 4 500.00", "Carreau 30x30 1 234.50 2 2 469.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    // The stored documents are all of March 2026, so the year 2025 has nothing to sum up and the
    // answer is false.
    EXPECT_FALSE(openRecap(*dm, QDate(2025, 1, 1), QDate(2025, 12, 31)));

    // headers(1) reopens the dataset that `purchases` refers to, so from here on that name no
    // longer stands on the purchase.
    text = printed(importFilesPrint(*dm, "01/01/2026", "31/12/2026", {}), headers(1));
    for (const char* s :
         {"ETAT DES DOSSIERS IMPORTATION", "12 D10-55 05/03/2026", "2 469.00", "Nombre de dossiers : 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
}

// The by-product view lists the lines of local purchases and import files that carry a quantity,
// with the import file's D10 number and landed unit cost; the flat view lists every entry header of
// the period with each of its lines, filtered by the server on the columns the grid shows.
TEST_F(PurchasePrints, TheViewsListTheLinesOfThePeriod)
{
    data::Dataset& byProduct = dm->ds("LISTE_ACHAT_PRODUITS");
    byProduct.setParam("DU", QDate(2026, 1, 1));
    byProduct.setParam("AU", QDate(2026, 12, 31));
    byProduct.open();
    QStringList rows;
    for (int r = 0; r < byProduct.recordCount(); ++r) {
        byProduct.moveTo(r);
        // Reads from the record moveTo() has just reached, so it has to be called inside the loop.
        auto f = [&](const char* name) { return byProduct.field(name).asString(); };
        rows << QStringList{f("NUM_FACT"), f("FOURNISSEUR"), f("PRODUIT"), f("QUANTITE"),
                            f("P_U_DA"),   f("HT"),          f("TTC")}
                    .join('|');
    }
    // For the import file the NUM_FACT column holds the D10 number, and 1234.50 is 2469 over 2
    // units.
    EXPECT_EQ(rows.join("\n").toStdString(),
              "D10-55|Cimenterie de Ain Touta|Carreau 30x30|2|1234.50|2469.00|2469.00\n"
              "F-2026-15|SARL Argiles des Bibans|Carreau 30x30|10|450.00|4500.00|5355.00\n"
              "F-2026-15|SARL Argiles des Bibans|Ciment 50 kg|4|700.00|2800.00|3052.00");
    byProduct.close();
    // The view is closed before the filter is put in and keeps the period set above. "cimenterie"
    // finds "Cimenterie de Ain Touta", so the case of the letters does not matter.
    byProduct.applyFilter(kByProductFilterLine,
                          {{"FOURNISSEUR", data::FilterCondition::Contains, "cimenterie"}});
    byProduct.open();
    EXPECT_EQ(byProduct.recordCount(), 1);

    data::Dataset& flat = dm->ds("LISTE_ENTREES");
    flat.setParam("d1", QDate(2026, 3, 1));
    flat.setParam("d2", QDate(2026, 3, 31));
    flat.open();
    // All rows are fetched before counting, so that the count does not depend on how many have
    // been read so far.
    flat.fetchAll();
    EXPECT_EQ(flat.recordCount(), 5); // three lines of the purchase, one of the credit note, one of the file
    flat.close();
    flat.applyFilter(kFlatFilterLine, {{"DESIGNATION", data::FilterCondition::Contains, "ciment"}});
    flat.open();
    flat.fetchAll();
    // One line of the purchase and the one of the credit note. The import file's supplier also
    // contains "Ciment", but the filter looks at the article's name only.
    EXPECT_EQ(flat.recordCount(), 2);
}

} // namespace vorta::purchases::test
