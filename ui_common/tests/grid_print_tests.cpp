// The grid print read back from its PDF: the company header, the titles and the page numbers on
// every page, the columns as the grid shows them, every row once, the footer sums after the last
// row, and the page turned for a landscape print.
#include "core/testing/data_module.h"
#include "core/testing/pdf_text.h"
#include "core/testing/scripted_interaction.h"

#include "ui_common/dataset_grid.h"
#include "ui_common/grid_print.h"
#include "ui_common/screen_context.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::widgets;

namespace {

constexpr int kRows = 60;

class GridPrint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm = test::openDataModule(test::freshTestCompany("grid_print"));
        dm->setCurrentUserId(test::company::kCashier);
        db::executeSql(dm->T_GEST_DOS, "UPDATE LISTE_DOS SET DATE_RC = '2019-03-14' WHERE ID_DOS = 1");
        dm->T_GEST_DOS.commitRetaining();
        rows = std::make_unique<data::Dataset>("GRID_ROWS", dm->TR_VORTA);
        rows->setSelectSql({QStringLiteral("WITH RECURSIVE N AS (SELECT 1 AS I FROM RDB$DATABASE UNION ALL "
                                           "SELECT I + 1 FROM N WHERE I < %1) "
                                           "SELECT I AS NUMERO, 'Article ' || I AS DESIGNATION, CAST(I * 1.5 "
                                           "AS NUMERIC(18, 2)) AS MONTANT, "
                                           "'cache' AS CACHE FROM N")
                                .arg(kRows)});
        rows->open();
        grid = std::make_unique<DatasetGrid>(*rows, ui);
        grid->setColumns({GridColumn::plain("NUMERO", "N°"), GridColumn::plain("DESIGNATION", "Désignation"),
                          GridColumn::plain("MONTANT", "Montant"), GridColumn::plain("CACHE", "Caché")});
        grid->setColumnHidden(3, true);
        grid->horizontalHeader()->moveSection(2, 1); // the user put the amount before the designation
        context.dm = dm.get();
        context.ui = &ui;
    }

    // The grid printed through the context's preview, written to a PDF file and read back.
    QStringList printed(const GridPrintTitles& titles, report::Document* kept = nullptr)
    {
        report::Document shown;
        context.preview = [&](const report::Document& d, QWidget*) { shown = d; };
        printGrid(*grid, titles, context, nullptr);
        EXPECT_GT(shown.pageCount(), 0);
        const QString path = dir.filePath("grid.pdf");
        shown.writePdf(path);
        if (kept)
            *kept = shown;
        return test::pdfPages(path);
    }

    QTemporaryDir dir;
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<data::Dataset> rows;
    std::unique_ptr<DatasetGrid> grid;
    ScreenContext context;
};

} // namespace

TEST_F(GridPrint, EveryPageCarriesTheCompanyHeaderTitlesAndNumbers)
{
    const QStringList pages = printed({"Etat de stock", "Du 01/01/2026 au 31/12/2026", false, {"MONTANT"}});
    ASSERT_GT(pages.size(), 1);
    const QString company = QString::fromUtf8(test::company::kName);
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const QString& page = pages[p];
        // As a reader copies it: the "fi" ligature as two letters, the spaces between words as one.
        const QString words = page.normalized(QString::NormalizationForm_KC).simplified();
        for (const QString& expected :
             {company, QString("Adresse : 12 rue des Frères Bouadou, Alger"),
              QString("Activité : Fabrication de carreaux"), QString("Id. fiscal : 001216012345678"),
              QString("N° d'article : 16012345678  - R.C. : 16/00-1234567B21 DU : 14/03/2019"),
              QString("Etat de stock"), QString("Du 01/01/2026 au 31/12/2026"),
              QString("Page %1 / %2").arg(p + 1).arg(pages.size())})
            EXPECT_TRUE(words.contains(expected.simplified())) << expected.toStdString() << "\n"
                                                               << page.toStdString();
        // The headings in the grid's order, the hidden column left out.
        EXPECT_TRUE(page.contains(QRegularExpression("N°\\s+Montant\\s+Désignation"))) << page.toStdString();
        EXPECT_FALSE(page.contains("Caché"));
        EXPECT_FALSE(page.contains("cache"));
    }
    const QString all = pages.join('\n');
    for (int i = 1; i <= kRows; ++i) {
        const QRegularExpression row(QString("\\b%1\\s+%2\\s+Article %1\\b")
                                         .arg(i)
                                         .arg(QString::number(i * 1.5, 'f', 2).replace('.', "\\.")));
        EXPECT_EQ(all.count(row), 1) << i;
    }
    // 1.5 × (1 + ... + 60), after the last row only.
    EXPECT_TRUE(pages.last().contains("2 745.00"));
    EXPECT_FALSE(pages.first().contains("2 745.00"));
}

TEST_F(GridPrint, TheOrientationTurnsThePage)
{
    struct Case
    {
        bool landscape;
        bool wider;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.landscape);
        report::Document doc;
        const QStringList pages = printed({"Liste", {}, c.landscape, {}}, &doc);
        const QSizeF size = doc.pageSizeMm();
        EXPECT_EQ(size.width() > size.height(), c.wider);
        const QString info = test::popplerOutput("pdfinfo", {dir.filePath("grid.pdf")});
        const QRegularExpressionMatch m =
            QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(info);
        ASSERT_TRUE(m.hasMatch()) << info.toStdString();
        EXPECT_EQ(m.captured(1).toDouble() > m.captured(2).toDouble(), c.wider);
        EXPECT_TRUE(pages.join('\n').contains("Article 60"));
    }
}
