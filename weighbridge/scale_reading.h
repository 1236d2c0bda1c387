#pragma once
// What a scale answers and how a reading becomes a weight and a document quantity.
#include "core/money/money.h"

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

namespace vorta::weighbridge {

// The heaviest weight a reading may give, in scale units either side of zero: the six digits of a
// weighbridge indicator (a 200 t bridge weighs in kilograms). A longer number is no weight of this
// scale but readings run together or a corrupt frame, and would overflow the amounts made from it.
inline constexpr qint64 kScaleCapacity = 999999;
// The longest text one reading may be: a weight, its sign, a status and a unit fit with room to
// spare. A scale server's text that runs on longer without a line end is dropped up to the next one.
inline constexpr qsizetype kMaxReadingLength = 32;

// A serial scale's answer as the screens show it: its last line that holds anything, blanks and control
// characters trimmed at both ends, the first character (the scale's status or sign) dropped, blanks trimmed
// again. An answer of one character or none gives an empty reading, which means "no stable weight". Bytes are
// read as Latin-1: scales send 8-bit text.
QString cleanSerialAnswer(const QByteArray& answer);

// Why a text gives no weight.
enum class WeightProblem {
    None,
    Empty,      // the scale gave no stable weight
    NotANumber, // letters, a unit, blanks inside ("012340 kg", "12 480")
    OutOfRange, // a number beyond kScaleCapacity either side of zero
};

// A text read as a weight: the weight, or the reason there is none. `whole`: only an optional sign and
// decimal digits; else a decimal number with "." as separator, blanks around allowed.
struct ParsedWeight
{
    std::optional<Money> weight;
    WeightProblem problem = WeightProblem::Empty;

    bool operator==(const ParsedWeight&) const = default;
};
ParsedWeight parseWeight(const QString& text, bool whole);

// The weight of a reading that is a whole number (optional sign, decimal digits, nothing else) within
// the scale's range; empty otherwise (the ticket register ignores such a reading).
std::optional<qint64> wholeWeight(const QString& reading);

// The weight of a reading that is a decimal number with "." as separator ("12480", "-20", "1.5") within
// the scale's range; empty when it holds anything else ("012340 kg"), which the quarry screen reports
// as an unstable scale.
std::optional<Money> decimalWeight(const QString& reading);

// The French refusal of a weight beyond the scale's range.
QString outOfRangeMessage(const QString& text);

// One reading as it travels from the link to the screens and on to the save: read once, where the
// link receives it, into the weight it gives (in the scale's units: the frame carries none, and a unit
// in it makes it no number) or the reason it gives none, with the frame it came from and the moment it
// was read. A scale that is not answering (its server gone or silent, its port closed) gives no weight,
// whatever it said last. The screens show it and take their weights from it; nothing parses it again.
class ScaleReading
{
public:
    ScaleReading() = default;
    // The reading of a frame the scale sent (cleaned of its framing) at `readAt`.
    explicit ScaleReading(const QString& frame, const QDateTime& readAt = {});
    static ScaleReading notAnswering(const QDateTime& at = {});

    bool answering() const { return m_answering; }
    // The frame; empty when the scale gave no stable weight or does not answer.
    const QString& text() const { return m_text; }
    // When the link received it (the workstation's time); null for a reading made by hand.
    const QDateTime& readAt() const { return m_readAt; }
    // The weight as the quarry screen takes it: a decimal number, "." as separator, blanks around.
    const ParsedWeight& decimal() const { return m_decimal; }
    // The weight as the ticket register takes it: a whole number and nothing else.
    const ParsedWeight& whole() const { return m_whole; }
    // A weight stands on the indicator (the scale is answering and its frame is a number in range).
    bool stable() const { return m_decimal.problem == WeightProblem::None; }
    // What the indicator shows.
    QString caption() const;

    bool operator==(const ScaleReading&) const = default;

private:
    QString m_text;
    QDateTime m_readAt;
    bool m_answering = false;
    ParsedWeight m_decimal, m_whole;
};

// The indicator's caption while the scale does not answer, and what a weighing pressed then says.
inline constexpr auto kScaleNotAnswering = "Balance ne répond pas";
inline constexpr auto kScaleSilent = "La balance ne répond pas...!";

// Cuts what a scale server pushes into readings. A reading ends at a line end (CR or LF) or an ETX;
// an STX starts one, so what came before it unended is a fragment and is dropped. Text that no end has
// followed is never a reading: a reading split by a pause waits for its end, two readings pushed without
// one are never run together into a weight, and a frame cut by the server going away is dropped by
// reset(). Text that runs on past kMaxReadingLength is dropped up to the next end, so the buffer never
// holds more than that.
class PushedReadings
{
public:
    // The readings `bytes` complete, in order (empty lines skipped).
    QStringList feed(const QByteArray& bytes);
    // The connection ended: an unended frame goes.
    void reset();
    qsizetype pendingSize() const { return m_pending.size(); }

private:
    QByteArray m_pending;
    bool m_overrun = false; // dropping up to the next end
};

// Net weight / divisor, four decimals (ties to even). A divisor of 0 or less counts as 1000.
Money weightToQuantity(Money netWeight, int unite);

} // namespace vorta::weighbridge

Q_DECLARE_METATYPE(vorta::weighbridge::ScaleReading)
