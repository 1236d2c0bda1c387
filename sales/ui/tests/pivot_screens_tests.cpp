// The cross-tabs opened through its menu command, as a user sees it (columns
// named after the articles' origin codes, the two header bands, the sums, the customer kept in view
// while the grid scrolls sideways), then exported with the
// company's identity above the grid and read back with the project's reader.
#include "core/excel/desktop_opener.h"
#include "core/excel/workbook_reader.h"
#include "core/report/document.h"
#include "core/report/report_project.h"
#include "core/testing/db_fixture.h"
#include "core/testing/pdf_text.h"
#include "core/testing/test_company.h"
#include "sales/ui/pivot/pivot_screen.h"
#include "sales_ui_company.h"
#include "ui_common/banded_header.h"
#include "ui_common/dataset_grid.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::sales::ui;
using vorta::sales::ui::test::SalesUiCompany;

namespace {

// Keeps the path it is asked to open in a list instead of starting a program, so the tests can
// check which workbook was handed over, and how many times.
struct RecordingOpener : excel::DesktopOpener
{
    QStringList opened;
    void open(const QString& path) override { opened << path; }
};

// Three documents feed the grid: customer 1 takes 10 of article 1, a document of kind 7 for 3
// counts against it, and customer 2 takes 4 of article 3. Article 1 therefore sums to 10 - 3 = 7,
// article 3 to 4 and the total to 11; the footer and the workbook are both held to these figures.
TEST(PivotScreens, CustomersByArticleShowsTheArticlesOfThePeriodAndExportsUnderTheCompanyIdentity)
{
    SalesUiCompany company(vorta::test::currentTestName());
    // The grid names an article's column after its CODE_ORIGINE, so both articles sold get a
    // distinct code before the screen reads them.
    company.exec("UPDATE ARTICLES SET STATISTIQUE = 1, CODE_ORIGINE = 'CR-30-ORIG' WHERE ID_ART = 1");
    company.exec("UPDATE ARTICLES SET STATISTIQUE = 1, CODE_ORIGINE = 'CIM-ORIG' WHERE ID_ART = 3");
    struct Line
    {
        int id, kind, customer, article;
        double quantity;
    };
    // One id per row serves as the header's key, its piece number and the line's key, which ties
    // the two inserts together. The date falls inside the year the screen reports on.
    for (const Line& l : {Line{901, 1, 1, 1, 10}, Line{902, 7, 1, 1, 3}, Line{903, 1, 2, 3, 4}}) {
        const QVariantMap p{{"ID", l.id},     {"K", l.kind},     {"C", l.customer},
                            {"A", l.article}, {"Q", l.quantity}, {"D", QDate(2026, 3, 10)}};
        company.exec(
            "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
            "ID_MAGAZIN, DESTOCKER) VALUES (:ID, :K, :ID, :D, :C, 1, 1)",
            p);
        company.exec(
            "INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, ID_CLIENT, ID_ARTICLE, "
            "ID_MAGAZIN, QUANTITE, HT, DESTOCKER) VALUES (:ID, :ID, :K, :D, :C, :A, 1, :Q, 0, 1)",
            p);
    }

    QTemporaryDir dir;
    const QString workbook = dir.filePath("sorties.xlsx");
    RecordingOpener opener;
    company.askExcelFile = [&](QWidget*) { return workbook; };
    company.opener = &opener;
    int shown = 0;
    // Takes the place of the modal loop: the screen is driven here and its result returned at
    // once. The lambda returns an int, so gtest's ASSERT macros, which expand to a bare return,
    // would not compile in it; where a pointer is needed later, an EXPECT is followed by an
    // explicit return.
    company.run = [&](QDialog& d) -> int {
        auto* s = qobject_cast<PivotScreen*>(&d);
        if (!s)
            return QDialog::Rejected;
        ++shown;
        // A child of a window that is not shown answers false to isVisible(), so without this call
        // the check on DU below would hold for the wrong reason.
        s->show();
        EXPECT_EQ(s->objectName(), "Tsorties_clients_produits");
        EXPECT_EQ(s->windowTitle(), "Sorties clients produits");
        EXPECT_EQ(s->grid()->objectName(), "ETPDBTW");
        EXPECT_EQ(s->EXCEL->objectName(), "EXCEL");
        EXPECT_EQ(s->EXCEL->text(), "Vers Excel");
        EXPECT_FALSE(s->DU->isVisible());
        QStringList captions;
        for (int c = 0; c < s->grid()->model()->columnCount(); ++c)
            if (!s->grid()->isColumnHidden(c))
                captions << s->grid()->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(captions, (QStringList{"DENOMINATION", "ACTIVITE", "ADRESSE", "CR-30-ORIG", "CIM-ORIG",
                                         "T O T A L"}));
        // Bands are asked for by logical index, which counts hidden columns too: 3 is the first
        // article column, and 43, far beyond the six columns shown, still belongs to the second
        // band.
        EXPECT_EQ(s->bandedHeader()->bandOf(0), "CLIENTS");
        EXPECT_EQ(s->bandedHeader()->bandOf(3), "PRODUITS");
        EXPECT_EQ(s->bandedHeader()->bandOf(43), "PRODUITS");
        EXPECT_EQ(s->footerText("MNT1"), "7.00");
        EXPECT_EQ(s->footerText("MNT41"), "11.00");
        EXPECT_EQ(s->footerText("MNT2"), "4.00");
        EXPECT_TRUE(s->footerText("DENOMINATION").isEmpty());

        // Scrolled sideways to the total, the grid still shows whose row it is at its left edge,
        // under the "CLIENTS" band, and the sum of an article is not shown under the customers.
        s->resize(520, 400);
        QTableView* grid = s->grid();
        grid->setColumnWidth(3, 600); // an article column widened by hand: the grid scrolls
        // Lets the view lay itself out again after the resize and the widened column; the scroll
        // bar's maximum read next would otherwise still be that of the old geometry.
        QApplication::processEvents();
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        QApplication::processEvents();
        // Proves that the grid really scrolled and that its own first column has left the view.
        // Without this, the customer found at the left edge below could simply be the unscrolled
        // column.
        EXPECT_GT(grid->horizontalScrollBar()->value(), 0);
        EXPECT_LT(grid->columnViewportPosition(0), 0);
        // Finds which view is really on top at a point of the grid. childAt gives the innermost
        // visible widget, normally a view's viewport, whose parent is the view itself; the point
        // is then mapped into that viewport to get the cell. Anything else under the point gives a
        // null view.
        auto viewAt = [](QTableView* table, QPoint p) -> std::pair<QAbstractItemView*, QModelIndex> {
            QWidget* w = table->childAt(p);
            auto* view = w ? qobject_cast<QAbstractItemView*>(w->parentWidget()) : nullptr;
            if (!view)
                return {nullptr, {}};
            return {view, view->indexAt(view->viewport()->mapFrom(table, p))};
        };
        // Four pixels inside the top left corner of the first row, in the grid's own coordinates,
        // as childAt expects them.
        const QPoint firstCell =
            grid->viewport()->geometry().topLeft() + QPoint(4, grid->rowViewportPosition(0) + 4);
        const auto [cellView, cell] = viewAt(grid, firstCell);
        EXPECT_TRUE(cellView);
        if (!cellView)
            return QDialog::Rejected;
        EXPECT_EQ(cell.column(), 0);
        EXPECT_EQ(cell.data().toString(), "EURL Atlas");
        const QPoint bandPoint(grid->frameWidth() + 4, grid->frameWidth() + 4);
        auto* band = qobject_cast<widgets::BandedHeader*>(grid->childAt(bandPoint)->parentWidget());
        EXPECT_TRUE(band);
        if (!band)
            return QDialog::Rejected;
        EXPECT_EQ(band->bandOf(band->logicalIndexAt(band->viewport()->mapFrom(grid, bandPoint))), "CLIENTS");
        // Under the customers kept in view, no sum: an article's cell slides under them as its column does.
        QWidget* footer = s->footerRow();
        widgets::FrozenColumns* customers = s->frozenColumns();
        EXPECT_TRUE(footer && customers) << "a footer and the customers kept in view";
        if (!footer || !customers)
            return QDialog::Rejected;
        // The sums and the customers kept in view have different parents, so both positions are
        // mapped to the screen before they are compared.
        const int customersRight = customers->mapTo(s, QPoint(customers->width(), 0)).x();
        int sums = 0;
        for (QLabel* cell : footer->findChildren<QLabel*>())
            if (cell->isVisible() && !cell->text().isEmpty()) {
                ++sums;
                EXPECT_GE(cell->mapTo(s, QPoint(0, 0)).x(), customersRight) << cell->text().toStdString();
            }
        // The loop above checks nothing when no sum is visible, so the count must show that it met
        // at least one.
        EXPECT_GT(sums, 0) << "the total's sum stays in view";

        EXPECT_FALSE(s->IMPRIMER->isEnabled());
        // The export runs within this click, while the screen is still open: the path comes from
        // askExcelFile and the finished workbook goes to the opener, which is checked after the
        // command returns.
        QTest::mouseClick(s->EXCEL, Qt::LeftButton);
        QTest::mouseClick(s->fermer, Qt::LeftButton);
        return s->result();
    };
    ASSERT_TRUE(company.runMenuCommand("Sortiesclientsproduits1Click"));
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(company.dm().ds("VENTES_CLIENTS_PRODUITS").isActive());
    ASSERT_EQ(opener.opened, QStringList{workbook});

    const auto sheet = excel::WorkbookReader(workbook).sheet(0);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->cell(0, 0),
              QString::fromUtf8("Denomination : ") + QString::fromUtf8(vorta::test::company::kName));
    EXPECT_EQ(sheet->cell(3, 2), "ETAT VENTES");
    EXPECT_EQ(sheet->cell(5, 2), "PERIODE DU : 01/01/2026 AU : 31/12/2026");
    // Ranges are given as first row, first column, last row, last column, counted from 0: the
    // title's range starts at row 3, column 2, the cell whose text was read above.
    EXPECT_TRUE(sheet->merged.contains(excel::CellRange{0, 0, 0, 3}));
    EXPECT_TRUE(sheet->merged.contains(excel::CellRange{3, 2, 4, 6}));
    EXPECT_TRUE(sheet->merged.contains(excel::CellRange{6, 0, 6, 1}));
    QStringList titles;
    for (const QVariant& v : sheet->rows.value(7))
        titles << v.toString();
    EXPECT_EQ(titles,
              (QStringList{"DENOMINATION", "ACTIVITE", "ADRESSE", "CR-30-ORIG", "CIM-ORIG", "T O T A L"}));
    EXPECT_EQ(sheet->cell(8, 0), "EURL Atlas");
    EXPECT_EQ(sheet->cell(9, 0), "SARL El Nour");
    // Customers are sorted by name, so El Nour comes second, in row 9, with its net quantity of 10
    // - 3 = 7. Row 10 repeats 7 because no other customer took this article.
    EXPECT_DOUBLE_EQ(sheet->cell(9, 3).toDouble(), 7);
    // The row of sums under the table.
    EXPECT_DOUBLE_EQ(sheet->cell(10, 3).toDouble(), 7);
    EXPECT_DOUBLE_EQ(sheet->cell(10, 5).toDouble(), 11);
    EXPECT_TRUE(company.ui.messages.isEmpty()) << company.ui.messages.join(" | ").toStdString();
}

