/*
 * Drives the portal client and the tax-id lookup against servers on this machine and checks
 * results, log lines and the requests those servers recorded. The PortalTest cases share one
 * pattern: a fresh portal, client and log for each test, then logins or searches, then checks on
 * the summaries and the JSON. Within a test the session carries over from one search to the next,
 * so clearing or expiring it, and emptying the log, are part of the scenario. The later tests give
 * the client redirected logins, plain http addresses and an unknown certificate, and check what it
 * refuses and that nothing was sent astray.
 */
#include "registry/nif_lookup.h"
#include "registry/portal_client.h"
#include "registry/result_json.h"
#include "registry/tests/fake_portal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace vorta::registry;
using namespace vorta::registry::testing;

namespace {

// Follows a dotted path through nested objects. A missing step, an array or a number gives an
// empty string, and a JSON null gives "<null>", so a test can tell null from absent.
QString at(const QJsonObject& root, const QString& path)
{
    QJsonValue v = root;
    for (const QString& part : path.split('.'))
        v = v.toObject().value(part);
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

struct PortalTest : ::testing::Test
{
    FakePortal portal;
    PortalClient client;
    QStringList log;
    PortalTest()
    {
        client.onLog = [this](const QString& line) { log << line; };
    }
    PortalSearchResult search(const QString& rc, const QString& password = FakePortal::kPassword)
    {
        return client.searchByRc(portal.loginUrl(), FakePortal::kUser, password, rc);
    }
    QJsonObject json(const PortalSearchResult& r)
    {
        return QJsonDocument::fromJson(r.jsonText.toUtf8()).object();
    }
};

} // namespace

TEST_F(PortalTest, LoginAcceptsTheAccountAndRefusesAWrongPassword)
{
    EXPECT_FALSE(client.login(portal.loginUrl(), FakePortal::kUser, "faux"));
    EXPECT_TRUE(log.contains("Connexion probablement refusee ou page de login reaffichee."));
    // The portal compares the name with "agent" exactly, so passing here means the client trims
    // the user name.
    EXPECT_TRUE(client.login(portal.loginUrl(), " agent ", FakePortal::kPassword));
    EXPECT_TRUE(log.contains("Connexion probablement acceptee."));
    // The password goes out exactly as typed; the empty redirect field not at all; the password never
    // reaches the log.
    const QByteArray body = portal.requests().last().body;
    // A '+' for the space would not do: the fake portal leaves it undecoded and would refuse the
    // password.
    EXPECT_TRUE(body.contains("LoginPortlet_password=%20s3cret%20"));
    EXPECT_FALSE(body.contains("redirect"));
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const QString& l) { return l.contains("s3cret"); }));
    try {
        // Blank counts as missing here, although spaces around a real password are kept.
        client.login(portal.loginUrl(), "agent", "   ");
        FAIL();
    } catch (const RegistryError& e) {
        EXPECT_EQ(e.message(), "Saisis le mot de passe.");
    }
}

