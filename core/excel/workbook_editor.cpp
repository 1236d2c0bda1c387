/*
 * Sets cells in an existing workbook and saves the result as a copy, leaving whatever is not
 * concerned as it was. An .xls is first converted by LibreOffice into a temporary .xlsx, which
 * then stands in for the source. Setting a cell only checks and records it; the work happens on
 * saving, where the file is copied to a temporary one, opened as a zip archive, patched part by
 * part and committed under the target name. Sheets are edited as text, with only the rows
 * concerned parsed as XML. The sheets share one table of added styles, which must therefore be
 * written after the last sheet.
 */
#include "core/excel/workbook_editor.h"

#include "core/common/replacing_file.h"
#include "core/excel/excel_dates.h"
#include "core/excel/package_parts.h"
#include "core/excel/workbook_writer.h"
#include "core/money/money.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vorta::excel {

namespace {

using package::folderOf;
using package::joinPath;
using package::kMaxColumns;
using package::kMaxRows;
using package::referenceColumn;
using package::referenceRow;
using package::relationshipsOf;
// A sheet is edited whole in memory: far beyond the sheets of customers a user checks, and far
// below what would strain the workstation.
constexpr zip_uint64_t kMaxSheetSize = zip_uint64_t(512) << 20;
// Limit for the parts loaded whole beside the sheets: styles, relationships, content types and the
// workbook part.
constexpr zip_uint64_t kMaxSmallPartSize = zip_uint64_t(64) << 20;
// The timeout message says "deux minutes" in words, so the two have to change together.
constexpr int kConversionTimeoutMs = 120000;
// Keeps comments, processing instructions, declarations and text made only of whitespace. Without
// the last, a cell holding a single space would lose it when its row is parsed and printed again.
constexpr unsigned kXmlOptions = pugi::parse_full | pugi::parse_ws_pcdata;

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// What the XML walk throws; the editor words it with the part's name.
struct PartDamaged
{
};

// Elements are recognised by what follows the colon, so "x:row" and "row" are the same to this
// code whatever prefix the producer chose.
std::string localPart(const std::string& name)
{
    const size_t colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// "x:" for "x:row", "" for "row": new elements take the prefix their neighbours use.
std::string prefixOf(const std::string& name)
{
    const size_t colon = name.rfind(':');
    return colon == std::string::npos ? std::string() : name.substr(0, colon + 1);
}

bool isNamed(const pugi::xml_node& node, const char* local)
{
    return node.type() == pugi::node_element && localPart(node.name()) == local;
}

// A missing attribute comes back as pugixml's null handle, which tests false and whose value() is
// an empty string. Callers chain value() on the result and rely on that.
pugi::xml_attribute attributeNamed(const pugi::xml_node& node, const char* local)
{
    for (pugi::xml_attribute a : node.attributes())
        if (localPart(a.name()) == local)
            return a;
    return {};
}

// Looks at direct children only and returns the first match, or a null node that tests false.
pugi::xml_node childNamed(const pugi::xml_node& node, const char* local)
{
    for (pugi::xml_node c : node.children())
        if (isNamed(c, local))
            return c;
    return {};
}

// pugixml hands over its output in several blocks, hence the append.
struct StringWriter : pugi::xml_writer
{
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// Raw format adds no indentation or line breaks, so whitespace kept by the parse is not mixed with
// new whitespace. A declaration that was parsed is a node of the document and is printed with it.
std::string printed(const pugi::xml_node& node)
{
    StringWriter w;
    node.print(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return w.out;
}

// One tag of a complete XML text.
struct Tag
{
    // Other stands for what has no effect on nesting: declarations, comments, character data and
    // document types. The walkers step over it without touching their depth.
    enum Kind { Open, Close, Other } kind = Other;
    std::string name;
    size_t end = 0; // one past its '>'
    // Set on Open tags only. Such an element has no end tag, so it must not raise the depth of a
    // walk.
    bool selfClosing = false;
};

bool isNameEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '>';
}

// The tag opening at `lt` (a '<'): quoted attribute values, which may hold '>', are skipped, and
// declarations, comments and character data are passed over whole.
Tag tagAt(const std::string& x, size_t lt)
{
    Tag tag;
    // Finds a closing mark and returns the position after it. A mark that never comes means the
    // text is cut short.
    const auto after = [&](const char* text, size_t from) {
        const size_t at = x.find(text, from);
        if (at == std::string::npos)
            throw PartDamaged{};
        return at + std::strlen(text);
    };
    if (x.compare(lt, 2, "<?") == 0) {
        tag.end = after("?>", lt + 2);
        return tag;
    }
    if (x.compare(lt, 4, "<!--") == 0) {
        tag.end = after("-->", lt + 4);
        return tag;
    }
    if (x.compare(lt, 9, "<![CDATA[") == 0) {
        tag.end = after("]]>", lt + 9);
        return tag;
    }
    // Must come after the comment and CDATA tests, which start with the same two characters. In a
    // declaration such as <!DOCTYPE a [<!ENTITY b "c">]> the first '>' stands at bracket depth 1
    // and is passed over, and the second, at depth 0, ends the tag.
    if (x.compare(lt, 2, "<!") == 0) {
        int depth = 0;
        for (size_t i = lt + 2; i < x.size(); ++i) {
            if (x[i] == '[')
                ++depth;
            else if (x[i] == ']')
                --depth;
            else if (x[i] == '>' && depth <= 0) {
                tag.end = i + 1;
                return tag;
            }
        }
        throw PartDamaged{};
    }
    const bool close = lt + 1 < x.size() && x[lt + 1] == '/';
    const size_t nameStart = lt + (close ? 2 : 1);
    size_t i = nameStart;
    while (i < x.size() && !isNameEnd(x[i]))
        ++i;
    // Refuses a tag without a name, such as "<>", and a text that stops in the middle of one.
    if (i == nameStart || i >= x.size())
        throw PartDamaged{};
    tag.name = x.substr(nameStart, i - nameStart);
    // Holds the quote character that opened the current attribute value, or 0 outside values. Only
    // the same character closes it, so an apostrophe inside double quotes changes nothing.
    char quote = 0;
    for (; i < x.size(); ++i) {
        const char c = x[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            tag.end = i + 1;
            tag.kind = close ? Tag::Close : Tag::Open;
            tag.selfClosing = !close && x[i - 1] == '/';
            return tag;
        }
    }
    throw PartDamaged{};
}

// One past the end tag of the element whose start tag ends at `from`.
size_t elementEnd(const std::string& x, size_t from)
{
    // Starts at 1 for the element already open. After <row>, the text <c/><c><v/></c></row> leaves
    // the depth at 1, then takes it to 2, back to 1 and to 0, and the position after </row> is
    // returned. Names are not compared, only the balance of tags.
    int depth = 1;
    for (size_t i = from;;) {
        const size_t lt = x.find('<', i);
        if (lt == std::string::npos)
            throw PartDamaged{};
        const Tag tag = tagAt(x, lt);
        if (tag.kind == Tag::Open && !tag.selfClosing)
            ++depth;
        else if (tag.kind == Tag::Close && --depth == 0)
            return tag.end;
        i = tag.end;
    }
}

// The value of an attribute in a start tag's text; empty when absent.
std::string tagAttribute(const std::string& x, size_t begin, size_t end, const char* name)
{
    const size_t n = std::strlen(name);
    for (size_t i = begin; i + n + 2 < end; ++i) {
        // The whitespace before the name keeps "r" from matching the tail of a longer name, and
        // the '=' required after it keeps "r" from matching the start of "ref".
        if ((x[i] == ' ' || x[i] == '\t' || x[i] == '\n' || x[i] == '\r') && x.compare(i + 1, n, name) == 0) {
            size_t j = i + 1 + n;
            while (j < end && (x[j] == ' ' || x[j] == '\t' || x[j] == '\n' || x[j] == '\r'))
                ++j;
            if (j >= end || x[j] != '=')
                continue;
            ++j;
            while (j < end && (x[j] == ' ' || x[j] == '\t' || x[j] == '\n' || x[j] == '\r'))
                ++j;
            if (j >= end || (x[j] != '"' && x[j] != '\''))
                continue;
            const size_t close = x.find(x[j], j + 1);
            if (close == std::string::npos || close >= end)
                throw PartDamaged{};
            // The text between the quotes is returned as it stands, without decoding entities.
            // That suits the numbers and cell references asked for here.
            return x.substr(j + 1, close - j - 1);
        }
    }
    return {};
}

bool isHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// XML cannot carry most control characters: the format writes them "_xHHHH_", and a literal text
// that would read as such an escape gets its "_" written "_x005F_".
QString encodeEscapes(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Tab, line feed and carriage return are legal in XML and pass unchanged. U+0001 becomes
        // "_x0001_".
        const bool control = (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF;
        if (control) {
            out += QStringLiteral("_x%1_").arg(
                QString::number(int(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
            continue;
        }
        // Seven characters are needed for an escape, hence the i + 6. The literal "_x0041_"
        // becomes "_x005F_x0041_": only its first underscore is replaced and the rest follows as
        // ordinary characters.
        if (c == '_' && i + 6 < text.size() && text[i + 1] == QLatin1Char('x') && isHex(text[i + 2]) &&
            isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == QLatin1Char('_'))
            out += QStringLiteral("_x005F_");
        else
            out += text[i];
    }
    return out;
}

// to_chars gives the shortest digits that read back to the same double and ignores the locale, so
// the decimal separator is a point even on a French system. It writes no terminating zero, so the
// string is built from the end pointer.
std::string numberText(double value)
{
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// The smallest rectangle around the cells added. A negative firstRow marks it as still empty, and
// the first cell then sets all four sides.
struct CellBox
{
    int firstRow = -1, firstColumn = 0, lastRow = 0, lastColumn = 0;
    void add(int row, int column)
    {
        if (firstRow < 0) {
            firstRow = lastRow = row;
            firstColumn = lastColumn = column;
            return;
        }
        firstRow = std::min(firstRow, row);
        lastRow = std::max(lastRow, row);
        firstColumn = std::min(firstColumn, column);
        lastColumn = std::max(lastColumn, column);
    }
};

// A formula as it reads `rows` rows lower and `columns` columns further right, as Excel fills it: the
// references without "$" move, those with it stay; one moved off the sheet becomes "#REF!". Texts,
// quoted sheet names and structured references are left as they are.
QString shiftReferences(const QString& formula, int rows, int columns)
{
    // Applied to a whole token. The two "$" are captured apart from the letters and digits,
    // because each one pins only the part that follows it: "$B3" moves by rows and not by columns.
    static const QRegularExpression cellReference(
        QStringLiteral("^(\\$?)([A-Za-z]{1,3})(\\$?)([0-9]{1,7})$"));
    QString out;
    out.reserve(formula.size());
    // A doubled quote inside the text is an escaped one, so "a""b" is copied as a single text.
    // Returns the position after the closing quote, or the end of the formula if there is none.
    const auto copyQuoted = [&](qsizetype i, QChar quote) {
        qsizetype j = i + 1;
        while (j < formula.size()) {
            if (formula[j] == quote) {
                if (j + 1 < formula.size() && formula[j + 1] == quote) {
                    j += 2;
                    continue;
                }
                ++j;
                break;
            }
            ++j;
        }
        out += formula.mid(i, j - i);
        return j;
    };
    // Takes in the dot, the underscore and the backslash so that a defined name is read as one
    // token. "Taux.A1" then fails the reference pattern as a whole, and its "A1" does not move.
    const auto isNamePart = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
               c == QLatin1Char('.') || c == QLatin1Char('\\');
    };
    for (qsizetype i = 0; i < formula.size();) {
        const QChar c = formula[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            i = copyQuoted(i, c);
            continue;
        }
        // Brackets nest in structured references such as T[[#Headers],[Prix]], so the copy ends at
        // the bracket that brings the depth back to zero.
        if (c == QLatin1Char('[')) {
            qsizetype j = i;
            for (int depth = 0; j < formula.size(); ++j) {
                if (formula[j] == QLatin1Char('['))
                    ++depth;
                else if (formula[j] == QLatin1Char(']') && --depth == 0) {
                    ++j;
                    break;
                }
            }
            out += formula.mid(i, j - i);
            i = j;
            continue;
        }
        // Operators, separators and the colon of a range are copied one by one. "A1:B2" is thus
        // two tokens, each moved on its own.
        if (!isNamePart(c)) {
            out += c;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < formula.size() && isNamePart(formula[j]))
            ++j;
        const QString token = formula.mid(i, j - i);
        // Some names look like cells: LOG10 followed by "(" is a function, and T1 followed by "!"
        // is a sheet. Neither may move.
        const bool named =
            j < formula.size() && (formula[j] == QLatin1Char('(') || formula[j] == QLatin1Char('!'));
        const auto m = cellReference.match(token);
        if (named || !m.hasMatch()) {
            out += token;
        } else {
            // Base 26 with A as 1: "AB" gives 1 * 26 + 2 = 28. Row and column both count from one
            // until cellName is called.
            int column = 0;
            for (const QChar l : m.captured(2))
                column = column * 26 + (l.toUpper().unicode() - 'A' + 1);
            qint64 row = m.captured(4).toLongLong();
            if (m.captured(1).isEmpty())
                column += columns;
            if (m.captured(3).isEmpty())
                row += rows;
            // A1 moved one row up would be row 0, which becomes "#REF!".
            if (column < 1 || column > kMaxColumns || row < 1 || row > kMaxRows) {
                out += QStringLiteral("#REF!");
            } else {
                // The new name is cut at its first digit so that the "$" signs can go back in
                // place. Moved down by 2 and right by 1, "$B3" keeps its column and becomes "$B5",
                // while "B$3" keeps its row and becomes "C$3".
                const QString name = cellName(int(row - 1), column - 1);
                const qsizetype digits = name.indexOf(QRegularExpression(QStringLiteral("[0-9]")));
                out += m.captured(1) + name.left(digits) + m.captured(3) + name.mid(digits);
            }
        }
        i = j;
    }
    return out;
}

// The styles the cells given the text number format take: each one a copy of the cell's own style
// with the format "@" (built-in format 49), appended to the style table once per style copied.
class TextStyles
{
public:
    // `xml`: the style table's part; empty when the workbook has none.
    explicit TextStyles(std::string xml) : m_x(std::move(xml))
    {
        if (m_x.empty())
            return;
        // Number of elements open around the current tag: the root is met at 0 and the tables
        // under it at 1. Other tables hold xf elements too, so only those directly inside cellXfs
        // are collected.
        int depth = 0;
        bool inside = false;
        for (size_t pos = 0;;) {
            const size_t lt = m_x.find('<', pos);
            if (lt == std::string::npos)
                break;
            const Tag tag = tagAt(m_x, lt);
            pos = tag.end;
            if (tag.kind == Tag::Other)
                continue;
            if (tag.kind == Tag::Close) {
                // The end tag of cellXfs takes the depth from 2 to 1. Its position is kept because
                // new styles are inserted just before it.
                if (--depth == 1 && inside) {
                    m_closeAt = lt;
                    return;
                }
                continue;
            }
            const std::string local = localPart(tag.name);
            if (depth == 1 && local == "cellXfs") {
                // An empty table offers nothing to copy. The list stays empty and styleFor answers
                // -1.
                if (tag.selfClosing)
                    return;
                inside = true;
                m_openBegin = lt;
                m_openEnd = tag.end;
            } else if (inside && depth == 2) {
                // An xf may hold children such as an alignment, so its range runs to its end tag.
                // The position in the list is the index by which cells name the style.
                const size_t end = tag.selfClosing ? tag.end : elementEnd(m_x, tag.end);
                if (local == "xf")
                    m_styles.push_back({lt, end});
                pos = end;
                continue;
            }
            if (!tag.selfClosing)
                ++depth;
        }
        m_styles.clear(); // no complete list of styles: none is added
    }

    // The text style for a cell of style `current`; -1 when the workbook has no style to copy.
    int styleFor(int current)
    {
        // On -1 the caller leaves the cell in its own style.
        if (m_styles.empty() || m_closeAt == 0)
            return -1;
        // A style number outside the table is treated as style 0, the one a cell without a style
        // number has.
        if (current < 0 || size_t(current) >= m_styles.size())
            current = 0;
        const auto known = m_made.find(current);
        if (known != m_made.end())
            return known->second;
        // Copies are numbered after the existing styles in the order they are asked for. With 5
        // styles, the first style copied gets 5 and the next one 6, and edited must append them in
        // that same order.
        const int made = int(m_styles.size() + m_added.size());
        m_made[current] = made;
        m_added.push_back(current);
        return made;
    }

    bool changed() const { return !m_added.empty(); }

    // The style table with the styles added and its count raised.
    std::string edited() const
    {
        std::string added;
        for (const int from : m_added) {
            pugi::xml_document doc;
            // The range is parsed as a small document of its own. Only the two number format
            // attributes are set, so font, fill, borders and alignment come along unchanged.
            const auto [begin, end] = m_styles[size_t(from)];
            if (!doc.load_buffer(m_x.data() + begin, end - begin, kXmlOptions, pugi::encoding_utf8))
                throw PartDamaged{};
            pugi::xml_node xf = doc.first_child();
            for (const char* name : {"numFmtId", "applyNumberFormat"}) {
                pugi::xml_attribute a = attributeNamed(xf, name);
                if (!a)
                    a = xf.append_attribute(name);
                a = std::strcmp(name, "numFmtId") == 0 ? "49" : "1";
            }
            added += printed(xf);
        }
        // The count is replaced inside the text of the start tag: count="5" with two styles added
        // becomes count="7". A table without a count is left without one.
        std::string open = m_x.substr(m_openBegin, m_openEnd - m_openBegin);
        const std::string count = tagAttribute(m_x, m_openBegin, m_openEnd, "count");
        if (!count.empty()) {
            const size_t at = open.find("count=");
            const size_t value = at == std::string::npos ? at : open.find(count, at);
            if (value != std::string::npos)
                open.replace(value, count.size(), std::to_string(m_styles.size() + m_added.size()));
        }
        // New styles go after the old ones, so the style numbers already used by cells keep their
        // meaning.
        return m_x.substr(0, m_openBegin) + open + m_x.substr(m_openEnd, m_closeAt - m_openEnd) + added +
               m_x.substr(m_closeAt);
    }

private:
    // The offsets below point into this text, so it must not change once the constructor has run.
    std::string m_x;
    size_t m_openBegin = 0, m_openEnd = 0, m_closeAt = 0;
    std::vector<std::pair<size_t, size_t>> m_styles; // the cellXfs' styles, where they stand
    std::map<int, int> m_made;                       // the text style of each style copied
    std::vector<int> m_added;                        // the styles copied, in the order added
};

// The cells of one sheet changed in its XML. Rows without a change are copied byte for byte;
// a changed row is parsed alone, its cells set, and written back.
class SheetEdit
{
public:
    using RowCells = std::map<int, QVariant>; // by column

    // The sheet text, the text cells and the style table are held by reference and must outlive
    // the edit. The cells are regrouped by row, and the ordered map gives run the rows in
    // ascending order.
    SheetEdit(const std::string& xml, const std::map<std::pair<int, int>, QVariant>& cells,
              const std::set<std::pair<int, int>>& textCells, TextStyles& textStyles)
        : m_x(xml), m_textCells(textCells), m_textStyles(textStyles)
    {
        for (const auto& [at, value] : cells)
            m_rows[at.first][at.second] = value;
    }

    // Known only once run has finished.
    bool formulaReplaced() const { return m_formulaReplaced; }

    // Walks the tags once and notes which stretches of the text to replace, then builds the new
    // text from the untouched stretches and the replacements. Nothing is changed in place, so
    // every offset refers to the original text.
    std::string run()
    {
        // Replaces the bytes from begin up to end. Equal bounds make it a pure insertion.
        struct Piece
        {
            size_t begin, end;
            std::string text;
        };
        std::vector<Piece> pieces;
        std::string rowPrefix;
        size_t dimensionBegin = 0, dimensionEnd = 0;
        std::string dimensionName;
        size_t sheetDataEnd = std::string::npos; // where rows after the last one go
        bool inSheetData = false;
        int depth = 0;
        int rowIndex = -1;
        // The first row to set that has not been dealt with yet. It moves forward together with
        // the walk through the sheet.
        auto next = m_rows.begin();
        // Creates the rows to set that the sheet does not have. With edits on rows 2 and 7 and a
        // sheet whose only row is 5, row 2 goes in when row 5 is met, and row 7 waits for the end
        // of the sheet data.
        const auto newRowsBefore = [&](int row, size_t at) {
            std::string text;
            for (; next != m_rows.end() && next->first < row; ++next)
                text += newRow(next->first, next->second, rowPrefix);
            if (!text.empty())
                pieces.push_back({at, at, text});
        };
        for (size_t pos = 0;;) {
            const size_t lt = m_x.find('<', pos);
            if (lt == std::string::npos)
                break;
            const Tag tag = tagAt(m_x, lt);
            pos = tag.end;
            if (tag.kind == Tag::Other)
                continue;
            const std::string local = localPart(tag.name);
            if (tag.kind == Tag::Close) {
                --depth;
                // Rows are jumped over whole further down, so the end tag that brings the depth
                // back to 1 here is that of sheetData.
                if (inSheetData && depth == 1) {
                    inSheetData = false;
                    sheetDataEnd = lt;
                }
                continue;
            }
            // Until a row is seen, new rows take the prefix of the root element. Afterwards they
            // follow the last row met.
            if (depth == 0)
                rowPrefix = prefixOf(tag.name);
            // Only noted here: the new range is computed once the walk is over.
            if (depth == 1 && local == "dimension" && tag.selfClosing) {
                dimensionBegin = lt;
                dimensionEnd = tag.end;
                dimensionName = tag.name;
                m_dimension = tagAttribute(m_x, lt, tag.end, "ref");
            }
            if (depth == 1 && local == "sheetData") {
                if (tag.selfClosing) {
                    // No rows at all: the element opens to take the new ones.
                    std::string rows;
                    for (; next != m_rows.end(); ++next)
                        rows += newRow(next->first, next->second, rowPrefix);
                    // Cuts the "/>" off the tag, then any space or slash left before it:
                    // <sheetData/> becomes <sheetData>, the new rows and </sheetData>.
                    std::string open = m_x.substr(lt, tag.end - lt - 2);
                    while (!open.empty() && (open.back() == ' ' || open.back() == '/'))
                        open.pop_back();
                    pieces.push_back({lt, tag.end, open + ">" + rows + "</" + tag.name + ">"});
                    continue;
                }
                inSheetData = true;
            }
            if (inSheetData && depth == 2 && local == "row") {
                rowPrefix = prefixOf(tag.name);
                const std::string r = tagAttribute(m_x, lt, tag.end, "r");
                // Row numbers count from one in the file and from zero here. A row without a
                // number comes right after the previous one.
                if (!r.empty()) {
                    const long number = std::strtol(r.c_str(), nullptr, 10);
                    if (number < 1 || number > kMaxRows)
                        throw PartDamaged{};
                    rowIndex = int(number - 1);
                } else {
                    ++rowIndex;
                }
                const size_t end = tag.selfClosing ? tag.end : elementEnd(m_x, tag.end);
                // Missing rows go in before the row at hand is looked at. After this call the next
                // row to set is either this one or a later one.
                newRowsBefore(rowIndex, lt);
                if (next != m_rows.end() && next->first == rowIndex) {
                    pieces.push_back({lt, end, editedRow(lt, end, &next->second, rowIndex)});
                    // A row without edits may still hold cells that name a shared formula whose
                    // first cell has been replaced higher up. Searching the text for "shared"
                    // spares parsing the rows that cannot be concerned.
                    ++next;
                } else if (!m_orphans.empty() &&
                           std::search(m_x.begin() + lt, m_x.begin() + end, kShared.begin(), kShared.end()) !=
                               m_x.begin() + end) {
                    pieces.push_back({lt, end, editedRow(lt, end, nullptr, rowIndex)});
                }
                pos = end;
                continue;
            }
            if (!tag.selfClosing)
                ++depth;
        }
        // What remains lies below the last row of the sheet. A sheet without any sheetData has no
        // place for it and counts as damaged.
        if (next != m_rows.end()) {
            if (sheetDataEnd == std::string::npos)
                throw PartDamaged{};
            newRowsBefore(kMaxRows, sheetDataEnd);
        }
        if (dimensionEnd > dimensionBegin)
            pieces.push_back({dimensionBegin, dimensionEnd,
                              "<" + dimensionName + " ref=\"" + widenedDimension() + "\"/>"});
        // The dimension is noted last but stands near the top, so the pieces need sorting. The
        // sort has to be stable: rows inserted before a row and the replacement of that row begin
        // at the same offset, and the insertion was noted first.
        std::stable_sort(pieces.begin(), pieces.end(),
                         [](const Piece& a, const Piece& b) { return a.begin < b.begin; });
        std::string out;
        out.reserve(m_x.size() + m_x.size() / 8);
        size_t at = 0;
        for (const Piece& p : pieces) {
            out.append(m_x, at, p.begin - at);
            out += p.text;
            at = p.end;
        }
        out.append(m_x, at, std::string::npos);
        return out;
    }

private:
    std::string widenedDimension() const
    {
        // The old range is widened and never shrunk: B2:D5 with F1 set becomes B1:F5. A cell set
        // to null counts as well.
        CellBox box;
        const QByteArray ref = QByteArray::fromStdString(m_dimension);
        const QList<QByteArray> ends = ref.split(':');
        const int r0 = referenceRow(ends.first().constData()), c0 = referenceColumn(ends.first().constData());
        const int r1 = referenceRow(ends.last().constData()), c1 = referenceColumn(ends.last().constData());
        // A reference that cannot be read is ignored, and the range then covers the cells set
        // alone. A single cell such as "B2" has no colon, so its first and last ends are the same.
        if (r0 >= 0 && c0 >= 0 && r1 >= 0 && c1 >= 0 && c0 < kMaxColumns && c1 < kMaxColumns) {
            box.add(r0, c0);
            box.add(r1, c1);
        }
        for (const auto& [row, cells] : m_rows)
            for (const auto& [column, value] : cells)
                box.add(row, column);
        const QString first = cellName(box.firstRow, box.firstColumn);
        const QString last = cellName(box.lastRow, box.lastColumn);
        return (first == last ? first : first + QLatin1Char(':') + last).toStdString();
    }

    std::string newRow(int row, const RowCells& cells, const std::string& prefix)
    {
        pugi::xml_document doc;
        pugi::xml_node r = doc.append_child((prefix + "row").c_str());
        r.append_attribute("r") = row + 1;
        setCells(r, cells, row, prefix);
        return printed(r);
    }

    // Parses the row's own bytes as a document. pugixml does not check namespaces, so prefixes
    // declared higher up in the sheet do no harm. With no cells given, only shared formulas are
    // looked after.
    std::string editedRow(size_t begin, size_t end, const RowCells* cells, int row)
    {
        pugi::xml_document doc;
        if (!doc.load_buffer(m_x.data() + begin, end - begin, kXmlOptions, pugi::encoding_utf8))
            throw PartDamaged{};
        pugi::xml_node r = doc.first_child();
        // A row without a number is placed by its predecessor, and a row inserted before it would
        // shift it. The number makes its place explicit.
        if (!attributeNamed(r, "r"))
            r.append_attribute("r") = row + 1;
        // The columns a row spans are a hint for readers; new cells may lie beyond it.
        r.remove_attribute(attributeNamed(r, "spans"));
        // Comes before the shared formulas are looked after, because replacing a cell here can
        // orphan a formula that other cells of the same row use.
        if (cells)
            setCells(r, *cells, row, prefixOf(r.name()));
        keepSharedFormulas(r, row);
        return printed(r);
    }

    void setCells(pugi::xml_node row, const RowCells& cells, int rowIndex, const std::string& prefix)
    {
        // The row's cells by column; a cell without its reference is given one, so that a cell
        // put before it does not move it.
        std::vector<std::pair<int, pugi::xml_node>> present;
        int column = -1;
        for (pugi::xml_node c : row.children()) {
            if (!isNamed(c, "c"))
                continue;
            pugi::xml_attribute ref = attributeNamed(c, "r");
            const int at = ref ? referenceColumn(ref.value()) : -1;
            // A cell without a reference sits just right of the previous one: after B2 it is C2.
            column = at >= 0 ? at : column + 1;
            if (column >= kMaxColumns)
                throw PartDamaged{};
            if (!ref)
                c.append_attribute("r") = cellName(rowIndex, column).toUtf8().constData();
            present.push_back({column, c});
        }
        for (const auto& [col, value] : cells) {
            pugi::xml_node cell;
            pugi::xml_node before;
            // Finds the cell at this column, or else the first one further right, before which a
            // new cell must go. Cells have to stay in column order within their row.
            for (const auto& [at, node] : present) {
                if (at == col)
                    cell = node;
                if (at > col && !before) {
                    before = node;
                }
            }
            if (!cell) {
                if (!before)
                    for (pugi::xml_node c : row.children())
                        if (c.type() == pugi::node_element && !isNamed(c, "c") && !before)
                            before = c; // the row's extensions come after its cells
                cell = before ? row.insert_child_before((prefix + "c").c_str(), before)
                              : row.append_child((prefix + "c").c_str());
                cell.append_attribute("r") = cellName(rowIndex, col).toUtf8().constData();
                present.push_back({col, cell});
                std::sort(present.begin(), present.end(),
                          [](const auto& a, const auto& b) { return a.first < b.first; });
            }
            // The value comes before the style because setValue removes and sets the type
            // attribute, next to which a new style attribute is placed.
            setValue(cell, value, prefixOf(cell.name()), rowIndex, col);
            if (m_textCells.count({rowIndex, col})) {
                pugi::xml_attribute style = attributeNamed(cell, "s");
                // A cell without a style attribute uses style 0, so that is the one copied.
                const int text = m_textStyles.styleFor(style ? std::atoi(style.value()) : 0);
                if (text >= 0) {
                    if (!style) {
                        // The style comes before the type in the cell's attributes, as Excel writes them.
                        style = attributeNamed(cell, "t")
                                    ? cell.insert_attribute_before("s", attributeNamed(cell, "t"))
                                    : cell.append_attribute("s");
                    }
                    style = text;
                }
            }
        }
    }

    // A formula filled over a block is written once, in the block's first cell, and the others
    // name it: when a value replaces that first cell, each of the others gets its own formula,
    // the first one's moved to its place, or Excel finds the file damaged.
    void keepSharedFormulas(pugi::xml_node row, int rowIndex)
    {
        if (m_orphans.empty())
            return;
        for (pugi::xml_node c : row.children()) {
            pugi::xml_node f = childNamed(c, "f");
            if (!isNamed(c, "c") || !f || std::strcmp(attributeNamed(f, "t").value(), "shared") != 0)
                continue;
            const auto group = m_orphans.find(attributeNamed(f, "si").value());
            // A cell whose formula carries "ref" is the first of a block and holds the formula
            // text itself, so it stays as it is.
            if (group == m_orphans.end() || attributeNamed(f, "ref"))
                continue;
            const int column = referenceColumn(attributeNamed(c, "r").value());
            if (column < 0)
                continue;
            // The shift is the distance from the replaced cell. If C2 held A2*B2 and was
            // overwritten, C4 lies two rows lower and gets A4*B4.
            const QString moved = shiftReferences(group->second.formula, rowIndex - group->second.row,
                                                  column - group->second.column);
            // Without these two attributes the formula is an ordinary one of that cell alone. The
            // value computed earlier stays beside it.
            f.remove_attribute(attributeNamed(f, "t"));
            f.remove_attribute(attributeNamed(f, "si"));
            f.text().set(moved.toUtf8().constData());
        }
    }

    // Empties the cell of formula, value and text, then writes the new content. The style
    // attribute is left alone, so the cell keeps its look.
    void setValue(pugi::xml_node cell, const QVariant& value, const std::string& prefix, int row, int column)
    {
        for (const char* old : {"f", "v", "is"})
            while (pugi::xml_node c = childNamed(cell, old)) {
                if (std::strcmp(old, "f") == 0) {
                    m_formulaReplaced = true;
                    // Only the first cell of a block has both the shared type and "ref". Its text
                    // and place are kept before the element goes, because the other cells of the
                    // block hold no text to fall back on.
                    if (std::strcmp(attributeNamed(c, "t").value(), "shared") == 0 &&
                        attributeNamed(c, "ref"))
                        m_orphans[attributeNamed(c, "si").value()] =
                            SharedFormula{row, column, QString::fromUtf8(c.text().get())};
                }
                cell.remove_child(c);
            }
        // A number is written without a type. The old one has to go, or a number put in place of a
        // text would be read as that text's kind.
        cell.remove_attribute(attributeNamed(cell, "t"));
        // Children of a cell come in the order formula, value, string, extensions.
        pugi::xml_node extensions = childNamed(cell, "extLst");
        // Puts the new element before the extensions when there are any, and otherwise last.
        const auto add = [&](const char* local) {
            const std::string name = prefix + local;
            return extensions ? cell.insert_child_before(name.c_str(), extensions)
                              : cell.append_child(name.c_str());
        };
        const auto number = [&](double d) { add("v").text().set(numberText(d).c_str()); };
        // A null value clears the cell: the element remains with its reference and style but
        // without content.
        if (!value.isValid() || value.isNull())
            return;
        const int type = value.typeId();
        if (type == qMetaTypeId<Money>())
            return number(value.value<Money>().toDouble());
        switch (type) {
        case QMetaType::Bool:
            cell.append_attribute("t") = "b";
            add("v").text().set(value.toBool() ? "1" : "0");
            return;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Double:
        case QMetaType::Float:
            return number(value.toDouble());
        case QMetaType::QDate:
            // A date with a serial is written as a plain number and returns here. One without
            // leaves the switch and is written as text further down.
            if (const auto serial = dateToSerial(value.toDate()))
                return number(*serial);
            break;
        case QMetaType::QDateTime:
            if (const auto serial = dateTimeToSerial(value.toDateTime()))
                return number(*serial);
            break;
        default:
            break;
        }
        const QString text = type == QMetaType::QDate ? value.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                             : type == QMetaType::QDateTime
                                 ? value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"))
                                 : value.toString();
        // An empty text is written like a null, with no type and no content.
        if (text.isEmpty())
            return;
        // The text is stored in the cell itself, so the workbook's table of shared strings need
        // not be read or changed.
        cell.append_attribute("t") = "inlineStr";
        pugi::xml_node t = add("is").append_child((prefix + "t").c_str());
        // Without this attribute a reader may drop the spaces at either end.
        if (text.front().isSpace() || text.back().isSpace())
            t.append_attribute("xml:space") = "preserve";
        t.text().set(encodeEscapes(text).toUtf8().constData());
    }

    const std::string& m_x;
    const std::set<std::pair<int, int>>& m_textCells;
    TextStyles& m_textStyles;
    std::map<int, RowCells> m_rows;
    std::string m_dimension;
    bool m_formulaReplaced = false;
    struct SharedFormula
    {
        int row, column;
        QString formula;
    };
    // Filled while rows are edited and consulted for the row at hand and those after it.
    std::map<std::string, SharedFormula>
        m_orphans; // the shared formulas whose first cell was replaced, by index
    static inline const std::string kShared = "shared";
};

// The archive being written: the copy of the workbook, its changed parts replaced when it closes.
class Package
{
public:
    // Opens an existing archive for change. The path is that of the temporary copy, while messages
    // name the target, which is the name the user knows.
    Package(const QString& path, const QString& target) : m_target(target)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), 0, &error);
        if (!m_zip)
            throw ExcelError(
                QStringLiteral("Impossible de lire la copie du classeur « %1 ».").arg(shown(target)));
    }
    // Drops the changes unless close has succeeded and cleared the handle, so an exception on the
    // way leaves the archive unwritten.
    ~Package()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // Returns the error for the caller to throw, so that it can also stand in for a PartDamaged
    // caught outside.
    ExcelError damaged(const QString& part) const
    {
        return ExcelError(QStringLiteral("Le classeur « %1 » est endommagé : la partie « %2 » est illisible.")
                              .arg(shown(m_target), part));
    }

    // The part's bytes; empty when the archive has no such part.
    std::optional<std::string> read(const QString& part, zip_uint64_t maxSize) const
    {
        // The size is checked before the buffer is allocated, so a part that would unpack beyond
        // the limit is refused without taking the memory.
        const package::CheckedPart found = package::checkPart(m_zip, part, maxSize);
        if (found.status == package::CheckedPart::Missing)
            return std::nullopt;
        if (found.status == package::CheckedPart::Unreadable)
            throw damaged(part);
        if (found.status == package::CheckedPart::TooLarge)
            throw ExcelError(
                QStringLiteral("Le classeur « %1 » est refusé : la partie « %2 » se décompresserait "
                               "en %3 Mo, bien plus que ce qu'une copie peut reprendre.")
                    .arg(shown(m_target), part)
                    .arg(found.size >> 20));
        zip_file_t* file = zip_fopen_index(m_zip, found.index, 0);
        if (!file)
            throw damaged(part);
        std::string bytes(size_t(found.size), '\0');
        const zip_int64_t n = bytes.empty() ? 0 : zip_fread(file, bytes.data(), bytes.size());
        zip_fclose(file);
        // A read that fails or stops short leaves fewer bytes than announced, and the part is then
        // treated as damaged.
        if (n != zip_int64_t(bytes.size()))
            throw damaged(part);
        return bytes;
    }

    // False means that the part is missing, which some callers accept. A part that is there but
    // does not parse throws.
    bool load(const QString& part, pugi::xml_document& doc) const
    {
        const auto bytes = read(part, kMaxSmallPartSize);
        if (!bytes)
            return false;
        if (!doc.load_buffer(bytes->data(), bytes->size(), kXmlOptions, pugi::encoding_utf8))
            throw damaged(part);
        return true;
    }

    // The workbook's style table; empty when it has none.
    QString stylesPart(const QString& workbookPart) const
    {
        pugi::xml_document rels;
        if (!load(relationshipsOf(workbookPart), rels))
            return {};
        // Only the end of the relationship type is compared, so the namespace in front of it may
        // vary. The target is relative to the folder of the workbook part.
        for (pugi::xml_node r : rels.document_element().children())
            if (isNamed(r, "Relationship") &&
                QString::fromUtf8(attributeNamed(r, "Type").value()).endsWith(QLatin1String("/styles")))
                return joinPath(folderOf(workbookPart),
                                QString::fromUtf8(attributeNamed(r, "Target").value()));
        return {};
    }

    void replace(const QString& part, std::string bytes)
    {
        // libzip is given a pointer and reads the bytes only when the archive is closed. They must
        // stay at the same address until then, and a list does not move its elements when it
        // grows.
        m_buffers.push_back(std::move(bytes));
        const std::string& kept = m_buffers.back();
        zip_source_t* source = zip_source_buffer(m_zip, kept.data(), kept.size(), 0);
        const QByteArray name = part.toUtf8();
        const zip_int64_t index = zip_name_locate(m_zip, name.constData(), 0);
        const bool done = source && (index >= 0 ? zip_file_replace(m_zip, zip_uint64_t(index), source, 0) == 0
                                                : zip_file_add(m_zip, name.constData(), source, 0) >= 0);
        if (!done) {
            // libzip takes over the source only when the call succeeds. After a failure it is
            // still ours to free.
            if (source)
                zip_source_free(source);
            throw ExcelError(QStringLiteral("Impossible d'écrire la partie « %1 » du classeur « %2 ».")
                                 .arg(part, shown(m_target)));
        }
    }

    void replace(const QString& part, const pugi::xml_document& doc) { replace(part, printed(doc)); }

    void remove(const QString& part)
    {
        const zip_int64_t index = zip_name_locate(m_zip, part.toUtf8().constData(), 0);
        if (index >= 0)
            zip_delete(m_zip, zip_uint64_t(index));
    }

    // Writes the archive with its changes; returns the system error of a failure (0 on success).
    int close(QString& reason)
    {
        // The replaced and added parts are written to disk here, so a full disk shows up at this
        // point and not in replace.
        if (zip_close(m_zip) == 0) {
            m_zip = nullptr;
            return 0;
        }
        zip_error_t* error = zip_get_error(m_zip);
        const int err = zip_error_code_system(error);
        reason = QString::fromUtf8(zip_error_strerror(error));
        // -1 marks a failure without a system error code. The caller then shows libzip's own text
        // instead of a reason drawn from errno.
        return zip_error_system_type(error) == ZIP_ET_SYS && err != 0 ? err : -1;
    }

private:
    QString m_target;
    zip_t* m_zip = nullptr;
    std::list<std::string> m_buffers; // the new parts, held until the archive is written
};

// Excel keeps the order it last computed the formulas in; a cell whose formula gave way to a value
// must leave that list, or Excel finds the file damaged. Without the list Excel builds it again.
void dropCalculationChain(Package& package, const QString& workbookPart)
{
    const QString relsPart = relationshipsOf(workbookPart);
    pugi::xml_document rels;
    if (!package.load(relsPart, rels))
        return;
    QString chain;
    pugi::xml_node root = rels.document_element();
    for (pugi::xml_node r = root.first_child(); r;) {
        // Taken before the removal, after which the node can no longer lead to its neighbour.
        pugi::xml_node following = r.next_sibling();
        if (isNamed(r, "Relationship") &&
            QString::fromUtf8(attributeNamed(r, "Type").value()).endsWith(QLatin1String("/calcChain"))) {
            chain = joinPath(folderOf(workbookPart), QString::fromUtf8(attributeNamed(r, "Target").value()));
            root.remove_child(r);
        }
        r = following;
    }
    // Without a calculation chain no part is rewritten.
    if (chain.isEmpty())
        return;
    package.replace(relsPart, rels);
    package.remove(chain);
    // The chain is mentioned in three places: the relationship, the part itself and its entry
    // among the content types. All three go, so that nothing names a part that is no longer there.
    pugi::xml_document types;
    const QString typesPart = QStringLiteral("[Content_Types].xml");
    if (!package.load(typesPart, types))
        return;
    pugi::xml_node typesRoot = types.document_element();
    for (pugi::xml_node o = typesRoot.first_child(); o;) {
        pugi::xml_node following = o.next_sibling();
        // Part names start with a slash in this list, as in "/xl/calcChain.xml", and the path
        // built from the relationship has to be given one.
        if (isNamed(o, "Override") && QString::fromUtf8(attributeNamed(o, "PartName").value())
                                              .compare(QLatin1Char('/') + chain, Qt::CaseInsensitive) == 0)
            typesRoot.remove_child(o);
        o = following;
    }
    package.replace(typesPart, types);
}

// The formulas of the copy are computed again when it is opened, so that those reading the cells
// just set show their new results.
void computeOnOpening(Package& package, const QString& workbookPart)
{
    pugi::xml_document doc;
    if (!package.load(workbookPart, doc))
        throw package.damaged(workbookPart);
    pugi::xml_node workbook = doc.document_element();
    pugi::xml_node calc = childNamed(workbook, "calcPr");
    if (!calc) {
        // Its place in the workbook's elements: after the sheets and the names, before the rest.
        pugi::xml_node after;
        // The names follow the order of the schema, so the last one found is the element to insert
        // after.
        for (const char* local : {"sheets", "functionGroups", "externalReferences", "definedNames"})
            if (pugi::xml_node n = childNamed(workbook, local))
                after = n;
        const std::string name = prefixOf(workbook.name()) + "calcPr";
        calc = after ? workbook.insert_child_after(name.c_str(), after) : workbook.append_child(name.c_str());
    }
    pugi::xml_attribute full = attributeNamed(calc, "fullCalcOnLoad");
    if (!full)
        full = calc.append_attribute("fullCalcOnLoad");
    full = "1";
    package.replace(workbookPart, doc);
}

ExcelError cannotWrite(const QString& target, const QString& reason)
{
    return ExcelError(
        QStringLiteral("Impossible de créer le classeur « %1 » : %2.").arg(shown(target), reason));
}

// Copies the source into the temporary file the copy is built in.
void copyInto(const QString& source, const QString& temporary, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw ExcelError(QStringLiteral("Impossible de lire le classeur « %1 ».").arg(shown(source)));
    // There is no O_CREAT: the temporary file must exist already, and opening it this way keeps
    // the rights it was created with.
    const int fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        throw cannotWrite(target, fileErrorReason(errno, QFileInfo(target).absolutePath()));
    QByteArray block;
    for (;;) {
        block = in.read(1 << 20);
        if (block.isEmpty())
            break;
        // A write may take only part of the block or be interrupted by a signal, so it is repeated
        // from where it stopped.
        for (qsizetype done = 0; done < block.size();) {
            const ssize_t n = ::write(fd, block.constData() + done, size_t(block.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A write that takes nothing sets no errno, so it is reported as a full disk.
                const int err = n < 0 ? errno : ENOSPC;
                ::close(fd);
                throw cannotWrite(target, fileErrorReason(err, QFileInfo(target).absolutePath()));
            }
            done += n;
        }
    }
    // An empty block ends the loop both at the end of the file and on a read error, and only the
    // error state tells them apart.
    const bool readFailed = in.error() != QFileDevice::NoError;
    // Some file systems report a failed write only on closing, so this result counts as much as
    // those of the writes.
    if (::close(fd) != 0)
        throw cannotWrite(target, fileErrorReason(errno, QFileInfo(target).absolutePath()));
    if (readFailed)
        throw ExcelError(QStringLiteral("Impossible de lire le classeur « %1 ».").arg(shown(source)));
}

// Goes by the first eight bytes and not by the extension. A file that cannot be opened counts as
// not being an .xls and is left for the reader to refuse.
bool isXls(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(8).startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"));
}

} // namespace

// Searches the PATH, "soffice" first. Empty means that neither program was found.
QString findOfficeConverter()
{
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// Holds the folder in which the converted workbook lies. It must last as long as the editor, since
// saving copies from that file again.
struct WorkbookEditor::Conversion
{
    QTemporaryDir folder; // owner-only, removed with the editor
};

// The source path serves the messages, and the other path is the file really read, which changes
// when a conversion takes place. A converter passed by the caller is used as given, so an empty
// one has the same effect as LibreOffice not being installed.
WorkbookEditor::WorkbookEditor(const QString& path, std::optional<QString> converter)
    : m_source(path), m_path(path)
{
    if (QFileInfo(path).isFile() && isXls(path)) {
        const QString program = converter ? *converter : findOfficeConverter();
        if (program.isEmpty())
            throw ExcelError(
                QStringLiteral(
                    "Le classeur « %1 » est au format Excel 97-2003 (.xls) : LibreOffice est nécessaire "
                    "pour le lire et en écrire une copie. Installez LibreOffice, ou enregistrez le "
                    "classeur au format .xlsx, puis recommencez.")
                    .arg(shown(path)));
        m_conversion = std::make_unique<Conversion>();
        QTemporaryDir& folder = m_conversion->folder;
        const QString failed =
            QStringLiteral("LibreOffice n'a pas pu convertir le classeur « %1 » au format .xlsx")
                .arg(shown(path));
        // The copy under a fixed name: the user's file name never reaches the command line, and the
        // converted file's name is known.
        const QString in = folder.filePath(QStringLiteral("classeur.xls"));
        if (!folder.isValid() || !QFile::copy(path, in))
            throw ExcelError(failed +
                             QStringLiteral(" : la copie dans un dossier temporaire est impossible."));
        QProcess office;
        office.setProgram(program);
        // A profile of its own inside the temporary folder keeps this run apart from a LibreOffice
        // the user may have open, and it disappears with the folder.
        office.setArguments({QStringLiteral("-env:UserInstallation=") +
                                 QUrl::fromLocalFile(folder.filePath(QStringLiteral("profil"))).toString(),
                             QStringLiteral("--headless"), QStringLiteral("--norestore"),
                             QStringLiteral("--nolockcheck"), QStringLiteral("--convert-to"),
                             QStringLiteral("xlsx"), QStringLiteral("--outdir"), folder.path(), in});
        office.setProcessChannelMode(QProcess::MergedChannels);
        // With the null device as input, a question from the program meets an end of file instead
        // of waiting.
        office.setStandardInputFile(QProcess::nullDevice());
        office.start();
        if (!office.waitForStarted())
            throw ExcelError(failed + QStringLiteral(" : « %1 » ne démarre pas.").arg(shown(program)));
        // After the timeout the process is killed and then waited for, so that it has ended before
        // the temporary folder is removed.
        if (!office.waitForFinished(kConversionTimeoutMs)) {
            office.kill();
            office.waitForFinished();
            throw ExcelError(failed + QStringLiteral(" en deux minutes."));
        }
        m_path = folder.filePath(QStringLiteral("classeur.xlsx"));
        // A normal exit with code 0 is not taken as proof: the converted file must be there as
        // well.
        if (office.exitStatus() != QProcess::NormalExit || office.exitCode() != 0 ||
            !QFileInfo(m_path).isFile())
            throw ExcelError(failed + QLatin1Char('.'));
    }
    m_reader = std::make_unique<WorkbookReader>(m_path);
}

// Defined here because unique_ptr needs the complete Conversion type to destroy it.
WorkbookEditor::~WorkbookEditor() = default;

// An exact match wins over one that differs only in case, wherever the two stand in the workbook.
std::optional<int> WorkbookEditor::sheetIndex(const QString& name) const
{
    const QStringList names = m_reader->sheetNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return i;
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return std::nullopt;
}

// Checks the position and the value at once, so that a refusal reaches the caller at the cell
// concerned and not on saving. Nothing is written to disk.
void WorkbookEditor::setCell(int sheet, int row, int column, const QVariant& value)
{
    if (sheet < 0 || sheet >= m_reader->sheetNames().size() || m_reader->sheetPart(sheet).isEmpty())
        throw ExcelError(
            QStringLiteral("Le classeur « %1 » n'a pas de feuille %2.").arg(shown(m_source)).arg(sheet + 1));
    if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns)
        throw ExcelError(
            QStringLiteral("Impossible d'écrire la ligne %1, colonne %2 : une feuille compte au plus "
                           "%3 lignes et %4 colonnes.")
                .arg(qint64(row) + 1)
                .arg(qint64(column) + 1)
                .arg(kMaxRows)
                .arg(kMaxColumns));
    const QString cell = cellName(row, column);
    const int type = value.typeId();
    if (type == QMetaType::QString && value.toString().size() > kMaxTextLength)
        throw ExcelError(QStringLiteral("Impossible d'écrire la cellule %1 : le texte dépasse %2 caractères.")
                             .arg(cell)
                             .arg(kMaxTextLength));
    if ((type == QMetaType::Double || type == QMetaType::Float) && !std::isfinite(value.toDouble()))
        throw ExcelError(
            QStringLiteral("Impossible d'écrire la cellule %1 : la valeur n'est pas un nombre fini.")
                .arg(cell));
    // Setting the same cell again replaces the earlier value.
    m_edits[sheet][{row, column}] = value;
}

// The value goes first: if setCell throws, the cell is not marked as text.
void WorkbookEditor::setTextCell(int sheet, int row, int column, const QString& text)
{
    setCell(sheet, row, column, text);
    m_textCells[sheet].insert({row, column});
}

// Leaves the recorded edits in place, so the same editor can save again under another name.
void WorkbookEditor::save(const QString& target) const
{
    // Optional, so that it can be constructed inside the try block and still live until the
    // commit.
    std::optional<ReplacingFile> out;
    try {
        out.emplace(target);
    } catch (const FileWriteError& e) {
        throw cannotWrite(target, e.reason());
    }
    copyInto(m_path, out->temporaryPath(), target);
    // With no edits the copy stays byte for byte what was read.
    if (!m_edits.empty()) {
        Package package(out->temporaryPath(), target);
        // The style table is looked up only when some cell is to be text. Otherwise TextStyles
        // gets an empty text and adds nothing.
        const QString stylesPart =
            m_textCells.empty() ? QString() : package.stylesPart(m_reader->workbookPart());
        std::optional<TextStyles> textStyles;
        try {
            textStyles.emplace(stylesPart.isEmpty()
                                   ? std::string()
                                   : package.read(stylesPart, kMaxSmallPartSize).value_or(""));
        } catch (const PartDamaged&) {
            throw package.damaged(stylesPart);
        }
        bool formulaReplaced = false;
        // The edit keeps a reference to the set it is given, so the empty one needs a name and a
        // life longer than the loop.
        const std::set<std::pair<int, int>> none;
        for (const auto& [index, cells] : m_edits) {
            const QString part = m_reader->sheetPart(index);
            const auto xml = package.read(part, kMaxSheetSize);
            if (!xml)
                throw package.damaged(part);
            const auto text = m_textCells.find(index);
            SheetEdit edit(*xml, cells, text == m_textCells.end() ? none : text->second, *textStyles);
            try {
                package.replace(part, edit.run());
            } catch (const PartDamaged&) {
                throw package.damaged(part);
            }
            formulaReplaced = formulaReplaced || edit.formulaReplaced();
        }
        // Done after the loop, because any sheet may have asked for further styles.
        if (textStyles->changed()) {
            try {
                package.replace(stylesPart, textStyles->edited());
            } catch (const PartDamaged&) {
                throw package.damaged(stylesPart);
            }
        }
        if (formulaReplaced)
            dropCalculationChain(package, m_reader->workbookPart());
        computeOnOpening(package, m_reader->workbookPart());
        // The archive is written anew under another name and renamed over the copy: the rights the
        // copy was given (those of the file it replaces) are put back on it.
        struct stat before = {};
        // Read before closing, since afterwards the path leads to the new file that took the
        // copy's place.
        const bool hadRights = ::stat(QFile::encodeName(out->temporaryPath()).constData(), &before) == 0;
        QString reason;
        if (const int err = package.close(reason); err != 0)
            throw cannotWrite(target,
                              err > 0 ? fileErrorReason(err, QFileInfo(target).absolutePath()) : reason);
        if (hadRights)
            (void)::chmod(QFile::encodeName(out->temporaryPath()).constData(), before.st_mode & 07777);
    }
    try {
        // The last step: each failure above throws before reaching it. The archive was closed at
        // the end of the block, so the temporary file is complete by now.
        out->commit();
    } catch (const FileWriteError& e) {
        throw cannotWrite(target, e.reason());
    }
}

} // namespace vorta::excel
