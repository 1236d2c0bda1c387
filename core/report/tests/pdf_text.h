#pragma once
// Reading a written PDF back with poppler's tools, as a user's viewer would.
#include <QString>
#include <QStringList>

namespace vorta::report::test {

// The text of each page (pdftotext -layout), in page order; fails the test when pdftotext fails.
QStringList pdfPages(const QString& path);
// The output of a poppler tool (pdffonts, pdfimages ...) run on `path`.
QString popplerOutput(const QString& tool, const QStringList& arguments);
// Arabic as pdftotext gives it back (presentation forms, direction marks) turned into plain
// letters, so that it compares with the text as typed.
QString logicalArabic(const QString& text);

} // namespace vorta::report::test
