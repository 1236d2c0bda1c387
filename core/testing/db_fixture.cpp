#include "core/testing/db_fixture.h"

#include "core/db/services.h"

#include "core/db/script.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>
#include <firebird/Interface.h>
#include <gtest/gtest.h>
#include <ibase.h>
#include <stdexcept>
#include <sys/stat.h>

namespace vorta::test {

db::ConnectionParams embeddedParams(const QString& path)
{
    db::ConnectionParams p;
    p.database = path;
    p.user = QStringLiteral("SYSDBA");
    return p;
}

QString runtimeDir()
{
    QString dir = qEnvironmentVariable("VORTA_RUNTIME_DIR");
    if (dir.isEmpty())
        dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin"));
    return dir;
}

QString tempRoot()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vorta-test-XXXXXX"));
    return dir.path();
}

QString currentTestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? QString::fromUtf8(info->name()).replace(QLatin1Char('/'), QLatin1Char('_'))
                : QStringLiteral("test");
}

void writeWithoutSync(const QString& path)
{
    using namespace Firebird;
    IMaster* master = db::Database::master();
    IStatus* status = master->getStatus();
    ThrowStatusWrapper st(status);
    IXpbBuilder* dpb = nullptr;
    IProvider* provider = nullptr;
    IAttachment* attachment = nullptr;
    try {
        dpb = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
        dpb->insertInt(&st, isc_dpb_force_write, 0);
        provider = master->getDispatcher();
        attachment = provider->attachDatabase(&st, path.toUtf8().constData(), dpb->getBufferLength(&st),
                                              dpb->getBuffer(&st));
        attachment->detach(&st);
        attachment = nullptr;
    } catch (const FbException& e) {
        char text[512];
        master->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
        if (attachment)
            attachment->release();
        if (provider)
            provider->release();
        if (dpb)
            dpb->dispose();
        status->dispose();
        throw std::runtime_error("test fixture: cannot turn forced writes off on " + path.toStdString() +
                                 ": " + text);
    }
    provider->release();
    dpb->dispose();
    status->dispose();
}

std::unique_ptr<db::Database> createEmptyDatabase(const QString& path)
{
    QFile::remove(path);
    auto database = std::make_unique<db::Database>();
    database->setParams(embeddedParams(path));
    database->create();
    database->disconnect();
    writeWithoutSync(path);
    database->connect();
    return database;
}

namespace {

// The scripts run in one transaction, so the engine cannot collect the old versions of the metadata
// they rewrite (every procedure is created, then altered): the company template came out at 145 MB
// for 9 MB of content, and every test copied the whole of it. A backup and restore writes the live
// content only; the copies inherit the smaller file.
bool compactOnce(const QString& path)
{
    const QString backup = path + QStringLiteral(".fbk");
    const QString restored = path + QStringLiteral(".restored");
    QFile::remove(backup);
    QFile::remove(restored);
    try {
        db::Services services({}, QStringLiteral("SYSDBA"), {});
        services.backup(path, backup);
        services.restore(backup, restored);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "test fixture: compacting %s failed: %s\n", qPrintable(path), e.what());
        QFile::remove(backup);
        QFile::remove(restored);
        return false;
    }
    QFile::remove(backup);
    writeWithoutSync(restored);
    if (!QFile::remove(path) || !QFile::rename(restored, path))
        throw std::runtime_error(("test fixture: cannot replace " + path).toStdString());
    return true;
}

// Compaction only makes the copies smaller: the database the scripts built is whole without it, so a
// backup or restore that fails twice (seen once in a while on a machine loaded with builds) leaves it
// as it is rather than failing every test of the program.
void compact(const QString& path)
{
    if (!compactOnce(path) && !compactOnce(path))
        std::fprintf(stderr, "test fixture: %s kept as built, uncompacted\n", qPrintable(path));
}

QString sharedTemplatesFolder()
{
    return qEnvironmentVariable("VORTA_TEST_TEMPLATES");
}

} // namespace

