// Pictures of the program as a user first meets it: the login dialog, the company-file manager, the main
// window with an open company file, and the customers list opened from the "Tables" menu over it. Run
// under a display (Xvfb): vorta_screenshots [output folder, default /tmp/shots].
#include "app/files/ui/gest_dos.h"
#include "app/program_formats.h"
#include "app/ui/composition_root.h"
#include "app/ui/dialog_runner.h"
#include "app/ui/gest_utilisateur.h"
#include "app/ui/login.h"
#include "app/ui/principale.h"
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/settings/connection_settings.h"
#include "core/settings/path_builder.h"
#include "core/testing/db_fixture.h"
#include "core/testing/scripted_interaction.h"
#include "ui_common/screen.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

using namespace vorta;

namespace {

// Handles pending events in passes until `ms` have gone by, since no exec() runs here and paints,
// timers and posted events would otherwise wait. The 10 ms sleep between passes keeps the loop
// from spinning when nothing is pending.
void settle(int ms = 400)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

// The account form takes this text in both password fields and the login form takes it too, so the
// account made during the run is the one that logs in.
const QString kPassword = QStringLiteral("Première clé 7");

// Shows each dialog for real, takes its picture when asked, then fills and accepts it.
class PictureDialogs : public DialogRunner
{
public:
    explicit PictureDialogs(QString out) : m_out(std::move(out)) {}

    // Stands in for exec(): the dialog is shown without a loop of its own, the branch for its type
    // fills it and clicks its button, and the result left by that click is returned. The specific
    // types are tried before widgets::Screen, so a dialog that matches several takes the earliest
    // branch.
    int run(QDialog& d) override
    {
        // A dialog that matches no branch, or whose click does not finish it, then returns
        // Rejected and not a result left from before.
        d.setResult(QDialog::Rejected);
        d.show();
        settle();
        if (auto* form = dynamic_cast<TGEST_UTILISATEUR*>(&d)) {
            form->USER->setText(QStringLiteral("GERANT"));
            form->PASS1->setText(kPassword);
            form->PASS2->setText(kPassword);
            // click() runs directly connected handlers before it returns, so no waiting is needed
            // between the click and the result.
            form->valider->click();
        } else if (auto* login = dynamic_cast<TLOGIN*>(&d)) {
            login->Password->setText(kPassword);
            settle(100);
            save(d.grab(), QStringLiteral("login.png"));
            login->BitBtn1->click();
        } else if (auto* manager = dynamic_cast<files::TGEST_DOS*>(&d)) {
            settle(100);
            save(d.grab(), QStringLiteral("company_list.png"));
            manager->Ouvrir->click();
        } else if (dynamic_cast<widgets::Screen*>(&d)) {
            // The list on its own, and the whole screen with the main window behind it.
            d.move(260, 190);
            // The move and the repaint must have reached the display first, because the second
            // picture below is read from the screen itself.
            settle(300);
            save(d.grab(), QStringLiteral("tables_list.png"));
            // grab() above renders the dialog alone; grabWindow(0) reads the whole screen and so
            // has the main window behind the list. Without a primary screen this picture is left
            // out.
            if (QScreen* screen = QGuiApplication::primaryScreen())
                save(screen->grabWindow(0), QStringLiteral("main_window_tables_list.png"));
            d.reject();
        }
        settle(100);
        return d.result();
    }
    // A picture that cannot be written is reported as FAILED on its line, and the run goes on with
    // its exit code unchanged.
    void save(const QPixmap& picture, const QString& name)
    {
        const QString path = m_out + u'/' + name;
        std::printf("%s %s\n", picture.save(path) ? "saved" : "FAILED", qPrintable(path));
    }

private:
    QString m_out;
};

} // namespace

