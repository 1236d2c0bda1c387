/*
 * Drives the preview and output options dialogs through their real widgets, clicking buttons and
 * reading labels as a user would. The preview tests share one builder, which runs a small layout
 * over a local row source and returns the finished pages; what the dialog prints or saves is then
 * read back as PDF text. Buttons are found by their caption, so a changed caption stops a test
 * before it reaches the behaviour.
 */
#include "core/report/report_runner.h"
#include "core/report/ui/report_preview_dialog.h"
#include "core/testing/pdf_text.h"

#include <QDir>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vorta::report {
namespace {

// Three 60 mm rows fit on an A5 page 210 mm high; four would need 240. Seven rows therefore fall
// 3, 3 and 1, with "Ligne 7" alone on the last page.
Document threePages()
{
    const QByteArray xml = R"(<layout name="LISTE">
      <page size="A5"/>
      <data source="S"><band type="detail" height="60"><text w="100" h="6">Ligne [S.N]</text></band></data>
      <band type="pageFooter" height="8"><text w="100" h="6">Page [PAGE]/[PAGES]</text></band>
    </layout>)";
    MemoryDataSource s({"N"});
    for (int i = 1; i <= 7; ++i)
        s.appendRow({qint64(i)});
    ReportRunner runner(ReportProject::fromXml(xml));
    // Bound by address to a local object, so the run must happen before this function returns.
    runner.bindSource("S", &s);
    return runner.preview("LISTE");
}

TEST(ReportPreviewDialog, NavigatesZoomsAndPrintsThePages)
{
    ReportPreviewDialog dialog(threePages());
    ASSERT_EQ(dialog.document().pageCount(), 3);
    auto* label = dialog.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Page 1 / 3");
    EXPECT_TRUE(dialog.windowTitle().endsWith("LISTE"));

    QToolButton* next = nullptr;
    QToolButton* previous = nullptr;
    for (QToolButton* b : dialog.findChildren<QToolButton*>()) {
        if (b->text() == ">")
            next = b;
        if (b->text() == "<")
            previous = b;
    }
    ASSERT_TRUE(next && previous);
    EXPECT_FALSE(previous->isEnabled());
    next->click();
    next->click();
    // Indexes count from 0 and the label from 1: index 2 is "Page 3 / 3".
    EXPECT_EQ(dialog.currentPage(), 2);
    EXPECT_EQ(label->text(), "Page 3 / 3");
    EXPECT_FALSE(next->isEnabled());
    dialog.setPage(99);
    EXPECT_EQ(dialog.currentPage(), 2);

    // The pointer is taken before the zoom and read after it, so the dialog has to resize this
    // same widget, not replace it.
    QWidget* page = dialog.findChild<QScrollArea*>()->widget();
    const int width = page->width();
    dialog.setZoom(2.0);
    EXPECT_EQ(dialog.zoom(), 2.0);
    EXPECT_GT(page->width(), width * 3 / 2);

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("apercu.pdf"));
    dialog.printTo(printer);
    const QStringList pages = test::pdfPages(dir.filePath("apercu.pdf"));
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[2].contains("Ligne 7"));
    EXPECT_TRUE(pages[2].contains("Page 3/3"));
}

// "Enregistrer en PDF..." writes the pages where the user says; an empty answer writes nothing.
TEST(ReportPreviewDialog, SavesThePagesAsAPdfFileFromThePreview)
{
    QTemporaryDir dir;
    ReportPreviewDialog dialog(threePages());
    QString answer;
    // The lambda captures by reference: changing the variable between two clicks changes the
    // dialog's next answer. It starts empty, as when the user cancels.
    dialog.setAskPdfFile([&](QWidget*) { return answer; });
    QPushButton* save = nullptr;
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Enregistrer en PDF..."))
            save = b;
    ASSERT_NE(save, nullptr);
    save->click();
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    answer = dir.filePath("apercu.pdf");
    save->click();
    const QStringList pages = test::pdfPages(answer);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains("Ligne 1"));
}

// Before a run: the preview is proposed, copies count for the printer only.
TEST(OutputOptionsDialog, ProposesThePreviewAndCountsCopiesForThePrinter)
{
    OutputOptionsDialog options;
    EXPECT_EQ(options.windowTitle(), QStringLiteral("Options de sortie"));
    EXPECT_EQ(options.output(), ReportOutput::Preview);
    auto* copies = options.findChild<QSpinBox*>();
    ASSERT_NE(copies, nullptr);
    EXPECT_FALSE(copies->isEnabled());
    // Begins with the printer and ends on the preview, so the copies box must be switched on and
    // then off again.
    for (ReportOutput o : {ReportOutput::Printer, ReportOutput::PdfFile, ReportOutput::Preview}) {
        options.setOutput(o);
        EXPECT_EQ(options.output(), o);
        EXPECT_EQ(copies->isEnabled(), o == ReportOutput::Printer);
    }
    options.setOutput(ReportOutput::Printer);
    copies->setValue(3);
    EXPECT_EQ(options.copies(), 3);
}

} // namespace
} // namespace vorta::report
