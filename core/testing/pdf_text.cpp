/*
 * Runs poppler's command-line tools and returns their standard output as text; pdfPages relies on
 * pdfText, which relies on popplerOutput, where a failed run is reported.
 */
#include "core/testing/pdf_text.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace vorta::test {

QString popplerOutput(const QString& tool, const QStringList& arguments)
{
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString& path)
{
    return popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

QStringList pdfPages(const QString& path)
{
    QStringList pages = pdfText(path).split(QChar('\f'));
    // pdftotext ends each page with a form feed, so two pages split into three parts and the blank
    // third must go.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString logicalArabic(const QString& text)
{
    // Compatibility normalization folds presentation forms into base letters but keeps direction
    // marks, which are therefore removed one by one.
    QString t = text.normalized(QString::NormalizationForm_KC);
    for (const char16_t mark : {u'\x200E', u'\x200F', u'\x202A', u'\x202B', u'\x202C', u'\x202D', u'\x202E'})
        t.remove(QChar(mark));
    return t;
}

} // namespace vorta::test
