/*
 * Converts UTF-16 text to Windows-1252, stopping at the first character without a byte. Both text
 * functions rely on windows1252Byte for the 0x80 to 0x9F range; one returns the refused character,
 * the other its index.
 */
#include "accounting/windows1252.h"

#include <array>

namespace vorta::accounting {

namespace {

// Bytes 0x80 to 0x9F of Windows-1252; 0 where the code page assigns nothing.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

std::optional<char> windows1252Byte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // The position in the table gives the byte: U+20AC at index 0 becomes 0x80, U+0153 at index 28
    // becomes 0x9C. A C1 control such as U+0085 matches no entry and is refused.
    for (std::size_t i = 0; i < kWindows1252High.size(); ++i)
        if (kWindows1252High[i] != 0 && char32_t(kWindows1252High[i]) == c)
            return char(0x80 + i);
    return std::nullopt;
}

Windows1252Text toWindows1252(const QString& text)
{
    Windows1252Text out;
    out.bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        qsizetype length = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            length = 2;
        }
        const std::optional<char> byte = windows1252Byte(c);
        if (!byte) {
            out.refused = text.mid(i, length);
            return out;
        }
        out.bytes.append(*byte);
    }
    return out;
}

qsizetype appendWindows1252(QByteArray& out, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Same direct range as in windows1252Byte; the two tests must stay alike.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.append(char(c));
            continue;
        }
        const std::optional<char> byte = windows1252Byte(c);
        // Works on single UTF-16 units, so for a surrogate pair the index returned is that of its
        // first half.
        if (!byte)
            return i;
        out.append(*byte);
    }
    return -1;
}

} // namespace vorta::accounting
