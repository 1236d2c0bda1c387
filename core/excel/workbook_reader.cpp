/*
 * Reads an .xlsx package, a zip archive of XML parts, into sheets of typed values. Opening follows
 * the relationships from the package to the workbook part, then loads the sheet list, the date
 * epoch, the shared strings and the cell formats; the cells of a sheet are parsed when that sheet
 * is asked for. Small parts are parsed whole, while large ones flow from PartStream through
 * ElementScanner, which hands over one row, string or style at a time. Cells refer to strings and
 * styles by index, so Impl must hold both tables before a sheet is read. Impl also turns the
 * scanner's failures into ExcelError messages.
 */
#include "core/excel/workbook_reader.h"

#include "core/excel/excel_dates.h"
#include "core/excel/package_parts.h"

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

// Compared with the inflated size the archive announces, before a byte is inflated: 1 GiB for a
// streamed part.
constexpr zip_uint64_t kMaxPartSize = zip_uint64_t(1) << 30;
// The parts read whole (the package's relationships, the workbook's list of sheets): a few
// kilobytes in real workbooks.
constexpr zip_uint64_t kMaxWholePartSize = zip_uint64_t(64) << 20;
using package::folderOf;
using package::joinPath;
using package::kMaxColumns;
using package::kMaxRows;
using package::referenceColumn;
using package::referenceRow;
// Beyond what a sheet of Excel's million rows can use, and what memory holds without harm.
constexpr qsizetype kMaxSharedStrings = 2000000;
// Bounds the cells with a value in one sheet and the style records kept; a sixteenth of it, 625
// 000, bounds the merged ranges.
constexpr qint64 kMaxCells = 10000000;
// Sheets, string tables and styles are inflated by pieces of this size and parsed one element (a
// row, a string, a style) at a time; a single element larger than the bound is no real one.
constexpr size_t kPieceSize = size_t(1) << 20;
constexpr size_t kMaxElementSize = size_t(8) << 20;
// Limits the elements the walk has entered and not yet left, and with them the two name stacks in
// run().
constexpr size_t kMaxDepth = 256;

// What a style makes of a number in a cell. readStyles works it out once per style, and numberCell
// picks the conversion from it.
enum class CellFormat { Plain, Date, DateTime, Time };

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Producers other than Excel may write every element with a namespace prefix ("x:row"), so
// elements and attributes are matched by their local name.
const char* localName(const char* name)
{
    // The result points into the given name, so it lives no longer than the node that owns it.
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool is(const pugi::xml_node& node, const char* name)
{
    return node.type() == pugi::node_element && std::strcmp(localName(node.name()), name) == 0;
}

// Gives an empty node when there is no such child. Pugixml answers questions on an empty node with
// empty results, so calls can be chained without a test at each level.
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

// A missing attribute and an empty one both give "", which callers test with *value. Matching by
// local name also finds "r:id" when asked for "id".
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

// A character that is not a hexadecimal digit gives -1, which decodeEscapes takes as "no escape
// here".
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
        // An escape is seven characters long, so the one at i + 6 must exist; a shorter tail is
        // copied as it stands.
        if (text[i] == QLatin1Char('_') && i + 6 < text.size() && text[i + 1] == QLatin1Char('x') &&
            text[i + 6] == QLatin1Char('_')) {
            int code = 0;
            bool ok = true;
            for (int k = 2; k < 6 && ok; ++k) {
                const int h = hexValue(text[i + k]);
                ok = h >= 0;
                // After a bad digit this value is meaningless, but ok is then false and it is
                // never used.
                code = code * 16 + h;
            }
            if (ok) {
                out.append(QChar(char16_t(code)));
                // Jumps to the closing underscore, and the loop steps past it. In "_x005F_x000A_"
                // the first seven characters give "_" and the walk resumes at "x", so the result
                // is the literal text "_x000A_" and not a line feed.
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

// These ids have a fixed meaning and usually come without a format code in the file, so the number
// alone decides. An id not listed is plain unless readStyles finds a custom format for it.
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
            // An unclosed quote or bracket swallows the rest of the code: i is set to the end and
            // the loop stops.
            i = end < 0 ? code.size() : end;
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            i = end < 0 ? code.size() : end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // The character after these three is a literal, a padding width or a fill character,
            // never a date code, so it is skipped with them.
            ++i;
        } else {
            kept.append(c.toLower());
        }
    }
    // The "m" of an AM/PM marker is neither a month nor minutes. The text is already in lower
    // case, so one spelling is enough.
    kept.remove(QLatin1String("am/pm")).remove(QLatin1String("a/p"));
    const bool day = kept.contains(QLatin1Char('d'));
    const bool year = kept.contains(QLatin1Char('y'));
    const bool month = kept.contains(QLatin1Char('m'));
    const bool time = kept.contains(QLatin1Char('h')) || kept.contains(QLatin1Char('s'));
    // "mm/yyyy" has a year and is a date; "mm:ss" has seconds, so its "m" means minutes and it is
    // a time; "dd/mm/yyyy hh:mm" has both and is a date-time.
    const bool date = day || year || (month && !time);
    if (date && time)
        return CellFormat::DateTime;
    if (date)
        return CellFormat::Date;
    if (time)
        return CellFormat::Time;
    return CellFormat::Plain;
}