QString buildOnce(const QString& fileName, const std::function<void(const QString& path)>& build)
{
    // Built under another name and renamed once complete.
    const QString path = QDir(tempRoot()).absoluteFilePath(fileName);
    if (!QFileInfo::exists(path) && !sharedTemplatesFolder().isEmpty()) {
        const QString shared = QDir(sharedTemplatesFolder()).absoluteFilePath(fileName);
        if (QFileInfo::exists(shared)) {
            const QString copying = path + QStringLiteral(".copying");
            QFile::remove(copying);
            if (!QFile::copy(shared, copying) || !QFile::rename(copying, path))
                throw std::runtime_error(("test fixture: cannot copy " + shared).toStdString());
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    if (!QFileInfo::exists(path)) {
        const QString building = path + QStringLiteral(".building");
        QFile::remove(building);
        try {
            build(building);
        } catch (...) {
            QFile::remove(building);
            throw;
        }
        compact(building);
        if (!QFile::rename(building, path))
            throw std::runtime_error(("test fixture: cannot rename " + building).toStdString());
    }
    return path;
}

namespace {

// A test's copies are removed when the test ends: a program of a hundred tests would otherwise keep
// a hundred company databases in its scratch folder until it exits. Copies made outside a test (a
// suite's shared set-up) stay for the program.
class CopiesOfATest : public ::testing::EmptyTestEventListener
{
public:
    static CopiesOfATest& instance()
    {
        static CopiesOfATest* listener = [] {
            auto* l = new CopiesOfATest;
            ::testing::UnitTest::GetInstance()->listeners().Append(l); // owned by gtest
            return l;
        }();
        return *listener;
    }
    void made(const QString& path)
    {
        if (m_inTest)
            m_paths << path;
    }

private:
    void OnTestStart(const ::testing::TestInfo&) override { m_inTest = true; }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        m_inTest = false;
        for (const QString& p : std::as_const(m_paths))
            QFile::remove(p);
        m_paths.clear();
    }

    bool m_inTest = false;
    QStringList m_paths;
};

// Listening from the start: the first copy is usually made inside a test.
const bool kCopiesFollowed = (CopiesOfATest::instance(), true);

} // namespace

QString freshCopy(const QString& templatePath, const QString& name)
{
    const QString target =
        QDir(tempRoot())
            .absoluteFilePath(name + QStringLiteral("_") +
                              QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".fdb"));
    if (!QFile::copy(templatePath, target))
        throw std::runtime_error(("cannot copy test database " + templatePath).toStdString());
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    CopiesOfATest::instance().made(target);
    return target;
}

namespace {

// The databases keep the engine's own page cache (no size in their header): a company file's cache of
// 256 MB is taken and given back at every attachment, half a second of the system's time for each
// test's copy, and the few rows of a test never fill even the default one. The program's own files
// get theirs from the program (creation and update), which its tests check.
void runScripts(const QString& path, const QStringList& scripts, int pageBuffers = 0)
{
    QFile::remove(path);
    auto database = std::make_unique<db::Database>();
    database->setParams(embeddedParams(path));
    database->create(8192, pageBuffers);
    database->disconnect();
    writeWithoutSync(path);
    database->connect();
    {
        db::Transaction tr(*database);
        db::ScriptRunner runner(tr);
        for (const QString& name : scripts) {
            QString file = QDir(runtimeDir()).absoluteFilePath(name);
            // A missing script is a broken build, not something to skip quietly.
            if (!QFileInfo::exists(file))
                throw std::runtime_error(("test fixture: script not found: " + file).toStdString());
            runner.runFile(file);
        }
        tr.commit();
    }
    database->disconnect();
}

} // namespace

QString templateCompanyDatabase()
{
    static const QString path = buildOnce(QStringLiteral("template_company.fdb"), [](const QString& file) {
        runScripts(file, {QStringLiteral("creer_dossier.sql"), QStringLiteral("alter_params_double_u.sql"),
                          QStringLiteral("script_creation_activites_nae.sql"), QStringLiteral("maj_gn50.sql"),
                          QStringLiteral("alter_all_proc.sql"), QStringLiteral("install_audit_all.sql")});
    });
    return path;
}

QString freshCompanyCopy(const QString& name)
{
    return freshCopy(templateCompanyDatabase(), name);
}

QString templateListDatabase()
{
    static const QString path = buildOnce(QStringLiteral("template_list.fdb"), [](const QString& file) {
        runScripts(file, {QStringLiteral("liste_dossiers.sql")});
    });
    return path;
}

QString freshListCopy(const QString& name)
{
    return freshCopy(templateListDatabase(), name);
}

QVariant committedValue(const QString& path, const QString& sql)
{
    db::Database other;
    other.setParams(embeddedParams(path));
    other.connect();
    db::Transaction tr(other);
    return db::selectValue(tr, sql);
}

// True when process `pid` holds a lock on the file `path`, as the embedded engine does on a database
// it has attached; reading the kernel's table of locks takes none.
bool lockedBy(qint64 pid, const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QByteArray inode = ':' + QByteArray::number(quint64(info.st_ino));
    // "1: FLOCK  ADVISORY  WRITE 19327 fe:00:10961019 0 EOF"
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 6 && f[4] == QByteArray::number(pid) && f[5].endsWith(inode))
            return true;
    }
    return false;
}

} // namespace vorta::test
