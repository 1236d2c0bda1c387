/*
 * Reads the purchase VAT to deduct for a span of months, either as a list of documents or as
 * totals, and finds the purchases left out for want of a recovery month or year. A period is first
 * turned into months; these are bound to RECUP_TVA_PERIODE, whose PASSE column tells the period's
 * own invoices from the late ones. The lists differ only in the passes they keep, so they share
 * one reader. The gap query goes to the view RECUP_TVA instead. Nothing is kept between calls:
 * each reads through the caller's transaction.
 */
#include "tax/vat_recovery.h"

#include "core/money/format.h"

namespace vorta::tax {

namespace {

// The values PASSE takes in the procedure's rows. The SQL of recoveryTotals writes the same 1 and
// 2 as literals, so the two must change together.
enum Pass { kMonthPass = 1, kOmittedPass = 2 };

void bindMonths(db::Query& q, const RecoveryMonths& m)
{
    q.bind(QStringLiteral("M1"), m.m1);
    q.bind(QStringLiteral("M2"), m.m2);
    q.bind(QStringLiteral("A"), m.year);
}

std::vector<RecoveryLine> readLines(db::Transaction& tr, const RecoveryMonths& m, const QString& passes)
{
    // The passes go in as text because one bound parameter cannot stand for an IN list; callers
    // build them from the Pass values only. Columns are read by position, so their order must stay
    // that of RecoveryLine's fields.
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
    // The whole year has to be caught here, since returnMonths would give "A" the months of a
    // quarter.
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
    // Gives "1, 2", so a single query sorts both passes together by date.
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

RecoveryGap recoveryWithoutMonth(db::Transaction& tr, const RecoveryMonths& m)
{
    // The same rows the deductions read (the view RECUP_TVA under RECUP_TVA_PERIODE), those its
    // month and year test can never match.
    db::Query q(tr, QStringLiteral("SELECT COUNT(*), SUM(TVA) FROM RECUP_TVA WHERE (MOIS IS NULL OR ANNEE IS "
                                   "NULL) AND COALESCE(TVA, 0) <> 0 AND DATE_FACT BETWEEN :D1 AND :D2"));
    const QDate first(m.year, m.m1, 1);
    // The first of the next month less one day: for m2 = 2 in 2024, 1 March gives 29 February; for
    // m2 = 12, 1 January gives 31 December.
    const QDate last = QDate(m.year, m.m2, 1).addMonths(1).addDays(-1);
    q.bind(QStringLiteral("D1"), first);
    q.bind(QStringLiteral("D2"), last);
    q.open();
    RecoveryGap g;
    if (q.next()) {
        g.documents = q.value(0).toInt();
        g.vat = moneyFromVariant(q.value(1));
    }
    return g;
}

QString recoveryGapMessage(const RecoveryGap& gap)
{
    // Tests the count, not the VAT: amounts of +190 and -190 sum to zero but are still two
    // documents to report.
    if (gap.documents == 0)
        return {};
    return QStringLiteral(
               "%1 achat(s) de la période (T.V.A. %2 DA) n'ont pas de « Récupération T.V.A. Mois / "
               "Année » : leur T.V.A. n'est pas déduite.\n"
               "Indiquez le mois et l'année de récupération sur ces achats, factures jointes ou "
               "dépenses, puis établissez la déclaration à nouveau.")
        .arg(gap.documents)
        .arg(formatNumber(gap.vat, QStringLiteral("#,0.00")));
}

QString recoveryPeriodLabel(const G50Period& p)
{
    return QStringLiteral("%1 / %2 / %3").arg(p.type).arg(p.number).arg(p.year);
}

} // namespace vorta::tax
