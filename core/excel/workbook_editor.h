#pragma once
// Writes into a copy of the user's own workbook rather than into a new one: the cells a run fills
// are changed in the sheet's XML and every other part of the package (the other sheets, styles,
// formulas, merged cells, column widths, defined names, pictures) goes into the copy as it was.
// An .xls workbook, which has no such parts, is turned into .xlsx first by LibreOffice, started
// headless on a copy in a private temporary folder; without LibreOffice it is refused.
#include "core/excel/workbook_reader.h"

#include <QString>
#include <QVariant>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace vorta::excel {

// The LibreOffice program ("soffice", or "libreoffice") found on the PATH; empty when neither is.
QString findOfficeConverter();

class WorkbookEditor
{
public:
    static constexpr int kMaxTextLength = 32767;

    // Opens `path`, an .xlsx workbook or an .xls one (told apart by the file's first bytes). An .xls
    // workbook is converted by `converter` (LibreOffice; looked up on the PATH when not given, and
    // an empty one means none). Throws ExcelError: what WorkbookReader refuses, an .xls workbook
    // without LibreOffice (the message says to install it or to save the workbook as .xlsx), a
    // conversion that fails or does not end within two minutes.
    explicit WorkbookEditor(const QString& path, std::optional<QString> converter = std::nullopt);
    ~WorkbookEditor();
    WorkbookEditor(const WorkbookEditor&) = delete;
    WorkbookEditor& operator=(const WorkbookEditor&) = delete;

    // The cells as they stand in the workbook (for an .xls one, as LibreOffice converted them).
    const WorkbookReader& reader() const { return *m_reader; }
    // The sheet of that name (compared without case), counted from 0; empty when there is none.
    std::optional<int> sheetIndex(const QString& name) const;

    // Sets a cell of a sheet, all counted from 0. A text goes in as a string of the cell, numbers
    // (Money, integers, floating values) as numbers, a bool as a boolean, a date or date-time as its
    // day serial (shown by the cell's own format); an empty text or an invalid value leaves the cell
    // without a value. The cell keeps its style; a formula in it gives way to the value. Throws
    // ExcelError naming the cell for a sheet that does not exist, a cell beyond a sheet's grid, a
    // text above 32 767 characters, a number that is not finite.
    void setCell(int sheet, int row, int column, const QVariant& value);
    // As above, the cell shown with the text number format ("@") over its own style, so that Excel
    // keeps long digit strings typed there as texts. Where the workbook has no style table the
    // cell keeps its style.
    void setTextCell(int sheet, int row, int column, const QString& text);
    bool hasEdits() const { return !m_edits.empty(); }

    // Writes the workbook with its cells set as `target`, whole or not at all: an earlier file of
    // that name stays as it was until the new one is complete and on the disk. Throws ExcelError.
    void save(const QString& target) const;

private:
    using Cells = std::map<std::pair<int, int>, QVariant>; // (row, column)

    QString m_source; // as given, for messages
    QString m_path;   // the .xlsx read and copied: the source itself or its conversion
    struct Conversion;
    std::unique_ptr<Conversion> m_conversion;
    std::unique_ptr<WorkbookReader> m_reader;
    std::map<int, Cells> m_edits;                             // by sheet
    std::map<int, std::set<std::pair<int, int>>> m_textCells; // by sheet: the cells given the "@" format
};

} // namespace vorta::excel
