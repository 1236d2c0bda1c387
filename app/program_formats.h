#pragma once
// The process-wide number and date conventions: "." decimal separator, no locale grouping (the program
// groups thousands with " " itself, core/money/format.h), dates "dd/MM/yyyy". Called first at start-up.
namespace vorta {

void applyProgramFormats();

inline constexpr auto kShortDateFormat = "dd/MM/yyyy";

} // namespace vorta
