/*
 * Turns row sources into the sheets of a new workbook, top to bottom: header lines and blocks,
 * column titles, one sheet row per source row, then an optional row of sums. The public functions
 * check the column counts before they create the WorkbookWriter, then lend that one writer to the
 * sheet routine. They close it themselves, and the opener gets the path only after the close. A
 * cancelled run discards the writer and returns before any of that. Cell failures are counted and
 * reported when there is a sink, and end the export when there is none.
 */
#include "core/excel/workbook_export.h"

#include "core/money/format.h"
#include "core/money/money.h"

#include <algorithm>

namespace vorta::excel {

namespace {

// Counts in messages are grouped by thousands: "1 048 576".
QString count(qint64 n)
{
    return formatNumber(n, QStringLiteral("#,0"));
}

constexpr int kHeaderMaxLength = 100;

// Underscores are replaced after the trimming, so one at the edge of a label stays as a space:
// "_code_client" gives " code client".
QString headerText(const ExportColumn& column)
{
    const QString label = column.displayLabel.isEmpty() ? column.name : column.displayLabel;
    // Cut before trimming, as the header always was: a label cut in the middle of a word keeps it.
    return label.left(kHeaderMaxLength).trimmed().replace(QLatin1Char('_'), QLatin1Char(' '));
}

// Goes by the type held, not by what could be converted: an integer variant converts to a string
// too, yet must not be parsed again.
bool isText(const QVariant& value)
{
    const int type = value.typeId();
    return type == QMetaType::QString || type == QMetaType::QByteArray || type == QMetaType::QChar;
}

// Numbers that reach us as text (a calculated field, a text column of a view) still go out as numbers;
// what does not read as a number stays text.
QVariant numberFromText(const QString& text, ExportColumn::Kind kind)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    if (kind == ExportColumn::Integer) {
        // The text must read as a whole number from end to end: " 42 " gives 42, while "12.5"
        // fails here and stays text.
        const qint64 n = trimmed.toLongLong(&ok);
        if (ok)
            return n;
    } else if (kind == ExportColumn::Money) {
        if (auto m = vorta::Money::parse(trimmed))
            return QVariant::fromValue(*m);
    } else {
        // QString reads numbers in the C locale, so "12.5" becomes a number while "12,5" stays
        // text.
        const double d = trimmed.toDouble(&ok);
        if (ok)
            return d;
    }
    // The text as it came, with the blanks that were dropped for the parsing only.
    return text;
}

// Brings a value whose type does not match its column's kind into line before it reaches the
// writer; a value that already fits leaves the switch and is written as it is.
void writeCell(WorkbookWriter& writer, int row, int column, ExportColumn::Kind kind, const QVariant& value,
               DateMode dates)
{
    // A typed null, such as a null string, is replaced by an invalid variant, so the writer meets
    // a single form of empty cell.
    if (!value.isValid() || value.isNull())
        return writer.writeValue(row, column, QVariant());
    const int type = value.typeId();
    switch (kind) {
    case ExportColumn::Date:
        // The time of day is dropped here, or a column of dates would show hours on some rows.
        if (type == QMetaType::QDateTime)
            return writer.writeDate(row, column, value.toDateTime().date(), dates);
        break;
    case ExportColumn::DateTime:
        // A bare date gets midnight, so that the whole column goes through writeDateTime.
        if (type == QMetaType::QDate)
            return writer.writeDateTime(row, column, QDateTime(value.toDate(), QTime(0, 0)), dates);
        break;
    case ExportColumn::Integer:
    case ExportColumn::Number:
    case ExportColumn::Money:
        if (isText(value))
            return writer.writeValue(row, column, numberFromText(value.toString(), kind), dates);
        break;
    case ExportColumn::Text:
        break;
    }
    writer.writeValue(row, column, value, dates);
}

} // namespace

QString texts::copyingRecord(qint64 record, qint64 total)
{
    return copyingRecordPrefix() + QString::number(record) + QLatin1Char('/') + QString::number(total);
}

