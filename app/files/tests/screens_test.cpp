/*
 * Drives the dialogs of the files module through their own widgets and handlers, then checks what
 * reached the screen, the printed PDF or the database. The tests on Screens work with companies
 * registered by the fixture, and a step queued in the scripted runner plays the user inside each
 * modal dialog. A step must therefore be queued before the click that opens its dialog, even when
 * that click happens inside another step. The tests on CompanyScreens work directly on a company
 * database with its transaction started. Messages meant for the user are collected in a list and
 * compared as text.
 */
#include "app/files/tests/files_fixture.h"
#include "app/files/ui/blocnote.h"
#include "app/files/ui/du_au.h"
#include "app/files/ui/edit_dos.h"
#include "app/files/ui/f_audit_log.h"
#include "app/files/ui/gest_dos.h"
#include "app/files/ui/sauv_rest_all.h"
#include "app/ui/dialog_runner.h"
#include "core/db/services.h"
#include "core/report/report_runner.h"
#include "core/testing/pdf_text.h"
#include "core/testing/scripted_interaction.h"
#include "core/testing/ui/scripted_dialogs.h"
#include "core/testing/ui/typing.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <deque>

using namespace vorta;
using namespace vorta::test;
using files::TGEST_DOS;

namespace {

using ScriptedDialogs = ScriptedRunner<DialogRunner>;

// Gives the full path of the list's layout, liste_dos.xml, under the source directory the build
// passes as a macro. The two literals are joined at compile time, so the macro must itself be a
// string literal.
QString reportsFolder()
{
    return QStringLiteral(VORTA_FILES_SOURCE_DIR "/reports/liste_dos.xml");
}

// Adds the scripted dialog runner to the files fixture. A manager built with hooks() opens its
// dialogs through that runner, so what was shown can be read back from it.
class Screens : public FilesFixture
{
protected:
    // The hooks are filled by position, so this list must follow the order in which
    // TGEST_DOS::Hooks declares them. The empty ones leave their callbacks unset; a test that
    // needs one copies the hooks and sets it, as the import tag does below.
    TGEST_DOS::Hooks hooks() { return {dialogs, {}, {}, {}, reportsFolder(), nullptr}; }
    ScriptedDialogs dialogs;
};

// The company database of one year connected as the open company's.
class CompanyScreens : public ::testing::Test
{
protected:
    // The order matters: the database name must be set before connecting, and the transaction is
    // started last because the tests run their SQL in it at once. Each test gets a copy made by
    // freshCompanyCopy, so rows inserted by one are not counted by another.
    void SetUp() override
    {
        dm.DataModuleCreate({QStringLiteral("SYSDBA"), {}});
        dm.VORTA.setDatabaseName(freshCompanyCopy(QStringLiteral("screens")));
        dm.VORTA.connect();
        dm.TR_VORTA.start();
    }
    void TearDown() override { dm.VORTA.disconnect(); }
    TDM dm;
    // The day is fixed so that periods counted back from today give the same dates on every run.
    FixedClock clock{QDate(2026, 3, 14)};
    ScriptedInteraction ui;
};

} // namespace

