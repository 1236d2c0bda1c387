/*
 * Fills the command table with entries that each open one modal screen. A click builds a fresh
 * environment from the command context, creates the screen on the stack and hands it to the
 * context's runModal, so no screen state survives between openings. Two command names lead to the
 * same settings screen.
 */
#include "registry/ui/registry_commands.h"

#include "core/dm/tdm.h"
#include "registry/ui/cnrc_screens.h"
#include "registry/ui/workbook_batch_screens.h"

#include <QDir>

namespace vorta::registry::ui {

namespace {

RegistryEnv envOf(const CommandContext& c)
{
    RegistryEnv env;
    env.list = &c.dm->GEST_DOS;
    env.listTr = &c.dm->T_GEST_DOS;
    env.ui = c.ui;
    env.keyFile = installationKeyFile(c.programFolder);
    env.runModal = c.runModal;
    env.clock = c.clock;
    env.programFolder = c.programFolder;
    return env;
}

template <class Screen>
void addScreen(CommandTable& table, const CommandContext& c, const char* name, const char* label)
{
    // The lambda holds its own copy of the context, because it runs long after the registration
    // call has returned.
    table.add(Command{QString::fromLatin1(name), QString::fromUtf8(label), CommandCheck::None, 0, {}, [c] {
                          Screen screen(envOf(c), c.parent);
                          c.runModal(screen);
                      }});
}

} // namespace

void registerRegistryCommands(CommandTable& table, const CommandContext& c)
{
    addScreen<TCNRC_PARAMETRES_FRM>(table, c, "CNRCParametres1Click", "Parametres CNRC");
    addScreen<TCNRC_PARAMETRES_FRM>(table, c, "ParametresCNRC1Click", "Parametres CNRC");
    addScreen<TCNRC_VERIFIER_FRM>(table, c, "VerifierNumeroCNRC1Click", "Verifier numero CNRC");
    addScreen<TfrmCnrcRcExcelNormalizer>(table, c, "vALIDER1Click", "Valider Fichier N° R.C.");
    addScreen<TtsNif>(table, c, "Valider2Click", "Valider Fichier N.I.F.");
}

} // namespace vorta::registry::ui
