/*
 * Opens a saved workbook with the desktop's program for it; both error messages say that the file
 * is saved, so the user knows only the opening failed.
 */
#include "core/excel/desktop_opener.h"

#include "core/excel/excel_error.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QUrl>

namespace vorta::excel {

void SystemDesktopOpener::open(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    // QDesktopServices reaches the platform through the application object and has none without it.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw ExcelError(QStringLiteral("Le classeur « %1 » est enregistré, mais il ne peut pas être ouvert "
                                        "sans bureau.")
                             .arg(shown));
    // fromLocalFile builds a file URL, so a drive letter is not read as a URL scheme; openUrl
    // reports failure by returning false.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        throw ExcelError(QStringLiteral("Le classeur « %1 » est enregistré, mais aucun programme n'a pu "
                                        "l'ouvrir.")
                             .arg(shown));
}

} // namespace vorta::excel
