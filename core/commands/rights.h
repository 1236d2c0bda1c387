#pragma once
// Rights of the logged-in user: one ROLES row per screen number with the flags OUVRIR, AJOUTER,
// MODIFIER, SUPPRIMER and IMPRIMER, and the USERS flag SUPER_ADM. Every menu command and every screen
// asks here; nothing else reads ROLES to decide.
#include "core/commands/login_state.h"

#include <QString>
#include <functional>
#include <vector>

namespace vorta {

class TDM;
class UserInteraction;

// The refusal when a screen's OUVRIR (or, for the quick article form, AJOUTER) right is missing.
inline constexpr auto kNoRightsMessage = "Vous n'avez pas les autorisatins nécessaires";

// One screen number as it is stored in ROLES.
struct ScreenRight
{
    int id;
    const char* name;
    bool modifyOnly; // a full-rights row sets only MODIFIER (row 42, the sale-price edit)
};

// The 43 rows of a complete set, in the order they are written (number 34 twice, "Dépôts" first).
const std::vector<ScreenRight>& screenRights();

// A user's rights on one screen: the flags of the user's ROLES row for that screen number.
struct Rights
{
    bool ouvrir = false;
    bool ajouter = false;
    bool modifier = false;
    bool supprimer = false;
    bool imprimer = false;
    bool found = false; // the user has a row for the screen

    // Every right, for the screens opened without a rights row.
    static Rights all() { return {true, true, true, true, true}; }
    // May change rows at all (adding or changing): the data boxes are read-only otherwise.
    bool canWrite() const { return ajouter || modifier; }
};

// The rights of a screen number, asked when a screen opens another one.
using RightsLookup = std::function<Rights(int screen)>;

// The logged-in user's flags for `screen` as the data module's `ROLES` stands (open on the user's
// rows): the first of the rows with that number (the oldest row when there are two, so "Dépôts"
// answers for 34). No rights at all when ROLES is closed or has no row for the screen. ROLES keeps
// its current row.
Rights rightsOf(const TDM& dm, int screen);

// The flags of ROLES' current row (the row a command located); no rights when there is none.
Rights currentRowRights(const TDM& dm);

// The reader of the commands: as rightsOf, but ROLES is first opened on the logged-in user when it is
// closed.
Rights rightsFor(TDM& dm, int screen);

// The rights check of a command: true when the user may open `screen`; otherwise shows `refusal`
// (the common text when empty) and answers false.
bool checkOpenRight(TDM& dm, UserInteraction& ui, int screen, const QString& refusal = {});

// Reopens `Actif_user` on the row of the logged-in user, found by name as the commands do; false
// when the name is not in USERS any more.
bool refreshActifUser(TDM& dm, const LoginState& login);

// `Actif_user.SUPER_ADM` = 1 after refreshing it.
bool isSuperAdmin(TDM& dm, const LoginState& login);

} // namespace vorta
