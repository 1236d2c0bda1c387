#pragma once
// Two ways to make writes fail for a test, to see what a writer does then.
//
// SmallDisk: a small file system of its own (tmpfs) mounted on a folder for the length of a test:
// the disk fills as it would. Mounting needs the right to (root, or a user namespace that allows
// it); where it is refused, mounted() is false and the test skips with why().
//
// FileSizeLimit: the process may not write files beyond a size (writes past it fail with EFBIG), in
// any file system and for any account; it holds for the whole process while it lives, so the test
// must have no other writer running meanwhile (no database engine at work).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>

namespace vorta::test {

class SmallDisk
{
public:
    // Mounts `bytes` of memory on `folder` (made when missing; it should be empty).
    SmallDisk(const QString& folder, qint64 bytes) : m_folder(QDir(folder).absolutePath())
    {
        QDir().mkpath(m_folder);
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
        if (::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) == 0)
            m_mounted = true;
        else
            m_why = QStringLiteral("montage d'un petit disque impossible sur %1 : %2")
                        .arg(m_folder, QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    std::string why() const { return m_why.toStdString(); }
    QString folder() const { return m_folder; }

    qint64 available() const
    {
        struct statvfs s = {};
        if (::statvfs(QFile::encodeName(m_folder).constData(), &s) != 0)
            return -1;
        return qint64(s.f_bavail) * qint64(s.f_frsize);
    }

    // Fills the disk with a filler file until about `bytesLeft` bytes stay free (tmpfs counts whole
    // pages, so the rest is rounded down to a page).
    void fillLeaving(qint64 bytesLeft)
    {
        QFile filler(m_folder + QStringLiteral("/.filler"));
        filler.open(QIODevice::Append);
        const QByteArray block(4096, 'x');
        while (available() > bytesLeft && filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
    }
    // Gives the filler's room back.
    void empty() { QFile::remove(m_folder + QStringLiteral("/.filler")); }

    // The files a writer left on the disk, the filler aside.
    QStringList files(const QString& under = {}) const
    {
        QStringList out;
        const QDir dir(under.isEmpty() ? m_folder : under);
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
            if (name != QStringLiteral(".filler"))
                out << name;
        return out;
    }

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_why;
};

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // Past the limit the system also sends SIGXFSZ, which would end the program.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_signal)(int) = nullptr;
};

} // namespace vorta::test
