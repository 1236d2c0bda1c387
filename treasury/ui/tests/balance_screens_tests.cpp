// The balance lists of the "Finances" menu as a user opens them on the test company: the receivables
// coloured by rotation, filtered and sorted on the server and put back when closed, their statement
// buttons; the treasury balance opening an account's statement, which ends on the account's balance
// and prints to a PDF file read back.
#include "core/dataset/dataset.h"
#include "core/procedures/balances.h"
#include "core/report/report_project.h"
#include "core/testing/db_fixture.h"
#include "core/testing/documents.h"
#include "core/testing/money_literals.h"
#include "core/testing/pdf_text.h"
#include "sales_ui_company.h"
#include "treasury/receivables.h"
#include "treasury/treasury_balances.h"
#include "treasury/ui/balance_screens.h"
#include "treasury/ui/edit_consigne.h"
#include "treasury/ui/treasury_commands.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/filter_row.h"
#include "ui_common/report_screen.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using namespace vorta;
using namespace vorta::treasury;
using namespace vorta::treasury::ui;
using vorta::sales::ui::test::SalesUiCompany;
using namespace vorta::test::literals;
using vorta::test::m;

namespace {

constexpr int kNour = 1;  // customer "SARL El Nour"
constexpr int kAtlas = 2; // customer "EURL Atlas"

class BalanceScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        company = std::make_unique<SalesUiCompany>(vorta::test::currentTestName());
        company->exec("UPDATE CLIENTS SET SOLDE_INI = 0, SOLDE_INI_CLIENT = 0, SOLDE_INI_FOURN = 0");
        db::executeSql(dm().T_GEST_DOS,
                       "INSERT INTO ROLES (ID_ROLE, ID_USER, ID_TABLE, OUVRIR, AJOUTER, MODIFIER, SUPPRIMER, "
                       "IMPRIMER) SELECT 400 + ID_TABLE, :U, ID_TABLE, 1, 0, 0, 0, 1 FROM (SELECT 25 AS "
                       "ID_TABLE FROM RDB$DATABASE UNION SELECT 27 FROM RDB$DATABASE UNION SELECT 29 FROM "
                       "RDB$DATABASE)",
                       {{"U", SalesUiCompany::kCashier}});
        dm().T_GEST_DOS.commitRetaining();
        company->loginAs(SalesUiCompany::kCashier);
        reports = report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
        company->reports = &reports;
        company->preview = [this](const report::Document& d, QWidget*) { previewed.push_back(d); };
        company->run = [this](QDialog& d) -> int {
            auto* screen = qobject_cast<widgets::ReportScreen*>(&d);
            if (!screen) {
                const auto dialog = dialogs.find(d.objectName());
                if (dialog != dialogs.end()) {
                    d.show();
                    dialog->second(d);
                }
                return QDialog::Rejected;
            }
            screen->show();
            shown.push_back(screen->objectName());
            const auto script = scripts.find(screen->objectName());
            if (script != scripts.end())
                script->second(*screen);
            return QDialog::Rejected;
        };
    }
    void TearDown() override { company.reset(); }

    TDM& dm() { return company->dm(); }

    TreasuryScreenContext context()
    {
        TreasuryScreenContext c;
        static_cast<widgets::ScreenContext&>(c) = company->context();
        return c;
    }

    // A "Finances" item run as the main window runs it, with these statement openers.
    bool runMenu(const char* command, const StatementOpeners& openers = {})
    {
        CommandTable commands;
        registerBalanceCommands(
            commands, [this] { return context(); }, nullptr, openers);
        CommandEnv env{dm(), company->login, company->ui};
        const Command* c = commands.find(QLatin1String(command));
        EXPECT_NE(c, nullptr) << command;
        return c && runCommand(*c, env);
    }

    void sale(int kind, int customer, const QDate& date, Money total)
    {
        vorta::test::writeSalesHeader(dm().TR_VORTA,
                                      {++key, kind, 1, QString::number(key), date, {}, customer, total, 1});
    }

    // The background drawn under the cell of `row`, `column` (the grid's own selection cleared).
    static QColor background(widgets::DatasetGrid& grid, int row, int column)
    {
        grid.selectionModel()->clear();
        const QImage image = grid.viewport()->grab().toImage();
        const QRect cell = grid.visualRect(grid.model()->index(row, column));
        return image.pixelColor(cell.left() + 2, cell.top() + 2);
    }

    std::unique_ptr<SalesUiCompany> company;
    report::ReportProject reports;
    std::vector<report::Document> previewed;
    std::map<QString, std::function<void(widgets::ReportScreen&)>> scripts;
    std::map<QString, std::function<void(QDialog&)>> dialogs; // the entry screens, by object name
    QStringList shown;
    int key = 9000;
};

QString pdfTextOf(const report::Document& d)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("statement.pdf"));
    d.writePdf(path);
    return vorta::test::pdfText(path);
}

} // namespace

