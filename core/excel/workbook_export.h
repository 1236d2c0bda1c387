#pragma once
// Copies the rows of a dataset or a query into a new workbook, then opens it with the desktop's
// program for .xlsx files. The source is abstract so that any row producer can be exported.
#include "core/excel/desktop_opener.h"
#include "core/excel/excel_error.h"
#include "core/excel/workbook_writer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vorta::excel {

struct ExportColumn
{
    QString name;
    QString displayLabel; // empty: the name
    enum Kind { Text, Integer, Number, Money, Date, DateTime } kind = Text;
    bool visible = true;
};

class RowSource
{
public:
    virtual ~RowSource() = default;
    // Columns in field order; a hidden one keeps its place and leaves its sheet column empty.
    virtual QList<ExportColumn> columns() const = 0;
    // Moves to the next row, the first one on the first call; false past the last row.
    virtual bool next() = 0;
    // Value of a column of the current row; a null or invalid QVariant is an empty cell.
    virtual QVariant value(int column) const = 0;
    // Number of rows when known, shown with the progress; -1 when unknown.
    virtual qint64 rowCount() const { return -1; }
};

class ProgressSink
{
public:
    virtual ~ProgressSink() = default;
    // After each row written: its number counted from 1, and the source's row count (-1 unknown).
    virtual void progress(qint64 record, qint64 total) = 0;
    // A cell that could not be written (French message naming the cell); the export goes on
    // with the next cell.
    virtual void cellFailed(const QString& message) = 0;
    // Asked before each row; true stops the export and drops the workbook.
    virtual bool cancelled() const { return false; }
    // The workbook is complete and about to be opened.
    virtual void finished(qint64 rows) { Q_UNUSED(rows); }
};

// A text block above the table, rows and columns counted from 0, the last ones included.
struct HeaderBlock
{
    int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
    QString text;
    CellFormat format;
};

struct ExportOptions
{
    // Queries export dates as date cells; datasets as "dd/mm/yyyy" texts.
    DateMode dates = DateMode::DateCells;
    QString sheetName = QStringLiteral("Feuil1");
    // Lines above the table from the sheet's first row, each merged over the table's width.
    QStringList headerLines;
    // Blocks laid out freely above the table (below the header lines' rows when both are given), in
    // the order of their first row, then of their first column; and the heights of rows in points.
    QList<HeaderBlock> headerBlocks;
    QList<std::pair<int, double>> rowHeights;
    // Row of the column titles, counted from 0; raised under the header lines and blocks when it is above
    // them.
    int titleRow = 0;
    // Column titles bold and centred.
    bool boldCentredTitles = false;
    // A row under the last one with the sum of each amount and decimal-number column (whole-number
    // columns are codes, keys and flags, whose sum means nothing).
    bool columnSums = false;
};

struct ExportResult
{
    qint64 rows = 0;
    qint64 failedCells = 0;
    bool cancelled = false;
};

// Writes the header lines, then the title row with the visible columns' headers (label cut to 100
// characters, trimmed, "_" shown as " ") and one row per source row below it, then the sums, at the column of
// each field's position; then calls the sink's finished() and opens the file with `opener` (none: left
// unopened). Numbers and amounts are numbers, dates follow `options.dates`, null values leave the cell empty.
// Throws ExcelError when the file cannot be created or written, when the source has more rows than a sheet
// holds, and, without a sink, at the first cell that cannot be written; the target path is then left as it
// was. Exceptions of the source pass through the same way.
ExportResult exportToWorkbook(RowSource& source, const QString& path, const ExportOptions& options = {},
                              ProgressSink* sink = nullptr, DesktopOpener* opener = nullptr);

// A source written on a sheet of its own, named by its options' `sheetName`.
struct ExportSheet
{
    RowSource* source = nullptr;
    ExportOptions options;
};

// The sources written into one workbook, each on its sheet in the order given, as exportToWorkbook
// writes one; the rows counted over every sheet. Throws as exportToWorkbook does (at the first cell
// that cannot be written, and for two sheets of one name), and the target path is then left as it was.
ExportResult exportSheetsToWorkbook(const QList<ExportSheet>& sheets, const QString& path,
                                    DesktopOpener* opener = nullptr);

// Texts of the progress window and of the closing message.
namespace texts {
inline QString progressCaption()
{
    return QStringLiteral("Transfère des données encoure... ");
}
inline QString pleaseWait()
{
    return QStringLiteral("Veuillez Patientez SVP ");
}
inline QString copyingRecordPrefix()
{
    return QStringLiteral("copie l'enregistrement ");
}
// "copie l'enregistrement 5/120"
QString copyingRecord(qint64 record, qint64 total);
inline QString finished()
{
    return QStringLiteral("Terminé...");
}
} // namespace texts

} // namespace vorta::excel
