/*
 * Reads the turnover per VAT code from one of two server procedures that share the same parameters
 * and columns. Both public functions only choose the procedure name; the month check, the binding
 * and the copying of rows are common to them.
 */
#include "core/procedures/tax_summaries.h"

#include "core/procedures/call.h"

namespace vorta::procedures {

namespace {

std::vector<VatCodeTurnover> read(db::Transaction& tr, const QString& procedure, int fromMonth, int toMonth,
                                  int year)
{
    // Together the three tests keep both months within 1 to 12. November to February is refused,
    // so a period across two years takes two calls.
    if (fromMonth < 1 || toMonth > 12 || fromMonth > toMonth)
        throw db::DatabaseError(
            db::ErrorCategory::Conversion,
            QStringLiteral("Période invalide : du mois %1 au mois %2.").arg(fromMonth).arg(toMonth));
    db::Query q(
        tr,
        QStringLiteral("SELECT CODE, LIBELLE, CA, IMP, EXO, TVA, TAUX FROM %1(:M1, :M2, :A)").arg(procedure));
    // Bound by name; the year applies to both months.
    q.bind(QStringLiteral("M1"), fromMonth);
    q.bind(QStringLiteral("M2"), toMonth);
    q.bind(QStringLiteral("A"), year);
    q.open();
    std::vector<VatCodeTurnover> out;
    while (q.next()) {
        VatCodeTurnover r;
        r.code = q.value(0).toString();
        r.label = q.value(1).toString();
        // Null amounts are read as 0.
        r.turnover = detail::intOr(q.value(2), 0);
        r.taxable = detail::intOr(q.value(3), 0);
        r.exempt = detail::intOr(q.value(4), 0);
        r.vat = detail::intOr(q.value(5), 0);
        r.rate = detail::moneyOr0(q.value(6));
        out.push_back(r);
    }
    return out;
}

} // namespace

std::vector<VatCodeTurnover> vatTurnover(db::Transaction& tr, int fromMonth, int toMonth, int year)
{
    return read(tr, QStringLiteral("TVA_PERIODE"), fromMonth, toMonth, year);
}

std::vector<VatCodeTurnover> vatCreditNotes(db::Transaction& tr, int fromMonth, int toMonth, int year)
{
    return read(tr, QStringLiteral("TVA_AVOIR_PERIODE"), fromMonth, toMonth, year);
}

} // namespace vorta::procedures
