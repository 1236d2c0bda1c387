/*
 * Turns one search answer, a JSON object, into the flat texts of CnrcResultValues. readCnrcResult
 * tests the success member first; an answer without success only gets a log line. For a successful
 * one it gathers the sub-objects and hands ordered lists of candidate texts to firstNonEmpty, so
 * the order inside each list is the precedence and moving an entry changes results. compareNif15
 * stands apart and works on two plain texts.
 */
#include "registry/cnrc_result.h"

#include <QJsonValue>
#include <QRegularExpression>

namespace vorta::registry {

namespace {

// The portal's section titles come in two spellings once folded; the accented one lost its letters.
QJsonObject eitherMember(const QJsonObject& o, const char* name, const char* fallback)
{
    // An object under the first name wins even when it has no members; the fallback is read only
    // when the first is absent or is not an object.
    const QString first = QLatin1String(name);
    return o.value(first).isObject() ? o.value(first).toObject()
                                     : jsonChildObject(o, QLatin1String(fallback));
}

QString text(const QJsonObject& o, const char* name)
{
    return jsonMemberText(o, QLatin1String(name));
}

// The trim removes the joining space when either part is empty, and with both empty the result is
// empty too, so a firstNonEmpty list moves on to its next entry.
QString joinedName(const QJsonObject& o)
{
    return (text(o, "nom") + QLatin1Char(' ') + text(o, "prenom")).trimmed();
}

} // namespace

QString compareNif15(const QString& a, const QString& b)
{
    // Separators do not count: "1234 5678 9012 345" and "123456789012345678" both reduce to
    // 123456789012345 and give OUI. Fewer than 15 digits becomes an empty text, which the caller
    // below turns into no verdict instead of NON.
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
    // Whatever is not the text "true", in any letter case, ends here with found still at its
    // default NON and the value fields blank.
    if (jsonMemberText(answer, QStringLiteral("success"))
            .compare(QLatin1String("true"), Qt::CaseInsensitive) != 0) {
        const QString why = jsonMemberText(answer, QStringLiteral("no_result_message"));
        v.logLine = QStringLiteral("CNRC: ") +
                    (why.isEmpty() ? QStringLiteral("Pas de resultat exploitable detecte pour ce RC.") : why);
        return v;
    }
    v.found = QStringLiteral("OUI");
    const QJsonObject detail = jsonChildObject(answer, QStringLiteral("detail"));
    const QJsonObject search = jsonChildObject(answer, QStringLiteral("search_result"));
    const QJsonObject normalized = jsonChildObject(answer, QStringLiteral("normalized"));
    const QJsonObject entity = jsonChildObject(normalized, QStringLiteral("entity"));
    const QJsonObject registration = jsonChildObject(normalized, QStringLiteral("registration"));
    const QJsonObject primary = jsonChildObject(normalized, QStringLiteral("primary_address"));
    const QJsonObject location = jsonChildObject(normalized, QStringLiteral("commercial_location"));
    const QJsonObject company = eitherMember(detail, "information_societe", "information_soci_t");
    const QJsonObject seat = eitherMember(detail, "siege_social", "si_ge_social");
    const QJsonObject trader = jsonChildObject(detail, QStringLiteral("informations_commercant"));
    const QJsonObject shop = jsonChildObject(detail, QStringLiteral("local_commercial"));
    const QJsonObject shopInfo = jsonChildObject(detail, QStringLiteral("informations_local_commercial"));
    const QJsonObject inscription = jsonChildObject(detail, QStringLiteral("informations_inscription"));

    v.type = firstNonEmpty({text(answer, "target_label"), text(entity, "type_label")});
    v.name = firstNonEmpty({text(company, "raison_sociale_nom_commercial"),
                            text(search, "raison_sociale_nom_commercial"), text(entity, "legal_name"),
                            text(entity, "display_name"), joinedName(trader), joinedName(search)});
    v.email = firstNonEmpty({text(primary, "email"), text(location, "email"), text(seat, "email"),
                             text(shop, "email"), text(shopInfo, "email"), text(trader, "email"),
                             text(company, "email")});
    v.state = firstNonEmpty({text(search, "etat"), text(entity, "status"), text(entity, "status_text")});
    v.nif = firstNonEmpty({text(company, "nif"), text(trader, "nif"), text(entity, "nif")});
    // A lone dash or the word null stands for no number, so it is blanked instead of reaching the
    // result.
    if (v.nif == QLatin1String("-") || v.nif.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        v.nif.clear();
    // Each candidate passes through rcBatchResultForm before the choice, so one that comes back
    // empty gives way to the next.
    v.rc =
        firstNonEmpty({rcBatchResultForm(text(entity, "rc")), rcBatchResultForm(text(registration, "number")),
                       rcBatchResultForm(text(registration, "registration_number")),
                       rcBatchResultForm(text(inscription, "numero_inscription")),
                       rcBatchResultForm(text(search, "cle_detail")),
                       rcBatchResultForm(text(search, "numero_inscription"))});

    // A secondary establishment is known by its number's last block; its own premises come first.
    static const QRegularExpression secondary(QStringLiteral("-\\s*(\\d{2})\\s*$"));
    // Only the entity's own number decides: an ending of "-03" makes it secondary, while "-00" or
    // no such ending does not.
    const QRegularExpressionMatch m = secondary.match(text(entity, "rc"));
    const bool isSecondary = m.hasMatch() && m.captured(1) != QLatin1String("00");
    // Both lists name the same five places in the same order, which the paired swap below relies
    // on. Street and commune are still chosen separately, so they may come from different places.
    QStringList streets{text(location, "address"), text(shop, "adresse"), text(shopInfo, "adresse"),
                        text(primary, "address"), text(seat, "adresse")};
    QStringList communes{text(location, "commune_wilaya"), text(shop, "commune_wilaya_inscription"),
                         text(shopInfo, "commune_wilaya_inscription"), text(primary, "commune_wilaya"),
                         text(seat, "commune_wilaya_inscription")};
    if (!isSecondary) {
        // Outside a secondary establishment the seat moves to the front and the commercial
        // location to the end; the three places between keep their rank.
        streets.swapItemsAt(0, 4);
        communes.swapItemsAt(0, 4);
    }
    QString address = firstNonEmpty(streets);
    const QString commune = firstNonEmpty(communes);
    // "12 rue X" with commune "Alger" becomes "12 rue X, Alger", whereas "12 rue X, ALGER" stays
    // as it is. Without a street the commune alone is the address.
    if (!commune.isEmpty() && !address.toUpper().contains(commune.toUpper()))
        address += (address.isEmpty() ? QString() : QStringLiteral(", ")) + commune;
    v.address = address;
    return v;
}

} // namespace vorta::registry
