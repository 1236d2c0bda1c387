/*
 * Builds the cross-tab screen in its two kinds from one PivotSetup, mostly by describing it to the
 * base ReportScreen, which makes the boxes, grid and buttons. When the dataset is reopened the
 * base calls back into nameColumns(), which matches the dataset's fields with the families or
 * articles of the period and gives the grid its captions, hidden columns and sums. The headings
 * kept from that pass also serve shownCaption(). On the family kind the print button leads either
 * to two report layouts or to the Excel export.
 */
#include "sales/ui/pivot/pivot_screen.h"

#include "core/dm/tdm.h"
#include "core/excel/workbook_export.h"
#include "core/report/dataset_source.h"
#include "core/report/report_runner.h"
#include "documents/printing/page_setup.h"
#include "sales/analysis/sales_analysis.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/show_print.h"

#include <QDateEdit>
#include <QPushButton>

#include <memory>
#include <vector>

namespace vorta::sales::ui {

using analysis::PivotHeading;

namespace {

constexpr int kCustomerColumns = 3; // DENOMINATION, ACTIVITE, ADRESSE

bool isAmountColumn(const QString& field)
{
    return field.startsWith(QLatin1String("MNT"), Qt::CaseInsensitive);
}

} // namespace

// Runs while the base class is being constructed, before m_pivot exists, which is why it is static
// and takes the setup as an argument. The constructor moves that setup into m_pivot only
// afterwards, as bases are initialised before members.
widgets::ReportSetup PivotScreen::describe(const SalesScreenContext& context, const PivotSetup& pivot)
{
    // The queries must exist before the dataset is looked up by name below.
    analysis::ensurePivotQueries(*context.dm);
    const bool articles = pivot.kind == PivotSetup::Kind::Articles;
    widgets::ReportSetup s;
    s.objectName = pivot.objectName;
    s.title = pivot.title;
    s.dataset = &context.dm->ds(pivot.dataset);
    s.gridName = articles ? QStringLiteral("ETPDBTW") : QStringLiteral("VENTES");
    s.rowHeader = false;
    s.dates = widgets::ReportSetup::Dates::Period;
    s.fromParam = QStringLiteral("DU");
    s.toParam = QStringLiteral("AU");
    // The article screens keep their period out of sight: their command asked it.
    s.datesHidden = articles;
    s.refresh = widgets::ReportSetup::Refresh::OnEnter;
    s.enterMoves = widgets::ReportSetup::EnterMoves::Stay;
    // Whoever reads across the articles (or families) still sees whose row it is: the customer's
    // columns under their band on the article screens, the customer's name on the family screen.
    s.frozenColumns = articles ? kCustomerColumns : 1;
    // Wide enough for the customers' names and addresses, yet never so wide that the customer's
    // columns, kept in view, leave no room for the articles.
    s.widestColumn = 220;
    // The cast holds because this setup is only handed to the base of a PivotScreen, by its own
    // constructor.
    s.reopened = [](widgets::ReportScreen& screen) { static_cast<PivotScreen&>(screen).nameColumns(); };
    if (articles) {
        // With three customer columns, CLIENTS spans columns 0 to 2 and PRODUITS starts at 3; its
        // end of -1 means up to the last column, however many there are.
        s.bands = {{QStringLiteral("CLIENTS"), 0, kCustomerColumns - 1},
                   {QStringLiteral("PRODUITS"), kCustomerColumns, -1}};
        // These screens print nothing of their own: their workbook is the print.
        s.printable = false;
        s.excelName = QStringLiteral("EXCEL");
        s.exportOptions = [](widgets::ReportScreen& screen) {
            TDM& dm = *screen.context().dm;
            return analysis::articlePivotExportOptions(analysis::companyRow(dm), screen.DU->text(),
                                                       screen.AU->text());
        };
    } else {
        s.buttons = {{QStringLiteral("Actualiser"), QStringLiteral("Actualiser"),
                      [](widgets::ReportScreen& screen) { screen.reload(); }, true}};
        s.excel = false;
        s.printNeedsRow = false;
        s.print = [](widgets::ReportScreen& screen) { static_cast<PivotScreen&>(screen).ImprimerClick(); };
    }
    return s;
}

PivotScreen::PivotScreen(const SalesScreenContext& context, PivotSetup setup, QWidget* parent)
    : ReportScreen(context, describe(context, setup), parent), m_pivot(std::move(setup))
{
    Actualiser = button(QStringLiteral("Actualiser"));
    resize(1100, 600);
}

void PivotScreen::setPeriod(QDate du, QDate au)
{
    DU->setDate(du);
    AU->setDate(au);
}

void PivotScreen::nameColumns()
{
    data::Dataset& ds = dataset();
    // A closed dataset has no answer to name, so the previous headings are kept.
    if (!ds.isActive())
        return;
    const QDate du = DU->date(), au = AU->date();
    QStringList fields;
    for (int i = 0; i < ds.fieldCount(); ++i)
        fields << ds.field(i).name();
    const bool articles = m_pivot.kind == PivotSetup::Kind::Articles;
    if (!articles) {
        m_headings = analysis::familyHeadings(fields, analysis::periodFamilies(m_dm, du, au));
    } else {
        const QStringList codes = analysis::periodArticleCodes(m_dm, du, au);
        m_headings = analysis::articleHeadings(fields, codes);
        if (const QString warning = analysis::tooManyArticlesWarning(int(codes.size())); !warning.isEmpty())
            m_ui.warn(warning);
    }
    QList<widgets::ReportColumn> columns;
    // One grid column is made per heading, in the same order: shownCaption() relies on a heading's
    // index being its column number. Headings without a name are folded rather than dropped, which
    // keeps that match. Only MNT columns of the article kind are summed.
    for (const PivotHeading& h : m_headings) {
        widgets::ReportColumn c;
        c.field = h.field;
        c.caption = h.caption;
        c.folded = !h.visible;
        c.sum = articles && isAmountColumn(h.field);
        c.sumFormat = QStringLiteral("#,0.00");
        columns << c;
    }
    setColumns(columns);
    ds.first();
}

QString PivotScreen::shownCaption(const QString& field) const
{
    for (int i = 0; i < m_headings.size(); ++i)
        if (m_headings[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return grid()->isColumnHidden(i) ? QString()
                                             : grid()->model()->headerData(i, Qt::Horizontal).toString();
    return {};
}

void PivotScreen::ImprimerClick()
{
    guarded([&] {
        if (m_ui.confirm(QStringLiteral("Vers rave repport")))
            printLayouts();
        else
            exportExcel();
    });
}

void PivotScreen::printLayouts()
{
    data::Dataset& ds = dataset();
    const widgets::ScreenContext& ctx = context();
    // Without a report engine, an open dataset or a row there is nothing to print, and the method
    // returns silently.
    if (!ctx.reports || !ds.isActive() || ds.isEmpty())
        return;
    const QStringList families = analysis::periodFamilies(m_dm, DU->date(), AU->date());
    const QString duau = QStringLiteral("Periode du : ") + DU->text() + QStringLiteral(" Au : ") + AU->text();
    // Each layout gets its own runner and sources. The runner is given bare pointers, so the
    // vector must keep the sources alive until showPrint() returns.
    auto run = [&](const QString& layout, const QList<std::pair<QString, QString>>& parameters) {
        report::ReportRunner runner(*ctx.reports);
        documents::prepareRun(runner, m_dm, ctx.archiveFolder);
        for (const auto& [name, value] : parameters)
            runner.setParameter(name, value);
        std::vector<std::unique_ptr<report::DatasetSource>> sources;
        data::Dataset& company = m_dm.DOSSIERS();
        if (!company.isActive())
            company.open();
        sources.push_back(std::make_unique<report::DatasetSource>(company));
        runner.bindSource(QStringLiteral("DOSSIERS"), sources.back().get());
        sources.push_back(std::make_unique<report::DatasetSource>(ds));
        runner.bindSource(m_pivot.dataset, sources.back().get());
        widgets::showPrint(ctx, runner.preview(layout), this);
    };
    run(QStringLiteral("ETAT_VENTES_P01"), {{QStringLiteral("duau"), duau}});
    // Every family heading is set, the unused ones empty, so no name of an earlier print remains.
    QList<std::pair<QString, QString>> parameters{{QStringLiteral("duau"), duau}};
    // With 2 families, lib1 and lib2 carry names and lib3 up to the last are empty strings;
    // families beyond kFamilyColumns are not passed.
    for (int i = 1; i <= analysis::kFamilyColumns; ++i)
        parameters.append(
            {QStringLiteral("lib") + QString::number(i), i <= families.size() ? families[i - 1] : QString()});
    run(QStringLiteral("ETAT_VENTES_P02"), parameters);
    // The layouts read the same dataset as the grid, so the cursor is put back on the first row.
    ds.first();
}

void PivotScreen::ExcelClick()
{
    exportExcel();
}

} // namespace vorta::sales::ui
