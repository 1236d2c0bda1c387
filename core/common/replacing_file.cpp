#include "core/common/replacing_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace vorta {

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

bool isDiskFull(int err)
{
    return err == ENOSPC || err == EDQUOT || err == EFBIG;
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// A file that remembers its first failed write: writers such as QPdfWriter go on after a failure
// and never say so.
class CheckedFile : public QFile
{
public:
    using QFile::QFile;

    bool failed() const { return m_failed; }
    int failedErrno() const { return m_errno; }
    QFileDevice::FileError failedError() const { return m_error; }

    // Records the current error as the failure unless one is recorded already.
    void noteFailure(int err)
    {
        if (m_failed)
            return;
        m_failed = true;
        m_errno = err;
        m_error = error();
    }

protected:
    qint64 writeData(const char* data, qint64 len) override
    {
        errno = 0;
        const qint64 written = QFile::writeData(data, len);
        if (written != len)
            noteFailure(errno);
        return written;
    }

private:
    bool m_failed = false;
    int m_errno = 0;
    QFileDevice::FileError m_error = QFileDevice::NoError;
};

} // namespace

FileWriteError::FileWriteError(const QString& path, const QString& reason, bool diskFull, bool kept)
    : std::runtime_error(QStringLiteral("Écriture impossible du fichier « %1 » : %2.%3")
                             .arg(shown(path), reason,
                                  kept ? QStringLiteral(" Le fichier existant est conservé tel quel.")
                                       : QStringLiteral(" Aucun fichier n'a été écrit."))
                             .toStdString()),
      m_path(path), m_reason(reason), m_diskFull(diskFull)
{
}

QString fileErrorReason(int err, const QString& folder)
{
    switch (err) {
    case EACCES:
    case EPERM:
        return QStringLiteral("accès refusé au dossier « %1 »").arg(shown(folder));
    case ENOENT:
        return QStringLiteral("le dossier « %1 » n'existe pas").arg(shown(folder));
    case ENOTDIR:
        return QStringLiteral("un élément du chemin « %1 » n'est pas un dossier").arg(shown(folder));
    case EROFS:
        return QStringLiteral("le support est en lecture seule");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("le disque est plein");
    case EFBIG:
        return QStringLiteral("le fichier dépasse la taille que le support accepte");
    case ENAMETOOLONG:
        return QStringLiteral("le nom du fichier est trop long");
    case EIO:
        return QStringLiteral("erreur d'entrée-sortie du support");
    case 0:
        return QStringLiteral("erreur inconnue de l'écriture");
    default:
        return QString::fromLocal8Bit(std::strerror(err));
    }
}

struct ReplacingFile::Private
{
    QString target;
    QString folder;
    QString temp;
    Temporary kind;
    std::unique_ptr<CheckedFile> file;
    bool writingOver = false; // finishWriting() done
    bool finished = false;
    bool committed = false;

    bool targetExists() const { return QFileInfo::exists(target); }

    void removeTemporary()
    {
        if (file && file->isOpen())
            file->close();
        file.reset();
        ::unlink(encoded(temp).constData());
    }

    [[noreturn]] void fail(int err)
    {
        removeTemporary();
        finished = true;
        throw FileWriteError(target, fileErrorReason(err, folder), isDiskFull(err), targetExists());
    }

    [[noreturn]] void failWith(const QString& reason, bool diskFull)
    {
        removeTemporary();
        finished = true;
        throw FileWriteError(target, reason, diskFull, targetExists());
    }

    // The halves of a commit after finishWriting(): the data waited for, then the rename.
    void waitForDisk();
    void putInPlace();

    // The reason of a failed write of the device, as precise as the system let us know it.
    [[noreturn]] void failDevice()
    {
        const int err = file->failedErrno();
        if (err != 0)
            fail(err);
        // Qt tells a full disk apart (ENOSPC becomes a resource error) even when errno is gone.
        if (file->failedError() == QFileDevice::ResourceError)
            fail(ENOSPC);
        failWith(file->errorString(), false);
    }
};

