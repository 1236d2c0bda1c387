// Copies of the user's own workbook with cells set in them: what the copy keeps of the workbook,
// what it holds in the cells set, the .xls workbooks, and a copy that cannot be written.
#include "core/excel/tests/excel_test_support.h"
#include "core/excel/workbook_editor.h"
#include "core/excel/workbook_writer.h"
#include "core/testing/user_workbook.h"
#include "core/testing/write_limits.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vorta;
using namespace vorta::excel;

namespace {

// Gives each test its own temporary folder holding clients.xlsx, a workbook written from `look`,
// so the tests can compare a copy with both the source file and the description it was made from.
// The static helpers supply the XML namespaces for packages that tests write by hand.
class WorkbookEditorTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    test::UserWorkbook look;
    QString source;

    void SetUp() override
    {
        // The NIF is a digit string with leading zeros, which a number would lose; the second
        // client has none.
        look.rows = {{"Nom", "NIF"}, {"Atlas", "000116012345678"}, {"Saidi", ""}};
        source = dir.filePath("clients.xlsx");
        test::writeUserWorkbook(source, look);
    }
    // The namespaces of a sheet's or workbook's root, its own under `prefix` ("x:" or none).
    static std::string namespaces(const std::string& prefix)
    {
        // The colon is cut from the prefix: "x:" declares xmlns:x, and an empty prefix declares
        // the default namespace.
        const std::string own = prefix.empty() ? "xmlns" : "xmlns:" + prefix.substr(0, prefix.size() - 1);
        return own + "=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                     "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    }
    static inline const std::string relNs =
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"";
    static inline const std::string type =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

    // A part that is absent reads as an empty string, so a check that some text is missing also
    // holds when the whole part is.
    QString xml(const QString& path, const char* part) const
    {
        return QString::fromStdString(test_support::zipPart(path, part));
    }
};

} // namespace

