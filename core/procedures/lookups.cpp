/*
 * Wraps server procedures as typed calls: the calculation stays in the database, and the code here
 * binds parameters and converts the result columns. Single values and rows turn a missing result
 * into zeros or an empty optional, while the two listings open a query and copy it row by row into
 * a vector. The maintenance calls return nothing and leave the commit to the owner of the
 * transaction.
 */
#include "core/procedures/lookups.h"

#include "core/procedures/call.h"

namespace vorta::procedures {

using db::Transaction;
using detail::moneyOr0;

namespace {

// Reads a quantity whatever type the column arrives in; null counts as 0.
double quantity(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    if (v.userType() == qMetaTypeId<Money>())
        return v.value<Money>().toDouble();
    return v.toDouble();
}

} // namespace

Money companyStampDuty(Transaction& tr, Money amountWithTax)
{
    return moneyOr0(db::selectValue(tr, QStringLiteral("SELECT TIMBRE FROM CALCUL_TIMBRE(:TTC)"),
                                    {{QStringLiteral("TTC"), QVariant::fromValue(amountWithTax)}}));
}

std::optional<QString> articleFamily(Transaction& tr, int article)
{
    return detail::optionalText(db::selectValue(tr, QStringLiteral("SELECT FAMILLE FROM FAMILLE_ID_ART(:ID)"),
                                                {{QStringLiteral("ID"), article}}));
}

std::optional<QString> articleUnit(Transaction& tr, int article)
{
    return detail::optionalText(db::selectValue(tr, QStringLiteral("SELECT UNITE FROM UNITE_ID_ART(:ID)"),
                                                {{QStringLiteral("ID"), article}}));
}

ArticlePricing articlePricing(Transaction& tr, int article)
{
    const auto row =
        detail::firstRow(tr, QStringLiteral("SELECT TAUX_M1, MARGE1, PRIX_V1, TAUX_TVA FROM T_M_P_V(:ID)"),
                         {{QStringLiteral("ID"), article}});
    ArticlePricing p;
    // An empty row means the procedure returned nothing; the default pricing is then kept. The
    // indexes follow the order of the SELECT list, so change both together.
    if (row.size() == 4) {
        p.marginRate = moneyOr0(row[0]);
        p.margin = moneyOr0(row[1]);
        p.price = moneyOr0(row[2]);
        p.vatRate = moneyOr0(row[3]);
    }
    return p;
}

std::vector<CustomerProductRow> customerProducts(Transaction& tr, int customer, const QDate& from,
                                                 const QDate& to)
{
    // The outer ORDER BY fixes the order of the result, whatever order the procedure produces;
    // lines of the same day come by article key.
    db::Query q(tr, QStringLiteral("SELECT ID_ART, DATE_PIECE, REF, DESIGNATION, PU, QTE "
                                   "FROM VENTE_CLIENT_PRODUITS(:ID, :DU, :AU) ORDER BY DATE_PIECE, ID_ART"));
    q.bind(QStringLiteral("ID"), customer);
    q.bind(QStringLiteral("DU"), detail::dateParam(from, "DU"));
    q.bind(QStringLiteral("AU"), detail::dateParam(to, "AU"));
    q.open();
    std::vector<CustomerProductRow> out;
    while (q.next()) {
        CustomerProductRow r;
        r.article = int(detail::intOr(q.value(0), 0));
        r.date = q.value(1).toDate();
        r.reference = q.value(2).toString();
        r.designation = q.value(3).toString();
        r.unitPrice = moneyOr0(q.value(4));
        r.quantity = quantity(q.value(5));
        out.push_back(r);
    }
    return out;
}

std::vector<DeliveryNoteProductRow> customerDeliveryNoteLines(Transaction& tr, const QDate& from,
                                                              const QDate& to, int customer)
{
    // There is no ORDER BY here, so the rows keep the order in which the procedure returns them.
    // It also takes the two dates before the customer, unlike VENTE_CLIENT_PRODUITS.
    db::Query q(tr, QStringLiteral("SELECT NUM, DT, ID_C, NOM_CLIENT, ID_A, NOM_PRODUIT, QUANTITE, P_U, TTC "
                                   "FROM VENTE_PROD_CLIENT(:D1, :D2, :ID)"));
    q.bind(QStringLiteral("D1"), detail::dateParam(from, "D1"));
    q.bind(QStringLiteral("D2"), detail::dateParam(to, "D2"));
    q.bind(QStringLiteral("ID"), customer);
    q.open();
    std::vector<DeliveryNoteProductRow> out;
    while (q.next()) {
        DeliveryNoteProductRow r;
        r.number = q.value(0).toString();
        r.date = q.value(1).toDate();
        r.customer = int(detail::intOr(q.value(2), 0));
        r.customerName = q.value(3).toString();
        r.article = int(detail::intOr(q.value(4), 0));
        r.product = q.value(5).toString();
        r.quantity = quantity(q.value(6));
        r.unitPrice = moneyOr0(q.value(7));
        r.amountWithTax = moneyOr0(q.value(8));
        out.push_back(r);
    }
    return out;
}

// Deletes within the caller's transaction, so a rollback there brings the lines back.
void removeOrphanEntryLines(Transaction& tr)
{
    db::executeSql(tr, QStringLiteral("EXECUTE PROCEDURE NETOYER_ENTREES"));
}

void removeOrphanExitLines(Transaction& tr)
{
    db::executeSql(tr, QStringLiteral("EXECUTE PROCEDURE NETOYER_SORTIES"));
}

void recomputeExitCosts(Transaction& tr)
{
    db::executeSql(tr, QStringLiteral("EXECUTE PROCEDURE UPT_ENT_SRT_TL_CONS"));
}

} // namespace vorta::procedures
