#pragma once
// What a scale answers and how a reading becomes a weight and a document quantity.
#include "core/money/money.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace vorta::weighbridge {

// A serial scale's answer as the screens show it: blanks and control characters trimmed at both
// ends, the first character (the scale's status or sign) dropped, blanks trimmed again. An answer of
// one character or none gives an empty reading, which means "no stable weight". Bytes are read as
// Latin-1: scales send 8-bit text.
QString cleanSerialAnswer(const QByteArray& answer);

// The weight of a reading that is a whole number (optional sign, decimal digits, nothing else);
// empty otherwise (the ticket register ignores such a reading).
std::optional<qint64> wholeWeight(const QString& reading);

// The weight of a reading that is a decimal number with "." as separator ("12480", "-20", "1.5");
// empty when it holds anything else ("012340 kg"), which the quarry screen reports as an unstable scale.
std::optional<Money> decimalWeight(const QString& reading);

// Net weight / divisor, four decimals (ties to even). A divisor of 0 or less counts as 1000.
Money weightToQuantity(Money netWeight, int unite);

} // namespace vorta::weighbridge
