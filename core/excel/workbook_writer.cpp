/*
 * Writes .xlsx workbooks through libxlsxwriter, row after row, into a temporary file that replaces
 * the target when close() succeeds. Every cell write first passes checkCell, which refuses a
 * closed workbook, a position outside the sheet and a return to an earlier row, then hands the
 * value to the library, whose error code check() turns into an ExcelError naming the cell. Formats
 * belong to the workbook and serve all its sheets, while the current sheet and its last row change
 * with addSheet. close(), discard() and the destructor all end in finish(), which releases the
 * workbook and either commits the temporary file or drops it.
 */
#include "core/excel/workbook_writer.h"

#include "core/common/replacing_file.h"
#include "core/excel/excel_dates.h"
#include "core/money/format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace vorta::excel {

namespace {

// Counts in messages are grouped by thousands: "1 048 576".
QString count(qint64 n)
{
    return formatNumber(n, QStringLiteral("#,0"));
}

const char* const kDateFormat = "dd/mm/yyyy";
// In a number format, mm means the month, but the minutes when it follows hh: 5 March 2024 at
// 14:07 shows as 05/03/2024 14:07.
const char* const kDateTimeFormat = "dd/mm/yyyy hh:mm";

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString systemReason(int err, const QString& folder)
{
    return fileErrorReason(err, folder);
}

// Gives the reason as a French clause without capital or full stop, because callers put it after a
// colon and add the stop themselves. An error with no case here, such as a sheet name already
// used, falls to the default, which shows the library's code and its own text.
QString libraryReason(lxw_error error)
{
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("mémoire insuffisante");
    case LXW_ERROR_CREATING_XLSX_FILE:
        return QStringLiteral("le fichier ne peut pas être créé");
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("un fichier temporaire ne peut pas être créé ou relu");
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return QStringLiteral("l'archive du classeur ne peut pas être écrite (disque plein ?)");
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("le texte dépasse %1 caractères").arg(count(WorkbookWriter::kMaxTextLength));
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("la cellule est hors de la feuille");
    case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED:
        return QStringLiteral("le nom de la feuille dépasse 31 caractères");
    case LXW_ERROR_INVALID_SHEETNAME_CHARACTER:
        return QStringLiteral("le nom de la feuille contient un caractère interdit ([ ] : * ? / \\)");
    case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE:
        return QStringLiteral("le nom de la feuille commence ou finit par une apostrophe");
    default:
        return QStringLiteral("erreur %1 de l'écriture xlsx (%2)")
            .arg(int(error))
            .arg(QString::fromUtf8(lxw_strerror(error)));
    }
}

ExcelError cannotCreate(const QString& path, const QString& reason)
{
    return ExcelError(
        QStringLiteral("Impossible de créer le classeur « %1 » : %2.").arg(shown(path), reason));
}

} // namespace

