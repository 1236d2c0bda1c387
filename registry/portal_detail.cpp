// The detail page of a register entry and the secondary establishments of a number, as the result
// page's scripts open them.
#include "registry/html_text.h"
#include "registry/portal_client.h"
#include "registry/portal_pages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace vorta::registry {

namespace {

// Prefix for the names of the query parameters. Detail requests use this fixed text, while the
// request for the secondary establishments takes the prefix out of the link and falls back on this
// one.
const QString kNs = QStringLiteral(
    "_dz_cnrc_sidjilcom_recherchedetaillee_portlet_RechercheDetailleePortlet_INSTANCE_yxIgukiX3JGK_");

// The preparation and the enriched and historical page requests share these two parameters, so
// they name the same entry.
NameValueList detailParams(const QString& key)
{
    NameValueList p;
    p.set(kNs + QStringLiteral("id_commercant"), key);
    p.set(kNs + QStringLiteral("nat_hist"), QStringLiteral("0"));
    return p;
}

// Swaps the JSP name inside the percent-encoded path, hence the "%2F". "%2FdetailsPP.jsp" becomes
// "%2FdetailAncienPP.jsp". When the name is absent the URL comes back unchanged, which
// loadCnrcDetail() takes to mean that there is no historical page.
QString historicalUrl(const QString& pageUrl, bool legalPerson)
{
    QString u = pageUrl;
    if (legalPerson)
        u.replace(QStringLiteral("%2FdetailPM.jsp"), QStringLiteral("%2FdetailAncienPM.jsp"),
                  Qt::CaseInsensitive);
    else
        u.replace(QStringLiteral("%2FdetailsPP.jsp"), QStringLiteral("%2FdetailAncienPP.jsp"),
                  Qt::CaseInsensitive);
    return u;
}

// Empty only when both the parser for the kind of person and the fallback find nothing;
// loadCnrcDetail() then tries the historical page.
QString summarize(const QString& detail, bool legalPerson, const std::function<void(const QString&)>& log)
{
    QString s = legalPerson ? summarizePmDetail(detail) : summarizePpDetail(detail);
    if (s.isEmpty()) {
        log(QStringLiteral("Le parseur detail moderne est vide. Utilisation du rendu de secours."));
        s = summarizeFallbackDetail(detail);
    }
    return s;
}

// Keeps ASCII letters, upper-cased, and digits, so that numbers compare whatever their
// punctuation: "12 b-03" gives "12B03".
QString compact(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            out += c;
    }
    return out;
}

// Missing, null, array and object members give an empty text, so callers need no type check of
// their own. With 17 significant digits a whole number of up to 16 digits prints in full, without
// an exponent.
QString memberText(const QJsonObject& o, const QString& name)
{
    const QJsonValue v = o.value(name);
    QString s;
    if (v.isString())
        s = v.toString();
    else if (v.isDouble())
        s = QString::number(v.toDouble(), 'g', 17);
    else if (v.isBool())
        s = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    s.replace(QChar(0x00A0), QLatin1Char(' '));
    return s.trimmed();
}

} // namespace

// `receivedFormat` must hold a %1 for the number of characters. The preparation request does not
// come through here, because its answer is a status and not a page to keep.
QString PortalClient::detailGet(const QString& url, const char* step, const char* receivedFormat,
                                const char* debugName)
{
    log(QString::fromLatin1(step));
    const HttpResponse r = m_http->get(url);
    logStatus(r);
    const QString detail = r.text();
    log(QString::fromLatin1(receivedFormat).arg(detail.size()));
    saveDebugFile(QString::fromLatin1(debugName), detail);
    return detail;
}

