/*
 * Reads pieces of HTML pages by text search, without building a document tree, and encodes name
 * and value pairs for requests. htmlDecode is shared by the text converters, jsUnescape and the
 * attribute and hidden field readers, which all apply it after cutting or stripping, so that
 * decoded characters are never mistaken for markup. Decoding leaves what it cannot read as it
 * stands, whereas the form lookups throw RegistryError when something is absent.
 */
#include "registry/html_text.h"

#include "registry/rc_number.h"

#include <QRegularExpression>
#include <QUrl>
#include <libxml/HTMLparser.h>

namespace vorta::registry {

namespace {

const QRegularExpression::PatternOptions kCiDot =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

QString codePointText(uint code)
{
    // Zero, surrogate halves and values past the Unicode range give an empty text, which
    // htmlDecode takes as not decoded. Codes above 0xFFFF become two QChars.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {};
    char32_t c = char32_t(code);
    return QString::fromUcs4(&c, 1);
}

} // namespace

QString htmlDecode(const QString& text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('&')) {
            out += c;
            continue;
        }
        // A reference is at most a few dozen characters; a lone "&" is kept as it stands.
        const qsizetype semi = text.indexOf(QLatin1Char(';'), i + 1);
        if (semi < 0 || semi - i > 40) {
            out += c;
            continue;
        }
        // The name excludes both the ampersand and the semicolon: "&#x41;" gives "#x41", whose
        // digits 41 are 65 in decimal, the letter A.
        const QString name = text.mid(i + 1, semi - i - 1);
        QString decoded;
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            uint code = 0;
            if (name.size() > 2 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'))) {
                const QString hex = name.mid(2);
                // Digits are checked first because toUInt would also accept surrounding white
                // space. A number too large for uint leaves ok false, and the reference stays as
                // written.
                if (std::all_of(hex.begin(), hex.end(), isHexDigit))
                    code = hex.toUInt(&ok, 16);
            } else if (name.size() > 1) {
                const QString dec = name.mid(1);
                if (std::all_of(dec.begin(), dec.end(), [](QChar d) { return d.isDigit(); }))
                    code = dec.toUInt(&ok, 10);
            }
            if (ok)
                decoded = codePointText(code);
        } else if (!name.isEmpty()) {
            const QByteArray utf8 = name.toUtf8();
            if (const htmlEntityDesc* e =
                    htmlEntityLookup(reinterpret_cast<const xmlChar*>(utf8.constData())))
                decoded = codePointText(e->value);
            else if (name == QLatin1String("apos"))
                decoded = QStringLiteral("'");
        }
        // Only the ampersand is copied, and scanning resumes right after it, so a reference
        // further on is still found: "&foo&amp;" becomes "&foo&".
        if (decoded.isEmpty()) {
            out += c;
            continue;
        }
        out += decoded;
        // Jumping to the semicolon means that decoded text is not decoded again: "&amp;lt;" gives
        // "&lt;", not "<".
        i = semi;
    }
    return out;
}

QString collapseWhitespace(const QString& text)
{
    // Without the Unicode option \s matches ASCII white space only, so a no-break space inside the
    // text survives, while trimmed removes one at either end.
    static const QRegularExpression runs(QStringLiteral("\\s+"));
    QString s = text;
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    s.replace(runs, QStringLiteral(" "));
    return s.trimmed();
}

