/*
 * Feeds fixed strings to the routines that decode portal pages, build form bodies and addresses,
 * and turn result text into JSON, and compares what they return character for character. Routines
 * that take one string and return one go through expectAll; the others are compared one by one.
 * The summaries used in the JSON tests have the line layout that the table and section readers
 * produce: a title, then "name : value" lines, with a blank line between blocks.
 */
#include "registry/html_text.h"
#include "registry/portal_client.h"
#include "registry/portal_pages.h"
#include "registry/result_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace vorta::registry;

namespace {
struct TextCase
{
    const char* input;
    const char* expected;
};
// Takes a plain function pointer, so only routines with this exact signature fit. Both texts are
// read as UTF-8, and a mismatch does not stop the cases after it.
void expectAll(QString (*f)(const QString&), std::initializer_list<TextCase> cases)
{
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(f(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected));
    }
}
} // namespace

TEST(PortalText, HtmlRoutines)
{
    // Code point 128512 lies beyond 16 bits, so it becomes a surrogate pair in the QString, given
    // here as its four UTF-8 bytes. An unknown name, a lone ampersand and code 0 stay as written.
    expectAll(htmlDecode, {{"a &amp; b", "a & b"},
                           {"&eacute;t&eacute;", "été"},
                           {"&#233;&#xE9;", "éé"},
                           {"&#128512;", "\xF0\x9F\x98\x80"},
                           {"R&D &nosuch; &", "R&D &nosuch; &"},
                           {"&#0;", "&#0;"}});
    // A tag parts the words on either side of it, and runs of blanks then shrink to one space. A
    // decoded &lt; is not taken for the start of a tag.
    expectAll(htmlToText,
              {{"<b>SARL</b>\r\n  <i>X</i>", "SARL X"}, {"a<br/>b</p >c", "a b c"}, {"&nbsp;x&lt;", "x<"}});
    // Script and style elements go with their content, not just their tags.
    expectAll(htmlToPlainText,
              {{"<script>alert('x')</script><b>Nom</b><style>b{}</style> &amp; fils", "Nom & fils"}});
    expectAll(collapseWhitespace, {{"\t a \r\n b  ", "a b"}});
    expectAll(jsUnescape,
              {{R"(http:\/\/h\x2Fp?a=1\u0026b)", R"(http://h/p?a=1\u0026b)"}, {R"(\"q\" &amp;)", "\"q\" &"}});
    expectAll(htmlEscape, {{"<a href=\"x\">&</a>", "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;"}});
    // Accents, outer blanks and the final colon go. The short "Date de Naiss" is completed, while
    // the full label keeps its own capital.
    expectAll(normalizeCnrcLabel, {{" Prénom du mère : ", "Prenom du mere"},
                                   {"Date de Naiss:", "Date de naissance"},
                                   {"Date de Naissance", "Date de Naissance"},
                                   {"Informations Société", "Informations Societe"}});
}

