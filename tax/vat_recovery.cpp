#include "tax/vat_recovery.h"

namespace vorta::tax {

namespace {

enum Pass { kMonthPass = 1, kOmittedPass = 2 };

void bindMonths(db::Query& q, const RecoveryMonths& m)
{
    q.bind(QStringLiteral("M1"), m.m1);
    q.bind(QStringLiteral("M2"), m.m2);
    q.bind(QStringLiteral("A"), m.year);
}

std::vector<RecoveryLine> readLines(db::Transaction& tr, const RecoveryMonths& m, const QString& passes)
{
    db::Query q(tr, QStringLiteral("SELECT DENOMINATION, NIF, NIN, ADRESSE, RC, NUM_FACT, DATE_FACT, HT, TVA "
                                   "FROM RECUP_TVA_PERIODE(:M1, :M2, :A) WHERE PASSE IN (%1) "
                                   "ORDER BY DATE_FACT, NUM_FACT")
                        .arg(passes));
    bindMonths(q, m);
    q.open();
    std::vector<RecoveryLine> lines;
    while (q.next())
        lines.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                         q.value(6).toDate(), moneyFromVariant(q.value(7)), moneyFromVariant(q.value(8))});
    return lines;
}

} // namespace

RecoveryMonths recoveryMonths(const G50Period& p)
{
    if (p.type == QLatin1String("A"))
        return {1, 12, p.year};
    return returnMonths(p);
}

RecoveryMonths returnMonths(const G50Period& p)
{
    return {p.firstMonth(), p.lastMonth(), p.year};
}

std::vector<RecoveryLine> recoveryStatement(db::Transaction& tr, const RecoveryMonths& m, bool omitted)
{
    return readLines(tr, m, QString::number(omitted ? kOmittedPass : kMonthPass));
}

std::vector<RecoveryLine> recoveryDeclared(db::Transaction& tr, const RecoveryMonths& m)
{
    return readLines(tr, m, QStringLiteral("%1, %2").arg(kMonthPass).arg(kOmittedPass));
}

std::vector<RecoveryLine> recoveryLines(db::Transaction& tr, const G50Period& period, bool omitted)
{
    return recoveryStatement(tr, returnMonths(period), omitted);
}

RecoveryTotals recoveryTotals(db::Transaction& tr, const RecoveryMonths& m)
{
    db::Query q(tr, QStringLiteral("SELECT SUM(IIF(PASSE = 1 AND INVEST <> 1, TVA, 0)), "
                                   "SUM(IIF(PASSE = 1 AND INVEST = 1, TVA, 0)), SUM(IIF(PASSE = 2, TVA, 0)) "
                                   "FROM RECUP_TVA_PERIODE(:M1, :M2, :A)"));
    bindMonths(q, m);
    q.open();
    RecoveryTotals t;
    if (q.next()) {
        t.purchases = moneyFromVariant(q.value(0));
        t.investments = moneyFromVariant(q.value(1));
        t.omitted = moneyFromVariant(q.value(2));
    }
    return t;
}

QString recoveryPeriodLabel(const G50Period& p)
{
    return QStringLiteral("%1 / %2 / %3").arg(p.type).arg(p.number).arg(p.year);
}

} // namespace vorta::tax
