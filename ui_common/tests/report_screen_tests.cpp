// The report screen on a real company database: the footer under its summed and counted columns,
// on screen and in the grid print read back from its PDF, and a computation stopped by "Annuler"
// leaving an empty grid and saying so, the attachment serving the next computation.
#include "core/report/document.h"
#include "core/testing/data_module.h"
#include "core/testing/pdf_text.h"
#include "core/testing/scripted_interaction.h"

#include "ui_common/dataset_grid.h"
#include "ui_common/report_screen.h"

#include <QDateEdit>
#include <QLabel>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::widgets;

namespace {

const QString kRows = QStringLiteral(
    "WITH RECURSIVE N AS (SELECT 1 AS I FROM RDB$DATABASE UNION ALL SELECT I + 1 FROM N WHERE I < 60) "
    "SELECT I AS NUMERO, 'Article ' || I AS DESIGNATION, CAST(I * 1.5 AS NUMERIC(18, 2)) AS MONTANT FROM N");
// Never ends on its own: its only row comes after an endless loop.
const QString kEndless = QStringLiteral(
    "EXECUTE BLOCK RETURNS (NUMERO BIGINT, DESIGNATION VARCHAR(20), MONTANT NUMERIC(18, 2)) AS BEGIN "
    "NUMERO = 0; WHILE (NUMERO >= 0) DO NUMERO = NUMERO + 1; SUSPEND; END");

class ReportScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm = test::openDataModule(test::freshTestCompany("report_screen"));
        dm->setCurrentUserId(test::company::kCashier);
        rows = std::make_unique<data::Dataset>("REPORT_ROWS", dm->TR_VORTA);
        rows->setSelectSql({kRows});
        context.dm = dm.get();
        context.ui = &ui;
        context.preview = [this](const report::Document& d, QWidget*) {
            d.writePdf(dir.filePath("report.pdf"));
            printed = test::pdfText(dir.filePath("report.pdf"));
        };
        ReportColumn number{QStringLiteral("NUMERO"), QStringLiteral("N°")};
        number.count = true;
        ReportColumn amount{QStringLiteral("MONTANT"), QStringLiteral("Montant")};
        amount.sum = true;
        setup.objectName = QStringLiteral("TREPORT");
        setup.title = QStringLiteral("Liste des montants");
        setup.dataset = rows.get();
        setup.columns = {number, {QStringLiteral("DESIGNATION")}, amount};
    }

    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<data::Dataset> rows;
    ScreenContext context;
    ReportSetup setup;
    QTemporaryDir dir;
    QString printed;
};

} // namespace

TEST_F(ReportScreens, TheFooterCountsAndSumsUnderItsColumnsAndIsPrinted)
{
    ReportScreen screen(context, setup);
    screen.show();
    ASSERT_TRUE(screen.reload());
    EXPECT_EQ(screen.grid()->model()->rowCount(), 60);
    EXPECT_EQ(screen.footerText("NUMERO"), "60");
    EXPECT_EQ(screen.footerText("MONTANT"), "2 745.00"); // 1.5 × (1 + ... + 60)
    EXPECT_EQ(screen.footerText("DESIGNATION"), "");
    screen.printGrid();
    EXPECT_TRUE(printed.contains("Liste des montants")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("2 745.00")) << printed.toStdString();
}

TEST_F(ReportScreens, AnnulerStopsTheComputationAndLeavesTheGridEmpty)
{
    rows->setSelectSql({kEndless});
    ReportScreen screen(context, setup);
    screen.show();
    // "Annuler" pressed as soon as the computation shows its progress.
    std::function<void()> press = [&] {
        if (auto* progress = screen.findChild<QProgressDialog*>("progress"))
            progress->cancel();
        else
            QTimer::singleShot(0, press);
    };
    QTimer::singleShot(0, press);
    EXPECT_FALSE(screen.reload());
    EXPECT_FALSE(rows->isActive());
    EXPECT_EQ(screen.grid()->model()->rowCount(), 0);
    EXPECT_TRUE(screen.footer->text().contains("Calcul interrompu")) << screen.footer->text().toStdString();
    EXPECT_EQ(screen.footerText("NUMERO"), "0");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString(); // a stop is no error

    // The next computation runs on the same attachment.
    rows->setSelectSql({kRows});
    ASSERT_TRUE(screen.reload());
    EXPECT_EQ(screen.grid()->model()->rowCount(), 60);
    EXPECT_FALSE(screen.footer->text().contains("Calcul interrompu"));
}

// Escape from the grid or from a date box closes the report as "Fermer" does.
TEST_F(ReportScreens, EscapeClosesTheReport)
{
    setup.dates = ReportSetup::Dates::Period;
    for (const bool fromDate : {false, true}) {
        SCOPED_TRACE(fromDate ? "date box" : "grid");
        ReportScreen screen(context, setup);
        screen.show();
        ASSERT_TRUE(screen.reload());
        QWidget* focus = fromDate ? static_cast<QWidget*>(screen.DU) : screen.grid();
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_FALSE(screen.isVisible());
        EXPECT_EQ(screen.result(), QDialog::Accepted);
    }
}
