// The proforma screens as a person uses them, on the test company: the list opened by its menu
// command, a proforma typed on the entry screen (customer, two lines picked by reference), printed
// to PDF and read back, then turned into a delivery note.
#include "core/commands/commands.h"
#include "core/commands/login_state.h"
#include "core/report/report_project.h"
#include "core/rules/stock_module_guard.h"
#include "core/stock/stock_guard.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/pdf_text.h"
#include "core/testing/scripted_interaction.h"
#include "masterdata/ui/ajout_article.h"
#include "masterdata/ui/pickers.h"
#include "sales/proformas/rules/proforma_rules.h"
#include "sales/proformas/ui/edit_proforma.h"
#include "sales/proformas/ui/liste_proforma.h"
#include "sales/proformas/ui/proforma_commands.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/full_designation.h"
#include "ui_common/lookup_box.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace vorta::sales::ui::test {

namespace {

// Fixed to two decimals, so that amounts compare as text, such as "4250.00".
std::string money(const QVariant& v)
{
    return moneyFromVariant(v).toString(2).toStdString();
}

// Picks a row by its key as a user would. Qt emits activated only for a user's choice, so
// setCurrentIndex alone would not reach handlers of that signal and it is emitted by hand. A
// failed ASSERT leaves this helper only, not the calling test.
void choose(widgets::LookupBox* box, qint64 key)
{
    const int i = box->findData(key);
    ASSERT_GE(i, 0);
    box->setCurrentIndex(i);
    emit box->activated(i);
}

} // namespace

