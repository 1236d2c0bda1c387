#include "ui_common/report_screen.h"

#include "core/dm/tdm.h"
#include "core/excel/desktop_opener.h"
#include "core/money/format.h"
#include "core/dataset/dataset.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/grid_export.h"
#include "ui_common/grid_print.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

namespace vorta::widgets {

namespace {

QDateEdit* dateBox(const char* name, const QDate& value, QWidget* parent)
{
    auto* box = new QDateEdit(value.isValid() ? value : QDate::currentDate(), parent);
    box->setObjectName(QLatin1String(name));
    box->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    box->setCalendarPopup(true);
    return box;
}

bool superAdmin(TDM& dm)
{
    data::Dataset& user = dm.Actif_user();
    if (!user.isActive() || user.isEmpty())
        return true;
    const data::Field* f = user.findField(QStringLiteral("SUPER_ADM"));
    return !f || f->value().toInt() == 1;
}

// Opens `ds` packet by packet, asking `progress` with the rows read so far after each; false (and
// the dataset closed) when it answers false.
bool openWithProgress(data::Dataset& ds, const std::function<bool(int rows)>& progress)
{
    if (ds.isActive())
        ds.close();
    ds.open();
    if (progress && !progress(ds.recordCount())) {
        ds.close();
        return false;
    }
    while (ds.canFetchMore()) {
        ds.fetchMore();
        if (progress && !progress(ds.recordCount())) {
            ds.close();
            return false;
        }
    }
    if (!ds.isEmpty())
        ds.first();
    return true;
}

} // namespace

ReportScreen::ReportScreen(const ScreenContext& context, ReportSetup setup, QWidget* parent)
    : Screen(*context.dm, *context.ui, Rights::all(), parent), m_ctx(context), m_setup(std::move(setup))
{
    setObjectName(m_setup.objectName);
    setWindowTitle(m_setup.title);
    auto* outer = new QVBoxLayout(this);
    auto* heading = new QLabel(m_setup.title, this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 2);
    heading->setFont(f);
    outer->addWidget(heading);

    auto* boxes = new QHBoxLayout;
    if (m_setup.dates == ReportSetup::Dates::One) {
        D = dateBox("D", m_setup.date, this);
        boxes->addWidget(new QLabel(m_setup.dateCaption, this));
        boxes->addWidget(D);
        if (!m_setup.dateWaitsForDepot)
            connect(D, &QDateEdit::editingFinished, this, &ReportScreen::reload);
    } else if (m_setup.dates == ReportSetup::Dates::Period) {
        DU = dateBox("DU", m_setup.from, this);
        AU = dateBox("AU", m_setup.to, this);
        boxes->addWidget(new QLabel(QStringLiteral("Du"), this));
        boxes->addWidget(DU);
        boxes->addWidget(new QLabel(QStringLiteral("Au"), this));
        boxes->addWidget(AU);
        connect(DU, &QDateEdit::editingFinished, this, &ReportScreen::reload);
        connect(AU, &QDateEdit::editingFinished, this, &ReportScreen::reload);
    }
    if (!m_setup.depotParam.isEmpty()) {
        depot = new QComboBox(this);
        depot->setObjectName(QStringLiteral("depot"));
        boxes->addWidget(new QLabel(QStringLiteral("Dépôt "), this));
        boxes->addWidget(depot, 1);
    }
    for (const ReportChoice& c : m_setup.choices) {
        auto* box = new QComboBox(this);
        box->setObjectName(c.name);
        box->addItems(c.items);
        if (!c.caption.isEmpty())
            boxes->addWidget(new QLabel(c.caption, this));
        boxes->addWidget(box);
        m_choices.append(box);
        const auto apply = c.apply;
        connect(box, qOverload<int>(&QComboBox::activated), this, [this, apply](int index) {
            if (apply)
                apply(index);
            reload();
        });
    }
    boxes->addStretch(1);
    outer->addLayout(boxes);

    m_grid = new DatasetGrid(*m_setup.dataset, m_ui, this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    QList<GridColumn> columns;
    const bool admin = superAdmin(m_dm);
    for (const ReportColumn& c : m_setup.columns) {
        if (c.costOnly && !admin)
            continue;
        GridColumn g = c.lookup ? GridColumn::lookup(c.field, c.caption, *c.lookup, c.lookupKey,
                                                                       c.lookupDisplay)
                                         : GridColumn::plain(c.field, c.caption);
        g.editable = false;
        columns.append(g);
    }
    m_grid->setColumns(columns);
    m_grid->setReadOnly(true);
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (m_setup.doubleClick && m_setup.dataset->isActive() && !m_setup.dataset->isEmpty())
            guarded([&] { m_setup.doubleClick(*this); });
    });

