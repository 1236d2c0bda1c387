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
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace vorta::excel {

// A block of cells, rows and columns counted from 0, the last ones included.
struct CellRange
{
    int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
    bool operator==(const CellRange&) const = default;
};

// One row of a sheet. It keeps only the cells holding a value, so that a cell far to the right
// costs what it is and not the empty ones before it, and reads as the list of the row's cells from
// column 0 to its last cell holding a value, the absent ones invalid.
class SheetRow
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QVariant;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = QVariant;

        const_iterator() = default;
        const_iterator(const SheetRow* row, qsizetype column) : m_row(row), m_column(column) {}
        QVariant operator*() const { return m_row->at(m_column); }
        const_iterator& operator++()
        {
            ++m_column;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_column;
            return before;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        const SheetRow* m_row = nullptr;
        qsizetype m_column = 0;
    };
    using iterator = const_iterator;
    using value_type = QVariant;
    using size_type = qsizetype;

    SheetRow() = default;
    // The cells of a list, column 0 first; its invalid values are no cells.
    SheetRow(const QVariantList& cells);

    // The last column holding a value, plus one; 0 for an empty row.
    qsizetype size() const { return m_cells.empty() ? 0 : m_cells.back().column + 1; }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return m_cells.empty(); }
    // The cell of a column counted from 0; an invalid QVariant where there is none.
    QVariant at(qsizetype column) const;
    QVariant operator[](qsizetype column) const { return at(column); }
    QVariant value(qsizetype column) const { return at(column); }
    // Whether a cell from column 0 to the last holds `v` (an invalid `v` finds an absent cell).
    bool contains(const QVariant& v) const;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    QVariantList toList() const;
    operator QVariantList() const { return toList(); }

    // Stores the value of a column; an invalid value removes the cell.
    void set(int column, QVariant value);
    // The cells holding a value.
    qsizetype cellCount() const { return qsizetype(m_cells.size()); }

    friend bool operator==(const SheetRow& a, const SheetRow& b);
    friend bool operator==(const SheetRow& a, const QVariantList& b);
    friend bool operator==(const QVariantList& a, const SheetRow& b) { return b == a; }

private:
    struct Cell
    {
        int column;
        QVariant value;
    };
    std::vector<Cell> m_cells; // by column
};

// Rows compared with lists of cells, as sheets were compared before rows kept only their cells.
bool operator==(const QList<SheetRow>& a, const QList<QVariantList>& b);

struct Sheet
{
    QString name;
    // rows[0] is the sheet's first row. A cell absent from the file is an invalid QVariant, and
    // a row is as long as its last cell holding a value. Values: QString (texts, formula texts, error
    // codes such as "#DIV/0!"), double (numbers), bool, QDate (date formats), QDateTime (formats
    // with date and time of day), QTime (time-only formats).
    QList<SheetRow> rows;
    // Cells holding a formula whose result the file does not carry (written by a program that
    // does not compute formulas): read as absent, listed here as (row, column) from 0.
    QList<QPair<int, int>> formulasWithoutValue;
    // The merged cells, in the file's order; a merged block's value is in its first cell.
    QList<CellRange> merged;

    int rowCount() const { return int(rows.size()); }
    // Cell at a row and column counted from 0; an invalid QVariant outside the rows read.
    QVariant cell(int row, int column) const;
    // The cells holding a value, in every row.
    qint64 cellCount() const;
    // Why the sheet cannot be imported when a cell of rows firstRow..lastRow and of one of `columns`
    // (all from 0) holds a formula without its result, in French, naming the first such cell: that
    // cell would read as empty, as 0. Empty when there is none.
    QString formulaWithoutValueRefusal(int firstRow, int lastRow, const QList<int>& columns) const;
};

class WorkbookReader
{
public:
    // Opens the workbook and reads its list of sheets, shared strings and styles. Throws
    // ExcelError (missing file, not an xlsx workbook, damaged part, a part that would inflate far
    // beyond its compressed size or past what is read of such a part, more shared strings or cells
    // than any real workbook holds). Large parts are read piece by piece, element after element,
    // so that what the reader holds grows with the cells it keeps and not with the file's XML.
    explicit WorkbookReader(const QString& path);
    ~WorkbookReader();
    WorkbookReader(const WorkbookReader&) = delete;
    WorkbookReader& operator=(const WorkbookReader&) = delete;

    // Sheet names in the workbook's order.
    QStringList sheetNames() const;
    // The sheet at a position counted from 0; empty when there is none. Throws ExcelError when
    // the sheet's part is missing or damaged, holds a cell beyond a sheet's last row or column,
    // or more than a real sheet (an element of it, a row, above 8 Mo; above ten million cells).
    std::optional<Sheet> sheet(int index) const;
    // The sheet of that name, compared without case as Excel does; empty when there is none.
    std::optional<Sheet> sheet(const QString& name) const;

    // Where the workbook keeps its parts, for a writer that edits them in place: the workbook's own
    // part ("xl/workbook.xml" in most files) and a sheet's part (empty for no such sheet).
    QString workbookPart() const;
    QString sheetPart(int index) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vorta::excel
