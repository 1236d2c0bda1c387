#pragma once
// Text routines over the portal's and the tax-id page's HTML: character references, tags to plain
// text, forms and their fields, URL-encoded bodies and queries. The pages are read as text with
// regular expressions on purpose: only a few markers, ids and field names of them are relied on.
#include <QString>
#include <utility>
#include <vector>

namespace vorta::registry {

// HTML character references (the named ones of HTML and the numeric ones) replaced by their
// characters; an unknown or malformed reference is left as it stands.
QString htmlDecode(const QString& text);
// CR, LF and tab as spaces, every run of white space as one space, trimmed.
QString collapseWhitespace(const QString& text);
// One line of plain text: <br> and </p> as breaks, other tags as spaces, references decoded,
// white space collapsed.
QString htmlToText(const QString& html);
// The tax-id page's reading: scripts and styles dropped first, then tags, references, white space.
QString htmlToPlainText(const QString& html);
// "&", "<", ">" and the double quote escaped.
QString htmlEscape(const QString& text);
// JavaScript string escapes \xHH, \", \', \/ and \\ read, then references decoded.
QString jsUnescape(const QString& text);

// The fields of a form or a query in their order. A field set to an empty value is not sent at all.
class NameValueList
{
public:
    void set(const QString& name, const QString& value);
    const std::vector<std::pair<QString, QString>>& entries() const { return m_entries; }

private:
    std::vector<std::pair<QString, QString>> m_entries;
};

// name=value pairs URL-encoded (UTF-8) and joined by "&".
QByteArray encodeFormBody(const NameValueList& fields);
// The URL followed by the pairs, "?" first when the URL has none yet, "&" otherwise.
QString appendQueryParams(const QString& url, const NameValueList& params);

// The opening tag of the form with that id; throws RegistryError naming the id when absent.
QString findFormTag(const QString& html, const QString& formId);
// An attribute's value, decoded; throws RegistryError when absent or malformed.
QString tagAttribute(const QString& tag, const QString& name);
// The value of the hidden input of that name; throws RegistryError "Champ cache introuvable: ...".
QString hiddenFieldValue(const QString& html, const QString& name);

} // namespace vorta::registry