    if (m_setup.chart) {
        auto* split = new QHBoxLayout;
        split->addWidget(m_grid, 3);
        m_chart = new QChartView(new QChart, this);
        m_chart->setObjectName(QStringLiteral("chart"));
        m_chart->setRenderHint(QPainter::Antialiasing);
        m_chart->setMinimumSize(360, 260);
        split->addWidget(m_chart, 2);
        outer->addLayout(split, 1);
    } else {
        outer->addWidget(m_grid, 1);
    }
    footer = new QLabel(this);
    footer->setObjectName(QStringLiteral("footer"));
    footer->setAlignment(Qt::AlignRight);
    outer->addWidget(footer);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    IMPRIMER = new QPushButton(QStringLiteral("Imprimer"), this);
    IMPRIMER->setObjectName(QStringLiteral("IMPRIMER"));
    IMPRIMER->setAutoDefault(false);
    buttons->addWidget(IMPRIMER);
    if (!m_setup.printMenu.isEmpty()) {
        printMenu = new QMenu(IMPRIMER);
        for (const ReportAction& a : m_setup.printMenu) {
            const auto run = a.run;
            printMenu->addAction(a.caption, this, [this, run] { guarded([&] { run(*this); }); });
        }
        if (m_setup.excel) {
            printMenu->addSeparator();
            printMenu->addAction(QStringLiteral("Vers Excel"), this, &ReportScreen::exportExcel);
        }
        connect(IMPRIMER, &QPushButton::clicked, this,
                [this] { printMenu->popup(IMPRIMER->mapToGlobal(QPoint(0, IMPRIMER->height()))); });
    } else {
        connect(IMPRIMER, &QPushButton::clicked, this, &ReportScreen::printGrid);
        if (m_setup.excel) {
            EXCEL = new QPushButton(QStringLiteral("Vers Excel"), this);
            EXCEL->setObjectName(QStringLiteral("AJOUTER"));
            EXCEL->setAutoDefault(false);
            buttons->addWidget(EXCEL);
            connect(EXCEL, &QPushButton::clicked, this, &ReportScreen::exportExcel);
        }
    }
    fermer = new QPushButton(QStringLiteral("Fermer"), this);
    fermer->setObjectName(QStringLiteral("fermer"));
    fermer->setAutoDefault(false);
    buttons->addWidget(fermer);
    connect(fermer, &QPushButton::clicked, this, &QDialog::accept);
    outer->addLayout(buttons);

    if (depot) {
        data::Dataset& depots = m_dm.MAGAZINS();
        if (!depots.isActive())
            depots.open();
        depots.fetchAll();
        const data::Field& id = depots.field(QStringLiteral("ID_MAG"));
        const data::Field& name = depots.field(QStringLiteral("MAGAZIN"));
        for (int r = 0; r < depots.recordCount(); ++r) {
            m_depots.append({depots.valueAt(r, id.index()).toInt(), depots.valueAt(r, name.index()).toString()});
            depot->addItem(m_depots.back().second);
        }
        connect(depot, qOverload<int>(&QComboBox::activated), this, &ReportScreen::depotChanged);
    }
    resize(m_setup.chart ? 1100 : 900, 560);
    refreshFooter();
    refreshChart();
}

