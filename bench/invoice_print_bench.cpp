// How fast each base family of invoices prints: 500 saved invoices of 20 lines, "Selection vers PDF"
// through the A4 invoice (Model 02), the multi-page invoice (Model 02 franchise_taux_tva
// multipages), the half-page invoice (Facture 1/2 P) and the pre-printed stationery (Facture
// préimprimée), one PDF file each, against drawing the very same texts, frames and pictures
// straight on a bare QPdfWriter, in turns within one run. The command's CPU time is split into
// reading and laying out, and writing. VORTA_PRINT_BENCH_OUT=<folder> keeps the PDF files there,
// one folder per family and one per family's bare files; VORTA_PRINT_BENCH_INVOICES=<n> prints n
// invoices (a profile needs fewer). --tiny: 3 invoices.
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
#include <ctime>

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
    {"multi-page (franchise by rate)",
     {"Selection vers PDF", "Model 02", "Model 02 franchise_taux_tva multipages"}},
    {"half page (Facture 1/2 P)", {"Selection vers PDF", "Model 08", "Facture 1/2 P"}},
    {"pre-printed (Facture préimprimée)", {"Selection vers PDF", "Model 07", "Facture préimprimée"}},
};

// Wall time and the main thread's own CPU time: on a machine shared with other work the CPU
// time says more about the program than the wall time does.
struct RunClock
{
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    double cpu = threadCpu();

    static double threadCpu()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    }
    double wallSeconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    }
    double cpuSeconds() const { return threadCpu() - cpu; }
};

struct Times
{
    double wall = 0;
    double cpu = 0;
    void add(const RunClock& since)
    {
        wall += since.wallSeconds();
        cpu += since.cpuSeconds();
    }
};

