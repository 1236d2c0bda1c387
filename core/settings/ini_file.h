#pragma once
// Ini files as Windows reads and writes them: section and key names compare without regard to case,
// values are text, and a write touches only its own line so the rest of the file (comments, order,
// spelling, line endings) survives. QSettings is not used: on Linux it compares case-sensitively and
// rewrites the whole file in its own layout.
#include <QString>
#include <QStringList>
#include <vector>

namespace vorta {

class IniFile
{
public:
    // Loads `path`; a missing or unreadable file is an empty ini that save() creates.
    explicit IniFile(const QString& path);

    const QString& path() const { return m_path; }
    bool fileExisted() const { return m_existed; }

    // The value of `key` in `section`, blanks around it and one pair of surrounding quotes removed;
    // `defaultValue` only when the key is absent (a key written "Key=" reads as an empty text).
    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Decimal ("-12"), Delphi hex ("$FFFFFF") or C hex ("0xFF"); `defaultValue` when absent, empty or
    // not a number. Hex of up to eight digits wraps to a signed 32-bit value as Delphi does.
    int readInteger(const QString& section, const QString& key, int defaultValue = 0) const;
    // An integer other than 0 is true; anything that is not an integer gives `defaultValue`.
    bool readBool(const QString& section, const QString& key, bool defaultValue = false) const;
    bool hasKey(const QString& section, const QString& key) const;

    // Replaces the value in place (the key keeps its first spelling) or appends the key at the end of
    // its section, the section at the end of the file. Line breaks in `value` become spaces so that a
    // value can never start a key of its own.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    // Removes the key's line; nothing happens when the key is absent.
    void deleteKey(const QString& section, const QString& key);

    // Section names in file order, each once, as first spelt.
    QStringList sections() const;
    // Key names of `section` in file order, each once, as first spelt; empty for an absent section.
    QStringList keys(const QString& section) const;

    // Writes the file back in UTF-8 with the line endings it had (LF for a new file). False on failure,
    // with the reason in errorString(); the previous file is then left untouched.
    bool save();
    QString errorString() const { return m_error; }

private:
    struct Line
    {
        enum Kind { Other, Section, Key } kind = Other;
        QString text;  // the line as read or as last written
        QString name;  // section or key name, trimmed
        QString value; // raw value text after "=" (keys only)
    };

    void parse(const QString& content);
    // Index of the first line of the first section named `section`, or -1.
    int findSection(const QString& section) const;
    // Index one past the last line of the section starting at `sectionLine`.
    int sectionEnd(int sectionLine) const;
    int findKey(const QString& section, const QString& key) const;

    QString m_path;
    QString m_error;
    std::vector<Line> m_lines;
    bool m_existed = false;
    bool m_crlf = false;
    bool m_bom = false;
    bool m_finalNewline = true;
};

} // namespace vorta
