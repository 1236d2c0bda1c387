// The statement screens as their openers show them, on the test company: what each screen shows and
// offers, the period boxes reopening the same third party, the named prints read back from their PDF
// files, the grid print's identity lines and title, the workbooks read back, and the combined detailed
// print's period totals.
#include "core/excel/desktop_opener.h"
#include "core/excel/workbook_reader.h"
#include "core/money/format.h"
#include "core/report/document.h"
#include "core/report/report_project.h"
#include "core/testing/db_fixture.h"
#include "core/testing/money_literals.h"
#include "core/testing/pdf_text.h"
#include "core/testing/qt_printers.h"
#include "core/testing/ui/typing.h"
#include "sales_ui_company.h"
#include "treasury/statements.h"
#include "treasury/ui/statement_screens.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/report_screen.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::treasury;
using namespace vorta::treasury::ui;
using vorta::sales::ui::test::SalesUiCompany;
using namespace vorta::test::literals;

namespace {

constexpr int kBoth = 700; // a third party that is both customer and supplier
const QDate kFrom(2025, 3, 1);
const QDate kTo(2025, 3, 31);

// Thousands separators as plain spaces, as the PDF's text gives them back.
QString plainSpaces(QString text)
{
    return text.replace(QChar(0xa0), QLatin1Char(' ')).replace(QChar(0x202f), QLatin1Char(' '));
}

class StatementScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        company = std::make_unique<SalesUiCompany>(vorta::test::currentTestName());
        company->exec("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE, SOLDE_INI) "
                      "VALUES (700, 'CF700', 'SARL Tiers Mixte', 1, 1, 500)");
        company->exec("UPDATE PARAMETRES SET EXER_DU = '2025-01-01', EXER_AU = '2025-12-31'");
        // Between the year's start and the period: in the balances before and at the end.
        sale(1, "00101", QDate(2025, 2, 10), "1000.00");
        settle(1, 11, "400.00", QDate(2025, 2, 12));
        // The period: an invoice and its payment the same day, a credit note, a purchase paid twice.
        sale(1, "00102", QDate(2025, 3, 5), "2380.00");
        settle(1, 12, "380.00", QDate(2025, 3, 5));
        sale(5, "00103", QDate(2025, 3, 8), "100.00");
        purchase(2, "F-9", QDate(2025, 3, 10), "1500.00");
        settle(0, 13, "1000.00", QDate(2025, 3, 11));
        settle(0, 14, "200.00", QDate(2025, 3, 11));
        dm().TR_VORTA.commitRetaining();
        dm().PARAMETRES().close(); // read again with the fiscal year set above
        reports = report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
        company->reports = &reports;
        company->preview = [this](const report::Document& d, QWidget*) { previewed.push_back(d); };
        company->askExcelFile = [this](QWidget*) { return workbook; };
        company->opener = &opener;
        company->run = [this](QDialog& d) -> int {
            auto* s = qobject_cast<widgets::ReportScreen*>(&d);
            EXPECT_TRUE(s) << d.objectName().toStdString();
            if (!s)
                return QDialog::Rejected;
            s->show();
            if (script)
                script(*s);
            QTest::keyClick(s, Qt::Key_Escape);
            EXPECT_FALSE(s->isVisible()) << "Escape closes the statement";
            return s->result();
        };
    }
    void TearDown() override { company.reset(); }

    TDM& dm() { return company->dm(); }

    void sale(int kind, const char* number, const QDate& date, const char* total)
    {
        company->exec(
            "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, ID_MAGAZIN, NUM_PIECE, DATE_PIECE, "
            "ID_CLIENT, TOTAL_FACTURE, AJOUTER_CREANCE) VALUES (GEN_ID(ENTETE_SORTIES_ID_ENT_SORT_GEN, 1), "
            ":K, 1, :N, :D, 700, :T, 1)",
            {{"K", kind},
             {"N", QString::fromLatin1(number)},
             {"D", date},
             {"T", QVariant::fromValue(vorta::test::m(total))}});
    }
    void settle(int kind, int number, const char* amount, const QDate& date)
    {
        company->exec(
            "INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, ID_TIER, NUM_PIECE, MONTANT, DATE_REGT, ETAT, "
            "LIBELLE) VALUES (GEN_ID(REGL_TIERS_ID_REGL_GEN, 1), :K, 700, :N, :M, :D, 'Ok', 'REGLEMENT')",
            {{"K", kind}, {"N", number}, {"M", QVariant::fromValue(vorta::test::m(amount))}, {"D", date}});
    }
    void purchase(int kind, const char* number, const QDate& date, const char* net)
    {
        company->exec(
            "INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, ID_FOURN, NUM_FACT, DATE_FACT, "
            "NET_A_PAYER, AJOUTER_DETTES) VALUES (GEN_ID(ENTETE_ENTREES_ID_ENT_ENT_GEN, 1), :K, 700, :N, "
            ":D, :T, 1)",
            {{"K", kind},
             {"N", QString::fromLatin1(number)},
             {"D", date},
             {"T", QVariant::fromValue(vorta::test::m(net))}});
    }

    StatementRequest request() const { return {kBoth, QString(), kFrom, kTo}; }

    // The text of the last preview, written to a PDF file and read back.
    QString lastPrintText()
    {
        EXPECT_FALSE(previewed.empty());
        if (previewed.empty())
            return {};
        const QString path = dir.filePath(QStringLiteral("print%1.pdf").arg(previewed.size()));
        previewed.back().writePdf(path);
        return vorta::test::pdfText(path);
    }

    static QPushButton* buttonOf(QWidget& s, const char* name)
    {
        auto* b = s.findChild<QPushButton*>(QLatin1String(name));
        EXPECT_TRUE(b) << name;
        return b;
    }

    std::unique_ptr<SalesUiCompany> company;
    report::ReportProject reports;
    std::vector<report::Document> previewed;
    QTemporaryDir dir;
    QString workbook = dir.filePath(QStringLiteral("releve.xlsx"));
    std::function<void(widgets::ReportScreen&)> script;

    struct RecordingOpener : excel::DesktopOpener
    {
        QStringList opened;
        void open(const QString& path) override { opened << path; }
    } opener;
};

} // namespace

