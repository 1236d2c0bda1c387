#include "core/report/company_pictures.h"

#include "core/report/report_runner.h"

#include <QDir>
#include <QFileInfo>

namespace vorta::report {

namespace {

bool isSafeCode(const QString& code)
{
    if (code.trimmed().isEmpty() || code.contains(QLatin1String("..")))
        return false;
    for (const QChar c : code)
        if (c == '/' || c == '\\' || c == ':' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

} // namespace

QHash<QString, QString> companyPictureFiles(const QString& archiveFolder, const QString& companyCode)
{
    static const std::pair<const char*, const char*> pictures[] = {
        {"entete", "entete.jpg"}, {"pied", "pied.jpg"}, {"fond", "fond.jpg"},
        {"fond1", "fond.jpg"},    {"logo", "logo.jpg"}, {"logo1", "logo.jpg"},
    };
    const QDir archive(archiveFolder);
    const QString blank = archive.filePath(QStringLiteral("blanc.jpg"));
    const bool haveBlank = QFileInfo(blank).isFile();
    const bool useCompany = isSafeCode(companyCode);
    const QDir company(archive.filePath(QStringLiteral("CLI") + companyCode));
    QHash<QString, QString> out;
    for (const auto& [object, file] : pictures) {
        const QString own = company.filePath(QString::fromLatin1(file));
        if (useCompany && QFileInfo(own).isFile())
            out.insert(QString::fromLatin1(object), own);
        else if (haveBlank)
            out.insert(QString::fromLatin1(object), blank);
    }
    return out;
}

QString companyPictureFile(const QString& archiveFolder, const QString& companyCode, const QString& fileName)
{
    if (!isSafeCode(companyCode))
        return {};
    const QString own =
        QDir(QDir(archiveFolder).filePath(QStringLiteral("CLI") + companyCode)).filePath(fileName);
    return QFileInfo(own).isFile() ? own : QString();
}

void setCompanyPictures(ReportRunner& runner, const QString& archiveFolder, const QString& companyCode)
{
    const QHash<QString, QString> files = companyPictureFiles(archiveFolder, companyCode);
    for (auto it = files.constBegin(); it != files.constEnd(); ++it)
        runner.setPicture(it.key(), it.value());
}

} // namespace vorta::report
