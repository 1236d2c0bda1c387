#pragma once
// Invoiced turnover per VAT code over a range of months (TVA_PERIODE) and the same over credit notes
// (TVA_AVOIR_PERIODE), in whole dinars as the tax return takes them.
#include "core/db/database.h"
#include "core/money/money.h"

namespace vorta::procedures {

struct VatCodeTurnover
{
    QString code;
    QString label;
    qint64 turnover = 0; // CA = taxable + exempt
    qint64 taxable = 0;  // IMP: rounded half away from zero, then cut down to a multiple of ten
    qint64 exempt = 0;   // EXO: rounded half away from zero
    qint64 vat = 0;      // TVA: rounded half away from zero
    Money rate;          // TAUX of the VAT code
};

// Sales invoice lines (kind 1, not cessions) of months `fromMonth`..`toMonth` of `year`, by VAT code
// order; lines whose article has no VAT code are left out.
std::vector<VatCodeTurnover> vatTurnover(db::Transaction& tr, int fromMonth, int toMonth, int year);
// The same over credit-note lines (kind 5).
std::vector<VatCodeTurnover> vatCreditNotes(db::Transaction& tr, int fromMonth, int toMonth, int year);

} // namespace vorta::procedures