TEST_F(WorkbookEditorTest, CellsSetInACopyThatKeepsTheWorkbook)
{
    // The second argument is the path of the converter for .xls files; an empty one means none,
    // which an .xlsx source does not need.
    WorkbookEditor editor(source, QString());
    // Row 3 holds the headings, rows 4 and 5 the data, row 6 the merged formula.
    struct Set
    {
        const char* what;
        int row, column;
        QVariant value;
        QVariant read; // as the reader gives it back
    } cells[] = {
        {"a heading right of the row's cells", 2, 2, QStringLiteral("RESULTAT"), QStringLiteral("RESULTAT")},
        {"a text with spaces around it", 3, 2, QStringLiteral(" OUI "), QStringLiteral(" OUI ")},
        {"a control character and a text that reads as an escape", 3, 3, QStringLiteral("a\x01z _x0041_"),
         QStringLiteral("a\x01z _x0041_")},
        {"a number", 3, 4, 1234.5, 1234.5},
        {"an amount", 3, 5, QVariant::fromValue(Money::fromUnits(199900)), 19.99},
        {"a boolean", 3, 6, true, true},
        {"a cell on a row the sheet does not have", 9, 1, QStringLiteral("plus bas"),
         QStringLiteral("plus bas")},
        {"a cell before the first row", 0, 4, 7, 7.0},
    };
    for (const Set& c : cells)
        editor.setCell(0, c.row, c.column, c.value);
    // Long digit strings with the text format.
    editor.setTextCell(0, 3, 7, QStringLiteral("000116012345678"));
    editor.setTextCell(0, 4, 7, QStringLiteral("000116012345679"));
    editor.setTextCell(0, 2, 7, QStringLiteral("NIF_CNRC"));
    const QString copy = dir.filePath("copie.xlsx");
    editor.save(copy);

    const auto sheet = WorkbookReader(copy).sheet(0);
    ASSERT_TRUE(sheet);
    for (const Set& c : cells) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sheet->cell(c.row, c.column), c.read);
    }
    EXPECT_EQ(sheet->cell(3, 0), "Atlas");
    EXPECT_EQ(sheet->cell(3, 7), "000116012345678");
    // The text format comes from setTextCell: H3 to H5 have it, while C4, a string set with
    // setCell, does not.
    for (const char* text : {"H3", "H4", "H5"})
        EXPECT_TRUE(test::hasTextFormat(copy, text)) << text;
    EXPECT_FALSE(test::hasTextFormat(copy, "C4"));
    // Everything else of the workbook is as it was.
    test::expectUserWorkbookKept(source, copy, look);
    const QString sheetXml = xml(copy, "xl/worksheets/sheet1.xml");
    // The range has to grow to cover the new cells: E1 moves its top to row 1, B10 its bottom to
    // row 10 and column H its right edge.
    EXPECT_TRUE(sheetXml.contains("<dimension ref=\"A1:H10\"/>")) << sheetXml.toStdString();
    EXPECT_TRUE(sheetXml.contains("<t xml:space=\"preserve\"> OUI </t>"));
    // Workbook XML writes a control character as _xHHHH_. The literal "_x0041_" therefore has its
    // first underscore escaped as _x005F_, or it would read back as "A".
    EXPECT_TRUE(sheetXml.contains("a_x0001_z _x005F_x0041_"));
    // Formulas may still carry results computed before the edit, so the workbook asks Excel to
    // recalculate when it is opened.
    EXPECT_TRUE(xml(copy, "xl/workbook.xml").contains("fullCalcOnLoad=\"1\""));
    EXPECT_EQ(xml(source, "xl/worksheets/sheet1.xml").count("<row "), 4);
    // Rows 1 and 10 are the two that did not exist; the other edits fall in the four rows already
    // there.
    EXPECT_EQ(sheetXml.count("<row "), 6);

    // Cells of the source given a new value keep their style; a formula cell loses its formula.
    WorkbookEditor again(source, QString());
    again.setCell(0, 2, 1, QStringLiteral("N.I.F."));
    // An empty string clears the cell: A5 stays as an element without a value.
    again.setCell(0, 4, 0, QString());
    again.setCell(0, test::userWorkbookFormulaRow(look), 0, 3.0);
    again.setCell(1, 0, 5, QStringLiteral("sur la 2e feuille"));
    again.save(copy);
    const QString changed = xml(copy, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(changed.contains("<c r=\"B3\" s=\"1\" t=\"inlineStr\"><is><t>N.I.F.</t></is></c>"))
        << changed.toStdString();
    EXPECT_TRUE(changed.contains("<c r=\"A5\"/>")) << changed.toStdString();
    EXPECT_FALSE(changed.contains("<f>"));
    EXPECT_DOUBLE_EQ(WorkbookReader(copy).sheet(0)->cell(test::userWorkbookFormulaRow(look), 0).toDouble(),
                     3.0);
    EXPECT_EQ(WorkbookReader(copy).sheet(1)->cell(0, 5), "sur la 2e feuille");
    EXPECT_EQ(WorkbookReader(copy).sheet(1)->cell(0, 0), "Liste reprise du fichier commercial");

    // What a cell cannot hold is refused, naming the cell; nothing is set.
    WorkbookEditor refusing(source, QString());
    // Returns the message of the refusal, or an empty string when the cell is accepted, which
    // fails the checks below.
    const auto refusal = [&](int sheet, int row, int column, const QVariant& value) {
        try {
            refusing.setCell(sheet, row, column, value);
        } catch (const ExcelError& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(refusal(0, 3, 2, QString(32768, 'x')),
              QString::fromUtf8("Impossible d'écrire la cellule C4 : le texte dépasse 32767 caractères."));
    // Columns count from 0, so 16383 is the last one a sheet has and 16384 the first beyond it.
    EXPECT_TRUE(refusal(0, 3, 16384, "x").contains("au plus"));
    EXPECT_TRUE(refusal(0, 3, 2, qQNaN()).contains("n'est pas un nombre fini"));
    EXPECT_TRUE(refusal(2, 0, 0, "x").contains("pas de feuille 3"));
    // Each refusal has to come before anything is recorded, otherwise a later save would write
    // part of a refused edit.
    EXPECT_FALSE(refusing.hasEdits());
}

// Other producers: prefixed elements, cells without their reference, a list of the formulas'
// order that must leave with the formula a value replaces.
TEST_F(WorkbookEditorTest, PrefixedSheetsAndTheFormulasOrderOfOtherProducers)
{
    const std::string ns = namespaces("x:");
    const QString file = dir.filePath("autre.xlsx");
    // The first row and its cells carry no reference, so their place follows from counting: row 1,
    // cells A1 and B1. The row end tag inside the XML comment must not be taken for a real one.
    test_support::writeZip(
        file,
        {
            {"[Content_Types].xml",
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/></Types>"},
            {"_rels/.rels", "<Relationships " + relNs + "><Relationship Id=\"rId1\" Type=\"" + type +
                                "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
            {"xl/workbook.xml",
             "<x:workbook " + ns +
                 "><x:sheets><x:sheet name=\"Feuil1\" sheetId=\"1\" r:id=\"s1\"/></x:sheets>"
                 "<x:calcPr calcId=\"191029\"/></x:workbook>"},
            {"xl/_rels/workbook.xml.rels",
             "<Relationships " + relNs + "><Relationship Id=\"s1\" Type=\"" + type +
                 "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"s9\" Type=\"" + type +
                 "calcChain\" Target=\"calcChain.xml\"/></Relationships>"},
            {"xl/calcChain.xml", "<calcChain><c r=\"B1\" i=\"1\"/></calcChain>"},
            {"xl/worksheets/sheet1.xml",
             "<x:worksheet " + ns +
                 "><x:sheetData><x:row><x:c><x:v>1</x:v></x:c><x:c><x:f>A1*2</x:f><x:v>2</x:v></x:c></x:row>"
                 "<!-- </x:row> --><x:row r=\"3\"><x:c r=\"A3\"><x:v>3</x:v></x:c></x:row>"
                 "</x:sheetData></x:worksheet>"},
        });
    WorkbookEditor editor(file, QString());
    editor.setCell(0, 0, 0, 10.0);
    editor.setCell(0, 0, 1, 20.0);   // the formula's cell
    editor.setCell(0, 1, 0, "deux"); // a row between the two
    editor.save(file);
    const auto sheet = WorkbookReader(file).sheet(0);
    ASSERT_TRUE(sheet);
    // Row 2 lands between the two existing rows, and the 3 of row 3 stays where its reference puts
    // it.
    EXPECT_EQ(sheet->rows, (QList<QVariantList>{{10.0, 20.0}, {"deux"}, {3.0}}));
    const QString sheetXml = xml(file, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheetXml.contains("<x:row r=\"2\"><x:c r=\"A2\" t=\"inlineStr\"><x:is><x:t>deux</x:t>"))
        << sheetXml.toStdString();
    EXPECT_TRUE(sheetXml.contains("<!-- </x:row> -->"));
    // B1 was the one formula in the chain, so the part goes, and with it the relationship and the
    // content type; otherwise the package would name a part it does not hold.
    EXPECT_EQ(test_support::zipPart(file, "xl/calcChain.xml"), "");
    EXPECT_FALSE(xml(file, "xl/_rels/workbook.xml.rels").contains("calcChain"));
    EXPECT_FALSE(xml(file, "[Content_Types].xml").contains("calcChain"));
    // The existing calcPr is extended: its calcId stays and the flag is added to it, with the
    // prefix kept.
    EXPECT_TRUE(xml(file, "xl/workbook.xml").contains("<x:calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/>"));
}

TEST_F(WorkbookEditorTest, AnXlsWorkbookIsConvertedByLibreOfficeOrRefused)
{
    const QString xls = qEnvironmentVariable("VORTA_SOURCE_DIR") +
                        QStringLiteral("/sales/proformas/tests/data/proforma_libreoffice.xls");
    // The sample is found through the VORTA_SOURCE_DIR environment variable; the assertion stops
    // the test when that is unset or wrong.
    ASSERT_TRUE(QFile::exists(xls));
    // Told by its bytes: an .xls workbook under an .xlsx name is one all the same.
    const QString renamed = dir.filePath("modele.xlsx");
    ASSERT_TRUE(QFile::copy(xls, renamed));
    for (const QString& path : {xls, renamed}) {
        try {
            WorkbookEditor editor(path, QString());
            ADD_FAILURE() << "opened without LibreOffice";
        } catch (const ExcelError& e) {
            EXPECT_EQ(
                e.message(),
                QString::fromUtf8("Le classeur « %1 » est au format Excel 97-2003 (.xls) : LibreOffice est "
                                  "nécessaire pour le lire et en écrire une copie. Installez LibreOffice, ou "
                                  "enregistrez le classeur au format .xlsx, puis recommencez.")
                    .arg(QDir::toNativeSeparators(path)));
        }
    }
    // A converter that fails says so.
    EXPECT_THROW(WorkbookEditor(xls, QStringLiteral("/bin/false")), ExcelError);

    // What follows needs a real converter; the checks above have run by then, and a machine
    // without one skips only the rest.
    const QString office = findOfficeConverter();
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice n'est pas installé : la conversion n'est pas essayée";
    // No converter is passed here, unlike above, so the default argument decides which one is
    // used.
    WorkbookEditor editor(xls);
    const auto sheet = editor.sheetIndex(QStringLiteral("facture proforma"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(editor.reader().sheet(*sheet)->cell(0, 0), "MODELE");
    editor.setCell(*sheet, 15, 0, QStringLiteral("CR30"));
    const QString copy = dir.filePath("copie.xlsx");
    editor.save(copy);
    // Read at the same index: conversion and saving have to keep the order of the sheets.
    const auto read = WorkbookReader(copy).sheet(*sheet);
    EXPECT_EQ(read->cell(0, 0), "MODELE");
    EXPECT_EQ(read->cell(15, 0), "CR30");
}

// A copy that cannot be written whole leaves the earlier copy of that name as it was, and no
// part of the new one.
TEST_F(WorkbookEditorTest, ACopyThatCannotBeWrittenLeavesTheEarlierOne)
{
    const QString copy = dir.filePath("copie.xlsx");
    {
        WorkbookEditor first(source, QString());
        first.setCell(0, 3, 2, QStringLiteral("PREMIER"));
        first.save(copy);
    }
    const QByteArray earlier = [&] {
        QFile f(copy);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    WorkbookEditor second(source, QString());
    second.setCell(0, 3, 2, QStringLiteral("SECOND"));
    {
        // Half the earlier size is too little for a copy of nearly the same content, so the write
        // fails partway. The inner block lifts the limit before the files are read and the save is
        // tried again.
        const test::FileSizeLimit limit(rlim_t(earlier.size() / 2));
        EXPECT_THROW(second.save(copy), ExcelError);
    }
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), earlier);
    // Hidden files are listed too, so that a temporary file left under a dotted name would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"clients.xlsx", "copie.xlsx"}));
    // The failed save keeps the edits: the same editor succeeds once the limit is gone.
    second.save(copy);
    EXPECT_EQ(WorkbookReader(copy).sheet(0)->cell(3, 2), "SECOND");
}

// A formula filled down a column is stored once, in its first cell; a value replacing that cell
// leaves each of the others its own formula, as Excel would have filled it there.
TEST_F(WorkbookEditorTest, AFilledFormulaKeepsItsOtherCellsWhenItsFirstIsReplaced)
{
    const std::string ns = namespaces("");
    const QString file = dir.filePath("rempli.xlsx");
    // One reference of each kind: relative A1, fixed $C$1, a range with a fixed start, another
    // sheet's cell, and "A1" inside a string, which has to stay as it is when the formula moves.
    const std::string formula = "A1*$C$1+SUM(A$1:A1)+'Autre feuille'!B1&\"A1\"";
    std::string rows;
    // Row r holds r in column A and the stored result 2r in column B. B1 carries the formula text
    // and its range, while B2 and B3 point to it by si alone.
    for (int r = 1; r <= 3; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
                std::to_string(r) + "</v></c><c r=\"B" + std::to_string(r) + "\">" +
                (r == 1 ? "<f t=\"shared\" ref=\"B1:B3\" si=\"0\">" + formula + "</f>"
                        : std::string("<f t=\"shared\" si=\"0\"/>")) +
                "<v>" + std::to_string(2 * r) + "</v></c></row>";
    test_support::writeZip(
        file,
        {
            {"_rels/.rels", "<Relationships " + relNs + "><Relationship Id=\"rId1\" Type=\"" + type +
                                "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
            {"xl/workbook.xml", "<workbook " + ns +
                                    "><sheets><sheet name=\"Feuil1\" sheetId=\"1\" r:id=\"s1\"/></sheets>"
                                    "</workbook>"},
            {"xl/_rels/workbook.xml.rels", "<Relationships " + relNs + "><Relationship Id=\"s1\" Type=\"" +
                                               type +
                                               "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                                               "</Relationships>"},
            {"xl/worksheets/sheet1.xml",
             "<worksheet " + ns + "><sheetData>" + rows + "</sheetData></worksheet>"},
        });
    WorkbookEditor editor(file, QString());
    editor.setCell(0, 0, 1, 99.0);
    editor.save(file);
    const QString sheetXml = xml(file, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheetXml.contains("<c r=\"B1\"><v>99</v></c>")) << sheetXml.toStdString();
    // Moving down one row turns A1 into A2 and the range A$1:A1 into A$1:A2, while $C$1 and the
    // quoted "A1" do not move. The stored result 4 stays as well.
    EXPECT_TRUE(
        sheetXml.contains("<c r=\"B2\"><f>A2*$C$1+SUM(A$1:A2)+'Autre feuille'!B2&amp;\"A1\"</f><v>4</v></c>"))
        << sheetXml.toStdString();
    EXPECT_TRUE(sheetXml.contains(
        "<c r=\"B3\"><f>A3*$C$1+SUM(A$1:A3)+'Autre feuille'!B3&amp;\"A1\"</f><v>6</v></c>"));
    EXPECT_FALSE(sheetXml.contains("shared"));
    // 6 is the result stored for B3 when the package was built, 2 * 3, and the edit of B1 leaves
    // it alone.
    EXPECT_EQ(WorkbookReader(file).sheet(0)->cell(2, 1), 6.0);
}
