#include "core/excel/workbook_reader.h"

#include "core/excel/excel_dates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vorta::excel {

namespace {

constexpr zip_uint64_t kMaxPartSize = zip_uint64_t(1) << 30;
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// XML compresses ten to thirty times; a large part inflating far more than that is a zip bomb,
// refused before a byte of it is inflated.
constexpr zip_uint64_t kBombCheckSize = zip_uint64_t(32) << 20;
constexpr zip_uint64_t kMaxExpansion = 250;
// Beyond what a sheet of Excel's million rows can use, and what memory holds without harm.
constexpr qsizetype kMaxSharedStrings = 2000000;
constexpr qint64 kMaxCells = 20000000;

enum class CellFormat { Plain, Date, DateTime, Time };

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Producers other than Excel may write every element with a namespace prefix ("x:row"), so
// elements and attributes are matched by their local name.
const char* localName(const char* name)
{
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool is(const pugi::xml_node& node, const char* name)
{
    return node.type() == pugi::node_element && std::strcmp(localName(node.name()), name) == 0;
}

pugi::xml_node child(const pugi::xml_node& node, const char* name)
{
    for (pugi::xml_node c : node.children())
        if (is(c, name))
            return c;
    return {};
}

template <class F> void forEachChild(const pugi::xml_node& node, const char* name, F&& f)
{
    for (pugi::xml_node c : node.children())
        if (is(c, name))
            f(c);
}

const char* attribute(const pugi::xml_node& node, const char* name)
{
    for (pugi::xml_attribute a : node.attributes())
        if (std::strcmp(localName(a.name()), name) == 0)
            return a.value();
    return "";
}

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

int hexValue(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

// XML cannot carry most control characters, so the format writes them as "_xHHHH_" (and a
// literal "_x" that would read as such as "_x005F_x").
QString decodeEscapes(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('_') && i + 6 < text.size() && text[i + 1] == QLatin1Char('x') &&
            text[i + 6] == QLatin1Char('_')) {
            int code = 0;
            bool ok = true;
            for (int k = 2; k < 6 && ok; ++k) {
                const int h = hexValue(text[i + k]);
                ok = h >= 0;
                code = code * 16 + h;
            }
            if (ok) {
                out.append(QChar(char16_t(code)));
                i += 6;
                continue;
            }
        }
        out.append(text[i]);
    }
    return out;
}

// Text of a shared string item or an inline string: plain <t>, or rich-text runs <r><t>; the
// phonetic guides (<rPh>) are not part of the value.
QString stringItem(const pugi::xml_node& item)
{
    QString text;
    for (pugi::xml_node c : item.children()) {
        if (is(c, "t"))
            text += utf8(c.text().get());
        else if (is(c, "r"))
            text += utf8(child(c, "t").text().get());
    }
    return decodeEscapes(text);
}

CellFormat builtInFormat(int id)
{
    if (id >= 14 && id <= 17)
        return CellFormat::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return CellFormat::Time;
    if (id == 22)
        return CellFormat::DateTime;
    return CellFormat::Plain;
}

// A custom format shows a date when its first section, with quoted texts, escaped characters,
// [colour]/[$-locale] brackets and padding removed, uses a day, month or year code. "m" alone
// is a month, but next to an hour or seconds code it is minutes.
CellFormat customFormat(const QString& code)
{
    QString kept;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char(';'))
            break;
        if (c == QLatin1Char('"')) {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            i = end < 0 ? code.size() : end;
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            i = end < 0 ? code.size() : end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else {
            kept.append(c.toLower());
        }
    }
    kept.remove(QLatin1String("am/pm")).remove(QLatin1String("a/p"));
    const bool day = kept.contains(QLatin1Char('d'));
    const bool year = kept.contains(QLatin1Char('y'));
    const bool month = kept.contains(QLatin1Char('m'));
    const bool time = kept.contains(QLatin1Char('h')) || kept.contains(QLatin1Char('s'));
    const bool date = day || year || (month && !time);
    if (date && time)
        return CellFormat::DateTime;
    if (date)
        return CellFormat::Date;
    if (time)
        return CellFormat::Time;
    return CellFormat::Plain;
}

std::optional<double> parseNumber(const char* text)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    const char* end = text + std::strlen(text);
    while (end > text && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r'))
        --end;
    if (text != end && *text == '+')
        ++text;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || ptr != end || text == end)
        return std::nullopt;
    return value;
}

// Column of an "AB12"-style reference counted from 0; -1 when it has no letters.
int referenceColumn(const char* ref)
{
    int column = 0;
    int letters = 0;
    for (const char* p = ref; *p; ++p) {
        if (*p == '$')
            continue;
        const char c = char(*p & ~0x20);
        if (c < 'A' || c > 'Z')
            break;
        column = column * 26 + (c - 'A' + 1);
        if (++letters > 3)
            return kMaxColumns;
    }
    return letters ? column - 1 : -1;
}

