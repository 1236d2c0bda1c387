#pragma once
// Files written whole or not at all. The new content goes to a temporary file in the target's own
// folder and replaces the target by a rename only once it is complete and on the disk, so an earlier
// file of that name stays as it was until then, and a write that fails (a full disk, a removed stick)
// leaves neither part of the new file nor a hole where the old one was. Every file the program
// writes over an earlier one goes through here: PDF files, workbooks, backups, copies, lists.
#include <QByteArray>
#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

class QIODevice;

namespace vorta {

// A file that could not be written. The target is as it was before the attempt.
class FileWriteError : public std::runtime_error
{
public:
    // `reason` in French, without a final stop ("le disque est plein"); `kept`: an earlier file of
    // that name is still there.
    FileWriteError(const QString& path, const QString& reason, bool diskFull, bool kept);

    QString path() const { return m_path; }
    QString reason() const { return m_reason; }
    bool diskFull() const { return m_diskFull; }
    // The text to show: "Écriture impossible du fichier « … » : <reason>." and what became of the
    // earlier file.
    QString message() const { return QString::fromUtf8(what()); }

private:
    QString m_path;
    QString m_reason;
    bool m_diskFull;
};

// The French reason for a system error `err` met while writing into `folder`.
QString fileErrorReason(int err, const QString& folder);

class ReplacingFile
{
public:
    enum class Temporary {
        Created,  // the temporary file is created empty at once: its creation proves the folder takes files
        NameOnly, // only its name is chosen: another process (the database engine) creates the file
    };

    // Prepares the writing of `target`. Throws FileWriteError when the folder is missing or refuses
    // files, or when `target` is a folder.
    explicit ReplacingFile(const QString& target, Temporary temporary = Temporary::Created);
    // Removes the temporary file unless commit() succeeded.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    QString target() const;
    // For writers that take a file name: the temporary file to write (same folder as the target).
    QString temporaryPath() const;
    // For writers that take a device: the temporary file, open for writing. A write that fails is
    // remembered, so that commit() refuses the file even when the writer ignored the result.
    QIODevice& device();

    // Puts the written file on the disk and in the target's place. Throws FileWriteError (the
    // temporary file removed, the target untouched) when any write failed, when the data cannot reach
    // the disk, or when the writer produced no file.
    void commit();
    // The first half of commit(), for a file committed later with others (commitTogether): the
    // writing is over, a failed write is told now (as commit() tells it), and the data starts on its
    // way to the disk without being waited for, while the next file is written. Nothing else may be
    // written to the device afterwards.
    void finishWriting();
    // Drops what was written; the target stays as it was.
    void abandon();
    // The file took its target's place (commit() or commitTogether() went through for it).
    bool isCommitted() const;

private:
    friend void commitTogether(const std::vector<ReplacingFile*>& files);
    struct Private;
    std::unique_ptr<Private> d;
};

// Commits `files`, in their order, with one wait for the disk for all of them rather than one per file
// (and per folder): every file reaches the disk, then each takes its target's place, then each folder's
// renames reach the disk. When one fails, the files before it are in place, it and the later ones are
// dropped (their targets untouched) and its FileWriteError is thrown. A file already committed is
// skipped.
void commitTogether(const std::vector<ReplacingFile*>& files);

// Copies `source` over `target` whole (read in blocks, written through a ReplacingFile). Throws
// FileWriteError when `source` cannot be read or `target` written.
void copyFileWhole(const QString& source, const QString& target);
// Writes `bytes` as `target` whole. Throws FileWriteError.
void writeFileWhole(const QString& target, const QByteArray& bytes);

} // namespace vorta