TEST(PortalText, FormsQueriesAndAddresses)
{
    NameValueList f;
    f.set("a b", "é&");
    f.set("empty", "");
    f.set("c", "1");
    // Setting a name again replaces its value, so c ends up empty and is left out of the output
    // just like the field named empty.
    f.set("c", "");
    f.set("d", "x");
    EXPECT_EQ(encodeFormBody(f), "a%20b=%C3%A9%26&d=x");
    // The separator depends on the address: ? when it has no query yet, & when it has one. An
    // empty list adds neither.
    EXPECT_EQ(appendQueryParams("http://h/p", f), "http://h/p?a%20b=%C3%A9%26&d=x");
    EXPECT_EQ(appendQueryParams("http://h/p?z=1", f), "http://h/p?z=1&a%20b=%C3%A9%26&d=x");
    EXPECT_EQ(appendQueryParams("http://h/p", NameValueList()), "http://h/p");

    // Mixed case, both kinds of quotes, a blank after the equals sign and an earlier element with
    // another id, to show what the tag search tolerates.
    const QString form =
        R"(<p id="x"><FORM class='c' ACTION= 'http://h/a?x=1&amp;y=2' id='LoginForm'><input name="k" type="hidden" value="v&amp;w">)";
    EXPECT_EQ(tagAttribute(findFormTag(form, "loginform"), "action"), "http://h/a?x=1&y=2");
    EXPECT_EQ(hiddenFieldValue(form, "k"), "v&w");
    // Wrapping the calls lets routines with different parameters share one table.
    const struct
    {
        std::function<void()> call;
        const char* message;
    } errors[] = {
        {[&] { findFormTag(form, "other"); }, "Impossible de trouver le formulaire other."},
        {[&] { findFormTag(R"(<div id="f">)", "f"); }, "Debut du tag form introuvable pour f."},
        {[&] { tagAttribute("<form id=\"f\">", "action"); },
         "Impossible de trouver l'attribut action dans le formulaire."},
        {[&] { tagAttribute("<form action=x>", "action"); }, "Attribut action mal forme dans le formulaire."},
        {[&] { tagAttribute("<form action=\"x>", "action"); },
         "Fin de l'attribut action introuvable dans le formulaire."},
        {[&] { hiddenFieldValue(form, "missing"); }, "Champ cache introuvable: missing"},
    };
    for (const auto& e : errors) {
        try {
            e.call();
            // Reached only when the call returns normally, which would otherwise pass unnoticed.
            ADD_FAILURE() << e.message;
        } catch (const RegistryError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(e.message));
        }
    }

    // A blank address gives the default one, the portal's home page gets /login with or without
    // its final slash, and another page is only trimmed.
    expectAll(normalizeLoginUrl, {{" ", "https://sidjilcom.cnrc.dz/fr/web/sidjilcom/login"},
                                  {"https://p.dz/fr/web/sidjilcom", "https://p.dz/fr/web/sidjilcom/login"},
                                  {"https://p.dz/fr/web/sidjilcom/", "https://p.dz/fr/web/sidjilcom/login"},
                                  {" https://p.dz/autre ", "https://p.dz/autre"}});
    // The base ends after the language part /fr if there is one, else after host and port; text
    // without a scheme gives the default portal.
    expectAll(portalBaseUrl, {{"https://p.dz/fr/web/sidjilcom/login", "https://p.dz/fr"},
                              {"http://p.dz:8080/x/y", "http://p.dz:8080"},
                              {"p.dz", "https://sidjilcom.cnrc.dz"}});
}

TEST(PortalText, ResultTablesAndNoResultTexts)
{
    // An empty header cell moves the headers after it one place left.
    const QString table = "<table><tr><th>Nom</th><th></th><th>Etat</th></tr>"
                          "<tr><td>A</td><td>B</td><td>C</td><td>D</td><td><a onclick=\"get_details( 'K1' "
                          ")\">Voir</a></td></tr>"
                          "<tr><td> </td></tr></table>";
    // Two headers remain for five cells: A and B take them, C and D fall back to their column
    // numbers, and the link gives its key instead of its text. The blank row makes no second
    // result.
    EXPECT_EQ(resultTableToText(table),
              "Resultat 1\r\nNom : A\r\nEtat : B\r\nColonne 3 : C\r\nColonne 4 : D\r\nCle detail : K1");
    EXPECT_EQ(scoreResultTable(table), 225);
    // Both tables have the same shape, and the first one is taken.
    EXPECT_EQ(bestResultTable("<table><tr><td>1</td></tr></table><table><tr><td>2</td></tr></table>"),
              "Resultat 1\r\nColonne 1 : 1");
    // An empty return means no such text was found. A phrase inside a script counts too, but
    // yields a fixed sentence.
    expectAll(detectNoResult,
              {{"<p>ok</p>", ""},
               {"<span class=x> Aucun resultat pour 08A </span>", "Aucun resultat pour 08A"},
               {"<script>var t = 'pas de r';</script>", "Pas de resultat exploitable detecte pour ce RC."},
               {"<b>Aucun résultat</b>", "Aucun resultat trouve pour ce RC."}});
    EXPECT_EQ(tableToText("T", "Ligne",
                          "<table><tr><th>H</th></tr><tr><td>a</td><td>b</td><td>c</td></tr></table>"),
              "T\r\nLigne 1\r\nH : a\r\nColonne 2 : b\r\nColonne 3 : c");
    // A key is listed once however often it occurs, and A comes before b although b is first in
    // the text.
    EXPECT_EQ(detailKeys("get_details('b') get_detailpm( 'A' ) get_details('b')"), QStringList({"A", "b"}));
    // Labels are read in pairs, name then value. The Nom whose value is a date is dropped, whereas
    // the one with X is kept.
    EXPECT_EQ(
        parseSpanSections(
            "<span>Informations Inscription :<span><label>Nom</label><label>01/02/2003</label>"
            "<label>Etat</label><label>Actif</label><span>Autre : <span><label>Nom</label><label>X</label>"),
        "Informations Inscription\r\nEtat : Actif\r\n\r\nAutre\r\nNom : X");
}