// Follows the list through both filters, the printout and the chooser mode. Three companies are
// enough to tell the filters apart: "SARL" fits two of them, "SARL T" only Tassili, and the code
// "002" only Oasis.
TEST_F(Screens, ManagerFiltersAsYouTypeAndPrintsTheList)
{
    addCompany("001", "SARL Atlas", {2025});
    addCompany("002", "EURL Oasis", {2026});
    addCompany("003", "SARL Tassili", {2026});
    TGEST_DOS manager(env(), hooks(), TGEST_DOS::Manage);
    manager.FormShow();
    EXPECT_TRUE(manager.ajouter->isEnabled());
    EXPECT_EQ(manager.DBGrid1->model()->rowCount(), 3);
    QStringList headers;
    // Reads only the visible columns, since the model also carries columns the grid hides. The
    // comparison fixes both the captions and their order.
    for (int c = 0; c < manager.DBGrid1->model()->columnCount(); ++c)
        if (!manager.DBGrid1->isColumnHidden(c))
            headers << manager.DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"CODE", "DENOMINATION", "EXE"}));

    QTest::keyClicks(manager.Nom, "SARL");
    EXPECT_EQ(manager.DBGrid1->model()->rowCount(), 2);
    // The keys are added to the text already in the box, so the filter is now "SARL T".
    QTest::keyClicks(manager.Nom, " T");
    EXPECT_EQ(manager.DBGrid1->model()->rowCount(), 1);
    manager.Nom->clear();
    // clear() does not emit textEdited, so the handler is called directly and the list is
    // refreshed whichever signal the form listens to. The name filter must be gone before the code
    // is typed, or the two could combine.
    manager.NomChange();
    QTest::keyClicks(manager.code, "002");
    ASSERT_EQ(manager.DBGrid1->model()->rowCount(), 1);
    manager.code->clear();
    // Lifts the last filter as well, because the printout below is expected to list all three
    // companies.
    manager.codeChange();

    const QString pdf = root.filePath("liste_dos.pdf");
    // The callback replaces the printer: it receives the prepared runner and the layout, and
    // renders to a file whose text can be read back.
    manager.printList(
        [&](report::ReportRunner& runner, const QString& layout) { runner.renderToPdf(layout, pdf); });
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("LISTE DES DOSSIERS")) << text.toStdString();
    for (const char* name : {"SARL Atlas", "EURL Oasis", "SARL Tassili"})
        EXPECT_TRUE(text.contains(QLatin1String(name))) << name;
    EXPECT_TRUE(text.contains("Nombre de dossiers : 3"));

    // Chooser modes: the caller's import button learns whether a company file was chosen.
    int tag = 0;
    TGEST_DOS::Hooks chooser = hooks();
    // Starts at 0, a value neither handler gives, so the 2 after choosing and the 1 after BitBtn5
    // are both known to come from the form.
    chooser.setImportTag = [&](int t) { tag = t; };
    TGEST_DOS pick(env(), chooser, TGEST_DOS::ChooseForArticles);
    pick.OuvrirClick();
    EXPECT_EQ(tag, 2);
    pick.BitBtn5Click();
    EXPECT_EQ(tag, 1);
}

// The popup of the company list holds tasks of the super-administrator: a clerk who may open the list
// is refused each of them as the menu refuses its backups and restores, and nothing is touched.
TEST_F(Screens, ThePopupsRestoreYearsAndUpgradeAreRefusedToAClerk)
{
    const qint64 id = addCompany("001", "SARL Atlas", {2026});
    const QString database = paths->companyDatabasePath("001", "2026");
    const QString backup = root.filePath("Le_14_03_2026_09_05.FBK");
    // The backup is taken before the update below. A restore that went through would bring back
    // the earlier name, so the value read at the end shows whether one ran.
    files::servicesFor(*paths, dm->account()).backup(database, backup);
    {
        // A connection of its own changes the company database and commits. The block ends its
        // life before the refused commands are tried.
        db::Database company;
        company.setParams(dm->VORTA.params());
        company.setDatabaseName(database);
        company.connect();
        db::Transaction tr(company);
        tr.start();
        db::executeSql(tr,
                       "UPDATE CLIENTS SET DENOMINATION = 'Saisi après la sauvegarde' WHERE ID_CLIENT = 100");
        tr.commit();
    }
    // The login becomes the clerk's before the managers are built, and the clerk is linked to the
    // company so that the refusal cannot come from having no access to it.
    login.userId = addUser("ALI");
    login.userName = "ALI";
    linkUser(login.userId, id);

    for (int mode : {int(TGEST_DOS::Manage), int(TGEST_DOS::ChooseForThirdParties)}) {
        SCOPED_TRACE(mode);
        TGEST_DOS manager(env(), hooks(), mode);
        // Each entry pairs a menu caption, used only to name a failure, with the call behind it.
        // The lambdas hold the manager by reference, so the table must stay inside the loop that
        // creates it.
        const struct
        {
            const char* item;
            std::function<void()> run;
        } roads[] = {
            {"Restaurer l'Auto  Sauvegarde", [&] { manager.RestaurerlAutoSauvegarde1Click(); }},
            {"Restaurer l'Auto  Sauvegarde (fichier choisi)", [&] { manager.restoreAutoBackup(backup); }},
            {"Exercices", [&] { manager.Exercices1Click(); }},
            {"Mettre à jour la base de données", [&] { manager.Mettrejourlabasededonnes1Click(); }},
        };
        for (const auto& road : roads) {
            SCOPED_TRACE(road.item);
            // Emptied before each command, so the comparison demands exactly one message, the
            // refusal, from that command alone.
            ui.messages.clear();
            road.run();
            EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(files::kNoPermissionMessage)});
        }
    }
    // No dialog may have opened on the way to a refusal, and the name written after the backup
    // must still be there.
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(',').toStdString();
    EXPECT_EQ(companyValue(database, "SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = 100").toString(),
              QString::fromUtf8("Saisi après la sauvegarde"));
}

