// Supplier workbooks imported as purchase documents: how each layout reads its cells, the skip rules,
// the documents read back from the database, and the all-or-nothing rule (a row that cannot be read,
// a stopped import, a broken workbook leave nothing).
#include "purchases/supplier_workbook_import.h"
#include "purchases/tests/purchases_fixture.h"

#include "core/excel/excel_error.h"
#include "core/excel/workbook_editor.h"
#include "core/excel/workbook_writer.h"
#include "core/testing/user_workbook.h"

#include <cmath>
#include <gmock/gmock.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace vorta::purchases::test {

using namespace vorta::test::literals;

namespace {

// A sheet in memory: rows of cells from column 1, row 1 the titles.
excel::Sheet importSheet(const QList<QVariantList>& dataRows, const QString& name = QStringLiteral("Feuil1"))
{
    // Data row i of the list, counted from 0, gets sheet index i + 1 and shows in Excel as row i +
    // 2. That is why the tests read the first row with index 1 while the messages they expect for
    // it say "ligne 2".
    excel::Sheet s;
    s.name = name;
    s.rows << excel::SheetRow(QVariantList{QStringLiteral("titre")});
    for (const QVariantList& r : dataRows)
        s.rows << excel::SheetRow(r);
    return s;
}

// A Transport row: file, invoice, date, supplier, stock switch, truck, driver, payment mode, depot,
// article, quantity, unit price, HT, VAT, TTC, discount, month, year.
QVariantList transportRow(const QString& file, const QString& invoice, const QString& supplier,
                          const QString& article, double quantity, double price,
                          const QString& truck = "00123-116-19", const QString& driver = "Karim",
                          const QString& mode = "Espèces", const QString& depot = "Dépôt central")
{
    // The amounts follow from quantity and price at a VAT of 19 %: 10 at 600 gives 6000 before
    // tax, 1140 of VAT and 7140 with tax. The empty cell after the article is column 11, so the
    // quantity sits at index 11, column L, and the price at index 12.
    const double ht = quantity * price;
    return {file,    invoice,    QDate(2026, 3, 2), supplier, 1.0, truck,     driver,    mode, depot,
            article, QVariant(), quantity,          price,    ht,  ht * 0.19, ht * 1.19, 0.0,  3.0,
            2026.0};
}

void writeImportWorkbook(const QString& path, const excel::Sheet& sheet)
{
    // The row and column passed to the writer are the list indexes, from 0. Each row is walked
    // over its own size, because the title row has one cell while the data rows have up to 21.
    excel::WorkbookWriter w(path, sheet.name);
    for (int r = 0; r < sheet.rowCount(); ++r)
        for (int c = 0; c < sheet.rows[r].size(); ++c)
            w.writeValue(r, c, sheet.rows[r].at(c));
    // The workbook is closed before the function returns, because the callers hand the path
    // straight to the import.
    w.close();
}

// One cell value and the number it must read as. A missing or blank cell counts as 0, whereas text
// that is no number gives nullopt, so a typing mistake cannot pass for a zero quantity.
struct NumberCase
{
    const char* name;
    QVariant cell;
    std::optional<double> number;
};

// The date case can be checked by hand: 1 January 2024 is day 45292 in Excel, and 12 March comes
// 31 + 29 + 11 = 71 days later, hence 45363. The same date typed as text is refused as a number.
const NumberCase kNumbers[] = {
    {"no cell", QVariant(), 0.0},
    {"a number", 12.5, 12.5},
    {"blank text", QStringLiteral("  "), 0.0},
    {"text with a point", QStringLiteral("1234.5"), 1234.5},
    {"text with a comma and thousands", QStringLiteral("1 234,5"), 1234.5},
    {"an Excel date is its day number", QDate(2024, 3, 12), 45363.0},
    {"text that is no number", QStringLiteral("douze"), std::nullopt},
    {"a date typed as text", QStringLiteral("12/03/2024"), std::nullopt},
};

// A supplier's date text and the day it must give. An invalid QDate stands for a text that must
// not read as a date.
struct DateCase
{
    const char* text;
    QDate date;
};

const DateCase kDormaneDates[] = {
    {"12-03-2024 00:00:00", QDate(2024, 3, 12)}, // the time of day goes
    {"12/03/2024", QDate(2024, 3, 12)},
    {"1-3-2024", QDate(2024, 3, 1)},
    {"31-02-2024", QDate()}, // no such day
    {"2024-03-12", QDate()}, // year first is not the supplier's order
    {"", QDate()},
    {"le 12 mars", QDate()},
};

// The amounts of a row and the three unit prices they must give: before discount, the discount per
// unit, and net.
struct PriceCase
{
    const char* name;
    SupplierWorkbookLayout layout;
    double quantity, htBeforeDiscount, ht, unitPrice, discount;
    Money before, perUnitDiscount, net;
};

// For Dormane and Kestovia the amounts are divided by the quantity: 1000 / 10 = 100 before
// discount, 900 / 10 = 90 net, so 10 of discount per unit. 100 / 3 is kept to four decimals.
// Transport brings its own unit price, which is already net: with 120 and a discount of 15 the net
// price stays 120, not 105.
const PriceCase kPrices[] = {
    {"Dormane 1000 then 900 for 10", SupplierWorkbookLayout::Dormane, 10, 1000, 900, 0, 0, 100_m, 10_m, 90_m},
    {"Dormane without discount", SupplierWorkbookLayout::Dormane, 3, 100, 100, 0, 0, 33.3333_m, 0_m,
     33.3333_m},
    {"Kestovia 1000 for 4", SupplierWorkbookLayout::Kestovia, 4, 1000, 1000, 0, 0, 250_m, 0_m, 250_m},
    {"Transport's unit price as given", SupplierWorkbookLayout::Transport, 5, 600, 600, 120, 15, 120_m, 15_m,
     120_m},
};

} // namespace

TEST(SupplierWorkbookCells, NumbersTextsAndDates)
{
    for (const NumberCase& c : kNumbers) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(importCellNumber(c.cell), c.number);
    }
    EXPECT_EQ(importCellText(QVariant()), "");
    // A whole number must come out without a decimal part, otherwise the same invoice typed once
    // as a number and once as text would give two different invoice numbers and escape the
    // duplicate check.
    EXPECT_EQ(importCellText(1234.0), "1234"); // a number typed as an invoice number
    EXPECT_EQ(importCellText(12.5), "12.5");
    EXPECT_EQ(importCellText(QDate(2024, 3, 12)), "12/03/2024");
    for (const DateCase& c : kDormaneDates) {
        SCOPED_TRACE(c.text);
        const auto d = dormaneDate(QString::fromUtf8(c.text));
        // An empty result is turned into an invalid QDate, so the refused texts of the table
        // compare equal to their QDate() entries.
        EXPECT_EQ(d.value_or(QDate()), c.date);
    }
}

TEST(SupplierWorkbookCells, UnitPricesOfEachLayout)
{
    for (const PriceCase& c : kPrices) {
        SCOPED_TRACE(c.name);
        SupplierWorkbookRow row;
        row.quantity = c.quantity;
        row.htBeforeDiscount = c.htBeforeDiscount;
        row.ht = c.ht;
        row.unitPrice = c.unitPrice;
        row.discount = c.discount;
        // Only the five amounts are filled in: the prices are worked out from them and the layout,
        // with no need for an article, a supplier or a date.
        const SupplierWorkbookPrices p = supplierWorkbookPrices(row, c.layout);
        EXPECT_EQ(p.priceBeforeDiscount, c.before);
        EXPECT_EQ(p.discount, c.perUnitDiscount);
        EXPECT_EQ(p.net, c.net);
    }
}

