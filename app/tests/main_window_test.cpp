/*
 * Drives the whole main window as a user would, from the first start on an empty machine to the
 * closing of the program, with its databases in a temporary folder. The fixture builds the window
 * through the composition root; a test queues one step per expected dialog, then runs a menu
 * command, and the queued steps receive the dialogs in the order they come up. Steps therefore
 * have to be queued before the command that shows their dialog. Messages gather in `ui.messages`,
 * which tests compare as a whole and clear between phases. The data module, the clock and the
 * scripted dialogs outlive the window, so `start()` can rebuild it to imitate another run on the
 * same data.
 */
#include "app/company_session.h"
#include "app/core/password_hash.h"
#include "app/files/backup_service.h"
#include "app/files/company_files.h"
#include "app/files/ui/du_au.h"
#include "app/files/ui/edit_dos.h"
#include "app/files/ui/gest_dos.h"
#include "app/ui/composition_root.h"
#include "app/ui/dialog_runner.h"
#include "app/ui/french_ui.h"
#include "app/ui/gest_utilisateur.h"
#include "app/ui/liste_users.h"
#include "app/ui/login.h"
#include "app/ui/message_box_interaction.h"
#include "app/ui/parametres.h"
#include "app/ui/principale.h"
#include "app/ui/roles.h"
#include "app/ui/wait_box.h"
#include "app/user_admin.h"
#include "core/commands/rights.h"
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/dm/tdm.h"
#include "core/settings/ini_file.h"
#include "core/settings/path_builder.h"
#include "core/testing/db_fixture.h"
#include "core/testing/scripted_interaction.h"
#include "core/testing/ui/scripted_dialogs.h"
#include "masterdata/ui/ajout_article.h"
#include "masterdata/ui/ar_client_info.h"
#include "masterdata/ui/catalogue.h"
#include "masterdata/ui/clients.h"
#include "masterdata/ui/liste_clients.h"
#include "masterdata/ui/magazins.h"
#include "masterdata/ui/marges.h"
#include "masterdata/ui/num_series.h"
#include "masterdata/ui/qrcodefrm.h"
#include "production/production_list.h"
#include "production/ui/f_production.h"
#include "purchases/ui/liste_achats.h"
#include "sales/ui/liste_ventes.h"
#include "ui_common/screen.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace vorta;

namespace vorta::test {
using ScriptedDialogs = ScriptedRunner<DialogRunner>;
}

namespace {

// Records, besides what was said, whether the waiting box was still on screen when it was said.
class WatchingInteraction : public ScriptedInteraction
{
public:
    QStringList saidOverWaitBox; // said while a waiting box was on screen
    int waitBoxesAround = 0;     // waiting boxes in existence when something was said
    void warn(const QString& m, const QString& c = {}) override
    {
        // Boxes are recognised by their window title among the top-level widgets. A box that is
        // hidden but not yet destroyed still raises the count, while a visible one also puts the
        // message in `saidOverWaitBox`. The counter adds up over all warnings, so a test that
        // expects 1 needs exactly one warning given while one box exists.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowTitle() != QString::fromUtf8(kWaitCaption))
                continue;
            ++waitBoxesAround;
            if (w->isVisible())
                saidOverWaitBox << m;
        }
        // Passed on to the base class so that warnings still reach `messages`, which the tests
        // compare.
        ScriptedInteraction::warn(m, c);
    }
};

// A program folder with its scripts and a data folder of its own, as a fresh machine has them.
class MainWindowOnAFreshMachine : public ::testing::Test
{
protected:
    // The data folder is named through the environment before the window is built, because the
    // start is what puts the list database there. It is not created here: the first test expects
    // the program to manage that itself.
    void SetUp() override
    {
        ASSERT_TRUE(machine.isValid());
        program = machine.filePath("bin");
        data = machine.filePath("data");
        QDir().mkpath(program);
        // This script is the one file a fresh program folder receives. The settings files and the
        // list database have to come from the start itself.
        ASSERT_TRUE(QFile::copy(QDir(test::runtimeDir()).absoluteFilePath("liste_dossiers.sql"),
                                program + "/liste_dossiers.sql"));
        qputenv("VORTA_DATA", data.toUtf8());
        dm.DataModuleCreate({});
        start();
    }
    // The window goes first, while the data module and the other services it was built on still
    // exist. The variable is then removed so that a later test in the same process does not
    // inherit a folder that is gone.
    void TearDown() override
    {
        root.reset();
        qunsetenv("VORTA_DATA");
    }

    // The main window as the program makes it, with its rules and commands.
    void start()
    {
        // Without this reset, `make_unique` would build the new root while the old one was still
        // alive, and two main windows would work on the same data module for a moment.
        root.reset();
        root = std::make_unique<CompositionRoot>(CompositionRoot::Services{dm, clock, ui, dialogs, program});
        // The window belongs to `root`, so this pointer is stale from any `root.reset()` until the
        // next `start()`. Tests that let the window go early must not touch it in between.
        window = &root->window();
    }

    // The main window started on a list database file that holds no database (8 KB of junk).
    void startOnAListDatabaseThatIsNoDatabase()
    {
        root.reset();
        // The list database is disconnected before its file is overwritten, so that the next start
        // has to open the junk instead of going on with a connection it already has.
        dm.GEST_DOS.disconnect();
        QFile junk(data + "/vorta.fdb");
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
        junk.write(QByteArray(8192, 'x'));
        junk.close();
        // Messages of the first start are dropped here; what the callers count afterwards comes
        // from the start on the junk file alone.
        ui.messages.clear();
        start();
    }

    // Holds accented letters on purpose of the checks below: it has to be turned into a QString
    // with `fromUtf8` wherever it is typed or verified, and the stored hash must match that same
    // text.
    static constexpr auto kPassword = "Première clé 7";

    void scriptFirstAdministratorAndLogin()
    {
        // Queues two steps, the form that creates the user and then the login, and runs neither;
        // they are used up by the next `FormShow()`. The refused confirmation leaves one message
        // behind, which callers have to expect or clear.
        dialogs.then([](QDialog& d) {
            // A `dynamic_cast` to a reference throws `std::bad_cast` when the dialog is of another
            // type, so a dialog coming up out of turn cannot pass unnoticed. The other steps in
            // these tests rely on the same effect.
            auto& form = dynamic_cast<TGEST_UTILISATEUR&>(d);
            EXPECT_EQ(form.tag(), TGEST_UTILISATEUR::FirstUser);
            EXPECT_FALSE(form.annuler->isEnabled());
            // Typed as key presses in lower case, while the login step below expects "GERANT": the
            // upper-casing happens in the form's own input handling.
            QTest::keyClicks(form.USER, "gerant");
            form.PASS1->setText(QString::fromUtf8(kPassword));
            form.PASS2->setText(QStringLiteral("autre"));
            form.valider->click(); // refused: the confirmation differs
            // Rejected is also the result a QDialog starts with, so this shows that the click did
            // not accept the form, not that the form was closed.
            EXPECT_EQ(d.result(), QDialog::Rejected);
            form.PASS2->setText(QString::fromUtf8(kPassword));
            form.valider->click();
        });
        dialogs.then([](QDialog& d) {
            auto& login = dynamic_cast<TLOGIN&>(d);
            EXPECT_EQ(login.windowTitle(), "Login");
            EXPECT_EQ(login.USER->currentText(), "GERANT");
            login.Password->setText(QString::fromUtf8(kPassword));
            login.BitBtn1->click();
        });
    }

