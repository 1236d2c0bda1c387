#pragma once
// Completion of short register numbers in the workbook checks: a number typed without its wilaya
// block gets the code of the wilaya named in the row's wilaya or address text. The names and their
// aliases are built in and extended by "wilayas_alias.csv" beside the program.
#include "registry/rc_number.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace vorta::registry {

inline constexpr auto kWilayaAliasFileName = "wilayas_alias.csv";

class WilayaAliases
{
public:
    // The built-in rows only.
    WilayaAliases();

    // Adds or replaces the entry of the alias's folded key; a one-character code gets a leading
    // zero; refused when the key is empty or the code's value lies outside 1..69.
    void add(const QString& code, const QString& alias);
    // Starts again from the built-in rows, writes the file with them when it is missing, then adds
    // the file's rows. Returns the log line "Alias wilaya charges: ..."; throws RegistryError when
    // the file cannot be written or read (the built-in rows stay).
    QString load(const QString& filePath);
    // The two-digit code a wilaya name, an address or a typed code points to; empty when none.
    QString resolve(const QString& text) const;
    int size() const { return int(m_entries.size()); }

private:
    struct Entry
    {
        QString key;
        QString code;
    };
    void addBuiltIn();
    std::vector<Entry> m_entries; // in the order first added
};

// The batch's reading of one register number: the normal form, completed with the wilaya of
// `wilayaText` when it lacks a wilaya block. `message` says how it was read or why not.
struct RcCompletion
{
    bool ok = false;
    QString rc;
    QString message;
};
RcCompletion normalizeRcNumber(const QString& rc, const QString& wilayaText, const WilayaAliases& aliases,
                               PairFirstBlock order);

} // namespace vorta::registry
