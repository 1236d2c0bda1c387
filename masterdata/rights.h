#pragma once
// The screen numbers of the rights table used by master data; the rights themselves are read by
// core/commands/rights.h.
#include "core/commands/rights.h"

namespace vorta::masterdata {

namespace screens {
inline constexpr int ModesReglement = 2;
inline constexpr int Unites = 3;
inline constexpr int Devises = 4;
inline constexpr int Marques = 5;
inline constexpr int Familles = 6;
inline constexpr int Articles = 7;
inline constexpr int Clients = 8;
inline constexpr int Fournisseurs = 9;
inline constexpr int Comptes = 24;
inline constexpr int FamillesRecettes = 30;
inline constexpr int FamillesDepenses = 32;
inline constexpr int Magazins = 34;
} // namespace screens

} // namespace vorta::masterdata