    // The company file "ESSAI" with its 2026 database, as the company-file manager leaves it.
    void createCompanyFile()
    {
        // The path is derived from the settings the program itself reads, so the copy lands where
        // opening "ESSAI" for 2026 will look for it. Call this after a login: the last insert
        // links the company to `window->login().userId`.
        const PathBuilder paths(ConnectionSettings::read(program), program);
        const QString path = paths.companyDatabasePath("ESSAI", "2026");
        ASSERT_TRUE(QFile::copy(test::freshCompanyCopy("ui"), path));
        // `QFile::copy` carries the permissions of the source over. Owner read and write are set
        // explicitly because the insert below would fail on a read-only copy.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        {
            // A connection of its own, committed and disconnected before the block ends, so that
            // nothing but the program holds the file when it is opened through the data module.
            db::Database company;
            company.setParams(test::embeddedParams(path));
            company.connect();
            db::Transaction tr(company);
            db::executeSql(tr, "INSERT INTO PARAMETRES (ID_PARAM, EXERCICE, EXER_DU, EXER_AU) VALUES "
                               "(1, 2026, '2026-01-01', '2026-12-31')");
            tr.commit();
            company.disconnect();
        }
        db::executeSql(
            dm.T_GEST_DOS,
            "INSERT INTO LISTE_DOS (ID_DOS, CODE_DOS, DENOMINATION, ACTIVITE, ADRESSE, R_C, RIB, "
            "DEFAULT_EXER, TYPE_PRODUCTION) VALUES (7, 'ESSAI', 'SARL ESSAI', 'Négoce de matériaux', "
            "'Zone industrielle, Sétif', '19/00-1234567B22', '00400', 2026, 4)");
        // Id 7 ties the three rows together: the company, its 2026 year whose FDB_NAME "2026"
        // matches the file copied above, and the user's access. Other tests use the literal 7
        // again, for instance to change the production type.
        db::executeSql(dm.T_GEST_DOS, "INSERT INTO EXERCICES (ID_EXERCICE, ID_DOSSIER, EXERCICE, FDB_NAME) "
                                      "VALUES (1, 7, 2026, '2026')");
        db::executeSql(dm.T_GEST_DOS,
                       "INSERT INTO USERS_DOSSIERS (ID_USER_DOS, ID_USER, ID_DOS) VALUES "
                       "(NEXT VALUE FOR USERS_DOSSIERS_ID_USER_DOS_GEN, :U, 7)",
                       {{"U", window->login().userId}});
        // Makes the rows permanent while keeping the transaction itself going, so datasets of the
        // data module that work in it are not cut off.
        dm.T_GEST_DOS.commitRetaining();
    }

    // The program folder as the build delivers it: the binary's neighbours (scripts, report layouts,
    // pictures), without the programs and the settings files a run would have left there.
    void deliverProgramFolder()
    {
        // Held in a `std::function` because a lambda with a deduced type cannot name itself, and
        // this one calls itself for each subfolder.
        const std::function<void(const QString&, const QString&)> copyTree = [&](const QString& from,
                                                                                 const QString& to) {
            QDir().mkpath(to);
            for (const QFileInfo& f :
                 QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
                const QString target = to + '/' + f.fileName();
                // Folders are sorted out first because `isExecutable()` is also true for a folder
                // that may be entered; tested later, they would be skipped like programs. The
                // check for an existing target is needed too: SetUp has already copied the list
                // script, and `QFile::copy` refuses to overwrite.
                if (f.isDir()) {
                    copyTree(f.absoluteFilePath(), target);
                } else if (!f.isExecutable() && f.suffix() != "ini" && !QFileInfo::exists(target)) {
                    ASSERT_TRUE(QFile::copy(f.absoluteFilePath(), target)) << target.toStdString();
                }
            }
        };
        copyTree(test::runtimeDir(), program);
        ASSERT_TRUE(QFileInfo(program + "/reports/fact_m1.xml").isFile());
    }

    // Whether "Imprimer une facture" / "Model 01" of the sales invoice list can be chosen.
    bool invoicePrintEnabled()
    {
        // The queued step writes into this local by reference, so the list has to be shown and
        // left before the function returns, which the check of `dialogs.done()` confirms. Starting
        // from false, a missing menu action counts as disabled.
        bool enabled = false;
        dialogs.then([&enabled](QDialog& d) {
            auto& list = dynamic_cast<sales::ui::TLISTE_VENTES&>(d);
            list.FormShow();
            QAction* model01 = list.printAction({"Imprimer une facture", "Model 01", "Model 01"});
            EXPECT_NE(model01, nullptr);
            enabled = model01 && model01->isEnabled();
            list.cxButton4Click();
        });
        window->runMenuCommand("Facruresdeventes1Click");
        EXPECT_TRUE(dialogs.done());
        return enabled;
    }

    bool visible(const char* name)
    {
        // A name stands either for a submenu or for a plain item. A submenu keeps its visibility
        // and enabled state in its `menuAction()`, so it is looked up first. The name must exist
        // in the menu, since the fallback is used directly.
        if (QMenu* m = window->menu(name))
            return m->menuAction()->isVisible();
        return window->menuAction(name)->isVisible();
    }
    bool enabled(const char* name)
    {
        if (QMenu* m = window->menu(name))
            return m->menuAction()->isEnabled();
        return window->menuAction(name)->isEnabled();
    }

    // The company-file manager's "Ouvrir" on the company file of `code`.
    void scriptOpeningFromTheManager(const char* code)
    {
        // The step runs later than this function and keeps just the pointer, so `code` has to stay
        // alive until the menu command has run; the callers pass string literals.
        dialogs.then([this, code](QDialog& d) {
            auto& manager = dynamic_cast<files::TGEST_DOS&>(d);
            EXPECT_EQ(manager.mode(), files::TGEST_DOS::Manage);
            EXPECT_EQ(dm.DOSSIERS().sqlLine(files::kDossiersFilterLine), " AND code_dos IS NOT NULL");
            // "Ouvrir" acts on the current row, hence the search first. If the code is not in the
            // list, the assertion leaves the step before the click and the dialog is not accepted.
            ASSERT_TRUE(dm.DOSSIERS().locate("CODE_DOS", code));
            manager.Ouvrir->click();
            EXPECT_EQ(d.result(), QDialog::Accepted);
        });
    }
    // The first administrator logged in with "ESSAI" open.
    void openCompanyAsFirstAdministrator()
    {
        // The order is fixed: the login gives the user id that `createCompanyFile()` links to the
        // company, and the company must be in the list before the manager step looks for it.
        scriptFirstAdministratorAndLogin();
        ASSERT_TRUE(window->FormShow());
        createCompanyFile();
        scriptOpeningFromTheManager("ESSAI");
        window->runMenuCommand("Dossiers1Click");
        ASSERT_TRUE(dialogs.done());
        ASSERT_TRUE(window->company().isOpen());
        // Removes the message about the mismatched confirmation, so that tests built on this
        // helper can require an empty list of messages.
        ui.messages.clear();
    }

    // Members are destroyed in reverse order, so with the folder declared first it is deleted
    // last, once the data module has gone and no longer keeps database files open in it.
    QTemporaryDir machine{test::tempRoot() + "/ui-XXXXXX"};
    QString program, data;
    TDM dm;
    // A fixed day inside the 2026 fiscal year of the company file, so that dates and backup names
    // do not depend on the day the tests run.
    FixedClock clock{QDate(2026, 3, 14)};
    WatchingInteraction ui;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<CompositionRoot> root;
    TPRINCIPALE* window = nullptr;
};

} // namespace

