#include "sales/ui/pivot/pivot_screen.h"

#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "core/money/money.h"
#include "core/report/dataset_source.h"
#include "core/report/report_runner.h"
#include "core/settings/dialog_folder.h"
#include "documents/printing/page_setup.h"
#include "sales/analysis/sales_analysis.h"
#include "ui_common/banded_header.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/grid_export.h"
#include "ui_common/show_print.h"

#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace vorta::sales::ui {

using analysis::PivotHeading;

namespace {

constexpr auto kSumFormat = "#,0.00";
constexpr int kCustomerColumns = 3; // DENOMINATION, ACTIVITE, ADRESSE
constexpr int kWidestColumn = 220;

QDateEdit* dateBox(const char* name, QWidget* parent)
{
    auto* box = new QDateEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    box->setCalendarPopup(true);
    return box;
}

bool isAmountColumn(const QString& field)
{
    return field.startsWith(QLatin1String("MNT"), Qt::CaseInsensitive);
}

} // namespace

PivotScreen::PivotScreen(const SalesScreenContext& context, PivotSetup setup, QWidget* parent)
    : Screen(*context.dm, *context.ui, Rights::all(), parent), m_ctx(context), m_setup(std::move(setup))
{
    setObjectName(m_setup.objectName);
    setWindowTitle(m_setup.title);
    analysis::ensurePivotQueries(m_dm);
    const bool articles = m_setup.kind == PivotSetup::Kind::Articles;

    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(m_setup.title, this);
    QFont big = m_title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    m_title->setFont(big);
    layout->addWidget(m_title);

    auto* period = new QHBoxLayout;
    DU = dateBox("DU", this);
    AU = dateBox("AU", this);
    period->addWidget(new QLabel(QStringLiteral("Du"), this));
    period->addWidget(DU);
    period->addWidget(new QLabel(QStringLiteral("Au"), this));
    period->addWidget(AU);
    if (!articles) {
        Actualiser = new QPushButton(QStringLiteral("Actualiser"), this);
        Actualiser->setObjectName(QStringLiteral("Actualiser"));
        period->addWidget(Actualiser);
        connect(Actualiser, &QPushButton::clicked, this, [this] { reload(); });
    }
    period->addStretch();
    auto* periodRow = new QWidget(this);
    periodRow->setLayout(period);
    // The article screens keep their period out of sight: their command asked it.
    periodRow->setVisible(!articles);
    layout->addWidget(periodRow);

    m_grid = new widgets::DatasetGrid(dataset(), m_ui, this);
    m_grid->setObjectName(articles ? QStringLiteral("ETPDBTW") : QStringLiteral("VENTES"));
    m_grid->setReadOnly(true);
    m_grid->verticalHeader()->hide();
    if (articles) {
        m_header = new widgets::BandedHeader(m_grid);
        m_grid->setHorizontalHeader(m_header);
    }
    layout->addWidget(m_grid, 1);

    if (articles) {
        m_footer = new QTableWidget(1, 0, this);
        m_footer->setObjectName(QStringLiteral("footer"));
        m_footer->horizontalHeader()->hide();
        m_footer->verticalHeader()->hide();
        m_footer->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_footer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_footer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_footer->setFixedHeight(m_footer->verticalHeader()->defaultSectionSize() +
                                 2 * m_footer->frameWidth());
        connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, m_footer,
                [this](int section, int, int size) { m_footer->setColumnWidth(section, size); });
        connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer->horizontalScrollBar(),
                &QScrollBar::setValue);
        layout->addWidget(m_footer);
    }
    // Whoever reads across the articles (or families) still sees whose row it is: the customer's
    // columns under their band on the article screens, the customer's name on the family screen.
    m_frozen = new widgets::FrozenColumns(m_grid, articles ? kCustomerColumns : 1);
    if (m_footer)
        m_frozenFooter = new widgets::FrozenColumns(m_footer, kCustomerColumns);

    auto* buttons = new QHBoxLayout;
    IMPRIMER = new QPushButton(QStringLiteral("Imprimer"), this);
    IMPRIMER->setObjectName(QStringLiteral("IMPRIMER"));
    buttons->addWidget(IMPRIMER);
    if (articles) {
        // These screens print nothing of their own: their workbook is the print.
        IMPRIMER->setEnabled(false);
        EXCEL = new QPushButton(QStringLiteral("Vers Excel"), this);
        EXCEL->setObjectName(QStringLiteral("EXCEL"));
        buttons->addWidget(EXCEL);
        connect(EXCEL, &QPushButton::clicked, this, &PivotScreen::ExcelClick);
    } else {
        connect(IMPRIMER, &QPushButton::clicked, this, &PivotScreen::ImprimerClick);
    }
    buttons->addStretch();
    fermer = new QPushButton(QStringLiteral("Fermer"), this);
    fermer->setObjectName(QStringLiteral("fermer"));
    buttons->addWidget(fermer);
    connect(fermer, &QPushButton::clicked, this, &QDialog::accept);
    layout->addLayout(buttons);
    resize(1100, 600);
}

