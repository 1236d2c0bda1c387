#pragma once
// Reads the cells of .xlsx workbooks (the zip of XML parts that Excel, LibreOffice and our own
// writer produce): shared and inline strings, numbers, booleans, and date cells recognised by
// the number format of their style.
#include "core/excel/excel_error.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace vorta::excel {

// A block of cells, rows and columns counted from 0, the last ones included.
struct CellRange
{
    int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
    bool operator==(const CellRange&) const = default;
};

struct Sheet
{
    QString name;
    // rows[0] is the sheet's first row. A cell absent from the file is an invalid QVariant, and
    // a row is as long as its last cell holding a value. Values: QString (texts, formula texts, error
    // codes such as "#DIV/0!"), double (numbers), bool, QDate (date formats), QDateTime (formats
    // with date and time of day), QTime (time-only formats).
    QList<QVariantList> rows;
    // Cells holding a formula whose result the file does not carry (written by a program that
    // does not compute formulas): read as absent, listed here as (row, column) from 0.
    QList<QPair<int, int>> formulasWithoutValue;
    // The merged cells, in the file's order; a merged block's value is in its first cell.
    QList<CellRange> merged;

    int rowCount() const { return int(rows.size()); }
    // Cell at a row and column counted from 0; an invalid QVariant outside the rows read.
    QVariant cell(int row, int column) const;
};

class WorkbookReader
{
public:
    // Opens the workbook and reads its list of sheets, shared strings and styles. Throws
    // ExcelError (missing file, not an xlsx workbook, damaged part, a part that would inflate far
    // beyond its compressed size, more shared strings or cells than any real workbook holds).
    explicit WorkbookReader(const QString& path);
    ~WorkbookReader();
    WorkbookReader(const WorkbookReader&) = delete;
    WorkbookReader& operator=(const WorkbookReader&) = delete;

    // Sheet names in the workbook's order.
    QStringList sheetNames() const;
    // The sheet at a position counted from 0; empty when there is none. Throws ExcelError when
    // the sheet's part is missing or damaged.
    std::optional<Sheet> sheet(int index) const;
    // The sheet of that name, compared without case as Excel does; empty when there is none.
    std::optional<Sheet> sheet(const QString& name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vorta::excel
