#pragma once
// The accounting program reads the journal files in the Windows-1252 code page, one byte per
// character. Text that the code page cannot hold must be refused rather than written as "?": a
// wrong name in an accounting entry is not seen until the accounts are checked.
#include <QByteArray>
#include <QString>
#include <optional>

namespace vorta::accounting {

// The byte of `c` in Windows-1252; empty for a character the code page lacks (Arabic letters, the
// C1 controls, the five unassigned positions).
std::optional<char> windows1252Byte(char32_t c);

struct Windows1252Text
{
    QByteArray bytes;
    // The first character that could not be written (its text, a surrogate pair kept whole); empty
    // when every character was written.
    QString refused;
};

// `text` in Windows-1252. Stops at the first character the code page lacks, `refused` holding it.
Windows1252Text toWindows1252(const QString& text);

// Appends `text` in Windows-1252 to `out`; -1 when every character was written, else the index in
// `text` of the first one the code page lacks (`out` then holds the characters before it).
qsizetype appendWindows1252(QByteArray& out, QStringView text);

} // namespace vorta::accounting
