// The program's entry: formats, data modules, main window, login, message loop, and the orderly end
// on SIGTERM and SIGINT.
#include "app/company_session.h"
#include "app/core_dumps.h"
#include "app/program_formats.h"
#include "app/startup_modules.h"
#include "app/ui/composition_root.h"
#include "app/ui/dialog_runner.h"
#include "app/ui/french_ui.h"
#include "app/ui/message_box_interaction.h"
#include "app/ui/principale.h"
#include "app/ui/startup_forms.h"
#include "core/common/clock.h"
#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/report/ui/report_preview_dialog.h"
#include "core/settings/connection_settings.h"
#include "core/settings/dialog_folder.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The write end of the pair the signal handler tells the event loop through.
int g_signalWriteEnd = -1;

// A signal handler may do next to nothing safely: it passes the signal on to the event loop.
void onTerminationSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalWriteEnd, &byte, 1);
    errno = saved;
}

// SIGTERM (a system shutdown, a service manager) and SIGINT (Ctrl+C in a terminal) end the program as
// "Quitter" does, after the open company is closed. Returns the read end of the pair, -1 when the
// signals could not be taken over (the defaults then stand).
int takeTerminationSignals()
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        return -1;
    g_signalWriteEnd = ends[0];
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // The client library adds its own handler when it loads, which would shut the attachments down
    // beneath the orderly end; it keeps calling this one.
    vorta::db::leaveTerminationSignalsToProgram();
    return ends[1];
}

} // namespace

int main(int argc, char** argv)
{
    // Before any setting is read: a crash must leave no file holding the database password.
    vorta::refuseCoreDumps();
    const int signalReadEnd = takeTerminationSignals();
    QApplication app(argc, argv);
    vorta::applyProgramFormats();
    const vorta::FrenchUi french;
    // A print saved as PDF is proposed in the data folder, as every other file dialog opens there.
    vorta::report::setPdfDialogFolder([] { return vorta::fileDialogFolder(); });

    vorta::SystemClock clock;
    vorta::MessageBoxInteraction ui;
    vorta::ModalDialogRunner dialogs;

    // Creation order matters: the data modules first, the main window with its rules and commands, then
    // the hidden forms.
    vorta::TDM dm;
    dm.DataModuleCreate({});
    vorta::TDM_REF_ENTREE refEntree(dm);
    vorta::standin::DataModule reports("RVDM");
    vorta::standin::DataModule templates("fr_dm");

    vorta::CompositionRoot root({dm, clock, ui, dialogs, vorta::programFolder(), &refEntree});
    vorta::TPRINCIPALE& principale = root.window();
    ui.showStatusIn(principale.statusBar());
    reports.projectFile = principale.reportProjectFile();
    vorta::standin::StartupForm g50("G50_2025", &principale);
    vorta::standin::StartupForm tls("CODE_TLS", &principale);
    vorta::standin::StartupForm normalizer("frmCnrcRcExcelNormalizer", &principale);
    vorta::standin::StartupForm nif("tsNif", &principale);

    // What was not committed is rolled back and the company database detached; a program ended from
    // outside must go at once, so no automatic backup and no question. Every event loop, the modal
    // dialogs' too, then ends, and the windows that return find their company closed.
    std::unique_ptr<QSocketNotifier> signalNotifier;
    if (signalReadEnd >= 0) {
        signalNotifier = std::make_unique<QSocketNotifier>(signalReadEnd, QSocketNotifier::Read);
        QSocketNotifier* notifier = signalNotifier.get();
        QObject::connect(notifier, &QSocketNotifier::activated, &principale, [&principale, notifier] {
            char byte;
            while (::read(notifier->socket(), &byte, 1) > 0) {
            }
            notifier->setEnabled(false);
            principale.company().setAutomaticBackup({});
            try {
                principale.company().close();
            } catch (const std::exception&) {
                // The database is gone already: there is nothing left to roll back.
            }
            QCoreApplication::exit(0);
        });
    }

    principale.showMaximized();
    // The login comes when the window is on screen; nobody logged in ends the program.
    QTimer::singleShot(0, &principale, [&principale] {
        if (!principale.FormShow())
            principale.close();
    });
    return app.exec();
}
