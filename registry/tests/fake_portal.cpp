/*
 * Plays two websites for the client tests: a register portal and a tax-id page, each a handler
 * behind a FakeHttpServer. FakePortal::handle() picks the answer from the path and supports the
 * order a client goes through: log in and receive a cookie, open the search form, post a number,
 * call /prepare with the key of the result, then open /detail. Two pieces of state link these
 * requests: the session number inside the cookie, and the key that /prepare stores under a mutex
 * for /detail to read. Certain numbers are wired to delays, oversized bodies, refusals or unusual
 * data, and the client tests rely on them.
 */
#include "registry/tests/fake_portal.h"

#include <QUrlQuery>

namespace vorta::registry::testing {

namespace {

const QByteArray kLogin = "_com_liferay_login_web_portlet_LoginPortlet_";
const QByteArray kPid =
    "dz_cnrc_sidjilcom_recherchedetaillee_portlet_RechercheDetailleePortlet_INSTANCE_yxIgukiX3JGK";
const QByteArray kNs = "_" + kPid + "_";

// Decodes percent escapes and leaves '+' alone, so a space has to arrive as %20. A repeated name
// keeps its last value, "a=" gives an empty value, and a pair without a name or '=' is dropped.
QMap<QByteArray, QByteArray> formFields(const QByteArray& body)
{
    QMap<QByteArray, QByteArray> out;
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq > 0)
            out.insert(QByteArray::fromPercentEncoding(pair.left(eq)),
                       QByteArray::fromPercentEncoding(pair.mid(eq + 1)));
    }
    return out;
}

QByteArray queryValue(const QByteArray& target, const QByteArray& name)
{
    const qsizetype q = target.indexOf('?');
    return q < 0 ? QByteArray() : formFields(target.mid(q + 1)).value(name);
}

FakeReply html(const QByteArray& body, int delayMs = 0)
{
    FakeReply r;
    r.headers << qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=ISO-8859-1"));
    r.body = body;
    r.delayMs = delayMs;
    return r;
}

// Several values need work from the reader of the page: the NIF is padded with spaces, the NIS is
// a dash, the postal code carries a town name and the company name an entity. The tests expect
// 000116012345678, null, 16000 and "SARL ATLAS & FILS".
const char* kPmDetail = R"(
<div id="tab_0">
<div class="tecket"><span>Informations Inscription :</span></div>
<label>Num&eacute;ro d'inscription</label><label>16B0123456</label>
<label>Date d'immatriculation</label><label>12/03/2010</label>
<label>Etat</label><label>Actif</label>
<label>Date modification</label><label>05/01/2024</label>
<div class="tecket"><span>Information Soci&eacute;t&eacute;</span></div>
<label>Raison Sociale / Nom commercial</label><label>SARL ATLAS &amp; FILS</label>
<label>NIF</label><label> 000116012345678 </label>
<label>NIS</label><label>-</label>
<label>Forme juridique</label><label>SARL</label>
<div class="tecket"><span>Si&egrave;ge social</span></div>
<label>Adresse</label><label>12 RUE DES FRERES</label>
<label>Commune/Wilaya d'inscription</label><label>ALGER CENTRE/ALGER</label>
<label>Code postal</label><label>16000 Alger</label>
<label>Email</label><label>contact@atlas.dz</label>
</div>
<div id="tab_1"><table><tr><th>Code activit&eacute;</th><th>Activit&eacute;</th></tr>
<tr><td>407101</td><td>Commerce de gros</td></tr><tr><td>407102</td><td>Importation</td></tr></table></div>
<div id="tab_2"><table><tr><th>Nom/Pr&eacute;nom</th><th>Qualit&eacute;</th></tr>
<tr><td>BENALI Karim</td><td>G&eacute;rant</td></tr></table></div>
<div id="tab_4"><table><tr><th>Date modification</th><th>Motif de modification</th></tr>
<tr><td>05/01/2024</td><td>Transfert du si&egrave;ge</td></tr></table></div>)";

