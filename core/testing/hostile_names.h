#pragma once
// Document numbers typed by a user that a file name built from them must survive: each would name a
// file outside the chosen folder, or no file at all, if it went into the path as it is.
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace vorta::test {

inline QStringList hostileDocumentNumbers()
{
    return {QStringLiteral("../../../X"), QStringLiteral("a/b"), QStringLiteral(".."),
            QStringLiteral("C:\\x"), QString()};
}

// Success when `fileName` is the plain name of a file directly in a folder: not empty, not "." or
// "..", no separator or drive colon, and a path built from it in a folder stays in that folder.
inline ::testing::AssertionResult isPlainFileName(const QString& fileName)
{
    const QString folder = QStringLiteral("/srv/pdf/chosen");
    const QFileInfo inFolder(QDir(folder).filePath(fileName));
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..") ||
        fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) ||
        fileName.contains(QLatin1Char(':')) || QDir::cleanPath(inFolder.absolutePath()) != folder)
        return ::testing::AssertionFailure() << '"' << fileName.toStdString() << "\" is no plain file name";
    return ::testing::AssertionSuccess();
}

} // namespace vorta::test