// Drives the real menu command against a fresh company database. Each test fills onEntry and
// onList, and onArticleForm where needed, then calls runMenuCommand. The screens come back through
// run, which picks the script by the dialog's type. Scripts nest: the list's script clicks
// AJOUTER, and the entry screen's script runs inside that click.
class ProformaScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The data module comes first: both guards, the rules and the settings below are built on
        // it.
        dm = vorta::test::openDataModule(vorta::test::freshTestCompany("proforma_ui"));
        exitGuard = std::make_unique<stock::StockGuard>(dm->TR_VORTA, stock::StockMode::AverageCost);
        guard = std::make_unique<rules::StockModuleGuard>(*exitGuard);
        rules::installProformaRules(*dm);
        // The cashier may open, add and print proformas.
        db::executeSql(dm->T_GEST_DOS,
                       "INSERT INTO ROLES (ID_ROLE, ID_USER, ID_TABLE, OUVRIR, AJOUTER, MODIFIER, SUPPRIMER, "
                       "IMPRIMER) VALUES (100, 1, 15, 1, 1, 1, 1, 1)");
        // The rights row is committed before ROLES is opened below, so that the dataset finds it.
        dm->T_GEST_DOS.commitRetaining();
        login.userId = 1;
        login.userName = "caisse";
        dm->setCurrentUserId(1);
        dm->ROLES().setParam("ID", 1);
        dm->ROLES().open();
        dm->DOSSIERS().open();
        dm->PARAMETRES().open();
        dm->applyCompanySwitches();
        project = std::make_unique<report::ReportProject>(
            report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports")));
        // The lambda builds a new context each time the command runs, so it picks up the fixture's
        // members as they are then.
        registerProformaCommands(commands, {[this] { return context(); }, nullptr});
    }
    void TearDown() override
    {
        // Reverse order of construction: guard refers to exitGuard, which refers to a transaction
        // of the data module, so dm goes last.
        guard.reset();
        exitGuard.reset();
        dm.reset();
    }

    ProformaScreenContext context()
    {
        ProformaScreenContext c;
        c.dm = dm.get();
        c.ui = &ui;
        c.clock = &clock;
        c.login.userName = login.userName;
        c.login.userId = login.userId;
        c.stockGuard = guard.get();
        c.programFolder = folder.path();
        c.archiveFolder = folder.path();
        c.company.companyCode = "C01";
        c.reports = project.get();
        // Replaces the program's way of showing dialogs, so that a script acts on each one and no
        // dialog waits for a person.
        c.run = [this](QDialog& d) { return run(d); };
        // The PDF folder is answered here without a dialog; the printing test looks for its file
        // in the same folder.
        c.askPdfFolder = [this](QWidget*) { return folder.path(); };
        masterdata::ui::giveMasterDataScreens(c);
        return c;
    }

    // The screens shown as the program shows them; each test says what the user does on them.
    int run(QDialog& d)
    {
        // Shows the dialog and waits for it to be exposed before activating it, since the scripts
        // rely on focus and key events. onList and onEntry must be set by the test, as calling an
        // empty std::function throws; onArticleForm is optional.
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        d.activateWindow();
        if (auto* list = qobject_cast<TLISTE_PROFORMA*>(&d))
            onList(*list);
        else if (auto* entry = qobject_cast<TEDIT_PROFORMA*>(&d))
            onEntry(*entry);
        else if (auto* form = qobject_cast<masterdata::ui::TAJOUT_ARTICLE*>(&d); form && onArticleForm)
            onArticleForm(*form);
        else if (auto* designation = qobject_cast<widgets::TFULL_DESIGNATION*>(&d)) {
            // It opens on the line's designation; the user writes the long one over it.
            EXPECT_EQ(designation->FULL_DESIGNATION_VENTE->toPlainText().toStdString(), "Ciment 50 kg");
            // Ctrl+A selects the existing text, so the typed one replaces it instead of being
            // added to it.
            QTest::keyClick(designation->FULL_DESIGNATION_VENTE, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(designation->FULL_DESIGNATION_VENTE, "Ciment gris CPJ 45, sac de 50 kg");
            QTest::mouseClick(designation->Button2, Qt::LeftButton);
        }
        // Closes the dialog even if the script left it open. The result is 0 whatever button was
        // pressed, so what a script did is checked in the data.
        d.close();
        return 0;
    }

    // An article picked in a "REF" cell of the line being edited: the drop-down opened, the row
    // chosen, Enter.
    void pickArticle(TEDIT_PROFORMA& e, const QString& ref)
    {
        widgets::DatasetGrid* grid = e.cxGrid1;
        // The dataset's record number serves directly as the grid's row, and column 0 is the "REF"
        // cell.
        const QModelIndex cell = grid->model()->index(dm->ds("LIGNES_PROFORMA").recNo(), 0);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        // Lets pending events run, so that the cell's editor is in place before it is looked up.
        QApplication::processEvents();
        auto* box = qobject_cast<QComboBox*>(grid->indexWidget(cell));
        ASSERT_NE(box, nullptr);
        QTest::keyClicks(box, ref);
        QApplication::processEvents();
        // The text must begin with the reference typed, or Enter would take another article or
        // none.
        ASSERT_TRUE(box->currentText().startsWith(ref)) << box->currentText().toStdString();
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        // On to the quantity (Enter opened the designation's drop-down, left as it is).
        grid->setCurrentIndex(grid->model()->index(cell.row(), 4));
        QApplication::processEvents();
    }
    // Writes through the grid's model with the edit role, without keystrokes. The row is the
    // dataset's current one; the tests use column 4 for the quantity and column 5 for the unit
    // price.
    void typeCell(TEDIT_PROFORMA& e, int column, const QString& text)
    {
        auto* model = e.cxGrid1->columnsModel();
        ASSERT_TRUE(
            model->setData(model->index(dm->ds("LIGNES_PROFORMA").recNo(), column), text, Qt::EditRole));
    }

    // Returns once the list has been closed, because run plays the whole script before it returns.
    // Checks placed after this call therefore see the final state of the data.
    bool runMenuCommand()
    {
        CommandEnv env{*dm, login, ui};
        return runCommand(*commands.find("Proformas1Click"), env);
    }

    // The user's actions, set by each test before the command is run.
    std::function<void(TLISTE_PROFORMA&)> onList;
    std::function<void(TEDIT_PROFORMA&)> onEntry;
    std::function<void(masterdata::ui::TAJOUT_ARTICLE&)> onArticleForm;

    std::unique_ptr<TDM> dm;
    std::unique_ptr<stock::StockGuard> exitGuard;
    std::unique_ptr<rules::StockModuleGuard> guard;
    std::unique_ptr<report::ReportProject> project;
    ScriptedInteraction ui;
    // A fixed day keeps the results independent of when the tests are run.
    FixedClock clock{QDate(2026, 3, 20)};
    LoginState login;
    CommandTable commands;
    QTemporaryDir folder;
};

