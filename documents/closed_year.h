#pragma once
// A document saved in a fiscal year already closed into the next one: the next year opened with the
// balances, the stock and the open invoices the closing carried, and this document changes them in the
// closed year only. The save says so, and offers the closing again, which carries them anew.
#include <optional>

namespace vorta {
class TDM;
class UserInteraction;
} // namespace vorta

namespace vorta::documents {

// The year the open one was closed into: the year after it, when the open company's year list
// (EXERCICES of the company file the company datasets stand on) holds it. None while it does not, and
// while no company file, list or settings row is open.
std::optional<int> closedIntoYear(TDM& dm);

// After a document was saved: when the open year is closed into the next, says so and, where the
// program gives the closing (TDM::closeYearAgain), offers to run it again and runs it on Yes.
void tellSavedInClosedYear(TDM& dm, UserInteraction& ui);

namespace closed_year_texts {
inline constexpr auto kSavedInClosedYear =
    "L'exercice %1 est déjà clôturé : l'exercice %2 a été ouvert avec les soldes, le stock et les factures "
    "non réglées de sa clôture, sans cette pièce. Ses chiffres d'ouverture ne suivent plus l'exercice %1 "
    "tant que la clôture n'est pas relancée.";
inline constexpr auto kCloseAgain = "Relancer la clôture de l'exercice %1 maintenant ?";
inline constexpr auto kCloseAgainLater =
    "Relancez la clôture de l'exercice %1 (Outils, « Cloturer exercice ») pour les reporter à nouveau.";
} // namespace closed_year_texts

} // namespace vorta::documents
