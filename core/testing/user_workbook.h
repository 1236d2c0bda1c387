#pragma once
// A workbook as a user keeps one, for the tests of what the program writes into its copies: two
// sheets, bold headings, set column widths, a formula over the data in a merged block, a formula
// on the second sheet and a defined name. expectUserWorkbookKept checks a copy kept all of them.
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace vorta::test {

struct UserWorkbook
{
    QString sheetName = QStringLiteral("Clients");
    int firstRow = 2;        // the rows' first one, counted from 0
    QList<QStringList> rows; // the first one the bold headings; empty texts leave no cell
};

// Writes the workbook (libxlsxwriter): `rows` from `firstRow` on the first sheet, column A 24.5
// wide and column B 18 wide, under the rows a merged A:B block with "=COUNTA(A..)" (its result
// cached), a second sheet "Notes" with a text, a merge and a formula naming the first sheet, and the
// name "Liste" over the rows.
void writeUserWorkbook(const QString& path, const UserWorkbook& workbook);

// The row (from 0) of the merged formula block writeUserWorkbook puts under the rows.
int userWorkbookFormulaRow(const UserWorkbook& workbook);

// Expects `copy` to hold what `source`, written by writeUserWorkbook, held besides its cells: the
// sheets in their order, the style table as it was, the first sheet's widths, merges and formula,
// the headings' style, the second sheet untouched, the defined name.
// The style table may have gained styles at the end of its cell styles, for cells given the text
// format; the others stay as they were.
void expectUserWorkbookKept(const QString& source, const QString& copy, const UserWorkbook& workbook);

// A workbook of plain cells as another program writes it (libxlsxwriter), `rows` from the sheet's first
// row and column: a double as a number (NaN and the infinities as that library spells them), a QDate
// as a date cell, a text starting with "=" as a formula whose result the workbook does not keep (as a
// program that computes no formula writes it), another text as a text; an invalid value leaves no cell.
void writeCellsWorkbook(const QString& path, const QString& sheetName, const QList<QVariantList>& rows);

// Whether a cell ("K4") of the first sheet of a workbook is shown with the text number format "@".
bool hasTextFormat(const QString& workbook, const QString& cell);

} // namespace vorta::test
