#pragma once
// The main menu as data: every item with its caption and the command it runs, which items are hidden
// at start, and which are shown, hidden or disabled once a company file is open. The main window
// builds its menu bar from this; subsystems only register the commands (commands.h).
#include <QSet>
#include <QString>
#include <vector>

namespace vorta {

struct CompanyState;

struct MenuNode
{
    QString name;    // object name of the item or submenu ("Produits1", "Outils2")
    QString caption; // as shown
    QString command; // command run by an item ("Produits1Click"); empty for a submenu
    bool hiddenAtStart = false;
    std::vector<MenuNode> items; // a submenu's items
};

// The top menus of the menu bar, in order.
const std::vector<MenuNode>& mainMenuTree();

// Every item of the tree (submenus included), depth first.
std::vector<const MenuNode*> allMenuNodes();
const MenuNode* findMenuNode(const QString& name);

// Items and submenus to hide and to disable, by name; panel buttons ("parametre", "supprimer") too.
struct MenuState
{
    QSet<QString> hidden;
    QSet<QString> disabled;
};

// Logged in, no company file: "Fichiers" and the general tools, which only a super-administrator uses.
MenuState noCompanyMenuState(bool superAdmin);
// A company file open: its menus, the production entries of its production type, the stock menus as
// the user's rights allow, the administrative entries disabled for other users than super-administrators.
MenuState companyMenuState(const CompanyState& company);

// The captions of one menu's entries, each with an Alt accelerator ("&") on a letter no earlier entry of
// that menu took: the first letter of a word when free, else any free letter or digit, else none. The
// spelling stays as it is; an "&" of a caption is doubled so that it shows.
QStringList withAccelerators(const QStringList& captions);

// The production submenus shown for a TYPE_PRODUCTION value.
QStringList productionMenus(int typeProduction);

} // namespace vorta
