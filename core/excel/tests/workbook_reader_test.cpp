// The reader on workbooks as other programs write them: shared strings, several sheets, built-in
// and custom number formats, prefixed XML, the 1904 date system.
#include "core/excel/tests/excel_test_support.h"
#include "core/excel/workbook_reader.h"

#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

using namespace vorta::excel;

namespace {

// GoogleTest builds a new fixture for each test, so each one gets its own temporary directory,
// removed with the fixture. Tests can therefore pick file names without clashing with one another.
class WorkbookReaderTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Builds a path without creating anything, which is what lets a test ask for a file that does
    // not exist. The name is read as Latin-1, so keep it to plain ASCII.
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// One cell to check. Row and column count from zero, so B2 is 1, 1. The type held by the value is
// part of the expectation, and an empty QVariant stands for a cell with no value.
struct Expected
{
    const char* what;
    int row;
    int column;
    QVariant value;
};

void expectCells(const Sheet& sheet, const std::vector<Expected>& cells)
{
    for (const auto& c : cells) {
        SCOPED_TRACE(c.what);
        const QVariant got = sheet.cell(c.row, c.column);
        // QVariant equality converts between numeric types, so an int 7 would equal a double 7.0.
        // Comparing the type ids first catches a reader that returns the right amount in the wrong
        // type.
        EXPECT_EQ(got.typeId(), c.value.typeId());
        EXPECT_EQ(got, c.value);
    }
}

// A workbook as libxlsxwriter writes it outside constant-memory mode, which is how Excel
// stores texts too: one shared-strings table.
QString writeSharedStringWorkbook(const QString& file)
{
    lxw_workbook* wb = workbook_new(file.toLocal8Bit().constData());
    lxw_worksheet* clients = workbook_add_worksheet(wb, "Clients");
    lxw_worksheet* articles = workbook_add_worksheet(wb, "Articles");
    // Each call adds a separate format that belongs to the workbook. workbook_close frees it, so
    // the pointers must not outlive that call.
    auto format = [&](const char* code) {
        lxw_format* f = workbook_add_format(wb);
        format_set_num_format(f, code);
        return f;
    };
    // A built-in format is stored as its number alone, with no format code in the styles part. The
    // reader has to know from the number that 14, 20 and 22 are dates or times.
    auto builtIn = [&](uint8_t index) {
        lxw_format* f = workbook_add_format(wb);
        format_set_num_format_index(f, index);
        return f;
    };
    // 45337 is 15/02/2024 in the 1900 system; .75 is 18:00.
    worksheet_write_string(clients, 0, 0, "Raison sociale", nullptr);
    worksheet_write_string(clients, 0, 1, "مؤسسة النور", nullptr);
    worksheet_write_string(clients, 1, 0, "Raison sociale", nullptr); // the same shared string twice
    // The same serial goes through several formats, so the format alone decides the result: a
    // whole number under a date format gives a date, a fraction added gives a date and time, and a
    // bare fraction gives a time.
    worksheet_write_number(clients, 1, 1, 45337, builtIn(14));
    worksheet_write_number(clients, 1, 2, 45337.75, builtIn(22));
    worksheet_write_number(clients, 1, 3, 0.75, builtIn(20));
    worksheet_write_number(clients, 2, 0, 45337, format("mmm yyyy"));
    // The bracketed locale tag has to be skipped before looking for date codes, while the brackets
    // of [h] further down hold a real hour code. Dropping everything in brackets would still pass
    // here but lose that hour.
    worksheet_write_number(clients, 2, 1, 45337, format("[$-40C]d mmmm yyyy"));
    worksheet_write_number(clients, 2, 2, 0.75, format("hh:mm"));
    worksheet_write_number(clients, 2, 3, 45337.75, format("dd/mm/yyyy hh:mm"));
    // The D inside the quotes is literal text. A search for date letters that ignored quoting
    // would turn this amount into a date.
    worksheet_write_number(clients, 3, 0, 1234.5, format("# ##0.00 \"DA\""));
    worksheet_write_number(clients, 3, 1, 0.19, format("0.00%"));
    worksheet_write_number(clients, 3, 2, 45337, format("[h]:mm:ss"));
    worksheet_write_boolean(clients, 3, 3, 1, nullptr);
    worksheet_write_boolean(clients, 3, 4, 0, nullptr);
    // The library does not calculate formulas; it stores the last argument as the cached result.
    // That text is what the reader is expected to return.
    worksheet_write_formula_str(clients, 4, 0, "=\"Al\"&\"ger\"", nullptr, "Alger");
    // Rows 5 and 6 are left without cells, so the reader must place this one by its row number and
    // not by counting the rows it meets.
    worksheet_write_string(clients, 7, 3, "seule", nullptr);
    worksheet_write_number(articles, 0, 0, 7, nullptr);
    // Closing writes the file and frees the workbook with its sheets and formats. EXPECT is needed
    // here because ASSERT returns without a value, which does not compile in a function returning
    // QString.
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
    return file;
}

TEST_F(WorkbookReaderTest, SharedStringsNumberFormatsAndSheetsByNameOrIndex)
{
    const QString file = writeSharedStringWorkbook(path("clients.xlsx"));
    WorkbookReader reader(file);
    EXPECT_EQ(reader.sheetNames(), (QStringList{QStringLiteral("Clients"), QStringLiteral("Articles")}));

    // The lookup ignores case, while the returned sheet keeps its name as stored, "Clients".
    const auto clients = reader.sheet(QStringLiteral("clients"));
    ASSERT_TRUE(clients);
    EXPECT_EQ(clients->name, QStringLiteral("Clients"));
    const QDate day(2024, 2, 15);
    // The elapsed-hours entry keeps the fraction of the day and drops the whole days: 45337 has no
    // fraction, so it gives midnight. The last two entries tell apart a missing cell within the
    // used rows and a row beyond them; both give an empty value.
    expectCells(*clients, {
                              {"shared string", 0, 0, QStringLiteral("Raison sociale")},
                              {"Arabic shared string", 0, 1, QStringLiteral("مؤسسة النور")},
                              {"repeated shared string", 1, 0, QStringLiteral("Raison sociale")},
                              {"built-in date format 14", 1, 1, day},
                              {"built-in date-time format 22", 1, 2, QDateTime(day, QTime(18, 0))},
                              {"built-in time format 20", 1, 3, QTime(18, 0)},
                              {"custom month and year", 2, 0, day},
                              {"custom date behind a locale tag", 2, 1, day},
                              {"custom time: m beside h is minutes", 2, 2, QTime(18, 0)},
                              {"custom date and time", 2, 3, QDateTime(day, QTime(18, 0))},
                              {"quoted DA is not a day code", 3, 0, 1234.5},
                              {"percentage", 3, 1, 0.19},
                              {"elapsed hours are a time", 3, 2, QTime(0, 0)},
                              {"true", 3, 3, true},
                              {"false", 3, 4, false},
                              {"formula text result", 4, 0, QStringLiteral("Alger")},
                              {"cell after empty rows", 7, 3, QStringLiteral("seule")},
                              {"absent cell", 5, 0, QVariant()},
                              {"outside the rows", 20, 0, QVariant()},
                          });
    // The count runs to the last row holding a cell: index 7 plus one. The empty rows before it
    // are counted too.
    EXPECT_EQ(clients->rowCount(), 8);
    EXPECT_TRUE(clients->rows[6].isEmpty());

    const auto articles = reader.sheet(1);
    ASSERT_TRUE(articles);
    EXPECT_EQ(articles->name, QStringLiteral("Articles"));
    // Numbers come back as doubles, even when they are whole.
    EXPECT_EQ(articles->cell(0, 0), QVariant(7.0));

    // An unknown name or an index outside 0 to 1 gives an empty result and no exception, unlike a
    // damaged file.
    EXPECT_FALSE(reader.sheet(QStringLiteral("Fournisseurs")));
    EXPECT_FALSE(reader.sheet(2));
    EXPECT_FALSE(reader.sheet(-1));
}

// Parts written by hand as other producers write them: every element prefixed, the 1904 date
// system, rich text with a phonetic guide, rows and cells without references, an ISO date cell,
// an error cell, escaped control characters, and an absolute relationship target.
TEST_F(WorkbookReaderTest, PrefixedXmlAnd1904DatesOfOtherProducers)
{
    const std::string ns = "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    const std::string relNs = "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"";
    const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const QString file = path("autre.xlsx");
    // The main part lies outside the usual xl folder, so it can be found only through _rels/.rels.
    // The three targets cover an absolute path, a path relative to book/, and one that climbs with
    // "..". In the sheet, unreferenced cells follow one another from column A, and E2 then jumps
    // over C2 and D2. Style 1 is the second xf, which leads to format 164 and its date code.
    test_support::writeZip(
        file,
        {
            {"_rels/.rels", "<Relationships " + relNs + "><Relationship Id=\"rId1\" Type=\"" + type +
                                "officeDocument\" Target=\"book/main.xml\"/></Relationships>"},
            {"book/main.xml",
             "<x:workbook " + ns +
                 "><x:workbookPr date1904=\"true\"/><x:sheets>"
                 "<x:sheet name=\"Données\" sheetId=\"1\" r:id=\"s1\"/></x:sheets></x:workbook>"},
            {"book/_rels/main.xml.rels",
             "<Relationships " + relNs + "><Relationship Id=\"s1\" Type=\"" + type +
                 "worksheet\" Target=\"/book/sheets/one.xml\"/><Relationship Id=\"s2\" Type=\"" + type +
                 "sharedStrings\" Target=\"strings.xml\"/><Relationship Id=\"s3\" Type=\"" + type +
                 "styles\" Target=\"../book/styles.xml\"/></Relationships>"},
            {"book/strings.xml", "<x:sst " + ns +
                                     "><x:si><x:r><x:t>Dépôt </x:t></x:r><x:r><x:t>central</x:t></x:r>"
                                     "<x:rPh sb=\"0\" eb=\"1\"><x:t>デポ</x:t></x:rPh></x:si>"
                                     "<x:si><x:t>retour_x000D_\nchariot _x005F_x0041_</x:t></x:si></x:sst>"},
            {"book/styles.xml",
             "<x:styleSheet " + ns +
                 "><x:numFmts count=\"1\"><x:numFmt numFmtId=\"164\" formatCode=\"d/m/yy\"/>"
                 "</x:numFmts><x:cellXfs count=\"2\"><x:xf numFmtId=\"0\"/>"
                 "<x:xf numFmtId=\"164\"/></x:cellXfs></x:styleSheet>"},
            {"book/sheets/one.xml",
             "<x:worksheet " + ns +
                 "><x:sheetData>"
                 "<x:row><x:c t=\"s\"><x:v>0</x:v></x:c><x:c t=\"s\"><x:v>1</x:v></x:c>"
                 "<x:c s=\"1\"><x:v>0</x:v></x:c><x:c s=\"1\"><x:v>43874</x:v></x:c></x:row>"
                 "<x:row><x:c t=\"d\"><x:v>2024-02-14</x:v></x:c>"
                 "<x:c t=\"e\"><x:v>#DIV/0!</x:v></x:c>"
                 "<x:c r=\"E2\" t=\"inlineStr\"><x:is><x:t>en ligne</x:t></x:is></x:c>"
                 "<x:c r=\"F2\" s=\"1\"/></x:row>"
                 "</x:sheetData></x:worksheet>"},
        });

    WorkbookReader reader(file);
    const auto sheet = reader.sheet(QStringLiteral("Données"));
    ASSERT_TRUE(sheet);
    // _x005F_ stands for an underscore, so _x005F_x0041_ becomes the text _x0041_ and must not be
    // decoded a second time into a letter. In the 1904 system serials are 1462 lower than in the
    // 1900 one: 43874 + 1462 = 45336, the day before the 45337 of the first test.
    expectCells(*sheet, {
                            {"rich text without its phonetic guide", 0, 0, QStringLiteral("Dépôt central")},
                            {"escaped control character and underscore", 0, 1,
                             QStringLiteral("retour\r\nchariot _x0041_")},
                            {"day 0 of the 1904 system", 0, 2, QDate(1904, 1, 1)},
                            {"1904 serial", 0, 3, QDate(2024, 2, 14)},
                            {"ISO date cell", 1, 0, QDate(2024, 2, 14)},
                            {"error cell", 1, 1, QStringLiteral("#DIV/0!")},
                            {"inline string after a gap", 1, 4, QStringLiteral("en ligne")},
                            {"styled cell without value", 1, 5, QVariant()},
                        });
    // E2 has index 4, hence a size of 5. F2 has a style but no value and must not lengthen the
    // row.
    EXPECT_EQ(sheet->rows[1].size(), 5);
}

TEST_F(WorkbookReaderTest, FilesThatAreNotWorkbooksAreRefusedInFrench)
{
    const QString text = path("notes.xlsx");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Ceci n'est pas un classeur.");
    // Closing flushes the text to disk before a reader opens the file.
    f.close();
    const QString emptyZip = path("vide.xlsx");
    test_support::writeZip(emptyZip, {{"readme.txt", "rien"}});
    const QString brokenSheet = path("abime.xlsx");
    // The sheet stops after its first row, with sheetData and worksheet left open. There is no
    // _rels/.rels either, so the reader has to fall back on xl/workbook.xml to reach the sheet and
    // name it in the message.
    test_support::writeZip(
        brokenSheet,
        {{"xl/workbook.xml", "<workbook><sheets><sheet name=\"A\" r:id=\"r1\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<Relationships><Relationship Id=\"r1\" Type=\"x/worksheet\" Target=\"s.xml\"/>"
          "</Relationships>"},
         {"xl/s.xml", "<worksheet><sheetData><row><c t=\"s\"><v>3</v></c></row>"}});

    struct Case
    {
        const char* what;
        QString file;
        QString message;
    };
    const Case cases[] = {
        {"missing file", path("absent.xlsx"),
         QStringLiteral("Le classeur « %1 » est introuvable.").arg(path("absent.xlsx"))},
        {"text file", text,
         QStringLiteral("Le fichier « %1 » n'est pas un classeur Excel (.xlsx).").arg(text)},
        {"zip without workbook", emptyZip,
         QStringLiteral("Le fichier « %1 » n'est pas un classeur Excel (.xlsx).").arg(emptyZip)},
        {"damaged sheet", brokenSheet,
         QStringLiteral("Le classeur « %1 » est endommagé : la partie « xl/s.xml » est illisible.")
             .arg(brokenSheet)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The constructor and the sheet call share one try block because an error may surface in
        // either. The failure line is reached when neither throws, including when sheet returns an
        // empty result.
        try {
            WorkbookReader reader(c.file);
            reader.sheet(0);
            ADD_FAILURE() << "no error";
        } catch (const ExcelError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

// A workbook of one sheet "Feuil1" whose part is the given XML.
void writeSheetWorkbook(const QString& file, const std::string& sheetXml)
{
    const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // There are no styles or shared strings here, so the XML passed in should use inline strings
    // and plain numbers. The target is relative to xl/, giving xl/worksheets/sheet1.xml, the part
    // name that error messages quote.
    test_support::writeZip(
        file,
        {{"xl/workbook.xml", "<workbook><sheets><sheet name=\"Feuil1\" r:id=\"r1\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"r1\" Type=\"" + type +
                                            "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
         {"xl/worksheets/sheet1.xml", sheetXml}});
}

// The opening tag alone: callers add the closing one, or leave it out to get a truncated sheet.
const std::string kWorksheet =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";

TEST_F(WorkbookReaderTest, CellsFarApartCostOnlyWhatTheyHold)
{
    // The sheet claims the whole grid and holds three cells, the last in its far corner.
    const QString corner = path("coin.xlsx");
    // The dimension claims 1048576 x 16384 slots, about 17 billion. A reader that reserved memory
    // from it would fail, so the claim must not drive allocation.
    writeSheetWorkbook(corner, kWorksheet +
                                   "<dimension ref=\"A1:XFD1048576\"/><sheetData>"
                                   "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>début</t></is></c></row>"
                                   "<row r=\"2\"><c r=\"B2\"><v>2</v></c></row>"
                                   "<row r=\"1048576\"><c r=\"XFD1048576\"><v>3</v></c></row>"
                                   "</sheetData></worksheet>");
    // Two thousand rows with a cell in the first column and one in the last: kept cell by cell
    // rather than as thirty million slots, most of them empty.
    std::string rows;
    // Each row holds its number in column A and the negated number in XFD, so a swapped column or
    // a wrong row shows up in the value.
    for (int r = 1; r <= 2000; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
                std::to_string(r) + "</v></c><c r=\"XFD" + std::to_string(r) + "\"><v>-" + std::to_string(r) +
                "</v></c></row>";
    const QString edges = path("bords.xlsx");
    writeSheetWorkbook(edges, kWorksheet + "<sheetData>" + rows + "</sheetData></worksheet>");

    // The reader is a temporary that is gone at the end of this statement, so the sheet has to
    // stand on its own afterwards.
    const auto cornerSheet = WorkbookReader(corner).sheet(0);
    ASSERT_TRUE(cornerSheet);
    EXPECT_EQ(cornerSheet->cellCount(), 3);
    EXPECT_EQ(cornerSheet->rowCount(), 1048576);
    EXPECT_TRUE(cornerSheet->rows[2].isEmpty());
    // A row's size is its last used column plus one, whatever number of cells it holds: XFD is
    // index 16383, giving 16384.
    EXPECT_EQ(cornerSheet->rows[1048575].size(), 16384);
    expectCells(*cornerSheet, {{"first cell", 0, 0, QStringLiteral("début")},
                               {"second row", 1, 1, 2.0},
                               {"far corner", 1048575, 16383, 3.0},
                               {"empty cell before it", 1048575, 16382, QVariant()}});

    const auto edgeSheet = WorkbookReader(edges).sheet(0);
    ASSERT_TRUE(edgeSheet);
    EXPECT_EQ(edgeSheet->cellCount(), 4000);
    EXPECT_EQ(edgeSheet->rowCount(), 2000);
    expectCells(*edgeSheet, {{"first column", 1999, 0, 2000.0}, {"last column", 1999, 16383, -2000.0}});
    // Converting to a list fills in the gaps, so a row holding two cells still gives 16384
    // entries.
    EXPECT_EQ(edgeSheet->rows[0].toList().size(), 16384);
}

TEST_F(WorkbookReaderTest, LargeSheetsReadPieceByPieceKeepEveryCellAndTheXmlAroundThem)
{
    // Several megabytes of XML, read in pieces: rows fall across their edges. Comments, processing
    // instructions, character data and a '>' in an attribute value lie among the rows.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + kWorksheet +
                      "<!-- écrit à la main --><sheetData>";
    constexpr int kRows = 60000;
    for (int r = 1; r <= kRows; ++r) {
        const std::string n = std::to_string(r);
        xml += "<row r=\"" + n + "\" spans=\"1:3\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>ligne " + n +
               "</t></is></c><c r=\"C" + n + "\"><v>" + n + ".5</v></c></row>";
        // The row inside the comment looks real and names A1. If it were parsed, it would replace
        // or add to the first cell and upset the values or the count checked below.
        if (r == 30000)
            xml += "<!-- <row r=\"1\"><c r=\"A1\"><v>99</v></c></row> --><?producteur pause?>";
    }
    // These would mislead a search for tags in raw text: a '>' within an attribute, and a "</c>"
    // within character data that does not end the cell. The last row is self-closed and adds no
    // cell.
    xml +=
        "<row r=\"60001\" x14ac:note=\"a > b\"><c r=\"B60001\" t=\"inlineStr\"><is><t><![CDATA[<b> & </c>]]>"
        "</t></is></c></row><row r=\"60002\"/></sheetData>"
        "<mergeCells count=\"1\"><mergeCell ref=\"A60001:C60001\"/></mergeCells></worksheet>";
    // Guards the premise of the test: should the rows be shortened, the sheet might fit in too few
    // pieces to split any row.
    ASSERT_GT(xml.size(), size_t(4) << 20);
    const QString file = path("grande.xlsx");
    writeSheetWorkbook(file, xml);

    const auto sheet = WorkbookReader(file).sheet(0);
    ASSERT_TRUE(sheet);
    // Two cells in each generated row, plus the one holding character data: 120001.
    EXPECT_EQ(sheet->cellCount(), 2 * kRows + 1);
    // Mismatches are counted and checked once, so a broken reader gives one failure and not
    // thousands.
    int wrong = 0;
    for (int r = 0; r < kRows; ++r)
        if (sheet->cell(r, 0) != QVariant(QStringLiteral("ligne %1").arg(r + 1)) ||
            sheet->cell(r, 2) != QVariant(r + 1.5))
            ++wrong;
    EXPECT_EQ(wrong, 0);
    expectCells(*sheet, {{"character data", kRows, 1, QStringLiteral("<b> & </c>")}});
    // Merged ranges count from zero and include both ends, as first row, first column, last row,
    // last column: A60001:C60001 becomes 60000, 0, 60000, 2.
    EXPECT_EQ(sheet->merged, (QList<CellRange>{{kRows, 0, kRows, 2}}));
}

TEST_F(WorkbookReaderTest, WhatNoRealSheetHoldsIsRefusedInFrench)
{
    const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    struct Case
    {
        const char* what;
        std::string sheetData;
        QString message; // %1: the file
    };
    // The two-argument arg call replaces both markers in one pass and puts "%1" back in place of
    // the first, leaving it free for the file path filled in later. Chained calls would put the
    // part name there instead. The limits are passed by one: row 1048577 and column XFE, the
    // 16385th. The cell in that row has no reference and takes its position from the row.
    const Case cases[] = {
        {"a row of nine megabytes",
         "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + std::string(size_t(9) << 20, 'x') +
             "</t></is></c></row>",
         QStringLiteral(
             "Le classeur « %1 » est refusé : un élément de la partie « %2 » dépasse 8 Mo, bien plus "
             "qu'un vrai classeur.")
             .arg(QStringLiteral("%1"), sheetPart)},
        {"a row past the last", "<row r=\"1048577\"><c><v>1</v></c></row>",
         QStringLiteral(
             "Le classeur « %1 » est endommagé : la feuille « Feuil1 » a une cellule au-delà de la "
             "dernière ligne (1048576) ou de la dernière colonne (XFD) qu'une feuille peut avoir.")},
        {"a column past the last", "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>",
         QStringLiteral(
             "Le classeur « %1 » est endommagé : la feuille « Feuil1 » a une cellule au-delà de la "
             "dernière ligne (1048576) ou de la dernière colonne (XFD) qu'une feuille peut avoir.")},
        {"a truncated sheet", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>2",
         QStringLiteral("Le classeur « %1 » est endommagé : la partie « %2 » est illisible.")
             .arg(QStringLiteral("%1"), sheetPart)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path("refus.xlsx");
        // True for the case whose XML ends right after "<v>2". In the others the search finds
        // nothing, and npos + 4 wraps round to 3, which is not the length of any of them.
        const bool truncated = c.sheetData.find("<v>2") + 4 == c.sheetData.size();
        // The truncated case is left without closing tags, since adding them would change the way
        // in which it is broken.
        writeSheetWorkbook(file, kWorksheet + "<sheetData>" + c.sheetData +
                                     (truncated ? std::string() : std::string("</sheetData></worksheet>")));
        try {
            WorkbookReader(file).sheet(0);
            ADD_FAILURE() << "read";
        } catch (const ExcelError& e) {
            EXPECT_EQ(e.message(), c.message.arg(file));
        }
    }
}

} // namespace
