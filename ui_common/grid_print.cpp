/*
 * Builds the printable document of a grid and shows it. The visible columns are collected in
 * display order, each with an optional total, then joined with the company's header lines and the
 * page titles before the report code lays them out. The dataset is loaded in full first, because
 * the totals are computed here from the rows in memory.
 */
#include "ui_common/grid_print.h"

#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "core/report/grid_document.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/screen_context.h"
#include "ui_common/show_print.h"

#include <QHeaderView>
#include <map>

namespace vorta::widgets {

namespace {

// Opens the company dataset if needed and leaves it open. With no record, the header lines are
// built from an empty identity.
QStringList companyLines(TDM& dm)
{
    data::Dataset& company = dm.DOSSIERS();
    if (!company.isActive())
        company.open();
    report::CompanyIdentity id;
    if (!company.isEmpty()) {
        auto text = [&](const char* name) {
            const data::Field* f = company.findField(QLatin1String(name));
            // A field the dataset does not have gives an empty text instead of stopping the print.
            return f ? f->asString() : QString();
        };
        id.name = text("DENOMINATION");
        id.address = text("ADRESSE");
        id.activity = text("ACTIVITE");
        id.taxId = text("I_F");
        id.articleNumber = text("A_I");
        id.registerNumber = text("R_C");
        if (const data::Field* f = company.findField(QStringLiteral("DATE_RC")))
            id.registerDate = f->value().toDate();
    }
    return report::companyHeaderLines(id);
}

// Adds up the loaded rows only, so the caller must fetch them all beforehand. An unknown field or
// a closed dataset gives an empty text, whereas an open dataset without rows gives a formatted
// zero.
QString columnSum(data::Dataset& ds, const QString& field)
{
    const data::Field* f = ds.findField(field);
    if (!f || !ds.isActive())
        return {};
    Money sum;
    for (int r = 0; r < ds.recordCount(); ++r)
        sum += moneyFromVariant(ds.valueAt(r, f->index()));
    return formatNumber(sum, f->displayFormat().isEmpty() ? QStringLiteral("#,0.00") : f->displayFormat());
}

} // namespace

report::Document gridPrintDocument(const DatasetGrid& grid, const GridPrintTitles& titles, TDM& dm)
{
    ColumnsModel* model = grid.columnsModel();
    data::Dataset& ds = grid.dataset();
    if (ds.isActive())
        ds.fetchAll();
    QList<report::GridPrintColumn> columns;
    if (model) {
        const QHeaderView* header = grid.horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (logical < 0 || logical >= model->columnCount() || grid.isColumnHidden(logical))
                continue;
            report::GridPrintColumn c;
            c.modelColumn = logical;
            const QString field = model->column(logical).field;
            // The keys are compared one by one because a direct lookup would be case-sensitive; if
            // two differ only in case, the last one wins.
            for (auto it = titles.footer.begin(); it != titles.footer.end(); ++it)
                if (it.key().compare(field, Qt::CaseInsensitive) == 0)
                    c.total = it.value();
            // A footer text given by the caller takes precedence; the sum is computed only when
            // that text is missing or empty.
            if (c.total.isEmpty() && titles.sums.contains(field, Qt::CaseInsensitive))
                c.total = columnSum(ds, field);
            columns.append(c);
        }
    }
    report::GridPrintPage page;
    page.companyLines = companyLines(dm);
    page.title = titles.title;
    page.periodLine = titles.periodLine;
    page.orientation = titles.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    page.picture = titles.picture;
    if (!model) {
        // gridDocument needs a model in every case, so one without columns stands in; the column
        // list is empty here too.
        ColumnsModel empty(ds, {});
        return report::gridDocument(empty, columns, page);
    }
    return report::gridDocument(*model, columns, page);
}

void printGrid(const DatasetGrid& grid, const GridPrintTitles& titles, const ScreenContext& context,
               QWidget* parent)
{
    // The company lines are read through dm, so without it nothing is printed.
    if (!context.dm)
        return;
    showPrint(context, gridPrintDocument(grid, titles, *context.dm), parent);
}

} // namespace vorta::widgets