// A line done and the next one appended by Insert: the totals count it at once, before the grid is
// left or "Valider" pressed.
TEST_F(ProformaScreens, TheTotalsFollowEachLineAppendedByInsert)
{
    // Filled inside the script and compared after the command has ended.
    std::vector<std::string> totals;
    onEntry = [&](TEDIT_PROFORMA& e) {
        choose(e.Client, 2);
        e.cxGrid1->setFocus();
        QApplication::processEvents();
        // Focus alone must have opened a first line; otherwise there is nothing to type into. The
        // messages shown so far are printed to help explain a failure.
        ASSERT_TRUE(dm->ds("LIGNES_PROFORMA").isEditing()) << ui.messages.join(" | ").toStdString();
        pickArticle(e, "CR30");
        typeCell(e, 4, "2");
        typeCell(e, 5, "1000");
        QTest::keyClick(e.cxGrid1, Qt::Key_Insert);
        // Read straight after Insert, while the entry screen is still open: 2 x 1000 = 2000.00.
        totals.push_back(money(dm->ds("ENTET_PROFORMA").field("TOTAL_HT").value()));
        pickArticle(e, "CIM");
        typeCell(e, 4, "3");
        typeCell(e, 5, "750");
        QTest::keyClick(e.cxGrid1, Qt::Key_Insert);
        // The second line adds 3 x 750 = 2250, which brings the total to 4250.00.
        totals.push_back(money(dm->ds("ENTET_PROFORMA").field("TOTAL_HT").value()));
        // The answer is queued before the click, because cxButton2 asks for confirmation while the
        // click is being handled.
        ui.confirmAnswers << true;
        QTest::mouseClick(e.cxButton2, Qt::LeftButton);
    };
    // The click opens the entry screen, so onEntry has finished when it returns.
    onList = [&](TLISTE_PROFORMA& list) { QTest::mouseClick(list.AJOUTER, Qt::LeftButton); };
    ASSERT_TRUE(runMenuCommand());
    EXPECT_EQ(totals, (std::vector<std::string>{"2000.00", "4250.00"}));
}

