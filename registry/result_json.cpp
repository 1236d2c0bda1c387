#include "registry/result_json.h"

#include "registry/rc_number.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>

namespace vorta::registry {

namespace {

// Canonical key, then the normalised spellings that map to it.
const QHash<QString, QString>& fieldAliases()
{
    static const QHash<QString, QString> map = [] {
        const std::vector<std::pair<const char*, std::vector<const char*>>> table = {
            {"numero_inscription",
             {"numero_inscription", "numero_d_inscription", "numero_dinscription", "num_ro_dinscription",
              "num_ro_d_inscription"}},
            {"raison_sociale_nom_commercial", {"raison_sociale_nom_commercial", "raison_sociale_nom"}},
            {"commune_wilaya_inscription",
             {"commune_wilaya_d_inscription", "commune_wilaya_inscription", "commune_wilaya_dinscription",
              "commune_wilaya_dinscription_2"}},
            {"date_immatriculation",
             {"date_d_immatriculation", "date_immatriculation", "date_dimmatriculation"}},
            {"date_modification", {"date_modification"}},
            {"date_radiation",
             {"date_radiation", "date_de_radiation", "date_d_radiation", "date_dradiation",
              "date_de_la_radiation", "date_radiation_rc", "radiation_date"}},
            {"nationalite", {"nationalite", "nationalit"}},
            {"regime_juridique", {"regime_juridique", "r_gime_juridique"}},
            {"telephone", {"telephone", "t_l_phone", "t_lephone"}},
            {"email",
             {"email", "e_mail", "mail", "courriel", "adresse_email", "adresse_mail", "adresse_e_mail"}},
            {"date_debut_exploitation",
             {"date_debut_exploitation", "date_debut_expoiltation", "date_d_but_exploitation",
              "date_d_but_expoiltation"}},
            {"proprietaire", {"proprietaire", "propri_taire"}},
            {"duree_bail", {"duree_du_bail", "duree_bail", "dur_e_du_bail"}},
            {"code_activite", {"code_activite", "code_activit"}},
            {"activite", {"activite", "activit", "libelle_activite", "libelle_activit"}},
            {"numero_agrement", {"numero_d_agrement", "numero_agrement"}},
            {"nom_prenom", {"nom_prenom", "nom_prenom_", "nom_pr_nom"}},
            {"prenom", {"prenom", "pr_nom"}},
            {"date_naissance", {"date_de_naissance", "date_naissance", "date_de_naiss"}},
            {"lieu_naissance", {"lieu_de_naissance", "lieu_naissance", "lieu_naiss"}},
            {"qualite", {"qualite", "qualit"}},
            {"prenom_pere", {"prenom_pere", "pr_nom_p_re"}},
            {"nom_prenom_mere", {"nom_prenom_mere", "nom_pr_nom_m_re"}},
            {"motif_modification", {"motif_de_modification", "motif_modification"}},
        };
        QHash<QString, QString> m;
        for (const auto& [canonical, names] : table)
            for (const char* n : names)
                m.insert(QLatin1String(n), QLatin1String(canonical));
        return m;
    }();
    return map;
}

const QHash<QString, QString>& sectionAliases()
{
    static const QHash<QString, QString> map = {
        {"informations_inscription", "informations_inscription"},
        {"informations_commercant", "informations_commercant"},
        {"informations_commer_ccedil_ant", "informations_commercant"},
        {"information_societe", "information_societe"},
        {"informations_societe", "information_societe"},
        {"information_soci_t", "information_societe"},
        {"siege_social", "siege_social"},
        {"si_ge_social", "siege_social"},
        {"informations_local_commercial", "informations_local_commercial"},
        {"information_local_commercial", "informations_local_commercial"},
        {"local_commercial", "local_commercial"},
        {"appartenance_du_local", "appartenance_local"},
        {"appartenance_local", "appartenance_local"},
        {"appartenance_du_fonds", "appartenance_fonds"},
        {"appartenance_fonds", "appartenance_fonds"},
        {"activite_exercee", "activites"},
        {"activites_exercees", "activites"},
        {"associes_physiques", "associes_physiques"},
        {"modifications", "modifications"},
    };
    return map;
}

bool isArraySection(const QString& key)
{
    return key == QLatin1String("activites") || key == QLatin1String("associes_physiques") ||
           key == QLatin1String("modifications");
}

bool splitPair(const QString& line, QString& name, QString& value)
{
    const qsizetype at = line.indexOf(QLatin1String(" : "));
    if (at < 0)
        return false;
    name = line.left(at).trimmed();
    value = line.mid(at + 3).trimmed();
    return true;
}

QStringList summaryLines(const QString& summary)
{
    QStringList out;
    for (const QString& l : summary.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString t = l.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

struct DetailJson
{
    QJsonObject object;
    QStringList order; // the sections in the summary's order
};

DetailJson readDetail(const QString& summary)
{
    struct Section
    {
        QString key;
        bool isArray = false;
        QJsonObject object;
        QList<QJsonObject> rows;
    };
    QList<Section> sections;
    QJsonObject names; // the keys taken so far, for the "_2" rule
    int currentObject = -1, currentArray = -1, currentRow = -1;
    static const QRegularExpression numbered(QStringLiteral("^(.+?)\\s+(\\d+)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    for (const QString& line : summaryLines(summary)) {
        if (line.compare(QLatin1String("Detail Sidjilcom"), Qt::CaseInsensitive) == 0)
            continue;
        QString name, value;
        if (!splitPair(line, name, value)) {
            const QRegularExpressionMatch m = numbered.match(line);
            if (m.hasMatch() && currentArray >= 0) {
                QJsonObject row;
                row.insert(QStringLiteral("index"), m.captured(2).toInt());
                sections[currentArray].rows << row;
                currentRow = int(sections[currentArray].rows.size()) - 1;
                continue;
            }
            const QString key = canonicalCnrcSectionName(line);
            QJsonObject probe = names;
            addUniquePair(probe, key, true);
            QString unique;
            for (auto it = probe.begin(); it != probe.end(); ++it)
                if (!names.contains(it.key()))
                    unique = it.key();
            names = probe;
            Section s;
            s.key = unique;
            s.isArray = isArraySection(key);
            sections << s;
            if (s.isArray) {
                currentArray = int(sections.size()) - 1;
                currentObject = -1;
            } else {
                currentObject = int(sections.size()) - 1;
                currentArray = -1;
            }
            currentRow = -1;
            continue;
        }
        const QJsonValue v = jsonTextValue(value);
        if (currentArray >= 0 && currentRow >= 0)
            addUniquePair(sections[currentArray].rows[currentRow], canonicalCnrcFieldName(name), v);
        else if (currentObject >= 0)
            addUniquePair(sections[currentObject].object, canonicalCnrcFieldName(name), v);
    }
    DetailJson out;
    for (const Section& s : sections) {
        if (s.isArray) {
            QJsonArray a;
            for (const QJsonObject& r : s.rows)
                a.append(r);
            out.object.insert(s.key, a);
        } else {
            out.object.insert(s.key, s.object);
        }
        out.order << s.key;
    }
    return out;
}

QString stringField(const QJsonObject& o, const QString& name)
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

QString firstDigits(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch m = digits.match(text);
    return m.hasMatch() ? m.captured(0) : text.trimmed();
}

// A number the portal shows under the letter it was searched with (A or B) gets back the letter
// asked for (D or C).
QString alignRcLetter(const QString& text, const QString& rc)
{
    const QString t = normalizeHeader(text);
    const QString r = normalizeHeader(rc);
    if (t.size() >= 10 && r.size() >= 10 && t.left(2) == r.left(2) &&
        t.mid(3, 7).compare(r.mid(3, 7), Qt::CaseInsensitive) == 0 && QStringLiteral("ABCD").contains(r[2])) {
        QString out = t;
        out[2] = r[2];
        return out;
    }
    return text.trimmed();
}

} // namespace

QString normalizeCnrcFieldName(const QString& label)
{
    QString s = label.trimmed();
    for (QChar& c : s)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    s.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
    static const struct
    {
        const char* letters;
        char base;
    } folds[] = {{"°", 'o'}, {"àáâä", 'a'}, {"ç", 'c'},    {"èéêë", 'e'}, {"ìíîï", 'i'},
                 {"ñ", 'n'}, {"òóôö", 'o'}, {"ùúûü", 'u'}, {"ýÿ", 'y'}};
    for (const auto& f : folds)
        for (QChar from : QString::fromUtf8(f.letters))
            s.replace(from, QLatin1Char(f.base));
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    s.replace(others, QStringLiteral("_"));
    while (s.startsWith(QLatin1Char('_')))
        s.remove(0, 1);
    while (s.endsWith(QLatin1Char('_')))
        s.chop(1);
    return s;
}

QString canonicalCnrcFieldName(const QString& label)
{
    const QString n = normalizeCnrcFieldName(label);
    return fieldAliases().value(n, n);
}

QString canonicalCnrcSectionName(const QString& title)
{
    const QString n = normalizeCnrcFieldName(title);
    return sectionAliases().value(n, n);
}

QJsonValue jsonTextValue(const QString& text)
{
    QString s = text;
    s.replace(QChar(0x00A0), QLatin1Char(' '));
    s = s.trimmed();
    if (s.isEmpty() || s == QLatin1String("-"))
        return QJsonValue::Null;
    return s;
}

void addUniquePair(QJsonObject& object, const QString& name, const QJsonValue& value)
{
    QString n = name.trimmed();
    if (n.isEmpty())
        n = QStringLiteral("field");
    QString candidate = n;
    for (int i = 2; object.contains(candidate); ++i)
        candidate = n + QStringLiteral("_") + QString::number(i);
    object.insert(candidate, value);
}

QJsonObject searchSummaryToJson(const QString& searchSummary)
{
    QJsonObject out;
    static const QRegularExpression rowStart(QStringLiteral("^Resultat\\s+\\d+$"),
                                             QRegularExpression::CaseInsensitiveOption);
    bool reading = false;
    for (const QString& line : summaryLines(searchSummary)) {
        if (rowStart.match(line).hasMatch()) {
            if (reading)
                break;
            reading = true;
            continue;
        }
        QString name, value;
        if (reading && splitPair(line, name, value))
            addUniquePair(out, canonicalCnrcFieldName(name), jsonTextValue(value));
    }
    return out;
}

QJsonObject detailSummaryToJson(const QString& detailSummary)
{
    return readDetail(detailSummary).object;
}

namespace {

QJsonObject normalized(const PortalSearchResult& r, const QJsonObject& s, const DetailJson& detail)
{
    const QJsonObject& d = detail.object;
    const QJsonObject ii = jsonChildObject(d, "informations_inscription"),
                      ic = jsonChildObject(d, "informations_commercant"),
                      is = jsonChildObject(d, "information_societe"), sg = jsonChildObject(d, "siege_social"),
                      lc = jsonChildObject(d, "local_commercial"),
                      ilc = jsonChildObject(d, "informations_local_commercial"),
                      al = jsonChildObject(d, "appartenance_local"),
                      af = jsonChildObject(d, "appartenance_fonds");
    auto f = [](const QJsonObject& o, const char* name) { return stringField(o, QLatin1String(name)); };
    const QString sa = r.secondaryAddress, sc = r.secondaryCommuneWilaya;
    const char* cwi = "commune_wilaya_inscription";
    const char* cwi2 = "commune_wilaya_inscription_2";
    static const QRegularExpression secondaryTail(QStringLiteral("-\\s*(\\d{2})\\s*$"));
    const QRegularExpressionMatch tail = secondaryTail.match(r.rc);
    const bool secondary = tail.hasMatch() && tail.captured(1) != QLatin1String("00");

    const QString detailKey =
        secondary ? r.rc
                  : alignRcLetter(
                        firstNonEmpty({f(ii, "cle_detail"), f(ii, "numero_inscription"), f(s, "cle_detail")}),
                        r.rc);
    const QString registrationNumber =
        secondary
            ? r.rc
            : alignRcLetter(firstNonEmpty({f(ii, "numero_inscription"), f(s, "numero_inscription")}), r.rc);
    const QString status = firstNonEmpty({f(ii, "etat"), f(is, "etat"), f(ic, "etat"), f(sg, "etat"),
                                          f(lc, "etat"), f(ilc, "etat"), f(s, "etat")});
    const QString legalName =
        firstNonEmpty({f(is, "raison_sociale_nom_commercial"), f(s, "raison_sociale_nom_commercial")});
    const QString tradeName = firstNonEmpty({f(lc, "nom_commercial"), f(ilc, "nom_commercial")});
    const QString lastName = firstNonEmpty({f(ic, "nom"), f(s, "nom")});
    const QString firstName = firstNonEmpty({f(ic, "prenom"), f(s, "prenom")});
    QString displayName;
    if (r.target == RcTarget::PersonneMorale) {
        displayName = firstNonEmpty({legalName, tradeName});
    } else {
        displayName = (lastName + QLatin1Char(' ') + firstName).trimmed();
        if (displayName.isEmpty())
            displayName = firstNonEmpty({legalName, tradeName, lastName, firstName});
    }

    QJsonObject entity;
    entity.insert("type_code", r.targetLabel.isEmpty()
                                   ? QJsonValue(QJsonValue::Null)
                                   : QJsonValue(r.target == RcTarget::PersonneMorale ? "B" : "A"));
    entity.insert("type_label", jsonTextValue(r.targetLabel));
    entity.insert("rc", jsonTextValue(r.rc));
    entity.insert("detail_key", jsonTextValue(detailKey));
    entity.insert("registration_number", jsonTextValue(registrationNumber));
    entity.insert("status", jsonTextValue(status));
    entity.insert("display_name", jsonTextValue(displayName));
    entity.insert("legal_name", jsonTextValue(legalName));
    entity.insert("trade_name", jsonTextValue(tradeName));
    entity.insert("last_name", jsonTextValue(lastName));
    entity.insert("first_name", jsonTextValue(firstName));
    entity.insert("nationality", jsonTextValue(firstNonEmpty({f(is, "nationalite"), f(ic, "nationalite")})));
    entity.insert("legal_form", jsonTextValue(f(is, "forme_juridique")));
    entity.insert("legal_regime", jsonTextValue(f(is, "regime_juridique")));
    entity.insert("nis", jsonTextValue(f(is, "nis")));
    entity.insert("nif", jsonTextValue(f(is, "nif")));
    entity.insert("nin", jsonTextValue(f(ic, "nin")));
    entity.insert("capital", jsonTextValue(f(is, "capital")));

    QJsonObject registration;
    registration.insert("registration_number", jsonTextValue(registrationNumber));
    registration.insert("registration_date", jsonTextValue(f(ii, "date_immatriculation")));
    registration.insert("modification_date", jsonTextValue(firstNonEmpty(
                                                 {f(is, "date_modification"), f(ii, "date_modification")})));
    registration.insert("radiation_date",
                        jsonTextValue(firstNonEmpty({f(ii, "date_radiation"), f(is, "date_radiation"),
                                                     f(ic, "date_radiation"), f(sg, "date_radiation"),
                                                     f(lc, "date_radiation"), f(ilc, "date_radiation"),
                                                     f(s, "date_radiation")})));
    registration.insert("status", jsonTextValue(status));

    auto postal = [&](const QJsonObject& o) { return firstDigits(f(o, "code_postal")); };
    QJsonObject primary;
    if (secondary) {
        primary.insert("address", jsonTextValue(firstNonEmpty({f(lc, "adresse"), f(ilc, "adresse"), sa,
                                                               f(ic, "adresse_du_domicile"), f(ic, "adresse"),
                                                               f(sg, "adresse")})));
        primary.insert("commune_wilaya",
                       jsonTextValue(firstNonEmpty(
                           {f(lc, cwi), f(ilc, cwi), f(ic, cwi2), sc, f(ic, cwi), f(sg, cwi), f(s, cwi)})));
        primary.insert("postal_code",
                       jsonTextValue(firstNonEmpty({postal(lc), postal(ilc), postal(ic), postal(sg)})));
    } else {
        primary.insert("address", jsonTextValue(firstNonEmpty({f(ic, "adresse_du_domicile"), f(ic, "adresse"),
                                                               f(sg, "adresse"), f(ilc, "adresse"),
                                                               f(lc, "adresse"), sa})));
        primary.insert("commune_wilaya",
                       jsonTextValue(firstNonEmpty(
                           {f(ic, cwi), f(ic, cwi2), f(sg, cwi), f(lc, cwi), f(ilc, cwi), sc, f(s, cwi)})));
        primary.insert("postal_code",
                       jsonTextValue(firstNonEmpty({postal(ic), postal(sg), postal(ilc), postal(lc)})));
    }
    primary.insert("telephone", jsonTextValue(firstNonEmpty({f(sg, "telephone"), f(ic, "telephone")})));
    primary.insert("fax", jsonTextValue(firstNonEmpty({f(sg, "fax"), f(ic, "fax")})));
    primary.insert("email", jsonTextValue(firstNonEmpty({f(sg, "email"), f(ic, "email"), f(is, "email"),
                                                         f(ilc, "email"), f(lc, "email")})));

    QJsonObject location;
    location.insert("trade_name",
                    jsonTextValue(firstNonEmpty(
                        {f(ic, "nom_commercial"), f(lc, "nom_commercial"), f(ilc, "nom_commercial")})));
    location.insert("start_date", jsonTextValue(firstNonEmpty({f(ic, "date_debut_exploitation"),
                                                               f(lc, "date_debut_exploitation"),
                                                               f(ilc, "date_debut_exploitation")})));
    location.insert(
        "address", jsonTextValue(firstNonEmpty({f(lc, "adresse"), f(ilc, "adresse"), f(ic, "adresse"), sa})));
    location.insert("commune_wilaya",
                    jsonTextValue(firstNonEmpty({f(lc, cwi), f(ilc, cwi), f(ic, cwi2), f(ic, cwi), sc})));
    location.insert("postal_code", jsonTextValue(firstNonEmpty({postal(lc), postal(ilc), postal(ic)})));
    location.insert("email", jsonTextValue(firstNonEmpty({f(lc, "email"), f(ilc, "email"), f(ic, "email"),
                                                          f(sg, "email"), f(is, "email")})));

    QJsonObject localOwnership;
    localOwnership.insert("nature_acquisition", jsonTextValue(f(al, "nature_acquisition")));
    localOwnership.insert("owner_name", jsonTextValue(f(al, "proprietaire")));
    localOwnership.insert("address", jsonTextValue(f(al, "adresse")));
    localOwnership.insert("lease_duration", jsonTextValue(f(al, "duree_bail")));
    QJsonObject fundOwnership;
    fundOwnership.insert("nature_acquisition", jsonTextValue(f(af, "nature_acquisition")));

    auto rows = [&](const char* source, const std::vector<std::pair<const char*, const char*>>& members) {
        QJsonArray out;
        for (const QJsonValue& v : d.value(QLatin1String(source)).toArray()) {
            if (!v.isObject())
                continue;
            const QJsonObject row = v.toObject();
            QJsonObject o;
            o.insert("index", row.value("index").isDouble() ? row.value("index").toInt() : 0);
            for (const auto& [to, from] : members)
                o.insert(QLatin1String(to), jsonTextValue(stringField(row, QLatin1String(from))));
            out.append(o);
        }
        return out;
    };
    QJsonArray sections;
    for (const QString& name : detail.order)
        sections.append(name);

    QJsonObject n;
    n.insert("entity", entity);
    n.insert("registration", registration);
    n.insert("primary_address", primary);
    n.insert("commercial_location", location);
    n.insert("local_ownership", localOwnership);
    n.insert("fund_ownership", fundOwnership);
    n.insert("activities", rows("activites", {{"code", "code_activite"},
                                              {"label", "activite"},
                                              {"approval_number", "numero_agrement"}}));
    n.insert("stakeholders", rows("associes_physiques", {{"full_name", "nom_prenom"},
                                                         {"birth_date", "date_naissance"},
                                                         {"birth_place", "lieu_naissance"},
                                                         {"role", "qualite"},
                                                         {"address", "adresse"},
                                                         {"father_first_name", "prenom_pere"},
                                                         {"mother_full_name", "nom_prenom_mere"},
                                                         {"telephone", "telephone"},
                                                         {"fax", "fax"},
                                                         {"email", "email"},
                                                         {"nationality", "nationalite"},
                                                         {"share", "part"},
                                                         {"nin", "nin"}}));
    n.insert("changes", rows("modifications",
                             {{"modification_date", "date_modification"}, {"reason", "motif_modification"}}));
    n.insert("available_sections", sections);
    return n;
}

} // namespace

QJsonObject searchResultToNormalizedJsonObject(const PortalSearchResult& result)
{
    return normalized(result, searchSummaryToJson(result.searchSummary), readDetail(result.detailSummary));
}

QJsonObject searchResultToJsonObject(const PortalSearchResult& result)
{
    const QJsonObject s = searchSummaryToJson(result.searchSummary);
    const DetailJson d = readDetail(result.detailSummary);
    QJsonObject root;
    root.insert("success", result.success);
    root.insert("rc", result.rc);
    root.insert("target_code",
                result.targetLabel.isEmpty() ? "" : (result.target == RcTarget::PersonneMorale ? "B" : "A"));
    root.insert("target_label", result.targetLabel);
    root.insert("search_result", s);
    root.insert("detail", d.object);
    root.insert("normalized", normalized(result, s, d));
    root.insert("search_page_url", result.searchPageUrl);
    if (!result.noResultMessage.isEmpty())
        root.insert("no_result_message", result.noResultMessage);
    return root;
}

QString searchResultToJson(const PortalSearchResult& result)
{
    return QString::fromUtf8(QJsonDocument(searchResultToJsonObject(result)).toJson(QJsonDocument::Compact));
}

} // namespace vorta::registry
