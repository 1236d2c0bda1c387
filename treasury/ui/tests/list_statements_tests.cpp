// The statements of the treasury lists printed from the lists' own print commands, opened from the
// main menu on the test company, and read back from their PDF files: the title, the period, the rows
// with the names their keys stand for, the groups' subtotals and the totals.
#include "core/report/report_project.h"
#include "core/testing/db_fixture.h"
#include "core/testing/pdf_text.h"
#include "sales_ui_company.h"
#include "treasury/ui/depenses.h"
#include "treasury/ui/liste_vir_fonds.h"
#include "treasury/ui/recettes.h"
#include "treasury/ui/reglt_tiers.h"
#include "treasury/ui/treasury_commands.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::treasury;
using namespace vorta::treasury::ui;
using vorta::sales::ui::test::SalesUiCompany;

namespace {

// Drives the real list screens without a user. runMenu opens a list through its menu command, the
// company's run hook shows it and hands it to listScript, and the script presses the list's own
// print command. The preview hook keeps a copy of each document in previewed, and lastPrint turns
// the latest one into text that expectInOrder can search. A test must therefore set listScript
// before it calls runMenu, since the list opens, runs its script and closes within that one call.
class ListStatements : public ::testing::Test
{
protected:
    // Account 1, the customers 1 and 2 and the suppliers 10 and 11 are not inserted here: the rows
    // below refer to them by key and count on the test company holding them. The amounts are
    // chosen so that each list has a total of its own, for instance 1 200 + 300.75 = 1 500.75 for
    // the receipts.
    void SetUp() override
    {
        company = std::make_unique<SalesUiCompany>(vorta::test::currentTestName());
        for (const char* sql : {
                 "INSERT INTO COMPTES_TRESORIE (ID_CPTE, CPTE, NOM_CPTE, REG_V_C) VALUES (2, '512', 'Banque "
                 "BNA', 1)",
                 "INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, NUM_PIECE, DATE_REGT, ID_CPTE, ID_TIER, "
                 "DENOMINATION, "
                 "LIBELLE, MONTANT, REMISE, NUM_CHEQUE, ETAT, LOCKED) VALUES "
                 "(1, 1, 1, '2026-02-01', 1, 1, 'SARL El Nour', 'Acompte', 1000, 0, NULL, 'Ok', 1)",
                 "INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, NUM_PIECE, DATE_REGT, ID_CPTE, ID_TIER, "
                 "DENOMINATION, "
                 "LIBELLE, MONTANT, REMISE, NUM_CHEQUE, ETAT, LOCKED) VALUES "
                 "(2, 1, 2, '2026-02-15', 2, 2, 'EURL Atlas', 'Solde facture', 2500.50, 50, '1234567', 'Ok', "
                 "1)",
                 "INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, NUM_PIECE, DATE_REGT, ID_CPTE, ID_TIER, "
                 "DENOMINATION, "
                 "LIBELLE, MONTANT, REMISE, NUM_CHEQUE, ETAT, LOCKED) VALUES "
                 "(3, 1, 3, '2026-03-01', 1, 1, 'SARL El Nour', 'Versement', 750, 0, NULL, 'Instance', 1)",
                 "INSERT INTO FAMILLES_CHARGES (ID_FAM, FAMILLE, CPTE) VALUES (1, 'Loyers', '613000')",
                 "INSERT INTO FAMILLES_CHARGES (ID_FAM, FAMILLE, CPTE) VALUES (2, 'Carburant', '606100')",
                 "INSERT INTO DEPENSES (ID_DEP, NUM_DEP, DATE_DEP, ID_CPTE, ID_CHARGE, LIB_DEP, MONTANT, "
                 "ETAT, "
                 "LOCKED, ID_TIERS, NUM_CHEQUE) VALUES "
                 "(1, 1, '2026-02-03', 1, 1, 'Loyer fevrier', 30000, 'Ok', 1, 11, NULL)",
                 "INSERT INTO DEPENSES (ID_DEP, NUM_DEP, DATE_DEP, ID_CPTE, ID_CHARGE, LIB_DEP, MONTANT, "
                 "ETAT, "
                 "LOCKED, ID_TIERS, NUM_CHEQUE) VALUES (2, 2, '2026-02-10', 1, 2, 'Gasoil', 4500.25, 'Ok', "
                 "1, "
                 "NULL, NULL)",
                 "INSERT INTO DEPENSES (ID_DEP, NUM_DEP, DATE_DEP, ID_CPTE, ID_CHARGE, LIB_DEP, MONTANT, "
                 "ETAT, "
                 "LOCKED, ID_TIERS, NUM_CHEQUE) VALUES (3, 3, '2026-03-03', 2, 1, 'Loyer mars', 30000, 'Ok', "
                 "1, "
                 "10, '7654321')",
                 "INSERT INTO DEPENSES (ID_DEP, NUM_DEP, DATE_DEP, ID_CPTE, ID_CHARGE, LIB_DEP, MONTANT, "
                 "ETAT, "
                 "LOCKED) VALUES (4, 4, '2026-01-20', 1, 1, 'Loyer janvier', 30000, 'Ok', 1)",
                 "INSERT INTO FAMILLES_RECETTES (ID_FAM_REC, FAMILLE, CPTE) VALUES (1, 'Vente de rebuts', "
                 "'758000')",
                 "INSERT INTO RECETTES (ID_REC, NUM_REC, DATE_REC, ID_CPTE, ID_TYPE_REC, LIB_REC, MONTANT, "
                 "ETAT, "
                 "LOCKED, NUM_CHEQUE) VALUES (1, 1, '2026-02-05', 1, 1, 'Vente de chutes', 1200, 'Ok', 1, "
                 "NULL)",
                 "INSERT INTO RECETTES (ID_REC, NUM_REC, DATE_REC, ID_CPTE, ID_TYPE_REC, LIB_REC, MONTANT, "
                 "ETAT, "
                 "LOCKED, NUM_CHEQUE) VALUES (2, 2, '2026-03-07', 2, NULL, 'Interets', 300.75, 'Annulé', 1, "
                 "'5555555')",
                 "INSERT INTO VIR_FONDS (ID_VIR, NUM_VIR_FOND, DATE_OPER, ID_COMPTE_CREDIT, ID_COMPTE_DEBIT, "
                 "LIBELLE, MONTANT, LOCKED) VALUES (1, 1, '2026-02-02', 1, 2, 'Versement banque', 50000, 1)",
                 "INSERT INTO VIR_FONDS (ID_VIR, NUM_VIR_FOND, DATE_OPER, ID_COMPTE_CREDIT, ID_COMPTE_DEBIT, "
                 "LIBELLE, MONTANT, LOCKED) VALUES (2, 2, '2026-03-02', 2, 1, 'Retrait', 8000, 1)",
                 // A supplier payment stays out of the customers' statements.
                 "INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, NUM_PIECE, DATE_REGT, ID_CPTE, ID_TIER, "
                 "DENOMINATION, "
                 "LIBELLE, MONTANT, ETAT, LOCKED) VALUES "
                 "(4, 0, 1, '2026-03-02', 1, 10, 'SARL Argiles des Bibans', 'Fournisseur', 9999, 'Ok', 1)",
             })
            company->exec(QString::fromUtf8(sql));
        // The rows are committed while the transaction stays open, so the datasets that work in it
        // go on without being restarted.
        dm().TR_VORTA.commitRetaining();
        // One row of rights for each of the four lists, built from a union of constants because
        // RDB$DATABASE holds exactly one row. Adding 400 to the table number gives the keys 426,
        // 431, 433 and 435, which keeps them apart from one another.
        db::executeSql(dm().T_GEST_DOS,
                       "INSERT INTO ROLES (ID_ROLE, ID_USER, ID_TABLE, OUVRIR, AJOUTER, MODIFIER, SUPPRIMER, "
                       "IMPRIMER) SELECT 400 + ID_TABLE, :U, ID_TABLE, 1, 1, 1, 1, 1 FROM (SELECT 26 AS "
                       "ID_TABLE FROM RDB$DATABASE UNION SELECT 31 FROM RDB$DATABASE UNION SELECT 33 FROM "
                       "RDB$DATABASE UNION SELECT 35 FROM RDB$DATABASE)",
                       {{"U", SalesUiCompany::kCashier}});
        dm().T_GEST_DOS.commitRetaining();
        // Logging in comes after the rights are committed, so that what the login reads from ROLES
        // already includes them.
        company->loginAs(SalesUiCompany::kCashier);
        reports = report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
        company->reports = &reports;
        // The document is copied into the vector, so it can still be written to a PDF after the
        // preview call has returned.
        company->preview = [this](const report::Document& d, QWidget*) { previewed.push_back(d); };
        // Takes the place of the modal loop. Only document lists are driven; another dialog is
        // turned down at once, so an unexpected one cannot block the test while waiting for a
        // user.
        company->run = [this](QDialog& d) -> int {
            auto* list = qobject_cast<widgets::DocumentListScreen*>(&d);
            if (!list)
                return QDialog::Rejected;
            list->show();
            // Calling an empty std::function throws, hence the check: a list opened without a
            // script is simply shown and closed.
            if (listScript)
                listScript(*list);
            list->cxButton4Click();
            return list->result();
        };
    }
    // Members are destroyed in the reverse order of their declaration, so reports, previewed and
    // listScript would go before company, which holds a pointer to the first and hooks that use
    // the other two. Releasing the company here ends those links while their targets still exist.
    void TearDown() override { company.reset(); }