TEST_F(MainWindowOnAFreshMachine, FirstAdministratorLogsInAndOpensACompanyFile)
{
    EXPECT_EQ(window->windowTitle(), "Tarmelo Getion commerciale");
    // SetUp put neither the list database nor the settings file there; both are the work of the
    // first start.
    EXPECT_TRUE(QFile::exists(data + "/vorta.fdb"));
    EXPECT_TRUE(QFile::exists(program + "/Tarmelo_Orsa.ini"));
    EXPECT_EQ(window->reportProjectFile(), program + "/reports");
    // `isVisible()` of a child widget is true only while its parents are on screen too. Without
    // this call the later check that `Panel1` has appeared could not succeed, and the check that
    // it is hidden would prove nothing.
    window->show();

    scriptFirstAdministratorAndLogin();
    ASSERT_TRUE(window->FormShow());
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(dialogs.shown, (QStringList{"GEST_UTILISATEUR", "LOGIN"}));
    // The one message comes from the scripted mismatch of the two passwords. The list is not
    // cleared in this test, so the later checks for size 1 mean that nothing more was said up to
    // then.
    EXPECT_EQ(ui.messages, QStringList{"Assurez vous du mot de passe"});
    EXPECT_EQ(window->utilisateur->text(), "GERANT");
    EXPECT_FALSE(window->utilisateur->isVisible());
    EXPECT_TRUE(visible("Fichiers1"));
    EXPECT_FALSE(visible("Tables1"));
    EXPECT_FALSE(visible("Fermer1"));
    EXPECT_TRUE(visible("Outils2"));
    EXPECT_TRUE(enabled("Outils2"));
    EXPECT_TRUE(enabled("Sauvegarder2"));
    EXPECT_TRUE(enabled("Dossiers1"));
    EXPECT_FALSE(window->Panel1->isVisible());

    createCompanyFile();
    scriptOpeningFromTheManager("ESSAI");
    window->runMenuCommand("Dossiers1Click");
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(dialogs.shown.last(), "GEST_DOS");
    EXPECT_EQ(ui.messages.size(), 1) << ui.messages.join(" | ").toStdString();

    EXPECT_EQ(window->windowTitle(), "Tarmelo gestion commerciale : SARL ESSAI");
    EXPECT_TRUE(window->Panel1->isVisible());
    EXPECT_EQ(window->fdb_name->text(), "2026");
    EXPECT_EQ(window->panelValue("CODE_DOS")->text(), "ESSAI");
    EXPECT_EQ(window->panelValue("DENOMINATION")->text(), "SARL ESSAI");
    // The two dates come from the PARAMETRES row written by `createCompanyFile()` and are shown
    // day first: 2026-12-31 has to read 31/12/2026.
    EXPECT_EQ(window->panelValue("EXER_DU")->text(), "01/01/2026");
    EXPECT_EQ(window->panelValue("EXER_AU")->text(), "31/12/2026");
    ASSERT_EQ(window->EXERCICES->count(), 1);
    EXPECT_EQ(window->EXERCICES->item(0)->text(), "2026");
    EXPECT_TRUE(visible("Tables1"));
    EXPECT_TRUE(visible("Fermer1"));
    // The company row was inserted with production type 4, which brings up this submenu. Types 1,
    // 2 and 8 have a test of their own further down.
    EXPECT_TRUE(visible("Montages1"));
    EXPECT_FALSE(visible("Drives1"));
    EXPECT_FALSE(visible("Dossiers1"));
    EXPECT_FALSE(visible("Quitter1"));
    EXPECT_FALSE(visible("Outils2"));
    EXPECT_TRUE(window->parametre->isEnabled());
    EXPECT_TRUE(window->supprimer->isEnabled());
    EXPECT_TRUE(window->cxButton4->isEnabled());
    EXPECT_TRUE(enabled("Dpts1"));
    EXPECT_TRUE(enabled("AuditLog1"));
    EXPECT_TRUE(enabled("Qualits1"));
    // The weighbridge's ticket register is part of the program: its item can be chosen.
    EXPECT_TRUE(visible("Bacule1"));
    EXPECT_TRUE(enabled("Bacule1"));

    // A second user, given one right by the super-administrator.
    dialogs.then([this](QDialog& d) {
        auto& list = dynamic_cast<TLISTE_USERS&>(d);
        EXPECT_EQ(list.DBGrid1->model()->rowCount(), 1);
        // Queued from inside the running step, just before the click that opens the inner form.
        // The inner dialog is dealt with during that click, so its step has to be waiting by then,
        // and the checks after the click already see its effect.
        dialogs.then([](QDialog& f) {
            auto& form = dynamic_cast<TGEST_UTILISATEUR&>(f);
            EXPECT_TRUE(form.SUPER_ADM->isEnabled());
            EXPECT_FALSE(form.SUPER_ADM->isChecked());
            QTest::keyClicks(form.USER, "caissier");
            form.PASS1->setText("Caisse 1");
            form.PASS2->setText("Caisse 1");
            form.valider->click();
        });
        list.BitBtn1->click();
        EXPECT_EQ(list.DBGrid1->model()->rowCount(), 2);
        EXPECT_EQ(list.currentUserName(), "CAISSIER");
        dialogs.then([](QDialog& r) {
            auto& roles = dynamic_cast<TROLES&>(r);
            // The row is looked up by its caption, so the order of the grid does not matter. The
            // value -1 means not found, and the assertion then leaves the step before the grid is
            // touched with a bad index.
            int sales = -1;
            for (int row = 0; row < roles.grid->rowCount(); ++row)
                if (roles.grid->item(row, 0)->text() == "Ventes")
                    sales = row;
            ASSERT_GE(sales, 0);
            roles.grid->item(sales, 2)->setCheckState(Qt::Checked); // "OUVRIR"
            roles.BitBtn4->click();
        });
        list.BitBtn5->click();
        list.BitBtn4->click();
    });
    window->runMenuCommand("Utilisateurs1Click");
    EXPECT_TRUE(dialogs.done());
    // `LIST` joins all matching ids with commas, so the plain text "16" proves that exactly one
    // right was given: a second table would make it longer, and no table at all would give null.
    EXPECT_EQ(db::selectValue(dm.T_GEST_DOS,
                              "SELECT LIST(R.ID_TABLE) FROM ROLES R JOIN USERS U ON U.ID_USERS = "
                              "R.ID_USER WHERE U.USERS = 'CAISSIER' AND R.OUVRIR = 1")
                  .toString(),
              "16");
    dm.ROLES().fetchAll();
    EXPECT_EQ(dm.ROLES().recordCount(), 43); // the logged-in user's own rows are in force again
    EXPECT_EQ(dm.ROLES().field("ID_USER").asInt(), window->login().userId);

    // The settings of the year, applied as soon as they are saved.
    dialogs.then([](QDialog& d) {
        auto& form = dynamic_cast<TPARAMETRES&>(d);
        qobject_cast<QCheckBox*>(form.control("ORDER_ASC"))->setChecked(true);
        qobject_cast<QLineEdit*>(form.control("TAILLE_VIRGULE"))->setText("2");
        form.VALIDER->click();
    });
    window->parametre->click();
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(dm.PARAMETRES().field("ORDER_ASC").asInt(), 1);
    // Saving the form has to reach queries that were prepared earlier: with ORDER_ASC checked, the
    // sort line of the sales headers carries no descending order. No reopening of the company file
    // comes in between.
    EXPECT_EQ(dm.ENTET_SORTIES().sqlLine(6), "ORDER BY DATE_PIECE , NUM_PIECE");
    EXPECT_EQ(ui.messages.size(), 1) << ui.messages.join(" | ").toStdString();

    window->runMenuCommand("Fermer1Click");
    EXPECT_FALSE(window->Panel1->isVisible());
    EXPECT_EQ(window->windowTitle(), "Tarmelo gestion commerciale");
    EXPECT_FALSE(dm.VORTA.isConnected());
    EXPECT_TRUE(visible("Dossiers1"));
    EXPECT_FALSE(visible("Tables1"));
}

TEST_F(MainWindowOnAFreshMachine, TheProgramFolderAsBuiltFindsItsLayoutsAndPrintsInvoices)
{
    // The window is let go before its settings file is taken away. The delivery helper leaves ini
    // files out, so the next start has none to read and must write one, this time with the layouts
    // already in place.
    root.reset();
    ASSERT_TRUE(QFile::remove(program + "/Vorta.ini")); // written by the start of the fixture
    deliverProgramFolder();
    start();

    // The first start writes "Vorta.ini" with every key the program reads, naming the delivered layouts.
    const IniFile ini(program + "/Vorta.ini");
    ASSERT_TRUE(ini.fileExisted());
    EXPECT_EQ(ini.readString("Connection", "Rave_File"), "reports");
    EXPECT_EQ(ini.readString("Connection", "M1"), "15");
    EXPECT_EQ(ini.readString("Connection", "M2"), "10");
    EXPECT_EQ(ini.readString("Connection", "tva"), "19");
    EXPECT_TRUE(ini.hasKey("PAIE", "Serveur"));
    EXPECT_TRUE(ini.hasKey("PAIE", "Folder"));
    EXPECT_EQ(window->reportProjectFile(), program + "/reports");

    openCompanyAsFirstAdministrator();
    EXPECT_TRUE(invoicePrintEnabled());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
}

TEST_F(MainWindowOnAFreshMachine, AVortaIniNamingAMissingProjectIsKeptAndSaysSoOnce)
{
    root.reset();
    deliverProgramFolder();
    QFile file(program + "/Vorta.ini");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is opened without the text flag, so the CR and LF bytes are written as they stand
    // and can be compared byte for byte at the end.
    file.write("[Connection]\r\nRave_File=Ancien.rav\r\nM1=20\r\n");
    file.close();
    start();
    EXPECT_EQ(window->reportProjectFile(), program + "/Ancien.rav");

    openCompanyAsFirstAdministrator();
    // Asked twice on purpose: printing stays disabled both times, yet the count of messages below
    // must be 1, so the second opening of the list has to stay silent.
    EXPECT_FALSE(invoicePrintEnabled());
    EXPECT_FALSE(invoicePrintEnabled());
    ASSERT_EQ(ui.messages.size(), 1) << ui.messages.join(" | ").toStdString();
    EXPECT_TRUE(ui.messages[0].startsWith("Le projet d'états « " + program + "/Ancien.rav » est introuvable"))
        << ui.messages[0].toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A settings file that already exists is kept as it is: no missing key is added and no value
    // replaced, unlike a start without the file, which writes all of them.
    EXPECT_EQ(file.readAll(), "[Connection]\r\nRave_File=Ancien.rav\r\nM1=20\r\n");
}

// The "Vorta.ini" of an older installation names the default project: the delivered layouts print.
TEST_F(MainWindowOnAFreshMachine, AVortaIniNamingTheDefaultProjectPrintsWithTheDeliveredLayouts)
{
    root.reset();
    deliverProgramFolder();
    QFile file(program + "/Vorta.ini");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Connection]\r\nRave_File=Vorta.rav\r\nM1=20\r\n");
    file.close();
    start();
    // The name in the file is not taken literally here. "Ancien.rav" in the test above resolves to
    // a path of that name, whereas the default project name leads to the delivered reports folder.
    EXPECT_EQ(window->reportProjectFile(), program + "/reports");

    openCompanyAsFirstAdministrator();
    EXPECT_TRUE(invoicePrintEnabled());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "[Connection]\r\nRave_File=Vorta.rav\r\nM1=20\r\n");
}