// Works in two steps in the same session: the preparation request names the entry, then the page
// is opened without any key, so the order cannot be swapped. If the page shows nothing, the same
// address is tried with the key, then the historical page. Returns the summary, or an empty text
// when the detail cannot be opened.
QString PortalClient::loadCnrcDetail(const QString& page, const QString& givenKey)
{
    // Cleared first, so that an early return does not leave the page of an earlier entry behind.
    m_lastDetailHtml.clear();
    QString key = givenKey.trimmed();
    if (key.isEmpty()) {
        // detailKeys() sorts its keys, so the one taken below is the lowest in that order and not
        // necessarily the first row of the page.
        const QStringList keys = detailKeys(page);
        if (keys.isEmpty())
            return {};
        if (keys.size() > 1)
            log(QStringLiteral("Plusieurs details detectes (%1). Le premier sera charge.").arg(keys.size()));
        key = keys.first();
    }
    const QString prepareUrl = detailPrepareUrl(page);
    const QString pageUrl = detailPageUrl(page);
    // The kind of person is read from the script function the page mentions; it selects both the
    // parser and the historical page.
    const bool legalPerson = page.toLower().contains(QLatin1String("get_detailpm"));
    if (prepareUrl.isEmpty() || pageUrl.isEmpty()) {
        log(QStringLiteral("Impossible de reconstruire les URLs du detail."));
        return {};
    }
    log(QStringLiteral("URL preparation detail: ") + prepareUrl);
    log(QStringLiteral("URL page detail: ") + pageUrl);
    log(QStringLiteral("Preparation du detail ") + key);
    log(QStringLiteral("GET detail (preparation)"));
    const HttpResponse prepared = m_http->get(appendQueryParams(prepareUrl, detailParams(key)));
    logStatus(prepared);
    // The portal answers a lone "0" when it will not open the entry; asking for the page after
    // that would serve no purpose.
    if (collapseWhitespace(prepared.text()) == QLatin1String("0")) {
        log(QStringLiteral("Le portail a refuse l'ouverture du detail."));
        return {};
    }
    QString detail = detailGet(pageUrl, "GET detail (page)", "Detail HTML recu (%1 caracteres).",
                               "last-detail-initial.html");
    if (!detailHasContent(detail)) {
        log(QStringLiteral("La page detail semble vide. Nouvelle tentative avec URL enrichie."));
        detail = detailGet(appendQueryParams(pageUrl, detailParams(key)), "GET detail (page enrichie)",
                           "Detail HTML enrichi recu (%1 caracteres).", "last-detail-enriched.html");
    }
    // An unchanged URL means the page name was not recognised, and asking for it again as
    // "historical" would only repeat the request.
    const QString historical = historicalUrl(pageUrl, legalPerson);
    const bool hasHistorical = historical.compare(pageUrl, Qt::CaseInsensitive) != 0;
    if (!detailHasContent(detail) && hasHistorical) {
        log(QStringLiteral("La page moderne reste vide. Tentative sur le detail historique."));
        detail = detailGet(appendQueryParams(historical, detailParams(key)), "GET detail (historique)",
                           "Detail historique recu (%1 caracteres).", "last-detail-historique.html");
    }
    auto logger = [this](const QString& t) { log(t); };
    QString summary = summarize(detail, legalPerson, logger);
    // A page may hold one of the markers detailHasContent() looks for and still give the parsers
    // no usable pair or row, so an empty summary has its own retry.
    if (summary.isEmpty() && hasHistorical) {
        log(QStringLiteral("Aucun resume detail exploitable. Nouvelle tentative sur le detail historique."));
        detail = detailGet(
            appendQueryParams(historical, detailParams(key)), "GET detail (historique secours)",
            "Detail historique secours recu (%1 caracteres).", "last-detail-historique-secours.html");
        summary = summarize(detail, legalPerson, logger);
    }
    // The page kept is the last one fetched, the same one the summary was made from.
    m_lastDetailHtml = detail;
    saveDebugFile(QStringLiteral("last-detail-final.html"), detail);
    saveDebugFile(QStringLiteral("last-detail-summary.txt"), summary);
    return summary;
}

