/*
 * Builds small xlsx files through libxlsxwriter and checks, with GoogleTest assertions, what a
 * copy of one still holds after being written into. The checks work on two levels: the workbook
 * reader compares sheet names, merges and cell values, while raw XML parts taken from the zip are
 * compared for widths, styles and defined names. Writer and checker derive the formula's place
 * from the same UserWorkbook, so a check needs the description its source was written from. The
 * XML is searched by pattern, not parsed, which ties the helpers to the tag spelling and attribute
 * order in those patterns.
 */
#include "core/testing/user_workbook.h"

#include "core/excel/tests/excel_test_support.h"
#include "core/excel/workbook_reader.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <string>

namespace vorta::test {

namespace {

std::string part(const QString& path, const char* name)
{
    return excel::test_support::zipPart(path, name);
}

// The first element `name` of an XML text with all it holds; empty when absent.
QString element(const std::string& xml, const QString& name)
{
    const QString text = QString::fromStdString(xml);
    // The space or ">" after the name keeps a longer tag with the same beginning from matching;
    // the second alternative takes a self-closed element. The lazy match stops at the first
    // closing tag, even across line breaks.
    const QRegularExpression re(QStringLiteral("<%1[ >].*?</%1>|<%1[^>]*/>").arg(name),
                                QRegularExpression::DotMatchesEverythingOption);
    return re.match(text).captured(0);
}

// The style attribute of cell `ref` in a sheet's XML ("" for none, "absent" for no such cell).
QString cellStyle(const std::string& xml, const QString& ref)
{
    const QRegularExpression re(QStringLiteral("<c r=\"%1\"([^>]*)>").arg(ref));
    const auto m = re.match(QString::fromStdString(xml));
    if (!m.hasMatch())
        return QStringLiteral("absent");
    // For <c r="A3" s="1" t="s"> the captured attributes give "1"; t="s" cannot match, since the
    // pattern wants s= followed by quoted digits.
    return QRegularExpression(QStringLiteral("s=\"(\\d+)\"")).match(m.captured(1)).captured(1);
}

// Column letter for a column counted from 0; good for 0 to 25 (A to Z) only.
QString letter(int column)
{
    return QString(QChar('A' + column));
}

} // namespace

// Counted from 0, this is the row just below the data; read as a number from 1, it is the last
// data row. With firstRow 2 and three rows it gives 5: the data fills rows 3 to 5 as Excel numbers
// them, and the formula sits in row 6.
int userWorkbookFormulaRow(const UserWorkbook& w)
{
    return w.firstRow + int(w.rows.size());
}

void writeCellsWorkbook(const QString& path, const QString& sheetName, const QList<QVariantList>& rows)
{
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    // A failed ASSERT leaves only this function, so the calling test carries on.
    ASSERT_NE(book, nullptr);
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.toUtf8().constData());
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant& v = rows[r][c];
            const auto row = lxw_row_t(r);
            const auto column = lxw_col_t(c);
            if (!v.isValid())
                continue;
            // Only double and int become numbers; another numeric type, such as a 64-bit integer,
            // ends up as text.
            if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int) {
                worksheet_write_number(sheet, row, column, v.toDouble(), nullptr);
            } else if (v.typeId() == QMetaType::QDate) {
                const QDate d = v.toDate();
                lxw_datetime when = {d.year(), d.month(), d.day(), 0, 0, 0};
                // The date format is needed here: a date is stored as a day number and would show
                // as one without it.
                worksheet_write_datetime(sheet, row, column, &when, date);
            } else if (v.toString().startsWith(QLatin1Char('='))) {
                worksheet_write_formula(sheet, row, column, v.toString().toUtf8().constData(), nullptr);
            } else {
                worksheet_write_string(sheet, row, column, v.toString().toUtf8().constData(), nullptr);
            }
        }
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    // libxlsxwriter puts a 0 beside each formula for Excel to replace; a program that computes nothing
    // leaves the result out, which is what the readers must meet.
    std::string xml = part(path, "xl/worksheets/sheet1.xml");
    // The match starts at "</f>", so skipping 4 characters and erasing 8 removes exactly
    // "<v>0</v>". A plain cell holding 0 has no "</f>" before its value and keeps it.
    for (std::size_t at = xml.find("</f><v>0</v>"); at != std::string::npos;
         at = xml.find("</f><v>0</v>", at))
        xml.erase(at + 4, 8);
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), 0, &error);
    ASSERT_NE(z, nullptr);
    // The last argument 0 leaves the buffer with the caller: libzip reads it at zip_close, so xml
    // must stay alive and unchanged until then.
    zip_source_t* src = zip_source_buffer(z, xml.data(), xml.size(), 0);
    ASSERT_GE(zip_file_add(z, "xl/worksheets/sheet1.xml", src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8), 0);
    ASSERT_EQ(zip_close(z), 0);
}

