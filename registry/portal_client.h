#pragma once
// The client of the commercial-register portal. The portal offers no programming interface: the
// client reads its pages in a cookie session as a browser would, fills and posts its forms (login,
// search), follows the result page's scripts to the detail and to the secondary establishments, and
// hands back one record with the summaries and their JSON. Synchronous; one caller at a time.
#include "registry/http_session.h"
#include "registry/rc_number.h"

#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vorta::registry {

// The portal's address behind the default login URL.
inline constexpr auto kPortalAddress = "https://sidjilcom.cnrc.dz";

QString defaultLoginUrl();
// Blank: the default; ".../web/sidjilcom" gets "/login"; anything else trimmed as typed.
QString normalizeLoginUrl(const QString& url);
// Scheme, host and the optional language segment ("/fr") of the login URL.
QString portalBaseUrl(const QString& loginUrl);
// Whether the password and the session may go to the portal of `loginUrl` (normalized first): over
// https, or over plain http only to this machine itself, where the clear text never leaves it.
bool portalAddressAllowed(const QString& loginUrl);

struct PortalSearchResult
{
    bool success = false;
    QString rc; // search form with the letter typed; the trimmed input when the portal is unreachable
    RcTarget target = RcTarget::PersonnePhysique;
    QString targetLabel;
    QString searchPageUrl;
    QString searchSummary;
    QString detailSummary;
    QString summaryText;
    QString searchHtml;
    QString detailHtml;
    QString noResultMessage;
    QString jsonText; // empty when the portal could not be reached
    // The secondary establishment chosen, for the addresses of the JSON.
    QString secondaryAddress;
    QString secondaryCommuneWilaya;
};

class PortalClient
{
public:
    explicit PortalClient(PairFirstBlock order = PairFirstBlock::Wilaya);
    ~PortalClient();

    // Receives every log line. Nothing the user typed as a password ever reaches it.
    std::function<void(const QString&)> onLog;
    PairFirstBlock pairFirstBlock;
    bool saveDebugFiles = false;
    QString debugDirectory;

    HttpSession& http() { return *m_http; }

    // Drops the cookies and the pages kept.
    void clearSession();
    QString loadLoginPage(const QString& loginUrl);
    bool login(const QString& loginUrl, const QString& user, const QString& password);
    QString sessionGet(const QString& url);
    std::optional<QString> tryNormalizeRc(const QString& text) const
    {
        return registry::tryNormalizeRc(text, pairFirstBlock);
    }
    // Whether the portal answers at all (5 s to connect, 8 s to answer); never throws: an address
    // portalAddressAllowed() refuses is reported in `message` with nothing sent.
    bool checkCnrcConnection(const QString& loginUrl, QString& message);

    // Throws RegistryError for an unreadable number, a login that stays refused and a search form
    // that cannot be read, HttpError for a failed exchange (AddressRefused for a `loginUrl` that
    // portalAddressAllowed() refuses, or a page sending the session elsewhere than the portal of
    // `loginUrl`); "not found" comes back in the record. loadLoginPage() and login() refuse alike.
    PortalSearchResult searchByRc(const QString& loginUrl, const QString& user, const QString& password,
                                  const QString& rc);
    QString searchTextByRc(const QString& loginUrl, const QString& user, const QString& password,
                           const QString& rc)
    {
        return searchByRc(loginUrl, user, password, rc).summaryText;
    }

    const QString& lastLoginHtml() const { return m_lastLoginHtml; }
    const QString& lastActionUrl() const { return m_lastActionUrl; }
    const QString& lastSearchHtml() const { return m_lastSearchHtml; }
    const QString& lastDetailHtml() const { return m_lastDetailHtml; }

private:
    struct Secondary
    {
        QString detailKey;
        QString y;
        QString x;
    };

    void log(const QString& text);
    void holdSessionTo(const QString& loginUrl);
    void saveDebugFile(const QString& name, const QString& text);
    QString httpGetText(const QString& url);
    void readLoginForm(const QString& html);
    bool postLoginForm(const QString& user, const QString& password);
    QString searchFormAction(const QString& page, const QString& actionName);
    QString loadCnrcDetail(const QString& page, const QString& key);
    QString detailGet(const QString& url, const char* step, const char* receivedFormat,
                      const char* debugName);
    Secondary fetchSecondaryEstablishments(const QString& page, const QString& base, const QString& x,
                                           const QString& y, PortalSearchResult& result);
    void logStatus(const HttpResponse& r);

    std::unique_ptr<HttpSession> m_http;
    QString m_lastLoginHtml;
    QString m_lastActionUrl;
    QString m_lastSearchHtml;
    QString m_lastDetailHtml;
};

} // namespace vorta::registry
