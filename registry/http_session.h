#pragma once
// One HTTP conversation over libcurl: cookies kept in memory, redirects followed one by one (each
// target checked before anything is sent to it), certificate and host-name checks always on (a CA file may be
// added, never the checks turned off), only http and https, bounded connection and response times, and a
// bounded body so that a hostile or broken server can neither hang the caller nor fill its memory. Calls are
// synchronous.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <stdexcept>

namespace vorta::registry {

// A failed exchange (no network, name not resolved, refused certificate, time-out, body too large).
// The message is curl's own text, or ours for the body limit.
class HttpError : public std::runtime_error
{
public:
    explicit HttpError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A request or a redirect to an address outside the one the session is held to: nothing was sent
// there. The message says which address and why, in French.
class AddressRefused : public HttpError
{
public:
    using HttpError::HttpError;
};

struct HttpResponse
{
    int status = 0;
    QString statusText; // the reason phrase of the final status line (empty over HTTP/2)
    QByteArray body;
    QString text() const { return QString::fromUtf8(body); } // UTF-8, whatever the page declares
};

// Whether a secret (password, session cookie) sent to `url`, read as the session reads addresses, is
// either protected on the way or never leaves this machine: https anywhere, plain http only to a
// loopback address (127.0.0.0/8, ::1, localhost). False for an unreadable address or another scheme.
bool safeForSecrets(const QString& url);

class HttpSession
{
public:
    // The portal's pages stay far below this; anything larger is refused as hostile.
    static constexpr qint64 kDefaultMaxBody = 4 * 1024 * 1024;

    HttpSession();
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // The connection must be made within `connectMs`; the whole answer must have come within
    // `connectMs + responseMs`.
    void setTimeouts(int connectMs, int responseMs);
    int connectTimeout() const { return m_connectMs; }
    int responseTimeout() const { return m_responseMs; }
    // An extra certificate authority file to trust besides the system's (empty: the system's only).
    void setCaFile(const QString& path) { m_caFile = path; }
    void setMaxBody(qint64 bytes) { m_maxBody = bytes; }
    // Headers sent with every request, replacing earlier ones of the same name.
    void setHeader(const QByteArray& name, const QByteArray& value);
    // Drops every cookie of the session.
    void clearCookies();
    // Holds every later request, and every redirect, to the scheme, host and port of `url`; an
    // address elsewhere throws AddressRefused before anything (form body, cookies) is sent. An empty
    // `url` lifts the hold.
    void holdTo(const QString& url);
    QString heldTo() const { return m_heldTo; }

    // Throw HttpError when the exchange fails; any status code is an answer.
    HttpResponse get(const QString& url);
    HttpResponse post(const QString& url, const QByteArray& body, const QByteArray& contentType);

private:
    HttpResponse perform(const QString& url, const QByteArray* postBody, const QByteArray& contentType);
    HttpResponse performOnce(const QString& url, const QByteArray* postBody, const QByteArray& contentType,
                             QString& redirectTo);
    void checkAddress(const QString& url) const;

    void* m_curl = nullptr;
    int m_connectMs = 15000;
    int m_responseMs = 30000;
    qint64 m_maxBody = kDefaultMaxBody;
    QString m_caFile;
    QString m_heldTo;
    QList<QPair<QByteArray, QByteArray>> m_headers;
};

} // namespace vorta::registry
