/*
 * Finds a taxpayer's name by NIF: lookupDgiNif reduces the input to its digits, posts them through
 * a session made for that one call and reads the name out of the returned table. Each step writes
 * into the NifLookup, so what was learned before a failure stays available.
 */
#include "registry/nif_lookup.h"

#include "registry/html_text.h"
#include "registry/http_session.h"

#include <QRegularExpression>
#include <QUrl>

namespace vorta::registry {

bool extractNifDigits(const QString& text, QString& digits)
{
    digits.clear();
    // Other characters are skipped, so "0999-12 34" gives 09991234. Beyond 20 digits the answer is
    // false, but the digits stay in `digits`.
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return !digits.isEmpty() && digits.size() <= 20;
}

QString extractNameAfterNif(const QString& html, const QString& nif)
{
    if (html.trimmed().isEmpty() || nif.trimmed().isEmpty())
        return {};
    // The NIF must fill its cell apart from white space, so 123 does not match a cell holding
    // 1234. The lazy capture ends at the first closing tag, and the dot matches line breaks
    // because a cell may span lines.
    const QRegularExpression re(QStringLiteral("<td[^>]*>\\s*") + QRegularExpression::escape(nif) +
                                    QStringLiteral("\\s*</td>\\s*<td[^>]*>(.*?)</td>"),
                                QRegularExpression::CaseInsensitiveOption |
                                    QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(html);
    return m.hasMatch() ? htmlToPlainText(m.captured(1)) : QString();
}

HttpResponse postNifForm(const QString& nif, const NifServiceOptions& options)
{
    HttpSession http;
    http.setTimeouts(options.connectTimeoutMs, options.responseTimeoutMs);
    http.setCaFile(options.caFile);
    http.setHeader("User-Agent", "Mozilla/5.0");
    QString address = options.address.trimmed();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return http.post(address + QStringLiteral("/nif.asp"), "nif=" + QUrl::toPercentEncoding(nif),
                     "application/x-www-form-urlencoded");
}

NifLookup lookupDgiNif(const QString& input, const NifServiceOptions& options)
{
    NifLookup r;
    if (!extractNifDigits(input, r.normalizedNif)) {
        r.message = QStringLiteral("NIF invalide: saisir uniquement des chiffres, maximum 20.");
        return r;
    }
    try {
        const HttpResponse reply = postNifForm(r.normalizedNif, options);
        r.rawReply = reply.text();
        if (reply.status != 200) {
            r.message = QStringLiteral("Erreur DGI HTTP %1.").arg(reply.status);
            return r;
        }
        r.name = extractNameAfterNif(r.rawReply, r.normalizedNif);
        r.found = !r.name.isEmpty();
        if (!r.found)
            r.message = QStringLiteral("NIF introuvable ou reponse DGI non reconnue.");
    } catch (const std::exception& e) {
        r.message = QStringLiteral("Erreur verification NIF DGI: ") + QString::fromStdString(e.what());
    }
    return r;
}

} // namespace vorta::registry
