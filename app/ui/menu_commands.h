#pragma once
// The main window's own menu commands: the company files, the tools and the company panel, registered
// in its command table. Each follows the common pattern: the rights check of the table, the datasets
// its screen reads, the screen shown modally and freed, the datasets closed again.
#include "masterdata/company_copy.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;
namespace vorta::registry {
class RegisterClient;
}

namespace vorta {

class TDM;
class TPRINCIPALE;
class Clock;
class DialogRunner;
class UserInteraction;

struct MenuCommandDeps
{
    TPRINCIPALE& window; // owner of the screens; the login, the open company and the paths
    TDM& dm;
    const Clock& clock;
    UserInteraction& ui;
    DialogRunner& dialogs; // how the screens (and the screens they open) are shown modally
    QString programFolder;
    registry::RegisterClient* registerClient = nullptr; // the identity form's register lookup
};

// "Dossiers", "Paremètres", the backups and restores of one year and of all files, "Journal d'audit...",
// "Marges pour tous les articles", "Mise à ajour taux tva", and the panel's "Supprimer" and "Noter".
void registerFileCommands(const MenuCommandDeps& deps);

// The company-file list in its choosing mode (2 for third parties, 3 for articles) over the other
// company files: the chosen one's database of its default year, on the open company's account.
// Nothing when none was chosen ("Annuler", "Liste des dossiers est vide" told); the list is given
// back whole, on the open company's row.
std::optional<masterdata::OtherCompany> chooseOtherCompany(const MenuCommandDeps& deps, int mode);

} // namespace vorta
