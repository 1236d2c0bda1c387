/*
 * Collects the inputs of the next print and hands them, with a copy of the layout, to
 * renderLayout. Both preview and renderToPdf go through run, which moves the parameters, pictures
 * and images out of the runner but leaves the sources and the before-run step in place. Names are
 * trimmed and upper-cased when stored and when looked up, so " image" and "IMAGE" are one key.
 */
#include "core/report/report_runner.h"

#include "core/report/engine.h"
#include "core/report/report_error.h"

namespace vorta::report {

ReportRunner::ReportRunner(ReportProject project) : m_project(std::move(project)) {}

void ReportRunner::setParameter(const QString& name, const QString& value)
{
    m_parameters.insert(name.trimmed().toUpper(), value);
}

QString ReportRunner::parameter(const QString& name) const
{
    return m_parameters.value(name.trimmed().toUpper());
}

void ReportRunner::clearParameters()
{
    m_parameters.clear();
    m_pictures.clear();
    m_images.clear();
}

void ReportRunner::setPictureImage(const QString& objectName, const QImage& image)
{
    m_images.insert(objectName.trimmed().toUpper(), image);
}

void ReportRunner::setPicture(const QString& objectName, const QString& file)
{
    m_pictures.insert(objectName.trimmed().toUpper(), file);
}

void ReportRunner::bindSource(const QString& name, DataSource* source)
{
    if (!source) {
        unbindSource(name);
        return;
    }
    m_sources.insert(name.trimmed().toUpper(), source);
}

void ReportRunner::unbindSource(const QString& name)
{
    m_sources.remove(name.trimmed().toUpper());
}

void ReportRunner::setBeforeRun(std::function<void(Layout&)> step)
{
    m_beforeRun = std::move(step);
}

Document ReportRunner::run(const QString& layoutName)
{
    // Taken out first, so that they are gone after this run whatever happens in it.
    detail::RunInputs inputs;
    inputs.parameters = std::exchange(m_parameters, {});
    inputs.pictures = std::exchange(m_pictures, {});
    inputs.images = std::exchange(m_images, {});
    // Copied, not moved out, because bindings serve later runs too.
    inputs.sources = m_sources;
    inputs.folder = m_project.folder();
    // A copy, so what the before-run step changes does not reach the project's layout or the next
    // run. An unknown name throws here, when the inputs are already used up.
    Layout layout = m_project.layout(layoutName);
    if (m_beforeRun)
        m_beforeRun(layout);
    return detail::renderLayout(layout, inputs);
}

Document ReportRunner::preview(const QString& layoutName)
{
    return run(layoutName);
}

void ReportRunner::renderToPdf(const QString& layoutName, const QString& path)
{
    run(layoutName).writePdf(path);
}

} // namespace vorta::report
