#pragma once
// Where the program's file and folder dialogs open: in the data folder of the installation, where the
// company files, their pictures and backups live, never at the root of the home folder (where a dialog
// given no folder opens when the program was started from the desktop).
#include <QString>

namespace vorta {

class PathBuilder;

// `preferred` when it is an existing folder, or an absolute file path in one; a bare file name (a
// default such as "logo.jpg") in the folder below. Otherwise: the data folder of `paths` when it exists
// on this machine, else its archive folder, else defaultDataFolder() (created when missing).
QString fileDialogFolder(const PathBuilder& paths, const QString& preferred = QString());
// The same over the settings beside the program in `programFolder`.
QString fileDialogFolderOf(const QString& programFolder, const QString& preferred = QString());
// The same over the settings beside the running program (programFolder()).
QString fileDialogFolder(const QString& preferred = QString());

} // namespace vorta
