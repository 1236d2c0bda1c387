#pragma once
// Reports on Qt's printers. Apart from the engine because a QPrinter brings Qt Widgets with it: the
// UI-free code that prints is handed one of these functions by the screen that owns it.
#include "core/report/document.h"

#include <QString>

class QPrinter;

namespace vorta::report {

class ReportRunner;

// Sends every page of `document` to `printer` as it is set up, without any dialog; throws
// ReportError when it cannot print.
void printDocument(const Document& document, QPrinter& printer);

// The same on the system's default printer; throws ReportError when no printer is set up.
void printOnDefaultPrinter(const Document& document);

// Runs `layoutName` on the system's default printer without a dialog; throws ReportError when no
// printer is set up (the run's parameters are forgotten all the same).
void printLayout(ReportRunner& runner, const QString& layoutName);
// Runs `layoutName` on `printer` as it is set up, without a dialog.
void printLayout(ReportRunner& runner, const QString& layoutName, QPrinter& printer);

} // namespace vorta::report
