#include "ui_common/report_screen.h"

#include "core/dataset/dataset.h"
#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/excel/desktop_opener.h"
#include "core/money/format.h"
#include "core/settings/dialog_folder.h"
#include "ui_common/cell_style.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/filter_row.h"
#include "ui_common/grid_export.h"
#include "ui_common/grid_print.h"
#include "ui_common/report_chart.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace vorta::widgets {

namespace {

// A column is never narrower than its caption ("Clients / Fournissseurs" read "ents / Fournisssei").
void fitCaptions(QTableView& grid)
{
    QHeaderView* header = grid.horizontalHeader();
    for (int i = 0; i < header->count(); ++i)
        if (header->sectionSizeHint(i) > header->sectionSize(i))
            header->resizeSection(i, header->sectionSizeHint(i));
}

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

// The grid's columns of a description; `summed` receives each summed or counted one with the grid
// column it stands in.
QList<GridColumn> gridColumns(const QList<ReportColumn>& columns, bool admin,
                              QList<std::pair<int, ReportColumn>>& summed)
{
    QList<GridColumn> out;
    for (const ReportColumn& c : columns) {
        if ((c.costOnly && !admin) || c.hidden)
            continue;
        GridColumn g = c.lookup
                           ? GridColumn::lookup(c.field, c.caption, *c.lookup, c.lookupKey, c.lookupDisplay)
                       : c.check ? GridColumn::check(c.field, c.caption)
                                 : GridColumn::plain(c.field, c.caption);
        g.editable = false;
        out.append(g);
        if (c.sum || c.count)
            summed.append({int(out.size()) - 1, c});
    }
    return out;
}

// A column as wide as its longest text (names, addresses), never narrower than it was and never
// wider than a third of a screen, so that no name is cut while the grid has room.
void fitColumnsToContents(QTableView& grid)
{
    constexpr int kWidest = 420;
    for (int c = 0; c < (grid.model() ? grid.model()->columnCount() : 0); ++c) {
        if (grid.isColumnHidden(c))
            continue;
        const int before = grid.columnWidth(c);
        grid.resizeColumnToContents(c);
        grid.setColumnWidth(c, std::max(before, std::min(grid.columnWidth(c), kWidest)));
    }
}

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

    outer->addLayout(buildBoxes());
    QWidget* gridPart = buildGrids();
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

    outer->addLayout(buildButtons());
    if (depot)
        fillDepots();
    resize(m_setup.chart ? 1100 : 900, 560);
    refreshFooter();
    refreshChart();
}

QPushButton* ReportScreen::makeButton(const ReportButton& b)
{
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
}

