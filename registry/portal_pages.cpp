/*
 * Reads the portal's HTML with regular expressions and turns it into plain text, or takes from its
 * scripts the keys and URLs that open a detail. For a result page, each table is rendered and
 * scored, and the best one becomes the body of the search summary. For a detail page, identity,
 * activities, partners and changes are read separately, each by a list of readers tried from the
 * most precise to the loosest. An empty string means "nothing found" throughout, and the fallbacks
 * depend on it, so a reader must not return a bare title. Nothing is kept between calls except the
 * compiled patterns.
 */
#include "registry/portal_pages.h"

#include "registry/html_text.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <functional>

namespace vorta::registry {

namespace {

// Tags may come in either case and cells may span lines, so "." must match line breaks too; the
// patterns rely on lazy quantifiers to stop at the nearest closing tag.
const QRegularExpression::PatternOptions kCiDot =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

QRegularExpression ciDot(const char* pattern)
{
    return QRegularExpression(QString::fromUtf8(pattern), kCiDot);
}

QString joinTrimmed(const QStringList& lines)
{
    return lines.join(kCrLf).trimmed();
}

struct TableRow
{
    // Kept beside the plain text because the detail key sits in the markup, which the conversion
    // to text drops.
    QString innerHtml;
    QStringList cells; // plain text of each cell
};

struct Table
{
    QStringList headers;
    QList<TableRow> rows;
};

// The header names and the rows holding values; header-only, template and empty rows are left out.
Table readTable(const QString& tableHtml)
{
    // The \b keeps "<th" from matching "<thead".
    static const QRegularExpression th = ciDot(R"(<th\b[^>]*>(.*?)</th>)");
    static const QRegularExpression tr = ciDot(R"(<tr\b[^>]*>(.*?)</tr>)");
    static const QRegularExpression td = ciDot(R"(<td\b[^>]*>(.*?)</td>)");
    Table t;
    for (auto it = th.globalMatch(tableHtml); it.hasNext();) {
        const QString h = normalizeCnrcLabel(htmlToText(it.next().captured(1)));
        if (!h.isEmpty())
            t.headers << h;
    }
    for (auto it = tr.globalMatch(tableHtml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString inner = m.captured(1);
        // The template mark is looked for in the whole match, since it can sit on the <tr> tag
        // itself, which the captured inner part leaves out.
        if (inner.toLower().contains(QLatin1String("<th")) ||
            m.captured(0).toLower().contains(QLatin1String("lfr-template")))
            continue;
        TableRow row;
        row.innerHtml = inner;
        // Empty cells stay in the row, so that a cell's index still lines up with its header; only
        // a row whose cells are all empty is dropped.
        bool any = false;
        for (auto c = td.globalMatch(inner); c.hasNext();) {
            row.cells << htmlToText(c.next().captured(1));
            any = any || !row.cells.last().isEmpty();
        }
        if (any)
            t.rows << row;
    }
    return t;
}

// A cell beyond the known headers still gets a name, counted from 1: index 2 gives "Colonne 3".
QString headerAt(const QStringList& headers, int k)
{
    return k < headers.size() ? headers[k] : QStringLiteral("Colonne %1").arg(k + 1);
}

// Cuts the page at its headings and reads the labels between them as name and value in turn.
// `ticket` tells which heading style is being read: it normalises the title and turns off the
// filter for the repeated date.
QString sectionsText(const QString& html, const QRegularExpression& heading, bool ticket)
{
    static const QRegularExpression label = ciDot(R"(<label[^>]*>(.*?)</label>)");
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    static const QRegularExpression date(QStringLiteral(R"(^\d{2}/\d{2}/\d{4}$)"));
    // The headings are collected first because a section ends where the next one starts, and the
    // last runs to the end of the text.
    QList<QRegularExpressionMatch> headings;
    for (auto it = heading.globalMatch(html); it.hasNext();)
        headings << it.next();
    QStringList lines;
    for (int i = 0; i < headings.size(); ++i) {
        QString title = htmlToText(headings[i].captured(1));
        if (ticket)
            title = normalizeCnrcLabel(title);
        const qsizetype from = headings[i].capturedEnd(0);
        const qsizetype to = i + 1 < headings.size() ? headings[i + 1].capturedStart(0) : html.size();
        const QString body = html.mid(from, to - from);
        if (body.isEmpty())
            continue;
        QStringList labels;
        for (auto it = label.globalMatch(body); it.hasNext();)
            labels << it.next().captured(1);
        QStringList pairs;
        // A last label without a partner is ignored: five labels give two pairs.
        for (int k = 0; k + 1 < labels.size(); k += 2) {
            const QString name = normalizeCnrcLabel(htmlToText(labels[k]));
            const QString value = htmlToText(labels[k + 1]);
            // Names without an ASCII letter and empty values are left out, but the loop still
            // moves on by two, so the following pairs stay aligned.
            if (!name.contains(letter) || value.isEmpty())
                continue;
            // The registration section repeats the date under a "Nom" label; it is no name.
            if (!ticket &&
                title.compare(QLatin1String("Informations Inscription"), Qt::CaseInsensitive) == 0 &&
                name.compare(QLatin1String("Nom"), Qt::CaseInsensitive) == 0 && date.match(value).hasMatch())
                continue;
            pairs << name + QStringLiteral(" : ") + value;
        }
        // A section without pairs leaves no trace, not even its title; otherwise the result would
        // not be empty and the next reader would not be tried.
        if (pairs.isEmpty())
            continue;
        lines << title << pairs << QString();
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return joinTrimmed(lines);
}

// Readers run in the order given and stop at the first text found, so later and looser ones cost
// nothing when an earlier one succeeds.
QString firstOf(std::initializer_list<std::function<QString()>> readers)
{
    for (const auto& r : readers) {
        const QString s = r();
        if (!s.isEmpty())
            return s;
    }
    return {};
}

// Without a "tab_0" the whole page stands in for it. The last reader goes back to the whole page
// for when the tab exists but holds no readable section.
QString identityOf(const QString& detail)
{
    QString tab0 = extractTab(detail, QStringLiteral("tab_0"), QStringLiteral("tab_1"));
    if (tab0.isEmpty())
        tab0 = detail;
    return firstOf({[&] { return parseTicketSections(tab0); }, [&] { return parseSpanSections(tab0); },
                    [&] { return parseTicketSections(detail); }});
}

// The heading alone does not count as a summary: with every part empty the result is empty, which
// is what makes the callers try another parser or page.
QString summary(const QStringList& parts)
{
    QStringList lines{QStringLiteral("Detail Sidjilcom")};
    bool any = false;
    for (const QString& p : parts)
        if (!p.isEmpty()) {
            lines << QString() << p;
            any = true;
        }
    return any ? joinTrimmed(lines) : QString();
}

QString activitiesOf(const QString& d)
{
    return firstOf({[&] {
                        return tableToText(QStringLiteral("Activite exercee"), QStringLiteral("Activite"),
                                           extractTab(d, QStringLiteral("tab_1"), QStringLiteral("tab_2")));
                    },
                    [&] {
                        // The keyword stops before the last letter so that it matches with or
                        // without the accent.
                        return findTableToText(QStringLiteral("Activite exercee"), QStringLiteral("Activite"),
                                               d, QStringLiteral("code activit"));
                    }});
}

// `fromTab` differs with the kind of person: "tab_2" for summarizePpDetail(), "tab_4" for
// summarizePmDetail(). The tab is read to the end of the body, and a search of the whole page by
// keyword follows.
QString changesOf(const QString& d, const char* fromTab)
{
    return firstOf({[&] {
                        return tableToText(QStringLiteral("Modifications"), QStringLiteral("Modification"),
                                           extractTab(d, QString::fromLatin1(fromTab), QString()));
                    },
                    [&] {
                        return findTableToText(QStringLiteral("Modifications"),
                                               QStringLiteral("Modification"), d,
                                               QStringLiteral("motif de modification"));
                    }});
}

} // namespace

// Brings the portal's variant spellings to a single form and drops the closing colon, so "Prénom
// :" gives "Prenom". Names and headers pass through here before they are compared or printed.
QString normalizeCnrcLabel(const QString& label)
{
    QString s = collapseWhitespace(label);
    s.replace(QString::fromUtf8("Prènom"), QStringLiteral("Prenom"))
        .replace(QString::fromUtf8("Prénom"), QStringLiteral("Prenom"));
    s.replace(QString::fromUtf8("mére"), QStringLiteral("mere"))
        .replace(QString::fromUtf8("mère"), QStringLiteral("mere"));
    // The lookahead leaves words already written in full alone; without it "Date de Naissance"
    // would become "Date de naissanceance".
    static const QRegularExpression birthDate(QStringLiteral("Date de Naiss(?!\\p{L})"));
    static const QRegularExpression birthPlace(QStringLiteral("Lieu Naiss(?!\\p{L})"));
    s.replace(birthDate, QStringLiteral("Date de naissance"));
    s.replace(birthPlace, QStringLiteral("Lieu de naissance"));
    s.replace(QStringLiteral("rech.rc.date_deb_exploitation"), QStringLiteral("Date debut exploitation"));
    s.replace(QStringLiteral("Nature Location"), QStringLiteral("Nature location"));
    s.replace(QString::fromUtf8("Information Société"), QStringLiteral("Information Societe"));
    s.replace(QString::fromUtf8("Informations Société"), QStringLiteral("Informations Societe"));
    // Spaces and colons are removed in any mix, so "Nom : :" ends as "Nom".
    while (!s.isEmpty() && (s.endsWith(QLatin1Char(' ')) || s.endsWith(QLatin1Char(':'))))
        s.chop(1);
    return s;
}

// Writes one numbered block per row, with the detail key on its last line. Cells that only hold
// the link to the detail are left out.
QString resultTableToText(const QString& tableHtml)
{
    const Table t = readTable(tableHtml);
    QStringList lines;
    int counter = 0;
    for (const TableRow& row : t.rows) {
        const QString key = firstDetailKey(row.innerHtml);
        if (++counter > 1)
            lines << QString();
        lines << QStringLiteral("Resultat %1").arg(counter);
        for (int k = 0; k < row.cells.size(); ++k) {
            if (row.cells[k].isEmpty())
                continue;
            const QString header = headerAt(t.headers, k);
            // In a row with a key the last cell is taken to be the link, whatever its header says;
            // the header test below covers rows where no key was read.
            if (!key.isEmpty() && k == row.cells.size() - 1)
                continue;
            if (header.compare(QLatin1String("Detail"), Qt::CaseInsensitive) == 0 ||
                header.compare(QString::fromUtf8("Détail"), Qt::CaseInsensitive) == 0 ||
                header.compare(QLatin1String("Details"), Qt::CaseInsensitive) == 0)
                continue;
            lines << header + QStringLiteral(" : ") + row.cells[k];
        }
        if (!key.isEmpty())
            lines << QStringLiteral("Cle detail : ") + key;
    }
    return joinTrimmed(lines);
}

// Points for what a result table usually holds. A table with "get_details", "raison sociale" and
// "etat" scores 200 + 100 + 25 = 325.
int scoreResultTable(const QString& tableHtml)
{
    const QString lower = tableHtml.toLower();
    int score = 0;
    if (lower.contains(QLatin1String("get_details")))
        score += 200;
    if (lower.contains(QLatin1String("get_detailpm")))
        score += 200;
    // Script names are sought in the raw markup, but the wording is sought after decoding, since
    // entities could otherwise split a phrase.
    const QString text = htmlDecode(tableHtml).toLower();
    if (text.contains(QLatin1String("numero d'inscription")))
        score += 100;
    if (text.contains(QLatin1String("raison sociale")))
        score += 100;
    if (text.contains(QLatin1String("commune/wilaya")))
        score += 50;
    if (text.contains(QLatin1String("etat")))
        score += 25;
    return score;
}

QString bestResultTable(const QString& pageHtml)
{
    static const QRegularExpression table = ciDot(R"(<table\b[^>]*>.*?</table>)");
    QString best;
    // Starting below zero lets a table with text but no points be chosen when there is nothing
    // better. The comparison is strict, so the earlier table wins a tie.
    int bestScore = -1;
    for (auto it = table.globalMatch(pageHtml); it.hasNext();) {
        const QString html = it.next().captured(0);
        const QString text = resultTableToText(html);
        if (text.isEmpty())
            continue;
        const int score = scoreResultTable(html);
        if (score > bestScore) {
            best = text;
            bestScore = score;
        }
    }
    return best;
}

// Quotes around the key are optional here, unlike in detailKeys(): both get_details('12') and
// get_detailpm(12) give "12".
QString firstDetailKey(const QString& rowHtml)
{
    static const QRegularExpression re = ciDot(R"(get_detail(?:s|pm)\s*\(\s*['"]?([^'")\s]+))");
    const QRegularExpressionMatch m = re.match(rowHtml);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// Returns the portal's own message when it stands in a simple element, otherwise a fixed sentence.
// Empty means that no such message was seen, not that there are results.
QString detectNoResult(const QString& pageHtml)
{
    const QString lower = pageHtml.toLower();
    if (!lower.contains(QLatin1String("aucun r")) && !lower.contains(QLatin1String("pas de resultat")) &&
        !lower.contains(QLatin1String("pas de r")))
        return {};
    // The message must lie in one element without inner tags, because the text parts exclude "<".
    static const QRegularExpression element =
        ciDot(R"(<(?:div|span|p)[^>]*>([^<]*(?:Aucun|Pas de resultat|Pas de r)[^<]*)</(?:div|span|p)>)");
    const QRegularExpressionMatch m = element.match(pageHtml);
    if (m.hasMatch())
        return htmlToText(m.captured(1));
    return lower.contains(QLatin1String("aucun"))
               ? QStringLiteral("Aucun resultat trouve pour ce RC.")
               : QStringLiteral("Pas de resultat exploitable detecte pour ce RC.");
}

// The "no result" message is sought only when no table gives text. An empty return means that the
// page showed neither.
QString buildSearchSummary(const QString& targetLabel, const QString& number, const QString& pageHtml)
{
    QString body = bestResultTable(pageHtml);
    if (body.isEmpty())
        body = detectNoResult(pageHtml);
    if (body.isEmpty())
        return {};
    return QStringLiteral("Recherche Sidjilcom") + kCrLf + QStringLiteral("Type : ") + targetLabel + kCrLf +
           QStringLiteral("RC : ") + number + kCrLf + kCrLf + body;
}

// Only calls with a single-quoted key count, so the definition of the function, whose parameter
// has no quotes, is not taken for one. Duplicates are dropped and the order no longer depends on
// the page.
QStringList detailKeys(const QString& pageHtml)
{
    static const QRegularExpression re = ciDot(R"(get_detail(?:s|pm)\s*\(\s*'([^']+)'\s*\))");
    QStringList keys;
    for (auto it = re.globalMatch(pageHtml); it.hasNext();) {
        const QString k = it.next().captured(1).trimmed();
        if (!k.isEmpty() && !keys.contains(k))
            keys << k;
    }
    std::sort(keys.begin(), keys.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return keys;
}

// Starts from the definition of the function and not from a call, then takes the first
// double-quoted request address after it. Empty when either is missing, and loadCnrcDetail() then
// gives up.
QString detailPrepareUrl(const QString& pageHtml)
{
    static const QRegularExpression re =
        ciDot(R"re(function\s+get_detail(?:s|pm)\s*\([^)]*\).*?A\.io\.request\("([^"]+)")re");
    const QRegularExpressionMatch m = re.match(pageHtml);
    return m.hasMatch() ? jsUnescape(m.captured(1)) : QString();
}

// Anchored on the same function as detailPrepareUrl(), but takes the address it opens in a window.
QString detailPageUrl(const QString& pageHtml)
{
    static const QRegularExpression re =
        ciDot(R"re(function\s+get_detail(?:s|pm)\s*\([^)]*\).*?window\.open\("([^"]+)")re");
    const QRegularExpressionMatch m = re.match(pageHtml);
    return m.hasMatch() ? jsUnescape(m.captured(1)) : QString();
}

// One marker is enough. The text is lower-cased but keeps its accents, so a new marker must be in
// lower case and stop before any letter that may carry one, as "code activit" does.
bool detailHasContent(const QString& html)
{
    const QString text = htmlDecode(html).toLower();
    for (const char* marker :
         {"informations inscription", "information societe", "informations commer", "date d'immatriculation",
          "numero d'inscription", "date modification", "appartenance du local", "appartenance du fonds",
          "code activit", "motif de modification"})
        if (text.contains(QLatin1String(marker)))
            return true;
    return false;
}

// The piece starts inside the tab's opening tag, at its id, and stops at the id of the next tab.
// The closing quote is part of the search, so "tab_1" does not match "tab_10". A missing start
// gives an empty text; a missing end takes the rest of the page.
QString extractTab(const QString& html, const QString& startId, const QString& endId)
{
    const QString lower = html.toLower();
    const qsizetype start = lower.indexOf(QStringLiteral("id=\"") + startId.toLower() + QLatin1Char('"'));
    if (start < 0)
        return {};
    const QString endText = endId.isEmpty() ? QStringLiteral("</body>")
                                            : QStringLiteral("id=\"") + endId.toLower() + QLatin1Char('"');
    qsizetype end = lower.indexOf(endText, start + 1);
    if (end < 0)
        end = html.size();
    return html.mid(start, end - start);
}

// A heading here is a span with its title and a colon, directly followed by another span.
QString parseSpanSections(const QString& html)
{
    static const QRegularExpression heading = ciDot(R"(<span>\s*([^<:]+?)\s*:\s*<span>)");
    return sectionsText(html, heading, false);
}

// The optional colon stays outside the captured title, and the div is recognised by "tecket"
// anywhere in its opening tag.
QString parseTicketSections(const QString& html)
{
    static const QRegularExpression heading =
        ciDot(R"(<div[^>]*tecket[^>]*>\s*<span>\s*(.*?)\s*(?::)?\s*</span>)");
    return sectionsText(html, heading, true);
}

// Reads only the first table of `html`, so callers narrow the text to a tab or a single table
// first.
QString tableToText(const QString& title, const QString& blockLabel, const QString& html)
{
    static const QRegularExpression table = ciDot(R"(<table\b[^>]*>(.*?)</table>)");
    const QRegularExpressionMatch m = table.match(html);
    if (!m.hasMatch())
        return {};
    const Table t = readTable(m.captured(1));
    QStringList lines;
    int counter = 0;
    for (const TableRow& row : t.rows) {
        if (++counter > 1)
            lines << QString();
        lines << QStringLiteral("%1 %2").arg(blockLabel).arg(counter);
        for (int k = 0; k < row.cells.size(); ++k)
            if (!row.cells[k].isEmpty())
                lines << headerAt(t.headers, k) + QStringLiteral(" : ") + row.cells[k];
    }
    // A table without values gives nothing rather than its title, so that firstOf() goes on to the
    // next reader.
    if (counter == 0)
        return {};
    return title + kCrLf + joinTrimmed(lines);
}

// Finds a table by its wording when the tabs are missing or laid out otherwise. A table that has
// the keyword but no values does not end the search.
QString findTableToText(const QString& title, const QString& blockLabel, const QString& html,
                        const QString& keyword)
{
    static const QRegularExpression table = ciDot(R"(<table\b[^>]*>.*?</table>)");
    const QString needle = keyword.toLower();
    for (auto it = table.globalMatch(html); it.hasNext();) {
        const QString t = it.next().captured(0);
        if (!htmlDecode(t).toLower().contains(needle))
            continue;
        const QString text = tableToText(title, blockLabel, t);
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// Expects the activities in "tab_1" and the changes from "tab_2" onwards. The span sections of the
// same tabs are the last resort when no table can be read.
QString summarizePpDetail(const QString& d)
{
    const QString tab1 = extractTab(d, QStringLiteral("tab_1"), QStringLiteral("tab_2"));
    const QString tab2 = extractTab(d, QStringLiteral("tab_2"), QString());
    const QString activities =
        firstOf({[&] { return activitiesOf(d); }, [&] { return parseSpanSections(tab1); }});
    const QString changes =
        firstOf({[&] { return changesOf(d, "tab_2"); }, [&] { return parseSpanSections(tab2); }});
    return summary({identityOf(d), activities, changes});
}

QString summarizePmDetail(const QString& d)
{
    // The partners are expected between "tab_2" and "tab_4". The keyword searches go from the
    // narrower "nom/prenom" to the looser "qualit", which could match other tables and so comes
    // last.
    const QString partners =
        firstOf({[&] {
                     return tableToText(QStringLiteral("Associes physiques"), QStringLiteral("Associe"),
                                        extractTab(d, QStringLiteral("tab_2"), QStringLiteral("tab_4")));
                 },
                 [&] {
                     return findTableToText(QStringLiteral("Associes physiques"), QStringLiteral("Associe"),
                                            d, QStringLiteral("nom/prenom"));
                 },
                 [&] {
                     return findTableToText(QStringLiteral("Associes physiques"), QStringLiteral("Associe"),
                                            d, QStringLiteral("qualit"));
                 }});
    return summary({identityOf(d), activitiesOf(d), partners, changesOf(d, "tab_4")});
}

// Works without knowing the kind of person: the first table from "tab_2" to the end of the body is
// shown under a neutral title, and only if it has no values is a table of changes sought in the
// whole page.
QString summarizeFallbackDetail(const QString& d)
{
    const QString more = firstOf(
        {[&] {
             return tableToText(QStringLiteral("Informations complementaires"), QStringLiteral("Ligne"),
                                extractTab(d, QStringLiteral("tab_2"), QString()));
         },
         [&] {
             return findTableToText(QStringLiteral("Modifications"), QStringLiteral("Modification"), d,
                                    QStringLiteral("motif de modification"));
         }});
    return summary({identityOf(d), activitiesOf(d), more});
}

} // namespace vorta::registry