// Reads with std::from_chars, which ignores the process locale, so the decimal point is "."
// everywhere. It takes neither leading blanks nor a "+", hence the trimming before it.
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
    // The number must use up the whole text: "12a" stops at the "a" and gives nothing, as do an
    // empty text and a value out of range for a double.
    if (ec != std::errc() || ptr != end || text == end)
        return std::nullopt;
    return value;
}

// One entry of a relationships part. The target is already a part name in the archive, except for
// external ones, which stay as written.
struct Relationship
{
    QString type;
    QString target;
};

// What the stream readers below throw; the reader words it with the part's name.
struct PartDamaged
{
};
// Kept apart from PartDamaged because the message differs: the workbook is refused for its size,
// not called damaged.
struct ElementTooLarge
{
};

// One part of the archive, inflated piece by piece and never past its declared size.
class PartStream
{
public:
    // Takes over the opened file, which the destructor closes; copying is disabled so that it is
    // closed once. The size is the announced one that openPart has checked.
    PartStream(zip_file_t* file, zip_uint64_t size) : m_file(file), m_size(size) {}
    ~PartStream() { zip_fclose(m_file); }
    PartStream(const PartStream&) = delete;
    PartStream& operator=(const PartStream&) = delete;

    // Appends the next piece to `buffer`; false at the end of the part.
    bool append(std::string& buffer)
    {
        // The end is judged by the announced size: a part of 2.5 MiB comes as pieces of 1, 1 and
        // 0.5 MiB when the reads are full, and then false.
        if (m_done >= m_size)
            return false;
        const size_t want = size_t(std::min<zip_uint64_t>(kPieceSize, m_size - m_done));
        const size_t at = buffer.size();
        // Growing the string may move its bytes, so ElementScanner keeps positions in the buffer
        // across calls and never pointers.
        buffer.resize(at + want);
        const zip_int64_t n = zip_fread(m_file, buffer.data() + at, want);
        if (n <= 0) {
            // The archive ends before the size it announced, or its data is corrupt.
            buffer.resize(at);
            throw PartDamaged{};
        }
        // A read may bring less than was asked for; the unused tail is cut off, and the next call
        // goes on from there.
        buffer.resize(at + size_t(n));
        m_done += zip_uint64_t(n);
        return true;
    }

private:
    zip_file_t* m_file;
    zip_uint64_t m_size;
    zip_uint64_t m_done = 0;
};

// Walks an XML part as it is inflated and hands over the elements asked for by their path from
// the root (local names), each parsed on its own: what is held at any time is one piece of the
// part and one element, however large the part. Elements asked for "open" are handed over as their
// start tag alone (for their attributes), and the walk goes on into their children.
class ElementScanner
{
public:
    // An element asked for, by its full path: {"sst", "si"} matches an "si" directly under the
    // root "sst" and none at another depth.
    struct Wanted
    {
        std::vector<std::string> path;
        bool open = false;
    };

    explicit ElementScanner(PartStream& in) : m_in(in) {}

    // Calls found(index in `wanted`, element) for every element met, in the file's order. Throws
    // PartDamaged (badly nested or truncated XML, an element that does not parse) and ElementTooLarge.
    template <class F> void run(const std::vector<Wanted>& wanted, F&& found)
    {
        std::vector<std::string> names;  // the open elements, as written (prefix included)
        std::vector<std::string> locals; // their local names
        bool sawRoot = false;
        for (;;) {
            const size_t lt = nextTagStart();
            if (lt == std::string::npos)
                break;
            // has() measures the size of the current tag or element from this mark, so it must be
            // set before readTag asks for more bytes.
            m_mark = lt;
            const Tag tag = readTag(lt);
            if (tag.kind == Tag::Skipped) {
                m_pos = tag.end;
                continue;
            }
            if (tag.kind == Tag::Close) {
                // Compared with the prefix included: an element opened as "x:row" has to be closed
                // as "x:row".
                if (names.empty() || names.back() != tag.name)
                    throw PartDamaged{};
                names.pop_back();
                locals.pop_back();
                m_pos = tag.end;
                continue;
            }
            sawRoot = true;
            const std::string local = localPart(tag.name);
            const int which = match(wanted, locals, local);
            if (which >= 0 && !wanted[size_t(which)].open) {
                // The element is taken together with its children and the walk resumes after it,
                // so a wanted path below it would never be reached.
                const size_t end = tag.selfClosing ? tag.end : elementEnd(tag.end);
                parseAndHand(which, m_buffer.data() + lt, end - lt, found);
                m_pos = end;
                continue;
            }
            // Copies the tag without its ">" and closes it as an empty element: <sst
            // uniqueCount="3"> becomes <sst uniqueCount="3"/>. The start tag alone would not
            // parse. A self-closing tag already has its slash.
            if (which >= 0) {
                // The start tag as an empty element: its attributes without its children.
                std::string alone(m_buffer.data() + lt, tag.end - lt - 1);
                if (!tag.selfClosing)
                    alone += '/';
                alone += '>';
                parseAndHand(which, alone.data(), alone.size(), found);
            }
            if (!tag.selfClosing) {
                if (names.size() >= kMaxDepth)
                    throw PartDamaged{};
                names.push_back(tag.name);
                locals.push_back(local);
            }
            m_pos = tag.end;
        }
        // A part without any element, or one that ends while elements are still open, is damaged
        // even though each tag read well.
        if (!sawRoot || !names.empty())
            throw PartDamaged{};
    }

private:
    // Skipped stands for declarations, comments, CDATA sections and document types. Its end is set
    // as for the other kinds, so the walk can step over it.
    struct Tag
    {
        enum Kind { Open, Close, Skipped } kind = Skipped;
        std::string name;
        size_t end = 0; // one past its '>'
        bool selfClosing = false;
    };

