#include "ui_common/report_screen.h"

#include "core/dm/tdm.h"
#include "core/excel/desktop_opener.h"
#include "core/money/format.h"
#include "core/dataset/dataset.h"
#include "core/db/cancel.h"
#include "core/db/database.h"
#include "ui_common/filter_row.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/grid_export.h"
#include "ui_common/grid_print.h"

#include <QBarCategoryAxis>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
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

#include <atomic>
#include <exception>
#include <memory>
#include <thread>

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

// A cell drawn as the report's rule says.
class ReportCellDelegate : public QStyledItemDelegate
{
public:
    using Rule = std::function<void(ReportCellStyle&, const data::Dataset&, int, const QString&)>;
    ReportCellDelegate(Rule rule, QObject* parent) : QStyledItemDelegate(parent), m_rule(std::move(rule)) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        auto* model = qobject_cast<const ColumnsModel*>(index.model());
        if (!model || !m_rule)
            return;
        const data::Dataset& ds = model->dataset();
        if (!ds.isActive() || index.row() >= ds.recordCount())
            return;
        ReportCellStyle style;
        m_rule(style, ds, index.row(), model->column(index.column()).field);
        if (style.background.isValid())
            option->backgroundBrush = style.background;
        if (style.text.isValid())
            option->palette.setColor(QPalette::Text, style.text);
        if (style.hideText)
            option->text.clear();
        if (!style.icon.isNull()) {
            option->text.clear();
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->icon = style.icon;
        }
    }

private:
    Rule m_rule;
};

// What the fetching thread and the screen share while a report is computed.
struct BackgroundFetch
{
    std::atomic<int> rows{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::exception_ptr error;
};

} // namespace

