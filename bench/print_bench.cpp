// How fast the invoice list prints: 500 saved invoices of 20 lines each, "Selection vers PDF" through
// "Model 01" (one PDF file each, read from a real company database), against writing the very same
// texts, fonts and positions straight to 500 PDF files with QPdfWriter, side by side in one run.
// VORTA_PRINT_BENCH_OUT=<folder> keeps the PDF files there (otherwise a temporary folder).
// --tiny: 3 invoices, one run of each measure.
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
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

using namespace vorta;

namespace {

// Lowered by --tiny before Setup is built; its constructor, allRows() and the loops in main all
// read it, so it must not change afterwards.
int g_invoices = 500;
constexpr int kLines = 20;

// Fills one company with invoices and builds the printer that every measure shares. Members are
// destroyed in reverse order, so the printer goes before the company, the project, the temporary
// folder and the interaction it was built from.
struct Setup
{
    sales::test::SalesCompany company{QStringLiteral("bench_print")};
    report::ReportProject project =
        report::ReportProject::load(QDir(test::runtimeDir()).filePath(QStringLiteral("reports")));
    QTemporaryDir temp;
    QString archive;
    QString out;
    ScriptedInteraction ui;
    // Held by pointer because it can only be built at the end of the constructor, once the archive
    // path is set and the invoices are open.
    std::unique_ptr<sales::SalesPrinter> printer;
    sales::PrintCommand model01;

    Setup()
    {
        // A company logo, so that the pictures are part of every page as they are for a real company.
        archive = temp.filePath(QStringLiteral("archive"));
        QDir().mkpath(archive + QStringLiteral("/CLIC01"));
        QImage logo(320, 200, QImage::Format_RGB32);
        logo.fill(QColor(0, 90, 140));
        QPainter p(&logo);
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("Noto Sans"), 48, QFont::Bold));
        p.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("NOUR"));
        p.end();
        logo.save(archive + QStringLiteral("/CLIC01/logo.jpg"));
        QImage white(16, 16, QImage::Format_RGB32);
        white.fill(Qt::white);
        white.save(archive + QStringLiteral("/blanc.jpg"));

        // The default folder lies inside temp and is deleted with the Setup when main returns;
        // only a folder named in the variable outlives the run.
        out = qEnvironmentVariable("VORTA_PRINT_BENCH_OUT");
        if (out.isEmpty())
            out = temp.filePath(QStringLiteral("pdf"));
        QDir().mkpath(out);

        const QStringList products{
            "Semoule extra 25 kg",  "Huile de table 5 L",        "Café moulu 250 g",      "Sucre blanc 1 kg",
            "Lait en poudre 500 g", "Concentré de tomate 800 g", "Pâtes spaghetti 500 g", "Lentilles 1 kg",
            "Thé vert 250 g",       "Farine de blé 10 kg"};
        for (int i = 1; i <= g_invoices; ++i) {
            sales::test::Invoice inv;
            inv.number = QStringLiteral("%1").arg(i, 5, 10, QChar('0'));
            // The remainder keeps every date within 2026, from 1 January to 26 December: invoice
            // 360 falls on 1 January, invoice 361 on the 2nd.
            inv.date = QDate(2026, 1, 1).addDays(i % 360);
            inv.stampDuty = Money::fromInt(i % 7 == 0 ? 0 : 150);
            for (int l = 0; l < kLines; ++l) {
                const int n = (i + l) % products.size();
                inv.lines << sales::test::Line{QStringLiteral("ART-%1").arg(n + 1, 3, 10, QChar('0')),
                                               products[n], double(1 + (i * l) % 40),
                                               Money::fromUnits(10000 * (95 + 37 * n) + 2500 * l),
                                               n % 3 == 0 ? Money::fromInt(9) : Money::fromInt(19)};
            }
            company.addInvoice(inv);
        }
        // Commits the invoices but keeps the transaction usable for the list opened next.
        company.dm().TR_VORTA.commitRetaining();
        company.openInvoices();
        printer = std::make_unique<sales::SalesPrinter>(company.dm(), project, archive, ui);
        const sales::PrintMenu menu = *sales::printMenu(1);
        model01 = sales::findEntry(menu, {"Selection vers PDF", "Model 01", "Model 01"})->command;
    }

    QList<int> allRows() const
    {
        QList<int> rows;
        for (int i = 0; i < g_invoices; ++i)
            rows << i;
        return rows;
    }
};

// The benchmark functions receive only their State, so they reach the company and printer through
// this pointer; main sets it before running them.
Setup* g = nullptr;