    TDM& dm() { return company->dm(); }

    TreasuryScreenContext context()
    {
        // Only the ScreenContext part is taken from the company; the assignment through the base
        // reference leaves the fields the treasury adds at their defaults.
        TreasuryScreenContext c;
        static_cast<widgets::ScreenContext&>(c) = company->context();
        return c;
    }

    // The result is that of runCommand. The command must be one that registerTreasuryCommands puts
    // in the table, because the pointer returned by find is dereferenced straight away.
    bool runMenu(const char* command)
    {
        CommandTable commands;
        registerTreasuryCommands(commands, {[this] { return context(); }, nullptr});
        CommandEnv env{dm(), company->login, company->ui};
        return runCommand(*commands.find(QLatin1String(command)), env);
    }

    // The text of the last print, written to a PDF file and read back, one line a row.
    QString lastPrint()
    {
        // The directory is static, so it is shared by the calls and removed when the program ends.
        // The file name follows the number of previews: with one preview per case it is
        // "etat1.pdf" each time, overwritten after its text has been read. At least one preview
        // must exist, as back() is taken without a check.
        static QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("etat%1.pdf").arg(previewed.size()));
        previewed.back().writePdf(path);
        return vorta::test::pdfText(path);
    }

    std::unique_ptr<SalesUiCompany> company;
    report::ReportProject reports;
    std::vector<report::Document> previewed;
    std::function<void(widgets::DocumentListScreen&)> listScript;
};