// Passes values through the whole form: typed text to the row, the row to the table, and the table
// back to a reopened form. It also covers the two side routes that share the row being edited, the
// register lookup and the Arabic dialog.
TEST_F(Screens, IdentityFormSavesWhatIsTypedAndShowsTheCostingMethodAgain)
{
    const qint64 id = addCompany("001", "SARL Atlas", {2025});
    TGEST_DOS manager(env(), hooks(), TGEST_DOS::Manage);
    ASSERT_TRUE(dm->DOSSIERS().locate("ID_DOS", id));
    // Only queued here; it runs when modifierClick() below opens the form.
    dialogs.then([&](QDialog& d) {
        auto& form = dynamic_cast<files::TEDIT_DOS&>(d);
        EXPECT_FALSE(form.DBEdit1->isEnabled());
        EXPECT_EQ(form.TYPE_DOSSIER->currentText(), "P.A.M.P.");
        qobject_cast<QLineEdit*>(form.control("DENOMINATION"))->setText("SARL Atlas Distribution");
        // The spaces are dropped before parsing, so this is stored as 1250000.50. The date that
        // follows is read day first: 04/05/2011 becomes 4 May 2011.
        qobject_cast<QLineEdit*>(form.control("CAPITAL"))->setText("1 250 000.50");
        qobject_cast<QLineEdit*>(form.control("DATE_RC"))->setText("04/05/2011");
        // Setting the index from code does not emit activated, so the method is passed on by the
        // store() that later clicks trigger.
        form.TYPE_DOSSIER->setCurrentIndex(1);
        // The production type is chosen by the menus it gives, not typed as a number.
        auto* production = qobject_cast<QComboBox*>(form.control("TYPE_PRODUCTION"));
        ASSERT_NE(production, nullptr);
        EXPECT_EQ(production->count(), 9);
        // Each item carries its position as data, and that number is what reaches TYPE_PRODUCTION,
        // hence the 5 expected below.
        production->setCurrentIndex(production->findText("5 - Fabrication Carrelages"));
        // Without portal settings the lookup says so and changes nothing.
        form.rc_number->setText("16/00-0123456B19");
        // Enter stores the form, runs the lookup and loads the row again. The values typed above
        // survive only because they were stored first.
        QTest::keyClick(form.rc_number, Qt::Key_Return);
        EXPECT_TRUE(ui.messages.last().contains("Parametres CNRC manquants"))
            << ui.messages.last().toStdString();
        // Queued from inside the running step, before SpeedButton1 opens the Arabic dialog. The
        // text is typed rather than set because that dialog writes to the row on textEdited, which
        // setText() does not emit.
        dialogs.then([&](QDialog& arabicDialog) {
            auto& arabic = dynamic_cast<files::TAR_DOS_INFO&>(arabicDialog);
            typeText(arabic.DENOMINATION_AR, QString::fromUtf8("أطلس"));
            arabic.OK->click();
        });
        form.SpeedButton1->click();
        form.BitBtn1->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    });
    manager.modifierClick();
    const QVariantMap byId{{"ID", id}};
    EXPECT_EQ(listValue("SELECT DENOMINATION FROM LISTE_DOS WHERE ID_DOS = :ID", byId).toString(),
              "SARL Atlas Distribution");
    EXPECT_EQ(listValue("SELECT TYPE_PRODUCTION FROM LISTE_DOS WHERE ID_DOS = :ID", byId).toInt(), 5);
    EXPECT_EQ(listValue("SELECT CAPITAL FROM LISTE_DOS WHERE ID_DOS = :ID", byId).value<Money>(),
              *Money::parse("1250000.50"));
    EXPECT_EQ(listValue("SELECT DATE_RC FROM LISTE_DOS WHERE ID_DOS = :ID", byId).toDate(),
              QDate(2011, 5, 4));
    // The form has no bound box for TAUX_IFU; the value is checked after the second costing method
    // was chosen.
    EXPECT_EQ(listValue("SELECT TAUX_IFU FROM LISTE_DOS WHERE ID_DOS = :ID", byId).value<Money>(),
              Money::fromInt(2));
    EXPECT_EQ(listValue("SELECT DENOMINATION_AR FROM LISTE_DOS WHERE ID_DOS = :ID", byId).toString(),
              QString::fromUtf8("أطلس"));

    // Reopened, the form shows "F.I.F.O."; a value that is no amount is refused with its caption.
    dialogs.then([&](QDialog& d) {
        auto& form = dynamic_cast<files::TEDIT_DOS&>(d);
        EXPECT_EQ(form.TYPE_DOSSIER->currentText(), "F.I.F.O.");
        qobject_cast<QLineEdit*>(form.control("CAPITAL"))->setText("beaucoup");
        // "beaucoup" cannot be parsed as an amount, so store() refuses, the form stays open
        // without a result, and only the cancel button ends the step.
        form.BitBtn1->click();
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_TRUE(ui.messages.last().contains(QString::fromUtf8("« Capital social »")));
        form.BitBtn2->click();
    });
    // The form reads and writes the current row of DOSSIERS, so the company must be located again
    // before it is reopened.
    ASSERT_TRUE(dm->DOSSIERS().locate("ID_DOS", id));
    manager.modifierClick();
    EXPECT_EQ(listValue("SELECT CAPITAL FROM LISTE_DOS WHERE ID_DOS = :ID", byId).value<Money>(),
              *Money::parse("1250000.50"));
}