// Row of an "AB12"-style reference counted from 0; -1 when it has no digits.
int referenceRow(const char* ref)
{
    const char* p = ref;
    while (*p && !(*p >= '0' && *p <= '9'))
        ++p;
    if (!*p)
        return -1;
    const long row = std::strtol(p, nullptr, 10);
    return row >= 1 && row <= kMaxRows ? int(row - 1) : -1;
}

QString joinPath(const QString& base, const QString& target)
{
    QStringList parts = target.startsWith(QLatin1Char('/'))
                            ? QStringList()
                            : base.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (part != QLatin1String(".")) {
            parts.append(part);
        }
    }
    return parts.join(QLatin1Char('/'));
}

QString folderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

struct Relationship
{
    QString type;
    QString target;
};

} // namespace

struct WorkbookReader::Impl
{
    QString path;
    zip_t* archive = nullptr;
    struct SheetEntry
    {
        QString name;
        QString part;
    };
    std::vector<SheetEntry> sheets;
    QStringList sharedStrings;
    std::vector<CellFormat> styles;
    bool date1904 = false;

    ~Impl()
    {
        if (archive)
            zip_discard(archive);
    }

    ExcelError damaged(const QString& part) const
    {
        return ExcelError(QStringLiteral("Le classeur « %1 » est endommagé : la partie « %2 » est illisible.")
                              .arg(shown(path), part));
    }

    ExcelError refused(const QString& why) const
    {
        return ExcelError(QStringLiteral("Le classeur « %1 » est refusé : %2, bien plus qu'un vrai classeur.")
                              .arg(shown(path), why));
    }