TEST(SupplierWorkbookCells, LayoutsReadTheirColumns)
{
    // Dormane: the rate as a fraction, the date as a text, the supplier in column 21.
    QVariantList dormane(21);
    dormane[0] = "BL-77";
    dormane[1] = "12-03-2024 00:00:00";
    dormane[6] = "CR30";
    dormane[7] = 10.0;
    dormane[10] = 1000.0;
    dormane[12] = 900.0;
    // The fraction 0.19 must be read as a rate of 19, the percentage the documents store. The VAT
    // of 171 beside it is 19 % of the 900 left after discount, not of the 1000 before it.
    dormane[13] = 0.19;
    dormane[14] = 171.0;
    dormane[15] = 1071.0;
    dormane[16] = "Karim";
    dormane[17] = "00123-116-19";
    dormane[20] = "F0001";
    const SupplierWorkbookRow d =
        readSupplierWorkbookRow(importSheet({dormane}), 1, SupplierWorkbookLayout::Dormane);
    EXPECT_EQ(d.invoiceNumber, "BL-77");
    // The delivery number in the first column serves as both invoice number and file number in
    // this layout.
    EXPECT_EQ(d.fileNumber, "BL-77");
    EXPECT_EQ(d.date, QDate(2024, 3, 12));
    EXPECT_EQ(d.articleRef, "CR30");
    EXPECT_DOUBLE_EQ(d.vatRate.value_or(0), 19);
    EXPECT_EQ(d.supplierCode, "F0001");
    EXPECT_EQ(d.truck, "00123-116-19");

    // Kestovia: the rate from the amounts, the rows counted on column 13.
    QVariantList kestovia(13);
    // The delivery number is entered as a numeric cell on purpose: it has to come back as the text
    // "5512".
    kestovia[1] = 5512.0;
    kestovia[2] = "Ciment 50 kg";
    kestovia[3] = QDate(2026, 3, 2);
    kestovia[7] = 4.0;
    kestovia[9] = 1000.0;
    kestovia[10] = 190.0;
    kestovia[11] = 1190.0;
    kestovia[12] = "x";
    // Two filled rows, a blank one, then a filled one again: the count must be 2 and not 3, since
    // rows after a gap are not reached.
    const excel::Sheet k = importSheet({kestovia, kestovia, QVariantList{}, kestovia});
    EXPECT_EQ(supplierWorkbookRowCount(k, SupplierWorkbookLayout::Kestovia), 2); // a blank row ends the data
    // A2 empty: no data at all, whatever follows.
    EXPECT_EQ(supplierWorkbookRowCount(
                  importSheet({QVariantList{}, transportRow("1", "F-1", "F0001", "CR30", 1, 1)}),
                  SupplierWorkbookLayout::Transport),
              0);
    const SupplierWorkbookRow r = readSupplierWorkbookRow(k, 1, SupplierWorkbookLayout::Kestovia);
    EXPECT_EQ(r.invoiceNumber, "5512");
    // The sheet holds no rate, so it is worked out from the amounts: 190 / 1000 gives 19 %.
    EXPECT_DOUBLE_EQ(r.vatRate.value_or(0), 19);
    EXPECT_EQ(r.date, QDate(2026, 3, 2));
}

TEST(SupplierWorkbookCells, UnreadableRowsNameTheirCell)
{
    // One spoiled cell per case. The column is counted from 1, as the message gives it beside its
    // letter, so the matching list index is one less.
    struct Case
    {
        const char* name;
        SupplierWorkbookLayout layout;
        int column; // from 1
        QVariant value;
        const char* expected;
    };
    // Transport and Dormane differ in how they take a date. Transport expects a real date cell,
    // which is a number in Excel, so "hier" is reported as not being a number. Dormane's dates are
    // texts, so its message speaks of a date and gives the expected order.
    const Case cases[] = {
        {"Transport: text as the quantity", SupplierWorkbookLayout::Transport, 12, "dix",
         "Feuille « Livraisons », ligne 2, colonne L (12) : « dix » n'est pas un nombre."},
        {"Transport: text as the date", SupplierWorkbookLayout::Transport, 3, "hier",
         "Feuille « Livraisons », ligne 2, colonne C (3) : « hier » n'est pas un nombre."},
        {"Dormane: a date that does not read", SupplierWorkbookLayout::Dormane, 2, "2024.03.12",
         "Feuille « Livraisons », ligne 2, colonne B (2) : « 2024.03.12 » n'est pas une date "
         "(jour/mois/année)."},
        {"Kestovia: no amount before tax", SupplierWorkbookLayout::Kestovia, 10, 0.0,
         "Feuille « Livraisons », ligne 2, colonne J (10) : le montant hors taxe est nul, division par "
         "zéro."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One base row serves both Transport and Dormane. It is widened to 21 cells so that
        // Dormane's supplier column exists, and its second cell takes a readable date, which the
        // Dormane case then overwrites.
        QVariantList row = transportRow("1", "F1", "F0001", "CR30", 2, 100);
        row.resize(21);
        row[1] = "12/03/2024"; // Dormane's date column
        row[12] = "x";         // Kestovia counts on column 13
        // Kestovia places its columns differently, so it gets a row of its own. The VAT of 190
        // stays while the amount before tax becomes 0, which makes the rate 190 / 0: this must end
        // in a message and not in an infinite rate.
        if (c.layout == SupplierWorkbookLayout::Kestovia) {
            row = QVariantList(13);
            row[3] = QDate(2026, 3, 2);
            row[7] = 4.0;
            row[10] = 190.0;
            row[11] = 1190.0;
            row[12] = "x";
        }
        // The bad value goes in last, over the otherwise prepared row, so it replaces whatever the
        // base row had in that column.
        row[c.column - 1] = c.value;
        try {
            readSupplierWorkbookRow(importSheet({row}, "Livraisons"), 1, c.layout);
            // Reached only when nothing was thrown. Without it a row that is wrongly accepted
            // would pass the test in silence. It does not end the loop, so the remaining cases
            // still run.
            ADD_FAILURE() << "the row was read";
        } catch (const WorkbookImportError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.expected));
        }
    }
}

// Runs imports against the fixture's company database. Two ways of reading back are used side by
// side: value() looks through the program's own transaction, committed() sees only what has been
// committed. A test that an import kept nothing needs the first to find rows left pending, and the
// second to find rows that were committed too early.
class SupplierWorkbookImportTest : public PurchasesTest
{
protected:
    void SetUp() override
    {
        // The base class comes first, because the settings below are written through the database
        // connection it prepares.
        PurchasesTest::SetUp();
        // The defaults are depot 2 and payment mode 1, while the names in transportRow() lead to
        // depot 1 and mode 2. The ids read back therefore tell whether a name was found in the
        // sheet or the default was used.
        exec("UPDATE PARAMETRES SET ID_DEPOT_ACHAT = 2, ID_DEF_M_REGL = 1");
        // Committed at once, so that a later rollback cannot take the settings away again and
        // other connections see them.
        dm->TR_VORTA.commitRetaining();
    }

