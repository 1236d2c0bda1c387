// How fast each base family of invoices prints: 500 saved invoices of 20 lines, "Selection vers PDF"
// through the A4 invoice (Model 02), the multi-page invoice (Model 02 franchise_taux_tva
// multipages), the half-page invoice (Facture 1/2 P) and the pre-printed stationery (Facture
// préimprimée), one PDF file each, against writing the very same texts straight to PDF files with a
// bare QPdfWriter, side by side in one run. VORTA_PRINT_BENCH_OUT=<folder> keeps the PDF files there,
// one folder per family. --tiny: 3 invoices.
#include "bench/tiny.h"
#include "core/report/document.h"
#include "core/report/report_project.h"
#include "core/testing/db_fixture.h"
#include "core/testing/scripted_interaction.h"
#include "sales/printing/print_menus.h"
#include "sales/printing/sales_printer.h"
#include "sales/printing/tests/sales_fixture.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

using namespace vorta;

namespace {

int g_invoices = 500;
constexpr int kLines = 20;

struct Family
{
    const char* name;
    QStringList path;
};

const Family kFamilies[] = {
    {"A4 invoice (Model 02)", {"Selection vers PDF", "Model 02", "Model 02"}},
    {"multi-page (franchise by rate)", {"Selection vers PDF", "Model 02", "Model 02 franchise_taux_tva multipages"}},
    {"half page (Facture 1/2 P)", {"Selection vers PDF", "Model 08", "Facture 1/2 P"}},
    {"pre-printed (Facture préimprimée)", {"Selection vers PDF", "Model 07", "Facture préimprimée"}},
};

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The texts of a laid-out invoice drawn at their places and in their fonts on a bare QPdfWriter.
void writeTextsDirectly(const report::Document& doc, const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(720);
    writer.setPageLayout(QPageLayout(doc.pageSize(), doc.orientation(), QMarginsF()));
    QPainter painter(&writer);
    const double dpmm = writer.logicalDpiX() / 25.4;
    for (int page = 0; page < doc.pageCount(); ++page) {
        if (page > 0)
            writer.newPage();
        for (const report::PageItem& item : doc.items(page)) {
            if (item.kind != report::PageItem::Text)
                continue;
            painter.setFont(item.font);
            painter.drawText(QRectF(item.rect.x() * dpmm, item.rect.y() * dpmm, item.rect.width() * dpmm,
                                    item.rect.height() * dpmm),
                             int(item.alignment), item.text);
        }
    }
}

void BM_Nothing(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(state.iterations());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (tiny::takeFlag(argc, argv))
        g_invoices = 3;
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RegisterBenchmark("invoice families (summary below)", BM_Nothing)->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();

    std::printf("Writing %d invoices of %d lines into a company database...\n", g_invoices, kLines);
    sales::test::SalesCompany company(QStringLiteral("bench_families"));
    const report::ReportProject project =
        report::ReportProject::load(QDir(test::runtimeDir()).filePath(QStringLiteral("reports")));
    QTemporaryDir temp;
    const QString archive = temp.filePath(QStringLiteral("archive"));
    QDir().mkpath(archive);
    const QStringList products{"Semoule extra 25 kg", "Huile de table 5 L", "Café moulu 250 g", "Sucre blanc 1 kg",
                               "Lait en poudre 500 g", "Farine de blé 10 kg"};
    for (int i = 1; i <= g_invoices; ++i) {
        sales::test::Invoice inv;
        inv.number = QStringLiteral("%1").arg(i, 5, 10, QChar('0'));
        inv.date = QDate(2026, 1, 1).addDays(i % 360);
        inv.stampDuty = Money::fromInt(150);
        for (int l = 0; l < kLines; ++l) {
            const int n = (i + l) % products.size();
            inv.lines << sales::test::Line{QStringLiteral("ART-%1").arg(n + 1, 3, 10, QChar('0')), products[n],
                                           double(1 + (i * l) % 40), Money::fromUnits(10000 * (95 + 37 * n) + 2500 * l),
                                           n % 3 == 0 ? Money::fromInt(9) : Money::fromInt(19)};
        }
        company.addInvoice(inv);
    }
    company.dm().TR_VORTA.commitRetaining();
    company.openInvoices();
    ScriptedInteraction ui;
    sales::SalesPrinter printer(company.dm(), project, archive, ui);
    const sales::PrintMenu menu = *sales::printMenu(1);
    QList<int> rows;
    for (int i = 0; i < g_invoices; ++i)
        rows << i;

    // A first few documents outside the measure: fonts, the database's cache and the project's
    // pictures are loaded once for all the families.
    printer.pdfSelection(sales::findEntry(menu, kFamilies[0].path)->command, rows.mid(0, 10),
                         temp.filePath(QStringLiteral("warm-up")));

    int status = 0;
    std::printf("\n%d invoices x %d lines per family, one PDF file each\n", g_invoices, kLines);
    for (const Family& f : kFamilies) {
        const sales::PrintMenuEntry* entry = sales::findEntry(menu, f.path);
        if (!entry) {
            std::fprintf(stderr, "no entry for %s\n", f.name);
            return 1;
        }
        QString keep = qEnvironmentVariable("VORTA_PRINT_BENCH_OUT");
        const QString family = QString::fromUtf8(f.name).section(' ', 0, 0);
        const QString out = keep.isEmpty() ? temp.filePath(family) : QDir(keep).filePath(family);
        auto t0 = std::chrono::steady_clock::now();
        const QStringList files = printer.pdfSelection(entry->command, rows, out);
        const double command = seconds(t0);
        if (files.size() != g_invoices) {
            std::fprintf(stderr, "%s: expected %d files, got %d\n", f.name, g_invoices, int(files.size()));
            status = 1;
            continue;
        }
        // The same documents laid out once more, then their texts written with a bare QPdfWriter.
        QList<report::Document> docs;
        for (int row = 0; row < g_invoices; ++row) {
            company.dm().ENTET_SORTIES().moveTo(row);
            docs << *printer.previewCurrent(entry->command);
        }
        QTemporaryDir direct;
        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < g_invoices; ++i)
            writeTextsDirectly(docs[i], direct.filePath(QStringLiteral("direct_%1.pdf").arg(i)));
        const double raw = seconds(t0);
        std::printf("  %-36s %8.1f documents/s   bare QPdfWriter %8.1f documents/s   ratio %.2f\n", f.name,
                    g_invoices / command, g_invoices / raw, command / raw);
    }
    benchmark::Shutdown();
    return status;
}
