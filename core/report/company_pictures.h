#pragma once
// The company's own pictures on its printed pages. Each company file has a folder "CLI" + company
// code under the archive folder holding "entete.jpg", "pied.jpg", "fond.jpg" and "logo.jpg";
// "blanc.jpg" directly in the archive folder stands for any of them that is missing.
#include <QHash>
#include <QString>

namespace vorta::report {

class ReportRunner;

// Picture object name -> file for the objects "entete", "pied", "fond", "fond1", "logo" and
// "logo1" ("fond1" and "logo1" take "fond.jpg" and "logo.jpg"): the company's file when it
// exists, else "blanc.jpg" when it exists; a name with neither is left out, so that its object
// keeps the layout's own picture. A company code that could leave its folder (empty, a path
// separator, "..") is not used: every picture then falls back to "blanc.jpg".
QHash<QString, QString> companyPictureFiles(const QString& archiveFolder, const QString& companyCode);

// The company's own picture `fileName` ("fond1.jpg", its letterhead) when it exists, else empty;
// a company code that could leave its folder gives empty.
QString companyPictureFile(const QString& archiveFolder, const QString& companyCode, const QString& fileName);

// Sets those pictures for the runner's next run.
void setCompanyPictures(ReportRunner& runner, const QString& archiveFolder, const QString& companyCode);

} // namespace vorta::report