    // Kind 2 is the purchase document, and the credit note tests pass 4. The day comes from the
    // fixture's clock, which keeps the entry date the same on each run. The supplier code is left
    // unset: Kestovia sheets name no supplier, so their tests must fill it in.
    SupplierWorkbookRequest request(SupplierWorkbookLayout layout, int kind = 2)
    {
        SupplierWorkbookRequest r;
        r.layout = layout;
        r.kind = kind;
        r.today = clock.today();
        r.userName = QStringLiteral("ALI");
        return r;
    }
    // Calls that use the default name share one path, so a second call replaces the workbook of
    // the first.
    QString workbook(const excel::Sheet& sheet, const QString& name = QStringLiteral("livraisons.xlsx"))
    {
        const QString path = dir.filePath(name);
        writeImportWorkbook(path, sheet);
        return path;
    }
    int documentsOf(int kind)
    {
        return committed(
                   QStringLiteral("select count(*) from ENTETE_ENTREES where NATURE_ENTREE = %1").arg(kind))
            .toInt();
    }
    // Everything is cast to text in the database, so dates compare as "2026-03-02" and amounts
    // with their stored decimals, as "7140.00". NULL stays NULL. The document is found by its
    // invoice number alone, so use this only while that number exists for a single kind: the same
    // invoice filed as a credit note would match too.
    QVariant committedHeader(const QString& invoice, const char* column)
    {
        return committed(
            QStringLiteral("select cast(%1 as varchar(40)) from ENTETE_ENTREES where NUM_FACT = '%2'")
                .arg(QLatin1String(column), invoice));
    }
    // Reads a column of the document's line through its header. The E. prefix is needed because
    // columns such as STOCKER and ID_MAGAZIN exist in both tables. The result is clear only for a
    // document with a single line, which is what each imported row creates.
    QVariant committedLine(const QString& invoice, const char* column)
    {
        return committed(
            QStringLiteral(
                "select cast(E.%1 as varchar(40)) from ENTREES E join ENTETE_ENTREES H on H.ID_ENT_ENT = "
                "E.ID_ENTETE where H.NUM_FACT = '%2'")
                .arg(QLatin1String(column), invoice));
    }

    // Each test has its own fixture object, hence its own directory, and the workbooks are deleted
    // with it.
    QTemporaryDir dir;
};

TEST_F(SupplierWorkbookImportTest, TransportRowsBecomeDocumentsAndSkipsAreCounted)
{
    // Seven rows: FA-1, FA-5 and FA-6 become documents, and the four others are skipped, each for
    // a different reason. Every counter therefore has to be exactly 1, and one reason counted in
    // place of another would show.
    const excel::Sheet sheet = importSheet({
        transportRow("101", "FA-1", "F0001", "CR30", 10, 600),
        transportRow("102", "FA-1", "F0001", "CIM", 5, 100),  // same supplier and invoice
        transportRow("103", "FA-2", "F0001", "CR30", 0, 600), // no quantity
        transportRow("104", "FA-3", "F0001", "NOPE", 1, 600), // unknown article
        transportRow("105", "FA-4", "F9999", "CR30", 1, 600), // unknown supplier
        transportRow("106", "FA-5", "F0002", "CIM", 20, 450.5, "00123-116-19", "Karim", "Chèque ?",
                     "Nulle part"),
        transportRow("107", "FA-6", "F0002", "CIM", 2, 10, "", ""), // no truck, no driver
    });
    // The company database may already hold trucks, so the count is taken beforehand and compared
    // as a difference.
    const int trucks = committed("select count(*) from CAMION").toInt();
    const SupplierWorkbookResult r =
        importSupplierWorkbook(*dm, workbook(sheet), request(SupplierWorkbookLayout::Transport));
    EXPECT_EQ(r.documents, 3);
    EXPECT_EQ(r.duplicates, 1);
    EXPECT_EQ(r.zeroQuantity, 1);
    EXPECT_EQ(r.unknownArticle, 1);
    EXPECT_EQ(r.unknownSupplier, 1);
    EXPECT_EQ(r.trucksCreated, 1); // two rows name it, one truck
    EXPECT_EQ(r.driversCreated, 1);
    EXPECT_TRUE(r.summary().startsWith("Fin opération d'importation...!"));
    EXPECT_TRUE(r.summary().contains("3 document(s) créé(s)")) << r.summary().toStdString();
    // One duplicate, one row without quantity, one unknown article and one unknown supplier make
    // the 4.
    EXPECT_TRUE(r.summary().contains("4 ligne(s) ignorée(s)")) << r.summary().toStdString();

    // Read back committed, as another workstation sees them.
    EXPECT_EQ(documentsOf(2), 3);
    EXPECT_EQ(committed("select count(*) from CAMION").toInt(), trucks + 1);
    EXPECT_EQ(committedHeader("FA-1", "NUM_DOS").toString(), "101");
    EXPECT_EQ(committedHeader("FA-1", "DATE_FACT").toString(), "2026-03-02");
    EXPECT_EQ(committedHeader("FA-1", "ID_FOURN").toInt(), 10);
    EXPECT_EQ(committedHeader("FA-1", "DENOMINATION").toString(), "SARL Argiles des Bibans");
    EXPECT_EQ(committedHeader("FA-1", "ID_MAGAZIN").toInt(), 1);   // "Dépôt central" found
    EXPECT_EQ(committedHeader("FA-1", "ID_REGLEMENT").toInt(), 2); // "Espèces" found
    EXPECT_EQ(committedHeader("FA-1", "LOCKED").toInt(), 1);
    EXPECT_EQ(committedHeader("FA-1", "STOCKER").toInt(), 1);
    EXPECT_EQ(committedHeader("FA-1", "TIMBRE").toString(), "0.00");
    // 10 at 600 is 6000, plus 19 % or 1140 of VAT, makes 7140. With a stamp duty of 0.00 the
    // amount to pay is the same.
    EXPECT_EQ(committedHeader("FA-1", "TOTAL_TTC").toString(), "7140.00");
    EXPECT_EQ(committedHeader("FA-1", "NET_A_PAYER").toString(), "7140.00");
    EXPECT_EQ(committedHeader("FA-1", "MOIS").toInt(), 3);
    EXPECT_EQ(committedHeader("FA-1", "ANNEE").toInt(), 2026);
    // The entry date is the day given in the request, not the invoice date of the row, which is 2
    // March.
    EXPECT_EQ(committedHeader("FA-1", "DATE_SAISIE").toString(), "2026-03-14");
    EXPECT_EQ(committedLine("FA-1", "ID_ARTICLE").toInt(), 1);
    EXPECT_EQ(committedLine("FA-1", "STOCKER").toInt(), 1); // the line takes its header's stock switch
    EXPECT_EQ(committedLine("FA-1", "QUANTITE").toDouble(), 10);
    EXPECT_EQ(committedLine("FA-1", "P_U_DA").toString(), "600.00");
    EXPECT_EQ(committedLine("FA-1", "HT").toString(), "6000.00");
    EXPECT_EQ(committedLine("FA-1", "TVA").toString(), "1140.00");
    EXPECT_EQ(committedLine("FA-1", "TAUX_TVA").toString(), "19.00");
    EXPECT_EQ(committedLine("FA-1", "COUT_ACHAT").toString(), "600.00");
    EXPECT_EQ(committedLine("FA-1", "ID_MAGAZIN").toInt(), 1);
    // Unknown payment mode and depot: the defaults of the settings.
    EXPECT_EQ(committedHeader("FA-5", "ID_MAGAZIN").toInt(), 2);
    EXPECT_EQ(committedHeader("FA-5", "ID_REGLEMENT").toInt(), 1);
    // Both documents must point at the same truck record: the second row that names it has to find
    // the one created earlier in the same import.
    EXPECT_EQ(committedHeader("FA-5", "ID_MATRICULE"), committedHeader("FA-1", "ID_MATRICULE"));
    EXPECT_TRUE(committedHeader("FA-6", "ID_MATRICULE").isNull());
    // Two rows buy this cement, FA-5 at 450.50 and then FA-6 at 10. The article keeps the price of
    // the row that comes later in the sheet.
    EXPECT_EQ(
        committed("select cast(DERNIER_P_ACHAT as varchar(20)) from ARTICLES where ID_ART = 3").toString(),
        "10.00");

    // The same workbook again: every row is now a duplicate.
    const SupplierWorkbookResult again =
        importSupplierWorkbook(*dm, workbook(sheet), request(SupplierWorkbookLayout::Transport));
    EXPECT_EQ(again.documents, 0);
    // The four are both FA-1 rows, FA-5 and FA-6. The other three rows filed nothing the first
    // time, so they are not duplicates now.
    EXPECT_EQ(again.duplicates, 4);
    EXPECT_EQ(documentsOf(2), 3);
    // As credit notes the invoices are new: the kind keeps its own numbers.
    EXPECT_EQ(
        importSupplierWorkbook(*dm, workbook(sheet), request(SupplierWorkbookLayout::Transport, 4)).documents,
        3);
    // Lines of a credit note carry the sign "-", since the goods leave the depot.
    EXPECT_EQ(committed("select count(*) from ENTREES where NATURE_ENTREE = 4 and SENS = '-'").toInt(), 3);
}