TEST_F(PortalTest, FoundLegalPersonGivesSummariesAndNormalizedJson)
{
    // No login comes first: the search has to open the session itself, as the log line below
    // confirms. Spaces inside the number are dropped, and the letter B leads to the legal persons.
    const PortalSearchResult r = search("16 B 0123456");
    ASSERT_TRUE(r.success) << r.noResultMessage.toStdString();
    EXPECT_EQ(r.rc, "16B0123456");
    EXPECT_EQ(r.targetLabel, "Personnes Morales");
    EXPECT_TRUE(log.contains("Session absente. Tentative de connexion automatique."));
    EXPECT_TRUE(log.contains("Le detail Sidjilcom a ete recupere automatiquement."));
    // The one real row has to come out as Resultat 1; the menu table and the template row of the
    // page must be skipped, and &amp; decoded.
    EXPECT_TRUE(r.searchSummary.startsWith(
        "Recherche Sidjilcom\r\nType : Personnes Morales\r\nRC : 16B0123456\r\n\r\n"
        "Resultat 1\r\nNuméro d'inscription : 16B0123456\r\n"
        "Raison Sociale / Nom : SARL ATLAS & FILS\r\n"));
    EXPECT_TRUE(r.searchSummary.endsWith("Etat : Actif\r\nCle detail : 16B0123456"));
    EXPECT_TRUE(r.detailSummary.startsWith("Detail Sidjilcom\r\n\r\nInformations Inscription\r\n"));
    EXPECT_TRUE(
        r.detailSummary.contains("\r\n\r\nActivite exercee\r\nActivite 1\r\nCode activité : 407101\r\n"));

    const QJsonObject root = json(r);
    EXPECT_EQ(at(root, "search_result.numero_inscription"), "16B0123456");
    EXPECT_EQ(at(root, "search_result.cle_detail"), "16B0123456");
    EXPECT_EQ(at(root, "target_code"), "B");
    // Paths into the JSON with the text expected there. The dash the portal shows as NIS becomes
    // null, and "16000 Alger" is cut to its five digits.
    struct Case
    {
        const char* path;
        const char* value;
    } cases[] = {
        {"normalized.entity.display_name", "SARL ATLAS & FILS"},
        {"normalized.entity.nif", "000116012345678"},
        {"normalized.entity.nis", "<null>"},
        {"normalized.entity.status", "Actif"},
        {"normalized.entity.detail_key", "16B0123456"},
        {"normalized.registration.registration_date", "12/03/2010"},
        {"normalized.registration.modification_date", "05/01/2024"},
        {"normalized.primary_address.address", "12 RUE DES FRERES"},
        {"normalized.primary_address.commune_wilaya", "ALGER CENTRE/ALGER"},
        {"normalized.primary_address.postal_code", "16000"},
        {"normalized.primary_address.email", "contact@atlas.dz"},
        {"detail.information_societe.forme_juridique", "SARL"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(root, c.path), QString::fromUtf8(c.value)) << c.path;
    const QJsonObject n = root.value("normalized").toObject();
    ASSERT_EQ(n.value("activities").toArray().size(), 2);
    EXPECT_EQ(n.value("activities").toArray()[1].toObject().value("label").toString(), "Importation");
    EXPECT_EQ(n.value("stakeholders").toArray()[0].toObject().value("role").toString(),
              QString::fromUtf8("Gérant"));
    EXPECT_EQ(n.value("changes").toArray()[0].toObject().value("reason").toString(),
              QString::fromUtf8("Transfert du siège"));
    // Compared in order as well as content; the sections follow the tabs of the page, and a tab
    // the page lacks adds no entry.
    EXPECT_EQ(n.value("available_sections").toArray(),
              QJsonArray({"informations_inscription", "information_societe", "siege_social", "activites",
                          "associes_physiques", "modifications"}));
}

TEST_F(PortalTest, NaturalPersonOfLetterDIsSearchedAsAAndKeepsD)
{
    // The fake portal lists this person under A alone, so the search succeeds only if D goes out
    // as A; the result number and the JSON still show the D that was typed.
    const PortalSearchResult r = search("08D1842660");
    ASSERT_TRUE(r.success);
    EXPECT_EQ(r.rc, "08D1842660");
    EXPECT_TRUE(r.searchSummary.contains("RC : 08A1842660"));
    const QJsonObject root = json(r);
    EXPECT_EQ(at(root, "normalized.registration.registration_number"), "08D1842660");
    EXPECT_EQ(at(root, "normalized.entity.display_name"), "SAIDI Amina");
    EXPECT_EQ(at(root, "detail.informations_commercant.commune_wilaya_inscription_2"), "KENADSA/BECHAR");
    EXPECT_EQ(at(root, "normalized.primary_address.address"), QString::fromUtf8("Cité 5 Juillet"));
    // The date the portal shows under "Nom" in the registration section is no name.
    EXPECT_FALSE(r.detailSummary.contains("Nom : 15/06/2001"));
}

TEST_F(PortalTest, SecondaryEstablishmentsExactAmbiguousAndUnreadable)
{
    // The row 16B0123456-01 has the key 16B01234560131; its last four digits, 01 and 31, become
    // the suffix /31-01.
    const PortalSearchResult exact = search("16B0123456-01");
    ASSERT_TRUE(exact.success) << exact.noResultMessage.toStdString();
    EXPECT_EQ(exact.rc, "16B0123456/31-01");
    EXPECT_TRUE(
        log.contains("Etablissement secondaire selectionne (numero secondaire exact): 16B0123456/31-01."));
    const QJsonObject root = json(exact);
    EXPECT_EQ(at(root, "normalized.entity.detail_key"), "16B0123456/31-01");
    EXPECT_EQ(at(root, "normalized.primary_address.address"), "ZONE INDUSTRIELLE LOT 4");
    // The detail page has no commune, so this value has to come from elsewhere than that page; the
    // list row names ORAN.
    EXPECT_EQ(at(root, "normalized.primary_address.commune_wilaya"), "ORAN/ORAN");
    EXPECT_EQ(at(root, "normalized.primary_address.postal_code"), "31000");

    log.clear();
    client.clearSession();
    // Two rows without a secondary number of their own have keys ending in 0309 and 0325, so 03
    // fits both and the client must not pick one. The 00 in the message stands where the exact
    // case had 31.
    const PortalSearchResult ambiguous = search("16B0123456-03");
    EXPECT_FALSE(ambiguous.success);
    EXPECT_TRUE(log.contains("Secondaire ambigu pour 16B0123456: 03 correspond a 2 lignes."));
    EXPECT_EQ(ambiguous.noResultMessage,
              "Etablissement secondaire 16B0123456/00-03 introuvable sur le CNRC.");
    EXPECT_EQ(at(json(ambiguous), "no_result_message"), ambiguous.noResultMessage);

    log.clear();
    // The list comes back as an error object; the search then fails instead of falling back to the
    // main establishment.
    const PortalSearchResult unreadable = search("25B0000025-02");
    EXPECT_FALSE(unreadable.success);
    EXPECT_TRUE(log.contains("Reponse secondaires CNRC inexploitable."));
}

TEST_F(PortalTest, NotFoundRefusedPrepareAndExpiredSession)
{
    // No result is a normal return with the portal's own sentence and an empty search_result, not
    // an exception.
    const PortalSearchResult missing = search("16B7654321");
    EXPECT_FALSE(missing.success);
    EXPECT_EQ(missing.noResultMessage, QString::fromUtf8("Aucun résultat ne correspond à votre recherche"));
    EXPECT_TRUE(missing.searchSummary.endsWith(
        QString::fromUtf8("\r\n\r\nAucun résultat ne correspond à votre recherche")));
    EXPECT_EQ(json(missing).value("search_result").toObject(), QJsonObject());

    // The client still holds the old cookie, which the portal no longer accepts. The log is
    // emptied next, so the login line checked below belongs to the second search.
    portal.expireSessions();
    log.clear();
    const PortalSearchResult refused = search("31B0000007");
    EXPECT_TRUE(log.contains("Session absente. Tentative de connexion automatique."));
    EXPECT_TRUE(log.contains("Le portail a refuse l'ouverture du detail."));
    EXPECT_TRUE(refused.success); // listed, only its detail stays closed
    EXPECT_TRUE(refused.detailSummary.isEmpty());
    // With the detail closed, the name has to come from the result list.
    EXPECT_EQ(at(json(refused), "normalized.entity.legal_name"), "EURL NOUR");
}

TEST_F(PortalTest, RefusedLoginUnreadableNumberAndUnreachablePortal)
{
    struct Case
    {
        const char* rc;
        const char* password;
        const char* error;
    } cases[] = {
        {"16B0123456", "faux",
         "Impossible d'ouvrir la page de recherche apres connexion. Verifie le login, le mot de passe et le "
         "portail "
         "utilise."},
        {"abc", FakePortal::kPassword, kInvalidRcFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rc);
        // A session kept from an earlier case would let a wrong password go unnoticed.
        client.clearSession();
        try {
            search(c.rc, c.password);
            FAIL();
        } catch (const RegistryError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.error));
        }
    }
    QString message;
    // The fake portal knows no such path and answers 404, so the server is reachable but the page
    // is not there.
    EXPECT_FALSE(client.checkCnrcConnection(portal.loginUrl().replace("/login", "/nulle-part"), message));
    EXPECT_TRUE(message.startsWith("Connexion CNRC impossible. Le site http://127.0.0.1:"))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith("repond avec le code HTTP 404 Not Found."));

    QString closedUrl;
    {
        // Lives just long enough to give an address; at the end of the block its socket closes and
        // the server no longer listens on that port.
        FakePortal gone;
        closedUrl = gone.loginUrl();
    }
    const PortalSearchResult r =
        client.searchByRc(closedUrl, FakePortal::kUser, FakePortal::kPassword, " 16B0123456 ");
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.rc, "16B0123456");
    EXPECT_TRUE(r.jsonText.isEmpty());
    EXPECT_TRUE(r.noResultMessage.startsWith(
        "Connexion CNRC impossible. Verifie la connexion Internet et l'acces au site 127.0.0.1.\n"));
}