// Has no label for the commune, though the test expects ORAN/ORAN for this establishment; ORAN
// appears in its row of the /secondaires list.
const char* kSecondaryDetail = R"(
<div id="tab_0">
<div class="tecket"><span>Informations Inscription</span></div>
<label>Num&eacute;ro d'inscription</label><label>16B0123456</label>
<label>Etat</label><label>Actif</label>
<div class="tecket"><span>Information Soci&eacute;t&eacute;</span></div>
<label>Raison Sociale / Nom commercial</label><label>SARL ATLAS &amp; FILS</label>
<div class="tecket"><span>Local commercial</span></div>
<label>Adresse</label><label>ZONE INDUSTRIELLE LOT 4</label>
<label>Code postal</label><label>31000</label>
</div>)";

// Labels repeat with different meanings: "Nom" holds a date in the first section and the surname
// in the second, and the commune label occurs twice in a row, BECHAR/BECHAR then KENADSA/BECHAR.
// The tests expect the date to be left out and the second commune to be kept under its own key.
const char* kPpDetail = R"(
<div id="tab_0">
<span>Informations Inscription : <span></span></span>
<label>Num&eacute;ro d'inscription</label><label>08A1842660</label>
<label>Nom</label><label>15/06/2001</label>
<label>Date d'immatriculation</label><label>15/06/2001</label>
<span>Informations Commer&ccedil;ant : <span></span></span>
<label>Nom</label><label>SAIDI</label><label>Pr&eacute;nom</label><label>Amina</label>
<label>Commune/Wilaya d'inscription</label><label>BECHAR/BECHAR</label>
<label>Commune/Wilaya d'inscription</label><label>KENADSA/BECHAR</label>
<label>Adresse du domicile</label><label>Cit&eacute; 5 Juillet</label>
</div>
<div id="tab_1"><table><tr><th>Code activit&eacute;</th><th>Activit&eacute;</th></tr>
<tr><td>601201</td><td>Boulangerie</td></tr></table></div>)";

} // namespace

FakePortal::FakePortal(const QString& certFile, const QString& keyFile)
{
    // The handler runs on the server's threads and uses the other members. m_server is the last
    // member declared, hence the first destroyed, and its destructor joins those threads while the
    // mutex and the prepared key still exist.
    m_server = std::make_unique<FakeHttpServer>([this](const FakeRequest& r) { return handle(r); }, certFile,
                                                keyFile);
    m_base = m_server->baseUrl().toLatin1();
}

QByteArray FakePortal::page(const QByteArray& body) const
{
    return "<!DOCTYPE html><html><head><title>Sidjilcom</title></head><body>" + body + "</body></html>";
}

bool FakePortal::loggedIn(const FakeRequest& r) const
{
    // expireSessions() raises the number, so a cookie s1 no longer matches once the portal is at
    // 2. Other cookies may stand beside it, as the header is searched for the pair.
    return r.headers.value("cookie").contains("JSESSIONID=s" + QByteArray::number(m_session.load()));
}