TEST_F(MainWindowOnAFreshMachine, EnterInTheLastBoxValidatesTheFirstAdministratorAndTheLogin)
{
    // Two steps again, one per dialog. Each tries Return in an earlier box before the last one,
    // because a default button alone would validate from any box.
    dialogs.then([](QDialog& d) {
        auto& form = dynamic_cast<TGEST_UTILISATEUR&>(d);
        EXPECT_TRUE(form.valider->isDefault());
        QTest::keyClicks(form.USER, "gerant");
        form.PASS1->setText(QString::fromUtf8(kPassword));
        form.PASS2->setText(QString::fromUtf8(kPassword));
        QTest::keyClick(form.PASS1, Qt::Key_Return); // not the last box: no validation
        EXPECT_NE(d.result(), QDialog::Accepted);
        QTest::keyClick(form.PASS2, Qt::Key_Return);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    dialogs.then([](QDialog& d) {
        auto& login = dynamic_cast<TLOGIN&>(d);
        EXPECT_TRUE(login.BitBtn1->isDefault());
        // Return in the name box must not log in while the password is still empty; the same key
        // in the password box, pressed after the text is set, accepts the dialog.
        QTest::keyClick(login.USER, Qt::Key_Return);
        EXPECT_NE(d.result(), QDialog::Accepted);
        login.Password->setText(QString::fromUtf8(kPassword));
        QTest::keyClick(login.Password, Qt::Key_Return);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    ASSERT_TRUE(window->FormShow());
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(window->login().userName, "GERANT");
}

TEST_F(MainWindowOnAFreshMachine, MenusCarryAltAcceleratorsNoneSharedWithinAMenu)
{
    // The captions are copied out of the menu tree because `remove('&')` below changes the string
    // in place. Titles and captions are compared by position, so the menu bar must follow the
    // order of the tree, and the size check has to come before the loop.
    std::vector<QString> captions;
    for (const MenuNode& top : mainMenuTree())
        captions.push_back(top.caption);
    const QList<QAction*> titles = window->menuBar()->actions();
    ASSERT_EQ(titles.size(), qsizetype(captions.size()));
    for (qsizetype i = 0; i < titles.size(); ++i) {
        SCOPED_TRACE(captions[i].toStdString());
        EXPECT_FALSE(QKeySequence::mnemonic(titles[i]->text()).isEmpty());
        EXPECT_EQ(QString(titles[i]->text()).remove('&'), captions[i].remove('&')); // spelling kept
    }
    // Calls itself for each submenu, with the path of titles in `where` so that a failure tells
    // which menu holds the clash.
    const std::function<void(const QString&, const QList<QAction*>&)> distinct =
        [&](const QString& where, const QList<QAction*>& actions) {
            // A new set for each menu: the same letter may be used in two different menus but not
            // twice in one. An item without an accelerator yields an empty sequence and is passed
            // over, whereas the titles of the menu bar were required to have one above.
            QSet<QKeyCombination> seen;
            for (QAction* a : actions) {
                if (a->isSeparator())
                    continue;
                const QKeySequence key = QKeySequence::mnemonic(a->text());
                if (!key.isEmpty()) {
                    EXPECT_FALSE(seen.contains(key[0]))
                        << where.toStdString() << ": " << a->text().toStdString();
                    seen.insert(key[0]);
                }
                if (a->menu())
                    distinct(where + " / " + a->text(), a->menu()->actions());
            }
        };
    distinct("MainMenu1", titles);
}

TEST(FrenchUi, QtsOwnButtonsMenusAndDatesSpeakFrench)
{
    const QString qm = FrenchUi::translationsFolder() + "/qtbase_fr.qm";
    if (!QFileInfo::exists(qm))
        GTEST_SKIP() << qm.toStdString() << " is missing: the package qt6-translations-l10n is not installed";
    {
        // Lives just for this block. The translation ends when it is destroyed, which the last
        // check after the block depends on, and the widgets made inside the block are gone before
        // it.
        const FrenchUi french;
        ASSERT_TRUE(french.translated());
        QMessageBox box(QMessageBox::Question, "Vorta", "Continuer ?", QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove('&'), "Oui");
        EXPECT_EQ(box.button(QMessageBox::No)->text().remove('&'), "Non");
        QLineEdit edit;
        // `createStandardContextMenu()` hands the menu over to the caller, so it is kept in a
        // `unique_ptr`.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList entries;
        // Qt puts the shortcut after a tab in the text of these entries. "Co&ller\tCtrl+V" loses
        // its "&" and is then cut at the tab, which leaves "Coller".
        for (QAction* a : menu->actions())
            entries << a->text().remove('&').section('\t', 0, 0);
        EXPECT_TRUE(entries.contains("Coller")) << entries.join(" | ").toStdString();
        QDateEdit date(QDate(2026, 3, 14));
        // Polishes the widget as showing it would, without putting it on screen, before its locale
        // is read.
        date.ensurePolished();
        EXPECT_EQ(date.locale().monthName(3), "mars");
    }
    // Undone with its owner: the tests after this one see Qt's own texts again.
    QMessageBox box(QMessageBox::Question, "Vorta", "Continue?", QMessageBox::Yes);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove('&'), "Yes");
}

TEST_F(MainWindowOnAFreshMachine, CancellingTheLoginEndsTheProgram)
{
    scriptFirstAdministratorAndLogin();
    ASSERT_TRUE(window->FormShow());
    // The next run: the login dialog only, cancelled.
    dialogs.then([](QDialog& d) { dynamic_cast<TLOGIN&>(d).BitBtn2->click(); });
    start();
    // The administrator created by the first run is in the list database, so the form for a first
    // user does not come back; the login is the one dialog of this run, and cancelling it makes
    // `FormShow()` return false.
    EXPECT_FALSE(window->FormShow());
    EXPECT_EQ(dialogs.shown.last(), "LOGIN");
    EXPECT_TRUE(window->utilisateur->text().isEmpty());
}

TEST_F(MainWindowOnAFreshMachine, AListDatabaseThatCannotBeOpenedGivesOneMessageAndTheLogin)
{
    // A fatal assertion inside a helper leaves just that helper. The wrapper makes a failure there
    // end this test as well, before it looks at a window that may not have been built.
    ASSERT_NO_FATAL_FAILURE(startOnAListDatabaseThatIsNoDatabase());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith("DatabaseError : ")) << ui.messages[0].toStdString();
    dialogs.then([](QDialog& d) { dynamic_cast<TLOGIN&>(d).BitBtn2->click(); });
    EXPECT_FALSE(window->FormShow());
    // The form for a first administrator does not appear: a list database that cannot be read is
    // not taken for one without users.
    EXPECT_EQ(dialogs.shown, QStringList{"LOGIN"});
    EXPECT_EQ(ui.messages.size(), 1);
}

TEST_F(MainWindowOnAFreshMachine, TheLoginsOkSaysAgainWhyTheListDatabaseCouldNotBeOpened)
{
    ASSERT_NO_FATAL_FAILURE(startOnAListDatabaseThatIsNoDatabase());
    ASSERT_EQ(ui.messages.size(), 1);
    const QString why = ui.messages[0];
    dialogs.then([](QDialog& d) {
        auto& login = dynamic_cast<TLOGIN&>(d);
        // The first click repeats the reason and leaves the dialog open, or the second could not
        // cancel it. The repeated text has to equal the first message exactly.
        login.BitBtn1->click();
        login.BitBtn2->click();
    });
    EXPECT_FALSE(window->FormShow());
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[1], why);
}

// "Locaux" and "Avoirs achats": the purchase list of the kind over the fiscal year, with the lookups
// of the entry screen open while it is shown and closed afterwards.
TEST_F(MainWindowOnAFreshMachine, PurchaseCommandsOpenTheListOfTheirKind)
{
    // The program folder as delivered, so that the screens find the report project.
    root.reset();
    // Written by the start in SetUp, when the layouts were not there yet. Once it is removed, the
    // next start writes a file that leads to the delivered ones.
    ASSERT_TRUE(QFile::remove(program + "/Vorta.ini"));
    deliverProgramFolder();
    start();
    openCompanyAsFirstAdministrator();
    struct Kind
    {
        const char* command;
        int nature;
        int screen;
    };
    // One list screen serves both kinds: nature 2 goes with the rights of screen 11 and nature 4
    // with those of screen 12. The expected title is the same for both, double space included.
    for (const Kind& kind : {Kind{"Locales1Click", 2, 11}, Kind{"Avoirsachats1Click", 4, 12}}) {
        SCOPED_TRACE(kind.command);
        EXPECT_EQ(window->commands().find(kind.command)->screen, kind.screen);
        dialogs.then([this, kind](QDialog& d) {
            auto& list = dynamic_cast<purchases::ui::TLISTE_ACHATS&>(d);
            EXPECT_EQ(list.kind(), kind.nature);
            EXPECT_EQ(list.Label1->text(), "Liste  des achats locaux");
            EXPECT_EQ(dm.ENTET_ENTREES().param("NATURE_ENTREE").toInt(), kind.nature);
            // The list opens on the fiscal year of the company, so with the fixture's settings
            // this is 1 January 2026 and not a day taken from the clock.
            EXPECT_EQ(list.DU->date(), dm.PARAMETRES().field("EXER_DU").asDate());
            for (const char* name :
                 {"CHAUFFEURS", "CAMIONS", "DESTINATION", "REGLEMENTS", "CLIENTS", "ARTICLES"})
                EXPECT_TRUE(dm.ds(name).isActive()) << name;
            // Credit notes have no grid menu.
            EXPECT_EQ(list.AdvPopupMenu2 != nullptr, kind.nature == 2);
            list.cxButton4Click();
        });
        window->runMenuCommand(kind.command);
        EXPECT_TRUE(dialogs.done());
        // Checked after the command has returned: the list and its lookups are open just for as
        // long as the screen is up, so the second kind starts from closed datasets.
        EXPECT_FALSE(dm.ENTET_ENTREES().isActive());
        EXPECT_FALSE(dm.ds("CHAUFFEURS").isActive());
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
}

// The journal items of the purchase, sales and finance menus are enabled once a company file is open;
// a command asks its period in the period dialog preset to the fiscal year (with the depot list for
// the one-depot variant) and says when there is nothing to export or no depot to take; the monthly
// consumption of every depot asks nothing.
TEST_F(MainWindowOnAFreshMachine, JournalCommandsAreEnabledAndAskTheirPeriod)
{
    openCompanyAsFirstAdministrator();
    for (const char* item :
         {"Exportercrituresprestationsetservices1", "N221211", "Exportercrituresachatslocaux1", "Pardpt5",
          "Exporterentresenstock1", "Pardpt6", "ExoptrerEcrituresVentes1", "Pardpt1", "Parfacture1",
          "Pardpt2", "Mensuel1", "Pardpt3", "Annuel1", "Pardpt4", "RglementsClients1", "Dpenses1",
          "Virementdefonds2"}) {
        SCOPED_TRACE(item);
        EXPECT_TRUE(enabled(item));
    }
    for (const bool oneDepot : {false, true}) {
        SCOPED_TRACE(oneDepot);
        dialogs.then([this, oneDepot](QDialog& d) {
            auto& period = dynamic_cast<files::TDU_AU&>(d);
            EXPECT_EQ(period.DU->date(), dm.PARAMETRES().field("EXER_DU").asDate());
            EXPECT_EQ(period.AU->date(), dm.PARAMETRES().field("EXER_AU").asDate());
            // The step works on a dialog that may not be on screen, where `isVisible()` would be
            // false in any case. `isVisibleTo()` tells whether the list would show once its dialog
            // does.
            EXPECT_EQ(period.DEPOT->isVisibleTo(&period), oneDepot);
            period.cxButton1->click();
        });
        window->runMenuCommand(oneDepot ? "Pardpt1Click" : "ExoptrerEcrituresVentes1Click");
        EXPECT_TRUE(dialogs.done());
        // A new company file has no depot yet: the one-depot variant has none to take.
        EXPECT_EQ(ui.messages,
                  QStringList{
                      oneDepot ? "Aucun dépôt n'est choisi : créez d'abord un dépôt dans la table des dépôts."
                               : "Fichier à exporter vide"});
        // Cleared on each pass because the comparison covers the whole list: the second variant
        // must bring its own single message.
        ui.messages.clear();
    }
    // No step is queued for this command, as no period dialog is expected; it goes straight to its
    // message about the empty export.
    window->runMenuCommand("Mensuel1Click");
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(ui.messages, QStringList{"Fichier à exporter vide"});
}

// The company's production type shows its production submenu, whose sheet list opens on that
// variant's sheets: the biscuit factory's with its batches column, the transformation's without.
TEST_F(MainWindowOnAFreshMachine, TheProductionTypeShowsItsMenuAndItsSheetListOpens)
{
    // The program folder as delivered, so that the list finds the report project.
    root.reset();
    ASSERT_TRUE(QFile::remove(program + "/Vorta.ini"));
    deliverProgramFolder();
    start();
    openCompanyAsFirstAdministrator();
    struct Case
    {
        int type;
        const char* shown;
        const char* hidden;
        const char* command;
        bool batches;
    } cases[] = {{1, "Bescuiterie1", "Transformation1", "Fichedeproduction2Click", true},
                 {2, "Transformation1", "Bescuiterie1", "Production2Click", false},
                 {8, "Transformation1", "Bescuiterie1", "Production2Click", false}};
    // Type 8 shares the submenu and the sheets of type 2, so a list opened for it reports type 2:
    // the three cases give 1, 2 and 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The type is changed in the list database with the company file closed, then the file is
        // opened again, and the menus are checked after that. The first pass closes the file
        // opened by the helper above.
        window->runMenuCommand("Fermer1Click");
        db::executeSql(dm.T_GEST_DOS, "UPDATE LISTE_DOS SET TYPE_PRODUCTION = :T WHERE ID_DOS = 7",
                       {{"T", c.type}});
        dm.T_GEST_DOS.commitRetaining();
        scriptOpeningFromTheManager("ESSAI");
        window->runMenuCommand("Dossiers1Click");
        ASSERT_TRUE(dialogs.done());
        EXPECT_TRUE(visible(c.shown));
        EXPECT_FALSE(visible(c.hidden));
        const Command* command = window->commands().find(c.command);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->screen, production::kProductionScreen);
        // Reset on each pass and set inside the step. Together with `dialogs.done()` it shows that
        // the list really came up for this type.
        bool shown = false;
        dialogs.then([&](QDialog& d) {
            auto& list = dynamic_cast<production::ui::TF_PRODUCTION&>(d);
            shown = true;
            EXPECT_EQ(list.list().type(), c.type == 1 ? 1 : 2);
            EXPECT_EQ(list.DU->date(), QDate(2026, 1, 1));
            // The column is found by its field name, so the test holds when columns are moved. It
            // exists for each type and is merely hidden where the variant has no batches.
            const int batches = list.linesGrid->columnsModel()->columnOf("NBRE_PREPARATION");
            EXPECT_EQ(!list.linesGrid->isColumnHidden(batches), c.batches);
            list.cxButton4Click();
        });
        window->runMenuCommand(c.command);
        EXPECT_TRUE(dialogs.done());
        EXPECT_TRUE(shown);
        EXPECT_FALSE(dm.ENTET_ENTREES().isActive());
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
}

TEST_F(MainWindowOnAFreshMachine, CompanyAndTablesCommandsOpenTheirScreensOverTheirDatasets)
{
    openCompanyAsFirstAdministrator();

    struct Side
    {
        const char* command;
        int tag;
        const char* title;
        bool catalogue;
    };
    // Customers and suppliers share one screen and one dataset, told apart by the tag: 1 for
    // customers, 0 for suppliers. The tag is also the value of the query parameter `C`, and it
    // decides which opening-balance field is shown.
    for (const Side& side : {Side{"Clients1Click", 1, "Liste des clients", true},
                             Side{"Fournisseurs1Click", 0, "Liste des fournisseur", false}}) {
        SCOPED_TRACE(side.command);
        dialogs.then([this, side](QDialog& d) {
            auto& list = dynamic_cast<masterdata::ui::TCLIENTS&>(d);
            list.FormShow();
            EXPECT_EQ(list.tag(), side.tag);
            EXPECT_EQ(list.Label1->text(), side.title);
            EXPECT_EQ(list.btn_catalogue->isVisibleTo(&list), side.catalogue);
            EXPECT_EQ(list.SOLDE_INI_CLIENT->isVisibleTo(&list), side.tag == 1);
            EXPECT_EQ(list.SOLDE_INI_FOURN->isVisibleTo(&list), side.tag == 0);
            EXPECT_TRUE(list.AJOUTER->isEnabled()); // every right of the first administrator
            EXPECT_TRUE(dm.CLIENTS().isActive());
            EXPECT_EQ(dm.CLIENTS().param("C").toInt(), side.tag);
            list.fermer->click();
        });
        window->runMenuCommand(side.command);
        EXPECT_TRUE(dialogs.done());
        EXPECT_FALSE(dm.CLIENTS().isActive());
    }

    dialogs.then([this](QDialog& d) {
        // The result of the cast is not used; it stands here for its check, as it throws if the
        // command brought up another screen.
        dynamic_cast<masterdata::ui::TMAGAZINS&>(d);
        EXPECT_TRUE(dm.ds("MAGAZINS").isActive());
        EXPECT_TRUE(dm.ds("COMMUNES").isActive());
    });
    window->runMenuCommand("Dpts1Click");
    EXPECT_TRUE(dialogs.done());
    EXPECT_FALSE(dm.ds("MAGAZINS").isActive());
    EXPECT_FALSE(dm.ds("COMMUNES").isActive());

    // The identity of the open company file, whatever row of the list is current; never its code.
    db::executeSql(dm.T_GEST_DOS,
                   "INSERT INTO LISTE_DOS (ID_DOS, CODE_DOS, DENOMINATION, DEFAULT_EXER) VALUES "
                   "(8, 'AUTRE', 'SARL AUTRE', 2026)");
    // The company list shows just the companies a user is linked to, so the second company needs
    // this row before it can be found in the list.
    db::executeSql(dm.T_GEST_DOS,
                   "INSERT INTO USERS_DOSSIERS (ID_USER_DOS, ID_USER, ID_DOS) VALUES "
                   "(NEXT VALUE FOR USERS_DOSSIERS_ID_USER_DOS_GEN, :U, 8)",
                   {{"U", window->login().userId}});
    dm.T_GEST_DOS.commitRetaining();
    // Closed and opened again because the rows were written by plain SQL, which the open dataset
    // has not read.
    dm.DOSSIERS().close();
    dm.DOSSIERS().open();
    // Makes "AUTRE" the current row while "ESSAI" is the open file. A form that simply took the
    // current row would show "AUTRE" and fail the check on `DBEdit1`.
    ASSERT_TRUE(dm.DOSSIERS().locate("CODE_DOS", "AUTRE"));
    dialogs.then([this](QDialog& d) {
        auto& form = dynamic_cast<files::TEDIT_DOS&>(d);
        EXPECT_FALSE(form.DBEdit1->isEnabled());
        EXPECT_EQ(form.DBEdit1->text(), "ESSAI");
        // The form puts the list into edit mode while it is up. Leaving it by `BitBtn2` has to end
        // that mode, as checked after the command, or the row would stay half edited.
        EXPECT_TRUE(dm.DOSSIERS().isEditing());
        EXPECT_TRUE(dm.ds("COMMUNES").isActive());
        form.BitBtn2->click();
    });
    window->runMenuCommand("Paremtres1Click");
    EXPECT_TRUE(dialogs.done());
    EXPECT_FALSE(dm.DOSSIERS().isEditing());
    EXPECT_FALSE(dm.ds("COMMUNES").isActive());

    // "Noter": the notes of the company, kept beside its pictures.
    dialogs.then([](QDialog& d) {
        // The memo is found by its widget class. The step fills it and presses no button, so the
        // text has to be stored as the dialog ends.
        auto* memo = d.findChild<QPlainTextEdit*>();
        ASSERT_NE(memo, nullptr);
        EXPECT_TRUE(memo->toPlainText().isEmpty());
        memo->setPlainText("Appeler le fournisseur lundi");
    });
    window->cxButton4->click();
    EXPECT_TRUE(dialogs.done());
    // The folder is the company code behind the prefix "CLI": "ESSAI" gives "CLIESSAI" under the
    // archive folder.
    QFile notes(window->paths().archiveFolder() + "/CLIESSAI/Notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(notes.readAll()), "Appeler le fournisseur lundi");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
}

// Every command of the "Tables", "Fichiers" and "Outils" menus: the right it checks, the screen it
// shows and the datasets open while it is shown, closed again afterwards.
TEST_F(MainWindowOnAFreshMachine, TablesFileAndToolsCommandsCheckTheirRightAndOpenTheirScreen)
{
    // The program folder as delivered, so that the stock screens find their layouts.
    root.reset();
    ASSERT_TRUE(QFile::remove(program + "/Vorta.ini"));
    deliverProgramFolder();
    start();
    openCompanyAsFirstAdministrator();
    using C = CommandCheck;
    struct Row
    {
        const char* command;
        CommandCheck check;
        int screen;
        const char* shows;
        QStringList datasets;
        // Set to false for the company manager alone, whose DOSSIERS list is then not required to
        // be closed after the command.
        bool closedAfter = true;
    };
    // A row checked by screen carries the number of the screen whose right is asked; the other
    // rows carry 0. Two commands may share a number, as the products and the qualities do with 7,
    // so the number alone does not identify a command.
    const QList<Row> rows{
        {"Produits1Click",
         C::Screen,
         7,
         "TARTICLES",
         {"CODE_TVA", "MARQUES", "UNITES", "FAMILLES_ARTICLES", "EMPLACEMENTS", "ARTICLES"}},
        {"Clients1Click", C::Screen, 8, "TCLIENTS", {"CLIENTS"}},
        {"Fournisseurs1Click", C::Screen, 9, "TCLIENTS", {"CLIENTS"}},
        {"Qualits1Click", C::Screen, 7, "TQUALITES", {"QUALITES"}},
        {"Modesderglement1Click", C::Screen, 2, "MDE_RGT", {"COMPTES", "REGLEMENTS"}},
        {"Unitsdemesure1Click", C::Screen, 3, "TUNITES_M", {"UNITES"}},
        {"Famillesdeproduits1Click", C::Screen, 6, "TFAMILLES_ARTICLES", {"FAMILLES_ARTICLES"}},
        {"Emplacements1Click", C::None, 0, "TEMPLACEMENTS", {"EMPLACEMENTS"}},
        {"Devises1Click", C::Screen, 4, "TDEVISES", {"DEVISES"}},
        {"Marges1Click", C::Screen, 5, "TMARQUES", {"MARQUES"}},
        {"Dpts1Click", C::Screen, 34, "TMAGAZINS", {"COMMUNES", "MAGAZINS"}},
        {"Comptes1Click", C::Screen, 24, "TCOMPTES", {"COMPTES"}},
        {"CodeTLS1Click", C::None, 0, "TCODE_TLS", {"CODE_TLS"}},
        {"AUXTVA1Click", C::None, 0, "TCODE_TVA", {"CODE_TVA"}},
        {"Listedescommunes1Click", C::None, 0, "TCOMMUNES", {"COMMUNES"}},
        {"Dossiers1Click", C::Screen, 1, "GEST_DOS", {"DOSSIERS"}, false},
        {"Utilisateurs1Click", C::SuperAdmin, 0, "LISTE_USERS", {"USERS"}},
        {"cH1Click", C::None, 0, "GEST_UTILISATEUR", {}},
        {"Paremtres1Click", C::SuperAdmin, 0, "EDIT_DOS", {"COMMUNES"}},
        {"AuditLog1Click", C::None, 0, "F_AUDIT_LOG", {}},
        {"Margespourtouslesarticles1Click", C::SuperAdmin, 0, "TMARGES", {}},
        {"Miseajourtauxtva1Click", C::SuperAdmin, 0, "TMARGES", {}},
        {"VrifierNumrodesrie1Click", C::None, 0, "TINFO_NUM_SERIE", {}},
        {"cxButton4Click", C::None, 0, "BlocNote", {}},
    };
    // All rows run with "ESSAI" open, the company manager included, although its menu item is
    // hidden at that time: the command is run by name, not through its item.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        const Command* command = window->commands().find(row.command);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->check, row.check);
        EXPECT_EQ(command->screen, row.screen);
        QString shown;
        // Collects the names instead of a yes or no, so that a failure tells which dataset was
        // closed while the screen was up. The check itself is made outside the step.
        QStringList closedWhileShown;
        dialogs.then([&](QDialog& d) {
            shown = widgets::screenSizeKey(d);
            for (const QString& name : row.datasets)
                if (!dm.ds(name).isActive())
                    closedWhileShown << name;
        });
        window->runMenuCommand(row.command);
        EXPECT_TRUE(dialogs.done());
        EXPECT_EQ(shown, row.shows);
        EXPECT_TRUE(closedWhileShown.isEmpty()) << closedWhileShown.join(' ').toStdString();
        if (row.closedAfter)
            for (const QString& name : row.datasets)
                EXPECT_FALSE(dm.ds(name).isActive()) << name.toStdString();
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
    }

    // The ticket register, the register checks and the stock price list are there.
    for (const char* item : {"Bacule1", "CNRCParametres1", "ParametresCNRC1", "VerifierNumeroCNRC1",
                             "Valider2", "vALIDER1", "Listedesfraudeurs1", "Listedesprix1"}) {
        SCOPED_TRACE(item);
        EXPECT_TRUE(enabled(item));
    }

    // The bulk VAT change, confirmed when done: only the articles at the old rate change.
    for (int id : {1, 2})
        db::executeSql(dm.TR_VORTA,
                       "INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, TAUX_TVA) VALUES (:ID, :R, 'x', :T)",
                       {{"ID", id}, {"R", QStringLiteral("A%1").arg(id)}, {"T", id == 1 ? 17 : 9}});
    dm.TR_VORTA.commitRetaining();
    dialogs.then([](QDialog& d) {
        auto& form = dynamic_cast<masterdata::ui::TMARGES&>(d);
        // The margins command shows the same screen, so the title and the label are what tells
        // that it was opened for the VAT rate.
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Mise à jour taux tva"));
        EXPECT_EQ(form.labelM1->text(), "Ancien taux");
        // Article 1 was inserted at 17 and article 2 at 9. Replacing 17 by 19 must leave them at
        // 19 and 9, which the two counts below verify.
        form.M1->setText("17");
        form.M2->setText("19");
        form.BitBtn1->click();
    });
    window->runMenuCommand("Miseajourtauxtva1Click");
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(ui.messages, QStringList{"Fin mise à jour taux tva"});
    EXPECT_EQ(db::selectValue(dm.TR_VORTA, "SELECT COUNT(*) FROM ARTICLES WHERE ID_ART = 1 AND TAUX_TVA = 19")
                  .toInt(),
              1);
    EXPECT_EQ(db::selectValue(dm.TR_VORTA, "SELECT COUNT(*) FROM ARTICLES WHERE ID_ART = 2 AND TAUX_TVA = 9")
                  .toInt(),
              1);

    // "Quitter" ends the program: the main window closes.
    window->show();
    // The window has to be on screen before the command runs; otherwise the last check would hold
    // without anything having been closed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->runMenuCommand("Quitter1Click");
    EXPECT_FALSE(window->isVisible());
}

// Closing the main window ends the program's event loop, even when a window comes up before the loop
// has got to its end (a step still running puts up its waiting box over the main window): nothing is
// left running without a window, holding the company's database, which is released as the program
// ends.
TEST_F(MainWindowOnAFreshMachine, ClosingTheMainWindowEndsTheEventLoopWhateverComesUpAfter)
{
    openCompanyAsFirstAdministrator();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    // Posted with no delay, so it runs as soon as `exec()` below starts the loop. The waiting box
    // comes up right after the window has closed and goes away when the lambda ends.
    QTimer::singleShot(0, window, [this] {
        window->close();
        WaitBox wait(window);
    });
    // Only there for a program that does not end: the test then fails instead of waiting for ever.
    bool leftRunning = false;
    QTimer stillRunning;
    stillRunning.setSingleShot(true);
    QObject::connect(&stillRunning, &QTimer::timeout, [&leftRunning] {
        leftRunning = true;
        QCoreApplication::exit(1);
    });
    // The guard waits 30000 ms, that is 30 seconds. If it fires, it ends the loop with code 1, so
    // the code 0 checked below can be told from a forced end.
    stillRunning.start(30000);
    const int code = QCoreApplication::exec();
    stillRunning.stop();

    EXPECT_FALSE(leftRunning) << "the event loop went on after the main window had closed";
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(window->isVisible());
    // The company's database is released by the destruction of the root, so the connection is
    // checked after this line and not right after the loop.
    root.reset();
    EXPECT_FALSE(dm.VORTA.isConnected());
}

// "Changer mot de passe": the logged-in user's own name, which cannot be changed; a wrong old password
// is refused, and the new one is stored only as its hash.
TEST_F(MainWindowOnAFreshMachine, ChangingTheOwnPasswordChecksTheOldOneAndStoresAHash)
{
    openCompanyAsFirstAdministrator();
    // The form that creates users serves here for changing a password: `PASS1` takes the old one
    // and `PASS2` the new one, where the creation form takes the password and its confirmation.
    dialogs.then([](QDialog& d) {
        auto& form = dynamic_cast<TGEST_UTILISATEUR&>(d);
        EXPECT_EQ(form.USER->text(), "GERANT");
        EXPECT_FALSE(form.USER->isEnabled());
        EXPECT_EQ(form.Label2->text(), "Ancien passe");
        EXPECT_EQ(form.Label3->text(), "Nouveau passe");
        form.PASS1->setText("pas le bon");
        form.PASS2->setText("Nouvelle clé 8");
        form.valider->click();
        EXPECT_EQ(d.result(), QDialog::Rejected);
        // Just the old password is typed again. The new one is still in `PASS2` from the refused
        // attempt, so the refusal must not have emptied that box.
        form.PASS1->setText(QString::fromUtf8(kPassword));
        form.valider->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    window->runMenuCommand("cH1Click");
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(kWrongOldPasswordMessage)});

    db::Query q(dm.T_GEST_DOS, "SELECT PASSWORDS, PASSWORD_HASH FROM USERS WHERE USERS = 'GERANT'");
    q.open();
    ASSERT_TRUE(q.next());
    // Column 0 is PASSWORDS, which has to be null, and column 1 is PASSWORD_HASH. The new password
    // must verify against the hash and the former one must not, which shows that the row was
    // really replaced.
    EXPECT_TRUE(q.isNull(0));
    const QString stored = q.value(1).toString();
    EXPECT_TRUE(isPasswordHash(stored)) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QString::fromUtf8("Nouvelle clé 8")));
    EXPECT_TRUE(verifyPasswordHash(QString::fromUtf8("Nouvelle clé 8"), stored));
    EXPECT_FALSE(verifyPasswordHash(QString::fromUtf8(kPassword), stored));
}

