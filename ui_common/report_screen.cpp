#include "ui_common/report_screen.h"

#include "core/dm/tdm.h"
#include "core/excel/desktop_opener.h"
#include "core/money/format.h"
#include "core/dataset/dataset.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/filter_row.h"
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
#include <QDoubleSpinBox>
#include <QPieSeries>
#include <QStackedBarSeries>
#include <QStyledItemDelegate>
#include <QTabWidget>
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

// Paints the rows in the colours the description gives them.
class RowColourDelegate : public QStyledItemDelegate
{
public:
    RowColourDelegate(const data::Dataset& ds, std::function<std::optional<RowColours>(const data::Dataset&, int)> colours,
                      QObject* parent)
        : QStyledItemDelegate(parent), m_ds(ds), m_colours(std::move(colours))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!m_ds.isActive() || index.row() >= m_ds.recordCount())
            return;
        if (const std::optional<RowColours> c = m_colours(m_ds, index.row())) {
            option->backgroundBrush = c->background;
            option->palette.setColor(QPalette::Text, c->text);
            option->palette.setColor(QPalette::HighlightedText, c->text);
        }
    }

private:
    const data::Dataset& m_ds;
    std::function<std::optional<RowColours>(const data::Dataset&, int)> m_colours;
};

QList<GridColumn> gridColumns(const QList<ReportColumn>& columns, bool admin)
{
    QList<GridColumn> out;
    for (const ReportColumn& c : columns) {
        if (c.costOnly && !admin)
            continue;
        GridColumn g = c.lookup  ? GridColumn::lookup(c.field, c.caption, *c.lookup, c.lookupKey, c.lookupDisplay)
                       : c.check ? GridColumn::check(c.field, c.caption)
                                 : GridColumn::plain(c.field, c.caption);
        g.editable = false;
        out.append(g);
    }
    return out;
}

