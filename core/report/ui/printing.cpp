/*
 * Copies a document's title and page geometry to a QPrinter, opens a painter on it and lets the
 * document paint its pages. The default-printer variants look the printer up first and throw
 * ReportError when there is none. The layout variants run the report through the runner and print
 * the resulting document the same way.
 */
#include "core/report/ui/printing.h"

#include "core/report/report_error.h"
#include "core/report/report_runner.h"

#include <QMarginsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace vorta::report {

namespace {

const char* const kNoDefaultPrinter = "Aucune imprimante par défaut n'est installée.";

} // namespace

void printDocument(const Document& document, QPrinter& printer)
{
    printer.setDocName(document.title());
    printer.setFullPage(true);
    // Set before begin(): once painting has started, a new page layout applies no earlier than the
    // next page.
    printer.setPageLayout(QPageLayout(document.pageSize(), document.orientation(), QMarginsF()));
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("Impossible d'imprimer « %1 » sur « %2 ».")
                              .arg(document.title(), printer.printerName()));
    document.paintPages(printer, painter);
    painter.end();
}

void printOnDefaultPrinter(const Document& document)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw ReportError(QString::fromUtf8(kNoDefaultPrinter));
    QPrinter printer(info, QPrinter::HighResolution);
    printDocument(document, printer);
}

void printLayout(ReportRunner& runner, const QString& layoutName)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        // No run takes place on this path, so its parameters are dropped here; otherwise they
        // would still be set on the runner for the next run.
        runner.clearParameters();
        throw ReportError(QString::fromUtf8(kNoDefaultPrinter));
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printLayout(runner, layoutName, printer);
}

void printLayout(ReportRunner& runner, const QString& layoutName, QPrinter& printer)
{
    printDocument(runner.preview(layoutName), printer);
}

} // namespace vorta::report