namespace {

void checkExportColumns(RowSource& source)
{
    // Hidden columns count as well, since each keeps its place in the sheet.
    const qsizetype n = source.columns().size();
    if (n > WorkbookWriter::kMaxColumns)
        throw ExcelError(
            QStringLiteral("Impossible d'exporter %1 colonnes : une feuille en compte au plus %2.")
                .arg(count(n), count(WorkbookWriter::kMaxColumns)));
}

// One source on the writer's current sheet; false when the sink stopped it (the workbook discarded).
bool writeExportSheet(WorkbookWriter& writer, RowSource& source, const ExportOptions& options,
                      ProgressSink* sink, ExportResult& result)
{
    const QList<ExportColumn> columns = source.columns();
    // Without columns the header lines still span column 0 rather than a negative range.
    const int lastColumn = std::max(0, int(columns.size()) - 1);
    int headerEnd = int(options.headerLines.size());
    QList<HeaderBlock> blocks = options.headerBlocks;
    // Block rows are given from the end of the header lines: with two lines, a block on rows 0 to
    // 1 moves to rows 2 to 3 and headerEnd becomes 4.
    for (HeaderBlock& b : blocks) {
        b.firstRow += int(options.headerLines.size());
        b.lastRow += int(options.headerLines.size());
        headerEnd = std::max(headerEnd, b.lastRow + 1);
    }
    std::stable_sort(blocks.begin(), blocks.end(), [](const HeaderBlock& a, const HeaderBlock& b) {
        return std::pair(a.firstRow, a.firstColumn) < std::pair(b.firstRow, b.firstColumn);
    });
    // With headerEnd at 4, a title row of 1 is pushed down to 4, while a title row of 6 stays and
    // leaves rows 4 and 5 blank.
    const int titleRow = std::max(options.titleRow, headerEnd);
    auto heightOf = [&](int row) {
        for (const auto& [r, h] : options.rowHeights)
            if (r == row)
                return h;
        return 0.0;
    };
    for (int i = 0; i < options.headerLines.size(); ++i) {
        if (const double h = heightOf(i); h > 0)
            writer.setRowHeight(i, h);
        writer.writeMergedText(i, 0, lastColumn, options.headerLines[i]);
    }
    // Rows are written in order: a row's height goes in when the first block starting on it is
    // reached (a block over several rows has already opened the rows it covers).
    int heightsDone = int(options.headerLines.size());
    // The counter moves forward only, so blocks that start on the same row set its height once.
    auto heightsUpTo = [&](int row) {
        for (; heightsDone <= row; ++heightsDone)
            if (const double h = heightOf(heightsDone); h > 0)
                writer.setRowHeight(heightsDone, h);
    };
    for (const HeaderBlock& b : blocks) {
        heightsUpTo(b.firstRow);
        writer.writeMergedBlock(b.firstRow, b.firstColumn, b.lastRow, b.lastColumn, b.text, b.format);
    }
    heightsUpTo(headerEnd - 1);
    const CellStyle titleStyle = options.boldCentredTitles ? CellStyle::BoldCentred : CellStyle::Plain;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].visible)
            writer.writeText(titleRow, i, headerText(columns[i]), titleStyle);

    // Summed exactly as amounts, whatever binary doubles the cells hold.
    QList<vorta::Money> sums(columns.size());
    auto summed = [&](int i) {
        return options.columnSums && columns[i].visible &&
               (columns[i].kind == ExportColumn::Money || columns[i].kind == ExportColumn::Number);
    };

    const qint64 total = source.rowCount();
    // After the loop, row stands on the first free line, where the sums go: titles on row 0 and
    // three records on rows 1 to 3 leave it at 4.
    int row = titleRow + 1;
    for (;; ++row) {
        if (sink && sink->cancelled()) {
            writer.discard();
            result.cancelled = true;
            return false;
        }
        // Fetched before the limit is tested, so a source that ends exactly on the sheet's last
        // row is accepted.
        if (!source.next())
            break;
        // Rows past the sheet's last one cannot be written; stopping beats a workbook that
        // silently lacks the end of the data.
        if (row >= WorkbookWriter::kMaxRows)
            throw ExcelError(QStringLiteral("L'exportation est arrêtée : une feuille ne reçoit que %1 lignes "
                                            "de données, et il y en a davantage. Aucun classeur n'est créé.")
                                 .arg(count(WorkbookWriter::kMaxRows - 1)));
        for (int i = 0; i < columns.size(); ++i) {
            if (!columns[i].visible)
                continue;
            // ExcelError is the one exception absorbed per cell; others, such as those of the
            // source, end the export.
            try {
                const QVariant value = source.value(i);
                if (summed(i))
                    sums[i] += moneyFromVariant(value);
                writeCell(writer, row, i, columns[i].kind, value, options.dates);
            } catch (const ExcelError& e) {
                ++result.failedCells;
                if (!sink)
                    throw;
                sink->cellFailed(e.message());
            }
        }
        ++result.rows;
        if (sink)
            sink->progress(result.rows, total);
    }
    if (options.columnSums && row < WorkbookWriter::kMaxRows)
        for (int i = 0; i < columns.size(); ++i)
            if (summed(i)) {
                const QString formula =
                    result.rows == 0
                        ? QStringLiteral("=0")
                        : QStringLiteral("=SUM(%1:%2)").arg(cellName(titleRow + 1, i), cellName(row - 1, i));
                // The exact total goes along with the formula as its known result.
                writer.writeFormula(row, i, formula, sums[i].toDouble());
            }
    return true;
}

} // namespace

ExportResult exportToWorkbook(RowSource& source, const QString& path, const ExportOptions& options,
                              ProgressSink* sink, DesktopOpener* opener)
{
    checkExportColumns(source);
    WorkbookWriter writer(path, options.sheetName);
    ExportResult result;
    if (!writeExportSheet(writer, source, options, sink, result))
        return result;
    // The file has to be complete before the sink announces it and the opener starts a program on
    // it.
    writer.close();
    if (sink)
        sink->finished(result.rows);
    if (opener)
        opener->open(path);
    return result;
}

ExportResult exportSheetsToWorkbook(const QList<ExportSheet>& sheets, const QString& path,
                                    DesktopOpener* opener)
{
    if (sheets.isEmpty())
        throw ExcelError(QStringLiteral("Aucune feuille à écrire dans le classeur."));
    // All sources are checked first, so a later sheet that is too wide is refused before the first
    // one is written.
    for (const ExportSheet& sheet : sheets)
        checkExportColumns(*sheet.source);
    // The writer starts with its first sheet, which is why the loop adds sheets from the second
    // one on.
    WorkbookWriter writer(path, sheets.first().options.sheetName);
    ExportResult result;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        if (i > 0)
            writer.addSheet(sheets[i].options.sheetName);
        // Without a sink nothing can cancel, so the returned flag needs no test, and the first
        // failed cell throws out of the loop.
        writeExportSheet(writer, *sheets[i].source, sheets[i].options, nullptr, result);
    }
    writer.close();
    if (opener)
        opener->open(path);
    return result;
}

} // namespace vorta::excel
