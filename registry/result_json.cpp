/*
 * Turns the text summaries of a register search into JSON. A summary is cut into lines: one
 * holding " : " is a name and value pair, and in the detail one without it is a section title or
 * the start of a numbered row. Labels become keys through normalizeCnrcFieldName and an alias
 * table, values go through jsonTextValue, and addUniquePair stores both without overwriting.
 * normalized() then hands the search row, the detail sections and the secondary address to small
 * builders, which pick each English-named value from an ordered list of sources. Apart from
 * constant tables and patterns, nothing is kept between calls.
 */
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
    // Built once, on the first call; later calls return the same map by reference.
    static const QHash<QString, QString> map = [] {
        // Written canonical key first because that is easier to extend: a new portal spelling is
        // added to the inner list in its normalised form, as normalizeCnrcFieldName would return
        // it, or the lookup can't find it. Spellings such as num_ro_dinscription stand for labels
        // whose accented letter came through as some other character and so became "_".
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
        // Turns the table round for lookup by spelling: num_ro_dinscription and
        // numero_d_inscription both lead to numero_inscription. A spelling listed under two
        // canonical keys would keep the last one inserted, so a spelling belongs in one list.
        QHash<QString, QString> m;
        for (const auto& [canonical, names] : table)
            for (const char* n : names)
                m.insert(QLatin1String(n), QLatin1String(canonical));
        return m;
    }();
    return map;
}

// Same idea for section titles, written directly as spelling to key. The keys on the right are the
// names DetailSections, isArraySection and detailRows look for, so renaming one here means
// renaming it there too.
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

// Expects the canonical key without a "_2" suffix. These sections hold numbered rows and become
// JSON arrays; the others become plain objects.
bool isArraySection(const QString& key)
{
    return key == QLatin1String("activites") || key == QLatin1String("associes_physiques") ||
           key == QLatin1String("modifications");
}

// Cuts at the first " : " with its spaces, so a value may itself hold colons: "Adresse : Bloc 4 :
// porte 2" gives the value "Bloc 4 : porte 2", and "08:30" alone is no pair. On false, name and
// value are left untouched.
bool splitPair(const QString& line, QString& name, QString& value)
{
    const qsizetype at = line.indexOf(QLatin1String(" : "));
    if (at < 0)
        return false;
    name = line.left(at).trimmed();
    value = line.mid(at + 3).trimmed();
    return true;
}

// Accepts the three line-end styles and drops blank lines, so the parsers never see an empty line
// or outer spaces.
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

// The order travels beside the object because QJsonObject keeps its members sorted by key and so
// loses the sequence of the page.
struct DetailJson
{
    QJsonObject object;
    QStringList order; // the sections in the summary's order
};

