#pragma once
// Whether a document's date belongs to the open fiscal year. The families do not all read the year the
// same way: sales, purchases and settlements bound it by the settings' first and last days, proformas,
// transfers and other movements by the settings' year; the rule is the caller's, the check is one.
#include <QDate>

namespace vorta {
class TDM;
}

namespace vorta::documents {

enum class FiscalYearRule {
    Period, // from PARAMETRES.EXER_DU to PARAMETRES.EXER_AU, both included
    Year,   // the calendar year PARAMETRES.EXERCICE
};

inline constexpr auto kOutsideFiscalYear = "Date hors exercice";

// True when `date` lies in the fiscal year by `rule`. An invalid date passes (its own check says it is
// required), and a bound the settings leave empty does not bound.
bool inFiscalYear(TDM& dm, const QDate& date, FiscalYearRule rule);

} // namespace vorta::documents