TEST(ResultJson, NamesSectionsAndValues)
{
    // An apostrophe vanishes and joins its neighbours, while other punctuation and blanks become a
    // single underscore, with none left at the end.
    expectAll(normalizeCnrcFieldName, {{"Numéro d'inscription", "numero_dinscription"},
                                       {"N° R.C.", "no_r_c"},
                                       {"  Date d'immatriculation : ", "date_dimmatriculation"}});
    // Known names get a fixed key, so the first one loses the d that plain normalizing leaves in;
    // an unknown name keeps its normalized form.
    expectAll(canonicalCnrcFieldName, {{"Numéro d'inscription", "numero_inscription"},
                                       {"Téléphone", "telephone"},
                                       {"Qualité", "qualite"},
                                       {"E-mail", "email"},
                                       {"Inconnu ici", "inconnu_ici"}});
    expectAll(canonicalCnrcSectionName, {{"Activite exercee", "activites"},
                                         {"Siège social", "siege_social"},
                                         {"Appartenance du local", "appartenance_local"},
                                         {"Ligne 2", "ligne_2"}});
    // A lone dash or a no-break space stands for no value and becomes JSON null.
    EXPECT_TRUE(jsonTextValue(" - ").isNull());
    EXPECT_TRUE(jsonTextValue("\u00A0").isNull());
    EXPECT_EQ(jsonTextValue(" a\u00A0b ").toString(), "a b");

    // A repeated name gets the suffix _2. "Ligne 1" opens a section of its own, which leaves the
    // one before it empty, and "Modification 1" becomes an array element with index 1.
    const QJsonObject d = detailSummaryToJson(
        "Detail Sidjilcom\r\n\r\nInformations Commercant\r\nCommune/Wilaya d'inscription : A\r\n"
        "Commune/Wilaya d'inscription : B\r\n\r\nInformations complementaires\r\nLigne 1\r\n"
        "Colonne 1 : x\r\n\r\nModifications\r\nModification 1\r\nDate modification : 01/01/2020\r\n"
        "Motif de modification : -");
    // QJsonObject keeps its keys sorted, so the expected text is alphabetical and not in the order
    // of the summary.
    EXPECT_EQ(
        QJsonDocument(d).toJson(QJsonDocument::Compact),
        R"({"informations_commercant":{"commune_wilaya_inscription":"A","commune_wilaya_inscription_2":"B"},)"
        R"("informations_complementaires":{},"ligne_1":{"colonne_1":"x"},)"
        R"("modifications":[{"date_modification":"01/01/2020","index":1,"motif_modification":null}]})");
    // Only the first result is converted; the second one's Etat does not overwrite it.
    EXPECT_EQ(
        QJsonDocument(
            searchSummaryToJson(
                "Recherche\r\nResultat 1\r\nEtat : Actif\r\nCle detail : K\r\n\r\nResultat 2\r\nEtat : X"))
            .toJson(QJsonDocument::Compact),
        R"({"cle_detail":"K","etat":"Actif"})");

    PortalSearchResult empty;
    empty.rc = "08A1842660-01";
    empty.targetLabel = "Personnes Physiques";
    // With no detail key found, the rc takes its place. The registration object keeps its five
    // keys even when there is nothing to put in them.
    const QJsonObject n = searchResultToNormalizedJsonObject(empty);
    EXPECT_EQ(n.value("entity").toObject().value("detail_key").toString(), "08A1842660-01");
    EXPECT_TRUE(n.value("entity").toObject().value("nif").isNull());
    EXPECT_TRUE(n.value("activities").toArray().isEmpty());
    EXPECT_EQ(n.value("registration").toObject().keys(),
              QStringList({"modification_date", "radiation_date", "registration_date", "registration_number",
                           "status"}));
}