// Builds the letters from the last to the first in a base 26 that has no zero digit, hence the
// minus one at each step. Column 27 gives c = 28: 27 % 26 = 1 is B, then c = 27 / 26 = 1 is A, so
// row 0 reads AB1. Column 25 is Z and column 26 is AA.
QString cellName(int row, int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

// Ends with a workbook holding one open sheet, or throws leaving neither workbook nor temporary
// file behind. The checks on the path come first, so that a refused name creates nothing on disk.
WorkbookWriter::WorkbookWriter(const QString& path, const QString& sheetName) : m_path(path)
{
    if (path.trimmed().isEmpty())
        throw ExcelError(QStringLiteral("Aucun nom de fichier n'est donné pour le classeur."));
    const QFileInfo target(path);
    if (target.isDir())
        throw cannotCreate(path, QStringLiteral("un dossier porte déjà ce nom"));
    // The library is given the temporary path and so never opens the target itself: a read-only
    // target has to be noticed here. errno is the one left by access(); a read-only file system
    // gets the system's reason, any other refusal the read-only message.
    if (target.exists() && ::access(QFile::encodeName(path).constData(), W_OK) != 0)
        throw cannotCreate(path, errno == EROFS ? systemReason(errno, target.absolutePath())
                                                : QStringLiteral("le fichier existant est en lecture seule"));

    // The empty temporary file, made at once beside the target, is the proof that the folder takes
    // files before any row is written.
    try {
        m_output = std::make_unique<ReplacingFile>(path);
    } catch (const FileWriteError& e) {
        throw cannotCreate(path, e.reason());
    }
    m_tempPath = m_output->temporaryPath();
    lxw_workbook_options options{};
    // In this mode the library holds one row in memory and sends it to the sheet's temporary file
    // as soon as a later row begins. Memory then does not grow with the number of rows, but a row
    // once left cannot be reached again, which is why checkCell enforces the order.
    options.constant_memory = LXW_TRUE;
    // Lets the zip go past the 4 GB limits of the plain zip format.
    options.use_zip64 = LXW_TRUE;
    m_workbook = workbook_new_opt(QFile::encodeName(m_tempPath).constData(), &options);
    // Until a sheet is added the workbook holds no temporary file, so freeing it is enough.
    const auto abandon = [&](const ExcelError& error) {
        // A destructor does not run when its constructor throws, so this raw pointer has to be
        // released here. The lambda always throws, so nothing after a call to it runs.
        if (m_workbook)
            lxw_workbook_free(m_workbook);
        m_workbook = nullptr;
        m_output.reset();
        throw error;
    };
    if (!m_workbook)
        abandon(cannotCreate(path, libraryReason(LXW_ERROR_MEMORY_MALLOC_FAILED)));
    const QByteArray sheet = sheetName.toUtf8();
    // Validated apart from the addition, because workbook_add_worksheet only returns null on
    // failure and would not say what is wrong with the name.
    if (const lxw_error e = workbook_validate_sheet_name(m_workbook, sheet.constData()); e != LXW_NO_ERROR)
        abandon(ExcelError(
            QStringLiteral("Nom de feuille « %1 » refusé : %2.").arg(sheetName, libraryReason(e))));
    m_sheet = workbook_add_worksheet(m_workbook, sheet.constData());
    if (!m_sheet) {
        // The sheet failed to open its rows' temporary file; closing releases what it did open.
        workbook_close(m_workbook);
        m_workbook = nullptr;
        m_output.reset();
        throw cannotCreate(path, libraryReason(LXW_ERROR_CREATING_TMPFILE));
    }
    // Without a date format a serial number would show as a plain number, and WorkbookReader,
    // which recognises dates by the number format of their style, would read it back as one.
    m_dateFormat = workbook_add_format(m_workbook);
    format_set_num_format(m_dateFormat, kDateFormat);
    m_dateTimeFormat = workbook_add_format(m_workbook);
    format_set_num_format(m_dateTimeFormat, kDateTimeFormat);
    m_boldCentredFormat = workbook_add_format(m_workbook);
    format_set_bold(m_boldCentredFormat);
    format_set_align(m_boldCentredFormat, LXW_ALIGN_CENTER);
}

// Makes a new sheet the current one; no method goes back to an earlier sheet, so each must be
// complete before the next is added.
void WorkbookWriter::addSheet(const QString& sheetName)
{
    if (!m_workbook)
        throw ExcelError(QStringLiteral("Le classeur « %1 » est déjà fermé.").arg(shown(m_path)));
    const QByteArray sheet = sheetName.toUtf8();
    if (const lxw_error e = workbook_validate_sheet_name(m_workbook, sheet.constData()); e != LXW_NO_ERROR)
        throw ExcelError(
            QStringLiteral("Nom de feuille « %1 » refusé : %2.").arg(sheetName, libraryReason(e)));
    lxw_worksheet* next = workbook_add_worksheet(m_workbook, sheet.constData());
    if (!next)
        throw ExcelError(QStringLiteral("Impossible d'ajouter la feuille « %1 » au classeur « %2 » : %3.")
                             .arg(sheetName, shown(m_path), libraryReason(LXW_ERROR_CREATING_TMPFILE)));
    // Changed only once the new sheet exists: after a refused name, writing can go on in the
    // previous sheet. The row order starts again at 0, since it holds within one sheet.
    m_sheet = next;
    m_lastRow = 0;
}

// A writer destroyed without close() discards its workbook, so an exception halfway through an
// export leaves the target as it was.
WorkbookWriter::~WorkbookWriter()
{
    if (m_workbook)
        finish(false);
}

// Must come before any call to the library on a cell. Columns may come in any order within a row,
// and the same cell may be checked twice, as writeDate does when it falls back on writeText.
void WorkbookWriter::checkCell(int row, int column)
{
    if (!m_workbook)
        throw ExcelError(QStringLiteral("Le classeur « %1 » est déjà fermé.").arg(shown(m_path)));
    // The library's row and column types are unsigned and the callers cast to them, so a negative
    // index let through would become a large one. The message adds 1 in 64 bits because a refused
    // row may be the largest int.
    if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns)
        throw ExcelError(
            QStringLiteral("Impossible d'écrire la ligne %1, colonne %2 : une feuille compte "
                           "au plus %3 lignes et %4 colonnes.")
                .arg(count(qint64(row) + 1), count(qint64(column) + 1), count(kMaxRows), count(kMaxColumns)));
    if (row < m_lastRow)
        throw ExcelError(QStringLiteral("Impossible d'écrire la cellule %1 : la ligne %2 est déjà écrite.")
                             .arg(cellName(row, column), count(row + 1)));
    // Moved before the value is written, and kept even if that write then fails or leaves the cell
    // absent.
    m_lastRow = row;
}

