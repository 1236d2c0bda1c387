#pragma once
// The master-data screens as pickers of the document screens: the caller's side of the contract
// (rights check, the datasets the screen works on, its mode and caption, shown modally). When a
// picker returns, the current row of its shared dataset is the chosen or created one; a
// `LookupBox` bound to that dataset puts it into the document.
#include "ui_common/screen.h"
#include "ui_common/screen_context.h"

namespace vorta::registry {
class RegisterClient;
}

namespace vorta::masterdata::ui {

struct PickerContext
{
    TDM* dm = nullptr;
    UserInteraction* ui = nullptr;
    QWidget* parent = nullptr;
    RightsLookup rights;              // empty: the data module's ROLES
    widgets::Screen::ModalRunner run; // empty: exec()
    registry::RegisterClient* registerClient = nullptr;
    widgets::CompanyContext company;
    QString programFolder; // "Vorta.ini" of a new article
};

// Customers (mode 1, rights screen 8, "Liste des clients", catalogue button shown) or suppliers
// (mode 0, screen 9, "Liste des fournisseur"): `CLIENTS` reopened on the kind's rows, first row
// current. False, with "Vous n'avez pas les autorisatins nécessaires", without the OUVRIR right.
bool pickThirdParty(const PickerContext& context, int mode);

// The articles list on `ARTICLES` (opened when closed and then left open), on its first row. False,
// with "Vous n'avez pas les autorisatins nécessaires", without the OUVRIR right (screen 7).
bool pickArticle(const PickerContext& context);

enum class ReferenceList {
    Magazins,
    Camions,
    Chauffeurs,
    Destination,
    Devises,
    Unites,
    Familles,
    Marques,
    Comptes,
    ModesReglement // behind its OUVRIR right (screen 2)
};
// A reference list on its dataset (opened when closed); the depots behind their OUVRIR right
// (screen 34), the lists with rights of their own given them. The list saves on a transaction of its
// own (`ReferenceListScreen::keepApartFromDocument`): the screen beneath keeps its pending edits.
bool pickReference(const PickerContext& context, ReferenceList list);

// The kinds of other entries (`entries`) or of other exits as the stock screens open them, from the
// menu and from the "+" of an other entry's or exit's kind box: the list saves on a transaction of its
// own, so that the movement being typed beneath keeps its pending lines (nothing is pending beneath
// the menu's).
std::unique_ptr<widgets::Screen> otherMovementKinds(const widgets::ScreenContext& context, bool entries,
                                                    Rights rights, QWidget* parent);

// The picker context of a document screen's context, over `parent`.
PickerContext pickerContext(const widgets::ScreenContext& context, QWidget* parent);

// Gives a document screen's context the master-data screens it opens: the master lists as pickers
// on the context's data module, rights, modal runner, register client and company, the quick
// article form and the serial numbers screen.
void giveMasterDataScreens(widgets::ScreenContext& context);

} // namespace vorta::masterdata::ui
