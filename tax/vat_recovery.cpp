#include "tax/vat_recovery.h"

namespace vorta::tax {

namespace {

// Furthest back a late deduction may go, in months before the period's last month.
constexpr int kOmittedMonths = 23;

int monthIndex(int year, int month)
{
    return year * 12 + month - 1;
}

} // namespace

RecoveryMonths recoveryMonths(const G50Period& p)
{
    if (p.type == QLatin1String("A"))
        return {1, 12, p.year};
    if (p.monthly())
        return {p.number, p.number, p.year};
    return {3 * p.number - 2, 3 * p.number, p.year};
}

RecoveryPass recoveryPass(const QDate& invoice, const RecoveryMonths& m)
{
    if (!invoice.isValid())
        return RecoveryPass::None;
    const int d = monthIndex(m.year, m.m2) - monthIndex(invoice.year(), invoice.month());
    if (d >= 0 && d <= m.m2 - m.m1)
        return RecoveryPass::Month;
    if (d > m.m2 - m.m1 && d <= kOmittedMonths)
        return RecoveryPass::Omitted;
    return RecoveryPass::None;
}

std::pair<QDate, QDate> recoveryInvoiceDates(const RecoveryMonths& m, bool omitted)
{
    const QDate first(m.year, m.m1, 1);
    const QDate lastMonth(m.year, m.m2, 1);
    if (!omitted)
        return {first, lastMonth.addMonths(1).addDays(-1)};
    return {lastMonth.addMonths(-kOmittedMonths), first.addDays(-1)};
}

std::vector<RecoveryLine> recoveryStatement(db::Transaction& tr, const RecoveryMonths& m, bool omitted)
{
    db::Query q(tr, QStringLiteral("SELECT DENOMINATION, NIF, NIN, ADRESSE, RC, NUM_FACT, DATE_FACT, HT, TVA "
                                   "FROM RECUP_TVA WHERE MOIS BETWEEN :M1 AND :M2 AND ANNEE = :A "
                                   "AND DATE_FACT BETWEEN :F1 AND :F2 ORDER BY DATE_FACT, NUM_FACT"));
    const auto [from, to] = recoveryInvoiceDates(m, omitted);
    q.bind(QStringLiteral("M1"), m.m1);
    q.bind(QStringLiteral("M2"), m.m2);
    q.bind(QStringLiteral("A"), m.year);
    q.bind(QStringLiteral("F1"), from);
    q.bind(QStringLiteral("F2"), to);
    return readRecoveryLines(q);
}

QString recoveryPeriodLabel(const G50Period& p)
{
    return QStringLiteral("%1 / %2 / %3").arg(p.type).arg(p.number).arg(p.year);
}

} // namespace vorta::tax
