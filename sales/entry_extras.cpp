/*
 * Fills header fields of the current sales document and works out sums and prices for it, with no
 * state kept between calls. The two functions that write the header first check that ENTET_SORTIES
 * has a current row, then put it in edit mode only if it is not there already. The transport
 * quantity is left unposted, while the issuer identity is posted. Sums come from SQL on the
 * SORTIES table, not from the line dataset.
 */
#include "sales/entry_extras.h"

#include "core/dm/tdm.h"
#include "sales/sales_common.h"

namespace vorta::sales {

using data::Dataset;
using detail::currentValue;

void fillTransportQuantity(TDM& dm)
{
    Dataset& h = dm.ENTET_SORTIES();
    if (!detail::hasCurrentRow(h))
        return;
    const data::Field& current = h.field(QStringLiteral("QTE_TR"));
    if (!current.isNull() && current.asDouble() != 0)
        return;
    const QVariant sum = db::selectValue(
        dm.TR_VORTA, QStringLiteral("SELECT SUM(QUANTITE) FROM SORTIES WHERE ID_ENTETE = :ID"),
        {{QStringLiteral("ID"), h.field(QStringLiteral("ID_ENT_SORT")).value()}});
    if (!h.isEditing())
        h.edit();
    // SUM over no lines gives NULL, which is stored as 0.
    h.field(QStringLiteral("QTE_TR")).setValue(sum.isNull() ? 0.0 : sum.toDouble());
}

bool fillIssuerIdentity(TDM& dm)
{
    Dataset& h = dm.ENTET_SORTIES();
    if (!detail::hasCurrentRow(h) ||
        !h.field(QStringLiteral("RAISON_SOCIALE")).asString().trimmed().isEmpty())
        return false;
    if (!h.isEditing())
        h.edit();
    const Dataset& company = detail::opened(dm.DOSSIERS());
    h.field(QStringLiteral("RAISON_SOCIALE")).setValue(currentValue(company, QStringLiteral("DENOMINATION")));
    h.field(QStringLiteral("CAPITAL")).setValue(currentValue(company, QStringLiteral("CAPITAL")));
    h.field(QStringLiteral("NIS_RAISON_SOCIALE")).setValue(currentValue(company, QStringLiteral("NIS")));
    Dataset& depots = detail::opened(dm.MAGAZINS());
    // When the depot is not found, the depot fields keep what they held and the company's part is
    // still posted.
    if (depots.locate(QStringLiteral("ID_MAG"), h.field(QStringLiteral("ID_MAGAZIN")).value())) {
        h.field(QStringLiteral("ACTIVITE_RAISON_SOCIALE"))
            .setValue(currentValue(depots, QStringLiteral("ACTIVITE")));
        detail::copyDepotIdentity(h, depots);
    }
    h.post();
    return true;
}

Dataset& customerProducts(TDM& dm, const QVariant& customer, const QDate& from, const QDate& to)
{
    Dataset& d = detail::ensureQuery(dm, QStringLiteral("VENTE_CLIENT_PRODUITS"),
                                     {QStringLiteral("select * from VENTE_CLIENT_PRODUITS(:ID, :DU, :AU)"),
                                      QStringLiteral("order by DATE_PIECE, DESIGNATION")});
    // Closed first so that the new parameters take effect on opening.
    d.close();
    d.setParam(QStringLiteral("ID"), customer);
    d.setParam(QStringLiteral("DU"), from);
    d.setParam(QStringLiteral("AU"), to);
    d.open();
    return d;
}

Money documentLinesTtc(TDM& dm, const QVariant& document)
{
    return moneyFromVariant(
        db::selectValue(dm.TR_VORTA, QStringLiteral("SELECT SUM(TTC) FROM SORTIES WHERE ID_ENTETE = :ID"),
                        {{QStringLiteral("ID"), document}}));
}

std::optional<Money> wantedTotalPrice(Money priceBeforeDiscount, Money difference, double quantity,
                                      Money vatRatePercent)
{
    if (quantity == 0)
        return std::nullopt;
    // For example, a difference of 119 over 10 units at 19 % VAT is 11.90 a unit with tax, 10
    // without, so a price of 100 becomes 110.00.
    const Money perUnit = difference / Money::fromDouble(quantity);
    const Money beforeTax = perUnit / (Money::fromInt(1) + vatRatePercent / Money::fromInt(100));
    return (priceBeforeDiscount + beforeTax).rounded(2);
}

} // namespace vorta::sales
