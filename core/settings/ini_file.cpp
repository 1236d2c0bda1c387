/*
 * Holds an ini file as a list of lines, each with its text and, for headers and keys, the parsed
 * name and value. The constructor reads and parses the file once, and lookups then scan that list.
 * Writes and deletions change the list in memory only; nothing reaches the disk until save() joins
 * the texts again. Line ending, byte order mark and final newline are noted at load so that save()
 * can restore them.
 */
#include "core/settings/ini_file.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <limits>
#include <optional>

namespace vorta {

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Windows drops one pair of matching quotes around a value ("C:\Program Files" style paths).
QString unquoted(const QString& raw)
{
    const QString v = raw.trimmed();
    // A lone quote is first and last character at once; the size test keeps it as text.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

// The sign is taken off before the base prefix, so "-$10" gives -16, while "$-10" fails the digit
// check.
std::optional<qint64> parseInteger(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (t.front() == u'-' || t.front() == u'+') {
        negative = t.front() == u'-';
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(u'$')) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    if (t.isEmpty())
        return std::nullopt;
    // Qt's conversions accept a sign and outer blanks themselves. Without this loop "--5" would
    // lose one sign above, convert to -5 and come out as 5.
    for (QChar c : t) {
        const char16_t u = c.unicode();
        const bool digit = u >= u'0' && u <= u'9';
        const bool hexLetter = (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!(digit || (base == 16 && hexLetter)))
            return std::nullopt;
    }
    bool ok = false;
    if (base == 16) {
        // Delphi reads up to 32 bits of hex into an Integer, so $FFFFFFFF is -1.
        if (t.size() > 8)
            return std::nullopt;
        const quint32 bits = t.toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        // The same 32 bits read as signed: $FFFFFF stays 16777215, $80000000 becomes -2147483648.
        const qint64 v = qint32(bits);
        return negative ? -v : v;
    }
    const qint64 v = t.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    // The sign is applied in 64 bits before the range test, so "-2147483648" passes although
    // 2147483648 alone does not.
    const qint64 signedValue = negative ? -v : v;
    if (signedValue < std::numeric_limits<qint32>::min() || signedValue > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return signedValue;
}

} // namespace

IniFile::IniFile(const QString& path) : m_path(path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_existed = true;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_bom = true;
        bytes.remove(0, 3);
    }
    // Stateless, so that a sequence cut off at the end of the file counts as an error instead of
    // waiting for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString content = utf8.decode(bytes);
    // Files written on Windows are often in the ANSI code page; Latin-1 keeps their accented letters
    // instead of turning them into replacement characters. They are saved back in UTF-8.
    if (utf8.hasError())
        content = QString::fromLatin1(bytes);
    m_crlf = content.contains(QLatin1String("\r\n"));
    // An empty file counts as ending in a newline, so lines added to it are saved with one.
    m_finalNewline = content.isEmpty() || content.endsWith(u'\n');
    parse(content);
}

void IniFile::parse(const QString& content)
{
    QStringList lines = content.split(u'\n');
    // The split leaves an empty piece after a final newline: "a\n" gives "a" and "". Only that
    // piece goes; real blank lines stay.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QString& text : lines) {
        if (text.endsWith(u'\r'))
            text.chop(1);
        Line line;
        line.text = text;
        const QString t = text.trimmed();
        if (t.startsWith(u'[')) {
            const qsizetype close = t.indexOf(u']');
            // A "[" without "]" leaves the line as Other. It is not tried as a key either, even
            // when it holds "=".
            if (close > 0) {
                line.kind = Line::Section;
                line.name = t.mid(1, close - 1).trimmed();
            }
        } else if (!t.startsWith(u';')) {
            // The first "=" splits the line, so "path=a=b" has the value "a=b". A line with
            // nothing before "=" keeps its text but is no key.
            const qsizetype eq = text.indexOf(u'=');
            if (eq > 0 && !text.left(eq).trimmed().isEmpty()) {
                line.kind = Line::Key;
                line.name = text.left(eq).trimmed();
                line.value = text.mid(eq + 1);
            }
        }
        m_lines.push_back(std::move(line));
    }
}

int IniFile::findSection(const QString& section) const
{
    for (int i = 0; i < int(m_lines.size()); ++i)
        if (m_lines[i].kind == Line::Section && sameName(m_lines[i].name, section.trimmed()))
            return i;
    return -1;
}