void WorkbookWriter::check(int result, int row, int column) const
{
    if (result != LXW_NO_ERROR)
        throw ExcelError(QStringLiteral("Impossible d'écrire la cellule %1 : %2.")
                             .arg(cellName(row, column), libraryReason(lxw_error(result))));
}

void WorkbookWriter::writeText(int row, int column, const QString& text)
{
    checkCell(row, column);
    // An empty text leaves the cell absent, since the library returns an error for an empty string
    // without a format. The row still counts as reached.
    if (text.isEmpty())
        return;
    const QByteArray utf8 = text.toUtf8();
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), nullptr), row,
          column);
}

// Unlike plain text, an empty text in a style is passed on: with a format the library writes a
// blank formatted cell.
void WorkbookWriter::writeText(int row, int column, const QString& text, CellStyle style)
{
    if (style == CellStyle::Plain)
        return writeText(row, column, text);
    checkCell(row, column);
    const QByteArray utf8 = text.toUtf8();
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(),
                                 m_boldCentredFormat),
          row, column);
}

void WorkbookWriter::writeMergedText(int row, int firstColumn, int lastColumn, const QString& text,
                                     CellStyle style)
{
    // The library refuses to merge a single cell, so a range of one column, or a reversed one,
    // becomes an ordinary cell at firstColumn.
    if (lastColumn <= firstColumn)
        return writeText(row, firstColumn, text, style);
    // Both ends are checked before anything is written, so a range running past the last column
    // leaves no partial merge.
    checkCell(row, lastColumn);
    checkCell(row, firstColumn);
    const QByteArray utf8 = text.toUtf8();
    check(worksheet_merge_range(m_sheet, lxw_row_t(row), lxw_col_t(firstColumn), lxw_row_t(row),
                                lxw_col_t(lastColumn), utf8.constData(),
                                style == CellStyle::BoldCentred ? m_boldCentredFormat : nullptr),
          row, firstColumn);
}