TEST_F(SupplierWorkbookImportTest, SupplierLayoutsDeriveTheirPrices)
{
    QVariantList dormane(21);
    dormane[0] = "BL-77";
    dormane[1] = "12-03-2026 08:15:00";
    dormane[6] = "CR30";
    dormane[7] = 10.0;
    dormane[10] = 1000.0;
    dormane[12] = 900.0;
    dormane[13] = 0.19;
    dormane[14] = 171.0;
    dormane[15] = 1071.0;
    dormane[16] = "Samir";
    dormane[17] = "00999-116-19";
    dormane[20] = "F0001";
    // A first row goes through alone, so the values read back below can only come from it.
    EXPECT_EQ(importSupplierWorkbook(*dm, workbook(importSheet({dormane})),
                                     request(SupplierWorkbookLayout::Dormane))
                  .documents,
              1);
    EXPECT_EQ(committedHeader("BL-77", "NUM_DOS").toString(), "BL-77");
    EXPECT_EQ(committedHeader("BL-77", "DATE_FACT").toString(), "2026-03-12");
    EXPECT_EQ(committedHeader("BL-77", "ID_MAGAZIN").toInt(), 2); // always the default purchase depot
    EXPECT_EQ(committedHeader("BL-77", "ID_REGLEMENT").toInt(), 1);
    EXPECT_EQ(committedHeader("BL-77", "TOTAL_HT_AVANT_REMISE").toString(), "1000.00");
    EXPECT_EQ(committedHeader("BL-77", "TOTAL_HT").toString(), "900.00");
    // The row has no stock switch as Transport has, yet the document and its line must be marked
    // as stocked.
    EXPECT_EQ(committedHeader("BL-77", "STOCKER").toInt(), 1);
    // The layout gives no month, so the header keeps NULL and nothing is derived from the delivery
    // date.
    EXPECT_TRUE(committedHeader("BL-77", "MOIS").isNull());
    // Unit values come from the row's totals: 1000 / 10 = 100 before discount, 900 / 10 = 90 net,
    // and the difference of 10 is the discount per unit. The header keeps the totals themselves.
    EXPECT_EQ(committedLine("BL-77", "P_U_DA_AV_REM").toString(), "100.00");
    EXPECT_EQ(committedLine("BL-77", "REMISE").toString(), "10.00");
    EXPECT_EQ(committedLine("BL-77", "P_U_DA").toString(), "90.00");
    EXPECT_EQ(committedLine("BL-77", "TAUX_TVA").toString(), "19.00");
    EXPECT_EQ(committedLine("BL-77", "HT").toString(), "900.00");
    EXPECT_EQ(committedLine("BL-77", "STOCKER").toInt(), 1);

    // Kestovia: every row filed for the picked supplier; a designation no article has is skipped.
    QVariantList kestovia(13);
    kestovia[1] = "K-1";
    kestovia[2] = "Ciment 50 kg";
    kestovia[3] = QDate(2026, 3, 3);
    kestovia[7] = 4.0;
    kestovia[9] = 1000.0;
    kestovia[10] = 90.0;
    kestovia[11] = 1090.0;
    kestovia[12] = "1";
    // A copy with another delivery number and another designation. The new number keeps it from
    // being a duplicate, so the unknown article is the reason left to skip it.
    QVariantList unknown = kestovia;
    unknown[1] = "K-2";
    unknown[2] = "Ciment 25 kg";
    SupplierWorkbookRequest k = request(SupplierWorkbookLayout::Kestovia);
    // The sheet has no supplier column, so the code picked by the user is the only source for it.
    k.supplierCode = "F0002";
    const SupplierWorkbookResult r =
        importSupplierWorkbook(*dm, workbook(importSheet({kestovia, unknown})), k);
    EXPECT_EQ(r.documents, 1);
    EXPECT_EQ(r.unknownArticle, 1);
    EXPECT_EQ(committedHeader("K-1", "ID_FOURN").toInt(), 11);
    // 90 of VAT on 1000 is 9 %, and 1000 for 4 units is 250 each. A rate other than 19 shows that
    // it is really computed from the row.
    EXPECT_EQ(committedLine("K-1", "TAUX_TVA").toString(), "9.00");
    EXPECT_EQ(committedLine("K-1", "P_U_DA").toString(), "250.00");
    EXPECT_EQ(committedLine("K-1", "REMISE").toString(), "0.00");
}

