#pragma once
// The program's report project: every named layout of a folder of layout files (or of one file),
// read and checked once. Layout names compare without case.
#include "core/report/layout.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace vorta::report {

class ReportProject
{
public:
    ReportProject() = default;

    // Reads every "*.xml" file of `path` when it is a folder, or the one file it names. Throws
    // ReportError when the path does not exist, when a file is malformed, when two layouts share a
    // name, or when a layout extends one the project does not hold (or itself, round a loop).
    static ReportProject load(const QString& path);
    // The same from XML text, for layouts built in code and for tests; `folder` is where picture
    // paths start.
    static ReportProject fromXml(const QByteArray& xml, const QString& folder = QString());

    bool contains(const QString& name) const;
    // The layout with its bases applied; throws ReportError when the project does not hold it.
    const Layout& layout(const QString& name) const;
    QStringList layoutNames() const;
    // Where relative picture paths of the layouts start.
    QString folder() const { return m_folder; }

private:
    friend class ProjectLoader;
    QString m_folder;
    QHash<QString, Layout> m_layouts; // upper-cased name -> layout
};

} // namespace vorta::report
