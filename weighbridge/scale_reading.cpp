/*
 * Turns what a scale sends into weights. cleanSerialAnswer reduces the answer to one serial
 * request, while PushedReadings cuts a continuous stream and keeps an unfinished reading between
 * calls. A ScaleReading built on a frame runs parseWeight twice, as a decimal and as a whole
 * number, and keeps both results. weightToQuantity then turns a net weight into a document
 * quantity.
 */
#include "weighbridge/scale_reading.h"

#include <QList>
#include <QRegularExpression>
#include <algorithm>

namespace vorta::weighbridge {

namespace {

// Delphi's Trim: every character up to the blank counts as blank or control.
QString trimBlanksAndControls(const QString& text)
{
    // QString::trimmed would not do here: it leaves an STX in place and removes a no-break space.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

constexpr char kStx = '\x02';
constexpr char kEtx = '\x03';

} // namespace

QString cleanSerialAnswer(const QByteArray& answer)
{
    // An answer that came too late for its own request lands before the current one: only the last
    // line read is the answer to the request just written.
    QByteArray last = answer;
    const QList<QByteArray> lines = answer.split('\n');
    // Searches backwards, since a line end leaves empty pieces last. For STX, "+012480", CR, LF
    // the part found is STX with "+012480"; trimming drops the STX and mid(1) the sign, which
    // leaves "012480".
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QList<QByteArray> parts = line->split('\r');
        auto part = std::find_if(parts.crbegin(), parts.crend(),
                                 [](const QByteArray& p) { return !p.trimmed().isEmpty(); });
        if (part != parts.crend()) {
            last = *part;
            break;
        }
    }
    const QString trimmed = trimBlanksAndControls(QString::fromLatin1(last));
    if (trimmed.size() <= 1)
        return {};
    return trimBlanksAndControls(trimmed.mid(1));
}

ParsedWeight parseWeight(const QString& text, bool whole)
{
    // The greedy 0* takes the leading zeros but must leave a digit for the last group: "0012480"
    // gives "1248" and "0", and "000" still gives "0".
    static const QRegularExpression wholeNumber(QStringLiteral("^([+-]?)0*([0-9]*?)([0-9])$"));
    static const QRegularExpression decimalNumber(QStringLiteral("^([+-]?)0*([0-9]*?)([0-9])(\\.[0-9]*)?$"));
    const QString t = whole ? text : text.trimmed();
    if (t.isEmpty())
        return {std::nullopt, WeightProblem::Empty};
    if (t.size() > kMaxReadingLength)
        return {std::nullopt, WeightProblem::NotANumber};
    const auto match = (whole ? wholeNumber : decimalNumber).match(t);
    if (!match.hasMatch())
        return {std::nullopt, WeightProblem::NotANumber};
    // Leading zeros aside, the digits before the point say whether the number is within the range,
    // before it is turned into a number that a longer one would overflow.
    const QString integral = match.captured(2) + match.captured(3);
    const auto digits = QString::number(kScaleCapacity).size();
    // Length is compared first, so toLongLong sees six digits at most: "1000000" is refused for
    // its seven.
    if (integral.size() > digits || (integral.size() == digits && integral.toLongLong() > kScaleCapacity))
        return {std::nullopt, WeightProblem::OutOfRange};
    const std::optional<Money> weight = Money::parse(t);
    if (!weight)
        return {std::nullopt, WeightProblem::NotANumber};
    return {weight, WeightProblem::None};
}

std::optional<qint64> wholeWeight(const QString& reading)
{
    if (!parseWeight(reading, true).weight)
        return std::nullopt;
    return reading.toLongLong();
}

std::optional<Money> decimalWeight(const QString& reading)
{
    return parseWeight(reading, false).weight;
}

QString outOfRangeMessage(const QString& text)
{
    // The two-argument arg fills both places in one pass, so a "%2" inside the text stays as it
    // is. The limit is written out here and must follow kScaleCapacity.
    return QString::fromUtf8("Le poids lu (%1) dépasse la portée de la balance (%2 au plus)...!")
        .arg(text, QStringLiteral("999 999"));
}

ScaleReading::ScaleReading(const QString& frame, const QDateTime& readAt)
    : m_text(frame), m_readAt(readAt), m_answering(true), m_decimal(parseWeight(frame, false)),
      m_whole(parseWeight(frame, true))
{
}

ScaleReading ScaleReading::notAnswering(const QDateTime& at)
{
    ScaleReading r;
    r.m_readAt = at;
    return r;
}

QString ScaleReading::caption() const
{
    return m_answering ? m_text : QString::fromUtf8(kScaleNotAnswering);
}

QStringList PushedReadings::feed(const QByteArray& bytes)
{
    QStringList readings;
    for (const char c : bytes) {
        // CR LF gives one reading, since the LF finds the buffer empty. "1248" in one call and "0"
        // with a CR in the next give "12480".
        if (c == '\r' || c == '\n' || c == kEtx) {
            if (!m_overrun && !m_pending.isEmpty())
                readings << QString::fromLatin1(m_pending);
            m_pending.clear();
            m_overrun = false;
        } else if (c == kStx) {
            m_pending.clear();
            m_overrun = false;
        } else if (m_overrun) {
            continue;
        } else if (m_pending.size() >= kMaxReadingLength) {
            // The 33rd character discards the 32 before it, and the flag keeps the tail from
            // passing as a shorter weight.
            m_pending.clear();
            m_overrun = true;
        } else {
            m_pending.append(c);
        }
    }
    return readings;
}

void PushedReadings::reset()
{
    m_pending.clear();
    m_overrun = false;
}

Money weightToQuantity(Money netWeight, int unite)
{
    return netWeight / std::int64_t(unite > 0 ? unite : 1000);
}

} // namespace vorta::weighbridge