FakeReply FakePortal::handle(const FakeRequest& r)
{
    const QByteArray path = r.path();
    const QByteArray loginForm =
        "<form action=\"" + m_base +
        "/fr/web/sidjilcom/login?p_p_id=com_liferay_login_web_portlet_LoginPortlet&amp;"
        "p_p_lifecycle=1&amp;" +
        kLogin + "javax.portlet.action=%2Flogin%2Flogin\" id=\"" + kLogin +
        "loginForm\" method=\"post\">"
        "<input name=\"" +
        kLogin +
        "formDate\" type=\"hidden\" value=\"1700000000000\" />"
        "<input name=\"" +
        kLogin +
        "saveLastPath\" type=\"hidden\" value=\"false\" />"
        "<input name=\"" +
        kLogin +
        "redirect\" type=\"hidden\" value=\"\" />"
        "<input name=\"" +
        kLogin +
        "doActionAfterLogin\" type=\"hidden\" value=\"false\" />"
        "<input name=\"" +
        kLogin + "login\" type=\"text\" /><input name=\"" + kLogin +
        "password\" type=\"password\" />"
        "</form>";
    if (path == "/fr/web/sidjilcom/login") {
        if (r.method == "GET")
            return html(page(loginForm));
        const auto f = formFields(r.body);
        // The password is compared with its surrounding spaces, formDate must come back with the
        // value the form gave, and the mere presence of the redirect field, empty in the form,
        // makes the login fail.
        if (f.value(kLogin + "login") == kUser && f.value(kLogin + "password") == kPassword &&
            f.value(kLogin + "formDate") == "1700000000000" && !f.contains(kLogin + "redirect")) {
            FakeReply ok = html(page("<p>Bienvenue</p>"));
            ok.headers << qMakePair(QByteArray("Set-Cookie"),
                                    "JSESSIONID=s" + QByteArray::number(m_session.load()) + "; Path=/");
            return ok;
        }
        return html(page("<div class=\"alert\">Authentification echouee</div>" + loginForm));
    }
    if (path == "/fr/group/sidjilcom/repertoire-des-commercants") {
        // Answered with status 200, like a refused login, so the client has to recognise a missing
        // or expired session by the form coming back.
        if (!loggedIn(r))
            return html(page(loginForm));
        // The register is read from the address: recherchePM.jsp when the form is opened, actionPM
        // when it is posted. The form puts actionPM into its own action, which carries the choice
        // from the GET to the POST.
        const bool pm = r.target.contains("recherchePM.jsp") || r.target.contains("actionPM");
        if (r.method == "GET") {
            return html(page(
                "<form action=\"" + m_base + "/fr/group/sidjilcom/repertoire-des-commercants?p_p_id=" + kPid +
                "&amp;p_p_lifecycle=1&amp;" + kNs + "javax.portlet.action=" + (pm ? "actionPM" : "action") +
                "&amp;p_p_auth=Xy12\" id=\"" + kNs +
                "fm\" method=\"post\">"
                "<input name=\"" +
                kNs + "formDate\" type=\"hidden\" value=\"1700000000001\" /></form>"));
        }
        const auto f = formFields(r.body);
        const QByteArray base = f.value(kNs + "nrc1") + f.value(kNs + "nrc2") + f.value(kNs + "nrc3");
        if (base == "09A0000009")
            return html(page("<p>lent</p>"), 5000);
        if (base == "10A0000010") {
            FakeReply huge = html({});
            huge.streamedBytes = 6 * 1024 * 1024;
            return huge;
        }
        const QByteArray fn = pm ? "get_detailpm" : "get_details";
        // The addresses of /prepare, /detail and /secondaires are given only in this script,
        // partly with slashes escaped as JavaScript allows, so a client must take them out of the
        // text. The function name and mvcPath differ between the registers.
        const QByteArray scripts =
            "<script>function " + fn + "(id) { A.io.request(\"" + m_base + "\\/prepare?p_p_id=" + kPid +
            "&p_p_lifecycle=2\", {}); window.open(\"" + m_base + "\\/detail?p_p_id=" + kPid + "&" + kNs +
            "mvcPath=" + (pm ? "%2FdetailPM.jsp" : "%2FdetailsPP.jsp") +
            "\"); }\n"
            "A.io.request(\"" +
            m_base + "\\/secondaires?p_p_id=" + kPid + "&" + kNs +
            "cmd=" + (pm ? "get_secondairesPmByNrc" : "get_secondairesByNrc") + "\", {});</script>";
        struct Entry
        {
            const char* base;
            const char* name;
            const char* commune;
        };
        static const Entry entries[] = {{"16B0123456", "SARL ATLAS &amp; FILS", "ALGER CENTRE/ALGER"},
                                        {"08A1842660", "SAIDI Amina", "BECHAR/BECHAR"},
                                        {"31B0000007", "EURL NOUR", "ORAN/ORAN"},
                                        {"25B0000025", "SPA RIMAL", "CONSTANTINE/CONSTANTINE"}};
        // Two decoys stand before the real row: a menu table with an Etat cell of its own, and a
        // template row in the result body. Names go into the page unescaped, which is why the
        // entries above already write &amp;.
        for (const Entry& e : entries)
            if (base == e.base)
                return html(page("<table class=\"menu\"><tr><td>Accueil</td><td>Etat</td></tr></table>"
                                 "<table class=\"table\"><thead><tr><th>Num&eacute;ro "
                                 "d'inscription</th><th>Raison Sociale / Nom</th>"
                                 "<th>Commune/Wilaya "
                                 "d'inscription</th><th>Etat</th><th>D&eacute;tail</th></tr></thead><tbody>"
                                 "<tr class=\"lfr-template\"><td>x</td></tr><tr><td>" +
                                 QByteArray(e.base) + "</td><td>" + e.name + "</td><td>" + e.commune +
                                 "</td><td>Actif</td><td><a href=\"javascript:" + fn + "('" + e.base +
                                 "')\">D&eacute;tail</a></td></tr></tbody></table>" + scripts));
        return html(page("<div class=\"alert alert-info\">Aucun r&eacute;sultat ne correspond &agrave; votre "
                         "recherche</div>" +
                         scripts));
    }
    if (path == "/prepare") {
        const QByteArray key = queryValue(r.target, kNs + "id_commercant");
        QMutexLocker lock(&m_mutex);
        // The refusal is padded with a blank and a line end, so comparing the raw body with "0"
        // would miss it. It leaves an earlier prepared key in place.
        if (!loggedIn(r) || key == "31B0000007")
            return html(" 0 \r\n");
        m_preparedKey = key;
        return html("1");
    }
    if (path == "/detail") {
        QMutexLocker lock(&m_mutex);
        // The address of the detail is not consulted: the last key accepted by /prepare decides,
        // for all clients alike, and without one the page is empty.
        if (m_preparedKey == "16B0123456")
            return html(page(kPmDetail));
        if (m_preparedKey == "08A1842660")
            return html(page(kPpDetail));
        if (m_preparedKey == "16B01234560131")
            return html(page(kSecondaryDetail));
        return html(page(""));
    }
    if (path == "/secondaires") {
        const QByteArray base = queryValue(r.target, kNs + "nrc");
        FakeReply json;
        json.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/json"));
        // The keys end in two digits for the establishment and two more: 16B01234560131 ends in 01
        // and 31, which the test expects as 16B0123456/31-01. The last two rows have no nrcEts and
        // both carry 03, so asking for 03 matches twice. The final 7 is no object and has to be
        // passed over.
        if (base == "16B0123456")
            json.body =
                R"([{"nrcEts":"16B0123456-01","nrcEtsWil":"16B01234560131","adrFR":"ZONE INDUSTRIELLE","libWilfr":"ORAN"},)"
                R"({"nrcEts":"16B0123456-02","nrcEtsWil":"16B01234560216","adrFR":"BAB EZZOUAR","libWilfr":"ALGER"},)"
                R"({"nrcEts":null,"nrcEtsWil":"16B01234560309","libWilfr":"BLIDA"},)"
                R"({"nrcEts":null,"nrcEtsWil":"16B01234560325","libWilfr":"CONSTANTINE"}, 7])";
        else if (base == "25B0000025")
            json.body = R"({"error":"indisponible"})";
        else
            json.body = "[]";
        return json;
    }
    FakeReply missing = html(page("<h1>Introuvable</h1>"));
    missing.status = 404;
    missing.reason = "Not Found";
    return missing;
}

