#include "documents/printing/pdf_names.h"

#include <QDir>
#include <QFileInfo>

namespace vorta::documents {

QString fileNamePart(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                          u == '-' || u == '_';
        if (!keep)
            c = QChar('_');
    }
    return out;
}

QString freePdfPath(const QString& folder, const QString& fileName, const QSet<QString>& written)
{
    const QDir dir(folder);
    const QString stem =
        fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? fileName.chopped(4) : fileName;
    auto taken = [&](const QString& path) { return written.contains(path) || QFileInfo::exists(path); };
    QString path = QFileInfo(dir.filePath(fileName)).absoluteFilePath();
    for (int n = 2; taken(path); ++n)
        path = QFileInfo(dir.filePath(QStringLiteral("%1 (%2).pdf").arg(stem).arg(n))).absoluteFilePath();
    return path;
}

} // namespace vorta::documents
