#pragma once
// What the company-file services work on: the data module, the paths of the installation, the
// logged-in user, the clock and the way to ask and tell the user. The main window makes one and hands
// it to each service; nothing here is global.
#include "core/commands/login_state.h"
#include "core/settings/path_builder.h"

#include <QString>

namespace vorta {
class TDM;
class Clock;
class UserInteraction;
struct DbAccount;
namespace db {
class Services;
}
} // namespace vorta

namespace vorta::files {

// The refusal of the backups, restores, upgrades and fiscal-year rows to anyone but a
// super-administrator, in the menu as in the company-file manager's popup.
inline constexpr auto kNoPermissionMessage =
    "Vous n'avez pas la permession pour faire cette tâche, merci de contacter votre administrateur...!";

struct FilesEnv
{
    TDM& dm;
    const PathBuilder& paths;
    const LoginState& login;
    const Clock& clock;
    UserInteraction& ui;
    QString programFolder; // the database scripts beside the program
};

// True for a super-administrator; anyone else is told `refusal` and gets false. Every road to a task
// reserved to them asks here, so that a popup or a button refuses as the menu does.
bool requireSuperAdmin(const FilesEnv& env, const char* refusal = kNoPermissionMessage);

// The backup and restore services of the installation: the embedded engine when the databases are
// local, otherwise the server of the settings, with the installation's account.
db::Services servicesFor(const PathBuilder& paths, const DbAccount& account);

// Archive folder + "/CLI" + code: the company's pictures and notes. The code is checked first
// (PathError with a French message when it could leave the archive folder).
QString companyArchiveFolder(const PathBuilder& paths, const QString& companyCode);

// `folder`'s entry named `name` compared without regard to case (backups made on Windows spell
// "DOS.TXT" and "dos.txt" alike); an empty text when there is none.
QString findNoCase(const QString& folder, const QString& name);

} // namespace vorta::files
