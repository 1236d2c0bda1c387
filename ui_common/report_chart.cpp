/*
 * Turns the rows of a dataset into a Qt chart and can render that chart to an image.
 * drawReportChart builds a fresh QChart on every call and fills it by one of three paths: a pie,
 * bars stacked by a second field, or side-by-side bars or lines with one series per field. The
 * finished chart then replaces the one in the view. Values pass through moneyFromVariant before
 * they become doubles, so the three paths read amounts alike. reportChartPicture works on whatever
 * chart the view holds, so it shows the rows of the last draw.
 */
#include "ui_common/report_chart.h"

#include "core/dataset/dataset.h"
#include "core/money/money.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

namespace vorta::widgets {

namespace {

// Dates lose their year here, so 5 March of two different years gives "05/03" twice; fillStacked
// keys its bars by this text and sums such rows into one bar.
QString categoryText(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd/MM")) : v.toString();
}

// One slice per row: the first series' value under the row's category.
void fillPie(QChart& chart, const data::Dataset& ds, const ReportChart& spec)
{
    const data::Field* cat = ds.findField(spec.category);
    const data::Field* value = spec.series.isEmpty() ? nullptr : ds.findField(spec.series.front().first);
    // Without a category field or a first series the chart keeps its title and gets no slices.
    if (!cat || !value)
        return;
    auto* pie = new QPieSeries;
    for (int r = 0; r < ds.recordCount(); ++r) {
        const double v = moneyFromVariant(ds.valueAt(r, value->index())).toDouble();
        // A slice is a share of the total, so rows at zero or below get none.
        if (v > 0)
            pie->append(categoryText(ds.valueAt(r, cat->index())), v);
    }
    chart.addSeries(pie);
    chart.legend()->setAlignment(Qt::AlignRight);
}

// Stacked bars: one bar per category, one part per value of `seriesBy`, in the order they come.
void fillStacked(QChart& chart, const data::Dataset& ds, const ReportChart& spec)
{
    const data::Field* cat = ds.findField(spec.category);
    const data::Field* by = ds.findField(spec.seriesBy);
    const data::Field* value = spec.series.isEmpty() ? nullptr : ds.findField(spec.series.front().first);
    if (!cat || !by || !value)
        return;
    // These lists keep the order in which categories and names first appear; the hashes below have
    // no order of their own.
    QStringList categories, names;
    QHash<QString, QHash<QString, double>> sums; // series name -> category -> value
    double high = 0;
    QHash<QString, double> totals;
    for (int r = 0; r < ds.recordCount(); ++r) {
        const QString c = categoryText(ds.valueAt(r, cat->index()));
        const QString n = ds.valueAt(r, by->index()).toString();
        if (!categories.contains(c))
            categories << c;
        if (!names.contains(n))
            names << n;
        const double v = moneyFromVariant(ds.valueAt(r, value->index())).toDouble();
        sums[n][c] += v;
        totals[c] += v;
        // Follows the tallest stack while it grows: rows of 100 and 50 in one category bring it to
        // 150, and the axis is then asked for 0 to 157.5.
        high = std::max(high, totals[c]);
    }
    auto* bars = new QStackedBarSeries;
    for (const QString& n : names) {
        auto* set = new QBarSet(n.isEmpty() ? QStringLiteral("-") : n);
        // A name with no row in a category adds 0, because bar sets match categories by position
        // and a skipped entry would shift the later ones.
        for (const QString& c : categories)
            *set << sums[n].value(c);
        bars->append(set);
    }
    auto* axisX = new QBarCategoryAxis;
    axisX->append(categories);
    auto* axisY = new QValueAxis;
    axisY->setLabelFormat(QStringLiteral("%.0f"));
    axisY->setRange(0, high > 0 ? high * 1.05 : 1);
    // Round steps (10 000, 20 000...) rather than fractions of the largest bar.
    axisY->applyNiceNumbers();
    chart.addAxis(axisX, Qt::AlignBottom);
    chart.addAxis(axisY, Qt::AlignLeft);
    chart.addSeries(bars);
    // An axis can be attached only once it and the series both belong to the chart.
    bars->attachAxis(axisX);
    bars->attachAxis(axisY);
}

} // namespace

void drawReportChart(QChartView& view, const data::Dataset& ds, const ReportChart& spec)
{
    auto* chart = new QChart;
    chart->setTitle(spec.title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // The pie wins when a seriesBy field is set as well. A closed dataset still swaps in a chart
    // with just its title, so old rows do not stay on screen.
    if (spec.pie || !spec.seriesBy.isEmpty()) {
        if (ds.isActive())
            spec.pie ? fillPie(*chart, ds, spec) : fillStacked(*chart, ds, spec);
        QChart* old = view.chart();
        view.setChart(chart);
        // setChart hands the previous chart back to the caller, so it has to be deleted here.
        delete old;
        return;
    }
    QStringList categories;
    const data::Field* cat = ds.isActive() ? ds.findField(spec.category) : nullptr;
    auto* axisX = new QBarCategoryAxis;
    auto* axisY = new QValueAxis;
    axisY->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    // Both start at 0, so the axis includes zero: values of 200 and 300 give 0 to 315 before
    // rounding.
    double low = 0, high = 0;
    if (cat) {
        for (int r = 0; r < ds.recordCount(); ++r) {
            const QVariant v = ds.valueAt(r, cat->index());
            categories << (v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd/MM"))
                                                          : v.toString());
        }
        axisX->append(categories);
        auto* bars = new QBarSeries;
        for (const auto& [field, legend] : spec.series) {
            const data::Field* f = ds.findField(field);
            // A series whose field is not in the dataset is left out and the others are still
            // drawn.
            if (!f)
                continue;
            QList<double> values;
            for (int r = 0; r < ds.recordCount(); ++r) {
                const double v = moneyFromVariant(ds.valueAt(r, f->index())).toDouble();
                values << v;
                low = std::min(low, v);
                high = std::max(high, v);
            }
            if (spec.lines) {
                auto* line = new QLineSeries;
                line->setName(legend);
                // The row index serves as x, which is where the category axis places its label for
                // that row.
                for (int i = 0; i < values.size(); ++i)
                    line->append(i, values[i]);
                chart->addSeries(line);
                line->attachAxis(axisY);
                line->attachAxis(axisX);
            } else {
                auto* set = new QBarSet(legend);
                for (double v : values)
                    *set << v;
                bars->append(set);
            }
        }
        if (!spec.lines) {
            chart->addSeries(bars);
            bars->attachAxis(axisX);
            bars->attachAxis(axisY);
        } else {
            // In line mode the chart never took ownership of this series.
            delete bars;
        }
    }
    // Round ticks ("0 20000 40000 ..."); an empty chart gets whole ones rather than "0 0 1 1 1".
    if (high > low) {
        axisY->setRange(low, high * 1.05);
        axisY->applyNiceNumbers();
    } else {
        // Reached only when low and high are both still 0; five ticks over 0 to 4 read 0, 1, 2, 3,
        // 4.
        axisY->setRange(low, low + 4);
        axisY->setTickCount(5);
    }
    // Twelve month names side by side come out as "J... F... ...".
    if (categories.size() > 6)
        axisX->setLabelsAngle(-90);
    QChart* old = view.chart();
    view.setChart(chart);
    delete old;
}

QImage reportChartPicture(QChartView& view)
{
    // Drawn at a print size of its own, whatever the window's size.
    QImage image(1600, 700, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QChart* chart = view.chart();
    const QSizeF old = chart->size();
    // The chart takes the image's proportions first, since render keeps the aspect ratio and would
    // otherwise leave blank margins.
    chart->resize(image.size());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    chart->scene()->render(&painter, QRectF(QPointF(0, 0), image.size()), chart->sceneBoundingRect());
    painter.end();
    // This is the same chart the window shows, so it gets its on-screen size back.
    chart->resize(old);
    return image;
}

} // namespace vorta::widgets