namespace {

// The link the result page's script opens to list the secondary establishments (`needle` in it).
QString ioRequestLink(const QString& page, const char* needle)
{
    static const QRegularExpression re(QStringLiteral("A\\.io\\.request\\(\"([^\"]+)\""),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
    // Each link is unescaped before the test, so script escapes cannot hide `needle`, and the
    // first one that contains it is returned ready for a request.
    for (auto it = re.globalMatch(page); it.hasNext();) {
        const QString link = jsUnescape(it.next().captured(1));
        if (link.toLower().contains(QString::fromLatin1(needle).toLower()))
            return link;
    }
    return {};
}

// The secondary establishment asked for, "base-ss", as the rows of the portal's list name it.
struct SecondaryAsked
{
    // Members are initialised in the order declared here: `full` needs `base` and `ss`, and
    // `compactFull` needs `full`, so keep this order.
    QString base, ss, full, compactBase, compactFull;

    // For "12B34" and "3", `ss` is "03", `full` is "12B34-03" and `compactFull` is "12B3403".
    SecondaryAsked(const QString& b, const QString& y)
        : base(b), ss(y.trimmed().rightJustified(2, QLatin1Char('0'))), full(b + QLatin1Char('-') + ss),
          compactBase(compact(b)), compactFull(compact(full))
    {
    }

    // Accepts the number as written, the same number with other punctuation, or a longer one that
    // begins with it: with "12B34-03" asked for, "12B340316" matches too.
    bool matchesNumber(const QString& text) const
    {
        const QString c = compact(text);
        return text.trimmed().compare(full, Qt::CaseInsensitive) == 0 || (!c.isEmpty() && c == compactFull) ||
               c.startsWith(compactBase + ss, Qt::CaseInsensitive);
    }
    bool anyMemberMatches(const QJsonObject& o) const
    {
        for (auto it = o.begin(); it != o.end(); ++it)
            if (matchesNumber(memberText(o, it.key())))
                return true;
        return false;
    }
    // Two digits of the row's wilaya number after the base, from `from`.
    QString afterBase(const QJsonObject& o, int from) const
    {
        // At least four characters must follow the base, two for the establishment and two after
        // them. With base "12B34", the value "12B340316" gives "03" from 0 and "16" from 2.
        const QString c = compact(memberText(o, QStringLiteral("nrcEtsWil")));
        if (c.startsWith(compactBase, Qt::CaseInsensitive) && c.size() >= compactBase.size() + 4)
            return c.mid(compactBase.size() + from, 2);
        return {};
    }
    // The digits after the last hyphen of "nrcEts" come first; the compact wilaya number is used
    // only when that ending is missing.
    QString secondaryNumber(const QJsonObject& o) const
    {
        static const QRegularExpression tail(QStringLiteral("-\\s*(\\d{2})\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = tail.match(memberText(o, QStringLiteral("nrcEts")));
        if (m.hasMatch())
            return m.captured(1);
        return afterBase(o, 0);
    }
    // Tries the known member names in order of preference, then any member holding the base and
    // establishment number plus enough characters. That last case returns the compact form,
    // without the portal's punctuation.
    QString detailKey(const QJsonObject& o) const
    {
        for (const char* name : {"nrcEtsWil", "id_commercant", "idCommercant", "id"}) {
            const QString v = memberText(o, QLatin1String(name));
            if (!v.isEmpty())
                return v;
        }
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString c = compact(memberText(o, it.key()));
            if (c.size() >= compactBase.size() + 4 && c.contains(compactBase + ss, Qt::CaseInsensitive))
                return c;
        }
        return {};
    }
};

// The rows of the list that name the establishment asked for: how many, the last, and the one whose
// number is the very one asked (when there is).
struct SecondaryRows
{
    int count = 0;
    QJsonObject last;
    std::optional<QJsonObject> exact;
};

SecondaryRows matchingRows(const QJsonArray& list, const SecondaryAsked& asked)
{
    SecondaryRows rows;
    for (const QJsonValue& v : list) {
        if (!v.isObject())
            continue;
        const QJsonObject o = v.toObject();
        // Only "nrcEts" can make a row exact; the looser tests below merely count it. The
        // two-digit number alone is enough there, because the list was requested for this base.
        const bool exactMatch = asked.matchesNumber(memberText(o, QStringLiteral("nrcEts")));
        const bool matches = exactMatch || asked.matchesNumber(memberText(o, QStringLiteral("nrcEtsWil"))) ||
                             asked.anyMemberMatches(o) ||
                             asked.secondaryNumber(o).compare(asked.ss, Qt::CaseInsensitive) == 0;
        if (!matches)
            continue;
        ++rows.count;
        rows.last = o;
        if (exactMatch)
            rows.exact = o;
    }
    return rows;
}

} // namespace

// Finds the list's link in the page's scripts, requests the list for `base` and picks one row.
// When the link, a JSON array or a single clear row is lacking, the returned fields stay empty and
// the address fields of `result` are left untouched.
PortalClient::Secondary PortalClient::fetchSecondaryEstablishments(const QString& page, const QString& base,
                                                                   const QString& x, const QString& y,
                                                                   PortalSearchResult& result)
{
    Secondary out;
    const SecondaryAsked asked(base, y);
    QString x2 = x.trimmed().rightJustified(2, QLatin1Char('0'));
    if (x2.size() != 2)
        x2.clear();

    // The two script names do not contain one another, so each needs its own search.
    QString link = ioRequestLink(page, "get_secondairesByNrc");
    if (link.isEmpty())
        link = ioRequestLink(page, "get_secondairesPmByNrc");
    if (link.isEmpty()) {
        log(QStringLiteral("Lien des etablissements secondaires introuvable dans la page CNRC."));
        return out;
    }
    // The parameter must carry the same prefix as the link's own "cmd": a link with
    // "_a_cmd=get_secondairesByNrc" gets "_a_nrc".
    static const QRegularExpression prefixRe(
        QStringLiteral("([_A-Za-z0-9]+_)cmd=get_secondaires(?:Pm)?ByNrc"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch pm = prefixRe.match(link);
    NameValueList q;
    q.set((pm.hasMatch() ? pm.captured(1) : kNs) + QStringLiteral("nrc"), base);
    const QString answer = sessionGet(appendQueryParams(link, q));
    saveDebugFile(QStringLiteral("last-secondaires.json"), answer);
    const QJsonDocument doc = QJsonDocument::fromJson(answer.toUtf8());
    // Text that is not JSON parses to a null document, so an HTML page sent instead of the list
    // also ends here.
    if (!doc.isArray()) {
        log(QStringLiteral("Reponse secondaires CNRC inexploitable."));
        return out;
    }
    const QJsonArray list = doc.array();
    log(QStringLiteral("Etablissements secondaires recus: %1.").arg(list.size()));

    const SecondaryRows rows = matchingRows(list, asked);
    // Values read from the row win over those typed, which only fill the gaps.
    auto select = [&](const QJsonObject& o, const char* reason) {
        out.y = asked.secondaryNumber(o);
        if (out.y.isEmpty())
            out.y = asked.ss;
        out.x = asked.afterBase(o, 2);
        if (out.x.isEmpty())
            out.x = x2;
        result.secondaryAddress = memberText(o, QStringLiteral("adrFR"));
        const QString wilaya = memberText(o, QStringLiteral("libWilfr"));
        // The list names the wilaya only; it stands for the commune as well.
        result.secondaryCommuneWilaya = wilaya.isEmpty() ? QString() : wilaya + QLatin1Char('/') + wilaya;
        out.detailKey = asked.detailKey(o);
        log(QStringLiteral("Etablissement secondaire selectionne (%1): %2/%3-%4.")
                .arg(QLatin1String(reason), base, out.x, out.y));
    };
    // An exact row wins even if looser ones matched as well. Without one, a single match is
    // accepted, but several are only logged: picking one could attach another establishment's
    // address to the record.
    if (rows.exact)
        select(*rows.exact, "numero secondaire exact");
    else if (rows.count == 1)
        select(rows.last, "numero secondaire unique");
    else if (rows.count > 1)
        log(QStringLiteral("Secondaire ambigu pour %1: %2 correspond a %3 lignes.")
                .arg(base, asked.ss)
                .arg(rows.count));
    return out;
}

} // namespace vorta::registry