ReportScreen::ReportScreen(const ScreenContext& context, ReportSetup setup, QWidget* parent)
    : Screen(*context.dm, *context.ui, Rights::all(), parent), m_ctx(context), m_setup(std::move(setup))
{
    setObjectName(m_setup.objectName);
    setWindowTitle(m_setup.windowTitle.isEmpty() ? m_setup.title : m_setup.windowTitle);
    auto* outer = new QVBoxLayout(this);
    heading = new QLabel(m_setup.title, this);
    if (!m_setup.headingName.isEmpty())
        heading->setObjectName(m_setup.headingName);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 2);
    heading->setFont(f);
    outer->addWidget(heading);

    auto* boxes = new QHBoxLayout;
    auto addDepot = [&] {
        if (m_setup.depotParam.isEmpty())
            return;
        depot = new QComboBox(this);
        depot->setObjectName(QStringLiteral("depot"));
        boxes->addWidget(new QLabel(QStringLiteral("Dépôt "), this));
        boxes->addWidget(depot, 1);
    };
    if (m_setup.depotFirst)
        addDepot();
    const bool live = m_setup.reloadOnChange;
    if (m_setup.dates == ReportSetup::Dates::One) {
        D = dateBox("D", m_setup.date, this);
        boxes->addWidget(new QLabel(m_setup.dateCaption, this));
        boxes->addWidget(D);
        if (!m_setup.dateWaitsForDepot && live)
            connect(D, &QDateEdit::editingFinished, this, &ReportScreen::reload);
    } else if (m_setup.dates == ReportSetup::Dates::Period) {
        DU = dateBox("DU", m_setup.from, this);
        AU = dateBox("AU", m_setup.to, this);
        boxes->addWidget(new QLabel(QStringLiteral("Du"), this));
        boxes->addWidget(DU);
        boxes->addWidget(new QLabel(QStringLiteral("Au"), this));
        boxes->addWidget(AU);
        if (live) {
            connect(DU, &QDateEdit::editingFinished, this, &ReportScreen::reload);
            connect(AU, &QDateEdit::editingFinished, this, &ReportScreen::reload);
        }
    }
    if (!m_setup.depotFirst)
        addDepot();
    if (m_setup.decimals) {
        decimal = new QDoubleSpinBox(this);
        decimal->setObjectName(QStringLiteral("decimal"));
        decimal->setRange(-99, 99);
        decimal->setDecimals(2);
        decimal->setValue(m_setup.decimals->value);
        boxes->addSpacing(20);
        boxes->addWidget(new QLabel(m_setup.decimals->caption, this));
        boxes->addWidget(decimal);
        const auto changed = m_setup.decimals->changed;
        connect(decimal, &QDoubleSpinBox::editingFinished, this, [this, changed] {
            if (changed)
                guarded([&] { changed(*this, decimal->value()); });
            if (m_grid)
                m_grid->viewport()->update();
            refreshFooter();
        });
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
    auto makeButton = [this](const ReportButton& b) {
        auto* button = new QPushButton(b.caption, this);
        button->setObjectName(b.name);
        button->setAutoDefault(false);
        button->setVisible(b.visible);
        const auto run = b.run;
        connect(button, &QPushButton::clicked, this, [this, run] {
            if (run)
                guarded([&] { run(*this); });
        });
        m_buttons.append(button);
        return button;
    };
    for (const ReportButton& b : m_setup.buttons)
        if (b.inBoxes)
            boxes->addWidget(makeButton(b));
    boxes->addStretch(1);
    outer->addLayout(boxes);

    m_grid = new DatasetGrid(*m_setup.dataset, m_ui, this);
    m_grid->setObjectName(m_setup.gridName);
    QList<GridColumn> columns;
    const bool admin = superAdmin(m_dm);
    for (const ReportColumn& c : m_setup.columns) {
        if ((c.costOnly && !admin) || c.hidden)
            continue;
        GridColumn g = c.lookup ? GridColumn::lookup(c.field, c.caption, *c.lookup, c.lookupKey, c.lookupDisplay)
                                : GridColumn::plain(c.field, c.caption);
        g.editable = false;
        columns.append(g);
        if (c.sum || c.count) {
            m_footerColumns.append(columns.size() - 1);
            m_footerFields.append(&c - m_setup.columns.constData());
        }
    }
    m_grid->setColumns(columns);
    m_grid->setReadOnly(true);
    if (m_setup.cellStyle)
        m_grid->setItemDelegate(new ReportCellDelegate(m_setup.cellStyle, m_grid));
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (m_setup.doubleClick && m_setup.dataset->isActive() && !m_setup.dataset->isEmpty())
            guarded([&] { m_setup.doubleClick(*this); });
    });
    if (m_setup.filterLine >= 0) {
        filter = new FilterRow(*m_grid, m_ui, this);
        filter->setObjectName(QStringLiteral("filtre"));
        filter->setToolTip(QStringLiteral("Cherchez..."));
        const int line = m_setup.filterLine;
        filter->onChange = [this, line](const std::vector<data::FilterCondition>& conditions) {
            m_setup.dataset->applyFilter(line, conditions);
            reload();
        };
        outer->addWidget(filter);
    }

    // The footer: one cell under each summed or counted column, following the columns' widths.
    m_footerRow = new QWidget(this);
    m_footerRow->setObjectName(QStringLiteral("footerRow"));
    m_footerRow->setVisible(!m_footerColumns.isEmpty());
    for (int i = 0; i < m_footerColumns.size(); ++i) {
        auto* cell = new QLabel(m_footerRow);
        cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont bold = cell->font();
        bold.setBold(true);
        cell->setFont(bold);
        m_footerCells.append(cell);
    }
    m_footerRow->setMinimumHeight(m_footerRow->fontMetrics().height() + 6);
    QHeaderView* header = m_grid->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &ReportScreen::placeFooter);
    connect(header, &QHeaderView::sectionMoved, this, &ReportScreen::placeFooter);
    connect(header, &QHeaderView::geometriesChanged, this, &ReportScreen::placeFooter);
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &ReportScreen::placeFooter);
    m_footerRow->installEventFilter(this);

    auto* gridColumn = new QVBoxLayout;
    gridColumn->setSpacing(0);
    gridColumn->addWidget(m_grid, 1);
    gridColumn->addWidget(m_footerRow);
    if (m_setup.chart) {
        auto* split = new QHBoxLayout;
        split->addLayout(gridColumn, 3);
        m_chart = new QChartView(new QChart, this);
        m_chart->setObjectName(QStringLiteral("chart"));
        m_chart->setRenderHint(QPainter::Antialiasing);
        m_chart->setMinimumSize(360, 260);
        split->addWidget(m_chart, 2);
        outer->addLayout(split, 1);
    } else {
        outer->addLayout(gridColumn, 1);
    }
    footer = new QLabel(this);
    footer->setObjectName(QStringLiteral("footer"));
    footer->setAlignment(Qt::AlignRight);
    outer->addWidget(footer);

    auto* buttons = new QHBoxLayout;
    for (const ReportCheck& c : m_setup.checks) {
        auto* box = new QCheckBox(c.caption, this);
        box->setObjectName(c.name);
        box->setChecked(c.checked);
        buttons->addWidget(box);
        m_checks.append(box);
        const auto apply = c.apply;
        connect(box, &QCheckBox::clicked, this, [this, apply](bool checked) {
            if (apply)
                guarded([&] { apply(checked); });
            reload();
        });
    }
    buttons->addStretch(1);
    for (const ReportButton& b : m_setup.buttons)
        if (!b.inBoxes)
            buttons->addWidget(makeButton(b));
    IMPRIMER = new QPushButton(QStringLiteral("Imprimer"), this);
    IMPRIMER->setObjectName(m_setup.printName);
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
    fermer->setObjectName(m_setup.closeName);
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
            m_depots.append({depots.valueAt(r, id.index()).toInt(), depots.valueAt(r, name.index()).toString().trimmed()});
            depot->addItem(m_depots.back().second);
        }
        if (live)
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