TEST_F(PortalTest, SlowAndHugeRepliesEndTheSearchWithAnError)
{
    // Both limits are one second, well under the five seconds the first number waits. The second
    // number streams 6 MiB and has to be stopped by size.
    client.http().setTimeouts(1000, 1000);
    for (const char* rc : {"09A0000009", "10A0000010"}) {
        SCOPED_TRACE(rc);
        EXPECT_THROW(search(rc), HttpError);
    }
    try {
        search("10A0000010");
    } catch (const HttpError& e) {
        EXPECT_TRUE(e.message().startsWith("Reponse trop volumineuse")) << e.what();
    }
    EXPECT_EQ(client.http().connectTimeout(), 1000); // the reachability test put them back
}

TEST(PortalOverHttps, TheTestAuthorityIsTrustedOnlyWhenGiven)
{
    QTemporaryDir dir;
    ASSERT_TRUE(makeTestCertificate(dir.path()));
    FakePortal portal(dir.filePath("cert.pem"), dir.filePath("key.pem"));
    PortalClient client;
    QString message;
    // The portal is running, yet its self-signed certificate is unknown, so the client reports it
    // like a connection that failed.
    EXPECT_FALSE(client.checkCnrcConnection(portal.loginUrl(), message));
    EXPECT_TRUE(message.startsWith("Connexion CNRC impossible. Verifie la connexion Internet"))
        << message.toStdString();
    // A self-signed certificate is its own authority, so the server's file doubles as the CA file.
    client.http().setCaFile(dir.filePath("cert.pem"));
    const PortalSearchResult r =
        client.searchByRc(portal.loginUrl(), FakePortal::kUser, FakePortal::kPassword, "16B0123456");
    EXPECT_TRUE(r.success);
    EXPECT_TRUE(r.searchPageUrl.startsWith("https://127.0.0.1:"));
}

