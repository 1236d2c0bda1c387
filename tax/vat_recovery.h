#pragma once
// The VAT-recovery statement of a period over the view RECUP_TVA, in two passes: the VAT deducted on
// invoices of the period's own months, then the VAT deducted late (omitted) on invoices of the months
// before it, as far back as the law lets a deduction be made up: 23 months before the last month.
#include "core/db/database.h"
#include "tax/g50_builder.h"
#include "tax/g50_period.h"

#include <QDate>
#include <utility>
#include <vector>

namespace vorta::tax {

// First and last month of the statement and its year.
struct RecoveryMonths
{
    int m1 = 1, m2 = 1, year = 0;
};

// "A" is the whole year, "M" the chosen month, any other type the chosen quarter.
RecoveryMonths recoveryMonths(const G50Period& p);

enum class RecoveryPass { None, Month, Omitted };

// The pass that lists an invoice of `invoice` declared in the period: Month when it is dated in the
// period's months of its year; Omitted when D, the calendar months from it to month m2 (days
// ignored), satisfies m2 - m1 < D <= 23; None otherwise (later, or too old).
RecoveryPass recoveryPass(const QDate& invoice, const RecoveryMonths& m);

// The invoice dates a pass takes, first and last day included; the same rule as recoveryPass.
std::pair<QDate, QDate> recoveryInvoiceDates(const RecoveryMonths& m, bool omitted);

// The rows of RECUP_TVA declared in the period (MOIS m1..m2 of the year) that the pass lists, by
// invoice date. `ttc` carries the view's HT column (the document all taxes included).
std::vector<RecoveryLine> recoveryStatement(db::Transaction& tr, const RecoveryMonths& m, bool omitted);

// The period as the statement prints it: "T / 2 / 2024", "M / 3 / 2026".
QString recoveryPeriodLabel(const G50Period& p);

} // namespace vorta::tax
