#pragma once
// The register portal as the tests see it, written from what the client relies on: a login form,
// a search form per register, result tables with detail links, a prepare-then-open detail, and the
// secondary establishments as JSON. A few numbers behave in the ways a real portal can misbehave.
#include "registry/tests/fake_http_server.h"

namespace vorta::registry::testing {

class FakePortal
{
public:
    static constexpr auto kUser = "agent";
    static constexpr auto kPassword = " s3cret ";

    explicit FakePortal(const QString& certFile = {}, const QString& keyFile = {});
    QString loginUrl() const { return m_server->baseUrl() + QStringLiteral("/fr/web/sidjilcom/login"); }
    // Forgets every session, as a portal does when its sessions expire.
    void expireSessions() { ++m_session; }
    QList<FakeRequest> requests() const { return m_server->requests(); }

private:
    FakeReply handle(const FakeRequest& r);
    QByteArray page(const QByteArray& body) const;
    bool loggedIn(const FakeRequest& r) const;

    std::atomic<int> m_session{1};
    QByteArray m_preparedKey;
    QMutex m_mutex;
    QByteArray m_base;
    std::unique_ptr<FakeHttpServer> m_server;
};

// The tax administration's NIF page: 000116012345678 is SARL ATLAS & FILS, 111 answers 500,
// 222 answers slowly, 333 streams a huge page, 444 is a name of 40,000 letters; any other NIF is
// unknown.
class FakeNifPage
{
public:
    FakeNifPage();
    QString url() const { return m_server->baseUrl(); }
    QList<FakeRequest> requests() const { return m_server->requests(); }

private:
    std::unique_ptr<FakeHttpServer> m_server;
};

} // namespace vorta::registry::testing