// Lays out a throwaway installation, logs in through PictureDialogs, adds one company by SQL, then
// opens it and its customers list by menu command. The exit code is 1 only when the login fails;
// messages gathered later are printed and the run still returns 0.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    applyProgramFormats();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots");
    QDir().mkpath(out);

    // Declared before the data module and the window, so it is destroyed after them and the folder
    // is removed once they are gone.
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/vorta-shots-XXXXXX"));
    const QString program = root.filePath(QStringLiteral("bin"));
    QDir().mkpath(program);
    // The list database is created from this script, which is looked for in the program folder.
    QFile::copy(QDir(test::runtimeDir()).absoluteFilePath(QStringLiteral("liste_dossiers.sql")),
                program + QStringLiteral("/liste_dossiers.sql"));
    // Has to be set before the connection settings are read, so that the databases are made under
    // the temporary folder and not in a real data folder.
    qputenv("VORTA_DATA", root.filePath(QStringLiteral("data")).toUtf8());

    TDM dm;
    dm.DataModuleCreate({});
    SystemClock clock;
    ScriptedInteraction ui;
    PictureDialogs dialogs(out);
    // Declared after the objects it is given, so it is destroyed before them.
    CompositionRoot composition({dm, clock, ui, dialogs, program});
    TPRINCIPALE& window = composition.window();
    window.showMaximized();
    // Without a window manager (Xvfb) nothing maximises the window: give it the screen's size.
    window.resize(1400, 860);
    settle();
    // The dialogs shown during this call go through PictureDialogs. The steps below need its
    // success, since they use the list database and the id of the logged-in user.
    if (!window.FormShow()) {
        std::fprintf(stderr, "login failed: %s\n", qPrintable(ui.messages.join(QStringLiteral(" | "))));
        return 1;
    }

    // A company file as the company-file manager creates it, with its 2026 database.
    const PathBuilder paths(ConnectionSettings::read(program), program);
    // The code and year given here must match CODE_DOS and FDB_NAME in the rows inserted below, or
    // the company would point to another file.
    const QString path = paths.companyDatabasePath(QStringLiteral("ESSAI"), QStringLiteral("2026"));
    QFile::copy(test::freshCompanyCopy(QStringLiteral("shots")), path);
    // QFile::copy carries the source's permissions over, so a read-only original would give a
    // database that cannot be written.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        db::Database company;
        company.setParams(test::embeddedParams(path));
        company.connect();
        db::Transaction tr(company);
        db::executeSql(tr,
                       QStringLiteral("INSERT INTO PARAMETRES (ID_PARAM, EXERCICE, EXER_DU, EXER_AU) VALUES "
                                      "(1, 2026, '2026-01-01', '2026-12-31')"));
        // Two customers for the customers list's picture.
        db::executeSql(tr,
                       QStringLiteral("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, ADRESSE1, CLIENT, "
                                      "MIXTE) VALUES (1, 'C0001', 'SARL BATIMENTS DU SAHEL', 'Cité 200 "
                                      "logements, Ouargla', 1, 0)"));
        db::executeSql(tr,
                       QStringLiteral("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, ADRESSE1, CLIENT, "
                                      "MIXTE) VALUES (2, 'C0002', 'EURL KHEMISSI TRAVAUX', 'Route de "
                                      "Batna, Sétif', 1, 0)"));
        // Commit comes before disconnect so that the rows are in the file when the program opens
        // it.
        tr.commit();
        company.disconnect();
    }
    // The company has id 7, which both year rows and the user link refer to. Its default year is
    // 2026, the one whose database was copied above.
    for (const QString& sql :
         {QStringLiteral(
              "INSERT INTO LISTE_DOS (ID_DOS, CODE_DOS, DENOMINATION, ACTIVITE, ADRESSE, R_C, RIB, "
              "DEFAULT_EXER, TYPE_PRODUCTION) VALUES (7, 'ESSAI', 'SARL ESSAI', 'Négoce de matériaux de "
              "construction', 'Zone industrielle, Sétif', '19/00-1234567B22', '00400', 2026, 6)"),
          QStringLiteral(
              "INSERT INTO EXERCICES (ID_EXERCICE, ID_DOSSIER, EXERCICE, FDB_NAME) VALUES (1, 7, 2025, "
              "'2025')"),
          QStringLiteral(
              "INSERT INTO EXERCICES (ID_EXERCICE, ID_DOSSIER, EXERCICE, FDB_NAME) VALUES (2, 7, 2026, "
              "'2026')")})
        db::executeSql(dm.T_GEST_DOS, sql);
    // The link uses the id of the user who has just logged in, so it can only be written after
    // FormShow().
    db::executeSql(dm.T_GEST_DOS,
                   QStringLiteral("INSERT INTO USERS_DOSSIERS (ID_USER_DOS, ID_USER, ID_DOS) VALUES "
                                  "(NEXT VALUE FOR USERS_DOSSIERS_ID_USER_DOS_GEN, :U, 7)"),
                   {{QStringLiteral("U"), window.login().userId}});
    // Commits the rows and keeps the transaction open for the window's next queries.
    dm.T_GEST_DOS.commitRetaining();

    // Shows the company-file manager, where PictureDialogs takes its picture and clicks Ouvrir.
    window.runMenuCommand(QStringLiteral("Dossiers1Click"));
    settle(600);
    dialogs.save(window.grab(), QStringLiteral("main_window.png"));
    window.runMenuCommand(QStringLiteral("Clients1Click"));
    if (!ui.messages.isEmpty())
        std::printf("messages: %s\n", qPrintable(ui.messages.join(QStringLiteral(" | "))));
    window.runMenuCommand(QStringLiteral("Fermer1Click"));
    return 0;
}
