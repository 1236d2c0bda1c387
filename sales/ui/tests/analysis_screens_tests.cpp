// The sales reports of the "Etats" menu opened through their menu commands on the test company: the
// quantities per customer with their details following the focused customer, the lists written to a
// workbook and read back, and the prints read back from their PDF.
#include "core/excel/desktop_opener.h"
#include "core/excel/workbook_reader.h"
#include "core/report/document.h"
#include "core/report/report_project.h"
#include "core/testing/db_fixture.h"
#include "core/testing/documents.h"
#include "core/testing/money_literals.h"
#include "core/testing/pdf_text.h"
#include "core/testing/test_company.h"
#include "sales_ui_company.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/report_screen.h"

#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::test::literals;
using vorta::sales::ui::test::SalesUiCompany;
using vorta::widgets::ReportScreen;

namespace {

class NoOpener : public excel::DesktopOpener
{
public:
    void open(const QString&) override {}
};

class SalesAnalysisScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        company = std::make_unique<SalesUiCompany>(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        project = report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
        company->reports = &project;
        company->opener = &opener;
        company->askExcelFile = [this](QWidget*) {
            return dir.filePath(QStringLiteral("export%1.xlsx").arg(++files));
        };
        company->preview = [this](const report::Document& doc, QWidget*) {
            lastPdf = dir.filePath(QStringLiteral("print%1.pdf").arg(++files));
            doc.writePdf(lastPdf);
        };
        company->run = [this](QDialog& d) -> int {
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            if (auto* s = qobject_cast<ReportScreen*>(&d); s && script)
                script(*s);
            d.hide();
            return d.result();
        };
        // El Nour takes 10 tiles on an invoice and brings 3 back; Atlas takes 4 bags on a delivery note.
        sell(1, "F1", 1, 1, 10, 1000_m);
        sell(7, "R1", 1, 1, 3, 1000_m);
        sell(2, "B1", 2, vorta::test::company::kCement, 4, 750_m);
        company->dm().TR_VORTA.commitRetaining();
    }

    void sell(int kind, const char* number, int customer, int article, double quantity, Money price)
    {
        vorta::test::StockDocuments docs(company->dm().TR_VORTA);
        vorta::test::SaleLine l;
        l.kind = kind;
        l.number = QLatin1String(number);
        l.date = QDate(2026, 2, 10);
        l.article = article;
        l.quantity = quantity;
        l.price = price;
        const int line = docs.sale(l);
        const Money ht = price * quantity;
        company->exec("UPDATE SORTIES SET ID_CLIENT = :C, AJOUTER_CREANCE = 1, HT = :HT, TVA = 0, TTC = :HT "
                      "WHERE ID_SORTIE = :L",
                      {{"C", customer}, {"HT", QVariant::fromValue(ht)}, {"L", line}});
        company->exec("UPDATE ENTETE_SORTIES SET ID_CLIENT = :C, AJOUTER_CREANCE = 1, TOTAL_HT = :HT, "
                      "TOTAL_TTC = :HT, TOTAL_FACTURE = :HT, ID_REGLEMENT = 1 WHERE ID_ENT_SORT = :H",
                      {{"C", customer}, {"HT", QVariant::fromValue(ht)}, {"H", docs.headerOf(line)}});
    }

    static void choose(QMenu* menu, const QString& caption)
    {
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions())
            if (a->text() == caption) {
                a->trigger();
                return;
            }
        FAIL() << "no menu item " << caption.toStdString();
    }

    static QStringList column(const data::Dataset& ds, const char* field)
    {
        QStringList out;
        const data::Field* f = ds.findField(QLatin1String(field));
        for (int r = 0; f && r < ds.recordCount(); ++r)
            out << ds.valueAt(r, f->index()).toString();
        return out;
    }

    std::unique_ptr<SalesUiCompany> company;
    report::ReportProject project;
    NoOpener opener;
    QTemporaryDir dir;
    std::function<void(ReportScreen&)> script;
    QString lastPdf;
    int files = 0;
};

} // namespace

