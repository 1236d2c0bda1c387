// The program's entry: formats, data modules, main window, login, message loop.
#include "app/program_formats.h"
#include "app/startup_modules.h"
#include "app/ui/composition_root.h"
#include "app/ui/dialog_runner.h"
#include "app/ui/french_ui.h"
#include "app/ui/message_box_interaction.h"
#include "app/ui/principale.h"
#include "app/ui/startup_forms.h"
#include "core/common/clock.h"
#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/settings/connection_settings.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    vorta::applyProgramFormats();
    const vorta::FrenchUi french;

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

    principale.showMaximized();
    // The login comes when the window is on screen; nobody logged in ends the program.
    QTimer::singleShot(0, &principale, [&principale] {
        if (!principale.FormShow())
            principale.close();
    });
    return app.exec();
}