data::Dataset& PivotScreen::dataset() const
{
    return m_dm.ds(m_setup.dataset);
}

void PivotScreen::setPeriod(QDate du, QDate au)
{
    DU->setDate(du);
    AU->setDate(au);
}

bool PivotScreen::reload()
{
    return guarded([&] {
        const QDate du = DU->date(), au = AU->date();
        data::Dataset& ds =
            m_setup.kind == PivotSetup::Kind::Families ? analysis::openFamilySales(m_dm, du, au) : dataset();
        if (m_setup.kind == PivotSetup::Kind::Articles)
            analysis::openForPeriod(ds, du, au);
        ds.fetchAll();
        QStringList fields;
        for (int i = 0; i < ds.fieldCount(); ++i)
            fields << ds.field(i).name();
        if (m_setup.kind == PivotSetup::Kind::Families) {
            m_families = analysis::periodFamilies(m_dm, du, au);
            m_headings = analysis::familyHeadings(fields, m_families);
        } else {
            const QStringList codes = analysis::periodArticleCodes(m_dm, du, au);
            m_headings = analysis::articleHeadings(fields, codes);
            if (const QString warning = analysis::tooManyArticlesWarning(int(codes.size()));
                !warning.isEmpty())
                m_ui.warn(warning);
        }
        applyHeadings();
        ds.first();
    });
}

void PivotScreen::applyHeadings()
{
    QList<widgets::GridColumn> columns;
    for (const PivotHeading& h : m_headings) {
        widgets::GridColumn c = widgets::GridColumn::plain(h.field, h.caption);
        c.editable = false;
        columns << c;
    }
    m_grid->setColumns(columns);
    for (int i = 0; i < m_headings.size(); ++i) {
        m_grid->setColumnHidden(i, !m_headings[i].visible);
        // Wide enough for the customers' names and addresses, yet never so wide that the customer's
        // columns, kept in view, leave no room for the articles.
        if (m_headings[i].visible) {
            m_grid->resizeColumnToContents(i);
            m_grid->setColumnWidth(i, std::min(m_grid->columnWidth(i), kWidestColumn));
        }
    }
    if (m_header) {
        const int last = int(m_headings.size()) - 1;
        m_header->setBands({{QStringLiteral("CLIENTS"), 0, kCustomerColumns - 1},
                            {QStringLiteral("PRODUITS"), kCustomerColumns, last}});
    }
    m_frozen->follow();
    refreshFooter();
}

void PivotScreen::refreshFooter()
{
    if (!m_footer)
        return;
    data::Dataset& ds = dataset();
    m_footer->clear();
    m_footer->setColumnCount(int(m_headings.size()));
    for (int i = 0; i < m_headings.size(); ++i) {
        m_footer->setColumnHidden(i, !m_headings[i].visible);
        m_footer->setColumnWidth(i, m_grid->columnWidth(i));
        if (!isAmountColumn(m_headings[i].field))
            continue;
        const data::Field* f = ds.findField(m_headings[i].field);
        if (!f)
            continue;
        Money sum;
        for (int r = 0; r < ds.recordCount(); ++r)
            sum += moneyFromVariant(ds.valueAt(r, f->index()));
        auto* item = new QTableWidgetItem(formatNumber(sum, QLatin1String(kSumFormat)));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_footer->setItem(0, i, item);
    }
    m_frozenFooter->follow();
}