TEST_F(ProformaScreens, AProformaTypedPrintedAndDelivered)
{
    onEntry = [&](TEDIT_PROFORMA& e) {
        // The company is new, so its first proforma gets number 1.
        EXPECT_EQ(e.NUM_FACT->text(), "1");
        choose(e.Client, 2);
        choose(e.REGLEMENT, 1);
        // Into the lines: the first line is appended.
        e.cxGrid1->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(dm->ds("LIGNES_PROFORMA").isEditing()) << ui.messages.join(" | ").toStdString();
        pickArticle(e, "CR30");
        typeCell(e, 4, "2");
        typeCell(e, 5, "1000");
        // Insert: the next line.
        QTest::keyClick(e.cxGrid1, Qt::Key_Insert);
        pickArticle(e, "CIM");
        typeCell(e, 4, "3");
        typeCell(e, 5, "750");
        // F1: the line's detailed designation.
        QTest::keyClick(e.cxGrid1, Qt::Key_F1);
        // Records the proforma: the list's script finds it as one row once this screen is closed.
        QTest::mouseClick(e.cxButton5, Qt::LeftButton);
    };
    onList = [&](TLISTE_PROFORMA& list) {
        QTest::mouseClick(list.AJOUTER, Qt::LeftButton);
        data::Dataset& h = dm->ds("ENTET_PROFORMA");
        // Exactly one header, since the company started with none. This is an ASSERT because the
        // checks below read its fields.
        ASSERT_EQ(h.recordCount(), 1) << ui.messages.join(" | ").toStdString();
        EXPECT_EQ(h.field("LOCKED").asInt(), 1);
        EXPECT_EQ(money(h.field("TOTAL_HT").value()), "4250.00");
        // The two added amounts are 19 % of the first line (2000) and 9 % of the second (2250).
        EXPECT_EQ(money(h.field("TOTAL_FACTURE").value()), "4832.50"); // 4250 + 380 + 202.50

        // Printed to a PDF file and read back, the total in words.
        QAction* pdf = list.printAction({"Facture proforma M1", "Sélection vers PDF"});
        // Found by its menu path; a null action must stop the script before trigger is called on
        // it.
        ASSERT_NE(pdf, nullptr);
        pdf->trigger();
        const QStringList files = QDir(folder.path()).entryList({"*.pdf"});
        ASSERT_EQ(files.size(), 1) << ui.messages.join(" | ").toStdString();
        // The name carries the company code set in context() and the proforma's number.
        EXPECT_EQ(files[0], "Proforma_C01_1.pdf");
        // simplified() turns line breaks and runs of spaces into single spaces, so a phrase
        // wrapped over two lines of the page is still found.
        const QString text = vorta::test::pdfText(QDir(folder.path()).filePath(files[0])).simplified();
        EXPECT_TRUE(text.contains("EURL Atlas")) << text.toStdString();
        EXPECT_TRUE(text.contains("Ciment 50 kg"));
        EXPECT_TRUE(
            text.contains("Quatre Mille Huit Cent Trente Deux Dinars Algeriens et Cinquante Centimes"))
            << text.toStdString();

        // "Transfert en B.L." from the grid's context menu.
        ui.messages.clear();
        // The messages were emptied just before, so the comparison below covers the transfer
        // alone.
        list.gridPopup->findChild<QAction*>("ransfertenBL1")->trigger();
        EXPECT_EQ(ui.messages, QStringList{"Fin opération de transfert des bons d'interventions en facture"});
        QTest::mouseClick(list.cxButton4, Qt::LeftButton);
    };
    ASSERT_TRUE(runMenuCommand());
    // Reads one column of the delivery note. The company is new, so the transfer is the only
    // expected source of a row of this kind.
    const auto note = [&](const char* column) {
        return db::selectValue(dm->TR_VORTA,
                               QStringLiteral("select %1 from ENTETE_SORTIES where NATURE_SORTIE = 2")
                                   .arg(QLatin1String(column)));
    };
    EXPECT_EQ(note("NUM_PIECE").toString(), "00001");
    // The quantity 3 singles out the second line, the one whose designation was rewritten through
    // F1.
    EXPECT_EQ(db::selectValue(dm->TR_VORTA, "select FULL_DESIGNATION from LIGNES_PROFORMA where QTE = 3")
                  .toString()
                  .toStdString(),
              "Ciment gris CPJ 45, sac de 50 kg");
    EXPECT_EQ(note("DENOMINATION").toString(), "EURL Atlas");
    // The note must carry the same total as the proforma it came from.
    EXPECT_EQ(money(note("TOTAL_FACTURE")), "4832.50");
    EXPECT_EQ(money(note("TOTAL_CONSOMMATION")), "2700.00"); // 2 x 600 + 3 x 500
    // One stock line for each of the two proforma lines.
    EXPECT_EQ(db::selectValue(dm->TR_VORTA, "select count(*) from SORTIES").toInt(), 2);
}