// Reads the detail line by line with a small state: the section now open and, in an array section,
// the row now open. Titles open sections, numbered lines open rows, and pairs go to whatever is
// open. A pair that comes before the first section, or in an array section before its first row,
// has nowhere to go and is dropped.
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
    // Positions in the lists, with -1 for none; at most one of currentObject and currentArray is
    // set. Positions stay valid when a list grows, whereas a pointer to an element might not.
    int currentObject = -1, currentArray = -1, currentRow = -1;
    // Some text, spaces, then a final number: "Activite 12" gives 12. The number needs a space
    // before it, so "Bloc12" does not match.
    static const QRegularExpression numbered(QStringLiteral("^(.+?)\\s+(\\d+)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    for (const QString& line : summaryLines(summary)) {
        // The summary's own heading has no " : " and would otherwise open a section of its own.
        if (line.compare(QLatin1String("Detail Sidjilcom"), Qt::CaseInsensitive) == 0)
            continue;
        QString name, value;
        if (!splitPair(line, name, value)) {
            const QRegularExpressionMatch m = numbered.match(line);
            // Only inside an array section does a final number mean a new row. Under an object
            // section, or before any section, the same line is taken as a title.
            if (m.hasMatch() && currentArray >= 0) {
                QJsonObject row;
                // The number the portal printed, not the position in the list; detailRows hands it
                // on as "index".
                row.insert(QStringLiteral("index"), m.captured(2).toInt());
                sections[currentArray].rows << row;
                currentRow = int(sections[currentArray].rows.size()) - 1;
                continue;
            }
            // addUniquePair does not return the key it chose, so the title is added to a copy of
            // the taken names and the one key missing from the original is the new one. A second
            // "Siège social" thus becomes siege_social_2.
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
            // Judged on the key before numbering, so that a repeated table, stored as activites_2,
            // is still read as rows.
            s.isArray = isArraySection(key);
            sections << s;
            if (s.isArray) {
                currentArray = int(sections.size()) - 1;
                currentObject = -1;
            } else {
                currentObject = int(sections.size()) - 1;
                currentArray = -1;
            }
            // A new section has no open row; without this reset, pairs could be written to a row
            // position left over from the section before.
            currentRow = -1;
            continue;
        }
        // The value is converted before it is stored, so "-" becomes null and the label still
        // leaves its key in the object.
        const QJsonValue v = jsonTextValue(value);
        if (currentArray >= 0 && currentRow >= 0)
            addUniquePair(sections[currentArray].rows[currentRow], canonicalCnrcFieldName(name), v);
        else if (currentObject >= 0)
            addUniquePair(sections[currentObject].object, canonicalCnrcFieldName(name), v);
    }
    DetailJson out;
    for (const Section& s : sections) {
        // An array section without rows still gives an empty array, so its key shows that the page
        // had the section.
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

// Reads a member as text. Null, absent, object and array values come out empty, which lets the
// builders pass on to their next source. Numbers use 17 significant digits, enough to tell any two
// doubles apart.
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

// Keeps the first run of digits: "16000 Alger" gives "16000". Text without a digit comes back
// trimmed rather than empty.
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
    // Both numbers are compared in their normalised form: two characters, the letter at position
    // 2, then seven characters. With 16B0123456 shown and 16D0123456 asked for, the rest agrees
    // and the result is 16D0123456.
    const QString t = normalizeHeader(text);
    const QString r = normalizeHeader(rc);
    // The sizes are tested first because the later tests index into both strings. A different
    // prefix or different seven characters mean another register number, and then the portal's
    // text is returned as it stands, only trimmed.
    if (t.size() >= 10 && r.size() >= 10 && t.left(2) == r.left(2) &&
        t.mid(3, 7).compare(r.mid(3, 7), Qt::CaseInsensitive) == 0 && QStringLiteral("ABCD").contains(r[2])) {
        QString out = t;
        out[2] = r[2];
        return out;
    }
    return text.trimmed();
}

} // namespace

// The order of the steps matters: lower case and folding come first, because the final pattern
// turns whatever is not a-z or 0-9 into "_". A label made only of punctuation ends up empty.
QString normalizeCnrcFieldName(const QString& label)
{
    QString s = label.trimmed();
    // Only A to Z are lowered. A capital accented letter is not in the folds either and becomes
    // "_": "RÉGIME JURIDIQUE" gives r_gime_juridique, which the alias table leads to the same key
    // as "Régime juridique".
    for (QChar& c : s)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    // A straight quote is removed, joining its neighbours (d'inscription gives dinscription). A
    // typographic apostrophe is not, and becomes "_" later (d_inscription); the alias table lists
    // both forms.
    s.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
    static const struct
    {
        const char* letters;
        char base;
    } folds[] = {{"°", 'o'}, {"àáâä", 'a'}, {"ç", 'c'},    {"èéêë", 'e'}, {"ìíîï", 'i'},
                 {"ñ", 'n'}, {"òóôö", 'o'}, {"ùúûü", 'u'}, {"ýÿ", 'y'}};
    // The letters take several bytes each in UTF-8, so the literal is decoded before it is walked;
    // going byte by byte would split them.
    for (const auto& f : folds)
        for (QChar from : QString::fromUtf8(f.letters))
            s.replace(from, QLatin1Char(f.base));
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    s.replace(others, QStringLiteral("_"));
    // A label in brackets or with a final mark would otherwise keep an outer "_": "(Nom)" gives
    // nom, not _nom_.
    while (s.startsWith(QLatin1Char('_')))
        s.remove(0, 1);
    while (s.endsWith(QLatin1Char('_')))
        s.chop(1);
    return s;
}

// A label the table does not know keeps its normalised name, so a new portal field still reaches
// "search_result" or "detail" instead of being lost.
QString canonicalCnrcFieldName(const QString& label)
{
    const QString n = normalizeCnrcFieldName(label);
    return fieldAliases().value(n, n);
}

