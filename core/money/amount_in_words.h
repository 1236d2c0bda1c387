#pragma once
// The total of a printed document in French words, in Algerian dinars and centimes. The text is the
// program's historical wording, spaces included (leading and doubled blanks, "Soixante Onze",
// "Quatre Vingt et Un"): the print layouts receive it unchanged.
#include "core/money/money.h"

#include <QString>

namespace vorta {

// The amount in words. The words are always those of the amount rounded to the centime half away from
// zero, the figure the document prints: 12.999 reads "Treize", 0.004 reads "Zero Dinar Algerien". A
// negative amount reads "Moins" followed by the words of its magnitude.
QString convertir(Money amount);

// A whole number from 0 to 999 in words ("Deux Cent  Trente Quatre", " et Un" for 1, "" for 0).
// Throws std::out_of_range outside 0..999.
QString ConvertHundreds(int n);

} // namespace vorta
