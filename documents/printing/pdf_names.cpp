/*
 * Builds PDF file names and finds a free path for each. documentPdfName composes a name from
 * cleaned parts; freePdfPath takes such a name, or one built elsewhere, repairs its stem where
 * needed and tries numbered variants until neither the disk nor the caller's set holds the path.
 */
#include "documents/printing/pdf_names.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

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

QString documentPdfName(const QString& prefix, const QString& number)
{
    return fileNamePart(prefix) + QLatin1Char('_') + fileNamePart(number.trimmed()) + QStringLiteral(".pdf");
}

namespace {

bool plainFileName(const QString& stem)
{
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:\\x00]"));
    // Matches an empty stem too, which a given name of just ".pdf" leaves; that one ends up as
    // "_.pdf".
    static const QRegularExpression onlyDots(QStringLiteral("^\\.*$"));
    return !stem.contains(unsafe) && !onlyDots.match(stem).hasMatch();
}

} // namespace

QString freePdfPath(const QString& folder, const QString& given, const QSet<QString>& written)
{
    const QDir dir(folder);
    QString stem = given.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? given.chopped(4) : given;
    if (!plainFileName(stem))
        stem = fileNamePart(stem);
    if (stem.isEmpty())
        stem = QStringLiteral("_");
    const QString fileName = stem + QStringLiteral(".pdf");
    // A path in `written` may not be on disk yet, since a print run commits its PDFs in groups, so
    // the disk check alone would miss it.
    auto taken = [&](const QString& path) { return written.contains(path) || QFileInfo::exists(path); };
    QString path = QFileInfo(dir.filePath(fileName)).absoluteFilePath();
    for (int n = 2; taken(path); ++n)
        path = QFileInfo(dir.filePath(QStringLiteral("%1 (%2).pdf").arg(stem).arg(n))).absoluteFilePath();
    return path;
}

} // namespace vorta::documents
