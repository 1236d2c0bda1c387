#include "registry/http_session.h"

#include <curl/curl.h>
#include <mutex>

namespace vorta::registry {

namespace {

struct Transfer
{
    QByteArray body;
    qint64 maxBody = 0;
    bool tooLarge = false;
    int status = 0;
    QString statusText;
};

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
        const QList<QByteArray> parts = line.split(' ');
        t->status = parts.size() > 1 ? parts[1].toInt() : 0;
        t->statusText = parts.size() > 2 ? QString::fromLatin1(line.mid(line.indexOf(' ', line.indexOf(' ') + 1) + 1))
                                         : QString();
    }
    return n;
}

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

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
    for (auto& h : m_headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    m_headers.append({name, value});
}

void HttpSession::clearCookies()
{
    curl_easy_setopt(static_cast<CURL*>(m_curl), CURLOPT_COOKIELIST, "ALL");
}

HttpResponse HttpSession::get(const QString& url)
{
    return perform(url, nullptr, {});
}

HttpResponse HttpSession::post(const QString& url, const QByteArray& body, const QByteArray& contentType)
{
    return perform(url, &body, contentType);
}

HttpResponse HttpSession::perform(const QString& url, const QByteArray* postBody, const QByteArray& contentType)
{
    CURL* curl = static_cast<CURL*>(m_curl);
    Transfer t;
    t.maxBody = m_maxBody;
    const QByteArray urlBytes = url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = m_caFile.toLocal8Bit();
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.isEmpty() ? nullptr : caFile.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_connectMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(m_connectMs) + long(m_responseMs));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, ""); // any encoding curl can decode
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    if (postBody) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(postBody->size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, postBody->constData());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_slist* headers = nullptr;
    QList<QByteArray> lines;
    for (const auto& h : m_headers)
        lines << h.first + ": " + h.second;
    if (postBody)
        lines << "Content-Type: " + contentType;
    lines << "Expect:"; // no "100-continue" round trip before a form body
    for (const QByteArray& l : lines)
        headers = curl_slist_append(headers, l.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    if (t.tooLarge)
        throw HttpError(QStringLiteral("Reponse trop volumineuse de %1 (plus de %2 octets).")
                            .arg(url)
                            .arg(m_maxBody));
    if (rc != CURLE_OK)
        throw HttpError(error[0] ? QString::fromUtf8(error).trimmed() : QString::fromUtf8(curl_easy_strerror(rc)));
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    HttpResponse r;
    r.status = int(code);
    r.statusText = t.statusText;
    r.body = std::move(t.body);
    return r;
}

} // namespace vorta::registry
