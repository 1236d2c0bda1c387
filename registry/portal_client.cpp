/*
 * Signs in to the CNRC portal and searches a register number there by loading its HTML pages and
 * posting their forms. searchByRc is the whole path: it parses the number, holds the session to
 * the configured address, checks that the portal answers, opens the search page, signing in if the
 * login form comes back instead, posts the search and merges the list and the detail into one
 * result. The steps are linked by the cookies in m_http and by the last pages and login action
 * kept as members; postLoginForm needs readLoginForm to have run first.
 */
#include "registry/portal_client.h"

#include "registry/html_text.h"
#include "registry/portal_pages.h"
#include "registry/result_json.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

namespace vorta::registry {

namespace {

// Several of these constants are built from earlier ones, and they are initialised from top to
// bottom: one moved above a constant it uses would read it before it is constructed.
const QString kLoginPrefix = QStringLiteral("_com_liferay_login_web_portlet_LoginPortlet_");
const QString kLoginFormId = kLoginPrefix + QStringLiteral("loginForm");
const QString kSearchPortletId = QStringLiteral(
    "dz_cnrc_sidjilcom_recherchedetaillee_portlet_RechercheDetailleePortlet_INSTANCE_yxIgukiX3JGK");
// Prefix of the search form's field names and of its parameters in the page address;
// kSearchPortletId itself goes without the underscores as p_p_id.
const QString kNs = QLatin1Char('_') + kSearchPortletId + QLatin1Char('_');
const QByteArray kFormContentType = "application/x-www-form-urlencoded";

bool isLoginPage(const QString& html)
{
    // This is the one test of being signed in: the login form's id anywhere in the page means no
    // session. The status code is not consulted.
    return html.contains(kLoginFormId);
}

QString searchPageUrl(RcTarget target, const QString& loginUrl)
{
    // The slash is already percent-encoded and is inserted as it stands, so the portal reads
    // mvcPath as "/recherchePM.jsp" or "/recherchePP.jsp".
    const QString jsp = target == RcTarget::PersonneMorale ? QStringLiteral("%2FrecherchePM.jsp")
                                                           : QStringLiteral("%2FrecherchePP.jsp");
    return portalBaseUrl(loginUrl) + QStringLiteral("/group/sidjilcom/repertoire-des-commercants?p_p_id=") +
           kSearchPortletId + QStringLiteral("&p_p_lifecycle=0&p_p_state=normal&p_p_mode=view&") + kNs +
           QStringLiteral("mvcPath=") + jsp;
}

// formDate is copied from `page`, so that must be the search form just loaded; hiddenFieldValue
// throws when the field is absent, before anything is posted.
void fillSearchFields(RcTarget target, const QString& page, NameValueList& f, const RcParts& p,
                      const QString& letter)
{
    auto set = [&](const char* suffix, const QString& value) { f.set(kNs + QLatin1String(suffix), value); };
    set("formDate", hiddenFieldValue(page, kNs + QStringLiteral("formDate")));
    set("nrc1", p.ww);
    set("nrc2", letter);
    set("nrc3", p.serial);
    // The search always asks for the main number; the blocks are matched afterwards.
    set("nrc4", QStringLiteral("00"));
    set("nrc5", QStringLiteral("00"));
    // The two registers have different forms: nom_com, nom and prenom belong to this one, while
    // raison_social, forme_juridi, nom_prenom_assoc and qualite_associe belong to the other.
    if (target == RcTarget::PersonnePhysique) {
        for (const char* empty : {"wilcom", "nom_com"})
            set(empty, {});
        set("secteur", QStringLiteral("-1"));
        for (const char* empty : {"activite", "deb_immat", "fin_immat", "nom", "prenom", "d_naiss", "nation"})
            set(empty, {});
    } else {
        set("raison_social", {});
        set("forme_juridi", QStringLiteral("-1"));
        set("secteur", QStringLiteral("-1"));
        for (const char* empty :
             {"activite", "wilcom", "deb_immat", "fin_immat", "nom_prenom_assoc", "d_naiss", "nation"})
            set(empty, {});
        set("qualite_associe", QStringLiteral("-1"));
    }
    set("checkboxNames", QStringLiteral("presume"));
    set("presume", QStringLiteral("false"));
    set("Rechercher", {});
}

} // namespace

QString defaultLoginUrl()
{
    return QLatin1String(kPortalAddress) + QStringLiteral("/fr/web/sidjilcom/login");
}

// Completes an address that stops at the site's root: ".../fr/web/sidjilcom", with or without a
// final slash, becomes ".../fr/web/sidjilcom/login". An empty one gives the default and others
// come back trimmed. A second pass changes nothing, so callers may hand in an address that is
// already normalised.
QString normalizeLoginUrl(const QString& url)
{
    const QString u = url.trimmed();
    if (u.isEmpty())
        return defaultLoginUrl();
    if (u.endsWith(QLatin1String("/web/sidjilcom"), Qt::CaseInsensitive))
        return u + QStringLiteral("/login");
    if (u.endsWith(QLatin1String("/web/sidjilcom/"), Qt::CaseInsensitive))
        return u + QStringLiteral("login");
    return u;
}

QString portalBaseUrl(const QString& loginUrl)
{
    const QString u = normalizeLoginUrl(loginUrl);
    static const QRegularExpression withWeb(QStringLiteral("^(https?://[^/]+)(/[a-z]{2})?/web/"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression hostOnly(QStringLiteral("^(https?://[^/]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Tried first, since hostOnly matches the same addresses but would lose the language segment.
    QRegularExpressionMatch m = withWeb.match(u);
    if (m.hasMatch())
        return m.captured(1) + m.captured(2);
    m = hostOnly.match(u);
    if (m.hasMatch())
        return m.captured(1);
    return QLatin1String(kPortalAddress);
}

bool portalAddressAllowed(const QString& loginUrl)
{
    return safeForSecrets(normalizeLoginUrl(loginUrl));
}

PortalClient::PortalClient(PairFirstBlock order)
    : pairFirstBlock(order), m_http(std::make_unique<HttpSession>())
{
    m_http->setTimeouts(15000, 30000);
    m_http->setHeader("User-Agent",
                      "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                      "Chrome/124.0 Safari/537.36");
    m_http->setHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    m_http->setHeader("Accept-Language", "fr-FR,fr;q=0.9,en;q=0.8");
}

// Defined here, where HttpSession is a complete type, as the unique_ptr needs it to delete the
// session.
PortalClient::~PortalClient() = default;

void PortalClient::log(const QString& text)
{
    if (onLog)
        onLog(text);
}

void PortalClient::saveDebugFile(const QString& name, const QString& text)
{
    if (!saveDebugFiles || debugDirectory.isEmpty())
        return;
    const QString path = QDir(debugDirectory).absoluteFilePath(name);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an earlier diagnostic whole. The failure throws and thereby also ends the search that
    // asked for the file.
    QSaveFile f(path);
    const QByteArray bytes = text.toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw RegistryError(
            QStringLiteral("Ecriture du diagnostic %1 impossible: %2").arg(path, f.errorString()));
    log(QStringLiteral("Diagnostic enregistre: ") + path);
}

// The password and the session cookies go to the portal the settings name and nowhere else: a login
// form, a page's script or a redirect naming another host, or plain http, is refused. The portal
// itself must be reached over https, or the password would cross the network in clear.
void PortalClient::holdSessionTo(const QString& loginUrl)
{
    // Needed besides the hold: holdTo keeps requests on one origin but would accept a portal on
    // plain http.
    if (!portalAddressAllowed(loginUrl))
        throw AddressRefused(
            QStringLiteral("Adresse refusee: %1 n'est pas en HTTPS. Le portail CNRC doit etre joint "
                           "en HTTPS (https://...) pour que le mot de passe et la session ne "
                           "circulent pas en clair. Rien n'y a ete envoye.")
                .arg(loginUrl.trimmed()));
    m_http->holdTo(loginUrl);
}

void PortalClient::logStatus(const HttpResponse& r)
{
    log(QStringLiteral("Status: %1 %2").arg(r.status).arg(r.statusText));
}

QString PortalClient::httpGetText(const QString& url)
{
    log(QStringLiteral("GET ") + url);
    // The status is logged and not tested; callers judge the page by its content.
    const HttpResponse r = m_http->get(url);
    logStatus(r);
    return r.text();
}

QString PortalClient::sessionGet(const QString& url)
{
    return httpGetText(url);
}

void PortalClient::clearSession()
{
    // Cookies and saved pages are dropped together, because a saved login form belongs to the
    // session that loaded it. postLoginForm then throws until a login page has been read again.
    m_http->clearCookies();
    m_lastLoginHtml.clear();
    m_lastActionUrl.clear();
    m_lastSearchHtml.clear();
    m_lastDetailHtml.clear();
}

void PortalClient::readLoginForm(const QString& html)
{
    // The page is kept along with its action, since postLoginForm takes the hidden fields from the
    // very page whose action it posts to.
    m_lastLoginHtml = html;
    m_lastActionUrl = tagAttribute(findFormTag(html, kLoginFormId), QStringLiteral("action"));
    log(QStringLiteral("Action login detectee (%1 caracteres).").arg(m_lastActionUrl.size()));
}

QString PortalClient::loadLoginPage(const QString& loginUrl)
{
    const QString url = normalizeLoginUrl(loginUrl);
    if (url.compare(loginUrl.trimmed(), Qt::CaseInsensitive) != 0)
        log(QStringLiteral("Login URL normalisee: ") + url);
    // Set before the first GET, so that the login page's own redirects are already held to the
    // portal.
    holdSessionTo(url);
    const QString html = httpGetText(url);
    readLoginForm(html);
    log(QStringLiteral("Form action: ") + m_lastActionUrl);
    log(QStringLiteral("Le formulaire de login a ete charge."));
    return html;
}

// False means that the reply showed the login form again. True means just that it did not, which
// is why searchByRc fetches the search page afterwards to decide.
bool PortalClient::postLoginForm(const QString& user, const QString& password)
{
    if (user.trimmed().isEmpty())
        throw RegistryError(QStringLiteral("Saisis le login."));
    if (password.trimmed().isEmpty())
        throw RegistryError(QStringLiteral("Saisis le mot de passe."));
    // Empty until readLoginForm has run, and again after clearSession.
    if (m_lastActionUrl.trimmed().isEmpty())
        throw RegistryError(QStringLiteral("URL de login vide. Recharge la page de login."));
    NameValueList f;
    // These are sent back as the portal issued them; a missing one throws before the password is
    // sent.
    for (const char* hidden : {"formDate", "saveLastPath", "redirect", "doActionAfterLogin"})
        f.set(kLoginPrefix + QLatin1String(hidden),
              hiddenFieldValue(m_lastLoginHtml, kLoginPrefix + QLatin1String(hidden)));
    f.set(kLoginPrefix + QStringLiteral("login"), user.trimmed());
    f.set(kLoginPrefix + QStringLiteral("password"), password); // as typed: spaces may belong to it
    f.set(kLoginPrefix + QStringLiteral("checkboxNames"), QStringLiteral("rememberMe"));
    log(QStringLiteral("POST ") + m_lastActionUrl);
    // The action comes out of the page's HTML, so the hold placed on the session is what keeps the
    // password from going to another host.
    const HttpResponse r = m_http->post(m_lastActionUrl, encodeFormBody(f), kFormContentType);
    logStatus(r);
    if (isLoginPage(r.text())) {
        log(QStringLiteral("Connexion probablement refusee ou page de login reaffichee."));
        return false;
    }
    log(QStringLiteral("Connexion probablement acceptee."));
    return true;
}

bool PortalClient::login(const QString& loginUrl, const QString& user, const QString& password)
{
    loadLoginPage(loginUrl);
    return postLoginForm(user, password);
}

// A refused address, a failed exchange and an unsuitable status are reported as false with a text
// for the user in `message`, not thrown.
bool PortalClient::checkCnrcConnection(const QString& loginUrl, QString& message)
{
    message.clear();
    const QString url = normalizeLoginUrl(loginUrl);
    try {
        holdSessionTo(url);
    } catch (const AddressRefused& e) {
        message = e.message();
        return false;
    }
    const int connectMs = m_http->connectTimeout();
    const int responseMs = m_http->responseTimeout();
    // A shorter wait for this probe: 5 seconds to connect and 5 + 8 = 13 seconds in all for a hop.
    m_http->setTimeouts(5000, 8000);
    // Puts the former limits back on every way out, whether by return or by exception; the
    // searches that follow use the same session.
    struct Restore
    {
        HttpSession& http;
        int c, r;
        ~Restore() { http.setTimeouts(c, r); }
    } restore{*m_http, connectMs, responseMs};
    try {
        const HttpResponse r = m_http->get(url);
        // Redirects with a target have been followed by now, so a 3xx seen here is one that led
        // nowhere; it still shows that the site answers.
        if (r.status >= 200 && r.status <= 399)
            return true;
        message = QStringLiteral("Connexion CNRC impossible. Le site %1 repond avec le code HTTP %2 %3.")
                      .arg(url)
                      .arg(r.status)
                      .arg(r.statusText);
    } catch (const std::exception& e) {
        message =
            QStringLiteral("Connexion CNRC impossible. Verifie la connexion Internet et l'acces au site ") +
            QUrl(url).host() + QStringLiteral(".\n") + QString::fromStdString(e.what());
    }
    return false;
}

// Looks through all the forms for one whose action contains the portlet action, in any letter
// case, and falls back on the form with the id kNs + "fm".
QString PortalClient::searchFormAction(const QString& page, const QString& actionName)
{
    const QString needle = (QStringLiteral("javax.portlet.action=") + actionName).toLower();
    static const QRegularExpression formTag(QStringLiteral("<form\\b[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    for (auto it = formTag.globalMatch(page); it.hasNext();) {
        QString action;
        // tagAttribute throws for a form without a readable action; such a form is passed over so
        // that later ones still get their turn.
        try {
            action = tagAttribute(it.next().captured(0), QStringLiteral("action"));
        } catch (const RegistryError&) {
            continue;
        }
        if (action.toLower().contains(needle))
            return action;
    }
    // No form is left to try here, so a missing form or attribute is allowed to throw.
    const QString action =
        tagAttribute(findFormTag(page, kNs + QStringLiteral("fm")), QStringLiteral("action"));
    // The closing "&" demands the complete name: looking for "action" does not accept "actionPM".
    if (!action.contains(QStringLiteral("javax.portlet.action=") + actionName + QLatin1Char('&')))
        throw RegistryError(
            QStringLiteral("Impossible de trouver l'action de recherche %1.").arg(actionName));
    return action;
}

PortalSearchResult PortalClient::searchByRc(const QString& loginUrl, const QString& user,
                                            const QString& password, const QString& rc)
{
    PortalSearchResult result;
    std::optional<RcParts> parsed = parseRcNumber(rc.trimmed(), pairFirstBlock);
    // Thrown before any request is made, so a malformed number costs no traffic.
    if (!parsed)
        throw RegistryError(QLatin1String(kInvalidRcFormat));
    RcParts parts = *parsed;

    const QString url = normalizeLoginUrl(loginUrl);
    // Called here as well as in checkCnrcConnection, so that a refused address throws to the
    // caller instead of turning into a noResultMessage.
    holdSessionTo(url);
    QString unreachable;
    // An unreachable portal is returned as a result carrying the reason; no login is attempted.
    if (!checkCnrcConnection(url, unreachable)) {
        result.rc = rc.trimmed();
        result.noResultMessage = unreachable;
        log(unreachable);
        return result;
    }

    const RcTarget target = rcTargetOfLetter(parts.letter);
    // D numbers are searched as A, C numbers as B: the portal knows two registers only.
    const QString postedLetter =
        target == RcTarget::PersonnePhysique ? QStringLiteral("A") : QStringLiteral("B");
    // With ww 16, letter D and serial 0012345 this is 16A0012345, the form under which the portal
    // lists the number.
    const QString postedBase = parts.ww + postedLetter + parts.serial;
    const QString pageUrl = searchPageUrl(target, url);
    const QString actionName =
        target == RcTarget::PersonnePhysique ? QStringLiteral("action") : QStringLiteral("actionPM");

    log(QStringLiteral("Preparation de la recherche RC ") + rcSearchForm(parts, pairFirstBlock));
    log(QStringLiteral("Cible detectee: ") + rcTargetLabel(target));

    // The search page is asked for before any login, so a session still open from an earlier
    // search is used again.
    QString page = httpGetText(pageUrl);
    if (isLoginPage(page)) {
        log(QStringLiteral("Session absente. Tentative de connexion automatique."));
        readLoginForm(page);
        log(QStringLiteral("Form action: ") + m_lastActionUrl);
        // The reply to the login is a hint; the page fetched next decides. The explicit login page
        // is tried when both say no, and a login form after that ends the search.
        bool accepted = postLoginForm(user, password);
        page = httpGetText(pageUrl);
        if (isLoginPage(page) && !accepted) {
            log(QStringLiteral(
                "Auto-login refuse depuis la page de recherche. Tentative via la page de login explicite."));
            loadLoginPage(url);
            accepted = postLoginForm(user, password);
            page = httpGetText(pageUrl);
        }
        if (isLoginPage(page))
            throw RegistryError(
                QStringLiteral("Impossible d'ouvrir la page de recherche apres connexion. Verifie le "
                               "login, le mot de passe et le portail utilise."));
    }
    saveDebugFile(QStringLiteral("last-search-page.html"), page);

    QString actionUrl;
    try {
        actionUrl = searchFormAction(page, actionName);
    } catch (const RegistryError& e) {
        saveDebugFile(QStringLiteral("last-search-form-error.html"), page);
        throw RegistryError(e.message() + QStringLiteral(" Consulte last-search-form-error.html."));
    }
    NameValueList fields;
    // The fields must come from the same page as actionUrl, since formDate is read out of it.
    fillSearchFields(target, page, fields, parts, postedLetter);
    log(QStringLiteral("POST ") + actionUrl);
    const HttpResponse posted = m_http->post(actionUrl, encodeFormBody(fields), kFormContentType);
    logStatus(posted);
    const QString resultPage = posted.text();
    m_lastSearchHtml = resultPage;

    const QString searchSummary = buildSearchSummary(rcTargetLabel(target), postedBase, resultPage);
    QString summaryText = searchSummary;
    QString detailSummary;
    QString noResult = detectNoResult(resultPage);

    // Any other block means a secondary establishment. The posted search covered the main number,
    // so the establishment is looked up from that result page, and its detail key says which
    // detail to open.
    if (parts.y != QLatin1String("00")) {
        // Without a key no detail is loaded below, and the page of an earlier search would
        // otherwise end up in result.detailHtml.
        m_lastDetailHtml.clear();
        // Taken before the blocks are replaced, so that the messages quote the number that was
        // asked for.
        const QString searchedForm = rcSearchForm(parts, pairFirstBlock);
        const Secondary s = fetchSecondaryEstablishments(resultPage, postedBase, parts.x, parts.y, result);
        // A block read from the portal replaces the parsed one, an empty one leaves it; result.rc
        // is built from the outcome.
        if (!s.y.isEmpty())
            parts.y = s.y;
        if (!s.x.isEmpty())
            parts.x = s.x;
        if (!s.detailKey.isEmpty())
            detailSummary = loadCnrcDetail(resultPage, s.detailKey);
        // The main number may well be listed, yet that does not answer a search for an
        // establishment: clearing summaryText makes success false further down. The two messages
        // tell an establishment that was not found from one whose detail did not open.
        if (detailSummary.isEmpty()) {
            summaryText.clear();
            noResult =
                s.detailKey.isEmpty()
                    ? QStringLiteral("Etablissement secondaire %1 introuvable sur le CNRC.").arg(searchedForm)
                    : QStringLiteral(
                          "Etablissement secondaire %1 trouve sur le CNRC, mais le detail %2 n'a pas "
                          "pu etre ouvert.")
                          .arg(searchedForm, s.detailKey);
            log(noResult);
        }
    } else {
        // The empty key asks for no particular establishment.
        detailSummary = loadCnrcDetail(resultPage, QString());
    }
    if (!detailSummary.isEmpty()) {
        summaryText = summaryText.isEmpty() ? detailSummary : summaryText + kCrLf + kCrLf + detailSummary;
        log(QStringLiteral("Le detail Sidjilcom a ete recupere automatiquement."));
    }

    // A page that only says "no result" is no finding: the number counts as found when the portal
    // listed it or opened its detail.
    const bool listed = !bestResultTable(resultPage).isEmpty();
    result.success = !summaryText.isEmpty() && (listed || !detailSummary.isEmpty());
    result.rc = rcSearchForm(parts, pairFirstBlock);
    result.target = target;
    result.targetLabel = rcTargetLabel(target);
    result.searchPageUrl = pageUrl;
    result.searchSummary = searchSummary;
    result.detailSummary = detailSummary;
    result.summaryText = summaryText;
    result.searchHtml = resultPage;
    result.detailHtml = m_lastDetailHtml;
    result.noResultMessage = result.success ? QString() : noResult;
    // Has to stay last, as the JSON is made from the fields filled in above.
    result.jsonText = searchResultToJson(result);
    return result;
}

} // namespace vorta::registry