    static std::string localPart(const std::string& name)
    {
        const size_t colon = name.rfind(':');
        return colon == std::string::npos ? name : name.substr(colon + 1);
    }

    // The open elements are the ancestors, so a match needs exactly one more name than they hold.
    // With "worksheet" and "sheetData" open, "row" matches the path worksheet, sheetData, row. The
    // first match in the list wins.
    static int match(const std::vector<Wanted>& wanted, const std::vector<std::string>& locals,
                     const std::string& local)
    {
        for (size_t i = 0; i < wanted.size(); ++i) {
            const auto& path = wanted[i].path;
            if (path.size() == locals.size() + 1 && path.back() == local &&
                std::equal(locals.begin(), locals.end(), path.begin()))
                return int(i);
        }
        return -1;
    }

    // Parses one element as a document of its own. Pugixml does not resolve namespaces, so a
    // prefix declared on the root is no obstacle. Text made of blanks alone is kept, or a cell
    // holding a single space would come out empty. The node handed over dies with this document,
    // so callbacks must copy what they need.
    template <class F> static void parseAndHand(int which, const char* data, size_t size, F& found)
    {
        pugi::xml_document doc;
        if (!doc.load_buffer(data, size, pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8))
            throw PartDamaged{};
        found(which, doc.first_child());
    }

    // Whether byte `i` of the buffer is there, inflating more of the part as needed.
    bool has(size_t i)
    {
        // The bound is looked at only when more input is needed. It is the distance from m_mark,
        // not the size of the buffer, so bytes left over from earlier elements do not count.
        while (i >= m_buffer.size()) {
            if (i - m_mark >= kMaxElementSize)
                throw ElementTooLarge{};
            if (!m_in.append(m_buffer))
                return false;
        }
        return true;
    }

    // For bytes inside a tag or element, where the end of the part means truncated XML. Between
    // tags, nextTagStart treats the end as normal.
    char at(size_t i)
    {
        if (!has(i))
            throw PartDamaged{};
        return m_buffer[i];
    }

    // The next '<' from the current position; npos at the end of the part. The text skipped on the
    // way, and what came before, is dropped from the buffer.
    size_t nextTagStart()
    {
        for (;;) {
            const void* found = m_pos < m_buffer.size()
                                    ? std::memchr(m_buffer.data() + m_pos, '<', m_buffer.size() - m_pos)
                                    : nullptr;
            if (found) {
                const size_t lt = size_t(static_cast<const char*>(found) - m_buffer.data());
                // Used bytes are dropped only once a full piece has gone by, since moving the
                // remainder at every tag would be costly. Erasing shifts the positions, so the tag
                // now stands at 0; the caller sets m_mark and m_pos anew from it.
                if (lt >= kPieceSize) {
                    m_buffer.erase(0, lt);
                    return 0;
                }
                return lt;
            }
            // No "<" is left, so everything held is text between tags. It is dropped and the next
            // piece starts an empty buffer.
            m_buffer.clear();
            m_pos = 0;
            if (!m_in.append(m_buffer))
                return std::string::npos;
        }
    }

    // One past the end of `text` found from `from`.
    size_t after(size_t from, const char* text)
    {
        const size_t n = std::strlen(text);
        for (size_t i = from;; ++i) {
            // Makes sure the whole stretch to compare is in the buffer; a comment or CDATA section
            // that is never closed runs into the end of the part here.
            if (!has(i + n - 1))
                throw PartDamaged{};
            if (std::memcmp(m_buffer.data() + i, text, n) == 0)
                return i + n;
        }
    }

