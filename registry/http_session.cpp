/*
 * Runs GET and POST exchanges on one curl handle that lives as long as the session, so cookies
 * carry over from call to call. Both enter perform, which loops over redirects: checkAddress
 * compares each target with the held address, then performOnce sets the handle up, runs one
 * exchange and gives back the response with the next address, if there is one. The two callbacks
 * fill a Transfer on performOnce's stack. A failed exchange surfaces as HttpError and a refused
 * address as AddressRefused, while an HTTP error status is an ordinary response.
 */
#include "registry/http_session.h"

#include <QStringList>
#include <algorithm>
#include <curl/curl.h>
#include <mutex>

namespace vorta::registry {

namespace {

struct Transfer
{
    QByteArray body;
    // Counts decoded bytes: curl undoes the content encoding before it calls writeBody, so a small
    // compressed answer can still reach the limit.
    qint64 maxBody = 0;
    bool tooLarge = false;
    int status = 0;
    QString statusText;
};

// curl calls this for each piece of the body as it arrives, and the limit is tested before the
// piece is stored: with a limit of 100 and 90 bytes held, 10 more are kept and 11 more end the
// exchange.
size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + qint64(n) > t->maxBody) {
        t->tooLarge = true;
        return 0; // ends the transfer
    }
    t->body.append(data, qsizetype(n));
    return n;
}

// Every status line (one per redirect) replaces the previous one: the last is the answer's.
size_t readHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
    if (line.startsWith("HTTP/")) {
        // "HTTP/1.1 404 Not Found" gives the status from the second part, and the phrase is cut
        // from the line after its second space so that its own spaces survive. "HTTP/2 200" has
        // two parts and so an empty phrase.
        const QList<QByteArray> parts = line.split(' ');
        t->status = parts.size() > 1 ? parts[1].toInt() : 0;
        t->statusText = parts.size() > 2
                            ? QString::fromLatin1(line.mid(line.indexOf(' ', line.indexOf(' ') + 1) + 1))
                            : QString();
    }
    // The full count is returned for lines of no interest too, since curl takes any other value as
    // a failure and aborts.
    return n;
}

// Scheme, host and port as curl itself reads the address, so that no text is read one way here and
// another way when it is sent; false for an address curl cannot read.
struct Origin
{
    QString scheme, host, port;
    bool operator==(const Origin&) const = default;
    QString text() const { return scheme + QStringLiteral("://") + host + QLatin1Char(':') + port; }
};

// On false, `out` may be partly filled, so it is to be read on true alone.
bool originOf(const QString& url, Origin& out)
{
    CURLU* u = curl_url();
    if (!u)
        return false;
    const QByteArray bytes = url.trimmed().toUtf8();
    // With no flags curl guesses no scheme, so "example.com/login" or a relative path is refused
    // rather than completed.
    bool ok = curl_url_set(u, CURLUPART_URL, bytes.constData(), 0) == CURLUE_OK;
    auto part = [&](CURLUPart which, unsigned flags, QString& into) {
        char* value = nullptr;
        if (ok && curl_url_get(u, which, &value, flags) == CURLUE_OK && value)
            into = QString::fromUtf8(value).toLower();
        else
            ok = false;
        // curl allocates the string for the caller; curl_free accepts null, so the failed case
        // needs no branch.
        curl_free(value);
    };
    part(CURLUPART_SCHEME, 0, out.scheme);
    part(CURLUPART_HOST, 0, out.host);
    part(CURLUPART_PORT, CURLU_DEFAULT_PORT, out.port);
    curl_url_cleanup(u);
    return ok;
}

// `host` as curl gives it back: lower-cased here, IPv4 numbers already in dotted form (127.1 and
// 2130706433 come back as 127.0.0.1), IPv6 in brackets and compressed.
bool isLoopbackHost(const QString& host)
{
    if (host == QLatin1String("localhost") || host == QLatin1String("[::1]"))
        return true;
    const QStringList octets = host.split(QLatin1Char('.'));
    if (octets.size() != 4 || octets[0] != QLatin1String("127"))
        return false;
    return std::all_of(octets.begin(), octets.end(), [](const QString& o) {
        // The digit test comes before toInt, which would turn text such as "x" into 0 and let it
        // through the range test.
        return !o.isEmpty() && o.size() <= 3 &&
               std::all_of(o.begin(), o.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }) &&
               o.toInt() <= 255;
    });
}