QString PivotScreen::shownCaption(const QString& field) const
{
    for (int i = 0; i < m_headings.size(); ++i)
        if (m_headings[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return m_grid->isColumnHidden(i) ? QString()
                                             : m_grid->model()->headerData(i, Qt::Horizontal).toString();
    return {};
}

QString PivotScreen::footerText(const QString& field) const
{
    if (!m_footer)
        return {};
    for (int i = 0; i < m_headings.size(); ++i)
        if (m_headings[i].field.compare(field, Qt::CaseInsensitive) == 0 && m_footer->item(0, i))
            return m_footer->item(0, i)->text();
    return {};
}

void PivotScreen::escapePressed()
{
    fermer->click();
}

bool PivotScreen::enterPressed(QWidget* focus)
{
    if (m_setup.kind == PivotSetup::Kind::Families && (focus == DU || focus == AU)) {
        reload();
        return true;
    }
    return Screen::enterPressed(focus);
}

QString PivotScreen::askWorkbookPath()
{
    QString path = m_ctx.askExcelFile ? m_ctx.askExcelFile(this)
                                      : QFileDialog::getSaveFileName(this, QString(), fileDialogFolder(),
                                                                     QStringLiteral("Excel files (*.xlsx)"));
    if (!path.isEmpty() && !path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        path += QLatin1String(".xlsx");
    return path;
}

void PivotScreen::exportPlain()
{
    const QString path = askWorkbookPath();
    if (path.isEmpty())
        return;
    excel::SystemDesktopOpener system;
    widgets::exportGrid(*m_grid, path, m_ctx.opener ? m_ctx.opener : &system, &m_ui);
}

void PivotScreen::ImprimerClick()
{
    guarded([&] {
        if (m_ui.confirm(QStringLiteral("Vers rave repport")))
            printLayouts();
        else
            exportPlain();
    });
}

void PivotScreen::printLayouts()
{
    data::Dataset& ds = dataset();
    if (!m_ctx.reports || !ds.isActive() || ds.isEmpty())
        return;
    const QStringList families = analysis::periodFamilies(m_dm, DU->date(), AU->date());
    const QString duau = QStringLiteral("Periode du : ") + DU->text() + QStringLiteral(" Au : ") + AU->text();
    auto run = [&](const QString& layout, const QList<std::pair<QString, QString>>& parameters) {
        report::ReportRunner runner(*m_ctx.reports);
        documents::prepareRun(runner, m_dm, m_ctx.archiveFolder);
        for (const auto& [name, value] : parameters)
            runner.setParameter(name, value);
        std::vector<std::unique_ptr<report::DatasetSource>> sources;
        data::Dataset& company = m_dm.DOSSIERS();
        if (!company.isActive())
            company.open();
        sources.push_back(std::make_unique<report::DatasetSource>(company));
        runner.bindSource(QStringLiteral("DOSSIERS"), sources.back().get());
        sources.push_back(std::make_unique<report::DatasetSource>(ds));
        runner.bindSource(m_setup.dataset, sources.back().get());
        widgets::showPrint(m_ctx, runner.preview(layout), this);
    };
    run(QStringLiteral("ETAT_VENTES_P01"), {{QStringLiteral("duau"), duau}});
    // Every family heading is set, the unused ones empty, so no name of an earlier print remains.
    QList<std::pair<QString, QString>> parameters{{QStringLiteral("duau"), duau}};
    for (int i = 1; i <= analysis::kFamilyColumns; ++i)
        parameters.append(
            {QStringLiteral("lib") + QString::number(i), i <= families.size() ? families[i - 1] : QString()});
    run(QStringLiteral("ETAT_VENTES_P02"), parameters);
    ds.first();
}

void PivotScreen::ExcelClick()
{
    guarded([&] {
        const QString path = askWorkbookPath();
        if (path.isEmpty())
            return;
        widgets::GridRowSource source(*m_grid);
        const excel::ExportOptions options =
            analysis::articlePivotExportOptions(analysis::companyRow(m_dm), DU->text(), AU->text());
        excel::SystemDesktopOpener system;
        excel::exportToWorkbook(source, path, options, nullptr, m_ctx.opener ? m_ctx.opener : &system);
        m_ui.status(widgets::exportWrittenText(path));
    });
}

} // namespace vorta::sales::ui
