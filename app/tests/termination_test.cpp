// Ending the program from outside: SIGTERM (a system shutdown, a service manager) and SIGINT (Ctrl+C)
// end it in order, with exit code 0 and its databases detached and sound.
#include "app/tests/program_run.h"
#include "core/db/database.h"
#include "core/testing/db_fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

using namespace vorta;

namespace {

struct SignalCase
{
    const char* name;
    int signal;
};

void PrintTo(const SignalCase& c, std::ostream* os)
{
    *os << c.name;
}

class EndedBySignal : public ::testing::TestWithParam<SignalCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(machine.isValid());
        // The program keeps its settings beside itself: it runs from a folder of its own.
        program = machine.filePath("bin");
        data = machine.filePath("data");
        ASSERT_TRUE(test::layProgramFolder(program));
    }

    QTemporaryDir machine{test::tempRoot() + "/signal-XXXXXX"};
    QString program, data;
};

TEST_P(EndedBySignal, TheProgramEndsInOrderAndLeavesItsDatabaseClean)
{
    QProcess vorta;
    ASSERT_TRUE(test::startProgram(vorta, program, data));

    // The program has reached its list of company files (made at the first start) and waits for the
    // login; the list database is attached.
    const QString list = data + "/vorta.fdb";
    QDeadlineTimer started(60000);
    while (!QFile::exists(list) && vorta.state() == QProcess::Running && !started.hasExpired())
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(list)) << vorta.readAllStandardError().toStdString();
    ASSERT_EQ(vorta.state(), QProcess::Running);

    ::kill(pid_t(vorta.processId()), GetParam().signal);
    const bool ended = vorta.waitForFinished(15000);
    if (!ended) {
        vorta.kill();
        vorta.waitForFinished();
    }
    ASSERT_TRUE(ended) << "the program went on after the signal";
    EXPECT_EQ(vorta.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vorta.exitCode(), 0);

    // Detached: the database opens again, online, with nobody else on it.
    db::Database database;
    db::ConnectionParams params;
    params.database = list;
    params.user = "SYSDBA";
    database.setParams(params);
    ASSERT_NO_THROW(database.connect());
    db::Transaction tr(database);
    EXPECT_EQ(db::selectValue(tr, "SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE").toInt(), 0);
    EXPECT_EQ(db::selectValue(tr, "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 "
                                  "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION")
                  .toInt(),
              0);
    EXPECT_EQ(db::selectValue(tr, "SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID <> "
                                  "CURRENT_CONNECTION")
                  .toInt(),
              0);
    tr.rollback();
    database.disconnect();
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedBySignal,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGINT", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