// The boxes row: depot, date or period, amounts, decimals, choices, "Actualiser" and the buttons
// placed among the boxes.
QHBoxLayout* ReportScreen::buildBoxes()
{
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
    if (m_setup.dates == ReportSetup::Dates::One) {
        D = dateBox("D", m_setup.date, this);
        boxes->addWidget(new QLabel(m_setup.dateCaption, this));
        boxes->addWidget(D);
        if (!m_setup.dateWaitsForDepot && m_setup.refresh == ReportSetup::Refresh::OnLeave)
            connect(D, &QDateEdit::editingFinished, this, &ReportScreen::boxLeft);
    } else if (m_setup.dates == ReportSetup::Dates::Period) {
        DU = dateBox("DU", m_setup.from, this);
        AU = dateBox("AU", m_setup.to, this);
        boxes->addWidget(new QLabel(QStringLiteral("Du"), this));
        boxes->addWidget(DU);
        boxes->addWidget(new QLabel(QStringLiteral("Au"), this));
        boxes->addWidget(AU);
        if (m_setup.refresh == ReportSetup::Refresh::OnLeave) {
            connect(DU, &QDateEdit::editingFinished, this, &ReportScreen::boxLeft);
            connect(AU, &QDateEdit::editingFinished, this, &ReportScreen::boxLeft);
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
            connect(box, &QDoubleSpinBox::editingFinished, this, &ReportScreen::boxLeft);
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
    if (m_setup.refresh == ReportSetup::Refresh::Button) {
        ACTUALISER = new QPushButton(QStringLiteral("Actualiser"), this);
        ACTUALISER->setObjectName(m_setup.refreshName);
        ACTUALISER->setAutoDefault(false);
        boxes->addWidget(ACTUALISER);
        connect(ACTUALISER, &QPushButton::clicked, this, &ReportScreen::reload);
    }
    for (const ReportButton& b : m_setup.buttons)
        if (b.inBoxes)
            boxes->addWidget(makeButton(b));
    boxes->addStretch(1);
    return boxes;
}

// The first grid with its filter row and footer, and the further grids below it or on tabs.
QWidget* ReportScreen::buildGrids()
{
    const bool admin = superAdmin(m_dm);
    m_grid = new DatasetGrid(*m_setup.dataset, m_ui, this);
    m_grid->setObjectName(m_setup.gridName);
    QList<std::pair<int, ReportColumn>> summed;
    m_grid->setColumns(gridColumns(m_setup.columns, admin, summed));
    m_grid->setReadOnly(true);
    fitCaptions(*m_grid);
    if (m_setup.cellStyle)
        setCellStyle(*m_grid, m_setup.cellStyle);
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (m_setup.doubleClick && m_setup.dataset->isActive() && !m_setup.dataset->isEmpty())
            guarded([&] { m_setup.doubleClick(*this); });
    });
    connect(m_grid, &DatasetGrid::rowEntered, this, &ReportScreen::focusedRowChanged);
    // The first grid: its filter row above it (when its dataset has the slot), its footer under it.
    auto* gridPart = new QWidget(this);
    auto* gridColumn = new QVBoxLayout(gridPart);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->setSpacing(0);
    if (!m_setup.filterSlot.isEmpty() && m_setup.dataset->hasSlot(m_setup.filterSlot)) {
        m_filter = new FilterRow(*m_grid, m_ui, gridPart);
        m_filter->setObjectName(QStringLiteral("filtre"));
        m_filter->setToolTip(QStringLiteral("Cherchez..."));
        m_filter->onChange = [this](const std::vector<data::FilterCondition>& conditions) {
            guarded([&] { m_setup.dataset->applyFilter(m_setup.filterSlot, conditions); });
            reload();
        };
        gridColumn->addWidget(m_filter);
    }
    m_footer = new ColumnFooter(*m_grid, summed, gridPart);
    m_footer->setObjectName(QStringLiteral("footerRow"));
    gridColumn->addWidget(m_grid, 1);
    gridColumn->addWidget(m_footer);
    // The further grids: below the first one or on tabs beside it, each with its footer.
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
            auto* page = new QWidget(holder);
            auto* pv = new QVBoxLayout(page);
            pv->setContentsMargins(0, 0, 0, 0);
            pv->setSpacing(0);
            auto* grid = new DatasetGrid(*g.dataset, m_ui, page);
            grid->setObjectName(g.name);
            QList<std::pair<int, ReportColumn>> sums;
            grid->setColumns(gridColumns(g.columns, admin, sums));
            grid->setReadOnly(true);
            fitCaptions(*grid);
            auto* footerRow = new ColumnFooter(*grid, sums, page);
            footerRow->setObjectName(g.name + QStringLiteral("_footer"));
            pv->addWidget(grid, 1);
            pv->addWidget(footerRow);
            m_extra.append(grid);
            m_extraFooters.append(footerRow);
            if (pages)
                pages->addTab(page, g.caption);
            else
                v->addWidget(page, 1);
        }
        gridPart = holder;
    }
    return gridPart;
}

// The buttons row: the check boxes, the report's buttons, "Imprimer" (a menu, the report's print or
// the grid print), "Vers Excel" and "Fermer".
QHBoxLayout* ReportScreen::buildButtons()
{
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
    fermer->setObjectName(m_setup.closeName);
    fermer->setAutoDefault(false);
    buttons->addWidget(fermer);
    connect(fermer, &QPushButton::clicked, this, &QDialog::accept);
    return buttons;
}

// The depot box: every depot in list order.
void ReportScreen::fillDepots()
{
    data::Dataset& depots = m_dm.MAGAZINS();
    if (!depots.isActive())
        depots.open();
    depots.fetchAll();
    const data::Field& id = depots.field(QStringLiteral("ID_MAG"));
    const data::Field& name = depots.field(QStringLiteral("MAGAZIN"));
    for (int r = 0; r < depots.recordCount(); ++r) {
        m_depots.append(
            {depots.valueAt(r, id.index()).toInt(), depots.valueAt(r, name.index()).toString().trimmed()});
        depot->addItem(m_depots.back().second);
    }
    if (m_setup.refresh != ReportSetup::Refresh::Button)
        connect(depot, qOverload<int>(&QComboBox::activated), this, &ReportScreen::depotChanged);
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

QString ReportScreen::dateText() const
{
    return D ? formatDate(D->date()) : QString();
}
QString ReportScreen::fromText() const
{
    return DU ? formatDate(DU->date()) : QString();
}
QString ReportScreen::toText() const
{
    return AU ? formatDate(AU->date()) : QString();
}

int ReportScreen::depotId() const
{
    return depot ? depotIdAt(depot->currentIndex()) : 0;
}

int ReportScreen::depotIdAt(int index) const
{
    return index >= 0 && index < m_depots.size() ? m_depots[index].first : 0;
}

QString ReportScreen::depotName() const
{
    return depot ? depot->currentText() : QString();
}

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
    for (DatasetGrid* grid : QList<DatasetGrid*>{m_grid} + m_extra)
        fitColumnsToContents(*grid);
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
    refreshGroups();
    focusedRowChanged();
    for (DatasetGrid* grid : QList<DatasetGrid*>{m_grid} + m_extra)
        fitColumnsToContents(*grid);
    refreshFooter();
    refreshChart();
    return done;
}

