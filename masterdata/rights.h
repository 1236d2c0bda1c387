#pragma once
// A user's rights on one screen: the flags of the user's ROLES row for that screen number.
#include <functional>

namespace vorta {
class TDM;
}

namespace vorta::masterdata {

struct Rights
{
    bool ouvrir = false;
    bool ajouter = false;
    bool modifier = false;
    bool supprimer = false;
    bool imprimer = false;

    static Rights all() { return {true, true, true, true, true}; }
    // May change rows at all (adding or changing): the data boxes are read-only otherwise.
    bool canWrite() const { return ajouter || modifier; }
};

// The rights of a screen number, asked when a screen opens another one.
using RightsLookup = std::function<Rights(int screen)>;

// The logged-in user's rights on `screen`, read from the data module's `ROLES` (open on the user's
// rows); no rights at all when ROLES is closed or has no row for the screen. ROLES keeps its
// current row.
Rights rightsOf(const TDM& dm, int screen);

// Screen numbers of the rights table used by master data.
namespace screens {
inline constexpr int Unites = 3;
inline constexpr int Devises = 4;
inline constexpr int Marques = 5;
inline constexpr int Familles = 6;
inline constexpr int Articles = 7;
inline constexpr int Clients = 8;
inline constexpr int Fournisseurs = 9;
inline constexpr int Comptes = 24;
inline constexpr int Magazins = 34;
} // namespace screens

// The refusal when a screen's OUVRIR (or, for the quick article form, AJOUTER) right is missing.
inline constexpr auto kNoRights = "Vous n'avez pas les autorisatins nécessaires";

} // namespace vorta::masterdata
