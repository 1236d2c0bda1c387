#include "weighbridge/scale_reading.h"

#include <QRegularExpression>

namespace vorta::weighbridge {

namespace {

// Delphi's Trim: every character up to the blank counts as blank or control.
QString trimBlanksAndControls(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

} // namespace

QString cleanSerialAnswer(const QByteArray& answer)
{
    const QString trimmed = trimBlanksAndControls(QString::fromLatin1(answer));
    if (trimmed.size() <= 1)
        return {};
    return trimBlanksAndControls(trimmed.mid(1));
}

std::optional<qint64> wholeWeight(const QString& reading)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,15}$"));
    if (!whole.match(reading).hasMatch())
        return std::nullopt;
    return reading.toLongLong();
}

std::optional<Money> decimalWeight(const QString& reading)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]{1,14}(\\.[0-9]*)?$"));
    const QString text = reading.trimmed();
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    return Money::parse(text);
}

Money weightToQuantity(Money netWeight, int unite)
{
    return netWeight / std::int64_t(unite > 0 ? unite : 1000);
}

} // namespace vorta::weighbridge
