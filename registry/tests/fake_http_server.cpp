/*
 * Serves HTTP, or HTTPS when given a certificate, on a loopback port, answering with what the
 * test's handler returns. The constructor opens the listening socket and then starts the accept
 * thread; each accepted socket gets a thread running serve(), which parses a request, records it
 * under the mutex, calls the handler and writes the reply, then waits for the next request on that
 * connection. Channel owns the socket and gives serve() one read and write for both transports.
 * The atomic stop flag is shared by these loops, so the destructor can set it and then join the
 * threads.
 */
#include "registry/tests/fake_http_server.h"

#include <QDir>
#include <QProcess>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vorta::registry::testing {

namespace {

// Reads and writes over a plain socket or a TLS session, waking every 50 ms to see whether the
// server is shutting down.
class Channel
{
public:
    Channel(int fd, SSL* ssl, const std::atomic<bool>& stop) : m_fd(fd), m_ssl(ssl), m_stop(stop) {}
    // The order matters: the closing notice of TLS needs the session and the open socket, so the
    // descriptor is closed last.
    ~Channel()
    {
        if (m_ssl) {
            SSL_shutdown(m_ssl);
            SSL_free(m_ssl);
        }
        ::close(m_fd);
    }
    bool waitReadable()
    {
        // OpenSSL decrypts whole records, so bytes may already wait inside the session while the
        // socket has nothing left; poll alone would then keep waiting for data that has arrived.
        if (m_ssl && SSL_pending(m_ssl) > 0)
            return true;
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            const int r = ::poll(&p, 1, 50);
            if (r > 0)
                return true;
            if (r < 0)
                return false;
        }
        return false;
    }
    qint64 read(char* buf, int n)
    {
        if (!waitReadable())
            return -1;
        return m_ssl ? SSL_read(m_ssl, buf, n) : ::recv(m_fd, buf, size_t(n), 0);
    }
    bool write(const QByteArray& data)
    {
        qint64 done = 0;
        while (done < data.size() && !m_stop) {
            const int n = int(std::min<qint64>(data.size() - done, 65536));
            const qint64 w = m_ssl ? SSL_write(m_ssl, data.constData() + done, n)
                                   : ::send(m_fd, data.constData() + done, size_t(n), MSG_NOSIGNAL);
            if (w <= 0)
                return false;
            done += w;
        }
        return done == data.size();
    }
    bool sleep(int ms)
    {
        // Whole steps of 20 ms, so the wait rounds up: 50 ms takes three steps, 60 ms.
        for (int waited = 0; waited < ms && !m_stop; waited += 20)
            ::usleep(20000);
        return !m_stop;
    }

private:
    int m_fd;
    SSL* m_ssl;
    const std::atomic<bool>& m_stop;
};

} // namespace

FakeHttpServer::FakeHttpServer(Handler handler, const QString& certFile, const QString& keyFile)
    : m_handler(std::move(handler))
{
    std::signal(SIGPIPE, SIG_IGN); // a client that drops a huge reply must not end the test program
    if (!certFile.isEmpty()) {
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_file(ctx, certFile.toLocal8Bit().constData(), SSL_FILETYPE_PEM);
        SSL_CTX_use_PrivateKey_file(ctx, keyFile.toLocal8Bit().constData(), SSL_FILETYPE_PEM);
        m_ssl = ctx;
    }
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(m_listen, 16);
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

FakeHttpServer::~FakeHttpServer()
{
    m_stop = true;
    // The acceptor goes first: it alone appends to m_connections, so after this join the vector
    // can no longer grow while it is walked.
    m_acceptor.join();
    for (std::thread& t : m_connections)
        t.join();
    ::close(m_listen);
    if (m_ssl)
        SSL_CTX_free(static_cast<SSL_CTX*>(m_ssl));
}

QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_ssl ? "https" : "http").arg(m_port);
}

QList<FakeRequest> FakeHttpServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

void FakeHttpServer::acceptLoop()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd >= 0)
            m_connections.emplace_back([this, fd] { serve(fd); });
    }
}

void FakeHttpServer::serve(int fd)
{
    SSL* ssl = nullptr;
    if (m_ssl) {
        ssl = SSL_new(static_cast<SSL_CTX*>(m_ssl));
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) <= 0) { // the client refused our certificate
            // No Channel exists yet, so session and socket are released by hand; once it is built,
            // its destructor does this at each return.
            SSL_free(ssl);
            ::close(fd);
            return;
        }
    }
    Channel ch(fd, ssl, m_stop);
    // Kept across requests: bytes read beyond one request are the start of the next on this
    // connection.
    QByteArray buffer;
    char chunk[16384];
    while (!m_stop) {
        qsizetype end;
        while ((end = buffer.indexOf("\r\n\r\n")) < 0) {
            const qint64 n = ch.read(chunk, sizeof chunk);
            if (n <= 0)
                return;
            buffer.append(chunk, qsizetype(n));
        }
        FakeRequest req;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        req.method = first.value(0);
        req.target = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                req.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
        }
        buffer.remove(0, end + 4);
        const qint64 length = req.headers.value("content-length").toLongLong();
        while (buffer.size() < length) {
            const qint64 n = ch.read(chunk, sizeof chunk);
            if (n <= 0)
                return;
            buffer.append(chunk, qsizetype(n));
        }
        req.body = buffer.left(length);
        buffer.remove(0, length);
        {
            // Recorded before the handler runs, so a client that has its reply finds its request
            // in requests(). The lock does not cover the handler, which may run on several
            // connections at once.
            QMutexLocker lock(&m_mutex);
            m_requests << req;
        }
        const FakeReply reply = m_handler(req);
        if (reply.delayMs > 0 && !ch.sleep(reply.delayMs))
            return;
        const qint64 bodySize = reply.streamedBytes > 0 ? reply.streamedBytes : reply.body.size();
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
        for (const auto& h : reply.headers)
            head += h.first + ": " + h.second + "\r\n";
        // The connection stays open after the reply, so this length is how the client finds the
        // end of the body; handlers need not supply it.
        head += "Content-Length: " + QByteArray::number(bodySize) + "\r\n\r\n";
        if (!ch.write(head))
            return;
        if (reply.streamedBytes > 0) {
            const QByteArray block(65536, 'x');
            for (qint64 sent = 0; sent < reply.streamedBytes; sent += block.size())
                if (!ch.write(block.left(int(std::min<qint64>(block.size(), reply.streamedBytes - sent)))))
                    return;
        } else if (!ch.write(reply.body)) {
            return;
        }
    }
}

bool makeTestCertificate(const QString& folder)
{
    QProcess p;
    // The key is left unencrypted so the server can load it without a passphrase, and the address
    // stands in subjectAltName, where clients look for the IP address of the URL. A tool that
    // cannot start or runs past 30 seconds gives false.
    p.start(QStringLiteral("openssl"),
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
             "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", QDir(folder).filePath("key.pem"), "-out",
             QDir(folder).filePath("cert.pem")});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace vorta::registry::testing
