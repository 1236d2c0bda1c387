/*
 * Turns loosely written register texts into fields: places, address lines, activities, a status
 * warning and amounts. Place texts pass through cleanPlace and are then cut at a separator; only
 * splitCommuneWilaya falls back on a list of known names. Comparisons use the folded form, while
 * the results keep a readable spelling.
 */
#include "masterdata/cnrc_text.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>

namespace vorta::masterdata {

using registry::cnrcMemberText;
using registry::firstNonEmpty;
using registry::foldCnrcText;
using registry::jsonChildObject;

QString trimSeparators(const QString& text)
{
    static const QString separators = QStringLiteral(" ,-/:;");
    QString t = text.trimmed();
    // Mixed runs go one character at a time: "- Alger /" loses "/" and the space, then "-" and the
    // space, leaving "Alger". A text of separators alone ends empty.
    while (!t.isEmpty() && separators.contains(t.back()))
        t.chop(1);
    while (!t.isEmpty() && separators.contains(t.front()))
        t.remove(0, 1);
    return t.trimmed();
}

namespace {

QString cleanPlace(const QString& text)
{
    QString t = text.trimmed();
    // Brackets become spaces first, which gives "(wilaya de Blida)" the leading space the next
    // replacements look for.
    t.replace(QLatin1Char('('), QLatin1Char(' ')).replace(QLatin1Char(')'), QLatin1Char(' '));
    t.replace(QStringLiteral(" wilaya de "), QStringLiteral(" "), Qt::CaseInsensitive);
    t.replace(QStringLiteral(" wilaya d'"), QStringLiteral(" "), Qt::CaseInsensitive);
    return t.trimmed();
}

std::optional<std::pair<QString, QString>> splitAtSeparator(const QString& t)
{
    // The slash has priority so that a hyphenated name stays whole: "Bordj-Menaiel/Boumerdes" is
    // cut at "/", not at "-".
    qsizetype at = t.indexOf(QLatin1Char('/'));
    if (at < 0)
        at = t.indexOf(QLatin1Char('-'));
    if (at < 0)
        return std::nullopt;
    return std::pair{trimSeparators(t.left(at)), trimSeparators(t.mid(at + 1))};
}

} // namespace

std::pair<QString, QString> splitCommuneWilaya(const QString& text, const QStringList& wilayas)
{
    const QString t = cleanPlace(text);
    if (const auto split = splitAtSeparator(t))
        return *split;
    const QString folded = foldCnrcText(t);
    QString best, bestFolded;
    for (const QString& w : wilayas) {
        const QString f = foldCnrcText(w);
        // The longest match wins, so a short name that is merely the ending of a longer one does
        // not displace it.
        if (!f.isEmpty() && folded.endsWith(f) && f.size() > bestFolded.size()) {
            best = w;
            bestFolded = f;
        }
    }
    // With no known wilaya at the end, both halves come back empty, the commune included.
    if (best.isEmpty())
        return {};
    // Folding may change the length, so a position in the folded text cannot be used on the
    // original. Each tail is folded until one equals the wilaya, and the commune is what stands
    // before it.
    for (qsizetype i = 0; i < t.size(); ++i)
        if (foldCnrcText(t.mid(i)) == bestFolded)
            return {trimSeparators(t.left(i)), best};
    return {QString(), best};
}

std::pair<QString, QString> splitCompanyPlace(const QString& text)
{
    const QString t = cleanPlace(text);
    if (const auto split = splitAtSeparator(t))
        return *split;
    return {trimSeparators(t), QString()};
}

std::pair<QString, QString> cutAtWord(const QString& text, int limit)
{
    const QString t = text.trimmed();
    if (t.size() <= limit)
        return {t, QString()};
    // The search starts at index limit itself, since a space there still leaves a full piece: with
    // limit 10, "abcdefghij klm" gives "abcdefghij" and "klm". In "abc defghijklm" the only space,
    // at 3, is below half, so the cut falls at 10, inside the word.
    qsizetype cut = t.lastIndexOf(QLatin1Char(' '), limit);
    if (cut < 1 || cut < limit / 2)
        cut = limit;
    return {t.left(cut).trimmed(), t.mid(cut).trimmed()};
}

QStringList splitAddressLines(const QString& address)
{
    const auto [first, rest] = cutAtWord(address, 128);
    const auto [second, rest2] = cutAtWord(rest, 128);
    // The list has three entries even for a short address, the unused ones being empty; text
    // beyond the third piece is dropped.
    return {first, second, cutAtWord(rest2, 128).first.left(128)};
}

QString cnrcActivityText(const QJsonObject& root)
{
    const QJsonArray activities =
        jsonChildObject(root, QStringLiteral("normalized")).value(QStringLiteral("activities")).toArray();
    QString text;
    for (const QJsonValue& v : activities) {
        const QJsonObject a = v.toObject();
        const QString label = firstNonEmpty(
            {cnrcMemberText(a, QStringLiteral("label")), cnrcMemberText(a, QStringLiteral("code"))});
        // The test is on substrings, so order matters: "Vente" is skipped after "Vente en gros",
        // but in the reverse order both are kept.
        if (label.isEmpty() || (!text.isEmpty() && foldCnrcText(text).contains(foldCnrcText(label))))
            continue;
        text += (text.isEmpty() ? QString() : QStringLiteral(" / ")) + label;
    }
    return text;
}

QString cnrcStatusAlert(const QJsonObject& root)
{
    const QJsonObject n = jsonChildObject(root, QStringLiteral("normalized"));
    const QJsonObject entity = jsonChildObject(n, QStringLiteral("entity"));
    const QJsonObject registration = jsonChildObject(n, QStringLiteral("registration"));
    const QJsonObject search = jsonChildObject(root, QStringLiteral("search_result"));
    // The first non-empty status is used, the search result's "etat" serving only when neither
    // normalized object has one.
    const QString status = firstNonEmpty({cnrcMemberText(entity, QStringLiteral("status")),
                                          cnrcMemberText(registration, QStringLiteral("status")),
                                          cnrcMemberText(search, QStringLiteral("etat"))});
    if (!registry::registerStatusAlarming(status))
        return {};
    QString line = QStringLiteral("ALERTE CNRC: statut registre = ") + status;
    if (registry::registerStatusRadiated(status)) {
        const QString radiation =
            firstNonEmpty({cnrcMemberText(registration, QStringLiteral("radiation_date")),
                           cnrcMemberText(search, QStringLiteral("date_radiation"))});
        line += radiation.isEmpty() ? QStringLiteral(" - date radiation non trouvee")
                                    : QStringLiteral(" - date radiation = ") + radiation;
    }
    return line;
}

std::optional<double> readCnrcAmount(const QString& text)
{
    QString t;
    // Spaces and currency letters drop out here: "10 000,00 DA" becomes "10000,00".
    for (QChar c : text.trimmed())
        if (c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('-') || c == QLatin1Char('.'))
            t += c;
    const qsizetype comma = t.lastIndexOf(QLatin1Char(',')), dot = t.lastIndexOf(QLatin1Char('.'));
    qsizetype decimals = -1;
    // With both marks present the later one is the decimal mark, so "1.234,50" reads 1234.50. A
    // single kind of mark counts as decimal only with at most two characters after its last
    // occurrence: "1500,5" is 1500.5, but "1,500" is 1500.
    if (comma >= 0 && dot >= 0)
        decimals = std::max(comma, dot);
    else if (comma >= 0 && t.size() - comma - 1 <= 2)
        decimals = comma;
    else if (dot >= 0 && t.size() - dot - 1 <= 2)
        decimals = dot;
    QString number;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (i == decimals)
            number += QLatin1Char('.');
        else if (t[i].isDigit() || t[i] == QLatin1Char('-'))
            number += t[i];
    }
    bool ok = false;
    const double v = number.toDouble(&ok);
    // An empty text or a misplaced minus, as in "12-5", fails the conversion and gives no amount
    // rather than zero.
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace vorta::masterdata