// The texts of a laid-out invoice, each drawn once with QPainter at its place and in its font on a
// QPdfWriter of the same resolution: what writing the PDF costs without the program around it.
void writeTextsDirectly(const report::Document& doc, const QString& path)
{
    QPdfWriter writer(path);
    // Resolution and page layout are set before the painter starts on the writer, so that they
    // hold from the first page.
    writer.setResolution(720);
    writer.setPageLayout(QPageLayout(doc.pageSize(), doc.orientation(), QMarginsF()));
    // Declared after the writer, so it is destroyed first: it ends the painting, then the writer
    // finishes the file, all within the caller's timing.
    QPainter painter(&writer);
    // Item rectangles are in millimetres: at 720 dots per inch this is about 28.35 dots per mm, so
    // a 10 mm width becomes about 283 dots.
    const double dpmm = writer.logicalDpiX() / 25.4;
    for (int page = 0; page < doc.pageCount(); ++page) {
        // The writer already starts on a first page; calling newPage() for page 0 too would leave
        // a blank one in front.
        if (page > 0)
            writer.newPage();
        for (const report::PageItem& item : doc.items(page)) {
            // Anything but text is left out, so the ratio printed by main also carries the cost of
            // what else the invoice draws.
            if (item.kind != report::PageItem::Text)
                continue;
            painter.setFont(item.font);
            const QRectF r(item.rect.x() * dpmm, item.rect.y() * dpmm, item.rect.width() * dpmm,
                           item.rect.height() * dpmm);
            painter.drawText(r, int(item.alignment), item.text);
        }
    }
}

void BM_OneInvoicePreview(benchmark::State& state)
{
    // previewCurrent lays out the invoice the list stands on, hence the move before the loop.
    auto& list = g->company.dm().ENTET_SORTIES();
    list.moveTo(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(g->printer->previewCurrent(g->model01));
}

void BM_OneInvoiceToPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    int i = 0;
    for (auto _ : state) {
        auto& list = g->company.dm().ENTET_SORTIES();
        // Takes the invoices in turn and wraps round: with 3 invoices the rows go 0, 1, 2, 0. Each
        // pass overwrites the same file.
        list.moveTo(i++ % g_invoices);
        g->printer->previewCurrent(g->model01)->writePdf(dir.filePath(QStringLiteral("one.pdf")));
    }
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QGuiApplication, which picks its platform when constructed. A platform set
    // by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (tiny::takeFlag(argc, argv))
        g_invoices = 3;
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("Writing %d invoices of %d lines into a company database...\n", g_invoices, kLines);
    Setup setup;
    g = &setup;

    benchmark::RegisterBenchmark("Model 01, one invoice laid out (database + layout)", BM_OneInvoicePreview)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Model 01, one invoice to a PDF file", BM_OneInvoiceToPdf)
        ->Unit(benchmark::kMillisecond);
    // A benchmark filter on the command line affects only these two; the three whole-list measures
    // below run regardless.
    benchmark::RunSpecifiedBenchmarks();

    // 1. The print command, as the user runs it.
    auto t0 = std::chrono::steady_clock::now();
    const QStringList files = setup.printer->pdfSelection(setup.model01, setup.allRows(), setup.out);
    const double command = seconds(t0);
    // A missing file would make the command look faster than it is, so the run stops instead of
    // printing a ratio.
    if (files.size() != g_invoices) {
        std::fprintf(stderr, "expected %d files, got %d\n", g_invoices, int(files.size()));
        return 1;
    }

    // 2. The same documents laid out only (no file), to split the time.
    QList<report::Document> docs;
    t0 = std::chrono::steady_clock::now();
    for (int row = 0; row < g_invoices; ++row) {
        setup.company.dm().ENTET_SORTIES().moveTo(row);
        // The documents are kept so that step 3 times the writing alone, without reading or
        // layout.
        docs << *setup.printer->previewCurrent(setup.model01);
    }
    const double layout = seconds(t0);

    // 3. Their texts written straight to PDF files with QPdfWriter.
    QTemporaryDir direct;
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < g_invoices; ++i)
        writeTextsDirectly(docs[i], direct.filePath(QStringLiteral("direct_%1.pdf").arg(i)));
    const double raw = seconds(t0);

    int pages = 0;
    for (const report::Document& d : docs)
        pages += d.pageCount();
    std::printf("\n%d invoices x %d lines, %d pages in all\n", g_invoices, kLines, pages);
    std::printf("  %-58s %8.2f s  %8.1f documents/s\n", "Selection vers PDF, Model 01 (read, lay out, write)",
                command, g_invoices / command);
    // Comes from a separate pass after the command, so it estimates that share and is not a part
    // of the time above.
    std::printf("  %-58s %8.2f s  %8.1f documents/s\n", "  of which reading and laying out (no file)", layout,
                g_invoices / layout);
    std::printf("  %-58s %8.2f s  %8.1f documents/s\n", "Same texts written with QPdfWriter directly", raw,
                g_invoices / raw);
    std::printf("  ratio command / direct: %.2f\n", command / raw);
    std::printf("  files in %s\n", qPrintable(QDir::toNativeSeparators(setup.out)));
    benchmark::Shutdown();
    return 0;
}
