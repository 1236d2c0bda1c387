/*
 * Reads commercial-register numbers out of free typing, writes them back in the agreed spellings,
 * and interprets the texts, dates and statuses of register answers. A typed number meets three
 * readers of falling strictness: patterns with separators, patterns on the bare letters and
 * digits, then loose tokens. Whatever they find passes one common check before it is returned as
 * an RcParts. The normal and search forms are written from those parts, while the third-party and
 * batch forms work straight on the text. Status tests share one folding step, so their word lists
 * hold unaccented capitals without spaces.
 */
#include "registry/rc_number.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QStringList>
#include <vector>

namespace vorta::registry {

namespace {

// How the captured blocks of a shape go to X and Y.
enum class Blocks { None, Ordered, X, Y };

// One typed layout: a whole-text pattern plus the capture groups that hold each part, so that
// layouts in different orders share one reader. For "1842660 A 08-01" the groups 3, 2 and 1 give
// ww 08, letter A and serial 1842660, and group 4 gives Y 01.
struct Shape
{
    const char* pattern;
    // Groups count from 1, because captured(0) is the whole match. Adding or moving parentheses in
    // a pattern means renumbering here.
    int ww, letter, serial;
    Blocks blocks;
    // With Blocks::None neither is read, and with X or Y only the first is, so the zeros never
    // reach captured().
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

// Compares with the ASCII digits because QChar::isDigit also takes the digits of other scripts.
// Both bounds are inclusive: 1 to 7 takes a short serial such as 42 and refuses an empty text.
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

// Blocks typed as 36 then 01 give x 36 and y 01 under Wilaya, but x 01 and y 36 under Secondaire.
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
    // A bad wilaya, serial or letter refuses the whole number, whereas an unusable block further
    // down merely falls back to "00".
    if (!isTwoDigits(p.ww) || !isDigits(p.serial, 1, 7))
        return std::nullopt;
    p.letter = p.letter.toUpper();
    // The length is tested first, so letter[0] is never read from an empty text.
    if (p.letter.size() != 1 || !QStringLiteral("ABCD").contains(p.letter[0]))
        return std::nullopt;
    // Serial 42 becomes 0000042. The check above already limited it to 7 digits, so the result is
    // exactly 7 and base() comes to 10 characters.
    p.serial = p.serial.rightJustified(7, QLatin1Char('0'));
    if (!isTwoDigits(p.x))
        p.x = QStringLiteral("00");
    if (!isTwoDigits(p.y))
        p.y = QStringLiteral("00");
    return p;
}

// The static list belongs to the template instance, hence to the length N and not to the array
// passed. The tables have 14 and 10 entries and so get one list each; two tables of equal length
// would share the patterns of whichever was compiled first. Keep their lengths different.
template <std::size_t N> const std::vector<QRegularExpression>& compiled(const Shape (&shapes)[N])
{
    static const std::vector<QRegularExpression> regexes = [&] {
        std::vector<QRegularExpression> r;
        // Patterns are stored in table order, because matchShapes pairs regexes[i] with shapes[i].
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
        // Both blocks start as "00", so a shape only has to set the ones it captured.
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
    // Other letters and all separators are skipped, which lets "N° 08 A 1842660" through although
    // no shape fits it. A separator still matters, since it splits one digit run from the next.
    static const QRegularExpression tokenRe(QStringLiteral("[ABCD]|\\d+"));
    QStringList tokens;
    for (auto it = tokenRe.globalMatch(upper); it.hasNext();)
        tokens << it.next().captured(0).toUpper();
    const int n = int(tokens.size());
    for (int a = 0; a < n; ++a) {
        if (!isLetterToken(tokens[a]))
            continue;
        // Index of the wilaya token, which must touch the letter. The token before the letter wins
        // over the one after it.
        int p = -1;
        if (a - 1 >= 0 && isTwoDigits(tokens[a - 1]))
            p = a - 1;
        else if (a + 1 < n && isTwoDigits(tokens[a + 1]))
            p = a + 1;
        // A letter without a two-digit neighbour is passed over and the next letter gets its turn.
        if (p < 0)
            continue;
        // The wilaya token is excluded because two digits would also pass as a short serial. In
        // "08 A 42" the tokens are 08, A and 42, giving ww 08 and serial 0000042.
        auto serialAt = [&](int i) { return i != p && isDigits(tokens[i], 1, 7); };
        int serial = -1;
        // Each scan runs outward from the letter and takes the nearest candidate. The test on
        // serial stops it there, and also makes the second scan do nothing once the first has
        // succeeded.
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
        // The serial is sought first on the side of the letter away from the wilaya: forward for
        // "08 A 1842660", backward for "1842660 A 08". The other side is the fallback, as in "A 08
        // 1842660", where nothing precedes the letter.
        if (p < a) {
            forward();
            backward();
        } else {
            backward();
            forward();
        }
        if (serial < 0)
            continue;
        // The remaining two-digit tokens in typed order, which is what assignOrdered relies on.
        // Beyond the second they are ignored.
        QStringList blocks;
        for (int i = 0; i < n; ++i)
            if (i != a && i != p && i != serial && isTwoDigits(tokens[i]))
                blocks << tokens[i];
        RcParts parts;
        parts.ww = tokens[p];
        parts.letter = tokens[a];
        parts.serial = tokens[serial];
        // A lone block is taken as Y only when the text holds nothing but letter, wilaya, serial
        // and block, so "08 A 42-01" gives Y 01. With more than four tokens a single leftover is
        // dropped and Y stays "00".
        if (blocks.size() >= 2)
            assignOrdered(parts, blocks[0], blocks[1], order);
        else if (blocks.size() == 1 && n <= 4)
            parts.y = blocks[0];
        if (auto accepted = acceptParts(parts))
            return accepted;
    }
    return std::nullopt;
}

// Changes a to z alone and leaves other characters as they are. QString::toUpper could make new
// ASCII letters out of foreign ones, for example SS from ß.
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
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            compact += c;
    // Punctuation or blanks alone end here, before any pattern is tried.
    if (compact.isEmpty())
        return std::nullopt;
    // Must come before the compact shapes, which no longer see the separators. "08A1842660-01"
    // matches here with 01 as Y; packed to 08A184266001 it would give 01 as X.
    if (auto p = matchShapes(kSeparated, upper, order))
        return p;
    // Numbers without blocks are read here even when spaced, since the separated shapes all
    // require at least one block. "08 A 1842660" packs to 08A1842660.
    if (auto p = matchShapes(kCompact, compact, order))
        return p;
    // Works on the text with its separators: "08 A 42-01" has the runs 42 and 01, which packing
    // would join into 4201.
    return assembleFromTokens(upper, order);
}

// The order must be the one the number was read with, or X and Y change places when the result is
// parsed again. X 36 and Y 01 give 08A1842660/36-01 under Wilaya and 08A1842660/01-36 under
// Secondaire.
QString rcNormalForm(const RcParts& p, PairFirstBlock order)
{
    // Parts filled by a caller may hold an empty block, which counts as "00".
    const QString y = p.y.isEmpty() ? QStringLiteral("00") : p.y;
    // Once X is set both blocks are written, even for Y "00": 08A1842660/36-00. A lone block after
    // a dash is read as Y, so X cannot use the short form.
    if (!p.x.isEmpty() && p.x != QLatin1String("00"))
        return order == PairFirstBlock::Wilaya ? p.base() + "/" + p.x + "-" + y
                                               : p.base() + "/" + y + "-" + p.x;
    if (y != QLatin1String("00"))
        return p.base() + "-" + y;
    return p.base();
}

// Differs from rcNormalForm only when X is "00" and Y is not: Y 01 then gives /00-01 under Wilaya
// and /01-00 under Secondaire.
QString rcSearchForm(const RcParts& p, PairFirstBlock order)
{
    const QString x = p.x.isEmpty() ? QStringLiteral("00") : p.x;
    const QString y = p.y.isEmpty() ? QStringLiteral("00") : p.y;
    if (x == QLatin1String("00") && y == QLatin1String("00"))
        return p.base();
    return order == PairFirstBlock::Wilaya ? p.base() + "/" + x + "-" + y : p.base() + "/" + y + "-" + x;
}

// Reads and writes with the same order, so two typed blocks keep their places: 08A18426603601
// becomes 08A1842660/36-01 under either setting.
std::optional<QString> tryNormalizeRc(const QString& text, PairFirstBlock order)
{
    if (auto p = parseRcNumber(text, order))
        return rcNormalForm(*p, order);
    return std::nullopt;
}

RcTarget rcTargetOfLetter(const QString& letter)
{
    // Blanks and case are forgiven, so " b " counts as B. An empty letter fits neither group and
    // reaches the throw.
    const QString l = letter.trimmed().toUpper();
    if (l == QLatin1String("A") || l == QLatin1String("D"))
        return RcTarget::PersonnePhysique;
    if (l == QLatin1String("B") || l == QLatin1String("C"))
        return RcTarget::PersonneMorale;
    throw RegistryError(
        QStringLiteral("Lettre RC non prise en charge. Utilise A ou D pour Personnes Physiques, "
                       "B ou C pour Personnes Morales."));
}

QString rcTargetLabel(int target)
{
    // The cases must follow the values of RcTarget. The parameter is a plain int so that a number
    // outside the enum still gets a label.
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

namespace vorta::registry {

namespace {

// Lower-case letters fail this test, so callers upper-case the text first; otherwise those letters
// would be dropped.
bool isAsciiAlnum(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The letters and digits of a number, ASCII letters upper-cased.
QString packedRc(const QString& rc)
{
    QString out;
    for (QChar c : asciiUpper(rc))
        if (isAsciiAlnum(c))
            out += c;
    return out;
}

// The third-party readings take the register letter from the third character; C is left alone there.
bool thirdPartyLetter(const QString& packed)
{
    // The length test guards packed[2]. With the serial typed first, as in 1842660A08, the third
    // character is a digit and the answer is false.
    return packed.size() >= 3 && QStringLiteral("ABD").contains(packed[2]);
}

// Position is meaning: code n is entry n - 1, so ALGER at index 15 is code 16. Inserting or
// sorting names would shift the codes. A list shorter than kWilayaCount compiles but leaves null
// pointers at its end.
const char* const kWilayaNames[kWilayaCount] = {"ADRAR",
                                                "CHLEF",
                                                "LAGHOUAT",
                                                "OUM EL BOUAGHI",
                                                "BATNA",
                                                "BEJAIA",
                                                "BISKRA",
                                                "BECHAR",
                                                "BLIDA",
                                                "BOUIRA",
                                                "TAMANRASSET",
                                                "TEBESSA",
                                                "TLEMCEN",
                                                "TIARET",
                                                "TIZI OUZOU",
                                                "ALGER",
                                                "DJELFA",
                                                "JIJEL",
                                                "SETIF",
                                                "SAIDA",
                                                "SKIKDA",
                                                "SIDI BEL ABBES",
                                                "ANNABA",
                                                "GUELMA",
                                                "CONSTANTINE",
                                                "MEDEA",
                                                "MOSTAGANEM",
                                                "MSILA",
                                                "MASCARA",
                                                "OUARGLA",
                                                "ORAN",
                                                "EL BAYADH",
                                                "ILLIZI",
                                                "BORDJ BOU ARRERIDJ",
                                                "BOUMERDES",
                                                "EL TARF",
                                                "TINDOUF",
                                                "TISSEMSILT",
                                                "EL OUED",
                                                "KHENCHELA",
                                                "SOUK AHRAS",
                                                "TIPAZA",
                                                "MILA",
                                                "AIN DEFLA",
                                                "NAAMA",
                                                "AIN TEMOUCHENT",
                                                "GHARDAIA",
                                                "RELIZANE",
                                                "TIMIMOUN",
                                                "BORDJ BADJI MOKHTAR",
                                                "OULED DJELLAL",
                                                "BENI ABBES",
                                                "IN SALAH",
                                                "IN GUEZZAM",
                                                "TOUGGOURT",
                                                "DJANET",
                                                "EL M GHAIER",
                                                "EL MENIAA",
                                                "AFLOU",
                                                "BARIKA",
                                                "KSAR CHELLALA",
                                                "MESSAAD",
                                                "AIN OUSSARA",
                                                "BOU SAADA",
                                                "EL ABIODH SIDI CHEIKH",
                                                "EL KANTARA",
                                                "BIR EL ATER",
                                                "KSAR EL BOUKHARI",
                                                "EL ARICHA"};

bool containsAny(const QString& folded, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (folded.contains(QLatin1String(w)))
            return true;
    return false;
}

// The words are matched anywhere in the folded text, so CESS covers both "Cessé" and "Cessation".
bool refusingStatus(const QString& folded)
{
    return containsAny(folded, {"NONCONFORM", "PASCONFORM", "NONACTIF", "INACTIF", "CESS", "SUSPEND"});
}

// Meaningful only after refusingStatus has said no, since NONCONFORM contains CONFORM and INACTIF
// contains ACTIF.
bool positiveStatus(const QString& folded)
{
    return containsAny(folded, {"CONFORM", "ACTIF", "ACTIV"});
}

} // namespace

QString rcThirdPartyForm(const QString& rc)
{
    const QString c = packedRc(rc);
    if (c.isEmpty())
        return rc.trimmed();
    if (!thirdPartyLetter(c))
        return c;
    // Looked up in the original text, because packing removes the slash.
    const bool slash = rc.contains(QLatin1Char('/'));
    const QString base = c.left(10);
    if (c.size() == 10)
        return c;
    // One block: "08A1842660/36" gives 08A1842660/36-00, "08A1842660-01" gives 08A1842660-01, and
    // "08A1842660-00" gives the base alone.
    if (c.size() == 12) {
        if (slash)
            return base + QLatin1Char('/') + c.mid(10, 2) + QStringLiteral("-00");
        return c.mid(10, 2) == QLatin1String("00") ? base : base + QLatin1Char('-') + c.mid(10, 2);
    }
    // Characters after the fourteenth are dropped. Lengths of 11, 13 or below 10 match no case and
    // come back packed.
    if (c.size() >= 14)
        return slash ? base + QLatin1Char('/') + c.mid(10, 2) + QLatin1Char('-') + c.mid(12, 2)
                     : base + QLatin1Char('/') + c.mid(12, 2) + QLatin1Char('-') + c.mid(10, 2);
    return c;
}

QString rcBatchResultForm(const QString& input)
{
    QString t = input.trimmed().toUpper();
    static const QRegularExpression space(QStringLiteral("\\s"));
    // White space goes from the inside too, so "08a1842660 36 00" becomes 08A18426603600 and then
    // 08A1842660/36-00. Text that already has a slash or dash fails the pattern and is returned as
    // it is.
    t.remove(space);
    static const QRegularExpression packed(QStringLiteral("^(\\d{2})([ABCD])(\\d{7})(\\d{2})(\\d{2})$"));
    const QRegularExpressionMatch m = packed.match(t);
    if (m.hasMatch())
        return m.captured(1) + m.captured(2) + m.captured(3) + QLatin1Char('/') + m.captured(4) +
               QLatin1Char('-') + m.captured(5);
    return t;
}

QString wilayaNameFromCode(const QString& code)
{
    bool ok = false;
    // toInt reads base 10, so the leading zero of "08" does no harm. Blank or non-numeric text
    // clears ok and gives an empty name.
    const int n = code.trimmed().toInt(&ok);
    return ok && n >= 1 && n <= kWilayaCount ? QString::fromLatin1(kWilayaNames[n - 1]) : QString();
}

QString wilayaCodeFromRc(const QString& rc)
{
    const QString t = rc.trimmed();
    const qsizetype slash = t.indexOf(QLatin1Char('/'));
    // With fewer than two characters after the slash the packed reading below is tried instead.
    // The two characters are returned without a check that they are digits.
    if (slash >= 0 && t.size() - slash - 1 >= 2)
        return t.mid(slash + 1, 2);
    const QString c = packedRc(t);
    // In 08A18426600036 characters 13-14 are 36, a known wilaya, so 36 is returned. In
    // 08A18426603600 they are 00, which names none, so characters 11-12 give 36.
    if (c.size() >= 14 && thirdPartyLetter(c))
        return wilayaNameFromCode(c.mid(12, 2)).isEmpty() ? c.mid(10, 2) : c.mid(12, 2);
    return {};
}

QString foldCnrcText(const QString& text)
{
    // Capitals only, because the text is upper-cased before the lookup. The literals are decoded
    // with fromUtf8, so the source must stay UTF-8. An accented letter missing from the table is
    // dropped from the result, not folded.
    static const std::pair<const char*, char> accents[] = {{"ÀÁÂÄ", 'A'}, {"Ç", 'C'},  {"ÈÉÊË", 'E'},
                                                           {"ÎÏ", 'I'},   {"ÔÖ", 'O'}, {"ÙÛÜ", 'U'}};
    static const std::vector<std::pair<QString, QChar>> folds = [] {
        std::vector<std::pair<QString, QChar>> f;
        for (const auto& [letters, plain] : accents)
            f.emplace_back(QString::fromUtf8(letters), QLatin1Char(plain));
        return f;
    }();
    QString out;
    for (QChar c : text.trimmed().toUpper()) {
        for (const auto& [letters, plain] : folds)
            if (letters.contains(c)) {
                c = plain;
                break;
            }
        // Spaces and punctuation disappear, which joins words: "Non radié" becomes NONRADIE. The
        // status tests count on this.
        if (isAsciiAlnum(c))
            out += c;
    }
    return out;
}

QString normalizeHeader(const QString& text)
{
    QString out;
    for (QChar c : asciiUpper(text.trimmed()))
        if (isAsciiAlnum(c))
            out += c;
    return out;
}

QString firstNonEmpty(const QStringList& texts)
{
    for (const QString& t : texts)
        if (!t.trimmed().isEmpty())
            return t.trimmed();
    return {};
}

std::optional<QDate> parseCnrcDate(const QString& text)
{
    QString t = text.trimmed();
    // Cuts a time of day off, as in "05/03/2021 00:00:00".
    const qsizetype space = t.indexOf(QLatin1Char(' '));
    if (space >= 0)
        t = t.left(space);
    t.replace(QLatin1Char('-'), QLatin1Char('/')).replace(QLatin1Char('.'), QLatin1Char('/'));
    const QDate direct = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    if (direct.isValid())
        return direct;
    // Reached for year-first dates among others: "2021-03-05" is now 2021/03/05, fails the pattern
    // above and splits into 2021, 03 and 05.
    const QStringList parts = t.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    // Zero stands for unreadable: QDate accepts no year, month or day 0, so a bad part makes the
    // whole date invalid.
    auto number = [](const QString& s) {
        bool ok = false;
        const int v = s.toInt(&ok);
        return ok ? v : 0;
    };
    const bool yearFirst = parts[0].size() == 4;
    const QDate d(number(yearFirst ? parts[0] : parts[2]), number(parts[1]),
                  number(yearFirst ? parts[2] : parts[0]));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

QJsonObject jsonChildObject(const QJsonObject& parent, const QString& key)
{
    const QJsonValue v = parent.value(key);
    return v.isObject() ? v.toObject() : QJsonObject();
}

QJsonArray jsonChildArray(const QJsonObject& parent, const QString& key)
{
    const QJsonValue v = parent.value(key);
    return v.isArray() ? v.toArray() : QJsonArray();
}

QString jsonMemberText(const QJsonObject& object, const QString& key)
{
    // A missing key yields an undefined value, which passes none of the tests below and ends as
    // empty text; so do null, objects and arrays.
    const QJsonValue v = object.value(key);
    if (v.isString())
        return v.toString().trimmed();
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Seventeen significant digits keep every double distinct and write 1842660 in full, where the
    // default of six would give 1.84266e+06.
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    return {};
}

QString cnrcMemberText(const QJsonObject& object, const QString& key)
{
    const QString t = jsonMemberText(object, key);
    // The text arrives trimmed, so " - " counts as a placeholder too.
    if (t.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0 || t == QLatin1String("-"))
        return {};
    return t;
}

bool registerStatusRadiated(const QString& status)
{
    const QString f = foldCnrcText(status);
    // NONRAD contains RAD, hence the second test: "Radié" is a strike-off, "Non radié" is not.
    return f.contains(QLatin1String("RAD")) && !f.contains(QLatin1String("NONRAD"));
}

bool registerStatusAccepted(const QString& status)
{
    const QString f = foldCnrcText(status);
    // "Inactif" is refused although it contains ACTIF, and "Actif, radié" because of RAD. "Non
    // radié" passes the refusals but fails for want of a positive word.
    return !f.isEmpty() && !refusingStatus(f) && !registerStatusRadiated(status) && positiveStatus(f);
}

bool registerStatusAlarming(const QString& status)
{
    // Tests the raw text: a status of "-" is not blank, folds to nothing, holds no positive word
    // and therefore alarms.
    if (status.trimmed().isEmpty())
        return false;
    const QString f = foldCnrcText(status);
    if (refusingStatus(f))
        return true;
    // Comes after the refusing words, so "Non radié, suspendu" still alarms, and before the last
    // line, where RAD inside NONRAD would raise the alarm.
    if (f.contains(QLatin1String("NONRAD")))
        return false;
    return f.contains(QLatin1String("RAD")) || !positiveStatus(f);
}

} // namespace vorta::registry
