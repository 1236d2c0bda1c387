#pragma once
// The VAT a declaration deducts on purchases, over the view RECUP_TVA through the procedure
// RECUP_TVA_PERIODE, which holds the one rule: a document is deducted by the declaration of its own
// "Récupération T.V.A." month and year, and its invoice date says how: with the period's purchases when
// the invoice is of the period's months, as omitted VAT (a late deduction) when it is of the months
// before them, as far back as the law lets a deduction be made up: 23 months before the last month.
// The G50 returns' deductions, their recovery lists and workbook and the VAT-recovery statement all
// read it here.
#include "core/db/database.h"
#include "core/money/money.h"
#include "tax/g50_period.h"

#include <QDate>
#include <QString>
#include <vector>

namespace vorta::tax {

// First and last month of a declaration and its year.
struct RecoveryMonths
{
    int m1 = 1, m2 = 1, year = 0;
};

// The statement's months: "A" is the whole year, "M" the chosen month, any other type the quarter.
RecoveryMonths recoveryMonths(const G50Period& p);
// A return's months: its month, or its quarter for any other type ("A" included).
RecoveryMonths returnMonths(const G50Period& p);

// One document of a VAT-recovery list.
struct RecoveryLine
{
    QString denomination, nif, nin, address, rc, number;
    QDate date;
    Money ttc; // the document all taxes included (the view's HT column)
    Money vat; // its deductible VAT
};

// The documents one pass deducts, by invoice date: the period's own invoices, or (omitted) the
// earlier ones declared late in it.
std::vector<RecoveryLine> recoveryStatement(db::Transaction& tr, const RecoveryMonths& m, bool omitted);
// Both passes, by invoice date: every document whose VAT the declaration deducts.
std::vector<RecoveryLine> recoveryDeclared(db::Transaction& tr, const RecoveryMonths& m);
// A return's lists: recoveryStatement over its months.
std::vector<RecoveryLine> recoveryLines(db::Transaction& tr, const G50Period& period, bool omitted);

// What a return deducts, before its rounding to whole dinars.
struct RecoveryTotals
{
    Money purchases;   // the period's invoices, investments left out (E3B92, TVA_ACHATS)
    Money investments; // the period's invoices of investments (E3B93, TVA_INVEST)
    Money omitted;     // the earlier invoices declared late, investments or not (E3B96, AUTRES_DEDUCTION)
};
RecoveryTotals recoveryTotals(db::Transaction& tr, const RecoveryMonths& m);

// The documents invoiced in the period's months whose VAT no declaration deducts because they carry
// no "Récupération T.V.A." month or year: how many, and the VAT they leave undeducted.
struct RecoveryGap
{
    int documents = 0;
    Money vat;
};
RecoveryGap recoveryWithoutMonth(db::Transaction& tr, const RecoveryMonths& m);
// What the G50 and the recovery statement say of them; empty when there are none.
QString recoveryGapMessage(const RecoveryGap& gap);

// The period as the statement prints it: "T / 2 / 2024", "M / 3 / 2026".
QString recoveryPeriodLabel(const G50Period& p);

} // namespace vorta::tax
