// Rules of the proforma datasets and of the customer-order datasets. The running marks of the
// discount pair are the fields' own (TAUX_REMISE, REMISE); the quiet flag of `LIGNES_PROFORMA` is
// raised while a header is posted without rewriting its lines (the lock toggle of the list).
#include "sales/proformas/rules/proforma_rules.h"

#include "core/dm/tdm.h"
#include "core/rules/amounts.h"
#include "core/rules/stamp_duty.h"
#include "sales/rules/sales_common.h"

namespace vorta::rules {

using data::Dataset;
using data::Field;
using detail::currentValue;
using detail::hasCurrentRow;

Money proformaArticlePrice(Money price, std::optional<Money> marginRate, std::optional<Money> marginAmount,
                           Money salePrice)
{
    if (marginRate && !marginRate->isZero()) {
        // Exactly (price x (100 + rate)) / 100, rounded once to cents.
        const Int128 p = price.toScaled(4);
        // Both values are in ten-thousandths, so 1000000 stands for 100 %. Price 200.00 at 25 % is
        // 2000000 x 1250000 / 100000000 = 25000 cents, and x 100 returns to ten-thousandths:
        // 250.00. A half cent rounds away from zero: 0.01 at 50 % is 1.5 cents, so 0.02.
        const Int128 r = marginRate->toScaled(4);
        return Money::fromUnits(divRoundHalfAway(p * (1000000 + r), Int128(100000000)) * 100);
    }
    if (marginAmount && !marginAmount->isZero())
        return price + *marginAmount;
    return salePrice;
}

// The product is taken in Int128 to leave room for large amounts. Dividing by 1000000 removes the
// rate's scale and the per cent: 100.50 at 19 % is 1005000 x 190000 / 1000000 = 190950, or
// 19.0950. Ties go to the even unit, so 0.0010 at 5 %, half a unit, gives 0.
Money orderLineVat(Money amountBeforeTax, Money ratePercent)
{
    return Money::fromUnits(
        divRoundHalfEven(Int128(amountBeforeTax.toScaled(4)) * ratePercent.toScaled(4), Int128(1000000)));
}

// Sums the stored lines, so a line still being edited is not counted, and a proforma without lines
// yields no rows. SQL sums skip nulls, but when TVA is null on each line of a rate, TCC is null
// too.
Dataset& PIED_PROFORMA(TDM& dm)
{
    return detail::ensureQuery(
        dm, QStringLiteral("PIED_PROFORMA"),
        {QStringLiteral("select TAUX_TVA as TAUX, sum(HT) as HT, sum(TVA) as TVA, sum(HT) + sum(TVA) as TCC"),
         QStringLiteral("from LIGNES_PROFORMA"), QStringLiteral("where ID_ENTET = :ID_PROF"),
         QStringLiteral("group by TAUX_TVA"), QStringLiteral("order by 1")});
}

Dataset& PIED_BC_C(TDM& dm)
{
    return detail::ensureQuery(
        dm, QStringLiteral("PIED_BC_C"),
        {QStringLiteral("select TAUX_TVA as TAUX, sum(HT) as HT, sum(TVA) as TVA, sum(HT) + sum(TVA) as TCC"),
         QStringLiteral("from BC_C"), QStringLiteral("where ID_ENTET = :Entet"),
         QStringLiteral("group by TAUX_TVA"), QStringLiteral("order by 1")});
}

namespace {

std::optional<Money> optionalMoney(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return moneyFromVariant(v);
}

// Wires the recomputation to dataset and field events, with handlers assigning fields whose own
// rules carry the result on. On a line, ID_ART sets PRIX_U, which sets HT, which sets TVA and TTC;
// QTE enters at HT. On the header, TOTAL_HT and TOTAL_TVA set TOTAL_TTC, which sets AUTRES_TAXES
// and TIMBRE and then the net to pay.
class ProformaRules : public QObject
{
public:
    explicit ProformaRules(TDM& dm) : QObject(&dm), m_dm(dm), m_stamp(dm) {}
    void install();

private:
    Dataset& header() const { return m_dm.ds(QStringLiteral("ENTET_PROFORMA")); }
    Dataset& lines() const { return m_dm.ds(QStringLiteral("LIGNES_PROFORMA")); }
    Field& h(const char* column) const { return header().field(QLatin1String(column)); }
    Field& l(const char* column) const { return lines().field(QLatin1String(column)); }
    QVariant headerId() const { return hasCurrentRow(header()) ? h("ID_PROF").value() : QVariant(); }