TEST_F(SupplierWorkbookImportTest, AFailingRowInTheMiddleKeepsNothing)
{
    // Each row has its own invoice, truck and driver. No row is skipped as a duplicate, and every
    // row read before the failure would add a truck, so records left behind by a partial import
    // show in the count.
    QList<QVariantList> rows;
    for (int i = 1; i <= 200; ++i)
        rows << transportRow(QString::number(i), QStringLiteral("N-%1").arg(i), "F0001", "CR30", 1, 10,
                             QStringLiteral("T-%1").arg(i), QStringLiteral("D-%1").arg(i));
    // Index 99 is the hundredth data row, which is row 101 of the sheet because of the title row.
    // 99 good rows come before it.
    rows[99][11] = QStringLiteral("1O"); // a letter O typed in the quantity of row 101
    const QString path = workbook(importSheet(rows));
    const int trucks = committed("select count(*) from CAMION").toInt();
    try {
        importSupplierWorkbook(*dm, path, request(SupplierWorkbookLayout::Transport));
        ADD_FAILURE() << "the import went through";
    } catch (const WorkbookImportError& e) {
        EXPECT_EQ(e.message(), "Feuille « Feuil1 », ligne 101, colonne L (12) : « 1O » n'est pas un nombre.");
    }
    // Nothing, neither in the transaction nor committed, and no truck of the first 99 rows.
    EXPECT_EQ(value("select count(*) from ENTETE_ENTREES where NATURE_ENTREE = 2").toInt(), 0);
    // Commits whatever the import may have left pending. If it had only abandoned its rows without
    // undoing them, they would appear in the next two counts.
    dm->TR_VORTA.commitRetaining();
    EXPECT_EQ(documentsOf(2), 0);
    EXPECT_EQ(committed("select count(*) from CAMION").toInt(), trucks);

    // Stopped half way: nothing either.
    rows[99][11] = 1.0;
    SupplierWorkbookRequest stopping = request(SupplierWorkbookLayout::Transport);
    // The callback's answer decides whether the import goes on: the first call that reports 120
    // rows or more returns false. By then many rows have been processed, so there is work to undo.
    stopping.progress = [](int done, int) { return done < 120; };
    const SupplierWorkbookResult stopped = importSupplierWorkbook(*dm, workbook(importSheet(rows)), stopping);
    // A stop asked for by the user is an ordinary result, not an exception. The document count
    // goes back to 0, because nothing that was written is kept.
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.documents, 0);
    EXPECT_EQ(value("select count(*) from ENTETE_ENTREES where NATURE_ENTREE = 2").toInt(), 0);
    EXPECT_EQ(committed("select count(*) from CAMION").toInt(), trucks);

    // Let run to the end: the 200 documents.
    int heard = 0;
    SupplierWorkbookRequest all = request(SupplierWorkbookLayout::Transport);
    // The answer doubles as a check on the total: any value other than 200 would stop the import,
    // and the document count below would then be 0.
    all.progress = [&heard](int done, int total) {
        heard = done;
        return total == 200;
    };
    // The same invoices are used a third time. Had the failed or the stopped run left any of them,
    // they would be skipped as duplicates and the count would fall short of 200.
    EXPECT_EQ(importSupplierWorkbook(*dm, workbook(importSheet(rows)), all).documents, 200);
    EXPECT_EQ(heard, 200);
    EXPECT_EQ(documentsOf(2), 200);
}

namespace {

// A Dormane row: delivery, date text, article, quantity, amounts before and after discount.
QVariantList dormaneImportRow(const QString& invoice, const QString& date, double quantity,
                              const QString& article = "CR30")
{
    // The amounts before and after discount are equal, so the unit price is 100 without discount:
    // a quantity of 10 gives 1000, 190 of VAT and 1190 with tax. Truck and driver stay empty.
    QVariantList row(21);
    row[0] = invoice;
    row[1] = date;
    row[6] = article;
    row[7] = quantity;
    row[10] = quantity * 100;
    row[12] = quantity * 100;
    row[13] = 0.19;
    row[14] = quantity * 19;
    row[15] = quantity * 119;
    row[20] = "F0001";
    return row;
}

// A Kestovia row: delivery, designation, date, quantity, HT 1000 with 90 of VAT.
QVariantList kestoviaImportRow(const QString& invoice, const QDate& date, double quantity)
{
    // The amounts are fixed whatever the quantity, so a quantity of 4 gives a unit price of 250.
    // The last cell must be filled, because the rows of this layout are counted on column 13.
    QVariantList row(13);
    row[1] = invoice;
    row[2] = "Ciment 50 kg";
    row[3] = date;
    row[7] = quantity;
    row[9] = 1000.0;
    row[10] = 90.0;
    row[11] = 1090.0;
    row[12] = "1";
    return row;
}

// Only the invoice date changes. The month and year cells keep 3 and 2026, so the date alone can
// put the row outside the fiscal year.
QVariantList transportRowOn(const QString& invoice, const QDate& date)
{
    QVariantList row = transportRow(invoice, invoice, "F0001", "CR30", 1, 10);
    row[2] = date;
    return row;
}

// A sheet of two data rows and the message expected for the second. The first row is acceptable,
// so there is a document to take back when the import stops.
struct YearCase
{
    const char* name;
    SupplierWorkbookLayout layout;
    excel::Sheet sheet; // row 3 lies outside the fiscal year (1 January to 31 December 2026)
    const char* expected;
};

} // namespace

TEST_F(SupplierWorkbookImportTest, ADocumentOutsideTheFiscalYearKeepsNothing)
{
    // The good rows of the first two cases lie on 1 January and 31 December. As the error names
    // row 3 and not row 2, both ends belong to the fiscal year.
    const YearCase cases[] = {
        {"Transport, the day before the year", SupplierWorkbookLayout::Transport,
         importSheet({transportRowOn("Y-1", QDate(2026, 1, 1)), transportRowOn("Y-2", QDate(2025, 12, 31))}),
         "Feuille « Feuil1 », ligne 3, colonne C (3) : Date hors exercice (31/12/2025)."},
        {"Dormane, the day after the year", SupplierWorkbookLayout::Dormane,
         importSheet({dormaneImportRow("Y-1", "31-12-2026 10:00:00", 1),
                      dormaneImportRow("Y-2", "01-01-2027 10:00:00", 1)}),
         "Feuille « Feuil1 », ligne 3, colonne B (2) : Date hors exercice (01/01/2027)."},
        {"Kestovia, a year back", SupplierWorkbookLayout::Kestovia,
         importSheet({kestoviaImportRow("Y-1", QDate(2026, 6, 1), 4),
                      kestoviaImportRow("Y-2", QDate(2025, 6, 1), 4)}),
         "Feuille « Feuil1 », ligne 3, colonne D (4) : Date hors exercice (01/06/2025)."},
    };
    for (const YearCase& c : cases) {
        SCOPED_TRACE(c.name);
        SupplierWorkbookRequest r = request(c.layout);
        // Needed for the Kestovia case, whose rows name no supplier.
        r.supplierCode = "F0002";
        try {
            // Takes the sheet directly from memory, so the rules are tested without writing and
            // reading a workbook.
            importSupplierSheet(*dm, c.sheet, r);
            ADD_FAILURE() << "the import went through";
        } catch (const WorkbookImportError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.expected));
        }
        EXPECT_EQ(value("select count(*) from ENTETE_ENTREES").toInt(), 0);
    }
    // A skipped row is no document: its date is not checked.
    QVariantList unknownArticle = transportRow("Y-2", "Y-2", "F0001", "NOPE", 1, 10);
    unknownArticle[2] = QDate(2024, 1, 1);
    const excel::Sheet skipped = importSheet({transportRowOn("Y-1", QDate(2026, 5, 1)), unknownArticle,
                                              transportRowOn("Y-3", QDate(2026, 12, 31))});
    // The first and third rows are filed. The middle one has an unknown article, so its date in
    // 2024 does not stop the import.
    EXPECT_EQ(importSupplierSheet(*dm, skipped, request(SupplierWorkbookLayout::Transport)).documents, 2);
    EXPECT_EQ(documentsOf(2), 2);
}