QString htmlToText(const QString& html)
{
    static const QRegularExpression breaks(QStringLiteral("<br\\s*/?>|</p\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
    // Tags go before decoding, so "&lt;b&gt;" survives as the visible text "<b>". Each tag leaves
    // a space, which keeps neighbouring cells apart: "<td>A</td><td>B</td>" gives "A B". The final
    // collapse makes the result a single line.
    QString s = html;
    s.replace(breaks, QStringLiteral("\n"));
    s.replace(tags, QStringLiteral(" "));
    return collapseWhitespace(htmlDecode(s));
}

QString htmlToPlainText(const QString& html)
{
    static const QRegularExpression scripts(QStringLiteral("<script[\\s\\S]*?</script>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression styles(QStringLiteral("<style[\\s\\S]*?</style>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
    QString s = html;
    // Script and style blocks are removed whole before the tags; afterwards their contents could
    // no longer be told from page text. The lazy match ends at the first closing tag, so text
    // between two blocks is kept.
    s.replace(scripts, QStringLiteral(" "));
    s.replace(styles, QStringLiteral(" "));
    s.replace(tags, QStringLiteral(" "));
    s = htmlDecode(s);
    // Trims the characters up to U+0020 at both ends, as the collapse below trims white space.
    return collapseWhitespace(s);
}

QString htmlEscape(const QString& text)
{
    QString s = text;
    // The ampersand must come first, or the one in a fresh "&lt;" would itself be escaped to
    // "&amp;lt;". Single quotes are left alone, so an attribute holding the result needs double
    // quotes.
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    s.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return s;
}

// Handles two-digit \x escapes and escaped quotes, slashes and backslashes; others, such as \n,
// keep their backslash. HTML references are decoded last, so "\x26amp;" becomes "&amp;" and then
// "&".
QString jsUnescape(const QString& text)
{
    QString out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\') && i + 1 < n) {
            const QChar next = text[i + 1];
            if ((next == QLatin1Char('x') || next == QLatin1Char('X')) && i + 3 < n &&
                isHexDigit(text[i + 2]) && isHexDigit(text[i + 3])) {
                out += QChar(text.mid(i + 2, 2).toUShort(nullptr, 16));
                i += 3;
                continue;
            }
            if (next == QLatin1Char('"') || next == QLatin1Char('\'') || next == QLatin1Char('/') ||
                next == QLatin1Char('\\')) {
                out += next;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return htmlDecode(out);
}

// Names are compared with case, and the list keeps insertion order. Replacing a value keeps its
// position, an empty value removes the entry, and setting it again later puts it at the end.
void NameValueList::set(const QString& name, const QString& value)
{
    auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.first == name; });
    if (value.isEmpty()) {
        if (it != m_entries.end())
            m_entries.erase(it);
        return;
    }
    if (it != m_entries.end())
        it->second = value;
    else
        m_entries.emplace_back(name, value);
}

QByteArray encodeFormBody(const NameValueList& fields)
{
    QByteArray body;
    for (const auto& [name, value] : fields.entries()) {
        if (!body.isEmpty())
            body += '&';
        // Encoding both sides leaves "&" and "=" as separators only: the name "a b" with the value
        // "x&y" gives "a%20b=x%26y". A space becomes %20, not a plus sign.
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

QString appendQueryParams(const QString& url, const NameValueList& params)
{
    QString out = url;
    // An address that already has a query is continued: "p?a=1" with b=2 gives "p?a=1&b=2". An
    // empty list returns it unchanged.
    bool first = !url.contains(QLatin1Char('?'));
    for (const auto& [name, value] : params.entries()) {
        out += first ? QLatin1Char('?') : QLatin1Char('&');
        first = false;
        out += QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
    }
    return out;
}

QString findFormTag(const QString& html, const QString& formId)
{
    const QString lower = html.toLower();
    const QString id = formId.toLower();
    qsizetype pos = lower.indexOf(QStringLiteral("id=\"") + id + QLatin1Char('"'));
    if (pos < 0)
        pos = lower.indexOf(QStringLiteral("id='") + id + QLatin1Char('\''));
    if (pos < 0)
        throw RegistryError(QStringLiteral("Impossible de trouver le formulaire %1.").arg(formId));
    // From the id the search goes back to the nearest "<form" and forward to the next ">", giving
    // the opening tag alone, which tagAttribute can then read. The cut is made from html, so
    // values keep their letter case.
    const qsizetype start = lower.lastIndexOf(QLatin1String("<form"), pos);
    if (start < 0)
        throw RegistryError(QStringLiteral("Debut du tag form introuvable pour %1.").arg(formId));
    const qsizetype end = lower.indexOf(QLatin1Char('>'), pos);
    if (end < 0)
        throw RegistryError(QStringLiteral("Fin du tag form introuvable pour %1.").arg(formId));
    return html.mid(start, end - start + 1);
}

QString tagAttribute(const QString& tag, const QString& name)
{
    const QString lower = tag.toLower();
    const QString needle = name.toLower() + QLatin1Char('=');
    qsizetype pos = lower.indexOf(needle);
    if (pos < 0)
        throw RegistryError(
            QStringLiteral("Impossible de trouver l'attribut %1 dans le formulaire.").arg(name));
    pos += needle.size();
    // Blanks between the equals sign and the value are allowed, but an unquoted value is refused.
    while (pos < tag.size() && tag[pos].unicode() <= 32)
        ++pos;
    if (pos >= tag.size() || (tag[pos] != QLatin1Char('"') && tag[pos] != QLatin1Char('\'')))
        throw RegistryError(QStringLiteral("Attribut %1 mal forme dans le formulaire.").arg(name));
    const QChar quote = tag[pos];
    // The value ends at the same kind of quote that opened it, so the other kind may appear
    // inside.
    const qsizetype end = tag.indexOf(quote, pos + 1);
    if (end < 0)
        throw RegistryError(QStringLiteral("Fin de l'attribut %1 introuvable dans le formulaire.").arg(name));
    return htmlDecode(tag.mid(pos + 1, end - pos - 1));
}

QString hiddenFieldValue(const QString& html, const QString& name)
{
    // The name must be double-quoted and stand before the value in the same tag. Escaping it keeps
    // characters such as a dot or a dollar sign literal. An empty value is returned as such; only
    // a field that does not match throws.
    const QRegularExpression re(
        QStringLiteral("name=\"%1\"[^>]+value=\"([^\"]*)\"").arg(QRegularExpression::escape(name)), kCiDot);
    const QRegularExpressionMatch m = re.match(html);
    if (!m.hasMatch())
        throw RegistryError(QStringLiteral("Champ cache introuvable: %1").arg(name));
    return htmlDecode(m.captured(1));
}

} // namespace vorta::registry