    void netToPayStep();
    void reopenFooter();

    void articleChange();
    void quantityChange();
    void priceChange();
    void vatChange();
    void linesBeforeInsert();
    void linesAfterInsert();
    void totalTtcChange();
    void discountRateChange();
    void discountChange();
    void headerAfterInsert();
    void headerAfterPost();
    void headerBeforeDelete();

    void orderLinesAfterInsert();

    TDM& m_dm;
    StampDuty m_stamp;
};

void ProformaRules::install()
{
    Dataset& s = lines();
    auto lineRule = [&](const char* column, void (ProformaRules::*handler)()) {
        detail::onFieldChange(s, column, this, handler);
    };
    lineRule("ID_ART", &ProformaRules::articleChange);
    lineRule("QTE", &ProformaRules::quantityChange);
    lineRule("PRIX_U", &ProformaRules::priceChange);
    lineRule("HT", &ProformaRules::vatChange);
    lineRule("TAUX_TVA", &ProformaRules::vatChange);
    s.beforeInsert.add([this](Dataset&) { linesBeforeInsert(); });
    s.afterInsert.add([this](Dataset&) { linesAfterInsert(); });
    s.afterPost.add([this](Dataset&) { reopenFooter(); });
    s.afterDelete.add([this](Dataset&) { reopenFooter(); });

    Dataset& e = header();
    auto headerRule = [&](const char* column, void (ProformaRules::*handler)()) {
        detail::onFieldChange(e, column, this, handler);
    };
    // With TOTAL_HT 1000.00 and TOTAL_TVA 190.00 this sets TOTAL_TTC to 1190.00, and that
    // assignment runs totalTtcChange.
    const auto ttcFromParts = [this] {
        h("TOTAL_TTC").set(h("TOTAL_HT").asMoney() + h("TOTAL_TVA").asMoney());
    };
    e.defineField(QStringLiteral("TOTAL_HT")).onChange.add([ttcFromParts](Field&) { ttcFromParts(); });
    e.defineField(QStringLiteral("TOTAL_TVA")).onChange.add([ttcFromParts](Field&) { ttcFromParts(); });
    headerRule("TOTAL_TTC", &ProformaRules::totalTtcChange);
    headerRule("TAUX_REMISE", &ProformaRules::discountRateChange);
    headerRule("REMISE", &ProformaRules::discountChange);
    headerRule("TIMBRE", &ProformaRules::netToPayStep);
    e.afterInsert.add([this](Dataset&) { headerAfterInsert(); });
    e.afterOpen.add([this](Dataset&) { detail::reopenWith(lines(), QStringLiteral("ID_PROF"), headerId()); });
    e.afterPost.add([this](Dataset&) { headerAfterPost(); });
    e.beforeDelete.add([this](Dataset&) { headerBeforeDelete(); });

    // Customer orders.
    Dataset& orders = m_dm.ds(QStringLiteral("ENTET_BC_C"));
    // The capture refers to the dataset, not to the local reference, so it stays valid after
    // install() returns.
    orders.afterInsert.add([&orders](Dataset&) {
        for (const char* total : {"TOTAL_HT", "TOTAL_TVA", "TOTAL_TTC"})
            orders.field(QLatin1String(total)).set(Money());
    });
    Dataset& orderLines = m_dm.ds(QStringLiteral("LIGNES_BC_C"));
    orderLines.afterInsert.add([this](Dataset&) { orderLinesAfterInsert(); });
    // Tied to post and delete because PIED_BC_C reads the stored BC_C rows, not the line being
    // edited.
    const auto orderFooter = [this](Dataset&) {
        detail::reopenWith(
            PIED_BC_C(m_dm), QStringLiteral("Entet"),
            currentValue(m_dm.ds(QStringLiteral("ENTET_BC_C")), QStringLiteral("ID_ENT_BC_C")));
    };
    orderLines.afterPost.add(orderFooter);
    orderLines.afterDelete.add(orderFooter);
    orderLines.defineField(QStringLiteral("TAUX_TVA")).onChange.add([&orderLines](Field&) {
        orderLines.field(QStringLiteral("TVA"))
            .set(orderLineVat(orderLines.field(QStringLiteral("HT")).asMoney(),
                              orderLines.field(QStringLiteral("TAUX_TVA")).asMoney()));
    });
}

// ------------------------------------------------------------------ lines

void ProformaRules::articleChange()
{
    // A cleared article, or one not found in ARTICLES, leaves the line's other fields as they
    // were.
    Field& article = l("ID_ART");
    if (article.isNull())
        return;
    db::Query q(lines().transaction(),
                QStringLiteral("select ID_UNITE, ID_FAMILLE, TAUX_TVA, AUTRE_TAXE, TAUX_M1, MARGE1, PRIX_V1, "
                               "DESIGNATION from ARTICLES where ID_ART = :ID"));
    q.bind(QStringLiteral("ID"), article.value());
    q.open();
    if (!q.next())
        return;
    l("ID_UNITE").setValue(q.value(0));
    l("ID_FAM").setValue(q.value(1));
    // Recomputes the VAT on the old HT first; assigning PRIX_U below then rebuilds HT and, through
    // it, the VAT at this rate.
    l("TAUX_TVA").setValue(q.value(2));
    l("AUTRE_TAXE_U").setValue(q.value(3));
    // Built on the price the line holds already (the pick list's price, or the previous article's).
    l("PRIX_U").set(proformaArticlePrice(l("PRIX_U").asMoney(), optionalMoney(q.value(4)),
                                         optionalMoney(q.value(5)), moneyFromVariant(q.value(6))));
    l("FULL_DESIGNATION").setValue(q.value(7));
}

void ProformaRules::quantityChange()
{
    l("HT").set(lineAmount(l("PRIX_U").asMoney(), l("QTE").asDouble()));
    l("AUTRES_TAXES").set(perQuantity(l("QTE").asDouble(), l("AUTRE_TAXE_U").asMoney()));
}

void ProformaRules::priceChange()
{
    l("HT").set(lineAmount(l("PRIX_U").asMoney(), l("QTE").asDouble()));
}

void ProformaRules::vatChange()
{
    const Money ht = l("HT").asMoney();
    const Money vat = vatAmount(ht, l("TAUX_TVA").asMoney());
    l("TVA").set(vat);
    l("TTC").set(lineTtc(ht, vat));
}

void ProformaRules::linesBeforeInsert()
{
    // The header row must exist before its first line.
    Dataset& e = header();
    // A header already stored needs nothing. A new one is posted so that the line's ID_ENTET has a
    // row to name, put back into edit so entry can go on, and committed with the transaction kept
    // open; from then on a rollback no longer removes it.
    if (e.state() != data::DatasetState::Insert)
        return;
    e.post();
    e.edit();
    e.transaction().commitRetaining();
}

void ProformaRules::linesAfterInsert()
{
    // These copies repeat header values on the line; headerAfterPost rewrites the date and
    // customer when the header is posted later.
    l("DATE_FACT").setValue(h("DATE_FACT").value());
    l("ID_ENTET").setValue(h("ID_PROF").value());
    l("ID_CLIENT").setValue(h("ID_CLIENT").value());
    l("QTE").setValue(1.0);
}

void ProformaRules::reopenFooter()
{
    detail::reopenWith(PIED_PROFORMA(m_dm), QStringLiteral("ID_PROF"), headerId());
}

// ------------------------------------------------------------------ header

void ProformaRules::netToPayStep()
{
    detail::setNetToPay(header());
}

void ProformaRules::totalTtcChange()
{
    // Summed from the stored lines, so a line not yet posted is not counted; without lines the sum
    // is null, not 0.
    h("AUTRES_TAXES")
        .set(moneyFromVariant(db::selectValue(
            header().transaction(),
            QStringLiteral("select sum(AUTRES_TAXES) from LIGNES_PROFORMA where ID_ENTET = :ID"),
            {{QStringLiteral("ID"), h("ID_PROF").value()}})));
    // A proforma without a payment mode, or with one that names no row, bears no stamp duty; the
    // duty's base is the total including tax alone, other taxes left out.
    h("TIMBRE").set(m_stamp.ofPaymentMode(h("ID_REGLEMENT").value(), h("TOTAL_TTC").asMoney()));
    // Called directly as well as through the TIMBRE rule, so the net to pay follows even when the
    // duty stays the same.
    netToPayStep();
}

void ProformaRules::discountRateChange()
{
    detail::discountRateChanged(header());
}

void ProformaRules::discountChange()
{
    detail::discountChanged(header());
}

void ProformaRules::headerAfterInsert()
{
    // Starts the amounts at 0 instead of null. Each assignment also runs its field's rule:
    // TOTAL_HT already sets TOTAL_TTC, which queries the lines and the stamp duty.
    for (const char* amount : {"TOTAL_HT", "TOTAL_TVA", "TOTAL_TTC", "TAUX_REMISE", "REMISE", "TIMBRE"})
        h(amount).set(Money());
}

void ProformaRules::headerAfterPost()
{
    Dataset& s = lines();
    if (s.quiet())
        return;
    // Posted first, so the update below covers this line too and the reopening does not drop what
    // was typed.
    if (s.isEditing())
        s.post();
    // The statement runs in the open transaction and is committed with the proforma.
    db::executeSql(
        header().transaction(),
        QStringLiteral("update LIGNES_PROFORMA set DATE_FACT = :D, ID_CLIENT = :C where ID_ENTET = :ID"),
        {{QStringLiteral("D"), h("DATE_FACT").value()},
         {QStringLiteral("C"), h("ID_CLIENT").value()},
         {QStringLiteral("ID"), h("ID_PROF").value()}});
    // The update bypassed the dataset, so it is reread to show the new date and customer, but just
    // when it holds this proforma's lines. The position is kept by index, counted from 0: index 4
    // is restored among 5 rows, while with 4 rows left the dataset stays where reopen() put it.
    if (s.isActive() && s.param(QStringLiteral("ID_PROF")) == h("ID_PROF").value()) {
        const int row = s.recNo();
        s.reopen();
        if (row >= 0 && row < s.recordCount())
            s.moveTo(row);
    }
}

void ProformaRules::headerBeforeDelete()
{
    const QVariant id = h("ID_PROF").value();
    Dataset& s = lines();
    // A line being edited is dropped, not posted, since the delete below would remove it anyway.
    if (s.isEditing())
        s.cancel();
    // Runs in the header's transaction before the header row goes, so the stored lines do not
    // outlive their proforma.
    db::executeSql(header().transaction(), QStringLiteral("delete from LIGNES_PROFORMA where ID_ENTET = :ID"),
                   {{QStringLiteral("ID"), id}});
    detail::reopenWith(s, QStringLiteral("ID_PROF"), id);
}

// ------------------------------------------------------------------ customer orders

void ProformaRules::orderLinesAfterInsert()
{
    Dataset& order = m_dm.ds(QStringLiteral("ENTET_BC_C"));
    Dataset& s = m_dm.ds(QStringLiteral("LIGNES_BC_C"));
    // Column names differ between the two tables: the line's ID_ENTET takes the order's
    // ID_ENT_BC_C, and ID_TIERS takes ID_TIER.
    s.field(QStringLiteral("DATE_BC")).setValue(currentValue(order, QStringLiteral("DATE_BC")));
    s.field(QStringLiteral("ID_ENTET")).setValue(currentValue(order, QStringLiteral("ID_ENT_BC_C")));
    s.field(QStringLiteral("ID_TIERS")).setValue(currentValue(order, QStringLiteral("ID_TIER")));
    s.field(QStringLiteral("QTE")).setValue(1.0);
}

} // namespace

void installProformaRules(TDM& dm)
{
    // Created before the rules, so both companion queries exist before a handler first reopens
    // them.
    PIED_PROFORMA(dm);
    PIED_BC_C(dm);
    auto* rules = new ProformaRules(dm); // owned by the data module
    rules->install();
}

} // namespace vorta::rules
