// The buttons row of a report screen: its check boxes, the report's own buttons, "Imprimer" (a menu
// of layouts, the report's own print or the grid print), "Vers Excel" and "Fermer"; and what the
// grid print and the workbook show.
#include "ui_common/report_screen.h"

#include "core/dataset/dataset.h"
#include "core/excel/desktop_opener.h"
#include "core/settings/dialog_folder.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/grid_export.h"
#include "ui_common/grid_print.h"
#include "ui_common/report_chart.h"

#include <QChartView>
#include <QCheckBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

namespace vorta::widgets {

// Makes a button and records it in m_buttons, where button() finds it by object name. Placing it
// in a layout is left to the caller.
QPushButton* ReportScreen::makeButton(const ReportButton& b)
{
    auto* button = new QPushButton(b.caption, this);
    button->setObjectName(b.name);
    // Push buttons in a dialog are auto-default, so Enter typed in a field could otherwise press
    // one.
    button->setAutoDefault(false);
    button->setVisible(b.visible);
    // The handler outlives this call, so it holds its own copy of the callback rather than a
    // reference to b.
    const auto run = b.run;
    connect(button, &QPushButton::clicked, this, [this, run] {
        if (run)
            guarded([&] { run(*this); });
    });
    m_buttons.append(button);
    return button;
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
        // clicked fires for the user's action and not for setChecked, so setting a box from code
        // neither applies it nor reloads.
        connect(box, &QCheckBox::clicked, this, [this, apply](bool checked) {
            if (apply)
                guarded([&] { apply(checked); });
            // Comes after apply so that the rows are read with the new setting, and runs even for
            // a box without a callback.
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
    IMPRIMER->setEnabled(m_setup.printable);
    buttons->addWidget(IMPRIMER);
    // Exactly one print action is connected: the menu if it has entries, else the report's own
    // print, else the grid print.
    if (!m_setup.printMenu.isEmpty()) {
        printMenu = new QMenu(IMPRIMER);
        for (const ReportAction& a : m_setup.printMenu) {
            const auto run = a.run;
            printMenu->addAction(a.caption, this, [this, run] { guarded([&] { run(*this); }); });
        }
        // With a print menu the export becomes its last entry, and no separate button is made
        // further down.
        if (m_setup.excel) {
            printMenu->addSeparator();
            printMenu->addAction(QStringLiteral("Vers Excel"), this, &ReportScreen::exportExcel);
        }
        connect(IMPRIMER, &QPushButton::clicked, this,
                [this] { printMenu->popup(IMPRIMER->mapToGlobal(QPoint(0, IMPRIMER->height()))); });
    } else if (m_setup.print) {
        connect(IMPRIMER, &QPushButton::clicked, this, [this] {
            // A click does nothing when the report needs a row and the dataset is closed or empty.
            if (m_setup.printNeedsRow && (!m_setup.dataset->isActive() || m_setup.dataset->isEmpty()))
                return;
            guarded([&] { m_setup.print(*this); });
        });
    } else {
        connect(IMPRIMER, &QPushButton::clicked, this, &ReportScreen::printGrid);
    }
    if (!printMenu && m_setup.excel) {
        EXCEL = new QPushButton(QStringLiteral("Vers Excel"), this);
        EXCEL->setObjectName(m_setup.excelName);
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

QCheckBox* ReportScreen::checkBox(const QString& name) const
{
    // The first box with this name wins, and an unknown name gives nullptr, which callers must
    // test for.
    for (QCheckBox* b : m_checks)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

QPushButton* ReportScreen::button(const QString& name) const
{
    // Searches the buttons made by makeButton; buildButtons does not add the print, Excel and
    // close buttons to this list.
    for (QPushButton* b : m_buttons)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

void ReportScreen::refreshChart()
{
    // Needs both a view to draw in and a chart description; a report lacking either is left alone.
    if (m_chart && m_setup.chart)
        drawReportChart(*m_chart, *m_setup.dataset, *m_setup.chart);
}

QImage ReportScreen::chartImage() const
{
    // A report without a chart gives a null image, which printGrid passes on as its picture.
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
        // The range line needs both DU and AU; failing that, a single date D gives the "Arrêté le"
        // line, and with neither no period text is set.
        if (m_setup.printPeriod && DU && AU)
            titles.periodLine = QStringLiteral("Du: ") + fromText() + QStringLiteral(" Au: ") + toText();
        else if (m_setup.printPeriod && D)
            titles.periodLine = QStringLiteral("Arrêté le : ") + dateText();
        titles.landscape = m_setup.landscape;
        titles.footer = m_footer->texts();
        titles.picture = chartImage();
        // Qualified because the member function of the same name hides the free one. It prints the
        // first grid and its footers even when another tab is open, unlike exportExcel, which
        // follows activeGrid().
        widgets::printGrid(*m_grid, titles, m_ctx, this);
    });
}

void ReportScreen::exportExcel()
{
    if (m_setup.exportNeedsRow && (!m_setup.dataset->isActive() || m_setup.dataset->isEmpty()))
        return;
    guarded([&] {
        // A callback in the context, when set, takes the place of the file dialog. An empty path
        // from either one ends the export quietly.
        QString path = m_ctx.askExcelFile
                           ? m_ctx.askExcelFile(this)
                           : QFileDialog::getSaveFileName(this, QString(), fileDialogFolder(),
                                                          QStringLiteral("Excel files (*.xlsx)"));
        if (path.isEmpty())
            return;
        // "ventes" becomes "ventes.xlsx", while "Ventes.XLSX" stays as typed because case is
        // ignored.
        if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
            path += QLatin1String(".xlsx");
        // Stands in when the context brings no opener. It lives on the stack, so the pointer below
        // is valid only until this lambda returns.
        excel::SystemDesktopOpener system;
        excel::DesktopOpener* opener = m_ctx.opener ? m_ctx.opener : &system;
        // On tabs, page 0 is the first grid and page 2 is m_extra[1]; without tabs the first grid
        // is exported.
        if (m_setup.exportOptions)
            exportGrid(*activeGrid(), path, m_setup.exportOptions(*this), opener, &m_ui);
        else
            exportGrid(*activeGrid(), path, opener, &m_ui);
    });
}

} // namespace vorta::widgets