// Each opener shows its screen on the third party with its name, period and buttons, every button
// enabled; the statement's dataset is closed once the screen is left.
TEST_F(StatementScreens, EachOpenerShowsItsScreenWithItsButtons)
{
    const struct
    {
        const char* object;
        const char* title;
        std::function<void()> open;
        QStringList buttons; // name=caption
        bool named;          // the heading Label1 and the period boxes
        int rows;
        const char* dataset;
    } cases[] = {
        {"TRELEVE_CLIENT",
         "Relevé client",
         [&] { showCustomerStatement(company->context(), request()); },
         {"cxButton2=Imprimer", "SpeedButton1=Excel", "cxButton5=Fermer"},
         true,
         6,
         "RELEVE_CLEINT"},
        {"TRELEVE_FOURNISSEUR",
         "Relevé fournisseur",
         [&] { showSupplierStatement(company->context(), request()); },
         {"cxButton2=Imprimer", "SpeedButton1=Exc", "cxButton5=Fermer"},
         true,
         3,
         "RELEVE_FOURNISSEUR"},
        {"TRELEVE_CLIENT_DETAIL",
         "Relevé client détaillé",
         [&] { showCustomerDetailedStatement(company->context(), request()); },
         {"cxButton2=Imprimer", "cxButton1=Selection", "SpeedButton1=Exc", "cxButton5=Fermer"},
         true,
         4,
         "RELEVE_CLEINT_DETAIL"},
        {"TRELEVE_FOURNISSEUR_DETAIL",
         "Relevé fournisseur détaillé",
         [&] { showSupplierDetailedStatement(company->context(), request()); },
         {"cxButton2=Imprimer", "cxButton1=Selection", "SpeedButton1=Exc", "cxButton5=Fermer"},
         true,
         3, // the purchase's line and total, the settlements; no opening line: it owes nothing as a supplier
         "releve_fournisseur_detail"},
        {"TSORTIES_CLIENT",
         "Liste des produits à commander",
         [&] { showGoodsDeliveredToCustomer(company->context(), request()); },
         {"cxButton1=Imprimer", "cxButton2=Vers Excel", "fermer=Fermer"},
         false,
         0,
         "SORTIES_CLIENTS"},
        {"Treleve_client_fournisseur",
         "Relevé client",
         [&] { showCombinedStatement(company->context(), request(), 1234.5_m); },
         {"cxButton2=Imprimer", "cxButton5=Fermer"},
         true,
         6,
         "RELEVE_FOURNISSEUR"},
        {"Tdetails_clients_fournisseurs",
         "Relevé client détaillé",
         [&] { showCombinedDetailedStatement(company->context(), request()); },
         {"cxButton2=Imprimer", "Button1=Vers Excel", "cxButton5=Fermer"},
         true,
         4,
         "releve_fournisseur_detail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        int shown = 0;
        script = [&](widgets::ReportScreen& s) {
            ++shown;
            EXPECT_EQ(s.objectName(), QLatin1String(c.object));
            EXPECT_EQ(s.windowTitle(), QString::fromUtf8(c.title));
            for (const QString& b : c.buttons) {
                const QStringList nc = b.split(QLatin1Char('='));
                QPushButton* button = buttonOf(s, nc[0].toLatin1().constData());
                if (button) {
                    EXPECT_EQ(button->text(), nc[1]);
                    EXPECT_TRUE(button->isEnabled()) << b.toStdString();
                }
            }
            auto* label = s.findChild<QLabel*>(QStringLiteral("Label1"));
            EXPECT_EQ(label != nullptr, c.named);
            if (label)
                EXPECT_EQ(label->text(), QStringLiteral("SARL Tiers Mixte"));
            EXPECT_EQ(s.DU != nullptr, c.named);
            if (c.named) {
                EXPECT_EQ(s.DU->date(), kFrom);
                EXPECT_EQ(s.AU->date(), kTo);
                EXPECT_EQ(s.grid()->dataset().recordCount(), c.rows);
            }
            EXPECT_TRUE(dm().ds(QLatin1String(c.dataset)).isActive());
        };
        c.open();
        EXPECT_EQ(shown, 1);
        EXPECT_FALSE(dm().ds(QLatin1String(c.dataset)).isActive()) << "closed after the screen";
    }
    EXPECT_TRUE(company->ui.messages.isEmpty()) << company->ui.messages.join("; ").toStdString();
}

// The customer statement: its lines and footer, the period boxes reopening the same customer, the named
// print and the workbook read back.
TEST_F(StatementScreens, CustomerStatementReopensPrintsAndExports)
{
    script = [&](widgets::ReportScreen& s) {
        data::Dataset& d = s.dataset();
        ASSERT_EQ(d.recordCount(), 6);
        d.last();
        EXPECT_EQ(d.field("SOLDE").asMoney(), 3000_m); // 500 + 1000 - 400 + 2380 - 380 - 100
        EXPECT_EQ(s.footerText("VENTE"), formatNumber(3880_m, QStringLiteral("0,0.00")));
        EXPECT_EQ(s.footerText("REGLT"), formatNumber(880_m, QStringLiteral("0,0.00")));

        // A later start: what lies before it comes back as totals the day before.
        s.DU->setDate(QDate(2025, 3, 6));
        s.reload();
        QStringList labels;
        for (int r = 0; r < d.recordCount(); ++r)
            labels << d.valueAt(r, d.field("LIBELLE").index()).toString();
        EXPECT_EQ(labels, (QStringList{QString::fromUtf8("SOLDE DEBUT DE L'EXERCICE"),
                                       QString::fromUtf8("TOTAL FACTURE DE VENTE ANT."),
                                       QString::fromUtf8("TOTAL BON REGL CLIENT ANT."),
                                       QString::fromUtf8("FACTURE D'AVOIR N° :00103")}));
        d.last();
        EXPECT_EQ(d.field("SOLDE").asMoney(), 3000_m);

        buttonOf(s, "cxButton2")->click();
        const QString text = lastPrintText();
        EXPECT_TRUE(text.contains(QStringLiteral("RELEVE CLIENT : SARL Tiers Mixte"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Du 06/03/2025 au 31/03/2025"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8("FACTURE D'AVOIR N° :00103"))) << text.toStdString();
        EXPECT_TRUE(plainSpaces(text).contains(plainSpaces(formatNumber(3000_m, QStringLiteral("#,0.00")))))
            << text.toStdString();

        buttonOf(s, "SpeedButton1")->click();
        EXPECT_EQ(opener.opened, QStringList{workbook});
        const excel::WorkbookReader reader(workbook);
        const excel::Sheet sheet = reader.sheet(0).value_or(excel::Sheet{});
        ASSERT_EQ(sheet.rowCount(), 5);
        EXPECT_EQ(sheet.cell(0, 0), QVariant(QStringLiteral("DATES")));
        EXPECT_EQ(sheet.cell(0, 5), QVariant(QStringLiteral("SOLDES")));
        EXPECT_EQ(sheet.cell(4, 1), QVariant(QString::fromUtf8("FACTURE D'AVOIR N° :00103")));
        EXPECT_EQ(sheet.cell(4, 5), QVariant(3000.0));
    };
    showCustomerStatement(company->context(), request());
    EXPECT_TRUE(company->ui.messages.isEmpty()) << company->ui.messages.join("; ").toStdString();
}

// The detailed statement's "Selection": the grid under the company's identity lines and one title line,
// pressed twice as once.
TEST_F(StatementScreens, DetailedSelectionPrintsTheGridUnderTheCompanyHeader)
{
    script = [&](widgets::ReportScreen& s) {
        buttonOf(s, "cxButton1")->click();
        buttonOf(s, "cxButton1")->click();
        ASSERT_EQ(previewed.size(), 2u);
        const QString text = lastPrintText();
        EXPECT_EQ(text.count(QStringLiteral("Relevé fournisseur : SARL Tiers Mixte")), 1)
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Adresse : "))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("TOTAL B.R. N° : F-9"))) << text.toStdString();
    };
    showSupplierDetailedStatement(company->context(), request());
}

// The combined detailed statement: its print carries the period's totals and both balances, the customer's
// counted from the year's first day; its workbook holds both grids, one per sheet.
TEST_F(StatementScreens, CombinedDetailedStatementPrintsTotalsAndWritesOneWorkbook)
{
    const CombinedTotals t = combinedTotals(dm().TR_VORTA, kBoth, QDate(2025, 1, 1), kFrom, kTo);
    EXPECT_EQ(t.sales, 2280_m);
    EXPECT_EQ(t.customerPayments, 380_m);
    EXPECT_EQ(t.purchases, 1500_m);
    EXPECT_EQ(t.supplierPayments, 1200_m);
    // The customer's 500 + 1000 - 400 before the period, less the supplier's balance then: nothing, his
    // opening balance of 500 being what he owes as a customer only.
    EXPECT_EQ(t.balanceBefore, 1100_m);
    EXPECT_EQ(t.balance, 3000_m - (1500_m - 1200_m));

    script = [&](widgets::ReportScreen& s) {
        EXPECT_EQ(s.extraGrid(0)->dataset().recordCount(), 3);
        buttonOf(s, "cxButton2")->click();
        const QString text = lastPrintText();
        EXPECT_TRUE(text.contains(QStringLiteral("Relevé fournisseur détaillé"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("TOTAL FACTURE N0 : 00102"))) << text.toStdString();
        const QString plain = plainSpaces(text);
        for (const Money& figure : {2280_m, 380_m, 1500_m, 1200_m, 1100_m, 2700_m})
            EXPECT_TRUE(plain.contains(plainSpaces(formatNumber(figure, QStringLiteral("#,0.00")))))
                << figure.toString().toStdString() << "\n"
                << text.toStdString();

        buttonOf(s, "Button1")->click();
        EXPECT_EQ(opener.opened, QStringList{workbook});
        const excel::WorkbookReader reader(workbook);
        EXPECT_EQ(reader.sheetNames(), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Sheet2")}));
        const excel::Sheet customer = reader.sheet(0).value_or(excel::Sheet{});
        const excel::Sheet supplier = reader.sheet(1).value_or(excel::Sheet{});
        EXPECT_EQ(customer.rowCount(), 1 + s.dataset().recordCount());
        EXPECT_EQ(supplier.rowCount(), 1 + 3);
        EXPECT_EQ(supplier.cell(0, 1), QVariant(QStringLiteral("NUM PIECES")));
    };
    showCombinedDetailedStatement(company->context(), request());
    EXPECT_TRUE(company->ui.messages.isEmpty()) << company->ui.messages.join("; ").toStdString();
}

// The detailed customer statement keeps its grid's layout in "releve_client_detail.ini" beside the
// program: a column hidden in one showing is hidden in the next.
TEST_F(StatementScreens, DetailedCustomerStatementKeepsItsGridLayout)
{
    int showing = 0;
    script = [&](widgets::ReportScreen& s) {
        const int unit = s.grid()->columnsModel()->columnOf(QStringLiteral("UNITE"));
        ASSERT_GE(unit, 0);
        if (showing++ == 0) {
            EXPECT_FALSE(s.grid()->isColumnHidden(unit));
            s.grid()->setColumnHidden(unit, true);
        } else {
            EXPECT_TRUE(s.grid()->isColumnHidden(unit)) << "the layout put back";
        }
    };
    showCustomerDetailedStatement(company->context(), request());
    EXPECT_TRUE(QFile::exists(
        QDir(company->programFolder.path()).filePath(QStringLiteral("releve_client_detail.ini"))));
    showCustomerDetailedStatement(company->context(), request());
    EXPECT_EQ(showing, 2);
}