// Enter both toggles a row and moves down. The first Enter marks row 0 and goes to row 1; the
// second marks row 1, where the cursor stays as it is the last; Up and Enter then unmark row 0.
// That leaves only row 1 marked.
TEST_F(Screens, AllFilesFormMarksRowsWithEnter)
{
    addCompany("001", "SARL Atlas", {2025});
    addCompany("002", "EURL Oasis", {2026});
    files::BackupService backups(env());
    files::TSAUV_REST_ALL form(env(), backups, files::TSAUV_REST_ALL::Backup);
    ASSERT_EQ(form.DOS->rowCount(), 2);
    form.DBGrid1->setFocus();
    QTest::keyClick(form.DBGrid1, Qt::Key_Return);
    // rows is a copy of the form's state, so it has to be fetched again after more keys.
    std::vector<files::SavedCompany> rows = form.rows();
    EXPECT_TRUE(rows[0].selected);
    EXPECT_FALSE(rows[1].selected);
    QTest::keyClick(form.DBGrid1, Qt::Key_Return);
    QTest::keyClick(form.DBGrid1, Qt::Key_Up);
    QTest::keyClick(form.DBGrid1, Qt::Key_Return);
    rows = form.rows();
    EXPECT_FALSE(rows[0].selected);
    EXPECT_TRUE(rows[1].selected);
}

// Prints to PDF and reads the text back. The empty memo checks that the two heading lines are
// printed even when there is nothing below them.
TEST(NotepadScreen, PrintoutBeginsWithTheCompanyAndTheYear)
{
    QTemporaryDir dir(tempRoot() + "/notes-XXXXXX");
    struct Case
    {
        const char* memo;
        QStringList lines;
    };
    const Case cases[] = {
        {"Relancer le client C0012\nInventaire le 30/06",
         {"Relancer le client C0012", "Inventaire le 30/06"}},
        {"", {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memo);
        files::TBlocNote notes("SARL Atlas", "2026");
        notes.Memo->setPlainText(QString::fromUtf8(c.memo));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The counter gives each case a file of its own.
        const QString pdf = dir.filePath(QStringLiteral("notes%1.pdf").arg(n++));
        printer.setOutputFileName(pdf);
        notes.printTo(printer);
        QStringList lines;
        // Blank lines and outer spaces come from the page layout, so they are dropped before
        // comparing.
        for (const QString& l : pdfText(pdf).split('\n'))
            if (!l.trimmed().isEmpty())
                lines << l.trimmed();
        // Stops the case here if the heading is short, since the next checks index the first two
        // lines.
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0], "Dossier : SARL Atlas");
        EXPECT_EQ(lines[1], "Exercice : 2026");
        EXPECT_EQ(lines.mid(2), c.lines);
    }
}