// Merging fills the block down to its last row, so that row becomes the current one. After a block
// on rows 2 to 4, a cell of row 2 or 3 is refused: whatever stands beside the block in its upper
// rows must be written before it, and two blocks of several rows cannot start side by side.
void WorkbookWriter::writeMergedBlock(int firstRow, int firstColumn, int lastRow, int lastColumn,
                                      const QString& text, const CellFormat& format)
{
    checkCell(firstRow, firstColumn);
    checkCell(lastRow, lastColumn);
    lxw_format* f = nullptr;
    // A format made for the library lives until the workbook is closed, so equal formats share one
    // instead of adding another for each block. At most one entry matches, since one is appended
    // only when none did.
    for (const auto& [known, made] : m_blockFormats)
        if (known == format)
            f = made;
    if (!f) {
        f = workbook_add_format(m_workbook);
        if (format.bold)
            format_set_bold(f);
        if (format.italic)
            format_set_italic(f);
        // A size of 0 keeps the library's default font size.
        if (format.size > 0)
            format_set_font_size(f, format.size);
        if (format.centred)
            format_set_align(f, LXW_ALIGN_CENTER);
        // Horizontal and vertical alignment are kept apart by the library, so this does not undo
        // the centring above.
        if (format.middle)
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        m_blockFormats.append({format, f});
    }
    const QByteArray utf8 = text.toUtf8();
    // A block of one cell cannot be merged and is written as a plain string cell with the same
    // format.
    if (firstRow == lastRow && firstColumn == lastColumn)
        check(
            worksheet_write_string(m_sheet, lxw_row_t(firstRow), lxw_col_t(firstColumn), utf8.constData(), f),
            firstRow, firstColumn);
    else
        check(worksheet_merge_range(m_sheet, lxw_row_t(firstRow), lxw_col_t(firstColumn), lxw_row_t(lastRow),
                                    lxw_col_t(lastColumn), utf8.constData(), f),
              firstRow, firstColumn);
}

// Counts as writing in the row: the height can be set before or after the row's cells, but not
// once a later row has begun.
void WorkbookWriter::setRowHeight(int row, double points)
{
    checkCell(row, 0);
    check(worksheet_set_row(m_sheet, lxw_row_t(row), points, nullptr), row, 0);
}

// The result is stored beside the formula because the library computes nothing. A reader that does
// not calculate, such as WorkbookReader, takes the value from there, and would otherwise list the
// cell in formulasWithoutValue.
void WorkbookWriter::writeFormula(int row, int column, const QString& formula, double result)
{
    checkCell(row, column);
    if (!std::isfinite(result))
        throw ExcelError(
            QStringLiteral("Impossible d'écrire la cellule %1 : la valeur n'est pas un nombre fini.")
                .arg(cellName(row, column)));
    const QByteArray utf8 = formula.toUtf8();
    check(worksheet_write_formula_num(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), nullptr,
                                      result),
          row, column);
}

void WorkbookWriter::writeNumber(int row, int column, double value)
{
    checkCell(row, column);
    // The file has no number for NaN or an infinity, so they are refused here rather than written
    // into the sheet's XML.
    if (!std::isfinite(value))
        throw ExcelError(
            QStringLiteral("Impossible d'écrire la cellule %1 : la valeur n'est pas un nombre fini.")
                .arg(cellName(row, column)));
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, nullptr), row, column);
}

// Exact up to 2^53 in absolute value; beyond it the nearest double is stored, so 9007199254740993
// becomes 9007199254740992.
void WorkbookWriter::writeInteger(int row, int column, qint64 value)
{
    writeNumber(row, column, double(value));
}

void WorkbookWriter::writeMoney(int row, int column, Money value)
{
    // A cell holds a binary double: the nearest one to the four-decimal amount, which reads back
    // to the same amount below 10^11 dinars.
    writeNumber(row, column, value.toDouble());
}