namespace {

// A sheet of credit notes and the start of the refusal it must meet.
struct CreditStockCase
{
    const char* name;
    QList<QVariantList> rows;
    const char* refusal; // how the message starts; empty: the credit notes are filed
};

} // namespace

// Ten tiles bought into the purchase depot (which held none) on 1 March; the credit notes give them
// back, judged as the entry screen judges each of its lines, on the stock the whole import leaves.
TEST_F(SupplierWorkbookImportTest, CreditNotesTheDepotCannotSupplyKeepNothing)
{
    // An ASSERT, because without these ten tiles in stock each case below would be refused for the
    // wrong reason.
    ASSERT_EQ(importSupplierSheet(*dm, importSheet({dormaneImportRow("A-1", "01-03-2026 08:00:00", 10)}),
                                  request(SupplierWorkbookLayout::Dormane))
                  .documents,
              1);
    // The order matters, since the cases share one database. The first four must leave nothing,
    // which is why R-1 can be used again. In the third, 6 + 6 = 12 exceeds the 10 bought. The
    // fifth files 4 and 6 and empties the depot. The last relies on that: one tile returned on 2
    // March leaves 9, then 5 on 5 March, then -1 on the 6th. It uses R-3, as R-1 and R-2 now
    // exist.
    const CreditStockCase cases[] = {
        {"more than was bought",
         {dormaneImportRow("R-1", "05-03-2026 08:00:00", 11)},
         "Feuille « Feuil1 », ligne 2, colonne H (8) : Quantité insuffisante en stock pour créer un avoir "
         "fournisseur."},
        {"before the purchase",
         {dormaneImportRow("R-1", "28-02-2026 08:00:00", 1)},
         "Feuille « Feuil1 », ligne 2, colonne H (8) : Quantité insuffisante en stock pour créer un avoir "
         "fournisseur."},
        {"two returns that fit apart, not together: the second is named",
         {dormaneImportRow("R-1", "05-03-2026 08:00:00", 6),
          dormaneImportRow("R-2", "06-03-2026 08:00:00", 6)},
         "Feuille « Feuil1 », ligne 3, colonne H (8) : Quantité insuffisante en stock pour créer un avoir "
         "fournisseur."},
        {"an article the depot holds none of, after one it holds",
         {dormaneImportRow("R-1", "05-03-2026 08:00:00", 2),
          dormaneImportRow("R-2", "05-03-2026 08:00:00", 1, "CIM")},
         "Feuille « Feuil1 », ligne 3, colonne H (8) : Quantité insuffisante en stock pour créer un avoir "
         "fournisseur."},
        {"everything bought given back in two", // filed: the depot is empty from 6 March on
         {dormaneImportRow("R-1", "05-03-2026 08:00:00", 4),
          dormaneImportRow("R-2", "06-03-2026 08:00:00", 6)},
         ""},
        {"an earlier return that leaves a later one short",
         {dormaneImportRow("R-3", "02-03-2026 08:00:00", 1)},
         "Feuille « Feuil1 », ligne 2, colonne H (8) : Quantité insuffisante en stock pour créer un avoir "
         "fournisseur.\nVous allez perturber le stock"},
    };
    // The number of credit notes expected so far. It grows with the case that succeeds, and after
    // a refused case the database must still hold exactly this many.
    int filed = 0;
    for (const CreditStockCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SupplierWorkbookRequest r = request(SupplierWorkbookLayout::Dormane, 4);
        if (*c.refusal == 0) {
            filed += importSupplierSheet(*dm, importSheet(c.rows), r).documents;
        } else {
            try {
                importSupplierSheet(*dm, importSheet(c.rows), r);
                ADD_FAILURE() << "the import went through";
            } catch (const WorkbookImportError& e) {
                // Only the start is compared, as the message may go on with further details.
                EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.refusal)))
                    << e.message().toStdString();
            }
        }
        // Checked both inside the transaction and as committed, so neither a pending credit note
        // nor one committed too early goes unnoticed.
        EXPECT_EQ(value("select count(*) from ENTETE_ENTREES where NATURE_ENTREE = 4").toInt(), filed);
        EXPECT_EQ(documentsOf(4), filed);
    }
    EXPECT_EQ(filed, 2);
}

// Without a purchase depot in the settings the layouts that file into it say so before the workbook
// is read (here, before finding it missing); the transport layout names its own depots, and stops at
// a row whose depot it cannot find.
TEST_F(SupplierWorkbookImportTest, LayoutsWithoutTheirPurchaseDepotSayWhatToSet)
{
    // Takes back the default depot that SetUp() had chosen, and commits so that the import finds
    // the setting empty.
    exec("UPDATE PARAMETRES SET ID_DEPOT_ACHAT = NULL");
    dm->TR_VORTA.commitRetaining();
    const struct
    {
        SupplierWorkbookLayout layout;
        bool refused;
    } cases[] = {
        {SupplierWorkbookLayout::Dormane, true},
        {SupplierWorkbookLayout::Kestovia, true},
        {SupplierWorkbookLayout::Transport, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.layout));
        SupplierWorkbookRequest r = request(c.layout);
        r.supplierCode = "F0002";
        // An empty text means that the settings are sufficient, so it has to be empty exactly for
        // the layout that is not refused.
        EXPECT_EQ(supplierWorkbookSettingsRefusal(*dm, c.layout).isEmpty(), !c.refused);
        if (!c.refused) {
            // The missing file shows how far the import got. Transport passes the settings check
            // and fails on opening the workbook, hence the reader's error type and not
            // WorkbookImportError.
            EXPECT_THROW(importSupplierWorkbook(*dm, dir.filePath("absent.xlsx"), r), excel::ExcelError);
            continue;
        }
        const excel::Sheet sheet = importSheet({c.layout == SupplierWorkbookLayout::Dormane
                                                    ? dormaneImportRow("P-1", "02-03-2026 08:00:00", 1)
                                                    : kestoviaImportRow("P-1", QDate(2026, 3, 2), 4)});
        // Both ways in, from a file and from a sheet in memory, must give the same refusal. With
        // the file missing, that message also proves that the settings are checked before the
        // workbook is opened.
        for (const auto& import : std::initializer_list<std::function<void()>>{
                 [&] { importSupplierWorkbook(*dm, dir.filePath("absent.xlsx"), r); },
                 [&] { importSupplierSheet(*dm, sheet, r); }}) {
            try {
                import();
                ADD_FAILURE() << "the import went through";
            } catch (const WorkbookImportError& e) {
                EXPECT_EQ(
                    e.message(),
                    "Le « Dépôt d'achat » n'est pas choisi dans « Paramètres » : les documents importés "
                    "n'auraient pas de dépôt. Choisissez-le, puis refaites l'importation.");
            }
        }
    }
    EXPECT_EQ(value("select count(*) from ENTETE_ENTREES").toInt(), 0);
    // A transport row whose depot is unknown or not given has no depot to fall back on: the import
    // stops there, the rows before it kept neither.
    const struct
    {
        const char* depot;
        const char* message;
    } depots[] = {
        {"Dépôt Oran", "Feuille « Feuil1 », ligne 3, colonne I (9) : le dépôt « Dépôt Oran » n'existe pas et "
                       "le « Dépôt d'achat » n'est pas choisi dans « Paramètres »."},
        {"", "Feuille « Feuil1 », ligne 3, colonne I (9) : aucun dépôt n'est indiqué et le « Dépôt d'achat » "
             "n'est pas choisi dans « Paramètres »."},
    };
    for (const auto& d : depots) {
        SCOPED_TRACE(d.depot);
        // The row with the bad depot stands between two good ones. The message must name row 3,
        // and the document of row 2 must be taken back with it.
        const excel::Sheet sheet = importSheet(
            {transportRow("1", "D-1", "F0001", "CR30", 1, 10),
             transportRow("2", "D-2", "F0001", "CR30", 1, 10, "00123-116-19", "Karim", "Espèces", d.depot),
             transportRow("3", "D-3", "F0001", "CR30", 1, 10)});
        try {
            importSupplierSheet(*dm, sheet, request(SupplierWorkbookLayout::Transport));
            ADD_FAILURE() << "the import went through";
        } catch (const WorkbookImportError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(d.message));
        }
        EXPECT_EQ(value("select count(*) from ENTETE_ENTREES").toInt(), 0);
        // The lines are counted as well as the headers, so that a line left without its document
        // would be found.
        EXPECT_EQ(value("select count(*) from ENTREES").toInt(), 0);
    }
    // A transport row naming a known depot goes in.
    EXPECT_EQ(importSupplierSheet(*dm, importSheet({transportRow("1", "P-2", "F0001", "CR30", 1, 10)}),
                                  request(SupplierWorkbookLayout::Transport))
                  .documents,
              1);
}

