#pragma once
// The first worksheet of a workbook the user chose, whatever Excel wrote it as: the zip of XML
// parts of .xlsx (WorkbookReader) or the older binary .xls (through libfreexl). The kind is told by
// the file's first bytes, not by its name, so that a workbook saved under the other extension reads
// all the same.
#include "core/excel/workbook_reader.h"

namespace vorta::excel {

// The sheet's cells as WorkbookReader gives them (texts, numbers, booleans, dates and times).
// Throws ExcelError with a French message for a missing or unreadable file, a file that is no
// workbook, a damaged or hostile one, and a workbook without any sheet.
Sheet readFirstSheet(const QString& path);

// The first sheet of an .xls workbook. Throws ExcelError as above.
Sheet readXlsFirstSheet(const QString& path);

} // namespace vorta::excel
