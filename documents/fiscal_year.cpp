/*
 * Decides by one of two rules whether a day falls in the open year, letting the date through
 * wherever the settings give nothing to compare.
 */
#include "documents/fiscal_year.h"

#include "core/dm/tdm.h"
#include "documents/document_data.h"

namespace vorta::documents {

bool inFiscalYear(TDM& dm, const QDate& date, FiscalYearRule rule)
{
    if (!date.isValid())
        return true;
    if (rule == FiscalYearRule::Year) {
        const QVariant year = currentValue(opened(dm.PARAMETRES()), QStringLiteral("EXERCICE"));
        bool ok = false;
        const int y = year.toString().trimmed().toInt(&ok);
        // With 2024 stored, 2024-12-31 passes and 2025-01-01 does not.
        return year.isNull() || !ok || date.year() == y;
    }
    const QDate from = fiscalYearStart(dm);
    const QDate to = fiscalYearEnd(dm);
    return !(from.isValid() && date < from) && !(to.isValid() && date > to);
}

} // namespace vorta::documents
