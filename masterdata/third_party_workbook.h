#pragma once
// The third parties of the open list as a workbook under the company's identity: the identity
// lines merged over the table's width, the column titles on row 9, bold and centred, and the sums
// of the amounts under the last row, on the sheet "Liste des tiers".
#include "core/excel/workbook_export.h"

#include <QString>
#include <QStringList>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}

namespace vorta::masterdata {

inline constexpr auto kThirdPartyListSheet = "Liste des tiers";
// Row of the column titles, counted from 0 (row 9 as the sheet shows it).
inline constexpr int kThirdPartyListTitleRow = 8;

struct CompanyIdentity
{
    QString denomination, activity, address, nis, taxId, articleNumber;
};

// The identity of the company file `companyCode` from the company-file list; empty values when the
// list database is not connected or has no such file.
CompanyIdentity companyIdentity(TDM& dm, const QString& companyCode);

// The company's name, "ACTIVITE : ", "ADRESSE : ", "N.I.S. : ", "N.I.F. : ", "A.I.   : " with their
// values, then "Liste des tiers".
QStringList thirdPartyListHeaderLines(const CompanyIdentity& company);

// Every column of `clients` (its rows as it selects them) under those lines, into `path`, then opened
// with `opener` (none: left unopened). Throws excel::ExcelError when the file cannot be written.
excel::ExportResult exportThirdPartyList(data::Dataset& clients, const CompanyIdentity& company,
                                         const QString& path, excel::DesktopOpener* opener = nullptr);

} // namespace vorta::masterdata