void WorkbookWriter::writeBool(int row, int column, bool value)
{
    checkCell(row, column);
    check(worksheet_write_boolean(m_sheet, lxw_row_t(row), lxw_col_t(column), value ? 1 : 0, nullptr), row,
          column);
}

// An invalid date leaves the cell absent. A date with no serial number is written as text even
// when the mode asks for a real date, so that it is not lost.
void WorkbookWriter::writeDate(int row, int column, QDate date, DateMode mode)
{
    checkCell(row, column);
    if (!date.isValid())
        return;
    const auto serial = dateToSerial(date);
    if (mode == DateMode::Text || !serial) {
        writeText(row, column, formatDate(date));
        return;
    }
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), *serial, m_dateFormat), row,
          column);
}

void WorkbookWriter::writeDateTime(int row, int column, const QDateTime& dateTime, DateMode mode)
{
    checkCell(row, column);
    if (!dateTime.isValid())
        return;
    const auto serial = dateTimeToSerial(dateTime);
    if (mode == DateMode::Text || !serial) {
        // The text form keeps the date alone; the time of day is dropped.
        writeText(row, column, formatDate(dateTime.date()));
        return;
    }
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), *serial, m_dateTimeFormat), row,
          column);
}

// Chooses the write method from the type held by the variant, so each value follows the same rules
// as a direct call.
void WorkbookWriter::writeValue(int row, int column, const QVariant& value, DateMode mode)
{
    if (!value.isValid() || value.isNull()) {
        // Nothing is written, but the position is still checked and the row becomes the current
        // one, as for any other value.
        checkCell(row, column);
        return;
    }
    const int type = value.typeId();
    // The id of a type registered by the program is known only at run time, so it cannot be a case
    // of the switch.
    if (type == qMetaTypeId<Money>())
        return writeMoney(row, column, value.value<Money>());
    switch (type) {
    case QMetaType::Bool:
        return writeBool(row, column, value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return writeInteger(row, column, value.toLongLong());
    // Kept apart from the signed types: above 2^63 - 1, toLongLong would give a negative number.
    case QMetaType::ULongLong:
        return writeNumber(row, column, double(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return writeNumber(row, column, value.toDouble());
    case QMetaType::QDate:
        return writeDate(row, column, value.toDate(), mode);
    case QMetaType::QDateTime:
        return writeDateTime(row, column, value.toDateTime(), mode);
    // A type that does not convert to text gives an empty string, and so an absent cell.
    default:
        return writeText(row, column, value.toString());
    }
}

// The workbook counts as closed even when this throws, so a second call reports it as already
// closed and does not try again.
void WorkbookWriter::close()
{
    if (!m_workbook)
        throw ExcelError(QStringLiteral("Le classeur « %1 » est déjà fermé.").arg(shown(m_path)));
    finish(true);
}

void WorkbookWriter::discard()
{
    if (m_workbook)
        finish(false);
}

// Needs an open workbook, which its three callers test first. With keep false it throws no
// ExcelError, which lets the destructor use it.
void WorkbookWriter::finish(bool keep)
{
    // workbook_close is the only call that also releases the rows' temporary file, so a discarded
    // workbook is completed too and then removed.
    const lxw_error result = workbook_close(m_workbook);
    // workbook_close frees the workbook even when it fails, so the pointers are cleared before
    // anything can throw; otherwise the destructor would close it a second time. With output now a
    // local, the temporary file is also dropped on each path that does not commit.
    m_workbook = nullptr;
    m_sheet = nullptr;
    std::unique_ptr<ReplacingFile> output = std::move(m_output);
    if (!keep)
        return; // the temporary file goes with `output`
    // Tested before the commit, so that an incomplete archive never replaces the existing target.
    if (result != LXW_NO_ERROR)
        throw cannotCreate(m_path, libraryReason(result));
    try {
        output->commit();
    } catch (const FileWriteError& e) {
        throw cannotCreate(m_path, e.reason());
    }
}

} // namespace vorta::excel
