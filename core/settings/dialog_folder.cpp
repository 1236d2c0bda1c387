/*
 * Picks the folder or file path a file dialog starts with, from the caller's wish and the
 * installation's folders. The two shorter functions only find the settings and hand over to the
 * first.
 */
#include "core/settings/dialog_folder.h"

#include "core/settings/path_builder.h"

#include <QDir>
#include <QFileInfo>

namespace vorta {

QString fileDialogFolder(const PathBuilder& paths, const QString& preferred)
{
    const QFileInfo wanted(preferred);
    // The file itself need not exist, only its parent folder, so a save dialog can be given a new
    // name.
    if (!preferred.isEmpty() && wanted.isAbsolute() && (wanted.isDir() || wanted.dir().exists()))
        return wanted.absoluteFilePath();
    QString folder;
    for (const QString& candidate : {paths.dataFolder(), paths.archiveFolder()}) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isDir()) {
            folder = candidate;
            break;
        }
    }
    if (folder.isEmpty()) {
        folder = defaultDataFolder();
        QDir().mkpath(folder);
    }
    // A relative path with a slash is dropped and the folder alone is returned.
    if (!preferred.isEmpty() && !wanted.isAbsolute() && !preferred.contains(u'/'))
        return QDir(folder).filePath(preferred);
    return folder;
}

QString fileDialogFolderOf(const QString& program, const QString& preferred)
{
    return fileDialogFolder(PathBuilder(ConnectionSettings::read(program), program), preferred);
}

QString fileDialogFolder(const QString& preferred)
{
    return fileDialogFolderOf(programFolder(), preferred);
}

} // namespace vorta
