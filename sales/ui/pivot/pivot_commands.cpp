/*
 * Gives the command table five handlers: three show a cross-tab screen and two write an Excel
 * workbook. A handler asks SalesCommandDeps for a fresh context when it runs and does nothing
 * without a data module or a user interface. The screen commands build a PivotSetup, set the
 * period, load the data and show the PivotScreen; once the screen is gone they close the datasets
 * by name, also when an exception passes through. The workbook commands settle the period first,
 * then the file, and hand both to the sales analysis export.
 */
#include "sales/ui/pivot/pivot_commands.h"

#include "core/dm/tdm.h"
#include "core/excel/desktop_opener.h"
#include "sales/analysis/pivot_reports.h"
#include "sales/ui/pivot/pivot_screen.h"
#include "ui_common/grid_export.h"
#include "ui_common/wait_box.h"

#include <QFileDialog>

namespace vorta::sales::ui {

namespace {

using analysis::SalesWorkbook;

QString dateText(QDate d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// The period dialog preset to the fiscal year; without one, the fiscal year.
Period askPeriod(const SalesScreenContext& ctx, QWidget* parent)
{
    const Period year = fiscalYearPeriod(*ctx.dm);
    if (!ctx.periodDialog)
        return year;
    const PeriodChoice chosen = ctx.periodDialog({year.du, year.au, year.au, {}}, false, false, parent);
    return {chosen.du, chosen.au};
}

// Names the data module does not know are skipped, so this can run on the error path however far
// the command got.
void closeAll(TDM& dm, const QStringList& names)
{
    for (const QString& n : names)
        if (dm.hasDataset(n))
            dm.ds(n).close();
}

void showPivot(const SalesScreenContext& ctx, PivotScreen& screen)
{
    screen.FormShow();
    widgets::showThrough(ctx, screen);
}

void runArticlePivot(const SalesCommandDeps& deps, analysis::ArticlePivot pivot)
{
    const SalesScreenContext ctx = deps.context();
    if (!ctx.dm || !ctx.ui)
        return;
    TDM& dm = *ctx.dm;
    analysis::ensurePivotQueries(dm);
    const Period period = askPeriod(ctx, deps.parent);
    PivotSetup setup;
    setup.kind = PivotSetup::Kind::Articles;
    const bool values = pivot == analysis::ArticlePivot::Values;
    setup.objectName = values ? QStringLiteral("Tsorties_clients_produits_val")
                              : QStringLiteral("Tsorties_clients_produits");
    setup.title = values ? QStringLiteral("Sorties clients produits valeurs")
                         : QStringLiteral("Sorties clients produits");
    setup.dataset = analysis::articlePivotDataset(pivot);
    // The datasets belong to the data module and outlive the screen, so the command lists here
    // what it must close afterwards.
    const QStringList opened{setup.dataset, QStringLiteral("articles_sorties_periode")};
    try {
        PivotScreen screen(ctx, setup, deps.parent);
        // The dates go in before the load, which takes its DU and AU from the boxes of the screen.
        screen.setPeriod(period.du, period.au);
        {
            // The inner block ends the wait box once the data is loaded, so it does not stay up
            // over the screen shown next.
            widgets::WaitBox wait(deps.parent, QStringLiteral("Veuillez patientez SVP!"));
            screen.reload();
        }
        showPivot(ctx, screen);
    } catch (...) {
        // By now the unwinding has destroyed the screen, so no grid is still attached to the
        // datasets being closed; the normal path gets the same order from the end of the try
        // block.
        closeAll(dm, opened);
        throw;
    }
    closeAll(dm, opened);
}

void runFamilyPivot(const SalesCommandDeps& deps)
{
    const SalesScreenContext ctx = deps.context();
    if (!ctx.dm || !ctx.ui)
        return;
    TDM& dm = *ctx.dm;
    analysis::ensurePivotQueries(dm);
    // No question is asked here: the family screen shows its period boxes, so the user can change
    // the fiscal year's dates there and refresh.
    const Period year = fiscalYearPeriod(dm);
    PivotSetup setup;
    setup.kind = PivotSetup::Kind::Families;
    setup.objectName = QStringLiteral("TETAT_VENTES");
    setup.title = QStringLiteral("Etat des ventes par clients / familles de produits");
    setup.dataset = QStringLiteral("ETAT_VENTES");
    const QStringList opened{setup.dataset, QStringLiteral("FAM_PROD_PERIODE")};
    try {
        PivotScreen screen(ctx, setup, deps.parent);
        screen.setPeriod(year.du, year.au);
        screen.reload();
        showPivot(ctx, screen);
    } catch (...) {
        closeAll(dm, opened);
        throw;
    }
    closeAll(dm, opened);
}

// The save dialog goes through the modal runner like every screen, so that whoever runs the
// commands may answer it.
QString askWorkbook(const SalesScreenContext& ctx, QWidget* parent)
{
    // A file chooser supplied by the context replaces the dialog altogether; otherwise the dialog
    // goes through ctx.run if there is one.
    if (ctx.askExcelFile)
        return ctx.askExcelFile(parent);
    QFileDialog dialog(parent, QString(), QString(), QStringLiteral("Excel files (*.xlsx)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    const int answer = ctx.run ? ctx.run(dialog) : dialog.exec();
    return answer == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().constFirst()
               : QString();
}

// The workbook goes where the user says (nothing is written without an answer) and is opened there.
void runWorkbook(const SalesCommandDeps& deps, SalesWorkbook which)
{
    const SalesScreenContext ctx = deps.context();
    if (!ctx.dm || !ctx.ui)
        return;
    const Period period = askPeriod(ctx, deps.parent);
    QString path = askWorkbook(ctx, deps.parent);
    if (path.isEmpty())
        return;
    // A supplied chooser may answer without the suffix: "ventes" becomes "ventes.xlsx", while
    // "VENTES.XLSX" stays as it is.
    if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        path += QLatin1String(".xlsx");
    excel::SystemDesktopOpener system;
    analysis::exportSalesWorkbook(*ctx.dm, which, period.du, period.au, dateText(period.du),
                                  dateText(period.au), path, ctx.opener ? ctx.opener : &system);
    ctx.ui->status(widgets::exportWrittenText(path));
}

void add(CommandTable& table, const char* name, const char* label, std::function<void()> handler)
{
    table.add(Command{
        QLatin1String(name), QString::fromUtf8(label), CommandCheck::None, 0, {}, std::move(handler)});
}

} // namespace

// Each handler holds its own copy of deps, so it can run long after this call has returned.
void registerPivotCommands(CommandTable& table, const SalesCommandDeps& deps)
{
    add(table, "Sortiesclientsproduits1Click", "Sorties clients produits",
        [deps] { runArticlePivot(deps, analysis::ArticlePivot::Quantities); });
    add(table, "Sortiesclientsproduitsvaleurs1Click", "Sorties clients produits valeurs",
        [deps] { runArticlePivot(deps, analysis::ArticlePivot::Values); });
    add(table, "Etatdesventesparclientsfamillesdeproduits1Click",
        "Etat des ventes par clients / familles de produits", [deps] { runFamilyPivot(deps); });
    add(table, "Etat1Click", "Etat des ventes en exonération",
        [deps] { runWorkbook(deps, SalesWorkbook::Exempt); });
    add(table, "Etatdesventesparproduitcumul1Click", "Etat des ventes par produit cumulé",
        [deps] { runWorkbook(deps, SalesWorkbook::Cumulated); });
}

} // namespace vorta::sales::ui