// Like the field lookup, with an unknown title kept as its own key. Such a section appears in
// "detail" and in the list of sections, but no builder reads it.
QString canonicalCnrcSectionName(const QString& title)
{
    const QString n = normalizeCnrcFieldName(title);
    return sectionAliases().value(n, n);
}

// No-break spaces are replaced before trimming and also inside the text. Only a lone hyphen counts
// as no value; one within a longer text stays.
QJsonValue jsonTextValue(const QString& text)
{
    QString s = text;
    s.replace(QChar(0x00A0), QLatin1Char(' '));
    s = s.trimmed();
    if (s.isEmpty() || s == QLatin1String("-"))
        return QJsonValue::Null;
    return s;
}

// Never overwrites: three pairs named nom are stored as nom, nom_2 and nom_3 in the order they
// arrive. Readers that ask for the plain name therefore get the first one.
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

// Reads only the first row. Pairs count from the first "Resultat 1" style line up to the next one;
// what stands before is ignored, and without such a line the object is empty.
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

// The plain JSON of the detail, without the section order, which only normalized() needs.
QJsonObject detailSummaryToJson(const QString& detailSummary)
{
    return readDetail(detailSummary).object;
}

namespace {

const char* const kCwi = "commune_wilaya_inscription";
const char* const kCwi2 = "commune_wilaya_inscription_2";

// The sections of the portal's detail page a normalized answer is read from, with the search row `s`
// and the portal's secondary address.
struct DetailSections
{
    // These three are references, so the result and both JSON objects must outlive this helper.
    // normalized() sees to that by keeping it as a local. The section objects below are held by
    // value.
    const PortalSearchResult& r;
    const QJsonObject& s;
    const QJsonObject& d;
    QJsonObject ii, ic, is, sg, lc, ilc, al, af;
    QString sa, sc;
    bool secondary = false; // a secondary establishment: its register number ends in a pair other than 00

    DetailSections(const PortalSearchResult& result, const QJsonObject& search, const QJsonObject& detail)
        : r(result), s(search), d(detail), ii(jsonChildObject(detail, "informations_inscription")),
          ic(jsonChildObject(detail, "informations_commercant")),
          is(jsonChildObject(detail, "information_societe")), sg(jsonChildObject(detail, "siege_social")),
          lc(jsonChildObject(detail, "local_commercial")),
          ilc(jsonChildObject(detail, "informations_local_commercial")),
          al(jsonChildObject(detail, "appartenance_local")),
          af(jsonChildObject(detail, "appartenance_fonds")), sa(result.secondaryAddress),
          sc(result.secondaryCommuneWilaya)
    {
        // Looks for a hyphen and exactly two digits at the end of the number asked for: "- 03"
        // marks a secondary establishment, while "-00" or no such tail marks the main one.
        static const QRegularExpression secondaryTail(QStringLiteral("-\\s*(\\d{2})\\s*$"));
        const QRegularExpressionMatch tail = secondaryTail.match(result.rc);
        secondary = tail.hasMatch() && tail.captured(1) != QLatin1String("00");
    }
    static QString f(const QJsonObject& o, const char* name) { return stringField(o, QLatin1String(name)); }
    static QString postal(const QJsonObject& o) { return firstDigits(f(o, "code_postal")); }

