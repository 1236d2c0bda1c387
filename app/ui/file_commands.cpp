// The commands of the "Fichiers" menu, of the company and general "Outils" menus and of the company
// panel that open the company-file screens.
#include "app/company_session.h"
#include "app/files/backup_service.h"
#include "app/files/company_files.h"
#include "app/files/fiscal_years.h"
#include "app/files/ui/blocnote.h"
#include "app/files/ui/edit_dos.h"
#include "app/files/ui/f_audit_log.h"
#include "app/files/ui/gest_dos.h"
#include "app/files/ui/restaurer.h"
#include "app/files/ui/sauv_rest_all.h"
#include "app/list_database.h"
#include "app/ui/dialog_runner.h"
#include "app/ui/login.h"
#include "app/ui/menu_commands.h"
#include "app/ui/principale.h"
#include "core/commands/commands.h"
#include "core/commands/rights.h"
#include "core/dm/tdm.h"
#include "core/settings/path_builder.h"
#include "masterdata/ui/marges.h"

#include <QLineEdit>

namespace vorta {

namespace {

// Built afresh each time a handler runs, not at registration, so the paths and the login are those
// the window has at that moment.
files::FilesEnv filesEnv(const MenuCommandDeps& deps)
{
    return {deps.dm, deps.window.paths(), deps.window.login(), deps.clock, deps.ui, deps.programFolder};
}

// Labels and refusals go through `fromUtf8` because they hold accented letters. A null `refusal`
// becomes an empty string, which suits the commands registered with `CommandCheck::None`.
void add(const MenuCommandDeps& deps, const char* name, const char* label, CommandCheck check, int screen,
         const char* refusal, std::function<void()> handler)
{
    deps.window.registerCommand(Command{QString::fromLatin1(name), QString::fromUtf8(label), check, screen,
                                        refusal ? QString::fromUtf8(refusal) : QString(),
                                        std::move(handler)});
}

// PARAMETRES.EXERCICE of the open year, as the notepad's heading shows it.
QString openExercice(TDM& dm)
{
    // A closed or empty dataset and a null field all give an empty string, so the caller needs no
    // check of its own.
    data::Dataset& p = dm.PARAMETRES();
    if (!p.isActive() || p.isEmpty() || p.field(QStringLiteral("EXERCICE")).isNull())
        return {};
    return p.field(QStringLiteral("EXERCICE")).asString();
}

void Dossiers1Click(const MenuCommandDeps& deps)
{
    TDM& dm = deps.dm;
    TPRINCIPALE& w = deps.window;
    // The list database is connected and its transaction started only if that has not been done
    // yet, so the command can run again in the same session.
    if (!dm.GEST_DOS.isConnected())
        openListDatabase(dm, w.paths(), deps.programFolder);
    if (!dm.T_GEST_DOS.isActive())
        dm.T_GEST_DOS.start();
    refreshActifUser(dm, w.login());
    // The dataset is closed while its filter slot changes and reopened to run the new query. Rows
    // without a company code are left out.
    data::Dataset& dossiers = dm.DOSSIERS();
    dossiers.close();
    dossiers.setSlot(select_slots::kFilter, QStringLiteral(" AND code_dos IS NOT NULL"));
    dossiers.open();

    // The hooks are filled by position: the second opens a company file, the third reports a
    // choice and stays empty here, the fourth confirms a deletion. They capture `deps` and `w` by
    // reference, which holds because the manager is run modally and destroyed before this function
    // returns.
    files::TGEST_DOS::Hooks hooks{deps.dialogs,
                                  [&w](qint64 idDos) { return w.openCompany(idDos); },
                                  {},
                                  // Deleting a company file: the user confirms with a name and password.
                                  [&deps, &w] {
                                      // The login window runs in its reauthentication mode, and
                                      // the answer is read from it once it has closed. Closing it
                                      // without success gives false.
                                      TLOGIN login(w.loginService(), deps.ui, TLOGIN::Reauthenticate, &w);
                                      deps.dialogs.run(login);
                                      return login.authenticated();
                                  },
                                  w.reportProjectFile(),
                                  deps.registerClient};
    files::TGEST_DOS manager(filesEnv(deps), std::move(hooks), files::TGEST_DOS::Manage, &w);
    deps.dialogs.run(manager);
}

void Paremtres1Click(const MenuCommandDeps& deps)
{
    TDM& dm = deps.dm;
    TPRINCIPALE& w = deps.window;
    if (!w.company().isOpen())
        return;
    // The identity edited is the open company's: `DOSSIERS` may have been moved to another company
    // file meanwhile (the company choice of the third-party and article copies moves it).
    data::Dataset& dossiers = dm.DOSSIERS();
    // `locate` also does the positioning: it puts the cursor on the open company's row, which the
    // edit below then works on. If the row isn't in the list, nothing is opened.
    if (!dossiers.isActive() || !dossiers.locate(QStringLiteral("ID_DOS"), w.company().state().idDos))
        return;
    ScreenCommand command;
    command.datasets = {QStringLiteral("COMMUNES")};
    command.show = [&](const Period&) {
        const files::FilesEnv env = filesEnv(deps);
        files::CompanyFiles companyFiles(env);
        // The row is put in edit state before the form is built, since the form works on this same
        // record.
        dossiers.edit();
        files::TEDIT_DOS form(env, companyFiles, deps.dialogs, deps.registerClient, false, &w);
        form.DBEdit1->setEnabled(false);
        deps.dialogs.run(form);
        // A row still in edit state after the form closes was not saved, so the pending changes
        // are dropped rather than left on the shared dataset.
        if (dossiers.isEditing())
            companyFiles.cancel();
    };
    runScreenCommand(dm, command);
    w.refreshCompanyView();
}

// "Sauvegarder" and "Restaurer" of the open company's fiscal year selected in the panel.
void oneYear(const MenuCommandDeps& deps, files::TRESTAURER::Tag tag)
{
    TPRINCIPALE& w = deps.window;
    if (!w.company().isOpen())
        return;
    // Declared before the form that uses it, so it is destroyed after it. The form gets the
    // selected year as a callback and reads it from the panel when it needs it, not as a value
    // fixed here.
    files::BackupService backups(filesEnv(deps));
    files::TRESTAURER form(
        backups, w.company(), [&w] { return w.selectedYear(); }, tag, &w);
    deps.dialogs.run(form);
    // Both switch the open year to the one selected.
    w.refreshCompanyView();
}

// "Sauvegarder" and "Restaurer" of several company files, while none is open.
void allFiles(const MenuCommandDeps& deps, files::TSAUV_REST_ALL::Tag tag)
{
    const files::FilesEnv env = filesEnv(deps);
    files::BackupService backups(env);
    files::TSAUV_REST_ALL form(env, backups, tag, &deps.window);
    deps.dialogs.run(form);
}

void AuditLog1Click(const MenuCommandDeps& deps)
{
    files::TF_AUDIT_LOG viewer(deps.dm, deps.clock, deps.ui, &deps.window);
    deps.dialogs.run(viewer);
}

// "Marges pour tous les articles" (tag 0) and "Mise à ajour taux tva" (tag 1).
void bulkArticles(const MenuCommandDeps& deps, int tag)
{
    // The form gets full rights because both commands that lead here are registered with the super
    // administrator check, made before the handler runs.
    masterdata::ui::TMARGES form(deps.dm, deps.ui, Rights::all(), &deps.window);
    // The tag tells the two commands apart and is set before `FormShow`, so that it is in place
    // when that runs.
    form.setTag(tag);
    form.FormShow();
    form.setModalRunner([&deps](QDialog& d) { return deps.dialogs.run(d); });
    deps.dialogs.run(form);
}

void supprimerClick(const MenuCommandDeps& deps)
{
    TPRINCIPALE& w = deps.window;
    if (!w.company().isOpen())
        return;
    files::FiscalYears years(filesEnv(deps), w.company());
    // An empty result means there are no new year icons to show, and the panel is left as it is.
    // Otherwise the years are redrawn first, then the company view.
    if (const auto icons = years.deleteYear(w.selectedYear())) {
        w.showYears(*icons);
        w.refreshCompanyView();
    }
}

void cxButton4Click(const MenuCommandDeps& deps)
{
    TPRINCIPALE& w = deps.window;
    if (!w.company().isOpen())
        return;
    const CompanyState& company = w.company().state();
    files::TBlocNote::editCompanyNotes(w.paths(), company.code, company.denomination, openExercice(deps.dm),
                                       deps.dialogs, deps.ui, &w);
}

} // namespace

// Lets the user pick another company file and returns its code with the connection to its default
// year's database. `mode` 3 picks for articles, any other value for third parties. The result is
// empty when no company is open, the list is empty, the user cancels, the chosen file has no
// default year or its path can't be built; all but the first show a message.
std::optional<masterdata::OtherCompany> chooseOtherCompany(const MenuCommandDeps& deps, int mode)
{
    TDM& dm = deps.dm;
    TPRINCIPALE& w = deps.window;
    if (!w.company().isOpen())
        return std::nullopt;
    // Kept before the list moves: it serves both to exclude the open file and to find its row
    // again afterwards.
    const qint64 openFile = w.company().state().idDos;
    if (!dm.GEST_DOS.isConnected())
        openListDatabase(dm, w.paths(), deps.programFolder);
    if (!dm.T_GEST_DOS.isActive())
        dm.T_GEST_DOS.start();
    refreshActifUser(dm, w.login());

    // The list offers the other company files only; it is given back whole, on the open company's
    // row, whatever the user did.
    data::Dataset& dossiers = dm.DOSSIERS();
    const QString allFiles = QStringLiteral(" AND code_dos IS NOT NULL");
    // Must run on every way out once the filter is narrowed, because other screens share
    // `DOSSIERS`. Reopening loses the position, hence the `locate` at the end.
    auto giveBack = [&] {
        dossiers.close();
        dossiers.setSlot(select_slots::kFilter, allFiles);
        dossiers.open();
        dossiers.locate(QStringLiteral("ID_DOS"), openFile);
    };
    // The chooser reports its outcome through this number: 2 is a file chosen, 3 an empty list. It
    // starts at 1, so a window closed without any report counts as cancelled.
    int tag = 1;
    QString code, year;
    try {
        dossiers.close();
        // With file 7 open, the list holds every file that has a code except 7. The parameter
        // exists only in this filter text, so it is set after the slot and before opening.
        dossiers.setSlot(select_slots::kFilter,
                         allFiles + QStringLiteral(" AND LISTE_DOS.ID_DOS <> :OPEN_FILE"));
        dossiers.setParam(QStringLiteral("OPEN_FILE"), openFile);
        dossiers.open();
        files::TGEST_DOS::Hooks hooks{deps.dialogs,          {},     [&tag](int t) { tag = t; }, {},
                                      w.reportProjectFile(), nullptr};
        files::TGEST_DOS chooser(
            filesEnv(deps), std::move(hooks),
            mode == 3 ? files::TGEST_DOS::ChooseForArticles : files::TGEST_DOS::ChooseForThirdParties, &w);
        deps.dialogs.run(chooser);
        // Code and year are read now, while the cursor is still on the chosen row; `giveBack`
        // moves it to the open company.
        if (tag == 2) {
            code = dossiers.field(QStringLiteral("CODE_DOS")).asString().trimmed();
            year = dossiers.field(QStringLiteral("DEFAULT_EXER")).asString().trimmed();
        }
    } catch (...) {
        // Without this, an exception would leave the shared list without the open company's row.
        giveBack();
        throw;
    }
    giveBack();
    if (tag == 3) {
        deps.ui.inform(QStringLiteral("Liste des dossiers est vide"));
        return std::nullopt;
    }
    if (tag != 2) {
        deps.ui.inform(QStringLiteral("Annuler"));
        return std::nullopt;
    }
    if (year.isEmpty()) {
        deps.ui.warn(
            QStringLiteral("Le dossier %1 n'a pas d'exercice par défaut : rien n'a été copié.").arg(code));
        return std::nullopt;
    }
    masterdata::OtherCompany other;
    other.code = code;
    // Starts from the current connection's parameters and replaces only the database, so the other
    // settings stay the same for the other company.
    other.connection = dm.VORTA.params();
    try {
        other.connection.database = w.paths().connectionString(w.paths().companyDatabasePath(code, year));
    } catch (const PathError& e) {
        deps.ui.warn(QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    return other;
}

// Each handler keeps its own copy of `deps`, as it runs long after this call has returned. The
// screen number counts only for `CommandCheck::Screen`; the other commands pass 0.
void registerFileCommands(const MenuCommandDeps& deps)
{
    const char* noPermission = files::kNoPermissionMessage;
    add(deps, "Dossiers1Click", "Dossiers", CommandCheck::Screen, 1, kDossiersRefusedMessage,
        [deps] { Dossiers1Click(deps); });
    add(deps, "Paremtres1Click", "Paremètres", CommandCheck::SuperAdmin, 0, files::kNoRightModifyMessage,
        [deps] { Paremtres1Click(deps); });
    add(deps, "Sauvegarder1Click", "Sauvegarder", CommandCheck::SuperAdmin, 0, noPermission,
        [deps] { oneYear(deps, files::TRESTAURER::Backup); });
    add(deps, "Restaurer1Click", "Restaurer", CommandCheck::SuperAdmin, 0, noPermission,
        [deps] { oneYear(deps, files::TRESTAURER::Restore); });
    // Same labels as the two commands above, so only the command name tells them apart: those
    // ending in `1Click` act on the selected year, these on several files.
    add(deps, "Sauvegarder2Click", "Sauvegarder", CommandCheck::SuperAdmin, 0, noPermission,
        [deps] { allFiles(deps, files::TSAUV_REST_ALL::Backup); });
    add(deps, "Restaurer2Click", "Restaurer", CommandCheck::SuperAdmin, 0, noPermission,
        [deps] { allFiles(deps, files::TSAUV_REST_ALL::Restore); });
    add(deps, "AuditLog1Click", "Journal d'audit...", CommandCheck::None, 0, nullptr,
        [deps] { AuditLog1Click(deps); });
    // This command and the next share one form; the number passed is the tag that selects its
    // task.
    add(deps, "Margespourtouslesarticles1Click", "Marges pour tous les articles", CommandCheck::SuperAdmin, 0,
        noPermission, [deps] { bulkArticles(deps, 0); });
    add(deps, "Miseajourtauxtva1Click", "Mise à ajour taux tva", CommandCheck::SuperAdmin, 0, noPermission,
        [deps] { bulkArticles(deps, 1); });
    add(deps, "supprimerClick", "Supprimer", CommandCheck::None, 0, nullptr,
        [deps] { supprimerClick(deps); });
    add(deps, "cxButton4Click", "Noter", CommandCheck::None, 0, nullptr, [deps] { cxButton4Click(deps); });
}

} // namespace vorta