QCheckBox* ReportScreen::checkBox(const QString& name) const
{
    for (QCheckBox* b : m_checks)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

QPushButton* ReportScreen::button(const QString& name) const
{
    for (QPushButton* b : m_buttons)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

QString ReportScreen::dateText() const { return D ? formatDate(D->date()) : QString(); }
QString ReportScreen::fromText() const { return DU ? formatDate(DU->date()) : QString(); }
QString ReportScreen::toText() const { return AU ? formatDate(AU->date()) : QString(); }

int ReportScreen::depotId() const { return depot ? depotIdAt(depot->currentIndex()) : 0; }

int ReportScreen::depotIdAt(int index) const
{
    return index >= 0 && index < m_depots.size() ? m_depots[index].first : 0;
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

bool ReportScreen::computeInBackground()
{
    data::Dataset& ds = *m_setup.dataset;
    ds.close();
    // The rows are read by a second thread while this one keeps the window alive and answers
    // "Annuler", which asks the server to stop the statement. The dataset tells nobody until the
    // rows are in: its views are told once, here, after the thread is done.
    auto fetch = std::make_shared<BackgroundFetch>();
    db::Database& database = ds.transaction().database();
    m_grid->setUpdatesEnabled(false);
    m_grid->columnsModel()->setDetached(true);
    const bool wasBlocked = ds.blockSignals(true);
    std::thread worker([&ds, fetch] {
        try {
            ds.open();
            fetch->rows = ds.recordCount();
            while (!fetch->stop && ds.canFetchMore()) {
                ds.fetchMore();
                fetch->rows = ds.recordCount();
            }
        } catch (...) {
            fetch->error = std::current_exception();
        }
        fetch->finished = true;
    });
    {
        QProgressDialog progress(QStringLiteral("Calcul en cours..."), QStringLiteral("Annuler"), 0, 0, this);
        progress.setObjectName(QStringLiteral("progress"));
        progress.setWindowTitle(QString::fromUtf8("Traitement encours"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        QEventLoop loop;
        connect(&progress, &QProgressDialog::canceled, &loop, [&] {
            fetch->stop = true;
            database.cancelOperation();
        });
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (fetch->finished) {
                loop.quit();
                return;
            }
            progress.setLabelText(QStringLiteral("Calcul en cours... %1 lignes").arg(fetch->rows.load()));
            progress.setValue(0);
            if (progress.wasCanceled())
                fetch->stop = true;
            if (fetch->stop)
                database.cancelOperation(); // the statement may have started after the first request
        });
        poll.start(30);
        if (!fetch->finished)
            loop.exec();
        poll.stop();
    }
    worker.join();
    if (fetch->stop)
        db::clearCancel(database);
    ds.blockSignals(wasBlocked);
    m_grid->columnsModel()->setDetached(false);
    m_grid->setUpdatesEnabled(true);
    const bool stopped = fetch->stop.load();
    if (fetch->error || stopped) {
        // Whatever was read goes: a stopped report shows nothing rather than part of its rows.
        ds.close();
        if (fetch->error && !stopped)
            std::rethrow_exception(fetch->error);
        return false;
    }
    emit ds.aboutToReset();
    emit ds.resetDone();
    emit ds.stateChanged();
    if (!ds.isEmpty())
        ds.first();
    emit ds.currentChanged(ds.recNo());
    return true;
}

bool ReportScreen::reload()
{
    if (m_reloading)
        return false;
    m_reloading = true;
    bool done = false;
    m_stopped = false;
    guarded([&] {
        setParameters();
        done = computeInBackground();
        if (!done) {
            m_stopped = true;
            m_ui.status(QStringLiteral("Calcul interrompu"));
        }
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
        if (m_setup.reloadOnChange || focus == D)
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

bool ReportScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_footerRow && event->type() == QEvent::Resize)
        placeFooter();
    return Screen::eventFilter(watched, event);
}

void ReportScreen::placeFooter()
{
    if (!m_footerRow || !m_grid)
        return;
    const QHeaderView* header = m_grid->horizontalHeader();
    const int left = m_grid->frameWidth() + (m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0);
    for (int i = 0; i < m_footerCells.size(); ++i) {
        const int column = m_footerColumns[i];
        const int x = header->sectionViewportPosition(column);
        const int w = header->sectionSize(column);
        QLabel* cell = m_footerCells[i];
        const bool shown = !m_grid->isColumnHidden(column) && x + w > 0 && x < m_grid->viewport()->width();
        cell->setVisible(shown);
        cell->setGeometry(left + x, 0, std::max(w - 4, 0), m_footerRow->height());
    }
}

QString ReportScreen::footerText(const QString& field) const
{
    for (int i = 0; i < m_footerFields.size(); ++i)
        if (m_setup.columns[m_footerFields[i]].field.compare(field, Qt::CaseInsensitive) == 0)
            return m_footerCells[i]->text();
    return {};
}

QString ReportScreen::sumFormat(const ReportColumn& c) const
{
    if (!c.sumFormat.isEmpty())
        return c.sumFormat;
    const data::Dataset& ds = *m_setup.dataset;
    const data::Field* f = ds.isActive() ? ds.findField(c.field) : nullptr;
    if (f && !f->displayFormat().isEmpty())
        return f->displayFormat();
    return QStringLiteral("#,0.00");
}

void ReportScreen::refreshFooter()
{
    data::Dataset& ds = *m_setup.dataset;
    QStringList parts;
    for (int i = 0; i < m_footerFields.size(); ++i) {
        const ReportColumn& c = m_setup.columns[m_footerFields[i]];
        QString text;
        if (c.count) {
            text = QString::number(ds.isActive() ? ds.recordCount() : 0);
        } else {
            Money sum;
            const data::Field* f = ds.isActive() ? ds.findField(c.field) : nullptr;
            if (f)
                for (int r = 0; r < ds.recordCount(); ++r)
                    sum += moneyFromVariant(ds.valueAt(r, f->index()));
            text = formatNumber(sum, sumFormat(c));
        }
        m_footerCells[i]->setText(text);
        m_footerCells[i]->setToolTip(c.caption.isEmpty() ? c.field : c.caption);
    }
    placeFooter();
    if (m_stopped)
        parts << QStringLiteral("Calcul interrompu : rien n'est affiché");
    else if (ds.isActive() && ds.isEmpty())
        parts << QStringLiteral("<Rien à afficher>");
    footer->setText(parts.join(QStringLiteral("    ")));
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
        for (int i = 0; i < m_footerFields.size(); ++i)
            titles.footer.insert(m_setup.columns[m_footerFields[i]].field, m_footerCells[i]->text());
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
