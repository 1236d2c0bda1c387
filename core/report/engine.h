#pragma once
// Lays a layout out over its data: one pass that places the bands page after page, then the
// page numbers once the number of pages is known.
#include "core/report/data_source.h"
#include "core/report/document.h"
#include "core/report/layout.h"

#include <QHash>
#include <QImage>
#include <QString>

namespace vorta::report::detail {

struct RunInputs
{
    QHash<QString, QString> parameters;  // upper-cased name -> value
    QHash<QString, QString> pictures;    // upper-cased picture object name -> file
    QHash<QString, QImage> images;       // upper-cased picture object name -> image made by the program
    QHash<QString, DataSource*> sources; // upper-cased name -> source (not owned)
    QString folder;                      // where relative picture paths start
};

// Throws ReportError when a source the layout prints is not bound.
Document renderLayout(const Layout& layout, const RunInputs& inputs);

} // namespace vorta::report::detail
