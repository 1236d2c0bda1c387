// The program leaves no core file behind a crash: its memory holds the database account.
#include "app/core_dumps.h"
#include "app/tests/program_run.h"
#include "core/testing/db_fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vorta;

namespace {

// What the start-up applies, seen from the process itself. It runs in a child of the test, so that
// the test program keeps its own limits for the tests after it.
TEST(CoreDumps, TheStartUpLeavesTheProcessWithoutCoreFileAndNotDumpable)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Each refusal its own exit code, read below.
        if (::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) != 0)
            ::_exit(10);
        if (!refuseCoreDumps())
            ::_exit(11);
        struct rlimit limit = {};
        if (::getrlimit(RLIMIT_CORE, &limit) != 0 || limit.rlim_cur != 0 || limit.rlim_max != 0)
            ::_exit(12);
        if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0)
            ::_exit(13);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "12: a core file size is left, 13: the process stays dumpable";
}

// The program itself, started with core files allowed, runs with a core file size of 0.
TEST(CoreDumps, TheRunningProgramAllowsNoCoreFile)
{
    QTemporaryDir machine{test::tempRoot() + "/cores-XXXXXX"};
    ASSERT_TRUE(machine.isValid());
    const QString program = machine.filePath("bin");
    const QString data = machine.filePath("data");
    ASSERT_TRUE(test::layProgramFolder(program));

    // The program inherits the highest limit this test may give it.
    struct rlimit own = {};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &own), 0);
    if (own.rlim_max == 0)
        GTEST_SKIP() << "core files are refused to this test already";
    struct rlimit allowed = own;
    allowed.rlim_cur = own.rlim_max;
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &allowed), 0);
    QProcess vorta;
    const bool started = test::startProgram(vorta, program, data);
    ::setrlimit(RLIMIT_CORE, &own);
    ASSERT_TRUE(started);

    // Once it has made its list of company files it waits for the login.
    const QString list = data + "/vorta.fdb";
    QDeadlineTimer deadline(60000);
    while (!QFile::exists(list) && vorta.state() == QProcess::Running && !deadline.hasExpired())
        QThread::msleep(50);
    QFile limits(QStringLiteral("/proc/%1/limits").arg(vorta.processId()));
    const bool read = limits.open(QIODevice::ReadOnly);
    const QString text = read ? QString::fromLatin1(limits.readAll()) : QString();
    vorta.terminate();
    if (!vorta.waitForFinished(15000)) {
        vorta.kill();
        vorta.waitForFinished();
    }
    ASSERT_TRUE(read);
    const QRegularExpressionMatch core =
        QRegularExpression(QStringLiteral("^Max core file size\\s+(\\S+)\\s+(\\S+)"),
                           QRegularExpression::MultilineOption)
            .match(text);
    ASSERT_TRUE(core.hasMatch()) << text.toStdString();
    EXPECT_EQ(core.captured(1), "0");
    EXPECT_EQ(core.captured(2), "0");
}

} // namespace
