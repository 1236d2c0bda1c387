// The customers-by-article cross-tab opened through its menu command, as a user sees it (columns
// named after the articles' origin codes, the two header bands, the sums), then exported with the
// company's identity above the grid and read back with the project's reader.
#include "core/excel/desktop_opener.h"
#include "core/excel/workbook_reader.h"
#include "core/testing/db_fixture.h"
#include "core/testing/test_company.h"
#include "sales/ui/pivot/pivot_screen.h"
#include "sales_ui_company.h"
#include "ui_common/banded_header.h"
#include "ui_common/dataset_grid.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::sales::ui;
using vorta::sales::ui::test::SalesUiCompany;

namespace {

struct RecordingOpener : excel::DesktopOpener
{
    QStringList opened;
    void open(const QString& path) override { opened << path; }
};

TEST(PivotScreens, CustomersByArticleShowsTheArticlesOfThePeriodAndExportsUnderTheCompanyIdentity)
{
    SalesUiCompany company(vorta::test::currentTestName());
    company.exec("UPDATE ARTICLES SET STATISTIQUE = 1, CODE_ORIGINE = 'CR-30-ORIG' WHERE ID_ART = 1");
    company.exec("UPDATE ARTICLES SET STATISTIQUE = 1, CODE_ORIGINE = 'CIM-ORIG' WHERE ID_ART = 3");
    struct Line
    {
        int id, kind, customer, article;
        double quantity;
    };
    for (const Line& l : {Line{901, 1, 1, 1, 10}, Line{902, 7, 1, 1, 3}, Line{903, 1, 2, 3, 4}}) {
        const QVariantMap p{{"ID", l.id}, {"K", l.kind}, {"C", l.customer}, {"A", l.article}, {"Q", l.quantity},
                            {"D", QDate(2026, 3, 10)}};
        company.exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
                     "ID_MAGAZIN, DESTOCKER) VALUES (:ID, :K, :ID, :D, :C, 1, 1)",
                     p);
        company.exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, ID_CLIENT, ID_ARTICLE, "
                     "ID_MAGAZIN, QUANTITE, HT, DESTOCKER) VALUES (:ID, :ID, :K, :D, :C, :A, 1, :Q, 0, 1)",
                     p);
    }

    QTemporaryDir dir;
    const QString workbook = dir.filePath("sorties.xlsx");
    RecordingOpener opener;
    company.askExcelFile = [&](QWidget*) { return workbook; };
    company.opener = &opener;
    int shown = 0;
    company.run = [&](QDialog& d) -> int {
        auto* s = qobject_cast<PivotScreen*>(&d);
        if (!s)
            return QDialog::Rejected;
        ++shown;
        s->show();
        EXPECT_EQ(s->objectName(), "Tsorties_clients_produits");
        EXPECT_FALSE(s->DU->isVisible());
        QStringList captions;
        for (int c = 0; c < s->grid()->model()->columnCount(); ++c)
            if (!s->grid()->isColumnHidden(c))
                captions << s->grid()->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(captions,
                  (QStringList{"DENOMINATION", "ACTIVITE", "ADRESSE", "CR-30-ORIG", "CIM-ORIG", "T O T A L"}));
        EXPECT_EQ(s->bandedHeader()->bandOf(0), "CLIENTS");
        EXPECT_EQ(s->bandedHeader()->bandOf(3), "PRODUITS");
        EXPECT_EQ(s->bandedHeader()->bandOf(43), "PRODUITS");
        EXPECT_EQ(s->footerText("MNT1"), "7.00");
        EXPECT_EQ(s->footerText("MNT41"), "11.00");
        EXPECT_FALSE(s->IMPRIMER->isEnabled());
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
    EXPECT_EQ(sheet->cell(0, 0), QString::fromUtf8("Denomination : ") + QString::fromUtf8(vorta::test::company::kName));
    EXPECT_EQ(sheet->cell(3, 2), "ETAT VENTES");
    EXPECT_EQ(sheet->cell(5, 2), "PERIODE DU : 01/01/2026 AU : 31/12/2026");
    EXPECT_TRUE(sheet->merged.contains(excel::CellRange{0, 0, 0, 3}));
    EXPECT_TRUE(sheet->merged.contains(excel::CellRange{3, 2, 4, 6}));
    EXPECT_TRUE(sheet->merged.contains(excel::CellRange{6, 0, 6, 1}));
    QStringList titles;
    for (const QVariant& v : sheet->rows.value(7))
        titles << v.toString();
    EXPECT_EQ(titles, (QStringList{"DENOMINATION", "ACTIVITE", "ADRESSE", "CR-30-ORIG", "CIM-ORIG", "T O T A L"}));
    EXPECT_EQ(sheet->cell(8, 0), "EURL Atlas");
    EXPECT_EQ(sheet->cell(9, 0), "SARL El Nour");
    EXPECT_DOUBLE_EQ(sheet->cell(9, 3).toDouble(), 7);
    // The row of sums under the table.
    EXPECT_DOUBLE_EQ(sheet->cell(10, 3).toDouble(), 7);
    EXPECT_DOUBLE_EQ(sheet->cell(10, 5).toDouble(), 11);
    EXPECT_TRUE(company.ui.messages.isEmpty()) << company.ui.messages.join(" | ").toStdString();
}

} // namespace