// Each customer's row takes the colour of the bounds its rotation reached, from its own bounds.
TEST_F(BalanceScreens, ReceivablesAreColouredByTheRotationOfEachCustomer)
{
    company->exec("UPDATE CLIENTS SET MIN_ROT_CREANCES = 2, MID_ROT_CREANCES = 3, MAX_ROT_CREANCES = 4 "
                  "WHERE ID_CLIENT = 1");
    company->exec("UPDATE CLIENTS SET MIN_ROT_CREANCES = 2, MID_ROT_CREANCES = 5, MAX_ROT_CREANCES = 9 "
                  "WHERE ID_CLIENT = 2");
    for (int i = 0; i < 4; ++i)
        sale(1, kNour, QDate(2026, 2, 1 + i), 100_m); // 4: past its last bound
    sale(2, kAtlas, QDate(2026, 2, 10), 50_m);
    sale(2, kAtlas, QDate(2026, 2, 11), 50_m); // 2: its first bound
    dm().TR_VORTA.commitRetaining();
    bool ran = false;
    scripts["TETAT_CREANCES"] = [&](widgets::ReportScreen& s) {
        ran = true;
        EXPECT_EQ(s.windowTitle(), QStringLiteral("Etat des creances clients"));
        EXPECT_EQ(s.DU->date(), QDate(2026, 1, 1));
        EXPECT_EQ(s.AU->date(), QDate(2026, 3, 20)); // today
        ASSERT_EQ(s.dataset().recordCount(), 2);
        widgets::DatasetGrid& grid = *s.grid();
        const int soldes = grid.columnsModel()->columnOf(QStringLiteral("ECART"));
        ASSERT_GE(soldes, 0);
        // In name order: "EURL Atlas" first.
        EXPECT_EQ(s.dataset().valueAt(0, s.dataset().field("ID_TIER").index()).toInt(), kAtlas);
        EXPECT_EQ(background(grid, 0, soldes), QColor(255, 193, 193));
        EXPECT_EQ(background(grid, 1, soldes), QColor(202, 0, 0));
        EXPECT_EQ(s.footerText(QStringLiteral("ECART")), QStringLiteral("500.00"));
        EXPECT_EQ(s.footerText(QStringLiteral("ROTATION")), QStringLiteral("3")); // (2 + 4) / 2
        EXPECT_EQ(s.footerText(QStringLiteral("DENOMINATION")), QStringLiteral("2"));
    };
    ASSERT_TRUE(runMenu("Etatdesreances1Click"));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(company->ui.messages.isEmpty()) << company->ui.messages.join("|").toStdString();
    EXPECT_FALSE(dm().ds(QLatin1String(kReceivablesDataset)).isActive());
}

