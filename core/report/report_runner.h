#pragma once
// Runs the named layouts of a report project to a preview (the laid-out pages) or a PDF file; the
// printers are reached through the report UI library (core/report/ui/printing.h).
//
// Parameters and pictures belong to one run: every run (preview, print, renderToPdf) uses those
// set since the previous run and forgets them when it ends, whether it succeeded or not, so a
// document never prints with a value set for the document before it. Bound data sources and the
// before-run step stay until changed: they are the program's connections, not one print's values.
#include "core/report/data_source.h"
#include "core/report/document.h"
#include "core/report/layout.h"
#include "core/report/report_project.h"

#include <QHash>
#include <QImage>
#include <QString>

#include <functional>

namespace vorta::report {

class ReportRunner
{
public:
    explicit ReportRunner(ReportProject project);

    const ReportProject& project() const { return m_project; }

    // A named string parameter of the next run ([NAME] in the layout); names compare without case.
    void setParameter(const QString& name, const QString& value);
    // The value set for the next run, or an empty text.
    QString parameter(const QString& name) const;
    // Forgets the parameters and pictures set for the next run.
    void clearParameters();
    // The picture file of the next run for the picture objects named `objectName` (case ignored),
    // in place of the file their layout gives.
    void setPicture(const QString& objectName, const QString& file);
    // An image the program made (a QR code) for the picture objects named `objectName` in the next
    // run; it wins over a file set for them. Drawn without smoothing, so that its pixels stay sharp.
    void setPictureImage(const QString& objectName, const QImage& image);

    // `source` (not owned, must outlive its binding) is read by the layouts as [name.FIELD] and
    // by their <data source="name">. Binding null removes the name.
    void bindSource(const QString& name, DataSource* source);
    void unbindSource(const QString& name);

    // Runs before every run on the run's own copy of the layout, after the layout is found:
    // the place to set a memo's text, a header's font size or a company picture.
    void setBeforeRun(std::function<void(Layout&)> step);

    // The laid-out pages of `layoutName`. Throws ReportError when the project does not hold it or
    // when a source it prints is not bound.
    Document preview(const QString& layoutName);
    // Writes `layoutName` to the PDF file `path` (replaced when it exists).
    void renderToPdf(const QString& layoutName, const QString& path);

private:
    Document run(const QString& layoutName);

    ReportProject m_project;
    QHash<QString, QString> m_parameters; // upper-cased
    QHash<QString, QString> m_pictures;   // upper-cased
    QHash<QString, QImage> m_images;      // upper-cased
    QHash<QString, DataSource*> m_sources;
    std::function<void(Layout&)> m_beforeRun;
};

} // namespace vorta::report
