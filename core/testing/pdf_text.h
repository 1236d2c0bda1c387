#pragma once
// Reading a written PDF back with poppler's tools, as a user's viewer would.
#include <QString>
#include <QStringList>

namespace vorta::test {

// The text of each page (pdftotext -layout), in page order; fails the test when pdftotext fails.
QStringList pdfPages(const QString& path);
// The whole text (pdftotext -layout), pages separated by form feeds.
QString pdfText(const QString& path);
// The output of a poppler tool (pdftotext, pdffonts, pdfimages ...) run with `arguments`; fails the
// test and returns nothing when the tool fails.
QString popplerOutput(const QString& tool, const QStringList& arguments);
// Arabic as pdftotext gives it back (presentation forms, direction marks) turned into plain
// letters, so that it compares with the text as typed.
QString logicalArabic(const QString& text);

} // namespace vorta::test