// Each fragment found in the print, in the order given.
void expectInOrder(const QString& text, const QStringList& fragments)
{
    // The search resumes after the end of the last fragment found, so a text listed twice must be
    // printed twice. A fragment that is missing leaves the position where it was, and the
    // following ones are still looked for from there, which makes one failure report all that is
    // absent.
    qsizetype from = 0;
    for (const QString& f : fragments) {
        const qsizetype at = text.indexOf(f, from);
        EXPECT_GE(at, 0) << f.toStdString() << " after position " << from << "\n" << text.toStdString();
        if (at >= 0)
            from = at + f.size();
    }
}

// One print to check: the menu command that opens the list, the action that prints from it, and
// the fragments expected or forbidden in the text. The optional `before` changes the company
// first, and its effect lasts for the cases that come later in the vector.
struct StatementCase
{
    const char* what;
    const char* command;
    std::function<void(widgets::DocumentListScreen&)> print;
    QStringList inOrder; // fragments of the print, in this order
    QStringList absent;  // what the print must not show
    std::function<void(SalesUiCompany&)> before = {};
};

} // namespace

TEST_F(ListStatements, EachTreasuryListPrintsItsStatementLayoutWithItsRowsNamesAndTotals)
{
    const QString firm = documents::opened(dm().DOSSIERS()).field("DENOMINATION").asString();
    // An empty name would be found at any position, and the check of the heading would then prove
    // nothing.
    ASSERT_FALSE(firm.isEmpty());
    // The totals follow from the rows of SetUp: settlements 1 000 + 2 500.50 + 750 = 4 250.50,
    // expenses 64 500.25 + 30 000 = 94 500.25. The cancelled receipt counts in 1 500.75, and it
    // prints although it has no family. Expense families come in the order of their keys, "Loyers"
    // (1) before "Carburant" (2), not by name. The case that turns the suppliers on stands last,
    // because the earlier expense case expects no "Fournisseur" at all.
    const std::vector<StatementCase> cases = {
        {"the customers' settlements",
         "ReglementsClients1Click",
         [](widgets::DocumentListScreen& l) { static_cast<TREGLT_TIERS&>(l).Letatdesfactures1->trigger(); },
         {firm, "ETAT DES REGLEMENTS CLIENTS", "Du: 01/01/2026 Au: 31/12/2026", "Remise", "Montant",
          // The list's own order, newest first, each row with its account's name and party's code.
          "01/03/2026", "Caisse", "C0001", "SARL El Nour", "Versement", "750.00", "Instance", "15/02/2026",
          "Banque BNA", "1234567", "C0002", "EURL Atlas", "Solde facture", "50.00", "2 500.50", "01/02/2026",
          "Caisse", "C0001", "SARL El Nour", "Acompte", "1 000.00", "Totaux", "50.00", "4 250.50",
          "Page 1/1"},
         {"Argiles", "9 999.00"}},
        {"the customers' settlements grouped by account and customer",
         "ReglementsClients1Click",
         [](widgets::DocumentListScreen& l) {
             QTest::mouseClick(static_cast<TREGLT_TIERS&>(l).cxButton1, Qt::LeftButton);
         },
         {firm, "ETAT DES REGLEMENTS CLIENTS", "Du: 01/01/2026 Au: 31/12/2026",
          // By account's key (Caisse first), then by name, then by date.
          "Compte : Caisse", "C0001 SARL El Nour", "01/02/2026", "Acompte", "1 000.00", "01/03/2026",
          "Versement", "750.00", "Total SARL El Nour", "1 750.00", "Total Caisse", "1 750.00",
          "Compte : Banque BNA", "C0002 EURL Atlas", "1234567", "Solde facture", "2 500.50",
          "Total EURL Atlas", "50.00", "2 500.50", "Total Banque BNA", "50.00", "2 500.50", "Totaux", "50.00",
          "4 250.50"},
         {"Argiles"}},
        {"the expenses by account and family, without their suppliers",
         "Depenses1Click",
         [](widgets::DocumentListScreen& l) { static_cast<TDEPENSES&>(l).Letatdesdpenses1->trigger(); },
         {firm,
          "ETAT DES DEPENSES",
          "Du: 01/01/2026 Au: 31/12/2026",
          "Compte : Caisse",
          "Loyers",
          "20/01/2026",
          "Loyer janvier",
          "30 000.00",
          "03/02/2026",
          "Loyer fevrier",
          "30 000.00",
          "Total Loyers",
          "60 000.00",
          "Carburant",
          "Gasoil",
          "4 500.25",
          "Total Carburant",
          "4 500.25",
          "Total Caisse",
          "64 500.25",
          "Compte : Banque BNA",
          "Loyers",
          "7654321",
          "Loyer mars",
          "30 000.00",
          "Total Banque BNA",
          "30 000.00",
          "Totaux",
          "94 500.25"},
         {"Fournisseur", "Cimenterie"}},
        {"the receipts in the list's order",
         "Recettes1Click",
         [](widgets::DocumentListScreen& l) { static_cast<TRECETTES&>(l).Letatdesrecettes1->trigger(); },
         {firm, "ETAT DES RECETTES", "Du: 01/01/2026 Au: 31/12/2026", "Type recette", "07/03/2026",
          "Banque BNA", "5555555", "Interets", "300.75", QString::fromUtf8("Annulé"), "05/02/2026", "Caisse",
          "Vente de rebuts", "Vente de chutes", "1 200.00", "Totaux", "1 500.75"},
         {}},
        {"the fund transfers, in date order",
         "Virementdefonds1Click",
         [](widgets::DocumentListScreen& l) {
             QTest::mouseClick(static_cast<TLISTE_VIR_FONDS&>(l).cxButton1, Qt::LeftButton);
         },
         {firm, "ETAT DES VIREMENTS DE FONDS", "Du: 01/01/2026 Au: 31/12/2026",
          QString::fromUtf8("Compte crédité"), QString::fromUtf8("Compte débité"), "02/02/2026",
          "Versement banque", "Caisse", "Banque BNA", "50 000.00", "02/03/2026", "Retrait", "Banque BNA",
          "Caisse", "8 000.00", "Totaux", "58 000.00"},
         {}},
        {"the expenses with their suppliers, where the company shows them",
         "Depenses1Click",
         [](widgets::DocumentListScreen& l) { static_cast<TDEPENSES&>(l).Letatdesdpenses1->trigger(); },
         {"ETAT DES DEPENSES", "Fournisseur", "Compte : Caisse", "Loyer fevrier", "Cimenterie de Ain Touta",
          "Compte : Banque BNA", "Loyer mars", "SARL Argiles des Bibans", "Totaux", "94 500.25"},
         {},
         [](SalesUiCompany& c) {
             c.exec("UPDATE PARAMETRES SET FOURN_DEP = 1");
             c.dm().TR_VORTA.commitRetaining();
             // The parameters are closed and opened again so that the dataset reads the new value
             // instead of the row it had already fetched.
             c.dm().PARAMETRES().close();
             c.dm().PARAMETRES().open();
         }},
    };
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before)
            c.before(*company);
        // Emptied for each case, so that the size of 1 checked below counts this case's print
        // alone.
        previewed.clear();
        QString text;
        // The script refers to locals of this loop, which is sound because runMenu returns only
        // after the list has closed.
        listScript = [&](widgets::DocumentListScreen& l) {
            c.print(l);
            // A failed ASSERT leaves only the lambda, not the test. The text then stays empty and
            // the ordered search below fails as well.
            ASSERT_EQ(previewed.size(), 1u);
            text = lastPrint();
        };
        ASSERT_TRUE(runMenu(c.command));
        expectInOrder(text, c.inOrder);
        for (const QString& a : c.absent)
            EXPECT_FALSE(text.contains(a)) << a.toStdString() << "\n" << text.toStdString();
    }

    // A period without transfers prints nothing and says so.
    company->exec("DELETE FROM VIR_FONDS");
    dm().TR_VORTA.commitRetaining();
    previewed.clear();
    // Earlier messages are dropped because the whole list is compared below: exactly one message
    // is accepted, with the period in it.
    company->ui.messages.clear();
    listScript = [](widgets::DocumentListScreen& l) {
        QTest::mouseClick(static_cast<TLISTE_VIR_FONDS&>(l).cxButton1, Qt::LeftButton);
    };
    // The command still succeeds: having nothing to print concerns the print button, not the
    // opening of the list.
    ASSERT_TRUE(runMenu("Virementdefonds1Click"));
    EXPECT_TRUE(previewed.empty());
    EXPECT_EQ(company->ui.messages,
              QStringList{QString::fromUtf8(
                  "Rien à imprimer : aucun virement de fonds du 01/01/2026 au 31/12/2026.")});
}