    // The part's bytes; empty when the archive has no such part.
    std::optional<std::string> readPart(const QString& part) const
    {
        const QByteArray name = part.toUtf8();
        const zip_int64_t index = zip_name_locate(archive, name.constData(), 0);
        if (index < 0)
            return std::nullopt;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            throw damaged(part);
        const bool inflatesTooMuch = st.size > kBombCheckSize && (st.valid & ZIP_STAT_COMP_SIZE) &&
                                     st.size / std::max<zip_uint64_t>(st.comp_size, 1) > kMaxExpansion;
        if (st.size > kMaxPartSize || inflatesTooMuch)
            throw refused(QStringLiteral("la partie « %1 » se décompresserait en %2 Mo")
                              .arg(part)
                              .arg(st.size >> 20));
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(index), 0);
        if (!file)
            throw damaged(part);
        std::string data(st.size, '\0');
        zip_uint64_t done = 0;
        while (done < st.size) {
            const zip_int64_t n = zip_fread(file, data.data() + done, st.size - done);
            if (n <= 0)
                break;
            done += zip_uint64_t(n);
        }
        zip_fclose(file);
        if (done != st.size)
            throw damaged(part);
        return data;
    }

    // Parses a part in place; false when the part is absent.
    bool loadPart(const QString& part, std::string& buffer, pugi::xml_document& doc) const
    {
        auto data = readPart(part);
        if (!data)
            return false;
        buffer = std::move(*data);
        const auto result = doc.load_buffer_inplace(buffer.data(), buffer.size(),
                                                    pugi::parse_default | pugi::parse_ws_pcdata);
        if (!result)
            throw damaged(part);
        return true;
    }

    std::vector<std::pair<QString, Relationship>> relationships(const QString& part) const
    {
        const QString relsPart = joinPath(
            folderOf(part), QStringLiteral("_rels/") + part.mid(part.lastIndexOf(QLatin1Char('/')) + 1) +
                                QStringLiteral(".rels"));
        std::vector<std::pair<QString, Relationship>> out;
        std::string buffer;
        pugi::xml_document doc;
        if (!loadPart(relsPart, buffer, doc))
            return out;
        forEachChild(child(doc, "Relationships"), "Relationship", [&](const pugi::xml_node& r) {
            QString target = utf8(attribute(r, "Target"));
            if (QString::fromUtf8(attribute(r, "TargetMode")) != QLatin1String("External"))
                target = joinPath(folderOf(part), target);
            out.push_back({utf8(attribute(r, "Id")), Relationship{utf8(attribute(r, "Type")), target}});
        });
        return out;
    }

    void readStyles(const QString& part)
    {
        std::string buffer;
        pugi::xml_document doc;
        if (!loadPart(part, buffer, doc))
            return;
        const pugi::xml_node root = child(doc, "styleSheet");
        std::vector<std::pair<int, QString>> custom;
        forEachChild(child(root, "numFmts"), "numFmt", [&](const pugi::xml_node& f) {
            custom.push_back({std::atoi(attribute(f, "numFmtId")), utf8(attribute(f, "formatCode"))});
        });
        forEachChild(child(root, "cellXfs"), "xf", [&](const pugi::xml_node& xf) {
            const int id = std::atoi(attribute(xf, "numFmtId"));
            CellFormat format = builtInFormat(id);
            for (const auto& [customId, code] : custom)
                if (customId == id)
                    format = customFormat(code);
            styles.push_back(format);
        });
    }

    void readSharedStrings(const QString& part)
    {
        std::string buffer;
        pugi::xml_document doc;
        if (!loadPart(part, buffer, doc))
            return;
        const pugi::xml_node sst = child(doc, "sst");
        const auto tooMany = [&] {
            return refused(QStringLiteral("sa table de textes partagés dépasse %1 entrées").arg(kMaxSharedStrings));
        };
        if (std::atoll(attribute(sst, "uniqueCount")) > kMaxSharedStrings)
            throw tooMany();
        forEachChild(sst, "si", [&](const pugi::xml_node& si) {
            if (sharedStrings.size() >= kMaxSharedStrings)
                throw tooMany();
            sharedStrings.append(stringItem(si));
        });
    }

    QVariant numberCell(double value, CellFormat format) const
    {
        switch (format) {
        case CellFormat::Date:
            if (auto date = serialToDate(value, date1904))
                return *date;
            break;
        case CellFormat::DateTime:
            if (auto dateTime = serialToDateTime(value, date1904))
                return *dateTime;
            break;
        case CellFormat::Time:
            return serialToTime(value);
        case CellFormat::Plain:
            break;
        }
        return value;
    }

    QVariant cellValue(const pugi::xml_node& c, const QString& part) const
    {
        const char* type = attribute(c, "t");
        const pugi::xml_node v = child(c, "v");
        const char* text = v.text().get();
        if (std::strcmp(type, "inlineStr") == 0) {
            const pugi::xml_node inlineString = child(c, "is");
            return inlineString ? QVariant(stringItem(inlineString)) : QVariant();
        }
        if (!v)
            return {};
        if (std::strcmp(type, "s") == 0) {
            const auto index = parseNumber(text);
            if (!index || *index < 0 || *index >= double(sharedStrings.size()))
                throw damaged(part);
            return sharedStrings.at(qsizetype(*index));
        }
        if (std::strcmp(type, "str") == 0 || std::strcmp(type, "e") == 0)
            return decodeEscapes(utf8(text));
        if (std::strcmp(type, "b") == 0)
            return std::strcmp(text, "1") == 0 || std::strcmp(text, "true") == 0;

        const char* style = attribute(c, "s");
        const int styleIndex = *style ? std::atoi(style) : 0;
        const CellFormat format = styleIndex >= 0 && size_t(styleIndex) < styles.size()
                                      ? styles[size_t(styleIndex)]
                                      : CellFormat::Plain;
        if (std::strcmp(type, "d") == 0) {
            const QString iso = utf8(text).trimmed();
            if (!iso.contains(QLatin1Char('T')))
                return QDate::fromString(iso, Qt::ISODate);
            const QDateTime dateTime = QDateTime::fromString(iso, Qt::ISODate);
            return format == CellFormat::Date ? QVariant(dateTime.date()) : QVariant(dateTime);
        }
        const auto number = parseNumber(text);
        if (!number)
            throw damaged(part);
        return numberCell(*number, format);
    }

    Sheet readSheet(const SheetEntry& entry) const
    {
        std::string buffer;
        pugi::xml_document doc;
        if (!loadPart(entry.part, buffer, doc))
            throw damaged(entry.part);
        Sheet sheet;
        sheet.name = entry.name;
        int rowIndex = -1;
        qint64 cellCount = 0; // cells held by the rows, the empty ones before a value included
        forEachChild(child(child(doc, "worksheet"), "sheetData"), "row", [&](const pugi::xml_node& row) {
            const char* r = attribute(row, "r");
            rowIndex = *r ? std::atoi(r) - 1 : rowIndex + 1;
            if (rowIndex < 0 || rowIndex >= kMaxRows)
                throw damaged(entry.part);
            int column = -1;
            forEachChild(row, "c", [&](const pugi::xml_node& c) {
                const int ref = referenceColumn(attribute(c, "r"));
                column = ref >= 0 ? ref : column + 1;
                if (column >= kMaxColumns)
                    throw damaged(entry.part);
                QVariant value = cellValue(c, entry.part);
                if (!value.isValid()) {
                    if (child(c, "f"))
                        sheet.formulasWithoutValue.append({rowIndex, column});
                    return;
                }
                if (sheet.rows.size() <= rowIndex)
                    sheet.rows.resize(rowIndex + 1);
                QVariantList& cells = sheet.rows[rowIndex];
                if (cells.size() <= column) {
                    cellCount += column + 1 - cells.size();
                    if (cellCount > kMaxCells)
                        throw refused(QStringLiteral("sa feuille « %1 » compte plus de %2 cellules")
                                          .arg(entry.name)
                                          .arg(kMaxCells));
                    cells.resize(column + 1);
                }
                cells[column] = std::move(value);
            });
        });
        forEachChild(child(child(doc, "worksheet"), "mergeCells"), "mergeCell", [&](const pugi::xml_node& m) {
            const QByteArray ref = QByteArray(attribute(m, "ref"));
            const QList<QByteArray> ends = ref.split(':');
            if (ends.size() != 2)
                throw damaged(entry.part);
            CellRange range{referenceRow(ends[0].constData()), referenceColumn(ends[0].constData()),
                            referenceRow(ends[1].constData()), referenceColumn(ends[1].constData())};
            if (range.firstRow < 0 || range.firstColumn < 0 || range.lastRow < range.firstRow ||
                range.lastColumn < range.firstColumn || range.lastColumn >= kMaxColumns)
                throw damaged(entry.part);
            // Far more than any real sheet merges: a crafted file must not grow the list without end.
            if (sheet.merged.size() >= kMaxCells / 16)
                throw refused(QStringLiteral("sa feuille « %1 » fusionne trop de cellules").arg(entry.name));
            sheet.merged.append(range);
        });
        return sheet;
    }
};

