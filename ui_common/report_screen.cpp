// A report screen's life: its rows of boxes, grids and buttons laid out, its rows reopened when a
// box asks, Enter and Escape, and a report command's run.
#include "ui_common/report_screen.h"

#include "core/dataset/dataset.h"
#include "core/dm/tdm.h"
#include "ui_common/dataset_grid.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace vorta::widgets {

ReportScreen::ReportScreen(const ScreenContext& context, ReportSetup setup, QWidget* parent)
    : Screen(context, Rights::all(), parent), m_ctx(context), m_setup(std::move(setup))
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
    // A report without a heading (the VAT recaps) shows its grid at the top.
    heading->setVisible(!m_setup.title.isEmpty());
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
    fitColumns();
    refreshFooter();
    refreshChart();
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
    fitColumns();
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
        widgets::showThrough(context, *screen);
    };
    command.cleanup = [&](TDM&) {
        if (main && main->isActive())
            main->close();
        if (closing)
            closing();
    };
    runScreenCommand(*context.dm, command);
}

} // namespace vorta::widgets
