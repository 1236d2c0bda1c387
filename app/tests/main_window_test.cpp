#include "app/company_session.h"
#include "app/core/path_builder.h"
#include "app/tests/scripted_dialogs.h"
#include "app/ui/choix_dossier.h"
#include "app/ui/gest_utilisateur.h"
#include "app/ui/liste_users.h"
#include "app/ui/login.h"
#include "app/ui/parametres.h"
#include "app/ui/principale.h"
#include "app/ui/roles.h"
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/dm/tdm.h"
#include "core/testing/db_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorta;

namespace {

// A program folder with its scripts and a data folder of its own, as a fresh machine has them.
class MainWindowOnAFreshMachine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        program = root.filePath("bin");
        data = root.filePath("data");
        QDir().mkpath(program);
        ASSERT_TRUE(QFile::copy(QDir(test::runtimeDir()).absoluteFilePath("liste_dossiers.sql"),
                                program + "/liste_dossiers.sql"));
        qputenv("VORTA_DATA", data.toUtf8());
        dm.DataModuleCreate({});
        window = std::make_unique<TPRINCIPALE>(TPRINCIPALE::Services{dm, clock, ui, dialogs, program});
    }
    void TearDown() override
    {
        window.reset();
        qunsetenv("VORTA_DATA");
    }

    static constexpr auto kPassword = "Première clé 7";

    void scriptFirstAdministratorAndLogin()
    {
        dialogs.then([](QDialog& d) {
            auto& form = dynamic_cast<TGEST_UTILISATEUR&>(d);
            EXPECT_EQ(form.tag(), TGEST_UTILISATEUR::FirstUser);
            EXPECT_FALSE(form.annuler->isEnabled());
            QTest::keyClicks(form.USER, "gerant");
            form.PASS1->setText(QString::fromUtf8(kPassword));
            form.PASS2->setText(QStringLiteral("autre"));
            form.valider->click(); // refused: the confirmation differs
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
        const PathBuilder paths(ConnectionSettings::read(program), program);
        const QString path = paths.companyDatabasePath("ESSAI", "2026");
        ASSERT_TRUE(QFile::copy(test::freshCompanyCopy("ui"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        {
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
        db::executeSql(dm.T_GEST_DOS, "INSERT INTO EXERCICES (ID_EXERCICE, ID_DOSSIER, EXERCICE, FDB_NAME) "
                                      "VALUES (1, 7, 2026, '2026')");
        db::executeSql(dm.T_GEST_DOS,
                       "INSERT INTO USERS_DOSSIERS (ID_USER_DOS, ID_USER, ID_DOS) VALUES (1, :U, 7)",
                       {{"U", window->login().userId}});
        dm.T_GEST_DOS.commitRetaining();
    }

    bool visible(const char* name)
    {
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

    QTemporaryDir root{test::tempRoot() + "/ui-XXXXXX"};
    QString program, data;
    TDM dm;
    FixedClock clock{QDate(2026, 3, 14)};
    ScriptedInteraction ui;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<TPRINCIPALE> window;
};

} // namespace

TEST_F(MainWindowOnAFreshMachine, FirstAdministratorLogsInAndOpensACompanyFile)
{
    EXPECT_EQ(window->windowTitle(), "Tarmelo Getion commerciale");
    EXPECT_TRUE(QFile::exists(data + "/vorta.fdb"));
    EXPECT_TRUE(QFile::exists(program + "/Tarmelo_Orsa.ini"));
    EXPECT_EQ(window->reportProjectFile(), program + "/Vorta.rav");
    window->show();

    scriptFirstAdministratorAndLogin();
    ASSERT_TRUE(window->FormShow());
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(dialogs.shown, (QStringList{"GEST_UTILISATEUR", "LOGIN"}));
    EXPECT_EQ(ui.messages, QStringList{"Assurez vous du mot de passe"});
    EXPECT_EQ(window->utilisateur->text(), "GERANT");
    EXPECT_FALSE(window->utilisateur->isVisible());
    EXPECT_TRUE(visible("Fichiers1"));
    EXPECT_FALSE(visible("Tables1"));
    EXPECT_FALSE(visible("Fermer1"));
    EXPECT_TRUE(visible("Outils2"));
    EXPECT_TRUE(enabled("Outils2"));
    // Items whose screens are not part of the program yet are shown but cannot be chosen.
    EXPECT_TRUE(visible("Sauvegarder2"));
    EXPECT_FALSE(enabled("Sauvegarder2"));
    EXPECT_TRUE(enabled("Dossiers1"));
    EXPECT_FALSE(window->Panel1->isVisible());

    createCompanyFile();
    dialogs.then([](QDialog& d) {
        auto& chooser = dynamic_cast<TCHOIX_DOSSIER&>(d);
        ASSERT_TRUE(chooser.selectCode("ESSAI"));
        chooser.Ouvrir->click();
    });
    window->runMenuCommand("Dossiers1Click");
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(ui.messages.size(), 1) << ui.messages.join(" | ").toStdString();

    EXPECT_EQ(window->windowTitle(), "Tarmelo gestion commerciale : SARL ESSAI");
    EXPECT_TRUE(window->Panel1->isVisible());
    EXPECT_EQ(window->fdb_name->text(), "2026");
    EXPECT_EQ(window->panelValue("CODE_DOS")->text(), "ESSAI");
    EXPECT_EQ(window->panelValue("DENOMINATION")->text(), "SARL ESSAI");
    EXPECT_EQ(window->panelValue("EXER_DU")->text(), "01/01/2026");
    EXPECT_EQ(window->panelValue("EXER_AU")->text(), "31/12/2026");
    ASSERT_EQ(window->EXERCICES->count(), 1);
    EXPECT_EQ(window->EXERCICES->item(0)->text(), "2026");
    EXPECT_TRUE(visible("Tables1"));
    EXPECT_TRUE(visible("Fermer1"));
    EXPECT_TRUE(visible("Montages1"));
    EXPECT_FALSE(visible("Drives1"));
    EXPECT_FALSE(visible("Dossiers1"));
    EXPECT_FALSE(visible("Quitter1"));
    EXPECT_FALSE(visible("Outils2"));
    EXPECT_TRUE(window->parametre->isEnabled());
    EXPECT_FALSE(window->supprimer->isEnabled()); // deleting a year is not part of the program yet

    // A second user, given one right by the super-administrator.
    dialogs.then([this](QDialog& d) {
        auto& list = dynamic_cast<TLISTE_USERS&>(d);
        EXPECT_EQ(list.DBGrid1->model()->rowCount(), 1);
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
    EXPECT_EQ(dm.ENTET_SORTIES().sqlLine(6), "ORDER BY DATE_PIECE , NUM_PIECE");
    EXPECT_EQ(ui.messages.size(), 1) << ui.messages.join(" | ").toStdString();

    window->runMenuCommand("Fermer1Click");
    EXPECT_FALSE(window->Panel1->isVisible());
    EXPECT_EQ(window->windowTitle(), "Tarmelo gestion commerciale");
    EXPECT_FALSE(dm.VORTA.isConnected());
    EXPECT_TRUE(visible("Dossiers1"));
    EXPECT_FALSE(visible("Tables1"));
}

TEST_F(MainWindowOnAFreshMachine, CancellingTheLoginEndsTheProgram)
{
    scriptFirstAdministratorAndLogin();
    ASSERT_TRUE(window->FormShow());
    window.reset();
    // The next run: the login dialog only, cancelled.
    dialogs.then([](QDialog& d) { dynamic_cast<TLOGIN&>(d).BitBtn2->click(); });
    window = std::make_unique<TPRINCIPALE>(TPRINCIPALE::Services{dm, clock, ui, dialogs, program});
    EXPECT_FALSE(window->FormShow());
    EXPECT_EQ(dialogs.shown.last(), "LOGIN");
    EXPECT_TRUE(window->utilisateur->text().isEmpty());
}

TEST_F(MainWindowOnAFreshMachine, AListDatabaseThatCannotBeOpenedGivesOneMessageAndTheLogin)
{
    window.reset();
    dm.GEST_DOS.disconnect();
    QFile junk(data + "/vorta.fdb");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    junk.write(QByteArray(8192, 'x'));
    junk.close();
    ui.messages.clear();
    window = std::make_unique<TPRINCIPALE>(TPRINCIPALE::Services{dm, clock, ui, dialogs, program});
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith("DatabaseError : ")) << ui.messages[0].toStdString();
    dialogs.then([](QDialog& d) { dynamic_cast<TLOGIN&>(d).BitBtn2->click(); });
    EXPECT_FALSE(window->FormShow());
    EXPECT_EQ(dialogs.shown, QStringList{"LOGIN"});
    EXPECT_EQ(ui.messages.size(), 1);
}