void ReportScreen::boxLeft()
{
    // Left by a click elsewhere ("Fermer", a row of the grid): the rows are read once the click is
    // delivered. Read at once, the reading's own event loop would take the button's release before
    // its press, and the click would be lost.
    if (QGuiApplication::mouseButtons() == Qt::NoButton) {
        reload();
        return;
    }
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            reload();
    });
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
    const data::Field* f =
        m_setup.groupBy.isEmpty() || !ds.isActive() ? nullptr : ds.findField(m_setup.groupBy);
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
    case ReportSetup::EnterMoves::Stay:
        break;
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

void ReportScreen::escapePressed()
{
    fermer->click();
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

QString ReportScreen::footerText(const QString& field) const
{
    return m_footer->text(field);
}

QWidget* ReportScreen::footerRow() const
{
    return m_footer;
}

void ReportScreen::refreshFooter()
{
    data::Dataset& ds = *m_setup.dataset;
    m_footer->refresh(ds);
    for (int i = 0; i < m_extra.size(); ++i)
        m_extraFooters[i]->refresh(*m_setup.grids[i].dataset);
    QString state;
    if (m_stopped)
        state = QStringLiteral("Calcul interrompu : rien n'est affiché");
    else if (ds.isActive() && ds.isEmpty())
        state = QStringLiteral("<Rien à afficher>");
    footer->setText(state);
}

void ReportScreen::refreshChart()
{
    if (m_chart && m_setup.chart)
        drawReportChart(*m_chart, *m_setup.dataset, *m_setup.chart);
}

QImage ReportScreen::chartImage() const
{
    return m_chart ? reportChartPicture(*m_chart) : QImage();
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
        titles.footer = m_footer->texts();
        titles.picture = chartImage();
        widgets::printGrid(*m_grid, titles, m_ctx, this);
    });
}

void runReportCommand(const ScreenContext& context, const ReportCommand& report, QWidget* parent)
{
    ScreenCommand command;
    command.datasets = report.lists;
    data::Dataset* main = nullptr;
    std::function<void()> closing;
    command.show = [&](const Period& period) {
        ReportSetup setup = report.describe(period);
        main = setup.dataset;
        closing = std::move(setup.closing);
        setup.closing = nullptr;
        std::unique_ptr<ReportScreen> screen =
            report.make ? report.make(std::move(setup), parent)
                        : std::make_unique<ReportScreen>(context, std::move(setup), parent);
        screen->setModalRunner(context.run);
        screen->setRightsLookup(context.rights);
        if (!screen->dataset().isActive())
            screen->reload();
        screen->FormShow();
        context.run ? context.run(*screen) : screen->exec();
    };
    command.cleanup = [&](TDM&) {
        if (main && main->isActive())
            main->close();
        if (closing)
            closing();
    };
    runScreenCommand(*context.dm, command);
}

void ReportScreen::exportExcel()
{
    if (m_setup.exportNeedsRow && (!m_setup.dataset->isActive() || m_setup.dataset->isEmpty()))
        return;
    guarded([&] {
        const QString path = m_ctx.askExcelFile
                                 ? m_ctx.askExcelFile(this)
                                 : QFileDialog::getSaveFileName(this, QString(), fileDialogFolder(),
                                                                QStringLiteral("Excel files (*.xlsx)"));
        if (path.isEmpty())
            return;
        excel::SystemDesktopOpener system;
        exportGrid(*activeGrid(),
                   path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? path : path + ".xlsx",
                   m_ctx.opener ? m_ctx.opener : &system, &m_ui);
    });
}

} // namespace vorta::widgets