TEST_F(MainWindowOnAFreshMachine, CommandsRefuseAUserWithoutTheirRight)
{
    openCompanyAsFirstAdministrator();
    // A cashier who may open the company list and see the customers, nothing else.
    UserAdmin admin(dm, window->login());
    // Created without any flag. The update then opens tables 1 and 8, the numbers the commands for
    // the company list and the customers check, and the grant on company 7 lets this user see
    // "ESSAI" in the list.
    const qint64 cashier = admin.createUser("CAISSIER", "Caisse 1", {});
    db::executeSql(dm.T_GEST_DOS, "UPDATE ROLES SET OUVRIR = 1 WHERE ID_USER = :U AND ID_TABLE IN (1, 8)",
                   {{"U", cashier}});
    admin.grantCompany(cashier, 7);
    dm.T_GEST_DOS.commitRetaining();

    // A new run, in which the company file opened by the administrator goes away with the old
    // window. The changes are committed before it, and the cashier is then picked in the login
    // box.
    start();
    dialogs.then([](QDialog& d) {
        auto& login = dynamic_cast<TLOGIN&>(d);
        login.USER->setCurrentText("CAISSIER");
        login.Password->setText("Caisse 1");
        login.BitBtn1->click();
    });
    ASSERT_TRUE(window->FormShow());
    ASSERT_EQ(window->login().userName, "CAISSIER");
    scriptOpeningFromTheManager("ESSAI");
    window->runMenuCommand("Dossiers1Click");
    ASSERT_TRUE(dialogs.done());
    ASSERT_TRUE(window->company().isOpen());
    ui.messages.clear();

    struct Refusal
    {
        const char* command;
        const char* message;
    };
    // The wording differs between commands, so each is paired with its message by hand. The sweep
    // further down is looser and accepts the general message or the refusal stored in the command.
    for (const Refusal& r :
         {Refusal{"Produits1Click", kNoRightsMessage}, Refusal{"Fournisseurs1Click", kNoRightsMessage},
          Refusal{"Marges1Click", kNoRightsMessage}, Refusal{"Dpts1Click", kNoRightsMessage},
          Refusal{"Paremtres1Click", files::kNoRightModifyMessage},
          Refusal{"Sauvegarder1Click", files::kNoPermissionMessage},
          Refusal{"Margespourtouslesarticles1Click", files::kNoPermissionMessage},
          Refusal{"Miseajourtauxtva1Click", files::kNoPermissionMessage},
          Refusal{"Qualits1Click", kNoRightsMessage}, Refusal{"Modesderglement1Click", kNoRightsMessage},
          Refusal{"Utilisateurs1Click", kUsersRefusedMessage}}) {
        SCOPED_TRACE(r.command);
        // Noted before the command so that the same number afterwards proves that no dialog came
        // up at all, not even one closed at once.
        const qsizetype shown = dialogs.shown.size();
        ui.messages.clear();
        window->runMenuCommand(r.command);
        EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(r.message)});
        EXPECT_EQ(dialogs.shown.size(), shown);
        for (const char* name : {"ARTICLES", "CLIENTS", "MAGAZINS", "MARQUES", "COMMUNES", "QUALITES",
                                 "REGLEMENTS", "COMPTES", "USERS"})
            EXPECT_FALSE(dm.ds(name).isActive()) << name;
    }

    // Every other command of the menu that asks a right the cashier lacks is refused the same way:
    // one French message, no window, no dataset left open.
    int swept = 0;
    for (const QString& name : window->commands().names()) {
        const Command* c = window->commands().find(name);
        // The cashier holds the rights of screens 1 and 8 and is no super-administrator. The
        // customers command, checked on screen 8, is therefore left out, while the suppliers
        // command, on screen 9, is swept. Commands that check nothing are left out as well.
        const bool refused = c->check == CommandCheck::SuperAdmin ||
                             (c->check == CommandCheck::Screen && c->screen != 1 && c->screen != 8);
        if (!refused)
            continue;
        SCOPED_TRACE(name.toStdString());
        ++swept;
        const qsizetype shown = dialogs.shown.size();
        ui.messages.clear();
        window->runMenuCommand(name);
        // Fatal because the next line takes `first()`, which must not be called on an empty list.
        ASSERT_EQ(ui.messages.size(), 1) << ui.messages.join(" | ").toStdString();
        EXPECT_TRUE(ui.messages.first() == QString::fromUtf8(kNoRightsMessage) ||
                    ui.messages.first() == c->refusal)
            << ui.messages.first().toStdString();
        EXPECT_EQ(dialogs.shown.size(), shown);
        for (const char* ds : {"ARTICLES", "MAGAZINS", "ENTET_SORTIES", "ENTET_ENTREES", "REGLEMENTS"})
            EXPECT_FALSE(dm.ds(ds).isActive()) << ds;
    }
    // Guards the sweep itself: if the command table were empty or the condition matched next to
    // nothing, the loop would pass without having tested anything.
    EXPECT_GT(swept, 50);

    // The customers open, with the cashier's rights on the list: looking only.
    ui.messages.clear();
    dialogs.then([](QDialog& d) {
        auto& list = dynamic_cast<masterdata::ui::TCLIENTS&>(d);
        list.FormShow();
        EXPECT_FALSE(list.AJOUTER->isEnabled());
        EXPECT_FALSE(list.modifier->isEnabled());
        EXPECT_FALSE(list.supprimer->isEnabled());
    });
    window->runMenuCommand("Clients1Click");
    EXPECT_TRUE(dialogs.done());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
}