    bool startsWith(size_t at, const char* text)
    {
        // The end of the part counts as "no match" rather than as damage, so short input can still
        // be tried against the other openings.
        for (size_t k = 0; text[k]; ++k)
            if (!has(at + k) || m_buffer[at + k] != text[k])
                return false;
        return true;
    }

    // The tag opening at `lt` (a '<').
    Tag readTag(size_t lt)
    {
        Tag tag;
        // The particular openings come first: "<!--" and "<![CDATA[" also begin with "<!", and
        // would otherwise be read as a document type and end at the first ">".
        if (startsWith(lt, "<?")) {
            tag.end = after(lt + 2, "?>");
            return tag;
        }
        if (startsWith(lt, "<!--")) {
            tag.end = after(lt + 4, "-->");
            return tag;
        }
        if (startsWith(lt, "<![CDATA[")) {
            tag.end = after(lt + 9, "]]>");
            return tag;
        }
        if (startsWith(lt, "<!")) {
            tag.end = tagEnd(lt + 2, true); // a document type, its internal subset in brackets
            return tag;
        }
        const bool close = at(lt + 1) == '/';
        size_t i = lt + (close ? 2 : 1);
        while (!isNameEnd(at(i)))
            ++i;
        tag.name.assign(m_buffer.data() + lt + (close ? 2 : 1), i - lt - (close ? 2 : 1));
        // Catches "</>" and a "<" followed by a blank, which open no element.
        if (tag.name.empty())
            throw PartDamaged{};
        tag.end = tagEnd(i, false);
        tag.kind = close ? Tag::Close : Tag::Open;
        // Looks at the character before the ">": "<c/>" starting at 0 ends at 4, and position 2
        // holds the slash. A slash inside a quoted value is followed by its quote, so it is not
        // mistaken for one.
        tag.selfClosing = !close && m_buffer[tag.end - 2] == '/';
        return tag;
    }

    static bool isNameEnd(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '>';
    }

    // One past the '>' closing a tag, quoted attribute values (which may hold '>') skipped.
    size_t tagEnd(size_t from, bool brackets)
    {
        // In <c t="a>b"> the first ">" lies within quotes and is passed over. In a document type,
        // a ">" inside the square brackets belongs to an inner declaration, and the depth keeps it
        // from ending the tag.
        char quote = 0;
        int depth = 0;
        for (size_t i = from;; ++i) {
            const char c = at(i);
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (brackets && c == '[') {
                ++depth;
            } else if (brackets && c == ']') {
                --depth;
            } else if (c == '>' && depth <= 0) {
                return i + 1;
            }
        }
    }

    // One past the end tag of the element whose start tag ends before `from`.
    size_t elementEnd(size_t from)
    {
        // Counts levels without comparing names, since the pugixml parse that follows rejects tags
        // that do not pair up. In <r><t>x</t></r> the depth goes from 1 to 2 at <t>, back to 1,
        // and to 0 at </r>.
        int depth = 1;
        size_t i = from;
        for (;;) {
            while (at(i) != '<')
                ++i;
            // Going through readTag jumps over comments and CDATA sections whole, so a "<" inside
            // one is not counted as a level.
            const Tag tag = readTag(i);
            if (tag.kind == Tag::Open && !tag.selfClosing)
                ++depth;
            else if (tag.kind == Tag::Close && --depth == 0)
                return tag.end;
            i = tag.end;
        }
    }

    // Held by reference: the stream must outlive the scanner.
    PartStream& m_in;
    std::string m_buffer;
    size_t m_pos = 0;  // where the walk stands in the buffer
    size_t m_mark = 0; // where the tag or element being read starts
};

} // namespace

struct WorkbookReader::Impl
{
    QString path;
    zip_t* archive = nullptr;
    struct SheetEntry
    {
        QString name;
        // Empty when no relationship carries the sheet's id.
        QString part;
    };
    // In the workbook's own order, which gives the index taken by sheet() and sheetPart().
    std::vector<SheetEntry> sheets;
    QString workbookPart;
    QStringList sharedStrings;
    // In the order of the style records, since a cell names its style by position.
    std::vector<CellFormat> styles;
    bool date1904 = false;