TEST_F(SupplierWorkbookImportTest, BrokenWorkbooksGetTheReadersErrors)
{
    const QString text = dir.filePath("notes.xlsx");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ceci n'est pas un classeur\n");
    // Closed before the import opens it, so the text is really on disk and not still in the
    // buffer.
    f.close();
    QFile good(workbook(importSheet({transportRow("1", "X-1", "F0001", "CR30", 1, 10)})));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    const QString truncated = dir.filePath("coupe.xlsx");
    QFile t(truncated);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    // An .xlsx file is a ZIP archive with its directory at the end. The first half alone still
    // begins like a workbook but has lost that directory.
    t.write(bytes.left(bytes.size() / 2));
    t.close();
    for (const QString& path : {text, truncated, dir.filePath("absent.xlsx")}) {
        SCOPED_TRACE(path.toStdString());
        // A file that cannot be read gives the reader's own error type. WorkbookImportError is for
        // workbooks that open but whose contents or settings do not allow the import.
        EXPECT_THROW(importSupplierWorkbook(*dm, path, request(SupplierWorkbookLayout::Transport)),
                     excel::ExcelError);
    }
    EXPECT_EQ(value("select count(*) from ENTETE_ENTREES").toInt(), 0);
}

TEST_F(SupplierWorkbookImportTest, XlsWorkbooksSavedByLibreOffice)
{
    const QString office = excel::findOfficeConverter();
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    // The name matters: the converter keeps the base name and changes the extension, so the result
    // is looked for as source.xls in the same directory.
    const QString xlsx =
        workbook(importSheet({transportRow("1", "XLS-1", "F0001", "CR30", 3, 25)}), "source.xlsx");
    QProcess convert;
    convert.start(office, {"--headless", "--convert-to", "xls", "--outdir", dir.path(), xlsx});
    // Starting an office program can be slow, hence a limit of two minutes. Whether the conversion
    // worked is judged by the file it has to leave, checked just below.
    ASSERT_TRUE(convert.waitForFinished(120000));
    const QString xls = dir.filePath("source.xls");
    ASSERT_TRUE(QFile::exists(xls));
    EXPECT_EQ(importSupplierWorkbook(*dm, xls, request(SupplierWorkbookLayout::Transport)).documents, 1);
    EXPECT_EQ(committedHeader("XLS-1", "DATE_FACT").toString(), "2026-03-02");
    EXPECT_EQ(committedLine("XLS-1", "HT").toString(), "75.00");
}

// An Excel 97-2003 workbook (tests/data/transport.xls, made by make_transport_xls.py beside it) with
// real date cells: read without any converter, each row a document filed as its cells say.
TEST_F(SupplierWorkbookImportTest, XlsWorkbooksOfTheTransportLayout)
{
    // The sample workbook is found through the environment variable VORTA_SOURCE_DIR, which must
    // be set when the test runs. Otherwise the next check stops the test and prints the path it
    // tried.
    const QString xls = qEnvironmentVariable("VORTA_SOURCE_DIR") + "/purchases/tests/data/transport.xls";
    ASSERT_TRUE(QFile::exists(xls)) << xls.toStdString();
    const SupplierWorkbookResult r =
        importSupplierWorkbook(*dm, xls, request(SupplierWorkbookLayout::Transport));
    EXPECT_EQ(r.documents, 2);
    EXPECT_EQ(r.skipped(), 0);
    // The two rows differ in depot, payment mode and stock switch, so a reader that mixed up these
    // columns or repeated the first row's values would fail.
    const struct
    {
        const char* invoice;
        const char* date;
        int depot, mode, stock;
        const char* ht;
    } rows[] = {
        {"XLS-1", "2026-03-02", 1, 2, 1, "75.00"},
        {"XLS-2", "2026-03-09", 2, 1, 0, "125.00"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.invoice);
        EXPECT_EQ(committedHeader(row.invoice, "DATE_FACT").toString(), row.date);
        EXPECT_EQ(committedHeader(row.invoice, "ID_MAGAZIN").toInt(), row.depot);
        EXPECT_EQ(committedHeader(row.invoice, "ID_REGLEMENT").toInt(), row.mode);
        EXPECT_EQ(committedHeader(row.invoice, "STOCKER").toInt(), row.stock);
        EXPECT_EQ(committedLine(row.invoice, "HT").toString(), row.ht);
    }
}

} // namespace vorta::purchases::test