TEST_F(MainWindowOnAFreshMachine, ClosingTheCompanyFileBacksItUpUnderTheArchiveFolder)
{
    openCompanyAsFirstAdministrator();
    // The name of the backup is made from this time, with leading zeros: 14 March 2026 at 9:05
    // gives "Le_14_03_2026_09_05".
    clock.set(QDateTime(QDate(2026, 3, 14), QTime(9, 5)));
    const QString folder = window->paths().archiveFolder() + "/Auto_Save/2026/cliESSAI";

    window->runMenuCommand("Fermer1Click");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
    EXPECT_GT(QFileInfo(folder + "/Le_14_03_2026_09_05.FBK").size(), 0);
    EXPECT_FALSE(window->company().isOpen());
    EXPECT_FALSE(dm.VORTA.isConnected());

    // A backup that cannot be written is told once the waiting box has gone, and the company file is
    // closed all the same.
    scriptOpeningFromTheManager("ESSAI");
    window->runMenuCommand("Dossiers1Click");
    ASSERT_TRUE(window->company().isOpen());
    // The backup folder is replaced by a plain file of the same name. No folder can then be made
    // at that path, so writing the backup has to fail.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ui.messages.clear();
    window->runMenuCommand("Fermer1Click");
    EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(files::kAutoBackupFailedMessage)});
    // One waiting box still existed when the warning came, but it was no longer visible, so the
    // message was not hidden behind it. The count also shows that the search by title found a box
    // at all; without it the empty list below would prove little.
    EXPECT_EQ(ui.waitBoxesAround, 1);
    EXPECT_TRUE(ui.saidOverWaitBox.isEmpty());
    EXPECT_FALSE(window->company().isOpen());
    EXPECT_FALSE(dm.VORTA.isConnected());
    EXPECT_FALSE(window->Panel1->isVisible());
}