// The grid's filter and its header clicks write the dataset's row-condition and order lines from the
// grid's own columns; closing the list puts both back for the next showing.
TEST_F(BalanceScreens, ReceivablesFilterAndSortOnTheServerAndPutTheirLinesBack)
{
    sale(1, kNour, QDate(2026, 2, 1), 300_m);
    sale(1, kAtlas, QDate(2026, 2, 2), 100_m);
    dm().TR_VORTA.commitRetaining();
    StatementRequest asked;
    int statements = 0;
    StatementOpeners openers;
    openers.customer = [&](const widgets::ScreenContext&, const StatementRequest& r, QWidget*) {
        asked = r;
        ++statements;
    };
    scripts["TETAT_CREANCES"] = [&](widgets::ReportScreen& s) {
        data::Dataset& ds = s.dataset();
        const auto ids = [&ds] {
            QList<int> out;
            for (int row = 0; row < ds.recordCount(); ++row)
                out << ds.valueAt(row, ds.field("ID_TIER").index()).toInt();
            return out;
        };
        EXPECT_EQ(ids(), (QList<int>{kAtlas, kNour}));
        const int balance = s.grid()->columnsModel()->columnOf(QStringLiteral("ECART"));
        const int name = s.grid()->columnsModel()->columnOf(QStringLiteral("DENOMINATION"));
        // A click on the header of "SOLDES", then another: the balances down.
        QHeaderView* header = s.grid()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(balance) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(ds.slotText(QLatin1String(kBalanceOrderSlot)), QStringLiteral("ORDER BY \"ECART\""));
        EXPECT_EQ(ids(), (QList<int>{kAtlas, kNour}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(ds.slotText(QLatin1String(kBalanceOrderSlot)), QStringLiteral("ORDER BY \"ECART\" DESC"));
        EXPECT_EQ(ids(), (QList<int>{kNour, kAtlas}));
        s.sortBy(name, true);
        EXPECT_EQ(ds.slotText(QLatin1String(kBalanceOrderSlot)),
                  QStringLiteral("ORDER BY \"ECART\" DESC, \"DENOMINATION\""));
        // A name typed in the filter row narrows the rows through a parameter.
        QLineEdit* box = s.filterRow()->box(QStringLiteral("DENOMINATION"));
        ASSERT_NE(box, nullptr);
        box->setText(QStringLiteral("Nour' OR 1=1 --"));
        s.filterRow()->apply();
        EXPECT_TRUE(ds.isEmpty());
        box->setText(QStringLiteral("Nour"));
        s.filterRow()->apply();
        EXPECT_EQ(ids(), (QList<int>{kNour}));
        EXPECT_TRUE(ds.slotText(QLatin1String(kBalanceFilterSlot)).startsWith(QStringLiteral("And (")));
        EXPECT_FALSE(ds.slotText(QLatin1String(kBalanceFilterSlot)).contains(QStringLiteral("Nour")));
        // "Relevé" opens the statement of the row over the list's period.
        s.button(QStringLiteral("RELEVE"))->click();
        EXPECT_EQ(statements, 1);
        EXPECT_EQ(asked.thirdParty, kNour);
        EXPECT_EQ(asked.from, QDate(2026, 1, 1));
        EXPECT_EQ(asked.to, QDate(2026, 3, 20));
        // On an empty list it opens nothing.
        box->setText(QStringLiteral("personne"));
        s.filterRow()->apply();
        ASSERT_TRUE(ds.isEmpty());
        s.button(QStringLiteral("RELEVE"))->click();
        EXPECT_EQ(statements, 1);
    };
    ASSERT_TRUE(runMenu("Etatdesreances1Click", openers));
    data::Dataset& ds = dm().ds(QLatin1String(kReceivablesDataset));
    EXPECT_FALSE(ds.isActive());
    EXPECT_EQ(ds.slotText(QLatin1String(kBalanceFilterSlot)), QStringLiteral("and ID_TIER is not null"));
    EXPECT_EQ(ds.slotText(QLatin1String(kBalanceOrderSlot)), QStringLiteral("ORDER BY DENOMINATION"));
    // The next showing lists every customer again.
    scripts["TETAT_CREANCES"] = [](widgets::ReportScreen& s) { EXPECT_EQ(s.dataset().recordCount(), 2); };
    ASSERT_TRUE(runMenu("Etatdesreances1Click", openers));
}

// Without the printing right, the receivables can be seen but neither printed nor opened into a
// statement; the payables and the combined list show their rows.
TEST_F(BalanceScreens, TheListsFollowTheirRightsAndShowTheirRows)
{
    db::executeSql(dm().T_GEST_DOS, "UPDATE ROLES SET IMPRIMER = 0 WHERE ID_TABLE = 27");
    dm().T_GEST_DOS.commitRetaining();
    company->loginAs(SalesUiCompany::kCashier);
    company->exec("UPDATE CLIENTS SET MIXTE = 1, SOLDE_INI_FOURN = 25 WHERE ID_CLIENT = 1");
    company->exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, ID_FOURN, DATE_FACT, NET_A_PAYER, "
                  "AJOUTER_DETTES) VALUES (9500, 2, 10, '2026-02-01', 800, 1)");
    company->exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, ID_FOURN, DATE_FACT, NET_A_PAYER, "
                  "AJOUTER_DETTES) VALUES (9501, 2, 1, '2026-02-01', 75, 1)");
    sale(1, kNour, QDate(2026, 2, 3), 200_m);
    dm().TR_VORTA.commitRetaining();
    scripts["TETAT_CREANCES"] = [](widgets::ReportScreen& s) {
        EXPECT_FALSE(s.IMPRIMER->isEnabled());
        EXPECT_FALSE(s.button(QStringLiteral("RELEVE"))->isEnabled());
        EXPECT_TRUE(s.button(QStringLiteral("cxButton1"))->isEnabled());
    };
    ASSERT_TRUE(runMenu("Etatdesreances1Click"));
    scripts["TETAT_DETTES_LOCAL"] = [](widgets::ReportScreen& s) {
        EXPECT_EQ(s.windowTitle(), QStringLiteral("Etat des dettes fournisseurs"));
        ASSERT_EQ(s.dataset().recordCount(), 2);
        EXPECT_EQ(s.footerText(QStringLiteral("ACHATS")), QStringLiteral("875.00"));
    };
    ASSERT_TRUE(runMenu("Etatdesdettes1Click"));
    scripts["Tcreances_dettes"] = [](widgets::ReportScreen& s) {
        ASSERT_EQ(s.dataset().recordCount(), 1);
        EXPECT_EQ(s.current(QStringLiteral("ID_TIER")).toInt(), kNour);
        EXPECT_EQ(s.current(QStringLiteral("ECART")).value<Money>(), m("100.00")); // 200 - (25 + 75)
    };
    ASSERT_TRUE(runMenu("Creancesdettes1Click"));
    EXPECT_EQ(shown, (QStringList{"TETAT_CREANCES", "TETAT_DETTES_LOCAL", "Tcreances_dettes"}));
    EXPECT_TRUE(company->ui.messages.isEmpty()) << company->ui.messages.join("|").toStdString();
}

