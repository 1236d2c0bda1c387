#include "registry/rc_number.h"

#include <QRegularExpression>
#include <QStringList>
#include <vector>

namespace vorta::registry {

namespace {

// How the captured blocks of a shape go to X and Y.
enum class Blocks { None, Ordered, X, Y };

struct Shape
{
    const char* pattern;
    int ww, letter, serial;
    Blocks blocks;
    int first = 0, second = 0; // capture groups of the blocks
};

// Separated shapes, tried on the upper-cased text in this order: the first that matches decides.
const Shape kSeparated[] = {
    {R"(^\s*(\d{2})\s*([ABCD])\s*(\d{7})\s*/\s*(\d{2})\s*-\s*(\d{2})\s*$)", 1, 2, 3, Blocks::Ordered, 4, 5},
    {R"(^\s*(\d{2})\s*([ABCD])\s*(\d{7})\s*/\s*(\d{2})\s*$)", 1, 2, 3, Blocks::X, 4},
    {R"(^\s*(\d{2})\s+([ABCD])\s+(\d{7})\s*-\s*(\d{2})\s*$)", 1, 2, 3, Blocks::Y, 4},
    {R"(^\s*(\d{7})\s+([ABCD])\s+(\d{2})\s*-\s*(\d{2})\s*$)", 3, 2, 1, Blocks::Y, 4},
    {R"(^\s*([ABCD])\s+(\d{2})\s+(\d{7})\s*-\s*(\d{2})\s*$)", 2, 1, 3, Blocks::Y, 4},
    {R"(^\s*(\d{2})\s*([ABCD])\s*(\d{7})\s*-\s*(\d{2})\s*$)", 1, 2, 3, Blocks::Y, 4},
    {R"(^\s*(\d{7})\s*([ABCD])\s*(\d{2})\s*-\s*(\d{2})\s*$)", 3, 2, 1, Blocks::Y, 4},
    {R"(^\s*([ABCD])\s*(\d{2})\s*(\d{7})\s*-\s*(\d{2})\s*$)", 2, 1, 3, Blocks::Y, 4},
    {R"(^\s*(\d{2})\s*([ABCD])\s*(\d{7})\s*-\s*(\d{2})\s*/\s*(\d{2})\s*$)", 1, 2, 3, Blocks::Ordered, 4, 5},
    {R"(^\s*(\d{7})\s*([ABCD])\s*(\d{2})\s*-\s*(\d{2})\s*/\s*(\d{2})\s*$)", 3, 2, 1, Blocks::Ordered, 4, 5},
    {R"(^\s*(\d{2})\s*/\s*(\d{2})\s*-\s*(\d{7})\s*([ABCD])\s*(\d{2})\s*$)", 5, 4, 3, Blocks::Ordered, 1, 2},
    {R"(^\s*(\d{2})\s*/\s*(\d{2})\s*-\s*(\d{2})\s*([ABCD])\s*(\d{7})\s*$)", 3, 4, 5, Blocks::Ordered, 1, 2},
    {R"(^\s*(\d{2})\s*-\s*(\d{2})\s*/\s*(\d{7})\s*([ABCD])\s*(\d{2})\s*$)", 5, 4, 3, Blocks::Ordered, 1, 2},
    {R"(^\s*(\d{2})\s*-\s*(\d{2})\s*/\s*(\d{2})\s*([ABCD])\s*(\d{7})\s*$)", 3, 4, 5, Blocks::Ordered, 1, 2},
};

// Compact shapes, tried on the letters and digits alone. A single block here is always the wilaya
// block: nothing typed says otherwise.
const Shape kCompact[] = {
    {R"(^(\d{2})([ABCD])(\d{7})(\d{2})(\d{2})$)", 1, 2, 3, Blocks::Ordered, 4, 5},
    {R"(^(\d{2})([ABCD])(\d{7})(\d{2})$)", 1, 2, 3, Blocks::X, 4},
    {R"(^(\d{2})([ABCD])(\d{7})$)", 1, 2, 3, Blocks::None},
    {R"(^(\d{7})([ABCD])(\d{2})(\d{2})(\d{2})$)", 3, 2, 1, Blocks::Ordered, 4, 5},
    {R"(^(\d{7})(\d{2})([ABCD])(\d{2})$)", 4, 3, 1, Blocks::X, 2},
    {R"(^(\d{7})([ABCD])(\d{2})(\d{2})$)", 3, 2, 1, Blocks::X, 4},
    {R"(^(\d{7})([ABCD])(\d{2})$)", 3, 2, 1, Blocks::None},
    {R"(^([ABCD])(\d{2})(\d{7})(\d{2})(\d{2})$)", 2, 1, 3, Blocks::Ordered, 4, 5},
    {R"(^([ABCD])(\d{2})(\d{7})(\d{2})$)", 2, 1, 3, Blocks::X, 4},
    {R"(^([ABCD])(\d{2})(\d{7})$)", 2, 1, 3, Blocks::None},
};

bool isDigits(const QString& s, int minLength, int maxLength)
{
    if (s.size() < minLength || s.size() > maxLength)
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool isTwoDigits(const QString& s)
{
    return isDigits(s, 2, 2);
}

void assignOrdered(RcParts& p, const QString& first, const QString& second, PairFirstBlock order)
{
    if (order == PairFirstBlock::Wilaya) {
        p.x = first;
        p.y = second;
    } else {
        p.y = first;
        p.x = second;
    }
}

// The checks every reading ends with; pads the serial and upper-cases the letter.
std::optional<RcParts> acceptParts(RcParts p)
{
    if (!isTwoDigits(p.ww) || !isDigits(p.serial, 1, 7))
        return std::nullopt;
    p.letter = p.letter.toUpper();
    if (p.letter.size() != 1 || !QStringLiteral("ABCD").contains(p.letter[0]))
        return std::nullopt;
    p.serial = p.serial.rightJustified(7, QLatin1Char('0'));
    if (!isTwoDigits(p.x))
        p.x = QStringLiteral("00");
    if (!isTwoDigits(p.y))
        p.y = QStringLiteral("00");
    return p;
}

template <std::size_t N>
const std::vector<QRegularExpression>& compiled(const Shape (&shapes)[N])
{
    static const std::vector<QRegularExpression> regexes = [&] {
        std::vector<QRegularExpression> r;
        for (const Shape& s : shapes)
            r.emplace_back(QString::fromLatin1(s.pattern), QRegularExpression::CaseInsensitiveOption);
        return r;
    }();
    return regexes;
}

template <std::size_t N>
std::optional<RcParts> matchShapes(const Shape (&shapes)[N], const QString& text, PairFirstBlock order)
{
    const std::vector<QRegularExpression>& regexes = compiled(shapes);
    for (std::size_t i = 0; i < N; ++i) {
        const Shape& s = shapes[i];
        const QRegularExpressionMatch m = regexes[i].match(text);
        if (!m.hasMatch())
            continue;
        RcParts p;
        p.ww = m.captured(s.ww);
        p.letter = m.captured(s.letter);
        p.serial = m.captured(s.serial);
        switch (s.blocks) {
        case Blocks::None:
            break;
        case Blocks::Ordered:
            assignOrdered(p, m.captured(s.first), m.captured(s.second), order);
            break;
        case Blocks::X:
            p.x = m.captured(s.first);
            break;
        case Blocks::Y:
            p.y = m.captured(s.first);
            break;
        }
        return acceptParts(p); // the first matching shape decides, also when it is refused
    }
    return std::nullopt;
}

bool isLetterToken(const QString& t)
{
    return t.size() == 1 && QStringLiteral("ABCD").contains(t[0]);
}

// The last resort: the letters A-D and the digit runs of the text, assembled around each letter in
// turn.
std::optional<RcParts> assembleFromTokens(const QString& upper, PairFirstBlock order)
{
    static const QRegularExpression tokenRe(QStringLiteral("[ABCD]|\\d+"));
    QStringList tokens;
    for (auto it = tokenRe.globalMatch(upper); it.hasNext();)
        tokens << it.next().captured(0).toUpper();
    const int n = int(tokens.size());
    for (int a = 0; a < n; ++a) {
        if (!isLetterToken(tokens[a]))
            continue;
        int p = -1;
        if (a - 1 >= 0 && isTwoDigits(tokens[a - 1]))
            p = a - 1;
        else if (a + 1 < n && isTwoDigits(tokens[a + 1]))
            p = a + 1;
        if (p < 0)
            continue;
        auto serialAt = [&](int i) { return i != p && isDigits(tokens[i], 1, 7); };
        int serial = -1;
        auto forward = [&] {
            for (int i = a + 1; i < n && serial < 0; ++i)
                if (serialAt(i))
                    serial = i;
        };
        auto backward = [&] {
            for (int i = a - 1; i >= 0 && serial < 0; --i)
                if (serialAt(i))
                    serial = i;
        };
        if (p < a) {
            forward();
            backward();
        } else {
            backward();
            forward();
        }
        if (serial < 0)
            continue;
        QStringList blocks;
        for (int i = 0; i < n; ++i)
            if (i != a && i != p && i != serial && isTwoDigits(tokens[i]))
                blocks << tokens[i];
        RcParts parts;
        parts.ww = tokens[p];
        parts.letter = tokens[a];
        parts.serial = tokens[serial];
        if (blocks.size() >= 2)
            assignOrdered(parts, blocks[0], blocks[1], order);
        else if (blocks.size() == 1 && n <= 4)
            parts.y = blocks[0];
        if (auto accepted = acceptParts(parts))
            return accepted;
    }
    return std::nullopt;
}

QString asciiUpper(const QString& text)
{
    QString u = text;
    for (QChar& c : u)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return u;
}

} // namespace

std::optional<RcParts> parseRcNumber(const QString& text, PairFirstBlock order)
{
    const QString upper = asciiUpper(text.trimmed());
    QString compact;
    for (QChar c : upper)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            compact += c;
    if (compact.isEmpty())
        return std::nullopt;
    if (auto p = matchShapes(kSeparated, upper, order))
        return p;
    if (auto p = matchShapes(kCompact, compact, order))
        return p;
    return assembleFromTokens(upper, order);
}

QString rcNormalForm(const RcParts& p, PairFirstBlock order)
{
    const QString y = p.y.isEmpty() ? QStringLiteral("00") : p.y;
    if (!p.x.isEmpty() && p.x != QLatin1String("00"))
        return order == PairFirstBlock::Wilaya ? p.base() + "/" + p.x + "-" + y : p.base() + "/" + y + "-" + p.x;
    if (y != QLatin1String("00"))
        return p.base() + "-" + y;
    return p.base();
}

QString rcSearchForm(const RcParts& p, PairFirstBlock order)
{
    const QString x = p.x.isEmpty() ? QStringLiteral("00") : p.x;
    const QString y = p.y.isEmpty() ? QStringLiteral("00") : p.y;
    if (x == QLatin1String("00") && y == QLatin1String("00"))
        return p.base();
    return order == PairFirstBlock::Wilaya ? p.base() + "/" + x + "-" + y : p.base() + "/" + y + "-" + x;
}

std::optional<QString> tryNormalizeRc(const QString& text, PairFirstBlock order)
{
    if (auto p = parseRcNumber(text, order))
        return rcNormalForm(*p, order);
    return std::nullopt;
}

RcTarget rcTargetOfLetter(const QString& letter)
{
    const QString l = letter.trimmed().toUpper();
    if (l == QLatin1String("A") || l == QLatin1String("D"))
        return RcTarget::PersonnePhysique;
    if (l == QLatin1String("B") || l == QLatin1String("C"))
        return RcTarget::PersonneMorale;
    throw RegistryError(QStringLiteral("Lettre RC non prise en charge. Utilise A ou D pour Personnes Physiques, "
                                       "B ou C pour Personnes Morales."));
}

QString rcTargetLabel(int target)
{
    switch (target) {
    case 0:
        return QStringLiteral("Personnes Physiques");
    case 1:
        return QStringLiteral("Personnes Morales");
    default:
        return QStringLiteral("Inconnu");
    }
}

} // namespace vorta::registry