TEST_F(MainWindowOnAFreshMachine, TheDataModuleRulesWorkForTheLoggedInUserOnTheProgramsClock)
{
    openCompanyAsFirstAdministrator();
    clock.set(QDateTime(QDate(2026, 2, 3), QTime(8, 30)));

    data::Dataset& headers = dm.ENTET_SORTIES();
    // Closed first so that the new parameters take effect with the next opening. The range covers
    // the whole of 2026.
    headers.close();
    headers.setParam("NATURE_SORTIE", 1);
    headers.setParam("D1", QDate(2026, 1, 1));
    headers.setParam("D2", QDate(2026, 12, 31));
    headers.open();
    // Appending makes the data module fill in its defaults, here the user of the login and the day
    // of the clock. The row is cancelled afterwards and does not reach the database.
    headers.append();
    EXPECT_EQ(headers.field("UTILISATEUR").asString(), "GERANT");
    EXPECT_EQ(headers.field("DATE_PIECE").asDate(), QDate(2026, 2, 3)); // the first invoice of the year
    headers.cancel();
    headers.close();

    data::Dataset& clients = dm.CLIENTS();
    clients.setParam("C", 1);
    clients.open();
    clients.append();
    EXPECT_EQ(clients.field("PARTICULIER").asInt(), 0);
    // Checked for null as well, so that a stored 0 can be told from a field that was left empty.
    EXPECT_FALSE(clients.field("PARTICULIER").isNull());
    clients.cancel();
    clients.close();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
}

