#include "core/report/arabic_forms.h"

namespace vorta::report::detail {

namespace {

enum class Joining { None, Right, Dual, Causing, Transparent };

struct Letter
{
    char16_t isolated; // first of its forms in the order isolated, final, initial, medial
    Joining joining;
};

// U+0621..U+064A; letters without a form of their own (U+063B..U+0640) keep their code.
constexpr Letter kLetters[] = {
    {0xFE80, Joining::None},  {0xFE81, Joining::Right}, {0xFE83, Joining::Right}, {0xFE85, Joining::Right},
    {0xFE87, Joining::Right}, {0xFE89, Joining::Dual},  {0xFE8D, Joining::Right}, {0xFE8F, Joining::Dual},
    {0xFE93, Joining::Right}, {0xFE95, Joining::Dual},  {0xFE99, Joining::Dual},  {0xFE9D, Joining::Dual},
    {0xFEA1, Joining::Dual},  {0xFEA5, Joining::Dual},  {0xFEA9, Joining::Right}, {0xFEAB, Joining::Right},
    {0xFEAD, Joining::Right}, {0xFEAF, Joining::Right}, {0xFEB1, Joining::Dual},  {0xFEB5, Joining::Dual},
    {0xFEB9, Joining::Dual},  {0xFEBD, Joining::Dual},  {0xFEC1, Joining::Dual},  {0xFEC5, Joining::Dual},
    {0xFEC9, Joining::Dual},  {0xFECD, Joining::Dual},  {0, Joining::None},       {0, Joining::None},
    {0, Joining::None},       {0, Joining::None},       {0, Joining::None},       {0, Joining::Causing},
    {0xFED1, Joining::Dual},  {0xFED5, Joining::Dual},  {0xFED9, Joining::Dual},  {0xFEDD, Joining::Dual},
    {0xFEE1, Joining::Dual},  {0xFEE5, Joining::Dual},  {0xFEE9, Joining::Dual},  {0xFEED, Joining::Right},
    {0xFEEF, Joining::Right}, {0xFEF1, Joining::Dual},
};

const Letter* letter(char16_t c)
{
    if (c < 0x0621 || c > 0x064A)
        return nullptr;
    return &kLetters[c - 0x0621];
}

Joining joiningOf(char16_t c)
{
    if (const Letter* l = letter(c))
        return l->joining;
    if ((c >= 0x064B && c <= 0x065F) || c == 0x0670)
        return Joining::Transparent;
    if (c == 0x200D)
        return Joining::Causing;
    return Joining::None;
}

bool joinsOnItsLeft(Joining j) // in reading order: joins the next letter
{
    return j == Joining::Dual || j == Joining::Causing;
}

bool joinsOnItsRight(Joining j) // joins the previous letter
{
    return j == Joining::Dual || j == Joining::Right || j == Joining::Causing;
}

// The lam-alef ligature (isolated form) of lam followed by `alef`, or 0.
char16_t lamAlef(char16_t alef)
{
    switch (alef) {
    case 0x0622:
        return 0xFEF5;
    case 0x0623:
        return 0xFEF7;
    case 0x0625:
        return 0xFEF9;
    case 0x0627:
        return 0xFEFB;
    default:
        return 0;
    }
}

} // namespace

QString arabicPresentationForms(const QString& text)
{
    const qsizetype n = text.size();
    bool any = false;
    for (const QChar c : text)
        any = any || letter(c.unicode()) != nullptr;
    if (!any)
        return text;

    // The neighbour of position i in reading order, marks skipped; -1 past either end.
    const auto neighbour = [&](qsizetype i, int step) -> qsizetype {
        for (qsizetype j = i + step; j >= 0 && j < n; j += step)
            if (joiningOf(text[j].unicode()) != Joining::Transparent)
                return j;
        return -1;
    };
    QString out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        const Letter* l = letter(c);
        if (!l || l->isolated == 0) {
            out += text[i];
            continue;
        }
        const qsizetype prev = neighbour(i, -1);
        const qsizetype next = neighbour(i, +1);
        // A lam-alef ligature ends a joined run: the letter after it starts afresh.
        // An alef taken into a lam-alef ligature joins nothing after it, as every alef.
        const bool joinsPrev =
            prev >= 0 && joinsOnItsLeft(joiningOf(text[prev].unicode())) && joinsOnItsRight(l->joining);
        if (c == 0x0644 && next >= 0) {
            if (const char16_t ligature = lamAlef(text[next].unicode())) {
                out += QChar(char16_t(ligature + (joinsPrev ? 1 : 0)));
                // The marks between the two letters follow the ligature; the alef is in it.
                for (qsizetype j = i + 1; j < next; ++j)
                    out += text[j];
                i = next;
                continue;
            }
        }
        const bool joinsNext =
            next >= 0 && joinsOnItsLeft(l->joining) && joinsOnItsRight(joiningOf(text[next].unicode()));
        int form = 0; // isolated
        if (joinsPrev && joinsNext)
            form = 3;
        else if (joinsPrev)
            form = 1;
        else if (joinsNext)
            form = 2;
        out += QChar(char16_t(l->isolated + form));
    }
    return out;
}

} // namespace vorta::report::detail