    // For a secondary establishment the number asked for is returned as it is, with its tail.
    // Otherwise the detail's number comes before the search row's, with the letter put right
    // against the number asked for.
    QString registrationNumber() const
    {
        return secondary
                   ? r.rc
                   : alignRcLetter(firstNonEmpty({f(ii, "numero_inscription"), f(s, "numero_inscription")}),
                                   r.rc);
    }
    // The state may stand in several sections; the first one filled wins, with the search row as
    // last resort. Both the entity and the registration record use this, so the two cannot
    // disagree.
    QString status() const
    {
        return firstNonEmpty({f(ii, "etat"), f(is, "etat"), f(ic, "etat"), f(sg, "etat"), f(lc, "etat"),
                              f(ilc, "etat"), f(s, "etat")});
    }
};

// Who is registered: the kind, the numbers, the names (a company by its name, a person by name and
// first name) and the company's figures.
QJsonObject entityJson(const DetailSections& x)
{
    // A short name for the static reader, to keep the source lists below legible.
    const auto f = &DetailSections::f;
    const PortalSearchResult& r = x.r;
    // Same rule as registrationNumber(), except that cle_detail is tried before the printed
    // number.
    const QString detailKey =
        x.secondary ? r.rc
                    : alignRcLetter(firstNonEmpty({f(x.ii, "cle_detail"), f(x.ii, "numero_inscription"),
                                                   f(x.s, "cle_detail")}),
                                    r.rc);
    const QString legalName =
        firstNonEmpty({f(x.is, "raison_sociale_nom_commercial"), f(x.s, "raison_sociale_nom_commercial")});
    const QString tradeName = firstNonEmpty({f(x.lc, "nom_commercial"), f(x.ilc, "nom_commercial")});
    const QString lastName = firstNonEmpty({f(x.ic, "nom"), f(x.s, "nom")});
    const QString firstName = firstNonEmpty({f(x.ic, "prenom"), f(x.s, "prenom")});
    QString displayName;
    if (r.target == RcTarget::PersonneMorale) {
        displayName = firstNonEmpty({legalName, tradeName});
    } else {
        // The trim removes the joining space when only one of the two names is known, and leaves
        // an empty text when both are missing. Only then do the company names serve.
        displayName = (lastName + QLatin1Char(' ') + firstName).trimmed();
        if (displayName.isEmpty())
            displayName = firstNonEmpty({legalName, tradeName, lastName, firstName});
    }

    QJsonObject entity;
    // Without a target label the kind counts as unknown and the code is null. Otherwise
    // PersonneMorale gives B and any other target gives A.
    entity.insert("type_code", r.targetLabel.isEmpty()
                                   ? QJsonValue(QJsonValue::Null)
                                   : QJsonValue(r.target == RcTarget::PersonneMorale ? "B" : "A"));
    // Each key is written even when its value is missing, as null, so readers find the same
    // members for a person and for a company.
    entity.insert("type_label", jsonTextValue(r.targetLabel));
    entity.insert("rc", jsonTextValue(r.rc));
    entity.insert("detail_key", jsonTextValue(detailKey));
    entity.insert("registration_number", jsonTextValue(x.registrationNumber()));
    entity.insert("status", jsonTextValue(x.status()));
    entity.insert("display_name", jsonTextValue(displayName));
    entity.insert("legal_name", jsonTextValue(legalName));
    entity.insert("trade_name", jsonTextValue(tradeName));
    entity.insert("last_name", jsonTextValue(lastName));
    entity.insert("first_name", jsonTextValue(firstName));
    entity.insert("nationality",
                  jsonTextValue(firstNonEmpty({f(x.is, "nationalite"), f(x.ic, "nationalite")})));
    entity.insert("legal_form", jsonTextValue(f(x.is, "forme_juridique")));
    entity.insert("legal_regime", jsonTextValue(f(x.is, "regime_juridique")));
    entity.insert("nis", jsonTextValue(f(x.is, "nis")));
    entity.insert("nif", jsonTextValue(f(x.is, "nif")));
    entity.insert("nin", jsonTextValue(f(x.ic, "nin")));
    entity.insert("capital", jsonTextValue(f(x.is, "capital")));
    return entity;
}

QJsonObject registrationJson(const DetailSections& x)
{
    const auto f = &DetailSections::f;
    QJsonObject registration;
    registration.insert("registration_number", jsonTextValue(x.registrationNumber()));
    registration.insert("registration_date", jsonTextValue(f(x.ii, "date_immatriculation")));
    // The company section's date comes first; the registration section's is used only when that
    // one is empty.
    registration.insert("modification_date", jsonTextValue(firstNonEmpty({f(x.is, "date_modification"),
                                                                          f(x.ii, "date_modification")})));
    // A radiation date may stand in any of these sections, so all of them are asked before the
    // search row. Null means that none of them gave one.
    registration.insert("radiation_date",
                        jsonTextValue(firstNonEmpty({f(x.ii, "date_radiation"), f(x.is, "date_radiation"),
                                                     f(x.ic, "date_radiation"), f(x.sg, "date_radiation"),
                                                     f(x.lc, "date_radiation"), f(x.ilc, "date_radiation"),
                                                     f(x.s, "date_radiation")})));
    registration.insert("status", jsonTextValue(x.status()));
    return registration;
}

// The main address: a secondary establishment's premises first, else the trader's home or the head
// office.
QJsonObject primaryAddressJson(const DetailSections& x)
{
    const auto f = &DetailSections::f;
    const auto postal = &DetailSections::postal;
    QJsonObject primary;
    if (x.secondary) {
        primary.insert("address", jsonTextValue(firstNonEmpty({f(x.lc, "adresse"), f(x.ilc, "adresse"), x.sa,
                                                               f(x.ic, "adresse_du_domicile"),
                                                               f(x.ic, "adresse"), f(x.sg, "adresse")})));
        // The trader section can hold the commune label twice, the second stored with "_2" by
        // addUniquePair. The second is taken as that of the premises, so it comes before the plain
        // one here; for a main establishment the plain one comes first.
        primary.insert("commune_wilaya",
                       jsonTextValue(firstNonEmpty({f(x.lc, kCwi), f(x.ilc, kCwi), f(x.ic, kCwi2), x.sc,
                                                    f(x.ic, kCwi), f(x.sg, kCwi), f(x.s, kCwi)})));
        primary.insert("postal_code", jsonTextValue(firstNonEmpty(
                                          {postal(x.lc), postal(x.ilc), postal(x.ic), postal(x.sg)})));
    } else {
        // A main establishment turns the order round: home, then head office, and the business
        // premises only when both are empty.
        primary.insert("address", jsonTextValue(firstNonEmpty(
                                      {f(x.ic, "adresse_du_domicile"), f(x.ic, "adresse"), f(x.sg, "adresse"),
                                       f(x.ilc, "adresse"), f(x.lc, "adresse"), x.sa})));
        primary.insert("commune_wilaya",
                       jsonTextValue(firstNonEmpty({f(x.ic, kCwi), f(x.ic, kCwi2), f(x.sg, kCwi),
                                                    f(x.lc, kCwi), f(x.ilc, kCwi), x.sc, f(x.s, kCwi)})));
        primary.insert("postal_code", jsonTextValue(firstNonEmpty(
                                          {postal(x.ic), postal(x.sg), postal(x.ilc), postal(x.lc)})));
    }
    // Telephone, fax and e-mail do not depend on the kind of establishment: the head office is
    // asked first, then the trader section.
    primary.insert("telephone", jsonTextValue(firstNonEmpty({f(x.sg, "telephone"), f(x.ic, "telephone")})));
    primary.insert("fax", jsonTextValue(firstNonEmpty({f(x.sg, "fax"), f(x.ic, "fax")})));
    primary.insert("email", jsonTextValue(firstNonEmpty({f(x.sg, "email"), f(x.ic, "email"), f(x.is, "email"),
                                                         f(x.ilc, "email"), f(x.lc, "email")})));
    return primary;
}

// The place of business, whatever the kind of establishment: address, commune, postal code and
// e-mail ask the premises' sections first. The trade name and the start date begin with the trader
// section instead.
QJsonObject commercialLocationJson(const DetailSections& x)
{
    const auto f = &DetailSections::f;
    const auto postal = &DetailSections::postal;
    QJsonObject location;
    location.insert("trade_name",
                    jsonTextValue(firstNonEmpty(
                        {f(x.ic, "nom_commercial"), f(x.lc, "nom_commercial"), f(x.ilc, "nom_commercial")})));
    location.insert("start_date", jsonTextValue(firstNonEmpty({f(x.ic, "date_debut_exploitation"),
                                                               f(x.lc, "date_debut_exploitation"),
                                                               f(x.ilc, "date_debut_exploitation")})));
    location.insert("address", jsonTextValue(firstNonEmpty(
                                   {f(x.lc, "adresse"), f(x.ilc, "adresse"), f(x.ic, "adresse"), x.sa})));
    location.insert("commune_wilaya", jsonTextValue(firstNonEmpty({f(x.lc, kCwi), f(x.ilc, kCwi),
                                                                   f(x.ic, kCwi2), f(x.ic, kCwi), x.sc})));
    location.insert("postal_code", jsonTextValue(firstNonEmpty({postal(x.lc), postal(x.ilc), postal(x.ic)})));
    location.insert("email",
                    jsonTextValue(firstNonEmpty({f(x.lc, "email"), f(x.ilc, "email"), f(x.ic, "email"),
                                                 f(x.sg, "email"), f(x.is, "email")})));
    return location;
}

// The rows of a table of the detail page, each member renamed.
QJsonArray detailRows(const QJsonObject& d, const char* source,
                      const std::vector<std::pair<const char*, const char*>>& members)
{
    // `members` pairs the English name with the portal key, in that order. A missing section gives
    // an empty array, and a field missing from a row gives null.
    QJsonArray out;
    for (const QJsonValue& v : d.value(QLatin1String(source)).toArray()) {
        if (!v.isObject())
            continue;
        const QJsonObject row = v.toObject();
        QJsonObject o;
        // The portal's own row number when there is one, else 0; it is not recomputed from the
        // position.
        o.insert("index", row.value("index").isDouble() ? row.value("index").toInt() : 0);
        for (const auto& [to, from] : members)
            o.insert(QLatin1String(to), jsonTextValue(stringField(row, QLatin1String(from))));
        out.append(o);
    }
    return out;
}

// Joins the parts into the record. The caller passes summaries already parsed, so that
// searchResultToJsonObject can show the same objects beside it without reading the text twice.
QJsonObject normalized(const PortalSearchResult& r, const QJsonObject& s, const DetailJson& detail)
{
    const DetailSections x(r, s, detail.object);
    const auto f = &DetailSections::f;
    QJsonObject localOwnership;
    localOwnership.insert("nature_acquisition", jsonTextValue(f(x.al, "nature_acquisition")));
    localOwnership.insert("owner_name", jsonTextValue(f(x.al, "proprietaire")));
    localOwnership.insert("address", jsonTextValue(f(x.al, "adresse")));
    localOwnership.insert("lease_duration", jsonTextValue(f(x.al, "duree_bail")));
    QJsonObject fundOwnership;
    fundOwnership.insert("nature_acquisition", jsonTextValue(f(x.af, "nature_acquisition")));
    // The section keys in the order of the page, including repeated ones such as siege_social_2
    // and unknown ones kept under their own name.
    QJsonArray sections;
    for (const QString& name : detail.order)
        sections.append(name);

    const QJsonObject& d = detail.object;
    QJsonObject n;
    n.insert("entity", entityJson(x));
    n.insert("registration", registrationJson(x));
    n.insert("primary_address", primaryAddressJson(x));
    n.insert("commercial_location", commercialLocationJson(x));
    n.insert("local_ownership", localOwnership);
    n.insert("fund_ownership", fundOwnership);
    n.insert("activities",
             detailRows(
                 d, "activites",
                 {{"code", "code_activite"}, {"label", "activite"}, {"approval_number", "numero_agrement"}}));
    n.insert("stakeholders", detailRows(d, "associes_physiques",
                                        {{"full_name", "nom_prenom"},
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
    n.insert("changes",
             detailRows(d, "modifications",
                        {{"modification_date", "date_modification"}, {"reason", "motif_modification"}}));
    n.insert("available_sections", sections);
    return n;
}

} // namespace

// Both temporaries live until normalized() has returned, so the references held inside stay valid
// during the call.
QJsonObject searchResultToNormalizedJsonObject(const PortalSearchResult& result)
{
    return normalized(result, searchSummaryToJson(result.searchSummary), readDetail(result.detailSummary));
}

// Works for a failed or empty search too: the members are still written, with empty objects where
// a summary had nothing to read.
QJsonObject searchResultToJsonObject(const PortalSearchResult& result)
{
    const QJsonObject s = searchSummaryToJson(result.searchSummary);
    const DetailJson d = readDetail(result.detailSummary);
    QJsonObject root;
    root.insert("success", result.success);
    root.insert("rc", result.rc);
    // Unlike the entity's type_code, which is null, this one is an empty text when the target
    // label is missing.
    root.insert("target_code",
                result.targetLabel.isEmpty() ? "" : (result.target == RcTarget::PersonneMorale ? "B" : "A"));
    root.insert("target_label", result.targetLabel);
    root.insert("search_result", s);
    root.insert("detail", d.object);
    root.insert("normalized", normalized(result, s, d));
    root.insert("search_page_url", result.searchPageUrl);
    // Left out when there is no message, so its presence alone tells a reader that the portal
    // answered with one.
    if (!result.noResultMessage.isEmpty())
        root.insert("no_result_message", result.noResultMessage);
    return root;
}

QString searchResultToJson(const PortalSearchResult& result)
{
    // toJson returns UTF-8 bytes, hence the explicit decoding.
    return QString::fromUtf8(QJsonDocument(searchResultToJsonObject(result)).toJson(QJsonDocument::Compact));
}

} // namespace vorta::registry