// An article created from a proforma being typed is saved on its own: the proforma's lines stay
// pending, for its "Valider" or "Annuler" alone, and the article stays when the proforma is given up.
TEST_F(ProformaScreens, AnArticleCreatedFromAProformaCommitsNothingOfTheProforma)
{
    // The cashier also gets rights on table 7 here, beside the row 15 given in SetUp.
    db::executeSql(dm->T_GEST_DOS,
                   "INSERT INTO ROLES (ID_ROLE, ID_USER, ID_TABLE, OUVRIR, AJOUTER, MODIFIER, SUPPRIMER, "
                   "IMPRIMER) VALUES (101, 1, 7, 1, 1, 1, 1, 1)");
    dm->T_GEST_DOS.commitRetaining();
    // ROLES was opened by SetUp, before this row existed, so it is reopened to read it.
    dm->ROLES().close();
    dm->ROLES().open();
    const QString company = dm->VORTA.databaseName();
    // Reads only what has been committed, by database name, whereas queries on dm->TR_VORTA also
    // see that transaction's own pending changes. The test rests on comparing the two views.
    const auto committed = [&](const char* sql) {
        return vorta::test::committedValue(company, QString::fromUtf8(sql)).toInt();
    };
    // Fills the dataset directly, then reloads the binder so the form shows the values before its
    // button saves them.
    onArticleForm = [&](masterdata::ui::TAJOUT_ARTICLE& form) {
        dm->ARTICLES().field("REF").setValue("PRF-1");
        dm->ARTICLES().field("DESIGNATION").setValue("Perceuse");
        form.binder()->reload(true);
        QTest::mouseClick(form.AJOUTER, Qt::LeftButton);
    };
    onEntry = [&](TEDIT_PROFORMA& e) {
        choose(e.Client, 2);
        choose(e.REGLEMENT, 1);
        e.cxGrid1->setFocus();
        QApplication::processEvents();
        pickArticle(e, "CR30");
        typeCell(e, 4, "2");
        typeCell(e, 5, "1000");
        QTest::keyClick(e.cxGrid1, Qt::Key_Insert); // the line posted, another appended
        // The posted line is visible inside its own transaction; the committed view below must
        // still count 0.
        ASSERT_EQ(db::selectValue(dm->TR_VORTA, "select count(*) from LIGNES_PROFORMA").toInt(), 1);
        // Opens the article form, whose script saves the article before this click returns.
        QTest::mouseClick(e.cxButton4, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(committed("select count(*) from ARTICLES where REF = 'PRF-1'"), 1)
            << "the article is saved at once " << ui.messages.join(" | ").toStdString();
        EXPECT_EQ(committed("select count(*) from LIGNES_PROFORMA"), 0)
            << "the proforma's line is not published with it";
        // The line appended by Insert must have received the key of the article just created.
        EXPECT_EQ(dm->ds("LIGNES_PROFORMA").field("ID_ART").value(),
                  db::selectValue(dm->TR_VORTA, "select ID_ART from ARTICLES where REF = 'PRF-1'"))
            << "the new article is in the line";
        ui.confirmAnswers << true; // "Abandonner les modifications ?"
        QTest::mouseClick(e.cxButton2, Qt::LeftButton);
    };
    onList = [&](TLISTE_PROFORMA& list) {
        QTest::mouseClick(list.AJOUTER, Qt::LeftButton);
        QTest::mouseClick(list.cxButton4, Qt::LeftButton);
    };
    ASSERT_TRUE(runMenuCommand());
    // After the proforma is given up, neither its line nor its header may remain, while the
    // article does.
    EXPECT_EQ(committed("select count(*) from LIGNES_PROFORMA"), 0);
    EXPECT_EQ(committed("select count(*) from PROFORMA"), 0)
        << "the proforma was given up " << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(committed("select count(*) from ARTICLES where REF = 'PRF-1'"), 1) << "the article stays";
}

} // namespace vorta::sales::ui::test
