// Numbering by two workstations at once, against a real Firebird server on the loopback interface
// (scripts/fbserver.sh, started once for the test run by the CTest fixture).
#include "core/procedures/numbering.h"
#include "core/testing/db_fixture.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>

using namespace vorta;
using namespace vorta::procedures;

namespace {

struct Server
{
    QString host, port, user, password, data;
};

Server readServer()
{
    const QString path = qEnvironmentVariable("VORTA_FBSERVER_ENV");
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            "no test server: run scripts/fbserver.sh start (VORTA_FBSERVER_ENV=" + path.toStdString() + ")");
    Server s;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QString key = QString::fromUtf8(line.left(eq));
        const QString value = QString::fromUtf8(line.mid(eq + 1)).trimmed();
        if (key == "FB_HOST")
            s.host = value;
        else if (key == "FB_PORT")
            s.port = value;
        else if (key == "FB_USER")
            s.user = value;
        else if (key == "FB_PASSWORD")
            s.password = value;
        else if (key == "FB_DATA")
            s.data = value;
    }
    return s;
}

class ServerNumbering : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = readServer();
        // The company database built from the project's scripts, placed where the server may open it.
        path = QDir(server.data)
                   .absoluteFilePath(QStringLiteral("numbering_%1.fdb")
                                         .arg(QUuid::createUuid().toString(QUuid::Id128).left(8)));
        ASSERT_TRUE(QFile::copy(test::templateCompanyDatabase(), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override { QFile::remove(path); }

    db::ConnectionParams params() const
    {
        db::ConnectionParams p;
        p.database = db::connectionString(server.host + "/" + server.port, path);
        p.user = server.user;
        p.password = server.password;
        return p;
    }
    std::unique_ptr<db::Database> connect() const
    {
        auto d = std::make_unique<db::Database>();
        d->setParams(params());
        d->connect();
        return d;
    }

    Server server;
    QString path;
};

void insertInvoice(db::Transaction& tr, int id, int depot, const QString& number)
{
    db::executeSql(
        tr,
        "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, ID_MAGAZIN, NUM_PIECE, DATE_PIECE) "
        "VALUES (:ID, 1, :M, :N, CURRENT_DATE)",
        {{"ID", id}, {"M", depot}, {"N", number}});
}

} // namespace

TEST_F(ServerNumbering, TheConnectionGoesThroughTheServer)
{
    auto d = connect();
    db::Transaction tr(*d);
    EXPECT_EQ(db::selectValue(tr, "SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS "
                                  "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION")
                  .toString()
                  .trimmed(),
              "TCPv4");
}

// Without the series lock both workstations read the same highest number; the unique sales number
// refuses the second document with a French message, and numbering again gives it the next number.
TEST_F(ServerNumbering, WithoutTheLockTheSecondSameNumberIsRefusedAndNumberedAgain)
{
    auto a = connect();
    auto b = connect();
    db::Transaction ta(*a), tb(*b);
    const int na = db::selectValue(ta, "SELECT NUM FROM NUM_ENTET_SORTIE(1)").toInt();
    const int nb = db::selectValue(tb, "SELECT NUM FROM NUM_ENTET_SORTIE(1)").toInt();
    EXPECT_EQ(na, nb); // the procedures alone reserve nothing
    insertInvoice(ta, 1, 1, padNumber(na));
    ta.commit();
    try {
        insertInvoice(tb, 2, 1, padNumber(nb));
        FAIL() << "the same number was stored twice";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.category(), db::ErrorCategory::Duplicate) << e.what();
        const auto explained = explainDuplicateNumber(e, padNumber(nb));
        ASSERT_TRUE(explained.has_value()) << e.what();
        EXPECT_TRUE(explained->message().startsWith(QString::fromUtf8("Le numéro 00001 est déjà utilisé")));
    }
    insertInvoice(tb, 2, 1, padNumber(nextSalesNumber(tb, 1)));
    tb.commit();
    db::Transaction check(*a);
    EXPECT_EQ(db::selectValue(check, "SELECT LIST(NUM_PIECE, ',') FROM (SELECT NUM_PIECE FROM ENTETE_SORTIES "
                                     "ORDER BY NUM_PIECE)")
                  .toString(),
              "00001,00002");
}

// Two workstations saving invoices at the same time, each taking the next number, storing it and
// committing: the second one waits on the series lock and every number ends up distinct.
TEST_F(ServerNumbering, TwoWorkstationsNumberingAtOnceNeverShareANumber)
{
    constexpr int perWorkstation = 15;
    std::atomic<int> nextId{100};
    std::mutex failuresLock;
    std::vector<std::string> failures;
    auto workstation = [&](int depot) {
        try {
            auto d = connect();
            for (int i = 0; i < perWorkstation; ++i) {
                db::Transaction tr(*d);
                // Numbering per kind: both depots share the series.
                // Each loop grabs the lock again right after its commit, so the other one may wait for
                // most of its run on a loaded machine: the budget is generous, the numbers are the point.
                const int n = nextSalesNumber(tr, 1, {3000, std::chrono::milliseconds(10)});
                insertInvoice(tr, nextId++, depot, padNumber(n));
                tr.commit();
            }
            d->disconnect();
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> g(failuresLock);
            failures.push_back(e.what());
        }
    };
    std::thread first(workstation, 1), second(workstation, 2);
    first.join();
    second.join();
    EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures.front());

    auto d = connect();
    db::Transaction tr(*d);
    db::Query q(tr, "SELECT NUM_PIECE FROM ENTETE_SORTIES WHERE NATURE_SORTIE = 1");
    q.open();
    std::set<QString> numbers;
    int rows = 0;
    while (q.next()) {
        numbers.insert(q.value(0).toString());
        ++rows;
    }
    EXPECT_EQ(rows, 2 * perWorkstation);
    EXPECT_EQ(int(numbers.size()), rows);
    EXPECT_EQ(*numbers.begin(), "00001");
    EXPECT_EQ(*numbers.rbegin(), padNumber(2 * perWorkstation));
}