int IniFile::sectionEnd(int sectionLine) const
{
    int i = sectionLine + 1;
    while (i < int(m_lines.size()) && m_lines[i].kind != Line::Section)
        ++i;
    return i;
}

// Searches only the first section of that name, so a key under a repeated header counts as absent.
// The index holds only until a line is inserted or erased.
int IniFile::findKey(const QString& section, const QString& key) const
{
    const int s = findSection(section);
    if (s < 0)
        return -1;
    const int end = sectionEnd(s);
    for (int i = s + 1; i < end; ++i)
        if (m_lines[i].kind == Line::Key && sameName(m_lines[i].name, key.trimmed()))
            return i;
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int i = findKey(section, key);
    return i < 0 ? defaultValue : unquoted(m_lines[i].value);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const int i = findKey(section, key);
    if (i < 0)
        return defaultValue;
    const auto v = parseInteger(unquoted(m_lines[i].value));
    return v ? int(*v) : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    const int i = findKey(section, key);
    if (i < 0)
        return defaultValue;
    const auto v = parseInteger(unquoted(m_lines[i].value));
    return v ? *v != 0 : defaultValue;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    return findKey(section, key) >= 0;
}

// The value is stored without added quotes. A caller who needs its outer blanks kept must pass it
// quoted, as reading trims it and takes one pair off.
void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    QString clean = value;
    // The pair goes first, so that it leaves one space and not two.
    clean.replace(QLatin1String("\r\n"), QLatin1String(" "));
    clean.replace(u'\r', u' ');
    clean.replace(u'\n', u' ');

    const int existing = findKey(section, key);
    if (existing >= 0) {
        Line& line = m_lines[existing];
        line.value = clean;
        // Rebuilt from the trimmed name, so blanks around the old name go: " SERVEUR = old"
        // becomes "SERVEUR=new".
        line.text = line.name + u'=' + clean;
        return;
    }
    Line keyLine;
    keyLine.kind = Line::Key;
    keyLine.name = key.trimmed();
    keyLine.value = clean;
    keyLine.text = keyLine.name + u'=' + clean;

    const int s = findSection(section);
    if (s < 0) {
        // One blank line sets the new section apart, unless the file is empty or already ends with
        // one.
        if (!m_lines.empty() && !m_lines.back().text.trimmed().isEmpty())
            m_lines.push_back(Line{});
        Line header;
        header.kind = Line::Section;
        header.name = section.trimmed();
        header.text = u'[' + header.name + u']';
        m_lines.push_back(header);
        m_lines.push_back(keyLine);
        return;
    }
    // After the section's last key, so that blank lines and comments heading the next section stay
    // with it.
    int at = s + 1;
    const int end = sectionEnd(s);
    // In a section without keys the position stays just below the header.
    for (int i = s + 1; i < end; ++i)
        if (m_lines[i].kind == Line::Key)
            at = i + 1;
    m_lines.insert(m_lines.begin() + at, keyLine);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    const int i = findKey(section, key);
    if (i >= 0)
        m_lines.erase(m_lines.begin() + i);
}

QStringList IniFile::sections() const
{
    QStringList result;
    QSet<QString> seen;
    for (const Line& line : m_lines)
        if (line.kind == Line::Section && !seen.contains(line.name.toCaseFolded())) {
            // The folded name goes into the set and the name as spelt into the result, so "Grid"
            // and "GRID" count as one.
            seen.insert(line.name.toCaseFolded());
            result << line.name;
        }
    return result;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList result;
    const int s = findSection(section);
    if (s < 0)
        return result;
    QSet<QString> seen;
    const int end = sectionEnd(s);
    for (int i = s + 1; i < end; ++i)
        if (m_lines[i].kind == Line::Key && !seen.contains(m_lines[i].name.toCaseFolded())) {
            seen.insert(m_lines[i].name.toCaseFolded());
            result << m_lines[i].name;
        }
    return result;
}

bool IniFile::save()
{
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString content;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        content += m_lines[i].text;
        // The last line gets its line end only when the loaded text had one.
        if (i + 1 < m_lines.size() || m_finalNewline)
            content += eol;
    }
    QByteArray bytes = content.toUtf8();
    if (m_bom)
        bytes.prepend("\xEF\xBB\xBF");

    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves the old content whole.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        m_error =
            QStringLiteral("Impossible d'écrire le fichier « %1 » : %2").arg(m_path, file.errorString());
        return false;
    }
    m_error.clear();
    // After a successful save fileExisted() is true even if nothing was there at load.
    m_existed = true;
    return true;
}

} // namespace vorta