FakeNifPage::FakeNifPage()
{
    m_server = std::make_unique<FakeHttpServer>([](const FakeRequest& r) {
        FakeReply reply;
        reply.headers << qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=windows-1256"));
        const QByteArray nif = formFields(r.body).value("nif");
        if (r.path() != "/nif.asp" || r.method != "POST") {
            reply.status = 404;
            reply.reason = "Not Found";
            return reply;
        }
        if (nif == "111") {
            reply.status = 500;
            reply.reason = "Internal Server Error";
            reply.body = "<html><body>Erreur serveur</body></html>";
        } else if (nif == "222") {
            reply.body = "<html></html>";
            reply.delayMs = 5000;
        } else if (nif == "333") {
            reply.streamedBytes = 6 * 1024 * 1024;
        } else if (nif == "000116012345678") {
            // Upper-case tags, a script before the table, padded digits and a line break in the
            // name cell: the test expects plain "SARL ATLAS & FILS" out of this.
            reply.body = "<html><body><script>var t = 1;</script><TABLE><TR><TD class=\"n\">  "
                         "000116012345678 </TD>\r\n<TD><b>SARL ATLAS &amp; FILS</b>\r\n</TD></TR>"
                         "</TABLE></body></html>";
        } else if (nif == "444") {
            // A name longer than a workbook cell can hold.
            reply.body = "<html><body><table><tr><td>444</td><td>" + QByteArray(40000, 'N') +
                         "</td></tr></table></body></html>";
        } else if (nif == "000216098765432") {
            // The number is there but its name is blank, and the test counts that as not found.
            reply.body = "<html><body><table><tr><td>000216098765432</td><td> <b> </b> "
                         "</td></tr></table></body></html>";
        } else {
            reply.body = "<html><body><p>Aucun contribuable</p></body></html>";
        }
        return reply;
    });
}

} // namespace vorta::registry::testing