// Three screens through their commands: the quantities per customer net the return and their details
// follow the customer focused; the invoice lines list the invoice only; the wilaya sales show their chart.
TEST_F(SalesAnalysisScreens, OpenThroughTheirMenuCommands)
{
    struct Case
    {
        const char* command;
        const char* screen;
        const char* field; // a column of the first grid
        QStringList values;
        bool chart;
    };
    const Case cases[] = {
        {"Sortiesclientsquantites1Click", "TLISTE_CLIENTS_QUANTITES", "QTE", {"7", "4"}, false},
        {"Etatdesventesclientsproduits2Click", "Tetat_vente_clients_produits", "NUM_PIECE", {"F1"}, false},
        {"Venn1Click", "TVENTES_WILAYA", nullptr, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        bool shown = false;
        script = [&](ReportScreen& s) {
            shown = true;
            EXPECT_EQ(s.objectName(), QLatin1String(c.screen));
            EXPECT_EQ(s.chartView() != nullptr, c.chart);
            if (c.field) {
                QStringList got = column(s.dataset(), c.field);
                for (QString& v : got) {
                    bool number = false;
                    const double d = v.toDouble(&number);
                    if (number)
                        v = QString::number(d);
                }
                EXPECT_EQ(got, c.values);
            }
        };
        ASSERT_TRUE(company->runMenuCommand(QLatin1String(c.command)));
        EXPECT_TRUE(shown);
    }

    // The details follow the customer focused above, the return netted.
    script = [](ReportScreen& s) {
        widgets::DatasetGrid* details = s.extraGrid(0);
        ASSERT_NE(details, nullptr);
        // The period boxes are left first: a box left by a click on the grid reads the rows again once
        // the click is delivered, which is not what these clicks look at.
        s.grid()->setFocus();
        QApplication::processEvents();
        for (int row : {0, 1}) {
            const QRect cell = s.grid()->visualRect(s.grid()->model()->index(row, 0));
            QTest::mouseClick(s.grid()->viewport(), Qt::LeftButton, {}, cell.center());
            const QString customer = s.current(QStringLiteral("DENOMINATION")).toString();
            const QStringList quantities = column(details->dataset(), "QTE");
            ASSERT_EQ(quantities.size(), 1) << customer.toStdString();
            EXPECT_DOUBLE_EQ(quantities[0].toDouble(), customer.contains("Nour") ? 7 : 4);
        }
    };
    company->runMenuCommand(QStringLiteral("Sortiesclientsquantites1Click"));

    // The rotation shows the customers served within the last two months on yellow.
    script = [](ReportScreen& s) {
        ASSERT_EQ(s.dataset().recordCount(), 2);
        EXPECT_EQ(column(s.dataset(), "CAT"), (QStringList{"1", "1"}));
        const QImage shot = s.grid()->viewport()->grab().toImage();
        const QRect cell = s.grid()->visualRect(s.grid()->model()->index(1, 1));
        EXPECT_EQ(shot.pixelColor(cell.left() + 3, cell.top() + 2), QColor(Qt::yellow));
    };
    company->runMenuCommand(QStringLiteral("Rotation1Click"));
}

// Opened before its year begins (the next year's file after a year-end closing), the quantities per
// customer run on the year's first day alone rather than on a period ending before it starts.
TEST_F(SalesAnalysisScreens, QuantitiesOfAYearNotBegunRunOnItsFirstDay)
{
    company->clock.set(QDateTime(QDate(2025, 12, 17), QTime(16, 0)));
    for (const char* command : {"Sortiesclientsquantites1Click", "SortiesclientsquantitsPARD2PTS1Click"}) {
        SCOPED_TRACE(command);
        bool shown = false;
        script = [&](ReportScreen& s) {
            shown = true;
            EXPECT_EQ(s.DU->date(), QDate(2026, 1, 1));
            EXPECT_EQ(s.AU->date(), QDate(2026, 1, 1));
        };
        ASSERT_TRUE(company->runMenuCommand(QLatin1String(command)));
        EXPECT_TRUE(shown);
    }
}

// "Vers Excel" writes the grid the user sees: the invoice lines with their captions, the turnover per
// customer and article of a period without sales as a sheet of captions alone, and the wholesale
// sales of the tab shown.
TEST_F(SalesAnalysisScreens, ExportsReadBackWithTheWorkbookReader)
{
    struct Case
    {
        const char* command;
        bool menu; // "Vers Excel" of the print menu, else "Imprimer" itself
        QStringList captions;
        int rows; // under the captions
        QString firstCell;
        int tab = 0;
        QString lastCell = {}; // of the first row under the captions
    };
    const Case cases[] = {
        {"Etatdesventesclientsproduits2Click",
         true,
         {"NUM FACT", "DATE", "DENOMINATION"},
         1,
         QStringLiteral("F1")},
        {"VentesProduitsClients1Click", false, {"CLIENTS", "REF", "DESIGNATION"}, 0, {}},
        {"DCP1Click",
         false,
         {"CLIENTS", "N° R.C.", "WILAYA", "ADRESSE", "NATURE DES ARTICLES VENDUS"},
         1,
         "SARL El Nour",
         1,
         "F1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const int before = files;
        script = [&](ReportScreen& s) {
            if (QString::fromLatin1(c.command).startsWith("VentesProduits")) {
                // A period of the year without any sale.
                s.DU->setDate(QDate(2026, 6, 1));
                s.AU->setFocus();
                QTest::keyClick(s.DU, Qt::Key_Return);
            }
            if (c.tab) {
                ASSERT_NE(s.pages, nullptr);
                s.pages->setCurrentIndex(c.tab);
            }
            if (c.menu)
                choose(s.printMenu, QStringLiteral("Vers Excel"));
            else
                QTest::mouseClick(s.IMPRIMER, Qt::LeftButton);
        };
        ASSERT_TRUE(company->runMenuCommand(QLatin1String(c.command)));
        ASSERT_EQ(files, before + 1);
        excel::WorkbookReader reader(dir.filePath(QStringLiteral("export%1.xlsx").arg(files)));
        const auto sheet = reader.sheet(0);
        ASSERT_TRUE(sheet);
        ASSERT_EQ(sheet->rowCount(), 1 + c.rows);
        for (int i = 0; i < c.captions.size(); ++i)
            EXPECT_EQ(sheet->cell(0, i).toString(), c.captions[i]);
        if (c.rows)
            EXPECT_EQ(sheet->cell(1, 0).toString(), c.firstCell);
        if (!c.lastCell.isEmpty()) {
            EXPECT_EQ(sheet->cell(1, 4).toString(), QStringLiteral("Carreau 30x30"));
            EXPECT_EQ(sheet->cell(1, int(sheet->rows[0].size()) - 1).toString(), c.lastCell);
        }
    }
}

// The prints of the quantities per customer and of the period dialog's reports, read back from the PDF.
TEST_F(SalesAnalysisScreens, PrintsReadBackFromPdf)
{
    struct Case
    {
        const char* command;
        const char* item; // of the screen's print menu; none: the command prints
        QStringList expected;
    };
    const Case cases[] = {
        {"Sortiesclientsquantites1Click",
         "Imprimer Détails",
         {"SORTIES CLIENTS QUANTITES", "Client : SARL El Nour", "7.00", "Client : EURL Atlas", "4.00"}},
        {"Sortiesclientsquantites1Click",
         "Imprimer Globale",
         {"SORTIES GLOBALES QUANTITES", "CR30", "CIM", "7.00"}},
        {"SortiesclientsquantitsPARD2PTS1Click", "Imprimer Globale", {"Dépôt : Dépôt central", "CR30"}},
        {"Ventesfamilles1Click",
         nullptr,
         {"VENTES PAR FAMILLES", "Du : 01/01/2026 Au : 31/12/2026", "MATERIAUX"}},
        {"Ventesfamillesproduits1Click",
         nullptr,
         {"VENTES PAR FAMILLES / PRODUITS", "Famille : MATERIAUX", "CR30"}},
        {"DASHBOARD1Click", nullptr, {"TABLEAU RECAPITULATIF", "10/02/2026"}},
        // The grid print carries the chart beside the grid as a picture.
        {"Venn1Click", "Imprimer", {"Ventes par wilaya", "WILAYA", "MONTANT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + (c.item ? c.item : ""));
        lastPdf.clear();
        script = [&](ReportScreen& s) {
            if (c.item)
                choose(s.printMenu, QString::fromUtf8(c.item));
        };
        ASSERT_TRUE(company->runMenuCommand(QLatin1String(c.command)));
        ASSERT_FALSE(lastPdf.isEmpty());
        const QString text = vorta::test::pdfText(lastPdf);
        for (const QString& e : c.expected)
            EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
        if (QLatin1String(c.command) == QLatin1String("Venn1Click")) {
            const QString images = vorta::test::popplerOutput("pdfimages", {"-list", lastPdf});
            EXPECT_GT(images.count(QStringLiteral("image")), 0) << images.toStdString();
        }
    }
}

// The customers by turnover band follow their amount boxes, both bounds included: El Nour's sales
// come to 7 000.00 (the invoice less the return), Atlas's to 3 000.00.
TEST_F(SalesAnalysisScreens, TurnoverBandsFollowTheirAmountBoxes)
{
    struct Case
    {
        double from, to;
        QStringList customers;
    };
    const Case cases[] = {{0, 1000000, {"EURL Atlas", "SARL El Nour"}},
                          {3000, 6999.99, {"EURL Atlas"}},
                          {3000.01, 7000, {"SARL El Nour"}}};
    script = [&](ReportScreen& s) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.from);
            for (const auto& [box, value] : {std::pair{"MT1", c.from}, std::pair{"MT2", c.to}}) {
                QDoubleSpinBox* amount = s.amountBox(QLatin1String(box));
                ASSERT_NE(amount, nullptr);
                amount->setFocus();
                amount->selectAll();
                QTest::keyClicks(amount, QString::number(value, 'f', 2));
                QTest::keyClick(amount, Qt::Key_Return);
            }
            EXPECT_EQ(column(s.dataset(), "CLIENT"), c.customers);
            // Enter walks DU, AU, MT1, MT2 and back to DU.
            EXPECT_EQ(QApplication::focusWidget(), s.DU);
        }
    };
    ASSERT_TRUE(company->runMenuCommand(QStringLiteral("ClientspartrancheCA1Click")));

    // A long name is shown whole.
    const QString longName = QStringLiteral("EURL Atlas Matériaux et Travaux du Bâtiment");
    company->exec("UPDATE CLIENTS SET DENOMINATION = :N WHERE ID_CLIENT = 2", {{"N", longName}});
    script = [&](ReportScreen& s) {
        ASSERT_EQ(column(s.dataset(), "CLIENT").value(0), longName);
        EXPECT_GE(s.grid()->columnWidth(0), s.grid()->fontMetrics().horizontalAdvance(longName));
    };
    ASSERT_TRUE(company->runMenuCommand(QStringLiteral("ClientspartrancheCA1Click")));
}