// A laid-out invoice drawn item by item with plain QPainter calls on a bare QPdfWriter: its texts
// at their places and in their fonts, its frames and lines with the same pens, its pictures. What
// writing the same PDF costs without the program around it.
[[gnu::noinline]] void writeBare(const report::Document& doc, const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(720);
    writer.setPageLayout(QPageLayout(doc.pageSize(), doc.orientation(), QMarginsF()));
    QPainter painter(&writer);
    const double dpmm = writer.logicalDpiX() / 25.4;
    auto dots = [dpmm](const QRectF& r) {
        return QRectF(r.x() * dpmm, r.y() * dpmm, r.width() * dpmm, r.height() * dpmm);
    };
    for (int page = 0; page < doc.pageCount(); ++page) {
        if (page > 0)
            writer.newPage();
        for (const report::PageItem& item : doc.items(page)) {
            switch (item.kind) {
            case report::PageItem::Text:
                painter.setFont(item.font);
                painter.setPen(item.color);
                painter.drawText(dots(item.rect),
                                 int(item.alignment) | (item.wordWrap ? Qt::TextWordWrap : 0), item.text);
                break;
            case report::PageItem::Picture:
                if (!item.image.isNull()) {
                    QSizeF size = item.image.size();
                    size.scale(item.rect.size(),
                               item.keepAspect ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio);
                    QRectF target(QPointF(), size);
                    target.moveCenter(item.rect.center());
                    painter.drawImage(dots(target), item.image);
                }
                break;
            case report::PageItem::Line:
                painter.setPen(QPen(item.color, item.penWidth * dpmm, Qt::SolidLine, Qt::FlatCap));
                painter.drawLine(QLineF(item.line.p1() * dpmm, item.line.p2() * dpmm));
                break;
            case report::PageItem::Rect:
                painter.setPen(item.penWidth > 0 ? QPen(item.color, item.penWidth * dpmm, Qt::SolidLine,
                                                        Qt::SquareCap, Qt::MiterJoin)
                                                 : QPen(Qt::NoPen));
                painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
                painter.drawRect(dots(item.rect));
                painter.setBrush(Qt::NoBrush);
                break;
            }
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
    else if (const int n = qEnvironmentVariableIntValue("VORTA_PRINT_BENCH_INVOICES"); n > 0)
        g_invoices = n;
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
    const QStringList products{"Semoule extra 25 kg", "Huile de table 5 L",   "Café moulu 250 g",
                               "Sucre blanc 1 kg",    "Lait en poudre 500 g", "Farine de blé 10 kg"};
    for (int i = 1; i <= g_invoices; ++i) {
        sales::test::Invoice inv;
        inv.number = QStringLiteral("%1").arg(i, 5, 10, QChar('0'));
        inv.date = QDate(2026, 1, 1).addDays(i % 360);
        inv.stampDuty = Money::fromInt(150);
        for (int l = 0; l < kLines; ++l) {
            const int n = (i + l) % products.size();
            inv.lines << sales::test::Line{QStringLiteral("ART-%1").arg(n + 1, 3, 10, QChar('0')),
                                           products[n], double(1 + (i * l) % 40),
                                           Money::fromUnits(10000 * (95 + 37 * n) + 2500 * l),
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

    // The machine is usually shared: the command and the bare writer take turns, a block of
    // documents each, so that both see the same load; the main thread's CPU time is given too.
    const int block = 50;
    int status = 0;
    std::printf("\n%d invoices x %d lines per family, one PDF file each\n", g_invoices, kLines);
    for (const Family& f : kFamilies) {
        const sales::PrintMenuEntry* entry = sales::findEntry(menu, f.path);
        if (!entry) {
            std::fprintf(stderr, "no entry for %s\n", f.name);
            return 1;
        }
        const QString keep = qEnvironmentVariable("VORTA_PRINT_BENCH_OUT");
        const QString family = QString::fromUtf8(f.name).section(' ', 0, 0);
        QTemporaryDir scratch;
        const QString out = keep.isEmpty() ? scratch.filePath(family) : QDir(keep).filePath(family);
        const QString bare = keep.isEmpty() ? scratch.filePath(QStringLiteral("bare"))
                                            : QDir(keep).filePath(family + QStringLiteral("-bare"));
        const QString again = scratch.filePath(QStringLiteral("again"));
        QDir().mkpath(bare);
        QDir().mkpath(again);
        Times command, layout, write, direct;
        int written = 0;
        for (int from = 0; from < g_invoices; from += block) {
            const QList<int> part = rows.mid(from, block);
            RunClock c0;
            written += int(printer.pdfSelection(entry->command, part, out).size());
            command.add(c0);
            // The same documents laid out again (to split the command's time, and for the bare
            // writer), written again by the engine, then drawn by the bare writer.
            QList<report::Document> docs;
            RunClock c1;
            for (const int row : part) {
                company.dm().ENTET_SORTIES().moveTo(row);
                docs << *printer.previewCurrent(entry->command);
            }
            layout.add(c1);
            RunClock c2;
            for (qsizetype i = 0; i < docs.size(); ++i)
                docs[i].writePdf(QDir(again).filePath(QStringLiteral("again_%1.pdf").arg(from + i)));
            write.add(c2);
            RunClock c3;
            for (qsizetype i = 0; i < docs.size(); ++i)
                writeBare(docs[i], QDir(bare).filePath(QStringLiteral("bare_%1.pdf").arg(from + i)));
            direct.add(c3);
        }
        if (written != g_invoices) {
            std::fprintf(stderr, "%s: expected %d files, got %d\n", f.name, g_invoices, written);
            status = 1;
            continue;
        }
        const double n = g_invoices;
        std::printf("  %-36s %8.1f documents/s   bare QPdfWriter %8.1f documents/s   ratio %.2f\n", f.name,
                    n / command.wall, n / direct.wall, command.wall / direct.wall);
        std::printf(
            "  %-36s CPU per document: command %.2f ms (read and lay out %.2f, write %.2f), bare %.2f ms,"
            " ratio %.2f\n",
            "", 1000 * command.cpu / n, 1000 * layout.cpu / n, 1000 * write.cpu / n, 1000 * direct.cpu / n,
            command.cpu / direct.cpu);
    }
    benchmark::Shutdown();
    return status;
}
