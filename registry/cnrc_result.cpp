#include "registry/cnrc_result.h"

#include <QJsonValue>
#include <QRegularExpression>

namespace vorta::registry {

QString jsonMemberText(const QJsonObject& object, const QString& name)
{
    const QJsonValue v = object.value(name);
    if (v.isUndefined() || v.isNull())
        return {};
    if (v.isString())
        return v.toString().trimmed();
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    return {};
}

QString firstNonBlank(const QStringList& texts)
{
    for (const QString& t : texts)
        if (!t.trimmed().isEmpty())
            return t.trimmed();
    return {};
}

namespace {

QJsonObject member(const QJsonObject& o, const QString& name)
{
    const QJsonValue v = o.value(name);
    return v.isObject() ? v.toObject() : QJsonObject();
}

// The portal's section titles come in two spellings once folded; the accented one lost its letters.
QJsonObject eitherMember(const QJsonObject& o, const char* name, const char* fallback)
{
    const QString first = QLatin1String(name);
    return o.value(first).isObject() ? o.value(first).toObject() : member(o, QLatin1String(fallback));
}

QString text(const QJsonObject& o, const char* name)
{
    return jsonMemberText(o, QLatin1String(name));
}

QString joinedName(const QJsonObject& o)
{
    return (text(o, "nom") + QLatin1Char(' ') + text(o, "prenom")).trimmed();
}

} // namespace

QString canonicalRcText(const QString& input)
{
    QString t = input.trimmed().toUpper();
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    static const QRegularExpression full(QStringLiteral("^(\\d{2})([ABCD])(\\d{7})/(\\d{2})-(\\d{2})$"));
    static const QRegularExpression packed(QStringLiteral("^(\\d{2})([ABCD])(\\d{7})(\\d{2})(\\d{2})$"));
    static const QRegularExpression base(QStringLiteral("^(\\d{2})([ABCD])(\\d{7})$"));
    if (full.match(t).hasMatch() || base.match(t).hasMatch())
        return t;
    const QRegularExpressionMatch m = packed.match(t);
    if (m.hasMatch())
        return m.captured(1) + m.captured(2) + m.captured(3) + QLatin1Char('/') + m.captured(4) + QLatin1Char('-') +
               m.captured(5);
    return t;
}

QString compareNif15(const QString& a, const QString& b)
{
    auto first15 = [](const QString& s) {
        QString digits;
        for (QChar c : s)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits += c;
        return digits.size() < 15 ? QString() : digits.left(15);
    };
    const QString x = first15(a), y = first15(b);
    if (x.isEmpty() || y.isEmpty())
        return {};
    return x == y ? QStringLiteral("OUI") : QStringLiteral("NON");
}

CnrcResultValues readCnrcResult(const QJsonObject& answer)
{
    CnrcResultValues v;
    if (jsonMemberText(answer, QStringLiteral("success")).compare(QLatin1String("true"), Qt::CaseInsensitive) != 0) {
        const QString why = jsonMemberText(answer, QStringLiteral("no_result_message"));
        v.logLine = QStringLiteral("CNRC: ") +
                    (why.isEmpty() ? QStringLiteral("Pas de resultat exploitable detecte pour ce RC.") : why);
        return v;
    }
    v.found = QStringLiteral("OUI");
    const QJsonObject detail = member(answer, QStringLiteral("detail"));
    const QJsonObject search = member(answer, QStringLiteral("search_result"));
    const QJsonObject normalized = member(answer, QStringLiteral("normalized"));
    const QJsonObject entity = member(normalized, QStringLiteral("entity"));
    const QJsonObject registration = member(normalized, QStringLiteral("registration"));
    const QJsonObject primary = member(normalized, QStringLiteral("primary_address"));
    const QJsonObject location = member(normalized, QStringLiteral("commercial_location"));
    const QJsonObject company = eitherMember(detail, "information_societe", "information_soci_t");
    const QJsonObject seat = eitherMember(detail, "siege_social", "si_ge_social");
    const QJsonObject trader = member(detail, QStringLiteral("informations_commercant"));
    const QJsonObject shop = member(detail, QStringLiteral("local_commercial"));
    const QJsonObject shopInfo = member(detail, QStringLiteral("informations_local_commercial"));
    const QJsonObject inscription = member(detail, QStringLiteral("informations_inscription"));

    v.type = firstNonBlank({text(answer, "target_label"), text(entity, "type_label")});
    v.name = firstNonBlank({text(company, "raison_sociale_nom_commercial"), text(search, "raison_sociale_nom_commercial"),
                            text(entity, "legal_name"), text(entity, "display_name"), joinedName(trader),
                            joinedName(search)});
    v.email = firstNonBlank({text(primary, "email"), text(location, "email"), text(seat, "email"), text(shop, "email"),
                             text(shopInfo, "email"), text(trader, "email"), text(company, "email")});
    v.state = firstNonBlank({text(search, "etat"), text(entity, "status"), text(entity, "status_text")});
    v.nif = firstNonBlank({text(company, "nif"), text(trader, "nif"), text(entity, "nif")});
    if (v.nif == QLatin1String("-") || v.nif.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        v.nif.clear();
    v.rc = firstNonBlank({canonicalRcText(text(entity, "rc")), canonicalRcText(text(registration, "number")),
                          canonicalRcText(text(registration, "registration_number")),
                          canonicalRcText(text(inscription, "numero_inscription")),
                          canonicalRcText(text(search, "cle_detail")),
                          canonicalRcText(text(search, "numero_inscription"))});

    // A secondary establishment is known by its number's last block; its own premises come first.
    static const QRegularExpression secondary(QStringLiteral("-\\s*(\\d{2})\\s*$"));
    const QRegularExpressionMatch m = secondary.match(text(entity, "rc"));
    const bool isSecondary = m.hasMatch() && m.captured(1) != QLatin1String("00");
    QStringList streets{text(location, "address"), text(shop, "adresse"), text(shopInfo, "adresse"),
                        text(primary, "address"), text(seat, "adresse")};
    QStringList communes{text(location, "commune_wilaya"), text(shop, "commune_wilaya_inscription"),
                         text(shopInfo, "commune_wilaya_inscription"), text(primary, "commune_wilaya"),
                         text(seat, "commune_wilaya_inscription")};
    if (!isSecondary) {
        streets.swapItemsAt(0, 4);
        communes.swapItemsAt(0, 4);
    }
    QString address = firstNonBlank(streets);
    const QString commune = firstNonBlank(communes);
    if (!commune.isEmpty() && !address.toUpper().contains(commune.toUpper()))
        address += (address.isEmpty() ? QString() : QStringLiteral(", ")) + commune;
    v.address = address;
    return v;
}

} // namespace vorta::registry
