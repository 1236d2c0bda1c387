#pragma once
// Rights of the logged-in user: one ROLES row per screen number with the flags OUVRIR, AJOUTER,
// MODIFIER, SUPPRIMER and IMPRIMER, and the USERS flag SUPER_ADM. Every menu command and every list
// screen asks here; nothing else reads ROLES to decide.
#include "app/login_state.h"

#include <QString>
#include <vector>

namespace vorta {

class TDM;
class UserInteraction;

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

struct Rights
{
    bool found = false; // the user has a row for the screen
    bool open = false;
    bool add = false;
    bool modify = false;
    bool remove = false;
    bool print = false;
};

// The logged-in user's flags for `screen`: the first of the user's ROLES rows with that number (the
// oldest row when there are two, so "Dépôts" answers for 34). No row, no right. Opens ROLES on the
// logged-in user when it is closed.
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