namespace {

// Shows `d` as the program does (the screens fit themselves, the other dialogs are fitted by the
// program's dialog runner) and checks that its frame and every button it shows lie on the display,
// scrolled to where needed. Adds its name to `scrolled` when its content had to scroll.
void expectOnTheDisplay(QDialog& d, QStringList& scrolled)
{
    const QString name = widgets::screenSizeKey(d);
    SCOPED_TRACE(name.toStdString());
    if (!qobject_cast<widgets::Screen*>(&d))
        widgets::fitToScreen(d, name);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // The space left beside panels or docks counts, not the full size of the screen, and it is
    // that of the display the dialog is on.
    const QRect display = d.screen()->availableGeometry();
    EXPECT_TRUE(display.contains(d.frameGeometry()))
        << d.frameGeometry().width() << "x" << d.frameGeometry().height();
    for (QPushButton* b : d.findChildren<QPushButton*>()) {
        // A button the dialog hides on purpose need not fit anywhere.
        if (!b->isVisibleTo(&d))
            continue;
        // A button lower down in a scrolled dialog starts outside the view, so it is brought in
        // before its place is measured; dialogs without a scroll area are measured as they are.
        if (QScrollArea* area = widgets::screenScrollArea(d))
            area->ensureWidgetVisible(b);
        // The position is compared in screen coordinates. An empty visible region means that the
        // button is clipped away completely, which its geometry alone would not show.
        const QRect onScreen(b->mapToGlobal(QPoint(0, 0)), b->size());
        EXPECT_TRUE(display.contains(onScreen) && !b->visibleRegion().isEmpty()) << b->text().toStdString();
    }
    if (widgets::screenScrollArea(d))
        scrolled << name;
    // Leaves the dialog without confirming it, so that checking a screen stores nothing.
    d.reject();
}

} // namespace

TEST_F(MainWindowOnAFreshMachine, EveryScreenFitsTheSmallestDisplayWithItsButtonsOnIt)
{
    // The whole test depends on the display set up for the run. Another size stops it at once with
    // the needed setting, since fitting a larger screen would prove nothing.
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1366, 768))
        << "run with QT_QPA_PLATFORM=offscreen:configfile=app/tests/display_1366x768.json";
    openCompanyAsFirstAdministrator();
    window->resize(1366, 768);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    // Every command of the menus, each screen it shows checked and closed; nothing is confirmed.
    const QStringList leaving{"Quitter1Click", "Fermer1Click", "supprimerClick"};
    QStringList shown, scrolled;
    // Captured by reference in the steps below. While it is true, a step returns at once and
    // neither records nor shows the dialog it gets.
    bool draining = false;
    for (const QString& command : window->commands().names()) {
        if (leaving.contains(command))
            continue;
        SCOPED_TRACE(command.toStdString());
        // A command may show no dialog, one or several, and the number is not known beforehand.
        // Five steps are queued for each, and what is left over is used up after the command.
        for (int i = 0; i < 5; ++i) {
            dialogs.then([&shown, &scrolled, &draining](QDialog& d) {
                if (draining)
                    return;
                shown << widgets::screenSizeKey(d);
                expectOnTheDisplay(d, scrolled);
            });
        }
        // Answers no to up to twenty questions, so that going through the commands deletes and
        // changes nothing that needs a confirmation.
        ui.confirmAnswers = QList<bool>(20, false);
        window->runMenuCommand(command);
        // The steps a command showing fewer screens left.
        draining = true;
        // An empty dialog that serves to run the unused steps off the queue. Left there, they
        // would pile up from command to command, and the next `dialogs.done()` would not be true.
        QDialog none;
        while (!dialogs.done())
            dialogs.run(none);
        draining = false;
    }
    // Makes sure that the sweep really met these screens: a command that fails to open its dialog
    // would otherwise go unnoticed, since no step requires one.
    for (const char* screen :
         {"TCLIENTS",     "TARTICLES",    "TUNITES_M",     "TFAMILLES_ARTICLES", "TDEVISES",
          "TMARQUES",     "TMAGAZINS",    "TCOMPTES",      "TCODE_TLS",          "TCODE_TVA",
          "TCOMMUNES",    "TDESTINATION", "TCAMIONS",      "TCHAUFFEURS",        "TMARGES",
          "LISTE_VENTES", "GEST_DOS",     "EDIT_DOS",      "LISTE_USERS",        "GEST_UTILISATEUR",
          "PARAMETRES",   "BlocNote",     "SAUV_REST_ALL", "RESTAURER",          "F_AUDIT_LOG"})
        EXPECT_TRUE(shown.contains(screen))
            << screen << " not shown; shown: " << shown.join(' ').toStdString();

    // The screens the lists open from their own buttons.
    const Rights all = Rights::all();
    using namespace masterdata::ui;
    // The commands run above close their datasets when they end, so what these screens read is
    // opened by hand here. One that is still open is left as it is.
    for (const char* list : {"CLIENTS", "ARTICLES", "UNITES", "FAMILLES_ARTICLES"})
        if (!dm.ds(list).isActive())
            dm.ds(list).open();
    // Built directly, without a menu command or the dialog runner. They are locals with the window
    // as parent: destroyed at the end of the test, before the window, they take themselves off its
    // list of children and are not deleted twice.
    TAJOUT_ARTICLE quickArticle(dm, ui, all, window);
    TAR_CLIENT_INFO clientInfo(dm, ui, all, window);
    TCATALOGUE catalogue(dm, ui, all, window);
    Tliste_clients customers(dm, ui, all, window);
    TNUM_SERIES serials(dm, ui, all, window);
    Tqrcodefrm qrCode(dm, ui, all, data + "/qr.png", data, window);
    for (QDialog* d : std::initializer_list<QDialog*>{&quickArticle, &clientInfo, &catalogue, &customers,
                                                      &serials, &qrCode})
        expectOnTheDisplay(*d, scrolled);
    // The articles, the tallest of the lists, fit without scrolling, and so does the settings form,
    // whose "Valider" a new user must reach.
    EXPECT_FALSE(scrolled.contains("TARTICLES")) << scrolled.join(' ').toStdString();
    EXPECT_FALSE(scrolled.contains("PARAMETRES")) << scrolled.join(' ').toStdString();
}

// A short message's box stays wide enough for its title, which the window manager would cut.
TEST(MessageBoxInteraction, ABoxIsAsWideAsItsTitle)
{
    MessageBoxInteraction ui;
    int width = 0, titleWidth = 0;
    // Posted before `inform()` because that call does not return until its box is closed. The step
    // runs inside the box's own event loop, measures it and closes it.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        width = box->width();
        titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
        box->close();
    });
    ui.inform("Fin mise à jour");
    // Both widths start at 0 and are set in the posted step, so a positive value shows that the
    // step ran and that the box has a title.
    EXPECT_GT(titleWidth, 0);
    // The box needs 100 pixels beyond its title for the rest of the title bar: a title 60 pixels
    // wide asks for a box of at least 160.
    EXPECT_GE(width, titleWidth + 100);
}

TEST(MessageBoxInteraction, TheNotesOfWhatWasDoneGoToTheStatusBar)
{
    QMainWindow window;
    MessageBoxInteraction ui;
    ui.status("Client enregistré"); // no status bar yet: dropped
    // `statusBar()` creates the bar at its first call, so from here on there is a place for the
    // notes. The text sent before this line must not have caused a failure.
    ui.showStatusIn(window.statusBar());
    ui.status("Client enregistré");
    EXPECT_EQ(window.statusBar()->currentMessage(), "Client enregistré");
}