namespace {

// The temporary files a killed write of `name` left in `folder` (the program, or the engine writing a
// backup, stopped before its rename). One still written by another writer of the same target (a second
// workstation on a shared folder, a backup the engine is writing) is younger than this: it is left.
constexpr qint64 kStaleTemporarySeconds = 3600;

void removeStaleTemporaries(const QString& folder, const QString& name)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QFileInfoList left =
        QDir(folder).entryInfoList({QStringLiteral(".~") + name + QStringLiteral(".*")},
                                   QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& f : left) {
        // The name's own characters may be wildcards of the pattern: only an exact prefix is ours.
        if (!f.fileName().startsWith(QStringLiteral(".~") + name + u'.'))
            continue;
        if (f.lastModified().secsTo(now) > kStaleTemporarySeconds)
            QFile::remove(f.absoluteFilePath());
    }
}

} // namespace

ReplacingFile::ReplacingFile(const QString& target, Temporary temporary) : d(std::make_unique<Private>())
{
    d->target = target;
    d->kind = temporary;
    const QFileInfo info(target);
    d->folder = info.absolutePath();
    if (target.trimmed().isEmpty()) {
        d->finished = true;
        throw FileWriteError(target, QStringLiteral("aucun nom de fichier n'est donné"), false, false);
    }
    if (info.isDir()) {
        d->finished = true;
        throw FileWriteError(target, QStringLiteral("un dossier porte déjà ce nom"), false, false);
    }
    struct stat folderStat = {};
    const int err = ::stat(encoded(d->folder).constData(), &folderStat) != 0 ? errno
                    : !S_ISDIR(folderStat.st_mode)                           ? ENOTDIR
                                                                             : 0;
    if (err != 0) {
        d->finished = true;
        throw FileWriteError(target, fileErrorReason(err, d->folder), false, false);
    }
    struct stat targetStat = {};
    const bool replacing = ::stat(encoded(target).constData(), &targetStat) == 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString candidate =
            QStringLiteral("%1/.~%2.%3")
                .arg(d->folder, info.fileName(), QString::number(QRandomGenerator::global()->generate(), 36));
        if (temporary == Temporary::NameOnly) {
            if (!QFileInfo::exists(candidate)) {
                d->temp = candidate;
                return;
            }
            continue;
        }
        const int fd = ::open(encoded(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // The new file takes the place of the old one with its rights.
            if (replacing)
                (void)::fchmod(fd, targetStat.st_mode & 07777);
            ::close(fd);
            d->temp = candidate;
            return;
        }
        if (errno != EEXIST) {
            const int err = errno;
            d->finished = true;
            throw FileWriteError(target, fileErrorReason(err, d->folder), isDiskFull(err), replacing);
        }
    }
    d->finished = true;
    throw FileWriteError(target, fileErrorReason(EEXIST, d->folder), false, replacing);
}

ReplacingFile::~ReplacingFile()
{
    if (!d->finished)
        d->removeTemporary();
}

QString ReplacingFile::target() const
{
    return d->target;
}

QString ReplacingFile::temporaryPath() const
{
    return d->temp;
}

QIODevice& ReplacingFile::device()
{
    if (!d->file) {
        d->file = std::make_unique<CheckedFile>(d->temp);
        errno = 0;
        if (!d->file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            const int err = errno;
            if (err != 0)
                d->fail(err);
            d->failWith(d->file->errorString(), false);
        }
    }
    return *d->file;
}

void ReplacingFile::commit()
{
    if (d->finished)
        throw FileWriteError(d->target, QStringLiteral("le fichier est déjà fermé"), false,
                             d->targetExists());
    commitTogether({this});
}

