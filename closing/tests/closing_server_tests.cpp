// The closings with other workstations attached, against the private Firebird server on the loopback
// interface (scripts/fbserver.sh, started once for the test run): the server's account has a password
// of its own, so each closing also shows that it connects with the installation's account.
#include "closing/partial_closing.h"
#include "closing/year_end_closing.h"
#include "core/db/services.h"
#include "core/testing/db_fixture.h"
#include "core/testing/test_company.h"
#include "sales/tests/soak/soak_rig.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::test;

namespace {

QString valueIn(db::Database& database, const char* sql)
{
    db::Transaction tr(database);
    return db::selectValue(tr, QLatin1String(sql)).toString();
}

class ClosingOnTheServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = soak::readServer();
        const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(8);
        openPath = QDir(server.data).absoluteFilePath(QStringLiteral("CLI%1_2026.FDB").arg(tag));
        nextPath = QDir(server.data).absoluteFilePath(QStringLiteral("CLI%1_2027.FDB").arg(tag));
        ASSERT_TRUE(QFile::copy(testCompanyTemplate(), openPath));
        QFile::setPermissions(openPath, QFile::ReadOwner | QFile::WriteOwner);
        openYear = soak::connect(server, openPath);
        request.nextYear = params(nextPath);
        request.programFolder = runtimeDir();
        request.company = {QString::fromLatin1(company::kCode), QString::fromUtf8(company::kName)};
        request.forcedWrites = false;
    }
    void TearDown() override
    {
        openYear.reset();
        QFile::remove(openPath);
        QFile::remove(nextPath);
    }
    db::ConnectionParams params(const QString& path) const
    {
        db::ConnectionParams p;
        p.database = db::connectionString(server.address(), path);
        p.user = server.user;
        p.password = server.password;
        return p;
    }
    // An article renamed in N: what a rerun carries, or does not.
    void renameInOpenYear(const char* designation)
    {
        db::Transaction tr(*openYear);
        db::executeSql(tr, QStringLiteral("UPDATE ARTICLES SET DESIGNATION = :D WHERE ID_ART = 1"),
                       {{QStringLiteral("D"), QString::fromUtf8(designation)}});
        tr.commit();
    }
    QString carriedDesignation()
    {
        const QString ref = valueIn(*openYear, "SELECT REF FROM ARTICLES WHERE ID_ART = 1");
        auto next = soak::connect(server, nextPath);
        db::Transaction tr(*next);
        return db::selectValue(tr, QStringLiteral("SELECT DESIGNATION FROM ARTICLES WHERE REF = :R"),
                               {{QStringLiteral("R"), ref}})
            .toString();
    }

    soak::Server server;
    QString openPath, nextPath;
    std::unique_ptr<db::Database> openYear;
    closing::YearEndRequest request;
};

// N stays open to everyone while it is closed; N+1 is refused to the closing while another workstation
// has it open, whether it was open at the start or opened during the carry-over.
TEST_F(ClosingOnTheServer, TheNextYearIsRewrittenOnlyWhenNoOtherWorkstationHasItOpen)
{
    auto inOpenYear = soak::connect(server, openPath);
    EXPECT_EQ(db::otherAttachments(*openYear), 1);
    // The server says so of a file it does not find, in its own words: the closing makes it.
    EXPECT_EQ(db::Database::presence(request.nextYear), db::Database::Presence::Absent);
    const closing::YearEndResult first = closing::closeYear(*openYear, request);
    EXPECT_TRUE(first.created);
    ASSERT_TRUE(db::Database::exists(request.nextYear));
    EXPECT_EQ(db::Database::presence(request.nextYear), db::Database::Presence::Present);
    const QString carried = carriedDesignation();
    EXPECT_FALSE(carried.isEmpty());

    renameInOpenYear("Article renommé après la clôture");
    {
        auto inNextYear = soak::connect(server, nextPath);
        try {
            closing::closeYear(*openYear, request);
            ADD_FAILURE() << "a rerun went through while N+1 was open elsewhere";
        } catch (const closing::ClosingError& e) {
            EXPECT_EQ(e.step(), closing::ClosingStep::Creation);
            EXPECT_TRUE(e.message().contains(QStringLiteral("ouvert sur 1 autre(s) poste(s)")))
                << e.message().toStdString();
        }
    }
    EXPECT_EQ(carriedDesignation().toStdString(), carried.toStdString());

    // A workstation that opens N+1 while the rerun carries the articles.
    std::unique_ptr<db::Database> meanwhile;
    closing::YearEndRequest rerun = request;
    rerun.beforeStep = [&](closing::ClosingStep step) {
        if (step == closing::ClosingStep::OpeningStock)
            meanwhile = soak::connect(server, nextPath);
    };
    try {
        closing::closeYear(*openYear, rerun);
        ADD_FAILURE() << "a rerun committed under a workstation that opened N+1 meanwhile";
    } catch (const closing::ClosingError& e) {
        EXPECT_EQ(e.step(), closing::ClosingStep::Commit);
        EXPECT_TRUE(e.message().contains(QStringLiteral("pendant la clôture"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("resté tel qu'il était")))
            << e.message().toStdString();
    }
    ASSERT_TRUE(meanwhile);
    EXPECT_EQ(
        valueIn(*meanwhile, "SELECT DESIGNATION FROM ARTICLES WHERE DESIGNATION LIKE 'Article renommé%'")
            .toStdString(),
        "");
    meanwhile.reset();

    // Alone again, the rerun carries what changed in N.
    closing::closeYear(*openYear, request);
    EXPECT_EQ(carriedDesignation().toStdString(), "Article renommé après la clôture");
}

// The partial closing purges documents other workstations may be showing: refused while one works in
// the year, at the start and when one came in during the run.
TEST_F(ClosingOnTheServer, PartialClosingWaitsForTheYearToBeLeftElsewhere)
{
    const QString before =
        valueIn(*openYear, "SELECT COUNT(*) || '/' || COALESCE(SUM(SOLDE_INI_CLIENT), 0) FROM CLIENTS");
    const QString inventory = valueIn(*openYear, "SELECT COUNT(*) FROM INVENTAIRE");
    closing::PartialClosingRequest partial;
    partial.upTo = QDate(2026, 6, 30);
    {
        auto elsewhere = soak::connect(server, openPath);
        try {
            closing::closeUpTo(*openYear, partial);
            ADD_FAILURE() << "the partial closing ran beside another workstation";
        } catch (const closing::PartialClosingError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("1 autre(s) poste(s)")))
                << e.message().toStdString();
        }
    }
    std::unique_ptr<db::Database> meanwhile;
    partial.progress = [&](const QString&) {
        if (!meanwhile)
            meanwhile = soak::connect(server, openPath);
    };
    EXPECT_THROW(closing::closeUpTo(*openYear, partial), closing::PartialClosingError);
    meanwhile.reset();
    EXPECT_EQ(valueIn(*openYear, "SELECT COUNT(*) || '/' || COALESCE(SUM(SOLDE_INI_CLIENT), 0) FROM CLIENTS")
                  .toStdString(),
              before.toStdString());
    EXPECT_EQ(valueIn(*openYear, "SELECT COUNT(*) FROM INVENTAIRE").toStdString(), inventory.toStdString());

    partial.progress = {};
    EXPECT_NO_THROW(closing::closeUpTo(*openYear, partial));
}

} // namespace
