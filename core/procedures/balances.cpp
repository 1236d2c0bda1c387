/*
 * Reads the balances of customers and suppliers, and the sums behind them, by selecting from the
 * company database's procedures, so the arithmetic is done there and not here. Single figures go
 * through amount, which turns null into zero; the two balances around a note or a settlement need
 * several columns of one row and use detail::firstRow. Dates and moments pass through dateParam or
 * momentParam on their way into the parameter map. Only foldCustomerBalance runs a procedure for
 * its effect, inside a savepoint. Everything runs in the caller's transaction, which is not
 * committed here.
 */
#include "core/procedures/balances.h"

#include "core/db/savepoint.h"
#include "core/procedures/call.h"

namespace vorta::procedures {

using db::Transaction;
using detail::dateParam;
using detail::momentParam;
using detail::moneyOr0;

namespace {

// Reads one value, so `sql` should select a single column. A null comes back as zero, and a caller
// cannot tell it from a sum that really is zero.
Money amount(Transaction& tr, const QString& sql, const QVariantMap& params)
{
    return moneyOr0(db::selectValue(tr, sql, params));
}

// Map keys, each spelled like its marker in the SQL without the colon; renaming a marker means
// changing its key too. ID carries a customer, a supplier or another party, and P a document, a
// note or a settlement, depending on the procedure.
const QString kId = QStringLiteral("ID");
const QString kD1 = QStringLiteral("D1");
const QString kD2 = QStringLiteral("D2");
const QString kD = QStringLiteral("D");
const QString kP = QStringLiteral("P");

} // namespace

// Both bounds are checked while the map is built, so an invalid date throws a Conversion error
// before any query is run.
Money customerBalance(Transaction& tr, int customer, const QDate& d1, const QDate& d2)
{
    return amount(tr, QStringLiteral("SELECT SOLDE FROM SOLDE_CLIENT(:ID, :D1, :D2)"),
                  {{kId, customer}, {kD1, dateParam(d1, "D1")}, {kD2, dateParam(d2, "D2")}});
}

void foldCustomerBalance(Transaction& tr, int customer)
{
    // Confines the fold: undoing it leaves the caller's earlier work in the same transaction in
    // place.
    db::Savepoint fold(tr, QStringLiteral("FOLD_CUSTOMER_BALANCE"));
    try {
        db::executeSql(tr, QStringLiteral("EXECUTE PROCEDURE SOLDES_CUMULS_TASSER(:ID)"), {{kId, customer}});
    } catch (const db::DatabaseError& e) {
        // A lock conflict can be dropped because folding only condenses rows and can be done at a
        // later save. Other errors go on to the caller.
        if (e.category() != db::ErrorCategory::LockConflict)
            throw;
        fold.rollback();
    }
    // Reached after a successful fold and after a tolerated conflict alike, so the savepoint does
    // not stay open in either case.
    fold.release();
}

// Takes the same bounds as customerBalance: with equal dates, the two results differ by what the
// sale `document` adds.
Money customerBalanceExcluding(Transaction& tr, int customer, int document, const QDate& d1, const QDate& d2)
{
    return amount(tr, QStringLiteral("SELECT SOLDE FROM SOLDE_CLIENT_SAUF_CETTE(:ID, :P, :D1, :D2)"),
                  {{kId, customer}, {kP, document}, {kD1, dateParam(d1, "D1")}, {kD2, dateParam(d2, "D2")}});
}

// A null moment is accepted and sent as null, whereas one that is set but invalid is refused by
// momentParam.
NoteBalance deliveryNoteBalance(Transaction& tr, int note, int customer, const QDateTime& moment,
                                std::optional<QDate> yearStart)
{
    // Without a moment the note's own row places it.
    QVariantMap params{{QStringLiteral("NOTE"), note},
                       {kId, customer},
                       {kD, moment.isNull() ? QVariant() : momentParam(moment, "D")}};
    // An absent year start is sent as null; a given one must be a valid date or dateParam throws.
    params.insert(QStringLiteral("DU"), yearStart ? dateParam(*yearStart, "DU") : QVariant());
    const auto row = detail::firstRow(
        tr, QStringLiteral("SELECT SOLDE_ANT, VERSEMENT, SOLDE FROM SOLDE_CLIENT_BON(:NOTE, :ID, :D, :DU)"),
        params);
    NoteBalance b;
    // When no row came the vector is empty and the fields keep their defaults. The indexes follow
    // the column order of the SELECT, so the two must change together. A row of 100.00, null and
    // 150.00 gives before 100.00, paid zero and after 150.00.
    if (row.size() == 3) {
        b.before = moneyOr0(row[0]);
        b.paid = moneyOr0(row[1]);
        b.after = moneyOr0(row[2]);
    }
    return b;
}

SettlementBalance settlementBalance(Transaction& tr, int settlement, int customer, const QDateTime& moment,
                                    std::optional<Money> amountPaid)
{
    // Without a moment the settlement's own row places it.
    QVariantMap params{{QStringLiteral("R"), settlement},
                       {kId, customer},
                       {kD, moment.isNull() ? QVariant() : momentParam(moment, "D")}};
    // An absent amount is sent as null, a given zero as zero. Money is not a built-in Qt type, so
    // fromValue is needed to wrap it.
    params.insert(QStringLiteral("MNT"), amountPaid ? QVariant::fromValue(*amountPaid) : QVariant());
    const auto row = detail::firstRow(
        tr, QStringLiteral("SELECT SOLDE_ANT, SOLDE FROM SOLDE_CLIENT_REGLT(:R, :ID, :D, :MNT)"), params);
    SettlementBalance b;
    // Two columns here, so index 1 is SOLDE, where deliveryNoteBalance has the payment.
    if (row.size() == 2) {
        b.before = moneyOr0(row[0]);
        b.after = moneyOr0(row[1]);
    }
    return b;
}

Money openingBalance(Transaction& tr, int party)
{
    return amount(tr, QStringLiteral("SELECT SOLDE_INI FROM SOLDE_INI_TIERS(:ID)"), {{kId, party}});
}

// Takes a single date, unlike customerBalance, so there is no lower bound to check.
Money supplierBalance(Transaction& tr, int supplier, const QDate& d)
{
    return amount(tr, QStringLiteral("SELECT SOLDE FROM SOLDE_FOURN(:ID, :D)"),
                  {{kId, supplier}, {kD, dateParam(d, "D")}});
}

Money customerSales(Transaction& tr, int customer, const QDate& d1, const QDate& d2)
{
    return amount(tr, QStringLiteral("SELECT CREANCE FROM TOTAL_VENTES_CLIENT(:ID, :D1, :D2)"),
                  {{kId, customer}, {kD1, dateParam(d1, "D1")}, {kD2, dateParam(d2, "D2")}});
}

Money customerSalesBefore(Transaction& tr, int customer, const QDate& d)
{
    return amount(tr, QStringLiteral("SELECT CREANCE FROM TOTAL_VENTES_CLIENT_ANT(:ID, :D)"),
                  {{kId, customer}, {kD, dateParam(d, "D")}});
}

// The D marker holds a date and time here, while customerSalesBefore binds a plain date to it. A
// null moment throws, since this call does not pass null on as deliveryNoteBalance does.
Money customerSalesBeforeMoment(Transaction& tr, int customer, const QDateTime& moment)
{
    return amount(tr, QStringLiteral("SELECT CREANCE FROM TOTAL_VENTES_CLIENT_BON(:ID, :D)"),
                  {{kId, customer}, {kD, momentParam(moment, "D")}});
}

// Same parameters as customerSalesBeforeMoment; only the procedure name separates them, so a
// mix-up would still compile.
Money customerSalesUpTo(Transaction& tr, int customer, const QDateTime& moment)
{
    return amount(tr, QStringLiteral("SELECT CREANCE FROM TOTAL_VENTES_CLIENT_RGLT(:ID, :D)"),
                  {{kId, customer}, {kD, momentParam(moment, "D")}});
}

Money customerSalesExcluding(Transaction& tr, int customer, int document, const QDate& d1, const QDate& d2)
{
    return amount(tr, QStringLiteral("SELECT CREANCE FROM TL_VTES_CLIENT_SF_CTE_PCE(:ID, :P, :D1, :D2)"),
                  {{kId, customer}, {kP, document}, {kD1, dateParam(d1, "D1")}, {kD2, dateParam(d2, "D2")}});
}

Money customerSettlements(Transaction& tr, int customer, const QDate& d1, const QDate& d2)
{
    return amount(tr, QStringLiteral("SELECT REGLEMENT FROM TOTAL_REGLT_CLIENT(:ID, :D1, :D2)"),
                  {{kId, customer}, {kD1, dateParam(d1, "D1")}, {kD2, dateParam(d2, "D2")}});
}

Money customerSettlementsBefore(Transaction& tr, int customer, const QDate& d)
{
    return amount(tr, QStringLiteral("SELECT REGLEMENT FROM TOTAL_REGLT_CLIENT_ANT(:ID, :D)"),
                  {{kId, customer}, {kD, dateParam(d, "D")}});
}

// The moment must be given along with the note: a null one is refused here, not looked up from the
// note's row.
Money customerSettlementsBeforeNote(Transaction& tr, int customer, int note, const QDateTime& moment)
{
    return amount(tr, QStringLiteral("SELECT REGLEMENT FROM TOTAL_REGLT_CLIENT_BON(:ID, :P, :D)"),
                  {{kId, customer}, {kP, note}, {kD, momentParam(moment, "D")}});
}

Money customerSettlementsUpTo(Transaction& tr, int customer, int settlement, const QDateTime& moment)
{
    return amount(tr, QStringLiteral("SELECT REGLEMENT FROM TOTAL_REGLT_CLIENT_RGLT(:ID, :P, :D)"),
                  {{kId, customer}, {kP, settlement}, {kD, momentParam(moment, "D")}});
}

Money customerSettlementsExcluding(Transaction& tr, int customer, int document, const QDate& d1,
                                   const QDate& d2)
{
    return amount(tr, QStringLiteral("SELECT REGLEMENT FROM TL_RGLT_CLIENT_SF_CTE_PCE(:ID, :P, :D1, :D2)"),
                  {{kId, customer}, {kP, document}, {kD1, dateParam(d1, "D1")}, {kD2, dateParam(d2, "D2")}});
}

// The amount comes from the DETTES column, where the customer counterpart reads CREANCE; the ID
// marker holds the supplier's key.
Money supplierPurchases(Transaction& tr, int supplier, const QDate& d1, const QDate& d2)
{
    return amount(tr, QStringLiteral("SELECT DETTES FROM TOTAL_ACHAT_LOCAL(:ID, :D1, :D2)"),
                  {{kId, supplier}, {kD1, dateParam(d1, "D1")}, {kD2, dateParam(d2, "D2")}});
}

Money supplierPurchasesBefore(Transaction& tr, int supplier, const QDate& d)
{
    return amount(tr, QStringLiteral("SELECT DETTES FROM TOTAL_ACHAT_LOCAL_ANT(:ID, :D)"),
                  {{kId, supplier}, {kD, dateParam(d, "D")}});
}

Money supplierSettlements(Transaction& tr, int supplier, const QDate& d1, const QDate& d2)
{
    return amount(tr, QStringLiteral("SELECT REGLEMENT FROM TOTAL_REGLT_FOURNISSEUR(:ID, :D1, :D2)"),
                  {{kId, supplier}, {kD1, dateParam(d1, "D1")}, {kD2, dateParam(d2, "D2")}});
}

Money supplierSettlementsBefore(Transaction& tr, int supplier, const QDate& d)
{
    return amount(tr, QStringLiteral("SELECT REGLEMENT FROM TOTAL_REGLT_FOURNISSEUR_ANT(:ID, :D)"),
                  {{kId, supplier}, {kD, dateParam(d, "D")}});
}

} // namespace vorta::procedures