TEST(NifLookupService, AnswersOfTheTaxIdPage)
{
    FakeNifPage page;
    NifServiceOptions options;
    options.address = page.url();
    options.connectTimeoutMs = 1000;
    options.responseTimeoutMs = 1000;
    // Separators are dropped, so "0001-1601.2345 678" becomes 000116012345678. An input of 21
    // digits is over the limit of 20, yet its digits are still reported; "abc" leaves none.
    struct Case
    {
        const char* input;
        bool found;
        const char* digits;
        const char* name;
        const char* message;
    } cases[] = {
        {"0001-1601.2345 678", true, "000116012345678", "SARL ATLAS & FILS", ""},
        {"000216098765432", false, "000216098765432", "", "NIF introuvable ou reponse DGI non reconnue."},
        {"999", false, "999", "", "NIF introuvable ou reponse DGI non reconnue."},
        {"111", false, "111", "", "Erreur DGI HTTP 500."},
        {"abc", false, "", "", "NIF invalide: saisir uniquement des chiffres, maximum 20."},
        {"123456789012345678901", false, "123456789012345678901", "",
         "NIF invalide: saisir uniquement des chiffres, maximum 20."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const NifLookup r = lookupDgiNif(QString::fromUtf8(c.input), options);
        EXPECT_EQ(r.found, c.found);
        EXPECT_EQ(r.normalizedNif, QString::fromUtf8(c.digits));
        EXPECT_EQ(r.name, QString::fromUtf8(c.name));
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
    }
    EXPECT_EQ(page.requests().first().body, "nif=000116012345678");
    EXPECT_EQ(page.requests().first().headers.value("user-agent"), "Mozilla/5.0");
    // Six inputs less the two invalid ones. Checked before the calls below add requests of their
    // own.
    EXPECT_EQ(page.requests().size(), 4); // the invalid inputs sent nothing
    // One answers after five seconds, beyond the one-second limit, the other streams 6 MiB; both
    // have to end as a message in the result, not as an exception.
    for (const char* hostile : {"222", "333"}) {
        SCOPED_TRACE(hostile);
        const NifLookup r = lookupDgiNif(hostile, options);
        EXPECT_FALSE(r.found);
        EXPECT_TRUE(r.message.startsWith("Erreur verification NIF DGI: ")) << r.message.toStdString();
    }
    EXPECT_TRUE(lookupDgiNif("111", options).rawReply.contains("Erreur serveur"));
}

namespace {

// A portal that sends the login elsewhere: its login form posts to `action` (its own login page when
// empty), and its answer to the post is a redirect to `redirect` when one is given.
FakeReply hostileLogin(const FakeRequest& r, bool https, const QString& action, const QString& redirect)
{
    // Taken from the Host header, because the handler is written before the server has its port.
    const QByteArray self =
        (https ? "https://" : "http://") + r.headers.value("host") + "/fr/web/sidjilcom/login";
    FakeReply reply;
    if (r.method == "POST") {
        if (!redirect.isEmpty() && r.path() == "/fr/web/sidjilcom/login") {
            // A 307 keeps the method and the body, so a client that follows it sends the password
            // again to the new address. Within this portal that second POST has another path and
            // takes the branch below.
            reply.status = 307;
            reply.reason = "Temporary Redirect";
            reply.headers << qMakePair(QByteArray("Location"), redirect.toUtf8());
        } else {
            reply.body = "<html><body><p>Bienvenue</p></body></html>";
        }
        return reply;
    }
    const QByteArray prefix = "_com_liferay_login_web_portlet_LoginPortlet_";
    QByteArray hidden;
    for (const char* name : {"formDate", "saveLastPath", "redirect", "doActionAfterLogin"})
        hidden += "<input name=\"" + prefix + name + "\" type=\"hidden\" value=\"1\" />";
    reply.body = "<html><body><form action=\"" + (action.isEmpty() ? self : action.toUtf8()) + "\" id=\"" +
                 prefix + "loginForm\" method=\"post\">" + hidden + "</form></body></html>";
    return reply;
}

} // namespace

// The password and the session go to the portal of the settings only: a login form or a redirect
// naming another host, or plain http after https, is refused before anything is sent there.
TEST(PortalSessionHold, ThePasswordNeverLeavesTheConfiguredPortal)
{
    QTemporaryDir dir;
    ASSERT_TRUE(makeTestCertificate(dir.path()));
    // A real listener, so a password sent astray would be recorded and break the check at the end.
    FakeHttpServer elsewhere([](const FakeRequest&) { return FakeReply{}; });
    const QString port = QString::number(QUrl(elsewhere.baseUrl()).port());
    const QString otherHost = "http://localhost:" + port + "/c/portal/login";
    const QString plainHttp = elsewhere.baseUrl() + "/c/portal/login";
    struct Case
    {
        const char* what;
        bool https;
        QString action;
        QString redirect;
        const char* refusal; // empty: accepted
    } cases[] = {
        {"form action on another host", false, otherHost, {}, "n'est pas sur le portail configure"},
        {"redirect from https to http", true, {}, plainHttp, "n'est pas en HTTPS comme le portail configure"},
        {"redirect to another host", false, {}, otherHost, "n'est pas sur le portail configure"},
        {"redirect within the portal", false, {}, "/fr/web/sidjilcom/accueil", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHttpServer portal(
            [&c](const FakeRequest& r) { return hostileLogin(r, c.https, c.action, c.redirect); },
            c.https ? dir.filePath("cert.pem") : QString(), c.https ? dir.filePath("key.pem") : QString());
        PortalClient client;
        client.http().setCaFile(dir.filePath("cert.pem"));
        const QString loginUrl = portal.baseUrl() + "/fr/web/sidjilcom/login";
        // An empty refusal marks the accepted case; its relative redirect has to be followed,
        // which the last recorded path shows.
        if (!*c.refusal) {
            EXPECT_TRUE(client.login(loginUrl, FakePortal::kUser, FakePortal::kPassword));
            EXPECT_EQ(portal.requests().last().path(), "/fr/web/sidjilcom/accueil");
            continue;
        }
        try {
            client.login(loginUrl, FakePortal::kUser, FakePortal::kPassword);
            ADD_FAILURE() << "the login went through";
        } catch (const AddressRefused& e) {
            EXPECT_TRUE(e.message().startsWith("Adresse refusee: ")) << e.what();
            EXPECT_TRUE(e.message().contains(c.refusal)) << e.what();
            EXPECT_TRUE(e.message().endsWith("Rien n'y a ete envoye.")) << e.what();
        }
    }
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST(PortalAddress, HttpsOrThisMachineOnly)
{
    struct Case
    {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://sidjilcom.cnrc.dz/fr/web/sidjilcom/login", true},
        {"", true}, // the default portal
        {"  HTTPS://Portal.Example/web/sidjilcom ", true},
        {"http://127.0.0.1:8080/fr/web/sidjilcom/login", true},
        {"http://127.5.6.7/web/sidjilcom", true},
        {"http://127.1/web/sidjilcom", true}, // read as 127.0.0.1, as the transfer reads it
        {"http://localhost/web/sidjilcom", true},
        {"http://[::1]:8080/fr/web/sidjilcom/login", true},
        {"http://portal.invalid/fr/web/sidjilcom/login", false},
        {"http://sidjilcom.cnrc.dz/fr/web/sidjilcom/login", false},
        {"http://192.168.1.10/web/sidjilcom", false},
        {"http://128.0.0.1/web/sidjilcom", false},
        {"http://127.0.0.1.example/web/sidjilcom", false},
        {"http://localhost.example/web/sidjilcom", false},
        {"http://127.0.0.1\\@portal.example/web/sidjilcom", false}, // the host is portal.example
        {"ftp://portal.example/web/sidjilcom", false},
        {"ftp://127.0.0.1/web/sidjilcom", false},
        {"sidjilcom.cnrc.dz/fr/web/sidjilcom/login", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(portalAddressAllowed(QString::fromUtf8(c.url)), c.allowed);
    }
}

namespace {

// Sends every plain-http transfer of the process through `proxy` while it lives, as a proxy on the
// way to a distant portal would see it.
struct PlainHttpThrough
{
    explicit PlainHttpThrough(const QString& proxy)
    {
        // The two no_proxy spellings can exempt hosts from the proxy, so they are saved and
        // removed as well. Variables that were not set are left out of the list.
        for (const char* name : {"http_proxy", "no_proxy", "NO_PROXY"})
            if (qEnvironmentVariableIsSet(name))
                saved.append({name, qgetenv(name)});
        qputenv("http_proxy", proxy.toUtf8());
        qunsetenv("no_proxy");
        qunsetenv("NO_PROXY");
    }
    ~PlainHttpThrough()
    {
        // Cleared first and then restored from the saved list, so a variable that was absent
        // before ends absent and not empty.
        for (const char* name : {"http_proxy", "no_proxy", "NO_PROXY"})
            qunsetenv(name);
        for (const auto& [name, value] : saved)
            qputenv(name, value);
    }
    QList<QPair<const char*, QByteArray>> saved;
};

} // namespace

// A portal reached over plain http elsewhere than this machine would get the password in clear
// across the network: every way in refuses it before the first byte goes out.
TEST(PortalSessionHold, NothingGoesToAPortalOverPlainHttp)
{
    // Would answer any GET with a login form, so a client that did not refuse would carry on and
    // leave its requests here.
    FakeHttpServer onTheWay([](const FakeRequest& r) { return hostileLogin(r, false, {}, {}); });
    // Declared after the server it points to, so the proxy setting is withdrawn before that server
    // goes away.
    PlainHttpThrough through(onTheWay.baseUrl());
    // Names under .invalid are reserved not to resolve, but a proxy receives the name unresolved,
    // so a plain request would still arrive at onTheWay.
    const QString loginUrl = "http://portal.invalid/fr/web/sidjilcom/login";
    const QString refusal =
        "Adresse refusee: " + loginUrl +
        " n'est pas en HTTPS. Le portail CNRC doit etre joint en HTTPS (https://...) pour que le "
        "mot de passe et la session ne circulent pas en clair. Rien n'y a ete envoye.";
    PortalClient client;
    QStringList log;
    client.onLog = [&log](const QString& line) { log << line; };
    struct Step
    {
        const char* what;
        std::function<void()> run;
    } steps[] = {
        {"login", [&] { client.login(loginUrl, FakePortal::kUser, FakePortal::kPassword); }},
        {"login page", [&] { client.loadLoginPage(loginUrl); }},
        {"search",
         [&] { client.searchByRc(loginUrl, FakePortal::kUser, FakePortal::kPassword, "16B0123456"); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        try {
            s.run();
            ADD_FAILURE() << "the portal was reached";
        } catch (const AddressRefused& e) {
            EXPECT_EQ(e.message(), refusal);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the portal was reached: " << e.what();
        }
    }
    QString message;
    // This way in reports the refusal through its message instead of throwing.
    EXPECT_FALSE(client.checkCnrcConnection(loginUrl, message));
    EXPECT_EQ(message, refusal);
    EXPECT_TRUE(onTheWay.requests().isEmpty());
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const QString& l) { return l.startsWith("GET "); }));
}
