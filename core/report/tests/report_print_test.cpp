// The invoice of the engine's tests on Qt's printers.
#include "core/report/report_error.h"
#include "core/report/ui/printing.h"
#include "core/testing/pdf_text.h"
#include "invoice_fixture.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <gtest/gtest.h>

namespace vorta::report {
namespace {

using test::InvoicePrint;
using test::referencesByPage;
using vorta::test::pdfPages;

TEST_F(InvoicePrint, PrinterGetsTheSamePagesWithoutDialog)
{
    // Qt's PDF output stands in for a device, so the printing path runs on a machine without a
    // printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("imprime.pdf"));
    runner.setParameter("TITRE", "FACTURE");
    printLayout(runner, "FACT_TEST", printer);
    const QStringList pages = pdfPages(path("imprime.pdf"));
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[1].contains("Page 2/3"));
    // The first page holds 27 lines, so the second must open with the 28th.
    EXPECT_EQ(referencesByPage(pages)[1].value(0), "REF-028");
    EXPECT_TRUE(pages[2].contains("Total HT : 225 925.76"));
}

TEST_F(InvoicePrint, NoDefaultPrinterIsReported)
{
    // With a default printer present the call below would print on paper, so the test is skipped
    // there.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a printer is installed: this test never prints on a real one";
    runner.setParameter("TITRE", "FACTURE");
    try {
        printLayout(runner, "FACT_TEST");
        FAIL() << "printed without a printer";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Aucune imprimante par défaut n'est installée."));
    }
    // The run failed before printing anything, yet its parameters are forgotten just as after a
    // successful one.
    EXPECT_TRUE(runner.parameter("TITRE").isEmpty());
}

} // namespace
} // namespace vorta::report
