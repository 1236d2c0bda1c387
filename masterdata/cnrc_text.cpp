#include "masterdata/cnrc_text.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>

namespace vorta::masterdata {

QJsonObject cnrcChildObject(const QJsonObject& o, const QString& key)
{
    const QJsonValue v = o.value(key);
    return v.isObject() ? v.toObject() : QJsonObject();
}

QString cnrcText(const QJsonObject& o, const QString& key)
{
    const QJsonValue v = o.value(key);
    QString t;
    if (v.isString())
        t = v.toString().trimmed();
    else if (v.isDouble())
        t = QString::number(v.toDouble(), 'g', 17);
    else if (v.isBool())
        t = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (t.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0 || t == QLatin1String("-"))
        return {};
    return t;
}

QString firstNonEmpty(const QStringList& texts)
{
    for (const QString& t : texts)
        if (!t.trimmed().isEmpty())
            return t.trimmed();
    return {};
}

std::optional<QDate> parseCnrcDate(const QString& input)
{
    QString t = input.trimmed();
    const qsizetype space = t.indexOf(QLatin1Char(' '));
    if (space >= 0)
        t = t.left(space);
    t.replace(QLatin1Char('-'), QLatin1Char('/')).replace(QLatin1Char('.'), QLatin1Char('/'));
    for (const char* format : {"dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    const QStringList parts = t.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    auto n = [](const QString& s) {
        bool ok = false;
        const int v = s.toInt(&ok);
        return ok ? v : 0;
    };
    const QDate d = parts[0].size() == 4 ? QDate(n(parts[0]), n(parts[1]), n(parts[2]))
                                         : QDate(n(parts[2]), n(parts[1]), n(parts[0]));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

QString foldCnrcText(const QString& text)
{
    static const std::pair<const char*, char> accents[] = {
        {"ÀÁÂÄàáâä", 'A'}, {"Çç", 'C'}, {"ÈÉÊËèéêë", 'E'}, {"ÎÏîï", 'I'}, {"ÔÖôö", 'O'}, {"ÙÛÜùûü", 'U'}};
    QString t = text.trimmed().toUpper();
    for (const auto& [letters, plain] : accents)
        for (QChar c : QString::fromUtf8(letters))
            t.replace(c, QLatin1Char(plain));
    QString out;
    for (QChar c : t)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            out += c;
    return out;
}

QString wilayaNameFromCode(const QString& code)
{
    static const char* names[] = {
        "ADRAR", "CHLEF", "LAGHOUAT", "OUM EL BOUAGHI", "BATNA", "BEJAIA", "BISKRA", "BECHAR", "BLIDA", "BOUIRA",
        "TAMANRASSET", "TEBESSA", "TLEMCEN", "TIARET", "TIZI OUZOU", "ALGER", "DJELFA", "JIJEL", "SETIF", "SAIDA",
        "SKIKDA", "SIDI BEL ABBES", "ANNABA", "GUELMA", "CONSTANTINE", "MEDEA", "MOSTAGANEM", "MSILA", "MASCARA",
        "OUARGLA", "ORAN", "EL BAYADH", "ILLIZI", "BORDJ BOU ARRERIDJ", "BOUMERDES", "EL TARF", "TINDOUF",
        "TISSEMSILT", "EL OUED", "KHENCHELA", "SOUK AHRAS", "TIPAZA", "MILA", "AIN DEFLA", "NAAMA", "AIN TEMOUCHENT",
        "GHARDAIA", "RELIZANE", "TIMIMOUN", "BORDJ BADJI MOKHTAR", "OULED DJELLAL", "BENI ABBES", "IN SALAH",
        "IN GUEZZAM", "TOUGGOURT", "DJANET", "EL M GHAIER", "EL MENIAA", "AFLOU", "BARIKA", "KSAR CHELLALA",
        "MESSAAD", "AIN OUSSARA", "BOU SAADA", "EL ABIODH SIDI CHEIKH", "EL KANTARA", "BIR EL ATER",
        "KSAR EL BOUKHARI", "EL ARICHA"};
    bool ok = false;
    const int n = code.trimmed().toInt(&ok);
    return ok && n >= 1 && n <= 69 ? QString::fromLatin1(names[n - 1]) : QString();
}

namespace {

QString compactRc(const QString& rc)
{
    QString out;
    for (QChar c : rc.toUpper())
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            out += c;
    return out;
}

bool registerLetter(const QString& compact)
{
    return compact.size() >= 3 && QStringLiteral("ABD").contains(compact[2]);
}

} // namespace

QString wilayaCodeFromRc(const QString& rc)
{
    const QString t = rc.trimmed();
    const qsizetype slash = t.indexOf(QLatin1Char('/'));
    if (slash >= 0 && t.size() - slash - 1 >= 2)
        return t.mid(slash + 1, 2);
    const QString c = compactRc(t);
    if (c.size() >= 14 && registerLetter(c))
        return wilayaNameFromCode(c.mid(12, 2)).isEmpty() ? c.mid(10, 2) : c.mid(12, 2);
    return {};
}

QString trimSeparators(const QString& text)
{
    static const QString separators = QStringLiteral(" ,-/:;");
    QString t = text.trimmed();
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
    t.replace(QLatin1Char('('), QLatin1Char(' ')).replace(QLatin1Char(')'), QLatin1Char(' '));
    t.replace(QStringLiteral(" wilaya de "), QStringLiteral(" "), Qt::CaseInsensitive);
    t.replace(QStringLiteral(" wilaya d'"), QStringLiteral(" "), Qt::CaseInsensitive);
    return t.trimmed();
}

std::optional<std::pair<QString, QString>> splitAtSeparator(const QString& t)
{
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
        if (!f.isEmpty() && folded.endsWith(f) && f.size() > bestFolded.size()) {
            best = w;
            bestFolded = f;
        }
    }
    if (best.isEmpty())
        return {};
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
    qsizetype cut = t.lastIndexOf(QLatin1Char(' '), limit);
    if (cut < 1 || cut < limit / 2)
        cut = limit;
    return {t.left(cut).trimmed(), t.mid(cut).trimmed()};
}

QStringList splitAddressLines(const QString& address)
{
    const auto [first, rest] = cutAtWord(address, 128);
    const auto [second, rest2] = cutAtWord(rest, 128);
    return {first, second, cutAtWord(rest2, 128).first.left(128)};
}

QString normalizeRcForClient(const QString& rc)
{
    const QString c = compactRc(rc);
    if (c.isEmpty())
        return rc.trimmed();
    const bool slash = rc.contains(QLatin1Char('/'));
    if (registerLetter(c)) {
        if (c.size() == 10)
            return c;
        if (c.size() == 12) {
            if (slash)
                return c.left(10) + QLatin1Char('/') + c.mid(10, 2) + QStringLiteral("-00");
            return c.mid(10, 2) == QLatin1String("00") ? c.left(10) : c.left(10) + QLatin1Char('-') + c.mid(10, 2);
        }
        if (c.size() >= 14)
            return slash ? c.left(10) + QLatin1Char('/') + c.mid(10, 2) + QLatin1Char('-') + c.mid(12, 2)
                         : c.left(10) + QLatin1Char('/') + c.mid(12, 2) + QLatin1Char('-') + c.mid(10, 2);
    }
    return c;
}

QString cnrcActivityText(const QJsonObject& root)
{
    const QJsonArray activities = cnrcChildObject(root, QStringLiteral("normalized")).value(QStringLiteral("activities")).toArray();
    QString text;
    for (const QJsonValue& v : activities) {
        const QJsonObject a = v.toObject();
        const QString label = firstNonEmpty({cnrcText(a, QStringLiteral("label")), cnrcText(a, QStringLiteral("code"))});
        if (label.isEmpty() || (!text.isEmpty() && foldCnrcText(text).contains(foldCnrcText(label))))
            continue;
        text += (text.isEmpty() ? QString() : QStringLiteral(" / ")) + label;
    }
    return text;
}

QString cnrcStatusAlert(const QJsonObject& root)
{
    const QJsonObject n = cnrcChildObject(root, QStringLiteral("normalized"));
    const QJsonObject entity = cnrcChildObject(n, QStringLiteral("entity"));
    const QJsonObject registration = cnrcChildObject(n, QStringLiteral("registration"));
    const QJsonObject search = cnrcChildObject(root, QStringLiteral("search_result"));
    const QString status = firstNonEmpty({cnrcText(entity, QStringLiteral("status")),
                                          cnrcText(registration, QStringLiteral("status")),
                                          cnrcText(search, QStringLiteral("etat"))});
    if (status.isEmpty())
        return {};
    const QString f = foldCnrcText(status);
    auto has = [&f](const char* s) { return f.contains(QLatin1String(s)); };
    bool bad;
    if (has("NONCONFORM") || has("PASCONFORM") || has("NONACTIF") || has("INACTIF") || has("CESS") || has("SUSPEND"))
        bad = true;
    else if (has("NONRAD"))
        bad = false;
    else
        bad = has("RAD") || !(has("CONFORM") || has("ACTIF") || has("ACTIV"));
    if (!bad)
        return {};
    QString line = QStringLiteral("ALERTE CNRC: statut registre = ") + status;
    if (has("RAD") && !has("NONRAD")) {
        const QString radiation = firstNonEmpty({cnrcText(registration, QStringLiteral("radiation_date")),
                                                 cnrcText(search, QStringLiteral("date_radiation"))});
        line += radiation.isEmpty() ? QStringLiteral(" - date radiation non trouvee")
                                    : QStringLiteral(" - date radiation = ") + radiation;
    }
    return line;
}

std::optional<double> readCnrcAmount(const QString& text)
{
    QString t;
    for (QChar c : text.trimmed())
        if (c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('-') || c == QLatin1Char('.'))
            t += c;
    const qsizetype comma = t.lastIndexOf(QLatin1Char(',')), dot = t.lastIndexOf(QLatin1Char('.'));
    qsizetype decimals = -1;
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
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace vorta::masterdata