void writeUserWorkbook(const QString& path, const UserWorkbook& w)
{
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    ASSERT_NE(book, nullptr);
    lxw_worksheet* sheet = workbook_add_worksheet(book, w.sheetName.toUtf8().constData());
    lxw_worksheet* notes = workbook_add_worksheet(book, "Notes");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* centred = workbook_add_format(book);
    format_set_align(centred, LXW_ALIGN_CENTER);
    worksheet_set_column(sheet, 0, 0, 24.5, nullptr);
    worksheet_set_column(sheet, 1, 1, 18, nullptr);
    for (int r = 0; r < w.rows.size(); ++r)
        for (int c = 0; c < w.rows[r].size(); ++c)
            if (!w.rows[r][c].isEmpty())
                worksheet_write_string(sheet, lxw_row_t(w.firstRow + r), lxw_col_t(c),
                                       w.rows[r][c].toUtf8().constData(), r == 0 ? bold : nullptr);
    const int formulaRow = userWorkbookFormulaRow(w);
    // With firstRow 2 and three rows this is =COUNTA(A3:A5). The cached result written below is
    // the row count, which agrees with the formula as long as each row has a text in column A.
    const QString formula = QStringLiteral("=COUNTA(A%1:A%2)").arg(w.firstRow + 1).arg(formulaRow);
    // The merge writes its own first cell, so it has to come before the formula that replaces that
    // cell.
    worksheet_merge_range(sheet, lxw_row_t(formulaRow), 0, lxw_row_t(formulaRow), 1, "", centred);
    worksheet_write_formula_num(sheet, lxw_row_t(formulaRow), 0, formula.toUtf8().constData(), centred,
                                double(w.rows.size()));
    worksheet_write_string(notes, 0, 0, "Liste reprise du fichier commercial", bold);
    worksheet_merge_range(notes, 1, 0, 1, 2, "A garder", nullptr);
    const QString first = QStringLiteral("='%1'!A%2").arg(w.sheetName).arg(w.firstRow + 1);
    worksheet_write_formula_str(notes, 2, 0, first.toUtf8().constData(), nullptr,
                                w.rows.isEmpty() ? "" : w.rows[0].value(0).toUtf8().constData());
    const QString range =
        QStringLiteral("='%1'!$A$%2:$B$%3").arg(w.sheetName).arg(w.firstRow + 1).arg(formulaRow);
    workbook_define_name(book, "Liste", range.toUtf8().constData());
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

void expectUserWorkbookKept(const QString& source, const QString& copy, const UserWorkbook& w)
{
    const excel::WorkbookReader before(source), after(copy);
    EXPECT_EQ(after.sheetNames(), before.sheetNames());
    {
        // The copy's style table: the source's, its cell styles' count apart, and styles with the
        // text format after the source's own.
        const QRegularExpression count(QStringLiteral("<cellXfs count=\"\\d+\""));
        // The count is cut from both texts because added styles change it, possibly in length too,
        // which would shift the positions compared below.
        const QString in = QString::fromStdString(part(source, "xl/styles.xml")).replace(count, "<cellXfs");
        const QString out = QString::fromStdString(part(copy, "xl/styles.xml")).replace(count, "<cellXfs");
        const qsizetype end = in.indexOf(QLatin1String("</cellXfs>"));
        ASSERT_GT(end, 0);
        EXPECT_TRUE(out.startsWith(in.left(end))) << out.toStdString();
        EXPECT_TRUE(out.endsWith(in.mid(end))) << out.toStdString();
        // What lies between the two matched halves is the addition: its length is the difference
        // in size, and it is empty when no style was added. Each added <xf> must carry number
        // format 49, the built-in text format.
        const QString added = out.mid(end, out.size() - in.size());
        EXPECT_EQ(added.count(QLatin1String("<xf ")), added.count(QLatin1String("numFmtId=\"49\"")))
            << added.toStdString();
    }
    EXPECT_EQ(part(copy, "xl/worksheets/sheet2.xml"), part(source, "xl/worksheets/sheet2.xml"));
    // Equality here means that texts added to the copy must be stored outside the shared string
    // table.
    EXPECT_EQ(part(copy, "xl/sharedStrings.xml"), part(source, "xl/sharedStrings.xml"));
    const std::string in = part(source, "xl/worksheets/sheet1.xml");
    const std::string out = part(copy, "xl/worksheets/sheet1.xml");
    for (const char* name : {"cols", "mergeCells"}) {
        SCOPED_TRACE(name);
        // Without this, an element absent from both files would compare as equal.
        EXPECT_FALSE(element(in, QLatin1String(name)).isEmpty());
        EXPECT_EQ(element(out, QLatin1String(name)), element(in, QLatin1String(name)));
    }
    EXPECT_TRUE(element(out, QStringLiteral("cols")).contains(QLatin1String("customWidth=\"1\"")))
        << element(out, QStringLiteral("cols")).toStdString();
    const int formulaRow = userWorkbookFormulaRow(w);
    EXPECT_TRUE(QString::fromStdString(out).contains(
        QStringLiteral("<f>COUNTA(A%1:A%2)</f>").arg(w.firstRow + 1).arg(formulaRow)))
        << out;
    for (int c = 0; c < (w.rows.isEmpty() ? 0 : w.rows[0].size()); ++c) {
        const QString ref = letter(c) + QString::number(w.firstRow + 1);
        SCOPED_TRACE(ref.toStdString());
        EXPECT_EQ(cellStyle(out, ref), cellStyle(in, ref));
        // The source heading must carry a style, or the comparison above could pass on two
        // unstyled cells.
        EXPECT_NE(cellStyle(in, ref), QString());
    }
    EXPECT_EQ(element(part(copy, "xl/workbook.xml"), QStringLiteral("definedNames")),
              element(part(source, "xl/workbook.xml"), QStringLiteral("definedNames")));
    const auto sheetBefore = before.sheet(0), sheetAfter = after.sheet(0);
    ASSERT_TRUE(sheetBefore && sheetAfter);
    EXPECT_EQ(sheetAfter->merged, sheetBefore->merged);
    EXPECT_EQ(sheetAfter->cell(formulaRow, 0), sheetBefore->cell(formulaRow, 0));
    // The source's own cells are all there, as they were.
    for (int r = 0; r < sheetBefore->rowCount(); ++r)
        for (int c = 0; c < sheetBefore->rows[r].size(); ++c)
            if (sheetBefore->cell(r, c).isValid())
                EXPECT_EQ(sheetAfter->cell(r, c), sheetBefore->cell(r, c)) << r << " " << c;
}

bool hasTextFormat(const QString& workbook, const QString& cell)
{
    const QString style = cellStyle(part(workbook, "xl/worksheets/sheet1.xml"), cell);
    // Both "" and "absent" convert to 0 below and would wrongly be judged by the first style.
    if (style.isEmpty() || style == QLatin1String("absent"))
        return false;
    const QString styles = QString::fromStdString(part(workbook, "xl/styles.xml"));
    // A cell's style number counts from 0 within cellXfs, so the text is cut there to leave out
    // <xf> entries of earlier lists; s="2" picks the third one found.
    const QString cellStyles = styles.mid(styles.indexOf(QLatin1String("<cellXfs")));
    const QRegularExpression xf(QStringLiteral("<xf [^>]*>"));
    auto it = xf.globalMatch(cellStyles);
    for (int i = 0; it.hasNext(); ++i) {
        const QString found = it.next().captured(0);
        if (i == style.toInt())
            return found.contains(QLatin1String("numFmtId=\"49\""));
    }
    return false;
}

} // namespace vorta::test
