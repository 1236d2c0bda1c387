/*
 * Keeps a company's notes as one UTF-8 text file and turns them into lines for printing. Loading
 * and saving take the path from the same function and each creates the folder, so either may come
 * first.
 */
#include "app/files/notepad.h"

#include "app/files/files_env.h"
#include "core/common/replacing_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace vorta::files {

QString notesFile(const PathBuilder& paths, const QString& companyCode)
{
    return companyArchiveFolder(paths, companyCode) + QStringLiteral("/Notes.txt");
}

QString loadNotes(const PathBuilder& paths, const QString& companyCode)
{
    const QString path = notesFile(paths, companyCode);
    QFile f(path);
    if (!f.exists()) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Opening for writing is what creates the empty file.
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error(
                QStringLiteral("Création impossible de %1 : %2").arg(path, f.errorString()).toStdString());
        return {};
    }
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Lecture impossible de %1 : %2").arg(path, f.errorString()).toStdString());
    return QString::fromUtf8(f.readAll());
}

void saveNotes(const PathBuilder& paths, const QString& companyCode, const QString& text)
{
    const QString path = notesFile(paths, companyCode);
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFileWhole(path, text.toUtf8());
}

QStringList notepadPrintLines(const QString& denomination, const QString& exercice, const QString& text)
{
    QStringList lines{QStringLiteral("Dossier : ") + denomination, QStringLiteral("Exercice : ") + exercice};
    QString body = text;
    // Otherwise each printed line would keep a carriage return: "a\r\nb" has to give "a" and "b".
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Splitting an empty text would give one empty string, hence a blank line under the heading.
    if (!body.isEmpty())
        lines << body.split(u'\n');
    return lines;
}

} // namespace vorta::files