bool isRedirect(int status)
{
    // Other 3xx codes, 304 among them, go back to the caller as answers.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

void globalInit()
{
    static std::once_flag once;
    // Sessions built at the same moment on several threads wait here until the one initialisation
    // is done.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

bool safeForSecrets(const QString& url)
{
    Origin o;
    if (!originOf(url, o))
        return false;
    return o.scheme == QLatin1String("https") ||
           (o.scheme == QLatin1String("http") && isLoopbackHost(o.host));
}

HttpSession::HttpSession()
{
    globalInit();
    m_curl = curl_easy_init();
    if (!m_curl)
        throw HttpError(QStringLiteral("Initialisation HTTP impossible."));
    // An empty cookie file turns the cookie engine on without reading any file.
    curl_easy_setopt(m_curl, CURLOPT_COOKIEFILE, "");
}

HttpSession::~HttpSession()
{
    curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

void HttpSession::setTimeouts(int connectMs, int responseMs)
{
    m_connectMs = connectMs;
    m_responseMs = responseMs;
}

void HttpSession::setHeader(const QByteArray& name, const QByteArray& value)
{
    // Names are matched in any letter case, so setting "user-agent" after "User-Agent" changes the
    // value and keeps the first spelling and place.
    for (auto& h : m_headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    m_headers.append({name, value});
}

void HttpSession::clearCookies()
{
    // "ALL" is a command word of this option, not a cookie; the cookie engine itself stays on.
    curl_easy_setopt(static_cast<CURL*>(m_curl), CURLOPT_COOKIELIST, "ALL");
}

void HttpSession::holdTo(const QString& url)
{
    // Not parsed here: an unreadable address shows up at the next request, when checkAddress
    // throws.
    m_heldTo = url.trimmed();
}

void HttpSession::checkAddress(const QString& url) const
{
    if (m_heldTo.isEmpty())
        return;
    Origin held, target;
    if (!originOf(m_heldTo, held))
        throw AddressRefused(QStringLiteral("Adresse du portail illisible: %1").arg(m_heldTo));
    if (!originOf(url, target))
        throw AddressRefused(
            QStringLiteral("Adresse refusee: %1 n'est pas une adresse du portail configure (%2). "
                           "Rien n'y a ete envoye.")
                .arg(url, held.text()));
    // Compared ahead of the whole origin to give a message of its own: plain http would differ in
    // its default port as well.
    if (target.scheme != held.scheme)
        throw AddressRefused(
            QStringLiteral("Adresse refusee: %1 n'est pas en %2 comme le portail configure (%3). "
                           "Rien n'y a ete envoye.")
                .arg(url, held.scheme.toUpper(), held.text()));
    if (!(target == held))
        throw AddressRefused(QStringLiteral("Adresse refusee: %1 n'est pas sur le portail configure (%2). "
                                            "Rien n'y a ete envoye.")
                                 .arg(url, held.text()));
}

HttpResponse HttpSession::get(const QString& url)
{
    // A null body pointer means GET all the way down; a post with an empty body still passes a
    // pointer and stays a POST.
    return perform(url, nullptr, {});
}

HttpResponse HttpSession::post(const QString& url, const QByteArray& body, const QByteArray& contentType)
{
    return perform(url, &body, contentType);
}

// Redirects are followed here rather than by curl, so that each target is checked before the form
// body or the session's cookies could go to it.
HttpResponse HttpSession::perform(const QString& url, const QByteArray* postBody,
                                  const QByteArray& contentType)
{
    constexpr int kMaxRedirects = 10;
    QString current = url;
    const QByteArray* body = postBody;
    // Hop 0 is the request itself, so ten redirects are followed and an eleventh, met at hop 10,
    // throws.
    for (int hop = 0;; ++hop) {
        checkAddress(current);
        QString next;
        HttpResponse r = performOnce(current, body, contentType, next);
        if (next.isEmpty() || !isRedirect(r.status))
            return r;
        if (hop >= kMaxRedirects)
            throw HttpError(
                QStringLiteral("Trop de redirections depuis %1 (plus de %2).").arg(url).arg(kMaxRedirects));
        // As browsers do: a 303, and a 301 or 302 after a form post, continue with a plain GET.
        if (r.status == 303 || ((r.status == 301 || r.status == 302) && body))
            body = nullptr;
        // After a 307 or 308 the body is still set, so the form is posted again to the new address
        // once checkAddress has accepted it.
        current = next;
    }
}

// The handle keeps its options between calls, so whatever can differ from one exchange to the next
// is set anew here.
HttpResponse HttpSession::performOnce(const QString& url, const QByteArray* postBody,
                                      const QByteArray& contentType, QString& redirectTo)
{
    CURL* curl = static_cast<CURL*>(m_curl);
    Transfer t;
    t.maxBody = m_maxBody;
    const QByteArray urlBytes = url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = m_caFile.toLocal8Bit();
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.isEmpty() ? nullptr : caFile.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_connectMs));
    // curl's overall limit includes connecting, hence the sum: the defaults give 15000 + 30000 ms,
    // 45 seconds. Each redirect hop starts a new count.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(m_connectMs) + long(m_responseMs));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, ""); // any encoding curl can decode
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    if (postBody) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The size has to be set before the copy: curl copies the body as soon as the next option
        // is set, and without a size would stop at the first zero byte.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(postBody->size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, postBody->constData());
    } else {
        // Also undoes the POST mode that an earlier call or hop left on the handle.
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_slist* headers = nullptr;
    QList<QByteArray> lines;
    for (const auto& h : m_headers)
        lines << h.first + ": " + h.second;
    if (postBody)
        lines << "Content-Type: " + contentType;
    lines << "Expect:"; // no "100-continue" round trip before a form body
    // curl_slist_append copies the text, but the list itself must live until the exchange is over.
    for (const QByteArray& l : lines)
        headers = curl_slist_append(headers, l.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Zeroed so that an empty first character means curl gave no detail; the general text for the
    // code is used then.
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    const CURLcode rc = curl_easy_perform(curl);
    // The handle outlives this call, so its pointers to the local buffer and to the list about to
    // be freed are withdrawn.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    // Tested before rc: the stopped write makes rc an error too, and its text would hide the real
    // cause.
    if (t.tooLarge)
        throw HttpError(
            QStringLiteral("Reponse trop volumineuse de %1 (plus de %2 octets).").arg(url).arg(m_maxBody));
    if (rc != CURLE_OK)
        throw HttpError(error[0] ? QString::fromUtf8(error).trimmed()
                                 : QString::fromUtf8(curl_easy_strerror(rc)));
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    char* location = nullptr;
    // curl has already resolved a relative Location against the request's address, and it owns the
    // string, which is therefore copied.
    if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
        redirectTo = QString::fromUtf8(location);
    HttpResponse r;
    r.status = int(code);
    r.statusText = t.statusText;
    r.body = std::move(t.body);
    return r;
}

} // namespace vorta::registry