QComboBox* ReportScreen::choiceBox(const QString& name) const
{
    for (QComboBox* b : m_choices)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

QString ReportScreen::dateText() const { return D ? formatDate(D->date()) : QString(); }
QString ReportScreen::fromText() const { return DU ? formatDate(DU->date()) : QString(); }
QString ReportScreen::toText() const { return AU ? formatDate(AU->date()) : QString(); }

int ReportScreen::depotId() const
{
    if (!depot || depot->currentIndex() < 0 || depot->currentIndex() >= m_depots.size())
        return 0;
    return m_depots[depot->currentIndex()].first;
}

QString ReportScreen::depotName() const { return depot ? depot->currentText() : QString(); }

QVariant ReportScreen::current(const QString& field) const
{
    data::Dataset& ds = *m_setup.dataset;
    if (!ds.isActive() || ds.isEmpty())
        return {};
    const data::Field* f = ds.findField(field);
    return f ? f->value() : QVariant();
}

void ReportScreen::FormShow()
{
    // The list opened by the command shows as it is; a depot screen opens on its first depot.
    if (depot && depot->count() > 0 && !m_setup.dataset->isActive())
        depotChanged();
    refreshFooter();
    refreshChart();
}

void ReportScreen::setParameters()
{
    data::Dataset& ds = *m_setup.dataset;
    if (D && !m_setup.dateWaitsForDepot)
        ds.setParam(m_setup.dateParam, D->date());
    if (DU && AU) {
        ds.setParam(m_setup.fromParam, DU->date());
        ds.setParam(m_setup.toParam, AU->date());
    }
    if (depot)
        ds.setParam(m_setup.depotParam, depotId());
    if (m_setup.beforeReopen)
        m_setup.beforeReopen(*this);
}

bool ReportScreen::reload()
{
    if (m_reloading)
        return false;
    m_reloading = true;
    bool done = false;
    guarded([&] {
        setParameters();
        QProgressDialog progress(QStringLiteral("Calcul en cours..."), QStringLiteral("Annuler"), 0, 0, this);
        progress.setWindowTitle(QString::fromUtf8("Traitement encours"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        done = openWithProgress(*m_setup.dataset, [&](int rows) {
            progress.setLabelText(QStringLiteral("Calcul en cours... %1 lignes").arg(rows));
            progress.setValue(0);
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
        if (!done)
            m_ui.status(QStringLiteral("Calcul interrompu"));
    });
    m_reloading = false;
    if (m_setup.reopened)
        m_setup.reopened(*this);
    refreshFooter();
    refreshChart();
    return done;
}

void ReportScreen::depotChanged()
{
    if (D && m_setup.dateWaitsForDepot)
        m_setup.dataset->setParam(m_setup.dateParam, D->date());
    reload();
}

bool ReportScreen::enterPressed(QWidget* focus)
{
    if (focus && (focus == D || focus == DU || focus == AU)) {
        if (focus == D && m_setup.dateWaitsForDepot)
            return false;
        reload();
        if (focus == DU && AU) {
            AU->setFocus();
            return true;
        }
        if (focus == AU && DU) {
            DU->setFocus();
            return true;
        }
        return true;
    }
    return Screen::enterPressed(focus);
}

void ReportScreen::done(int r)
{
    if (m_setup.closing) {
        auto closing = std::move(m_setup.closing);
        m_setup.closing = nullptr;
        closing();
    }
    Screen::done(r);
}

void ReportScreen::refreshFooter()
{
    data::Dataset& ds = *m_setup.dataset;
    QStringList parts;
    const bool admin = superAdmin(m_dm);
    for (const ReportColumn& c : m_setup.columns) {
        if ((!c.sum && !c.count) || (c.costOnly && !admin))
            continue;
        const QString caption = c.caption.isEmpty() ? c.field : c.caption;
        if (c.count) {
            parts << QStringLiteral("%1 : %2").arg(caption).arg(ds.isActive() ? ds.recordCount() : 0);
            continue;
        }
        Money sum;
        const data::Field* f = ds.isActive() ? ds.findField(c.field) : nullptr;
        if (f)
            for (int r = 0; r < ds.recordCount(); ++r)
                sum += moneyFromVariant(ds.valueAt(r, f->index()));
        parts << QStringLiteral("%1 : %2").arg(caption, formatNumber(sum, QStringLiteral("#,0.00")));
    }
    footer->setText(parts.join(QStringLiteral("    ")));
    if (ds.isActive() && ds.isEmpty())
        footer->setText(QStringLiteral("<Rien à afficher>    ") + footer->text());
}

void ReportScreen::refreshChart()
{
    if (!m_chart || !m_setup.chart)
        return;
    const ReportChart& spec = *m_setup.chart;
    auto* chart = new QChart;
    chart->setTitle(spec.title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    data::Dataset& ds = *m_setup.dataset;
    QStringList categories;
    const data::Field* cat = ds.isActive() ? ds.findField(spec.category) : nullptr;
    auto* axisX = new QBarCategoryAxis;
    auto* axisY = new QValueAxis;
    axisY->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    double low = 0, high = 0;
    if (cat) {
        for (int r = 0; r < ds.recordCount(); ++r) {
            const QVariant v = ds.valueAt(r, cat->index());
            categories << (v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd/MM")) : v.toString());
        }
        axisX->append(categories);
        auto* bars = new QBarSeries;
        for (const auto& [field, legend] : spec.series) {
            const data::Field* f = ds.findField(field);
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
            delete bars;
        }
    }
    axisY->setRange(low, high > low ? high * 1.05 : low + 1);
    QChart* old = m_chart->chart();
    m_chart->setChart(chart);
    delete old;
}

QImage ReportScreen::chartImage() const
{
    if (!m_chart)
        return {};
    // Drawn at a print size of its own, whatever the window's size.
    QImage image(1600, 700, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QChart* chart = m_chart->chart();
    const QSizeF old = chart->size();
    chart->resize(image.size());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    chart->scene()->render(&painter, QRectF(QPointF(0, 0), image.size()), chart->sceneBoundingRect());
    painter.end();
    chart->resize(old);
    return image;
}

void ReportScreen::printGrid()
{
    data::Dataset& ds = *m_setup.dataset;
    if (m_setup.printNeedsRow && (!ds.isActive() || ds.isEmpty()))
        return;
    guarded([&] {
        GridPrintTitles titles;
        titles.title = m_setup.printTitle.isEmpty() ? m_setup.title : m_setup.printTitle;
        if (m_setup.printPeriod && DU && AU)
            titles.periodLine = QStringLiteral("Du: ") + fromText() + QStringLiteral(" Au: ") + toText();
        else if (m_setup.printPeriod && D)
            titles.periodLine = QStringLiteral("Arrêté le : ") + dateText();
        titles.landscape = m_setup.landscape;
        for (const ReportColumn& c : m_setup.columns)
            if (c.sum)
                titles.sums << c.field;
        titles.picture = chartImage();
        widgets::printGrid(*m_grid, titles, m_ctx, this);
    });
}

void ReportScreen::exportExcel()
{
    guarded([&] {
        const QString path =
            m_ctx.askExcelFile ? m_ctx.askExcelFile(this)
                               : QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("Excel files (*.xlsx)"));
        if (path.isEmpty())
            return;
        excel::SystemDesktopOpener system;
        exportGrid(*m_grid, path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? path : path + ".xlsx",
                            m_ctx.opener ? m_ctx.opener : &system, &m_ui);
    });
}

} // namespace vorta::widgets