QString footerText(const data::Dataset& ds, const QList<ReportColumn>& columns, bool admin)
{
    QStringList parts;
    for (const ReportColumn& c : columns) {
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
    QString text = parts.join(QStringLiteral("    "));
    if (ds.isActive() && ds.isEmpty())
        text = QStringLiteral("<Rien à afficher>    ") + text;
    return text;
}

QString categoryText(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd/MM")) : v.toString();
}

// One slice per row: the first series' value under the row's category.
void fillPie(QChart& chart, const data::Dataset& ds, const ReportChart& spec)
{
    const data::Field* cat = ds.findField(spec.category);
    const data::Field* value = spec.series.isEmpty() ? nullptr : ds.findField(spec.series.front().first);
    if (!cat || !value)
        return;
    auto* pie = new QPieSeries;
    for (int r = 0; r < ds.recordCount(); ++r) {
        const double v = moneyFromVariant(ds.valueAt(r, value->index())).toDouble();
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
        high = std::max(high, totals[c]);
    }
    auto* bars = new QStackedBarSeries;
    for (const QString& n : names) {
        auto* set = new QBarSet(n.isEmpty() ? QStringLiteral("-") : n);
        for (const QString& c : categories)
            *set << sums[n].value(c);
        bars->append(set);
    }
    auto* axisX = new QBarCategoryAxis;
    axisX->append(categories);
    auto* axisY = new QValueAxis;
    axisY->setLabelFormat(QStringLiteral("%.0f"));
    axisY->setRange(0, high > 0 ? high * 1.05 : 1);
    chart.addAxis(axisX, Qt::AlignBottom);
    chart.addAxis(axisY, Qt::AlignLeft);
    chart.addSeries(bars);
    bars->attachAxis(axisX);
    bars->attachAxis(axisY);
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
        if (m_setup.refresh == ReportSetup::Refresh::OnLeave) {
            connect(DU, &QDateEdit::editingFinished, this, &ReportScreen::reload);
            connect(AU, &QDateEdit::editingFinished, this, &ReportScreen::reload);
        }
    }
    for (const ReportAmount& a : m_setup.amounts) {
        auto* box = new QDoubleSpinBox(this);
        box->setObjectName(a.name);
        box->setRange(-1e13, 1e13);
        box->setDecimals(2);
        box->setGroupSeparatorShown(true);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setValue(a.value);
        box->setMinimumWidth(120);
        boxes->addWidget(new QLabel(a.caption, this));
        boxes->addWidget(box);
        m_amounts.append(box);
        if (m_setup.refresh == ReportSetup::Refresh::OnLeave)
            connect(box, &QDoubleSpinBox::editingFinished, this, &ReportScreen::reload);
    }
    if (m_setup.refresh == ReportSetup::Refresh::Button) {
        ACTUALISER = new QPushButton(QStringLiteral("Actualiser"), this);
        ACTUALISER->setObjectName(QStringLiteral("ACTUALISER"));
        ACTUALISER->setAutoDefault(false);
        boxes->addWidget(ACTUALISER);
        connect(ACTUALISER, &QPushButton::clicked, this, &ReportScreen::reload);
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

    const bool admin = superAdmin(m_dm);
    m_grid = new DatasetGrid(*m_setup.dataset, m_ui, this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setColumns(gridColumns(m_setup.columns, admin));
    m_grid->setReadOnly(true);
    if (m_setup.rowColours)
        m_grid->setItemDelegate(new RowColourDelegate(*m_setup.dataset, m_setup.rowColours, m_grid));
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (m_setup.doubleClick && m_setup.dataset->isActive() && !m_setup.dataset->isEmpty())
            guarded([&] { m_setup.doubleClick(*this); });
    });
    connect(m_grid, &DatasetGrid::rowEntered, this, &ReportScreen::focusedRowChanged);
    // The first grid with its filter row (when its dataset has the slot) and its further grids.
    QWidget* gridPart = m_grid;
    if (!m_setup.filterSlot.isEmpty() && m_setup.dataset->hasSlot(m_setup.filterSlot)) {
        m_filter = new FilterRow(*m_grid, m_ui, this);
        m_filter->setObjectName(QStringLiteral("filtre"));
        m_filter->onChange = [this](const std::vector<data::FilterCondition>& conditions) {
            guarded([&] { m_setup.dataset->applyFilter(m_setup.filterSlot, conditions); });
            reload();
        };
        auto* box = new QWidget(this);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(m_grid, 1);
        v->addWidget(m_filter);
        gridPart = box;
    }
    if (!m_setup.grids.isEmpty()) {
        auto* holder = new QWidget(this);
        auto* v = new QVBoxLayout(holder);
        v->setContentsMargins(0, 0, 0, 0);
        if (m_setup.tabs) {
            pages = new QTabWidget(holder);
            pages->setObjectName(QStringLiteral("pages"));
            pages->addTab(gridPart, m_setup.tabCaption);
            v->addWidget(pages, 1);
        } else {
            v->addWidget(gridPart, 1);
        }
        for (const ReportGrid& g : m_setup.grids) {
            auto* grid = new DatasetGrid(*g.dataset, m_ui, holder);
            grid->setObjectName(g.name);
            grid->setColumns(gridColumns(g.columns, admin));
            grid->setReadOnly(true);
            auto* sums = new QLabel(holder);
            sums->setObjectName(g.name + QStringLiteral("_footer"));
            sums->setAlignment(Qt::AlignRight);
            m_extra.append(grid);
            m_extraFooters.append(sums);
            if (pages) {
                auto* page = new QWidget(pages);
                auto* pv = new QVBoxLayout(page);
                pv->setContentsMargins(0, 0, 0, 0);
                pv->addWidget(grid, 1);
                pv->addWidget(sums);
                pages->addTab(page, g.caption);
            } else {
                v->addWidget(grid, 1);
                v->addWidget(sums);
            }
        }
        gridPart = holder;
    }

    if (m_setup.chart) {
        auto* split = new QHBoxLayout;
        split->addWidget(gridPart, 3);
        m_chart = new QChartView(new QChart, this);
        m_chart->setObjectName(QStringLiteral("chart"));
        m_chart->setRenderHint(QPainter::Antialiasing);
        m_chart->setMinimumSize(360, 260);
        split->addWidget(m_chart, 2);
        outer->addLayout(split, 1);
    } else {
        outer->addWidget(gridPart, 1);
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
    } else if (m_setup.print) {
        connect(IMPRIMER, &QPushButton::clicked, this, [this] {
            if (m_setup.printNeedsRow && (!m_setup.dataset->isActive() || m_setup.dataset->isEmpty()))
                return;
            guarded([&] { m_setup.print(*this); });
        });
    } else {
        connect(IMPRIMER, &QPushButton::clicked, this, &ReportScreen::printGrid);
    }
    if (!printMenu && m_setup.excel) {
        EXCEL = new QPushButton(QStringLiteral("Vers Excel"), this);
        EXCEL->setObjectName(QStringLiteral("AJOUTER"));
        EXCEL->setAutoDefault(false);
        buttons->addWidget(EXCEL);
        connect(EXCEL, &QPushButton::clicked, this, &ReportScreen::exportExcel);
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

QDoubleSpinBox* ReportScreen::amountBox(const QString& name) const
{
    for (QDoubleSpinBox* b : m_amounts)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

DatasetGrid* ReportScreen::activeGrid() const
{
    if (pages && pages->currentIndex() > 0)
        return m_extra.value(pages->currentIndex() - 1, m_grid);
    return m_grid;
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
    for (int i = 0; i < m_amounts.size(); ++i)
        ds.setParam(m_setup.amounts[i].param, m_amounts[i]->value());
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
    refreshGroups();
    focusedRowChanged();
    refreshFooter();
    refreshChart();
    return done;
}

void ReportScreen::focusedRowChanged()
{
    if (m_setup.rowChanged)
        guarded([&] { m_setup.rowChanged(*this); });
    // The further grids may follow the focused row (details).
    if (m_setup.rowChanged || !m_extra.isEmpty())
        refreshFooter();
}

void ReportScreen::refreshGroups()
{
    m_grid->clearSpans();
    data::Dataset& ds = *m_setup.dataset;
    const data::Field* f = m_setup.groupBy.isEmpty() || !ds.isActive() ? nullptr : ds.findField(m_setup.groupBy);
    const int column = m_grid->columnsModel()->columnOf(m_setup.groupBy);
    if (!f || column < 0)
        return;
    for (int start = 0; start < ds.recordCount();) {
        int end = start + 1;
        while (end < ds.recordCount() && ds.valueAt(end, f->index()) == ds.valueAt(start, f->index()))
            ++end;
        if (end - start > 1)
            m_grid->setSpan(start, column, end - start, 1);
        start = end;
    }
}

void ReportScreen::depotChanged()
{
    if (D && m_setup.dateWaitsForDepot)
        m_setup.dataset->setParam(m_setup.dateParam, D->date());
    reload();
}

bool ReportScreen::enterPressed(QWidget* focus)
{
    // The boxes Enter walks through, in their order on the screen.
    QList<QWidget*> chain;
    for (QWidget* w : {static_cast<QWidget*>(D), static_cast<QWidget*>(DU), static_cast<QWidget*>(AU)})
        if (w)
            chain << w;
    for (QDoubleSpinBox* b : m_amounts)
        chain << b;
    int at = -1;
    for (int i = 0; focus && i < chain.size(); ++i)
        if (chain[i] == focus || chain[i]->isAncestorOf(focus))
            at = i;
    if (at < 0)
        return Screen::enterPressed(focus);
    if (chain[at] == D && m_setup.dateWaitsForDepot)
        return false;
    if (m_setup.refresh != ReportSetup::Refresh::Button)
        reload();
    switch (m_setup.enterMoves) {
    case ReportSetup::EnterMoves::Stay: break;
    case ReportSetup::EnterMoves::ToGrid:
        if (at + 1 < chain.size())
            chain[at + 1]->setFocus();
        else
            m_grid->setFocus();
        break;
    case ReportSetup::EnterMoves::Cycle:
        if (chain.size() > 1)
            chain[(at + 1) % chain.size()]->setFocus();
        break;
    }
    return true;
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
    const bool admin = superAdmin(m_dm);
    footer->setText(footerText(*m_setup.dataset, m_setup.columns, admin));
    for (int i = 0; i < m_extra.size(); ++i)
        m_extraFooters[i]->setText(footerText(*m_setup.grids[i].dataset, m_setup.grids[i].columns, admin));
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
    if (spec.pie || !spec.seriesBy.isEmpty()) {
        if (ds.isActive())
            spec.pie ? fillPie(*chart, ds, spec) : fillStacked(*chart, ds, spec);
        QChart* old = m_chart->chart();
        m_chart->setChart(chart);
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
    if (m_setup.exportNeedsRow && (!m_setup.dataset->isActive() || m_setup.dataset->isEmpty()))
        return;
    guarded([&] {
        const QString path =
            m_ctx.askExcelFile ? m_ctx.askExcelFile(this)
                               : QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("Excel files (*.xlsx)"));
        if (path.isEmpty())
            return;
        excel::SystemDesktopOpener system;
        exportGrid(*activeGrid(), path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? path : path + ".xlsx",
                            m_ctx.opener ? m_ctx.opener : &system, &m_ui);
    });
}

} // namespace vorta::widgets
