#pragma once
// The turnover and VAT per rate of the sales documents of a period, for all depots
// (FACT_TAUX_TVA) or for one (FACT_TAUX_TVA_DEPOT): one row per document with its turnover and VAT
// at each rate, read by the recap screens of the sales list and printed through the layouts of the
// same names ("PERIODE", and "MAGAZIN" for one depot).
#include "core/report/document.h"
#include "core/report/report_project.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}

namespace vorta::sales {

inline constexpr auto kVatRecapLayout = "FACT_TAUX_TVA";
inline constexpr auto kDepotVatRecapLayout = "FACT_TAUX_TVA_DEPOT";

// The recap datasets of the data module (defined on first use), reopened on the period, and for a
// depot given (not null) on that depot only.
data::Dataset& vatRecap(TDM& dm, const QDate& from, const QDate& to, const QVariant& depot = {});

// "PERIODE" as the prints show it: "DU : " + from + " AU : " + to, the dates as the list shows them.
QString recapPeriod(const QString& fromText, const QString& toText);
// "DEPOT : " + the depot's name.
QString recapDepotLabel(const QString& depotName);

// The recap laid out by its layout over `recap`'s rows; `depotLabel` empty for all depots. Throws
// report::ReportError when the project lacks the layout.
report::Document vatRecapDocument(const report::ReportProject& project, data::Dataset& recap,
                                  const QString& period, const QString& depotLabel = {});

} // namespace vorta::sales