TEST_F(CompanyScreens, DateDialogOffersTheDepotsInTheDatasetsOrder)
{
    // The names are deliberately not in alphabetical order: a sorted list would put "Annexe Sétif"
    // first, so the check below notices any sorting done by the dialog.
    for (const auto& [id, name] :
         {std::pair{1, "PRINCIPALE"}, std::pair{2, "Zeralda"}, std::pair{3, "Annexe Sétif"}})
        db::executeSql(dm.TR_VORTA, "INSERT INTO MAGAZINS (ID_MAG, MAGAZIN) VALUES (:ID, :N)",
                       {{"ID", id}, {"N", QString::fromUtf8(name)}});
    // The depot list starts hidden, and FormShow() then returns before reading the dataset, which
    // leaves the box empty.
    files::TDU_AU plain(dm);
    plain.FormShow();
    EXPECT_TRUE(plain.DEPOT->isHidden());
    EXPECT_EQ(plain.DEPOT->count(), 0);

    files::TDU_AU withDepot(dm);
    withDepot.showDepot(true);
    withDepot.DU->setDate(QDate(2026, 1, 1));
    // Showing the dialog fills the list through its show event, with no explicit call to
    // FormShow().
    withDepot.show();
    // Wide enough for the window manager to show its title "Periode" whole.
    EXPECT_GE(withDepot.width(), withDepot.fontMetrics().horizontalAdvance(withDepot.windowTitle()) + 100);
    QStringList items;
    for (int i = 0; i < withDepot.DEPOT->count(); ++i)
        items << withDepot.DEPOT->itemText(i);
    EXPECT_EQ(items, QStringList({"PRINCIPALE", "Zeralda", QString::fromUtf8("Annexe Sétif")}));
    EXPECT_EQ(withDepot.DEPOT->currentIndex(), 0);
    withDepot.cxButton1->click();
    // Closing must leave the dates as they were, since the caller reads them afterwards.
    EXPECT_EQ(withDepot.DU->date(), QDate(2026, 1, 1));
}

TEST_F(CompanyScreens, AuditViewerOpensOnTheLastThirtyDays)
{
    // The copied database may already hold audit rows, so the table is emptied to make the counts
    // exact.
    db::executeSql(dm.TR_VORTA, "DELETE FROM AUDIT_LOG");
    {
        files::TF_AUDIT_LOG empty(dm, clock, ui);
        EXPECT_EQ(empty.footer->text(), "Lignes = 0");
        // With no audit rows the table list has one entry. The two tables logged below bring it to
        // three, although the ARTICLES row lies outside the period first shown.
        EXPECT_EQ(empty.CbTable->count(), 1);
    }
    const QDateTime recent(QDate(2026, 3, 10), QTime(8, 0));
    const QDateTime old(QDate(2026, 2, 1), QTime(8, 0));
    db::executeSql(dm.TR_VORTA,
                   "INSERT INTO AUDIT_LOG (EVENT_TS, TABLE_NAME, OP, ROW_PK, APP_USERNAME, CHANGES) VALUES "
                   "(:T, 'CLIENTS', 'D', '5', 'ADMIN', 'DENOMINATION=Ancien')",
                   {{"T", recent}});
    db::executeSql(dm.TR_VORTA,
                   "INSERT INTO AUDIT_LOG (EVENT_TS, TABLE_NAME, OP, ROW_PK, APP_USERNAME) VALUES "
                   "(:T, 'ARTICLES', 'U', '9', 'ADMIN')",
                   {{"T", old}});
    files::TF_AUDIT_LOG viewer(dm, clock, ui);
    // Thirty days before 14 March 2026 is 12 February, so the row of 10 March is shown and that of
    // 1 February is not.
    EXPECT_EQ(viewer.DtDu->date(), QDate(2026, 2, 12));
    EXPECT_EQ(viewer.DtAu->date(), QDate(2026, 3, 14));
    EXPECT_EQ(viewer.footer->text(), "Lignes = 1");
    EXPECT_EQ(viewer.MemoChanges->toPlainText(), "DENOMINATION=Ancien");
    EXPECT_EQ(viewer.CbTable->count(), 3);
    viewer.DtDu->setDate(QDate(2026, 1, 1));
    viewer.CbOp->setCurrentIndex(2); // "U - Modification"
    viewer.BtnRechercher->click();
    EXPECT_EQ(viewer.footer->text(), "Lignes = 1");
    // The count is 1 before and after the search, so the key tells which row is shown: the period
    // now covers both, and the operation filter keeps the update, row 9.
    EXPECT_EQ(viewer.query().field("ROW_PK").asString(), "9");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('\n').toStdString();
}