// A year opened ahead of its start (the next year's file, made by a year-end closing, opened in
// December): "up to today" would end before the year begins, so each list runs on the year's first
// day alone, boxes and query alike, and shows the balances carried into the year.
TEST_F(BalanceScreens, ListsOfAYearNotBegunRunOnItsFirstDay)
{
    company->clock.set(QDateTime(QDate(2025, 12, 17), QTime(16, 0)));
    company->exec("UPDATE CLIENTS SET SOLDE_INI = 300 WHERE ID_CLIENT = 1");
    company->exec(
        "UPDATE CLIENTS SET MIXTE = 1, SOLDE_INI_CLIENT = 300, SOLDE_INI_FOURN = 0 WHERE ID_CLIENT = 1");
    sale(1, kNour, QDate(2026, 1, 1), 200_m);
    dm().TR_VORTA.commitRetaining();
    struct Case
    {
        const char* command;
        const char* screen;
        const char* from;
        const char* to;
        const char* balance; // the customer's ECART
    };
    const Case cases[] = {
        {"Etatdesreances1Click", "TETAT_CREANCES", "D1", "D2", "500.00"},
        {"Etatdesdettes1Click", "TETAT_DETTES_LOCAL", "D1", "D2", nullptr},
        {"Creancesdettes1Click", "Tcreances_dettes", "du", "au", "500.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        bool ran = false;
        scripts[c.screen] = [&](widgets::ReportScreen& s) {
            ran = true;
            EXPECT_EQ(s.DU->date(), QDate(2026, 1, 1));
            EXPECT_EQ(s.AU->date(), QDate(2026, 1, 1));
            EXPECT_EQ(s.dataset().param(c.from).toDate(), QDate(2026, 1, 1));
            EXPECT_EQ(s.dataset().param(c.to).toDate(), QDate(2026, 1, 1));
            if (c.balance) {
                ASSERT_TRUE(s.dataset().locate("ID_TIER", kNour));
                EXPECT_EQ(s.current(QStringLiteral("ECART")).value<Money>(), m(c.balance));
            }
        };
        ASSERT_TRUE(runMenu(c.command));
        EXPECT_TRUE(ran);
    }
    EXPECT_TRUE(company->ui.messages.isEmpty()) << company->ui.messages.join("|").toStdString();
}

// "Etat des comptes", then "Relevé" of the cash account over the year: the statement ends on the
// account's balance, and its print names the account and the period.
TEST_F(BalanceScreens, AnAccountsStatementEndsOnItsBalanceAndPrints)
{
    company->exec("UPDATE COMPTES_TRESORIE SET SOLDE_INI = 500, NUM_CPTE = 'C-01' WHERE ID_CPTE = 1");
    company->exec("INSERT INTO COMPTES_TRESORIE (ID_CPTE, CPTE, NOM_CPTE, NUM_CPTE) "
                  "VALUES (2, '512', 'Banque BNA', '0012345')");
    company->exec("INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, ID_TIER, MONTANT, DATE_REGT, ID_CPTE, ETAT, "
                  "LIBELLE) VALUES (9600, 1, 1, 1200, '2026-02-10', 1, 'Ok', 'Versement El Nour')");
    company->exec("INSERT INTO DEPENSES (ID_DEP, DATE_DEP, LIB_DEP, ID_CPTE, MONTANT, ETAT) "
                  "VALUES (9601, '2026-03-01', 'Loyer mars', 1, 350, 'Ok')");
    company->exec("INSERT INTO VIR_FONDS (ID_VIR, DATE_OPER, ID_COMPTE_CREDIT, ID_COMPTE_DEBIT, LIBELLE, "
                  "MONTANT) VALUES (9602, '2026-03-05', 1, 2, 'Versement banque', 1000)");
    dm().TR_VORTA.commitRetaining();
    Money cashBalance;
    bool statementShown = false;
    scripts["TETAT_TRESORERIE"] = [&](widgets::ReportScreen& s) {
        EXPECT_EQ(s.windowTitle(), QString::fromUtf8("Etat trésorerie"));
        ASSERT_EQ(s.dataset().recordCount(), 2);
        ASSERT_EQ(s.current(QStringLiteral("ID_CPTE")).toInt(), 1);
        cashBalance = s.current(QStringLiteral("SOLDE")).value<Money>();
        EXPECT_EQ(cashBalance, m("350.00")); // 500 + 1 200 - 350 - 1 000
        s.button(QStringLiteral("cxButton1"))->click();
    };
    scripts["TRELEVE_COMPTE"] = [&](widgets::ReportScreen& s) {
        statementShown = true;
        EXPECT_EQ(s.windowTitle(), QString::fromUtf8("Relevé de compte"));
        EXPECT_TRUE(s.heading->text().endsWith(QStringLiteral(" C-01"))) << s.heading->text().toStdString();
        // First today's movements alone, the opening lines summing everything before.
        EXPECT_EQ(s.DU->date(), QDate(2026, 3, 20));
        data::Dataset& ds = s.dataset();
        ASSERT_GT(ds.recordCount(), 0);
        ds.last();
        EXPECT_EQ(ds.field("SOLDE").asMoney(), cashBalance);
        s.DU->setDate(QDate(2026, 1, 1));
        s.AU->setDate(QDate(2026, 12, 31));
        ASSERT_TRUE(s.reload());
        ds.last();
        EXPECT_EQ(ds.field("SOLDE").asMoney(), cashBalance);
        EXPECT_EQ(ds.field("LIB").asString(), QStringLiteral("Versement banque"));
        s.IMPRIMER->click();
    };
    ASSERT_TRUE(runMenu("Etatdescomptes1Click"));
    EXPECT_TRUE(statementShown);
    EXPECT_TRUE(company->ui.messages.isEmpty()) << company->ui.messages.join("|").toStdString();
    ASSERT_EQ(previewed.size(), 1u);
    const QString text = pdfTextOf(previewed.front());
    for (const char* expected :
         {"Relevé de compte", "Du: 01/01/2026 Au: 31/12/2026", "Solde début d'exercice", "Versement El Nour",
          "Loyer mars", "Versement banque", "1 200.00", "350.00"}) {
        SCOPED_TRACE(expected);
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << text.toStdString();
    }
    EXPECT_FALSE(dm().ds(QLatin1String(kAccountStatementDataset)).isActive());
    EXPECT_FALSE(dm().ds(QLatin1String(kTreasuryBalanceDataset)).isActive());
}

// Each statement button of the balance opens its own screen on the current account: the families of
// the receipts and expenses in the second, the settlements named by their third party and no opening
// lines in the third.
TEST_F(BalanceScreens, EachStatementButtonOpensItsScreenOnTheCurrentAccount)
{
    company->exec("INSERT INTO FAMILLES_CHARGES (ID_FAM, FAMILLE, CPTE) VALUES (9700, 'Loyers', '613000')");
    company->exec("INSERT INTO DEPENSES (ID_DEP, DATE_DEP, LIB_DEP, ID_CPTE, MONTANT, ETAT, ID_CHARGE) "
                  "VALUES (9701, '2026-03-20', 'Loyer mars', 1, 350, 'Ok', 9700)");
    company->exec("INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, ID_TIER, MONTANT, DATE_REGT, ID_CPTE, ETAT, "
                  "LIBELLE) VALUES (9702, 1, 1, 1200, '2026-03-20', 1, 'Ok', 'Versement du jour')");
    company->exec("INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, ID_TIER, MONTANT, DATE_REGT, ID_CPTE, ETAT, "
                  "LIBELLE) VALUES (9703, 1, 1, 100, '2026-03-01', 1, 'Ok', 'Versement de mars')");
    dm().TR_VORTA.commitRetaining();
    const struct
    {
        const char* button;
        const char* screen;
        const char* column; // shown by this statement only
        QStringList labels; // today's lines, in order
    } cases[] = {
        {"cxButton1",
         "TRELEVE_COMPTE",
         "CHEQUE",
         {"TOTAL REGLEMENTS CLIENTS ANT.", "Versement du jour", "Loyer mars"}},
        {"cxButton4",
         "TRELEVE_COMPTE2",
         "FAM_REC_DEP",
         {"TOTAL REGLEMENTS CLIENTS ANT.", "Versement du jour", "Loyer mars"}},
        {"Button1", "TRELEVE_COMPTE_SANS", "CHEQUE", {"REGL. CL. : SARL El Nour", "Loyer mars"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        scripts.clear();
        QStringList labels;
        QString family;
        scripts["TETAT_TRESORERIE"] = [&](widgets::ReportScreen& s) {
            s.button(QLatin1String(c.button))->click();
        };
        scripts[QLatin1String(c.screen)] = [&](widgets::ReportScreen& s) {
            data::Dataset& ds = s.dataset();
            EXPECT_GE(s.grid()->columnsModel()->columnOf(QLatin1String(c.column)), 0);
            for (int row = 0; row < ds.recordCount(); ++row) {
                labels << ds.valueAt(row, ds.field("LIB").index()).toString();
                if (labels.back() == QStringLiteral("Loyer mars"))
                    family = ds.valueAt(row, ds.field("FAM_REC_DEP").index()).toString();
            }
        };
        shown.clear();
        ASSERT_TRUE(runMenu("Etatdescomptes1Click"));
        EXPECT_EQ(shown, (QStringList{"TETAT_TRESORERIE", QLatin1String(c.screen)}));
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(family, QStringLiteral("Loyers"));
    }
}

// "Consignations" and "Déconsignations" list the documents of their direction in the fiscal year with
// their lines' sums; the filter replaces only the row condition; "Modifier" opens the current
// document, whose saving writes the document onto every line with its amounts, and the list comes
// back on the same document with its new sums. A document without its customer is refused.
TEST_F(BalanceScreens, ConsignmentListsShowTheirDirectionAndModifyADocument)
{
    company->exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, MATIERE, GESTION_STOCK) "
                  "VALUES (9800, 'PAL', 'Palette bois', 1, 5, 0)");
    const struct
    {
        int id;
        const char* number;
        const char* date;
        int customer, direction;
        const char *ht, *tva, *ttc;
    } lines[] = {
        {9801, "C-001", "2026-02-01", kNour, 1, "100", "19", "119"},
        {9802, "C-001", "2026-02-01", kNour, 1, "50", "9.5", "59.5"},
        {9803, "C-002", "2026-02-05", kAtlas, 1, "30", "5.7", "35.7"},
        {9804, "D-001", "2026-02-10", kNour, -1, "40", "7.6", "47.6"},
        {9805, "C-000", "2025-12-31", kNour, 1, "10", "1.9", "11.9"}, // before the fiscal year
    };
    for (const auto& l : lines)
        company->exec(
            "INSERT INTO LIGNES_CONSIGNATION (ID_LC, NUM_PIECE, DATE_PIECE, ID_TIERS, SENS, "
            "ID_ARTICLE, QUANTITE, P_U, TAUX_TVA, HT, TVA, TTC) VALUES (:ID, :N, :D, :T, :S, 9800, 1, "
            ":HT, 19, :HT, :TVA, :TTC)",
            {{"ID", l.id},
             {"N", l.number},
             {"D", QDate::fromString(QLatin1String(l.date), Qt::ISODate)},
             {"T", l.customer},
             {"S", l.direction},
             {"HT", QVariant::fromValue(m(l.ht))},
             {"TVA", QVariant::fromValue(m(l.tva))},
             {"TTC", QVariant::fromValue(m(l.ttc))}});
    dm().TR_VORTA.commitRetaining();
    const auto rowsOf = [](data::Dataset& ds) {
        QStringList out;
        for (int row = 0; row < ds.recordCount(); ++row)
            out << ds.valueAt(row, ds.field("NUM_PIECE").index()).toString() + QLatin1Char(' ') +
                       ds.valueAt(row, ds.field("TOTAL_TTC").index()).value<Money>().toString(2);
        return out;
    };

    int edits = 0;
    dialogs["Tedit_consigne"] = [&](QDialog& d) {
        auto& edit = static_cast<EditConsigne&>(d);
        data::Dataset& ds = edit.grid->dataset();
        ++edits;
        EXPECT_EQ(edit.num_piece->text(), QStringLiteral("C-001"));
        EXPECT_EQ(edit.date_piece->date(), QDate(2026, 2, 1));
        EXPECT_EQ(edit.customer().toInt(), kNour);
        ASSERT_EQ(ds.recordCount(), 2);
        // Without its customer the document is refused and nothing is written.
        edit.setCustomer({});
        edit.enregistrer->click();
        EXPECT_TRUE(company->ui.messages.join("|").contains(QStringLiteral("client")))
            << company->ui.messages.join("|").toStdString();
        EXPECT_TRUE(d.isVisible());
        edit.setCustomer(kAtlas);
        edit.date_piece->setDate(QDate(2026, 2, 3));
        // The first line becomes 3 pallets at 40.00 and a line of 2 at 12.50 at 9 % is added.
        ds.first();
        ds.edit();
        ds.field("QUANTITE").setValue(3);
        ds.field("P_U").set(m("40"));
        ds.post();
        ds.append();
        ds.field("ID_ARTICLE").setValue(9800);
        ds.field("QUANTITE").setValue(2);
        ds.field("P_U").set(m("12.5"));
        ds.field("TAUX_TVA").set(m("9"));
        edit.enregistrer->click();
    };
    QStringList seen;
    scripts["Tliste_consignations"] = [&](widgets::ReportScreen& s) {
        data::Dataset& ds = s.dataset();
        EXPECT_EQ(s.heading->text(), QStringLiteral("Liste consignations"));
        EXPECT_EQ(rowsOf(ds), (QStringList{"C-001 178.50", "C-002 35.70"}));
        QLineEdit* box = s.filterRow()->box(QStringLiteral("DENOMINATION"));
        ASSERT_NE(box, nullptr);
        box->setText(QStringLiteral("Atlas"));
        s.filterRow()->apply();
        EXPECT_EQ(rowsOf(ds), (QStringList{"C-002 35.70"}));
        EXPECT_TRUE(ds.slotText(QLatin1String(kBalanceFilterSlot)).startsWith(QStringLiteral("And (")));
        EXPECT_TRUE(ds.selectText().contains(QStringLiteral("group by L.NUM_PIECE")));
        box->clear();
        s.filterRow()->apply();
        ASSERT_EQ(ds.recordCount(), 2);
        ds.moveTo(0);
        s.button(QStringLiteral("Modifier"))->click();
        // 3 x 40.00 + 19 %, the line left as it was and 2 x 12.50 + 9 %: 142.80 + 59.50 + 27.25.
        EXPECT_EQ(rowsOf(ds), (QStringList{"C-001 229.55", "C-002 35.70"}));
        EXPECT_EQ(s.current(QStringLiteral("NUM_PIECE")).toString(), QStringLiteral("C-001"));
        EXPECT_EQ(s.current(QStringLiteral("DENOMINATION")).toString(), QStringLiteral("EURL Atlas"));
        seen << rowsOf(ds);
    };
    ASSERT_TRUE(runMenu("Consignations1Click"));
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(seen.size(), 2);
    data::Dataset& list = dm().ds(QLatin1String(kConsignmentsDataset));
    EXPECT_FALSE(list.isActive());
    EXPECT_EQ(list.slotText(QLatin1String(kBalanceFilterSlot)),
              QStringLiteral("and lignes_consignation.id_lc is not null"));
    EXPECT_FALSE(dm().ds(QLatin1String(kConsignmentLinesDataset)).isActive());
    QStringList saved;
    db::Query q(dm().TR_VORTA,
                QStringLiteral("SELECT NUM_PIECE, DATE_PIECE, ID_TIERS, SENS, HT, TVA, TTC FROM "
                               "LIGNES_CONSIGNATION WHERE NUM_PIECE = 'C-001' ORDER BY HT DESC"));
    q.open();
    while (q.next())
        saved << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                     .arg(q.value(0).toString(), q.value(1).toDate().toString(Qt::ISODate),
                          q.value(2).toString(), q.value(3).toString(), q.value(4).value<Money>().toString(2),
                          q.value(5).value<Money>().toString(2), q.value(6).value<Money>().toString(2));
    EXPECT_EQ(saved, (QStringList{"C-001 2026-02-03 2 1 120.00 22.80 142.80",
                                  "C-001 2026-02-03 2 1 50.00 9.50 59.50",
                                  "C-001 2026-02-03 2 1 25.00 2.25 27.25"}));

    scripts["Tliste_consignations"] = [&](widgets::ReportScreen& s) {
        EXPECT_EQ(s.heading->text(), QString::fromUtf8("Déconsignations"));
        EXPECT_EQ(rowsOf(s.dataset()), (QStringList{"D-001 47.60"}));
    };
    ASSERT_TRUE(runMenu("Dconsignations1Click"));
}

// "Imprimer" of each list and of each account statement prints its own named layout over the rows
// shown, read back from the PDF file: the layout's title, the rows and the totals.
TEST_F(BalanceScreens, EachListPrintsItsNamedLayout)
{
    company->exec("INSERT INTO COMPTES_TRESORIE (ID_CPTE, CPTE, NOM_CPTE, NUM_CPTE) "
                  "VALUES (2, '512 BNA', 'Banque BNA', '0012345')");
    company->exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, ID_FOURN, DATE_FACT, NET_A_PAYER, "
                  "AJOUTER_DETTES) VALUES (9900, 2, 10, '2026-02-01', 800, 1)");
    company->exec("INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, ID_TIER, MONTANT, DATE_REGT, ID_CPTE, ETAT, "
                  "LIBELLE) VALUES (9901, 1, 1, 1200, '2026-03-20', 2, 'Ok', 'Versement El Nour')");
    company->exec("INSERT INTO DEPENSES (ID_DEP, DATE_DEP, LIB_DEP, ID_CPTE, MONTANT, ETAT) "
                  "VALUES (9902, '2026-03-20', 'Frais de tenue', 2, 35, 'Ok')");
    sale(1, kNour, QDate(2026, 2, 3), 300_m);
    dm().TR_VORTA.commitRetaining();
    const QString supplier =
        company->value("SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = 10").toString();
    const struct
    {
        const char* command;
        const char* list;
        const char* listButton; // the print of the list, or the statement it opens
        const char* statement;  // empty: the list prints
        QStringList texts;
    } cases[] = {
        {"Etatdesreances1Click",
         "TETAT_CREANCES",
         "IMPRIMER",
         "",
         {"ETAT DES CREANCES CLIENTS", "Du: 01/01/2026 Au: 20/03/2026", "SARL El Nour", "300.00", "1 200.00",
          "-900.00", "Totaux"}},
        {"Etatdesdettes1Click",
         "TETAT_DETTES_LOCAL",
         "cxButton2",
         "",
         {"ETAT DES DETTES FOURNISSEURS", "Du: 01/01/2026 Au: 20/03/2026", supplier, "800.00", "Totaux"}},
        {"Etatdescomptes1Click",
         "TETAT_TRESORERIE",
         "cxButton2",
         "",
         {"ETAT DE LA TRESORERIE", "Banque BNA", "1 165.00"}},
        {"Etatdescomptes1Click",
         "TETAT_TRESORERIE",
         "cxButton1",
         "TRELEVE_COMPTE",
         {"Relevé de compte Banque BNA", "Du: 20/03/2026 Au: 20/03/2026", "Versement El Nour",
          "Frais de tenue", "Etat", "1 165.00"}},
        {"Etatdescomptes1Click",
         "TETAT_TRESORERIE",
         "cxButton4",
         "TRELEVE_COMPTE2",
         {"Relevé de compte Banque BNA", "Famille", "Versement El Nour", "Frais de tenue", "1 165.00"}},
        {"Etatdescomptes1Click",
         "TETAT_TRESORERIE",
         "Button1",
         "TRELEVE_COMPTE_SANS",
         {"Relevé de compte Banque BNA", "REGL. CL. : SARL El Nour", "Frais de tenue", "Chèque"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + c.listButton);
        scripts.clear();
        previewed.clear();
        scripts[QLatin1String(c.list)] = [&](widgets::ReportScreen& s) {
            if (!*c.statement || s.dataset().locate(QStringLiteral("ID_CPTE"), 2))
                s.findChild<QPushButton*>(QLatin1String(c.listButton))->click();
        };
        scripts[QLatin1String(c.statement)] = [](widgets::ReportScreen& s) { s.IMPRIMER->click(); };
        ASSERT_TRUE(runMenu(c.command));
        ASSERT_EQ(previewed.size(), 1u);
        const QString text = pdfTextOf(previewed.front());
        for (const QString& expected : c.texts)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
    EXPECT_TRUE(company->ui.messages.isEmpty()) << company->ui.messages.join("|").toStdString();
}

// After a month of mixed documents on the test company, each customer's statement ends at every date
// on the balance the sales screens read (SOLDE_CLIENT) and on the receivables row's balance; each
// treasury account's statement ends on its balance, less the cancelled rows the statements leave out.
TEST_F(BalanceScreens, StatementsAgreeWithTheBalancesAfterAMonthOfMixedDocuments)
{
    company->exec("UPDATE CLIENTS SET SOLDE_INI = 150 WHERE ID_CLIENT = 1");
    company->exec("INSERT INTO COMPTES_TRESORIE (ID_CPTE, CPTE, NOM_CPTE, NUM_CPTE, SOLDE_INI) "
                  "VALUES (2, '512', 'Banque BNA', '0012345', 2000)");
    // Sales: invoices, delivery notes, a credit note, a return, one left out of the receivables.
    sale(1, kNour, QDate(2026, 2, 2), 1190_m);
    sale(2, kNour, QDate(2026, 2, 2), 300_m);
    sale(2, kAtlas, QDate(2026, 2, 4), 450_m);
    sale(5, kNour, QDate(2026, 2, 9), 119_m);
    sale(7, kAtlas, QDate(2026, 2, 16), 50_m);
    sale(1, kAtlas, QDate(2026, 2, 20), 2380_m);
    sale(6, kAtlas, QDate(2026, 2, 21), 75_m); // a cession invoice
    sale(3, kAtlas, QDate(2026, 2, 21), 33_m);
    sale(4, kNour, QDate(2026, 2, 22), 44_m); // exits of other kinds charged to the customer
    sale(10, kNour, QDate(2026, 2, 23), 66_m);
    vorta::test::writeSalesHeader(
        dm().TR_VORTA, {++key, 1, 1, QString::number(key), QDate(2026, 2, 21), {}, kNour, 999_m, 0});
    // Settlements: paid the same day as an invoice, in two instalments, a commercial credit, a cancelled
    // one, a supplier paid from the bank.
    const char* settlements[] = {
        "(9950, 1, 1, 300, '2026-02-02', 1, 'Ok')",    "(9951, 1, 2, 200, '2026-02-10', 2, 'Ok')",
        "(9952, 1, 2, 250, '2026-02-25', 1, 'Ok')",    "(9953, 2, 1, 40, '2026-02-12', 1, 'Ok')",
        "(9954, 1, 1, 55, '2026-02-14', 2, 'Annulé')", "(9955, 0, 10, 600, '2026-02-18', 2, 'Ok')",
    };
    for (const char* values : settlements)
        company->exec(
            QStringLiteral("INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, ID_TIER, MONTANT, DATE_REGT, "
                           "ID_CPTE, ETAT) VALUES %1")
                .arg(QString::fromUtf8(values)));
    company->exec("INSERT INTO RECETTES (ID_REC, ID_CPTE, DATE_REC, MONTANT, LIB_REC, ETAT) VALUES "
                  "(9960, 1, '2026-02-05', 80, 'Loyer', 'Ok')");
    company->exec("INSERT INTO RECETTES (ID_REC, ID_CPTE, DATE_REC, MONTANT, LIB_REC, ETAT) VALUES "
                  "(9961, 1, '2026-02-06', 70, 'Annulée', 'Annulé')");
    company->exec("INSERT INTO DEPENSES (ID_DEP, DATE_DEP, LIB_DEP, ID_CPTE, MONTANT, ETAT) VALUES "
                  "(9962, '2026-02-07', 'Gasoil', 1, 45, 'Ok')");
    company->exec("INSERT INTO VIR_FONDS (ID_VIR, DATE_OPER, ID_COMPTE_CREDIT, ID_COMPTE_DEBIT, LIBELLE, "
                  "MONTANT) VALUES (9963, '2026-02-08', 1, 2, 'Versement banque', 500)");
    company->exec("INSERT INTO VIR_FONDS (ID_VIR, DATE_OPER, ID_COMPTE_CREDIT, ID_COMPTE_DEBIT, LIBELLE, "
                  "MONTANT) VALUES (9964, '2026-02-26', 2, 1, 'Retrait', 120)");
    dm().TR_VORTA.commitRetaining();
    db::Transaction& tr = dm().TR_VORTA;

    const QDate yearStart(2026, 1, 1);
    for (const int customer : {kNour, kAtlas}) {
        for (const QDate& date : {QDate(2026, 2, 1), QDate(2026, 2, 2), QDate(2026, 2, 12),
                                  QDate(2026, 2, 21), QDate(2026, 2, 28)}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(customer).arg(date.toString(Qt::ISODate)).toStdString());
            db::Query q(tr, QStringLiteral("SELECT SOLDE FROM RELEVE_CLIENT(:ID, :D1, :D2)"));
            q(QStringLiteral("ID"), customer)(QStringLiteral("D1"), yearStart)(QStringLiteral("D2"), date);
            q.open();
            Money statement;
            while (q.next())
                statement = q.isNull(0) ? Money() : q.value(0).value<Money>();
            const Money balance = procedures::customerBalance(tr, customer, QDate(1900, 1, 1), date);
            EXPECT_EQ(statement, balance);
            Money listed;
            for (const PartyBalance& row : receivables(tr, yearStart, date))
                if (row.party == customer)
                    listed = row.balance;
            EXPECT_EQ(listed, balance);
        }
    }
    // The one figure worked by hand: 150 + 1 190 + 300 - 119 + 44 + 66 - 300 - 40 - 55 (cancelled, still
    // counted as a settlement) for El Nour; the sale left out of the receivables does not count.
    EXPECT_EQ(procedures::customerBalance(tr, kNour, QDate(1900, 1, 1), QDate(2026, 2, 28)), m("1236.00"));

    // The cancelled receipt (70, cash) and settlement (55, bank) moved no money: neither the balance nor
    // the statement counts them, and the year's statement ends on the balance.
    for (const AccountBalance& account : treasuryBalances(tr)) {
        SCOPED_TRACE(account.account);
        const std::vector<AccountStatementLine> lines = accountStatement(
            tr, AccountStatementKind::WithOpening, account.account, yearStart, QDate(2026, 12, 31));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().balance.value_or(Money()), account.balance.value_or(Money()));
    }
}