    ~Impl()
    {
        // Closes the archive without writing anything. This also runs when the WorkbookReader
        // constructor throws halfway, because d is complete by then.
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

    // The part opened for reading after its announced size was checked; empty when the archive
    // has no such part.
    std::unique_ptr<PartStream> openPart(const QString& part, zip_uint64_t maxSize) const
    {
        const package::CheckedPart found = package::checkPart(archive, part, maxSize);
        if (found.status == package::CheckedPart::Missing)
            return nullptr;
        if (found.status == package::CheckedPart::Unreadable)
            throw damaged(part);
        // The shift turns bytes into the megabytes of the message: 3 GiB shows as 3072.
        if (found.status == package::CheckedPart::TooLarge)
            throw refused(QStringLiteral("la partie « %1 » se décompresserait en %2 Mo")
                              .arg(part)
                              .arg(found.size >> 20));
        zip_file_t* file = zip_fopen_index(archive, found.index, 0);
        if (!file)
            throw damaged(part);
        // From here on the stream owns the opened file and closes it.
        return std::make_unique<PartStream>(file, found.size);
    }

    // Parses a small part whole; false when the part is absent.
    bool loadPart(const QString& part, pugi::xml_document& doc) const
    {
        const auto stream = openPart(part, kMaxWholePartSize);
        if (!stream)
            return false;
        std::string buffer;
        try {
            // Each call adds to the same buffer, so the loop needs no body; it ends at the
            // announced size or throws.
            while (stream->append(buffer)) {
            }
        } catch (const PartDamaged&) {
            throw damaged(part);
        }
        // The encoding is left for pugixml to detect, whereas elements cut out by ElementScanner
        // are parsed as UTF-8.
        if (!doc.load_buffer(buffer.data(), buffer.size(), pugi::parse_default | pugi::parse_ws_pcdata))
            throw damaged(part);
        return true;
    }

    // Walks a part element by element (see ElementScanner); false when the part is absent.
    template <class F>
    bool scanPart(const QString& part, const std::vector<ElementScanner::Wanted>& wanted, F&& found) const
    {
        const auto stream = openPart(part, kMaxPartSize);
        if (!stream)
            return false;
        try {
            // ExcelErrors thrown by the callback pass through unchanged; the two handlers below
            // catch the scanner's own failures, which know nothing of the part's name.
            ElementScanner(*stream).run(wanted, found);
        } catch (const PartDamaged&) {
            throw damaged(part);
        } catch (const ElementTooLarge&) {
            throw refused(QStringLiteral("un élément de la partie « %1 » dépasse %2 Mo")
                              .arg(part)
                              .arg(kMaxElementSize >> 20));
        }
        return true;
    }

    // The links of a part in the order of the file; an empty part name stands for the package
    // itself. A part without links gives an empty list, not an error.
    std::vector<std::pair<QString, Relationship>> relationships(const QString& part) const
    {
        const QString relsPart = package::relationshipsOf(part);
        std::vector<std::pair<QString, Relationship>> out;
        pugi::xml_document doc;
        if (!loadPart(relsPart, doc))
            return out;
        forEachChild(child(doc, "Relationships"), "Relationship", [&](const pugi::xml_node& r) {
            QString target = utf8(attribute(r, "Target"));
            // An external target is an address outside the archive, and joining it to a folder
            // would spoil it.
            if (QString::fromUtf8(attribute(r, "TargetMode")) != QLatin1String("External"))
                target = joinPath(folderOf(part), target);
            out.push_back({utf8(attribute(r, "Id")), Relationship{utf8(attribute(r, "Type")), target}});
        });
        return out;
    }

    void readStyles(const QString& part)
    {
        std::vector<std::pair<int, QString>> custom;
        std::vector<int> formatIds;
        // The callback's number is the position in this list: 0 for a custom format, 1 for a
        // style. The full path keeps out the "xf" records that stand under other parents.
        scanPart(part, {{{"styleSheet", "numFmts", "numFmt"}}, {{"styleSheet", "cellXfs", "xf"}}},
                 [&](int which, const pugi::xml_node& node) {
                     if (which == 0)
                         custom.push_back(
                             {std::atoi(attribute(node, "numFmtId")), utf8(attribute(node, "formatCode"))});
                     else if (formatIds.size() < size_t(kMaxCells))
                         formatIds.push_back(std::atoi(attribute(node, "numFmtId")));
                 });
        // The custom formats may follow the styles that use them in a producer's order.
        for (const int id : formatIds) {
            CellFormat format = builtInFormat(id);
            // A custom format overrides the built-in meaning of its id, and the last one wins
            // among duplicates. Id 164 with the code "dd/mm/yyyy" gives Date, where builtInFormat
            // alone gives Plain.
            for (const auto& [customId, code] : custom)
                if (customId == id)
                    format = customFormat(code);
            styles.push_back(format);
        }
    }

    void readSharedStrings(const QString& part)
    {
        const auto tooMany = [&] {
            return refused(
                QStringLiteral("sa table de textes partagés dépasse %1 entrées").arg(kMaxSharedStrings));
        };
        // The root is asked for "open", so its announced count is checked before any string is
        // read. The count may be absent, which reads as 0, so the strings are counted as they
        // arrive as well.
        scanPart(part, {{{"sst"}, true}, {{"sst", "si"}}}, [&](int which, const pugi::xml_node& node) {
            if (which == 0) {
                if (std::atoll(attribute(node, "uniqueCount")) > kMaxSharedStrings)
                    throw tooMany();
                return;
            }
            if (sharedStrings.size() >= kMaxSharedStrings)
                throw tooMany();
            // Empty strings are appended too: cells refer to strings by position, and leaving one
            // out would shift all that follow.
            sharedStrings.append(stringItem(node));
        });
    }

    // Reads a serial according to the cell's format. When a date or date-time conversion gives
    // nothing, the number itself is returned, so the value is not lost.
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
            // A time of day does not depend on the epoch, so date1904 is not passed.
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
        // Valid even without a <v>: pugixml then gives an empty text, and the missing element is
        // dealt with below.
        const char* text = v.text().get();
        // Inline strings live in <is> and have no <v>, so they must be handled before the test for
        // a missing <v>.
        if (std::strcmp(type, "inlineStr") == 0) {
            const pugi::xml_node inlineString = child(c, "is");
            return inlineString ? QVariant(stringItem(inlineString)) : QVariant();
        }
        // A cell with a style alone, or a formula saved without its result. readRow tells the two
        // apart by the <f> element.
        if (!v)
            return {};
        if (std::strcmp(type, "s") == 0) {
            const auto index = parseNumber(text);
            if (!index || *index < 0 || *index >= double(sharedStrings.size()))
                throw damaged(part);
            return sharedStrings.at(qsizetype(*index));
        }
        // Formula results that are texts, and error values such as "#N/A", which are kept as their
        // text.
        if (std::strcmp(type, "str") == 0 || std::strcmp(type, "e") == 0)
            return decodeEscapes(utf8(text));
        if (std::strcmp(type, "b") == 0)
            return std::strcmp(text, "1") == 0 || std::strcmp(text, "true") == 0;

        // A cell without a style uses style 0, and an index outside the table reads as a plain
        // number. With the styles Plain, Date, Time, s="2" gives Time.
        const char* style = attribute(c, "s");
        const int styleIndex = *style ? std::atoi(style) : 0;
        const CellFormat format = styleIndex >= 0 && size_t(styleIndex) < styles.size()
                                      ? styles[size_t(styleIndex)]
                                      : CellFormat::Plain;
        // Dates written as ISO text rather than as serials. "2024-03-05" gives a date;
        // "2024-03-05T14:30:00" gives a date-time, or the date alone when the cell's format shows
        // no time.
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

    ExcelError beyondTheSheet(const SheetEntry& entry) const
    {
        return ExcelError(QStringLiteral("Le classeur « %1 » est endommagé : la feuille « %2 » a une cellule "
                                         "au-delà de la dernière ligne (%3) ou de la dernière colonne (XFD) "
                                         "qu'une feuille peut avoir.")
                              .arg(shown(path), entry.name)
                              .arg(kMaxRows));
    }

    // Adds one row's cells to the sheet. The row index and the cell count belong to readSheet and
    // carry over from row to row.
    void readRow(const pugi::xml_node& row, const SheetEntry& entry, Sheet& sheet, int& rowIndex,
                 qint64& cellCount) const
    {
        const char* r = attribute(row, "r");
        if (*r) {
            const long number = std::strtol(r, nullptr, 10);
            if (number < 1 || number > kMaxRows)
                throw beyondTheSheet(entry);
            // The file counts rows from 1. A row without a number follows the previous one: after
            // r="5", index 4, it gets index 5.
            rowIndex = int(number - 1);
        } else if (++rowIndex >= kMaxRows) {
            throw beyondTheSheet(entry);
        }
        int column = -1;
        forEachChild(row, "c", [&](const pugi::xml_node& c) {
            const int ref = referenceColumn(attribute(c, "r"));
            // The same rule across the row: after a cell in column C, index 2, a cell without a
            // reference lands in column 3. The row within the reference is not looked at; the row
            // element decides.
            column = ref >= 0 ? ref : column + 1;
            if (column >= kMaxColumns)
                throw beyondTheSheet(entry);
            QVariant value = cellValue(c, entry.part);
            // Nothing is stored for an empty cell, but a formula without its result is noted, so
            // that formulaWithoutValueRefusal can tell it from a blank.
            if (!value.isValid()) {
                if (child(c, "f"))
                    sheet.formulasWithoutValue.append({rowIndex, column});
                return;
            }
            // The list grows when a value arrives, so skipped rows become empty entries while
            // blank rows at the end of a sheet add none.
            if (sheet.rows.size() <= rowIndex)
                sheet.rows.resize(rowIndex + 1);
            SheetRow& cells = sheet.rows[rowIndex];
            // Counting the difference means that a cell given twice, which overwrites the first
            // value, is counted once.
            const qsizetype before = cells.cellCount();
            cells.set(column, std::move(value));
            cellCount += cells.cellCount() - before;
            if (cellCount > kMaxCells)
                throw refused(QStringLiteral("sa feuille « %1 » compte plus de %2 cellules")
                                  .arg(entry.name)
                                  .arg(kMaxCells));
        });
    }

    void readMergedCell(const pugi::xml_node& m, const SheetEntry& entry, Sheet& sheet) const
    {
        const QByteArray ref = QByteArray(attribute(m, "ref"));
        const QList<QByteArray> ends = ref.split(':');
        // A range needs two corners; a single reference is taken as damage.
        if (ends.size() != 2)
            throw damaged(entry.part);
        CellRange range{referenceRow(ends[0].constData()), referenceColumn(ends[0].constData()),
                        referenceRow(ends[1].constData()), referenceColumn(ends[1].constData())};
        // The first corner has to be the top left one: "C3:A1" is rejected, not turned round.
        if (range.firstRow < 0 || range.firstColumn < 0 || range.lastRow < range.firstRow ||
            range.lastColumn < range.firstColumn || range.lastColumn >= kMaxColumns)
            throw damaged(entry.part);
        // Far more than any real sheet merges: a crafted file must not grow the list without end.
        if (sheet.merged.size() >= kMaxCells / 16)
            throw refused(QStringLiteral("sa feuille « %1 » fusionne trop de cellules").arg(entry.name));
        sheet.merged.append(range);
    }

    Sheet readSheet(const SheetEntry& entry) const
    {
        Sheet sheet;
        sheet.name = entry.name;
        // One before the first row, so that a first row without a number gets index 0.
        int rowIndex = -1;
        qint64 cellCount = 0;
        const bool found = scanPart(
            entry.part, {{{"worksheet", "sheetData", "row"}}, {{"worksheet", "mergeCells", "mergeCell"}}},
            [&](int which, const pugi::xml_node& node) {
                if (which == 0)
                    readRow(node, entry, sheet, rowIndex, cellCount);
                else
                    readMergedCell(node, entry, sheet);
            });
        if (!found)
            throw damaged(entry.part);
        return sheet;
    }
};

// Builds the sparse form of a row: invalid entries leave no cell, and the rest come out in column
// order, which the searches below rely on.
SheetRow::SheetRow(const QVariantList& cells)
{
    for (qsizetype c = 0; c < cells.size(); ++c)
        if (cells[c].isValid())
            m_cells.push_back({int(c), cells[c]});
}

// A binary search over the sorted cells; a column that holds nothing gives an invalid variant.
QVariant SheetRow::at(qsizetype column) const
{
    const auto it = std::lower_bound(m_cells.begin(), m_cells.end(), column,
                                     [](const Cell& cell, qsizetype c) { return cell.column < c; });
    return it != m_cells.end() && it->column == column ? it->value : QVariant();
}

bool SheetRow::contains(const QVariant& v) const
{
    // Empty cells are not stored, so an invalid value is looked for as a gap: the row has one when
    // it holds fewer cells than its size.
    if (!v.isValid())
        return cellCount() < size();
    for (const Cell& cell : m_cells)
        if (cell.value == v)
            return true;
    return false;
}

QVariantList SheetRow::toList() const
{
    // Starts as all invalid variants, so the gaps between stored cells keep their places in the
    // list.
    QVariantList list(size());
    for (const Cell& cell : m_cells)
        list[cell.column] = cell.value;
    return list;
}

// Keeps the cells sorted by column with one per column. An invalid value removes the cell, so no
// stored cell is ever empty.
void SheetRow::set(int column, QVariant value)
{
    // Cells come in column order in every real file: appending is the usual way.
    auto it = m_cells.empty() || m_cells.back().column < column
                  ? m_cells.end()
                  : std::lower_bound(m_cells.begin(), m_cells.end(), column,
                                     [](const Cell& cell, int c) { return cell.column < c; });
    const bool present = it != m_cells.end() && it->column == column;
    if (!value.isValid()) {
        if (present)
            m_cells.erase(it);
    } else if (present) {
        it->value = std::move(value);
    } else {
        m_cells.insert(it, Cell{column, std::move(value)});
    }
}

// Comparing columns as well as values makes gaps count: the same values in other columns are not
// equal.
bool operator==(const SheetRow& a, const SheetRow& b)
{
    if (a.m_cells.size() != b.m_cells.size())
        return false;
    for (size_t i = 0; i < a.m_cells.size(); ++i)
        if (a.m_cells[i].column != b.m_cells[i].column || a.m_cells[i].value != b.m_cells[i].value)
            return false;
    return true;
}

bool operator==(const SheetRow& a, const QVariantList& b)
{
    // The conversion drops invalid entries at the end of the list, so without the size test a row
    // holding 1 would equal the list of 1 and an empty entry.
    return a == SheetRow(b) && a.size() == b.size();
}

bool operator==(const QList<SheetRow>& a, const QList<QVariantList>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

// A position outside the rows gives the same invalid variant as an empty cell, so callers need no
// bounds check of their own.
QVariant Sheet::cell(int row, int column) const
{
    if (row < 0 || row >= rows.size() || column < 0)
        return {};
    return rows[row].at(column);
}

qint64 Sheet::cellCount() const
{
    qint64 n = 0;
    for (const SheetRow& row : rows)
        n += row.cellCount();
    return n;
}

QString cellName(int row, int column); // workbook_writer.h, whose cell formats would clash with ours

// Names the topmost formula without a result in the given rows, both ends included, and columns,
// the leftmost one on a shared row; an empty text means there is none. Pairs compare by row, then
// column: of (4, 2) and (2, 5) the second is reported.
QString Sheet::formulaWithoutValueRefusal(int firstRow, int lastRow, const QList<int>& columns) const
{
    const QPair<int, int>* first = nullptr;
    for (const QPair<int, int>& f : formulasWithoutValue)
        if (f.first >= firstRow && f.first <= lastRow && columns.contains(f.second) && (!first || *first > f))
            first = &f;
    if (!first)
        return {};
    return QStringLiteral("La cellule %1 contient une formule dont le classeur ne garde pas le résultat "
                          "(feuille « %2 ») : ouvrez-le dans Excel ou LibreOffice, enregistrez-le, puis "
                          "recommencez.")
        .arg(cellName(first->first, first->second), name);
}

WorkbookReader::WorkbookReader(const QString& path) : d(std::make_unique<Impl>())
{
    // Set before anything can fail, because the messages built by Impl quote it.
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
        // Tells a file that is no proper zip archive from one that could not be opened or read,
        // for which "not a workbook" would mislead.
        if (error == ZIP_ER_NOZIP || error == ZIP_ER_INCONS)
            throw notWorkbook;
        throw ExcelError(QStringLiteral("Impossible de lire le classeur « %1 ».").arg(shown(path)));
    }

    // The usual place serves as the fallback; the package's own relationship replaces it when
    // there is one. Types are compared by their ending, as the transitional and strict forms of
    // the format begin them differently.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    for (const auto& [id, rel] : d->relationships(QString()))
        if (rel.type.endsWith(QLatin1String("/officeDocument")))
            workbookPart = rel.target;

    d->workbookPart = workbookPart;
    pugi::xml_document doc;
    // A zip archive without a workbook part, such as a text document's, is reported as not being a
    // workbook rather than as damaged.
    if (!d->loadPart(workbookPart, doc))
        throw notWorkbook;
    const pugi::xml_node workbook = child(doc, "workbook");
    const QString epoch = utf8(attribute(child(workbook, "workbookPr"), "date1904"));
    d->date1904 =
        epoch == QLatin1String("1") || epoch.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;

    const auto rels = d->relationships(workbookPart);
    forEachChild(child(workbook, "sheets"), "sheet", [&](const pugi::xml_node& s) {
        // Finds the prefixed relationship id by its local name; "sheetId" is a different name and
        // does not match.
        const QString id = utf8(attribute(s, "id"));
        QString part;
        for (const auto& [relId, rel] : rels)
            if (relId == id)
                part = rel.target;
        d->sheets.push_back({utf8(attribute(s, "name")), part});
    });
    // Runs after the sheet list but before any sheet can be read. A workbook without these
    // relationships leaves the tables empty, and its numbers then read as plain.
    for (const auto& [id, rel] : rels) {
        if (rel.type.endsWith(QLatin1String("/sharedStrings")))
            d->readSharedStrings(rel.target);
        else if (rel.type.endsWith(QLatin1String("/styles")))
            d->readStyles(rel.target);
    }
}

// Defined here, where Impl is a complete type, as std::unique_ptr needs for deleting it.
WorkbookReader::~WorkbookReader() = default;

QStringList WorkbookReader::sheetNames() const
{
    QStringList names;
    for (const auto& s : d->sheets)
        names.append(s.name);
    return names;
}

QString WorkbookReader::workbookPart() const
{
    return d->workbookPart;
}

QString WorkbookReader::sheetPart(int index) const
{
    return index >= 0 && size_t(index) < d->sheets.size() ? d->sheets[size_t(index)].part : QString();
}

std::optional<Sheet> WorkbookReader::sheet(int index) const
{
    if (index < 0 || size_t(index) >= d->sheets.size())
        return std::nullopt;
    // Parses the sheet anew on each call, and nothing is kept: callers that need it again should
    // hold on to the result.
    return d->readSheet(d->sheets[size_t(index)]);
}

std::optional<Sheet> WorkbookReader::sheet(const QString& name) const
{
    // An exact match is sought over all sheets first, so a name that differs in case earlier in
    // the workbook cannot take its place.
    for (const auto& s : d->sheets)
        if (s.name == name)
            return d->readSheet(s);
    for (const auto& s : d->sheets)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return d->readSheet(s);
    return std::nullopt;
}

} // namespace vorta::excel