QVariant Sheet::cell(int row, int column) const
{
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size())
        return {};
    return rows[row][column];
}

WorkbookReader::WorkbookReader(const QString& path) : d(std::make_unique<Impl>())
{
    d->path = path;
    const QFileInfo info(path);
    if (!info.exists())
        throw ExcelError(QStringLiteral("Le classeur « %1 » est introuvable.").arg(shown(path)));
    if (!info.isFile())
        throw ExcelError(QStringLiteral("« %1 » n'est pas un fichier.").arg(shown(path)));
    int error = 0;
    d->archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    const ExcelError notWorkbook(
        QStringLiteral("Le fichier « %1 » n'est pas un classeur Excel (.xlsx).").arg(shown(path)));
    if (!d->archive) {
        if (error == ZIP_ER_NOZIP || error == ZIP_ER_INCONS)
            throw notWorkbook;
        throw ExcelError(QStringLiteral("Impossible de lire le classeur « %1 ».").arg(shown(path)));
    }

    QString workbookPart = QStringLiteral("xl/workbook.xml");
    for (const auto& [id, rel] : d->relationships(QString()))
        if (rel.type.endsWith(QLatin1String("/officeDocument")))
            workbookPart = rel.target;

    std::string buffer;
    pugi::xml_document doc;
    if (!d->loadPart(workbookPart, buffer, doc))
        throw notWorkbook;
    const pugi::xml_node workbook = child(doc, "workbook");
    const QString epoch = utf8(attribute(child(workbook, "workbookPr"), "date1904"));
    d->date1904 =
        epoch == QLatin1String("1") || epoch.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;

    const auto rels = d->relationships(workbookPart);
    forEachChild(child(workbook, "sheets"), "sheet", [&](const pugi::xml_node& s) {
        const QString id = utf8(attribute(s, "id"));
        QString part;
        for (const auto& [relId, rel] : rels)
            if (relId == id)
                part = rel.target;
        d->sheets.push_back({utf8(attribute(s, "name")), part});
    });
    for (const auto& [id, rel] : rels) {
        if (rel.type.endsWith(QLatin1String("/sharedStrings")))
            d->readSharedStrings(rel.target);
        else if (rel.type.endsWith(QLatin1String("/styles")))
            d->readStyles(rel.target);
    }
}

WorkbookReader::~WorkbookReader() = default;

QStringList WorkbookReader::sheetNames() const
{
    QStringList names;
    for (const auto& s : d->sheets)
        names.append(s.name);
    return names;
}

std::optional<Sheet> WorkbookReader::sheet(int index) const
{
    if (index < 0 || size_t(index) >= d->sheets.size())
        return std::nullopt;
    return d->readSheet(d->sheets[size_t(index)]);
}

std::optional<Sheet> WorkbookReader::sheet(const QString& name) const
{
    for (const auto& s : d->sheets)
        if (s.name == name)
            return d->readSheet(s);
    for (const auto& s : d->sheets)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return d->readSheet(s);
    return std::nullopt;
}

} // namespace vorta::excel
