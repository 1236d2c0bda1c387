#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the client tests: each connection is served on a thread
// of its own by a handler the test writes (the pages of the portal or of the tax-id lookup). With a
// certificate and key it speaks HTTPS through OpenSSL. Replies may be delayed (a slow server) or
// stream a body far larger than any page (a hostile one); shutting down interrupts both.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace vorta::registry::testing {

struct FakeRequest
{
    QByteArray method;
    QByteArray target;                    // path and query as sent
    QMap<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray body;
    QByteArray path() const
    {
        return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
    }
};

struct FakeReply
{
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;          // waited before the reply is written
    qint64 streamedBytes = 0; // when set, a body of that many bytes is streamed instead of `body`
};

class FakeHttpServer
{
public:
    using Handler = std::function<FakeReply(const FakeRequest&)>;
    // `certFile`/`keyFile` empty: plain HTTP.
    explicit FakeHttpServer(Handler handler, const QString& certFile = {}, const QString& keyFile = {});
    ~FakeHttpServer();

    QString baseUrl() const; // "http://127.0.0.1:<port>" or "https://..."
    QList<FakeRequest> requests() const;

private:
    void acceptLoop();
    void serve(int fd);

    Handler m_handler;
    int m_listen = -1;
    int m_port = 0;
    void* m_ssl = nullptr; // SSL_CTX
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    std::vector<std::thread> m_connections;
    mutable QMutex m_mutex;
    QList<FakeRequest> m_requests;
};

// A self-signed certificate for 127.0.0.1 made with the openssl tool into `folder`: cert.pem (also
// the CA file the client trusts) and key.pem. False when the tool is missing.
bool makeTestCertificate(const QString& folder);

} // namespace vorta::registry::testing
