#pragma once
// Writes a one-sheet .xlsx workbook through libxlsxwriter in constant-memory mode: each row goes
// to a temporary file as soon as the next one starts, so a long export never holds its rows twice.
// The workbook is built in a temporary file beside the target and put in place only when complete,
// so a failed or cancelled export leaves an earlier file of the same name untouched.
#include "core/excel/excel_error.h"
#include "core/money/money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace vorta {
class ReplacingFile;
}

namespace vorta::excel {

// How date and date-time values go into cells.
enum class DateMode {
    DateCells, // real date cells shown "dd/mm/yyyy" (date-times "dd/mm/yyyy hh:mm")
    Text,      // the text "dd/mm/yyyy"; the time of a date-time is dropped
};

// "A1"-style name of a cell, row and column counted from 0.
QString cellName(int row, int column);

// How a text cell is shown.
enum class CellStyle {
    Plain,
    BoldCentred, // column titles
};

// The look of a text block above a table (a company's identity, a report's title).
struct CellFormat
{
    bool bold = false;
    bool italic = false;
    double size = 0;      // points; 0: the workbook's default
    bool centred = false; // horizontally
    bool middle = false;  // vertically
    bool operator==(const CellFormat&) const = default;
};

class WorkbookWriter
{
public:
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;
    static constexpr int kMaxTextLength = 32767;

    // Prepares the workbook for `path` with one sheet named `sheetName`. Throws ExcelError at once
    // when the file cannot be created there (missing folder, a folder of that name, no rights).
    explicit WorkbookWriter(const QString& path, const QString& sheetName = QStringLiteral("Feuil1"));
    // A workbook neither closed nor discarded is discarded.
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // Cells are written row after row: a row before the last one written is refused. Every write
    // throws ExcelError naming the cell when it cannot be written; the workbook stays usable.
    void writeText(int row, int column, const QString& text); // an empty text leaves the cell empty
    void writeNumber(int row, int column, double value);      // NaN and infinities are refused
    void writeInteger(int row, int column, qint64 value);
    void writeMoney(int row, int column, Money value); // the amount with its four decimals
    void writeBool(int row, int column, bool value);
    // A date outside 1900..9999, which a cell cannot hold as a date, is written as its text.
    // An invalid date leaves the cell empty.
    void writeDate(int row, int column, QDate date, DateMode mode = DateMode::DateCells);
    void writeDateTime(int row, int column, const QDateTime& dateTime, DateMode mode = DateMode::DateCells);
    // Writes by the value's type: Money, integers and floating values as numbers, bool as a
    // boolean, QDate/QDateTime as above, a null or invalid QVariant as an empty cell, anything else
    // as its text.
    void writeValue(int row, int column, const QVariant& value, DateMode mode = DateMode::DateCells);
    void writeText(int row, int column, const QString& text, CellStyle style);
    // One text over the cells of `row` from `firstColumn` to `lastColumn`, merged into one cell (a
    // plain cell when the two are the same column).
    void writeMergedText(int row, int firstColumn, int lastColumn, const QString& text,
                         CellStyle style = CellStyle::Plain);
    // One text over the block from (firstRow, firstColumn) to (lastRow, lastColumn), merged into one
    // cell in `format`. The block's rows after the first count as written: write every cell of its
    // first row on their left before it, and nothing of the rows it covers before it.
    void writeMergedBlock(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString& text,
                          const CellFormat& format);
    // The height of a row in points; call it before writing the row's cells.
    void setRowHeight(int row, double points);
    // A formula ("=SUM(C10:C12)") with the result it gives, which programs that do not compute
    // formulas show (and our reader reads).
    void writeFormula(int row, int column, const QString& formula, double result);

    // Starts a further sheet named `sheetName`: the writes that follow go to it, from its first row.
    // Throws ExcelError when the name is refused (too long, a character a sheet name cannot hold, a
    // name already taken).
    void addSheet(const QString& sheetName);

    // Completes the file at the path given. Throws ExcelError when it cannot be written.
    void close();
    // Drops the workbook; the target path is left as it was.
    void discard();

    QString path() const { return m_path; }

private:
    void checkCell(int row, int column);
    void check(int result, int row, int column) const;
    void finish(bool keep);

    QString m_path;
    QString m_tempPath;
    // The temporary file the workbook is built in, beside the target it replaces once complete.
    std::unique_ptr<ReplacingFile> m_output;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_dateFormat = nullptr;
    lxw_format* m_dateTimeFormat = nullptr;
    lxw_format* m_boldCentredFormat = nullptr;
    int m_lastRow = 0;
    QList<std::pair<CellFormat, lxw_format*>> m_blockFormats;
};

} // namespace vorta::excel