// Both lines belong to customer 1: 10 of an article in the first family and 4 of article 3, moved
// to the new family CIMENTS. The test follows the columns as the period changes, then answers the
// print question once with yes and once with no.
TEST(PivotScreens, CustomersByFamilyNameTheirColumnsAndPrintOrExportAsAsked)
{
    SalesUiCompany company(vorta::test::currentTestName());
    company.exec("INSERT INTO FAMILLES (ID_FAMILLE, FAMILLE) VALUES (2, 'CIMENTS')");
    company.exec("UPDATE ARTICLES SET ID_FAMILLE = 2 WHERE ID_ART = 3");
    for (const auto& [id, article, quantity] : {std::tuple{911, 1, 10.0}, std::tuple{912, 3, 4.0}}) {
        const QVariantMap p{{"ID", id}, {"A", article}, {"Q", quantity}, {"D", QDate(2026, 5, 2)}};
        company.exec(
            "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
            "ID_MAGAZIN, DESTOCKER) VALUES (:ID, 1, :ID, :D, 1, 1, 1)",
            p);
        // The line stores its family by copying it from the article, so the article must have been
        // moved to family 2 before this insert.
        company.exec(
            "INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, ID_CLIENT, ID_ARTICLE, "
            "ID_FAMILLE, ID_MAGAZIN, QUANTITE, HT, DESTOCKER) "
            "VALUES (:ID, :ID, 1, :D, 1, :A, (SELECT ID_FAMILLE FROM ARTICLES WHERE ID_ART = :A), 1, :Q, 0, "
            "1)",
            p);
    }
    const report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
    company.reports = &project;
    QTemporaryDir dir;
    QStringList printed;
    // Each previewed document is written to a PDF named after its rank, 0.pdf then 1.pdf, and read
    // back as text, so the order of the list is the order of printing.
    company.preview = [&](const report::Document& d, QWidget*) {
        const QString pdf = dir.filePath(QString::number(printed.size()) + ".pdf");
        d.writePdf(pdf);
        printed << vorta::test::pdfText(pdf);
    };
    const QString workbook = dir.filePath("familles.xlsx");
    RecordingOpener opener;
    company.askExcelFile = [&](QWidget*) { return workbook; };
    company.opener = &opener;
    company.run = [&](QDialog& d) -> int {
        auto* s = qobject_cast<PivotScreen*>(&d);
        if (!s)
            return QDialog::Rejected;
        s->show();
        EXPECT_EQ(s->DU->date(), QDate(2026, 1, 1));
        EXPECT_EQ(s->windowTitle(), "Etat des ventes par clients / familles de produits");
        EXPECT_EQ(s->grid()->objectName(), "VENTES");
        EXPECT_TRUE(s->DU->isVisible());
        // This screen has no Excel button; its export is reached through the "no" answer of
        // IMPRIMER further down.
        EXPECT_EQ(s->EXCEL, nullptr);
        EXPECT_EQ(s->shownCaption("QTE1"), "MATERIAUX");
        EXPECT_EQ(s->shownCaption("QTE2"), "CIMENTS");
        // An empty answer stands for a column that is not shown: there is no third family, and the
        // customer's key is kept out of sight.
        EXPECT_TRUE(s->shownCaption("QTE3").isEmpty());
        EXPECT_TRUE(s->shownCaption("ID_CLIENT").isEmpty());
        EXPECT_EQ(s->shownCaption("R_C"), "R_C");
        // June alone: no family, no quantity column; Enter in AU refreshes.
        s->AU->setFocus();
        s->DU->setDate(QDate(2026, 6, 1));
        s->AU->setDate(QDate(2026, 6, 30));
        QTest::keyClick(s->AU, Qt::Key_Return);
        // Both sales are dated 2 May, so June leaves no family to show and the first quantity
        // column must disappear with its caption.
        EXPECT_TRUE(s->shownCaption("QTE1").isEmpty());
        QTest::mouseClick(s->Actualiser, Qt::LeftButton);
        s->DU->setDate(QDate(2026, 1, 1));
        s->AU->setDate(QDate(2026, 12, 31));
        QTest::mouseClick(s->Actualiser, Qt::LeftButton);
        EXPECT_EQ(s->shownCaption("QTE2"), "CIMENTS");
        // Answers are used up in the order the questions come: yes for the first click on
        // IMPRIMER, no for the second.
        company.ui.confirmAnswers = {true, false};
        QTest::mouseClick(s->IMPRIMER, Qt::LeftButton); // "Vers rave repport": yes, the two layouts
        QTest::mouseClick(s->IMPRIMER, Qt::LeftButton); // no: the grid to a workbook
        QTest::mouseClick(s->fermer, Qt::LeftButton);
        return s->result();
    };
    ASSERT_TRUE(company.runMenuCommand("Etatdesventesparclientsfamillesdeproduits1Click"));
    EXPECT_EQ(company.ui.messages, (QStringList{"Vers rave repport", "Vers rave repport"}));
    ASSERT_EQ(printed.size(), 2);
    EXPECT_TRUE(printed[0].contains("SARL El Nour")) << printed[0].toStdString();
    EXPECT_TRUE(printed[0].contains("Periode du : 01/01/2026 Au : 31/12/2026"));
    EXPECT_TRUE(printed[1].contains("MATERIAUX")) << printed[1].toStdString();
    EXPECT_TRUE(printed[1].contains("CIMENTS"));
    EXPECT_TRUE(printed[1].contains("10.00"));
    ASSERT_EQ(opener.opened, QStringList{workbook});
    const auto sheet = excel::WorkbookReader(workbook).sheet(0);
    ASSERT_TRUE(sheet);
    // Unlike the other cross-tab's workbook, this one has no identity above the table: the
    // captions are in row 0 and the single customer in row 1.
    EXPECT_EQ(sheet->cell(0, 0), "DENOMINATION");
    EXPECT_TRUE(sheet->rows.value(0).contains("CIMENTS"));
    EXPECT_EQ(sheet->cell(1, 0), "SARL El Nour");
    EXPECT_FALSE(company.dm().ds("ETAT_VENTES").isActive());
}

} // namespace