void ReplacingFile::finishWriting()
{
    if (d->finished)
        throw FileWriteError(d->target, QStringLiteral("le fichier est déjà fermé"), false,
                             d->targetExists());
    if (d->writingOver || !d->file)
        return;
    CheckedFile& f = *d->file;
    errno = 0;
    if (!f.flush())
        f.noteFailure(errno);
    if (f.failed())
        d->failDevice();
#ifdef __linux__
    // Only started here: the wait is for commitTogether, once for the whole set.
    (void)::sync_file_range(f.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    d->writingOver = true;
}

void ReplacingFile::Private::waitForDisk()
{
    if (file) {
        CheckedFile& f = *file;
        // The data on the disk, or the failure known now: some file systems only tell at this point.
        if (::fsync(f.handle()) != 0)
            fail(errno);
        f.close();
        if (f.error() != QFileDevice::NoError) {
            f.noteFailure(errno);
            failDevice();
        }
        file.reset();
        return;
    }
    const int fd = ::open(encoded(temp).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            failWith(QStringLiteral("le fichier n'a pas été produit"), false);
        // Written by another account (the database server): its own writer has synced it.
        if (errno != EACCES && errno != EPERM)
            fail(errno);
    } else {
        const int synced = ::fsync(fd);
        const int err = errno;
        ::close(fd);
        if (synced != 0)
            fail(err);
    }
}

void ReplacingFile::Private::putInPlace()
{
    if (::rename(encoded(temp).constData(), encoded(target).constData()) != 0)
        fail(errno);
    finished = true;
    committed = true;
    removeStaleTemporaries(folder, QFileInfo(target).fileName());
}

void commitTogether(const std::vector<ReplacingFile*>& files)
{
    std::vector<ReplacingFile*> open;
    for (ReplacingFile* f : files)
        if (!f->d->finished)
            open.push_back(f);
    std::optional<FileWriteError> error;
    size_t failedAt = open.size();
    const auto step = [&](const std::function<void(ReplacingFile&)>& what) {
        for (size_t i = 0; i < failedAt; ++i) {
            try {
                what(*open[i]);
            } catch (const FileWriteError& e) {
                error = e;
                failedAt = i;
            }
        }
    };
    // Every file's data sent, then waited for: the waits after the first find it mostly there.
    step([](ReplacingFile& f) { f.finishWriting(); });
    step([](ReplacingFile& f) { f.d->waitForDisk(); });
    step([](ReplacingFile& f) { f.d->putInPlace(); });
    for (size_t i = failedAt; i < open.size(); ++i)
        open[i]->abandon();
    // The renames on the disk as well, each folder once; a folder that cannot be synced still holds
    // the files.
    QStringList folders;
    for (size_t i = 0; i < failedAt; ++i)
        if (!folders.contains(open[i]->d->folder))
            folders << open[i]->d->folder;
    for (const QString& f : folders) {
        const int folder = ::open(encoded(f).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            (void)::fsync(folder);
            ::close(folder);
        }
    }
    if (error)
        throw *error;
}

bool ReplacingFile::isCommitted() const
{
    return d->committed;
}

void ReplacingFile::abandon()
{
    if (d->finished)
        return;
    d->removeTemporary();
    d->finished = true;
}

void copyFileWhole(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw FileWriteError(
            target, QStringLiteral("lecture impossible de « %1 » (%2)").arg(shown(source), in.errorString()),
            false, QFileInfo::exists(target));
    ReplacingFile out(target);
    QIODevice& device = out.device();
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(block.data(), block.size());
        if (n < 0) {
            const QString reason =
                QStringLiteral("lecture impossible de « %1 » (%2)").arg(shown(source), in.errorString());
            out.abandon();
            throw FileWriteError(target, reason, false, QFileInfo::exists(target));
        }
        if (n == 0)
            break;
        if (device.write(block.constData(), n) != n)
            break; // the failure is remembered and reported by commit()
    }
    out.commit();
}

void writeFileWhole(const QString& target, const QByteArray& bytes)
{
    ReplacingFile out(target);
    out.device().write(bytes);
    out.commit();
}

} // namespace vorta
