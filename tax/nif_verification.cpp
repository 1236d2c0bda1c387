/*
 * Looks up every row's NIF on the lookup page and collects the rows for which no name comes back.
 * verifyNifs pads the stored NIF and hands it to queryDgiNifName, which posts it and lets
 * extractDgiName read the page; an empty name is what makes a NIF unrecognised. The run ends early
 * when the progress callback returns false or a request throws registry::HttpError, and the errors
 * gathered so far are returned.
 */
#include "tax/nif_verification.h"

#include <QRegularExpression>

namespace vorta::tax {

QString paddedNif(const QString& stored)
{
    QString nif = stored;
    while (nif.size() < 20)
        nif += QLatin1Char('0');
    return nif;
}

QString stripHtmlTags(const QString& text)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString s = text;
    // A tag becomes a blank, not nothing, so "A<br>B" gives "A B" and the two words stay apart.
    s.replace(tags, QStringLiteral(" "));
    s.replace(blanks, QStringLiteral(" "));
    return s.trimmed();
}

QString extractDgiName(const QString& html, const QString& nif)
{
    // Escaped so that a "." or "+" typed in a stored NIF is matched literally and is not read as
    // pattern syntax.
    const QString escaped = QRegularExpression::escape(nif);
    const QRegularExpression cell(escaped + QStringLiteral("\\s*</td>\\s*<td[^>]*>\\s*(.*?)\\s*</td>"),
                                  QRegularExpression::CaseInsensitiveOption |
                                      QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = cell.match(html);
    // A matching cell settles the answer even when it holds tags only: the name is then empty and
    // the plain text is not tried.
    if (m.hasMatch())
        return stripHtmlTags(m.captured(1));
    const QRegularExpression plain(
        escaped + QStringLiteral("\\s+([A-ZÀ-ÿ0-9\\-\\.\\']+(?:\\s+[A-ZÀ-ÿ0-9\\-\\.\\']+)*)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch p = plain.match(stripHtmlTags(html));
    return p.hasMatch() ? p.captured(1).trimmed() : QString();
}

DgiNifAnswer queryDgiNifName(const QString& nif, const registry::NifServiceOptions& options)
{
    const registry::HttpResponse reply = registry::postNifForm(nif, options);
    DgiNifAnswer a;
    a.rawReply = reply.text();
    if (reply.status != 200)
        return a;
    a.name = extractDgiName(a.rawReply, nif);
    a.found = !a.name.isEmpty();
    return a;
}

NifVerification verifyNifs(const std::vector<Etat104Row>& rows, const registry::NifServiceOptions& options,
                           const std::function<bool(int done, int total)>& progress)
{
    NifVerification v;
    const int total = int(rows.size());
    for (const Etat104Row& r : rows) {
        if (progress && !progress(v.checked, total)) {
            v.stopped = true;
            return v;
        }
        try {
            if (!queryDgiNifName(paddedNif(r.nif), options).found)
                v.errors.push_back({r.denomination.left(20), r.nif.left(20)});
        } catch (const registry::HttpError& e) {
            v.failure = QStringLiteral("Pas de connexion internet...!\n%1").arg(QString::fromUtf8(e.what()));
            return v;
        }
        // Reached only after an answered lookup, so a request that throws is not counted.
        ++v.checked;
    }
    if (progress)
        progress(v.checked, total);
    return v;
}

} // namespace vorta::tax
