#pragma once
// Serial numbers typed for one document line, the mode being a flag of `NUM_SERIES`: EntrySerials
// for an entry line (`ENTREES`), otherwise an exit line (`SORTIES` of the document `ENTET_SORTIES`).
// `NUM_SERIES` is open on the line's numbers and `ALL_SERIES` on every number.
#include "core/common/user_interaction.h"

#include <QString>

namespace vorta {
class TDM;
}

namespace vorta::masterdata {

// Records the typed number for the line, or says why not:
// - entry line: refused when the line already has as many numbers as its quantity, or when the
//   number is known anywhere (exact match); otherwise appended and posted;
// - exit line: refused when the line's count has reached its quantity; a known number of the
//   line's article is given the exit document and committed keeping the context; a known number
//   of another article is refused; an unknown one is recorded for the line's article after the
//   user confirms.
// An empty (after trimming) number does nothing.
void enterSerialNumber(TDM& dm, UserInteraction& ui, const QString& number);

inline constexpr auto kSerialCountReached = "Quantie entrées = nombre numéros de séries saie";
inline constexpr auto kSerialKnown = "Ce numéro de série est saisie";
inline constexpr auto kSerialOtherArticle = "Ce numéro de série concerne un autre produit";
inline constexpr auto kSerialNotInStock = "Ce numéro de série n'est pas en stock? CONTINUER";

} // namespace vorta::masterdata
