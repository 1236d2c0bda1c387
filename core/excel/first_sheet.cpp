/*
 * Reads the first worksheet of a workbook into a Sheet. readFirstSheet checks that the file can be
 * read, looks at its leading bytes and hands it either to readXlsFirstSheet or to WorkbookReader.
 * The .xls path opens the file through FreeXL, refuses it if it is protected or has no sheet, then
 * copies the cells that have a value, converted by xlsValue. There, a failure to open the file or
 * select its sheet becomes an ExcelError naming the file, while a single unreadable cell is just
 * left empty.
 */
#include "core/excel/first_sheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <freexl.h>

#include <algorithm>

namespace vorta::excel {

namespace {

// An .xls file is a compound document; its sheet holds at most 65 536 rows of 256 columns, but
// a crafted file may claim more: the claim is bounded before any cell is read.
constexpr unsigned kMaxXlsRows = 65536;
constexpr unsigned kMaxXlsColumns = 256;

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Owns the FreeXL handle, so that the throws in readXlsFirstSheet close it as well as the normal
// return. The handle stays null until freexl_open fills it through out().
class XlsHandle
{
public:
    ~XlsHandle()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    const void** out() { return &m_handle; }
    const void* get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

QVariant xlsValue(const FreeXL_CellValue& cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        // Integers become doubles, so that whole and decimal numbers reach the caller as one type.
        return double(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return cell.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(cell.value.text_value);
    case FREEXL_CELL_DATE:
        return QDate::fromString(QString::fromLatin1(cell.value.text_value), Qt::ISODate);
    case FREEXL_CELL_DATETIME:
        return QDateTime::fromString(QString::fromLatin1(cell.value.text_value),
                                     QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case FREEXL_CELL_TIME:
        return QTime::fromString(QString::fromLatin1(cell.value.text_value), QStringLiteral("HH:mm:ss"));
    default:
        // An invalid QVariant tells the caller to skip the cell; null cells end up here.
        return {};
    }
}

} // namespace

Sheet readXlsFirstSheet(const QString& path)
{
    XlsHandle xls;
    const int opened = freexl_open(QFile::encodeName(path).constData(), xls.out());
    if (opened == FREEXL_FILE_NOT_FOUND)
        throw ExcelError(QStringLiteral("Le classeur « %1 » est introuvable.").arg(shown(path)));
    if (opened == FREEXL_INSUFFICIENT_MEMORY)
        throw ExcelError(QStringLiteral("Le classeur « %1 » est trop grand pour être lu.").arg(shown(path)));
    if (opened != FREEXL_OK)
        throw ExcelError(
            QStringLiteral("Le classeur « %1 » est endommagé ou n'est pas un classeur Excel (.xls).")
                .arg(shown(path)));
    unsigned int password = 0;
    // Only a successful query that reports protection refuses the file; a failed query lets the
    // reading go on.
    if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
        password == FREEXL_BIFF_OBFUSCATED)
        throw ExcelError(
            QStringLiteral("Le classeur « %1 » est protégé par un mot de passe.").arg(shown(path)));
    unsigned int sheets = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        throw ExcelError(QStringLiteral("Le classeur « %1 » ne contient aucune feuille.").arg(shown(path)));
    // FreeXL gives the dimensions and cell values of the active worksheet, so the selection has to
    // come before both.
    if (freexl_select_active_worksheet(xls.get(), 0) != FREEXL_OK)
        throw ExcelError(
            QStringLiteral("La première feuille du classeur « %1 » est illisible.").arg(shown(path)));

    Sheet sheet;
    const char* name = nullptr;
    if (freexl_get_worksheet_name(xls.get(), 0, &name) == FREEXL_OK && name)
        sheet.name = QString::fromUtf8(name);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(xls.get(), &rows, &columns) != FREEXL_OK)
        throw ExcelError(
            QStringLiteral("La première feuille du classeur « %1 » est illisible.").arg(shown(path)));
    rows = std::min(rows, kMaxXlsRows);
    columns = static_cast<unsigned short>(std::min<unsigned>(columns, kMaxXlsColumns));
    for (unsigned r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(xls.get(), r, c, &cell) != FREEXL_OK)
                continue;
            QVariant value = xlsValue(cell);
            if (!value.isValid())
                continue;
            // Rows are added only when a cell has a value: blank rows at the end are not stored,
            // while a gap is filled with empty rows. If rows 0 and 4 alone hold values, the sheet
            // gets five rows.
            if (sheet.rows.size() <= qsizetype(r))
                sheet.rows.resize(r + 1);
            sheet.rows[r].set(c, std::move(value));
        }
    }
    return sheet;
}

Sheet readFirstSheet(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw ExcelError(QStringLiteral("Le classeur « %1 » est introuvable.").arg(shown(path)));
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        throw ExcelError(QStringLiteral("Impossible de lire le classeur « %1 ».").arg(shown(path)));
    // Eight bytes cover the longer of the two signatures compared below; a shorter file can still
    // match the two-letter one.
    const QByteArray head = file.read(8);
    file.close();
    if (head.isEmpty())
        throw ExcelError(QStringLiteral("Le classeur « %1 » est vide.").arg(shown(path)));
    if (head.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return readXlsFirstSheet(path);
    if (!head.startsWith("PK"))
        throw ExcelError(QStringLiteral("Le fichier « %1 » n'est pas un classeur Excel (.xlsx ou .xls).")
                             .arg(shown(path)));
    WorkbookReader reader(path);
    std::optional<Sheet> sheet = reader.sheet(0);
    if (!sheet)
        throw ExcelError(QStringLiteral("Le classeur « %1 » ne contient aucune feuille.").arg(shown(path)));
    return std::move(*sheet);
}

} // namespace vorta::excel
