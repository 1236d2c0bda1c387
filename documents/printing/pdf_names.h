#pragma once
// Names of the PDF files a print run writes, one file per document in the folder the user chose.
#include <QSet>
#include <QString>

namespace vorta::documents {

// `text` as a part of a file name: ASCII letters, digits, "-" and "_" are kept, every other
// character (path separators, dots, blanks, drive colons) becomes "_", so that a document number
// such as "../x" or "A/12" can never name a file outside the chosen folder. Empty stays empty.
QString fileNamePart(const QString& text);

// The PDF file name of one document: `prefix` (a layout or a family's word), "_" and the document's
// `number` trimmed, both through fileNamePart, then ".pdf". An empty number leaves "<prefix>_.pdf".
QString documentPdfName(const QString& prefix, const QString& number);

// The path in `folder` for `fileName` that replaces nothing: the name itself when no such file
// exists and the run has not written it yet (`written`, absolute paths), else the name with " (2)",
// " (3)" ... before ".pdf". Two documents of one selection can share a number (numbering per
// depot), and an earlier export may lie in the folder: neither is overwritten. A name that is no plain
// file name (a separator, a drive colon, nothing but dots) has its stem put through fileNamePart, so
// the path stays in `folder` whoever built the name.
QString freePdfPath(const QString& folder, const QString& fileName, const QSet<QString>& written);

} // namespace vorta::documents