namespace vorta::purchases::test {

// A transport workbook as another program writes it, one cell of its second row spoiled: a value its
// column cannot hold, a NaN, or a formula whose result the workbook does not keep. The import stops on
// that cell, says in French which one and why, and keeps nothing (no document, no truck).
struct OutsideValueCase
{
    // Also becomes part of the test's name, so it may hold only letters, digits and underscores
    // and must be unique in the table.
    const char* name;
    int column; // from 1
    QVariant value;
    const char* said;
};

// The text cases lie just over the limit or close to it: 13 characters where 12 fit, 129 or 130
// where 128 fit. The last case spoils column A, on which the rows are counted. If a formula
// without a result were taken for an empty cell there, the data would seem to end at row 2 and the
// import would succeed with a document missing.
const OutsideValueCase kOutsideValues[] = {
    {"invoice_number_over_12", 2, "FA-0123456789",
     "Feuille « Feuil1 », ligne 3, colonne B (2) : « FA-0123456789 » a 13 caractères, la zone en accepte "
     "12."},
    {"file_number_over_12", 1, "DOSSIER-00001",
     "Feuille « Feuil1 », ligne 3, colonne A (1) : « DOSSIER-00001 » a 13 caractères, la zone en accepte "
     "12."},
    {"long_truck_name", 6, QString(130, QLatin1Char('T')),
     "Feuille « Feuil1 », ligne 3, colonne F (6) : « TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT… » a 130 "
     "caractères, la zone en accepte 128."},
    {"long_driver_name", 7, QString(129, QLatin1Char('D')), "colonne G (7) : « DDDD"},
    {"huge_quantity", 12, 1e14,
     "Feuille « Feuil1 », ligne 3, colonne L (12) : 100 000 000 000 000 dépasse ce que la zone peut contenir "
     "(au plus 9 223 372 036 854)."},
    {"year_99999", 19, 99999.0,
     "Feuille « Feuil1 », ligne 3, colonne S (19) : 99 999 dépasse ce que la zone peut contenir (au plus "
     "32 767)."},
    {"nan_stock_switch", 5, std::nan(""),
     "Feuille « Feuil1 », ligne 3, colonne E (5) : « nan » n'est pas un nombre."},
    {"nan_month", 18, std::nan(""),
     "Feuille « Feuil1 », ligne 3, colonne R (18) : « nan » n'est pas un nombre."},
    {"formula_quantity", 12, "=M3*2",
     "La cellule L3 contient une formule dont le classeur ne garde pas le résultat (feuille « Feuil1 »)"},
    {"formula_counting_cell", 1, "=B3",
     "La cellule A3 contient une formule dont le classeur ne garde pas le résultat (feuille « Feuil1 »)"},
};

// Joins the import fixture with the table above, so each case runs as a test of its own, on a
// fresh fixture.
class OutsideValues : public SupplierWorkbookImportTest,
                      public ::testing::WithParamInterface<OutsideValueCase>
{
};

TEST_P(OutsideValues, StopTheImportNamingTheCell)
{
    const OutsideValueCase& c = GetParam();
    // The title row is part of this list, so index 2 is row 3 of the sheet. The good row before it
    // brings a new truck and a new driver, which the import would create before reaching the bad
    // cell.
    QList<QVariantList> rows = {
        {"titre"},
        transportRow("101", "FA-1", "F0001", "CR30", 10, 600, "T-NEUF", "Chauffeur neuf"),
        transportRow("102", "FA-2", "F0001", "CR30", 4, 600, "T-NEUF-2", "Autre")};
    rows[2][c.column - 1] = c.value;
    const QString path = dir.filePath("dehors.xlsx");
    vorta::test::writeCellsWorkbook(path, "Feuil1", rows);
    const int trucks = committed("select count(*) from CAMION").toInt();
    try {
        importSupplierWorkbook(*dm, path, request(SupplierWorkbookLayout::Transport));
        ADD_FAILURE() << "the workbook was imported";
    } catch (const WorkbookImportError& e) {
        // A search within the message, since some of the expected texts are only the part that
        // matters.
        EXPECT_THAT(e.message().toStdString(), ::testing::HasSubstr(c.said));
    }
    EXPECT_EQ(value("select count(*) from ENTETE_ENTREES").toInt(), 0);
    // Counted through the program's own transaction, so a truck written but not yet committed
    // would be seen as well.
    EXPECT_EQ(value("select count(*) from CAMION").toInt(), trucks);
}

INSTANTIATE_TEST_SUITE_P(SupplierWorkbookImport, OutsideValues, ::testing::ValuesIn(kOutsideValues),
                         [](const auto& info) { return std::string(info.param.name); });

// A transport document's stock switch holds for its line: marked "Stocker", the goods enter stock at
// the import, and "Valider" on the document afterwards leaves the stock as it is; unmarked, neither
// the import nor "Valider" stocks them.
TEST_F(SupplierWorkbookImportTest, ATransportDocumentEntersStockOnceAtTheImport)
{
    const struct
    {
        const char* invoice;
        double stockSwitch;
        double stocked; // the quantity the document adds to the stock
    } cases[] = {{"STK-1", 1, 10}, {"STK-0", 0, 0}};
    // The sum covers the article CR30 in the depot "Dépôt central", where the rows below go.
    // Without any stock record the sum is NULL, which coalesce turns into 0.
    const QString stockSql =
        "select coalesce(sum(QTE), 0) from STOCK_CUMULS where ID_ARTICLE = 1 and ID_MAGAZIN = 1";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.invoice);
        QVariantList row = transportRow(c.invoice, c.invoice, "F0001", "CR30", 10, 600);
        row[4] = c.stockSwitch;
        // Taken anew for each case, because the first document leaves its 10 units in the same
        // depot.
        const double before = committed(stockSql).toDouble();
        importSupplierWorkbook(*dm, workbook(importSheet({row})), request(SupplierWorkbookLayout::Transport));
        EXPECT_EQ(committedLine(c.invoice, "STOCKER").toInt(), int(c.stockSwitch));
        EXPECT_DOUBLE_EQ(committed(stockSql).toDouble(), before + c.stocked);

        // "Valider" on the unlocked document.
        exec(QStringLiteral("update ENTETE_ENTREES set LOCKED = 0 where NUM_FACT = '%1'").arg(c.invoice));
        // The import files its documents locked. The unlocking is committed before the list is
        // opened, so the screen finds a document it may modify.
        dm->TR_VORTA.commitRetaining();
        auto documents = list(2);
        // Places the list on the imported document, since modify() works on the current row.
        // Without it another document could be changed, hence the ASSERT.
        ASSERT_TRUE(dm->ENTET_ENTREES().locate("NUM_FACT", c.invoice));
        EXPECT_TRUE(documents->modify([&] {
            PurchaseEntry entry(*dm, ui, clock, nullptr, false);
            EXPECT_TRUE(entry.save());
        }));
        EXPECT_EQ(committedLine(c.invoice, "STOCKER").toInt(), int(c.stockSwitch));
        // The stock must still be as it was after the import. Had "Valider" entered the goods a
        // second time, the first case would show 20 units more than before instead of 10.
        EXPECT_DOUBLE_EQ(committed(stockSql).toDouble(), before + c.stocked);
    }
}

// The database refusing a write (here another workstation holding the article the import prices) is
// told in French, without the server's English, and nothing is kept.
TEST_F(SupplierWorkbookImportTest, ADatabaseRefusalIsToldInFrenchAndKeepsNothing)
{
    // A second connection to the same company database plays the other workstation.
    db::Database other;
    other.setParams(vorta::test::embeddedParams(copies.company));
    other.connect();
    {
        // The update changes no value, but it holds the article's record until this transaction
        // ends. The import has to write the purchase price to that same article and so runs into
        // it.
        db::Transaction holding(other);
        db::executeSql(holding,
                       QStringLiteral("UPDATE ARTICLES SET DESIGNATION = DESIGNATION WHERE ID_ART = 1"));
        try {
            importSupplierWorkbook(*dm,
                                   workbook(importSheet({transportRow("1", "LK-1", "F0001", "CR30", 2, 10)})),
                                   request(SupplierWorkbookLayout::Transport));
            ADD_FAILURE() << "the import went through";
        } catch (const WorkbookImportError& e) {
            // Both sides are checked: the French sentence must be there, and the word "lock" from
            // the server's own message must not.
            EXPECT_TRUE(e.message().contains(QStringLiteral("en cours de modification sur un autre poste")))
                << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QStringLiteral("lock"))) << e.message().toStdString();
        }
        // Releases the article. The inner block then ends the transaction object before its
        // connection is closed.
        holding.rollback();
    }
    other.disconnect();
    EXPECT_EQ(value("select count(*) from ENTETE_ENTREES").toInt(), 0);
}

} // namespace vorta::purchases::test
