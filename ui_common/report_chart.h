#pragma once
// The chart beside a report grid: bars, lines, a pie or stacked bars of the dataset's rows.
#include "ui_common/report_setup.h"

#include <QImage>

class QChartView;

namespace vorta::widgets {

// Draws the chart `spec` describes of the rows of `ds` (nothing when it is closed) in place of the
// view's chart.
void drawReportChart(QChartView& view, const data::Dataset& ds, const ReportChart& spec);
// The view's chart drawn at a print size of its own, whatever the window's size.
QImage reportChartPicture(QChartView& view);

} // namespace vorta::widgets
