#pragma once
// The third parties of the open list as the fixed-width text file the accounting program reads: one
// line of 536 characters per third party, CR LF ended, in the Windows ANSI code page (1252).
#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace vorta::data {
class Dataset;
}

namespace vorta::masterdata {

// Raised when the file cannot be made: a character the code page has no place for (named with the
// third party and the column), or the file system's refusal. Nothing is left written.
class ThirdPartyExportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

inline constexpr auto kExportEmpty = "Fichier à exporter vide";
inline constexpr int kExportLineWidth = 536;

// Company code + "_" + fiscal year + "_" + "Client" (mode 1) or "Fourni" + ".txt"; both names
// checked as plain names (PathError otherwise).
QString thirdPartyExportFileName(const QString& companyCode, const QString& fiscalYear, int mode);

// The opening balance as the file writes it: plain decimals with ".", no thousands separator, no
// trailing zeros, "0" for zero or empty.
QString plainBalance(const QVariant& value);

// The line of the current row of `clients` (without its line end): each column cut to its width and
// padded with spaces; a customer's SOLDE_INI_CLIENT, or a supplier's SOLDE_INI_FOURN with its sign
// turned, as the balance; an empty DATE_RC as spaces.
QString thirdPartyExportLine(const data::Dataset& clients, int mode);

// Every row of `clients` from the first, in its order, encoded; the dataset ends on its first row.
// Throws ThirdPartyExportError for a character outside the code page.
QByteArray thirdPartyExportBytes(data::Dataset& clients, int mode);

// Writes the file `fileName` (thirdPartyExportFileName's) in `folder`, replacing an existing one, whole or
// not at all; returns its path. Throws ThirdPartyExportError (nothing written) on failure.
QString writeThirdPartyExport(data::Dataset& clients, int mode, const QString& folder,
                              const QString& fileName);

} // namespace vorta::masterdata
