/*
 * Keeps the figures of an entry header consistent while it is edited. The first half is pure
 * arithmetic on plain structs; PurchaseRules is the adapter that copies the header's fields into
 * such a struct when a column changes, runs the matching function and writes the results back
 * without firing further rules. Handlers act only while the header is being edited and not quiet,
 * and one flag shared by all of them stops a rule from starting another. Posted or deleted lines
 * act separately: they refresh the VAT footer, and a posted line may also set its article's
 * selling prices.
 */
#include "purchases/rules/purchase_rules.h"

#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/rules/amounts.h"
#include "core/rules/payment_mode.h"
#include "core/rules/stamp_duty.h"
#include "documents/document_data.h"
#include "documents/recovery_period.h"
#include "purchases/attached_invoices.h"

#include <cmath>

namespace vorta::purchases::rules {

using vorta::rules::headerDiscount;
using vorta::rules::headerDiscountRate;
using vorta::rules::netToPay;

// ------------------------------------------------------------------ header totals

void netChanged(HeaderTotals& h)
{
    h.netToPay = netToPay(h.totalTtc, h.otherTaxes, h.stampDuty, h.discount);
}

// The order matters: the net needs the new other taxes and stamp duty, and the rate needs the new
// stamp duty. The discount amount is what stays fixed here; its rate is worked out again from it,
// and becomes 0 when no rate can be computed.
void totalTtcChanged(HeaderTotals& h, Money linesOtherTaxes, bool keepOtherTaxes, const StampRule& stamp)
{
    if (!keepOtherTaxes)
        h.otherTaxes = linesOtherTaxes;
    h.stampDuty =
        vorta::rules::modeStampDuty(stamp.modeBearsStamp, h.totalTtc, h.totalHt + h.totalVat, stamp.duty);
    netChanged(h);
    h.discountRate = headerDiscountRate(h.discount, h.totalTtc, h.stampDuty).value_or(Money());
}

void discountRateChanged(HeaderTotals& h)
{
    h.discount = headerDiscount(h.totalTtc, h.stampDuty, h.discountRate);
    netChanged(h);
}

// Unlike totalTtcChanged, a rate that cannot be computed leaves the old one standing, while the
// net still follows the new discount.
void discountChanged(HeaderTotals& h)
{
    if (const std::optional<Money> rate = headerDiscountRate(h.discount, h.totalTtc, h.stampDuty))
        h.discountRate = *rate;
    netChanged(h);
}

// ------------------------------------------------------------------ import file

void importTotalChanged(ImportHeader& h)
{
    h.landedTotal = h.convertedD10 + h.duties + h.transit + h.transport + h.otherCharges + h.others;
}

void importAmountChanged(ImportHeader& h, bool importFile)
{
    // The rate becomes a whole number of millionths so that the product is exact and rounding
    // happens once. With 1000 + 50 in currency at 134.5: 10,500,000 units x 134,500,000 / 10^8 =
    // 14,122,500 cents, and x 100 brings it back to ten-thousandths, 141,225.00.
    const std::int64_t rate = std::llround(h.exchangeRate * 1e6);
    h.convertedDinars = Money::fromUnits(
        divRoundHalfAway(Int128((h.amountCurrency + h.freight).units()) * rate, Int128(1000000) * 100) * 100);
    // Other documents only get the converted amount; the D10 value and the landed total belong to
    // import files.
    if (!importFile)
        return;
    h.convertedD10 = h.freightDa + h.convertedDinars;
    importTotalChanged(h);
}

// ------------------------------------------------------------------ charges

Money chargeShare(Money ht, Money charge, Money divisor)
{
    if (divisor.isZero())
        return Money();
    // Dividing by 100 times the divisor gives cents, and the final x 100 restores Money's
    // ten-thousandths. A line of 250 out of 1000 with a charge of 100 gets 2,500 cents, that is
    // 25.00. The 128-bit product leaves room for multiplying two scaled amounts.
    return Money::fromUnits(
        divRoundHalfAway(Int128(ht.units()) * charge.units(), Int128(divisor.units()) * 100) * 100);
}

void spreadOverAll(std::vector<SpreadLine>& lines, Money transport, Money others, Money divisor)
{
    for (SpreadLine& l : lines) {
        l.transport = chargeShare(l.ht, transport, divisor);
        l.others = chargeShare(l.ht, others, divisor);
    }
}

// The shares are taken over the goods' own HT, not over headerTotalHt, which only serves as a test
// for zero. With goods of 600 and 400, a service of 500 and a transport of 100, the goods get 60
// and 40 and the service line is not touched.
void spreadOverGoods(std::vector<SpreadLine>& lines, Money transport, Money others, Money headerTotalHt)
{
    Money base;
    for (const SpreadLine& l : lines)
        if (!l.service)
            base += l.ht;
    for (SpreadLine& l : lines) {
        if (l.service)
            continue;
        // With nothing to divide by, the goods lines are set to 0 rather than left with the shares
        // of an earlier run.
        const bool none = headerTotalHt.isZero() || base.isZero();
        l.transport = none ? Money() : chargeShare(l.ht, transport, base);
        l.others = none ? Money() : chargeShare(l.ht, others, base);
    }
}

// ------------------------------------------------------------------ installed rules

namespace {

using data::Dataset;
using data::Field;

// Binds the arithmetic above to the header and line datasets. The handlers keep a pointer to this
// object, so it has to live as long as they can fire.
class PurchaseRules
{
public:
    explicit PurchaseRules(TDM& dm) : m_dm(dm), m_stamp(dm) {}

    void install()
    {
        Dataset& h = m_dm.ENTET_ENTREES();
        auto on = [&](const char* column, std::function<void()> rule) {
            // m_writing is shared by all the columns: while one rule runs, changes it causes in
            // other columns start nothing. It is cleared on an exception too, otherwise a single
            // failed query would silence every header rule from then on.
            h.defineField(QLatin1String(column)).onChange.add([this, rule = std::move(rule)](Field&) {
                if (m_writing || m_dm.ENTET_ENTREES().quiet() || !m_dm.ENTET_ENTREES().isEditing())
                    return;
                m_writing = true;
                try {
                    rule();
                } catch (...) {
                    m_writing = false;
                    throw;
                }
                m_writing = false;
            });
        };
        on("TOTAL_TTC", [this] {
            if (!hasTotals())
                return;
            HeaderTotals t = totals();
            // When the total moves in the course of a change to AUTRES_TAXES, that value is kept
            // and the lines are not summed; in other cases the sum of the lines replaces it.
            const bool keep = field("AUTRES_TAXES").isRunning();
            const Money lines = keep ? Money() : linesOtherTaxes();
            totalTtcChanged(t, lines, keep, stampRule());
            write(t);
        });
        on("TAUX_REMISE", [this] {
            // Rate and discount are computed from each other. The one being changed is the source,
            // so it must not be recomputed from the other in the middle of its own change, where
            // rounding could alter it.
            if (kind() == 1 || field("REMISE").isRunning())
                return;
            HeaderTotals t = totals();
            discountRateChanged(t);
            write(t);
        });
        on("REMISE", [this] {
            if (kind() == 1 || field("TAUX_REMISE").isRunning())
                return;
            HeaderTotals t = totals();
            discountChanged(t);
            write(t);
        });
        for (const char* column : {"TIMBRE", "AUTRES_TAXES"})
            on(column, [this] {
                HeaderTotals t = totals();
                netChanged(t);
                write(t);
            });
        for (const char* column : {"PU_TR", "QTE_TR"})
            on(column, [this] {
                const Money amount =
                    vorta::rules::transportAmount(field("PU_TR").asMoney(), field("QTE_TR").asDouble());
                // Written without rules, as the amount is a result: nothing here works back from
                // it to the price or the quantity.
                field("MONTANT_TR").setValueWithoutRules(QVariant::fromValue(amount));
            });
        on("ID_DEPART", [this] {
            // Emptying ID_DEPART leaves the transport total as it was; only a chosen destination
            // replaces it.
            if (field("ID_DEPART").isRunning() || field("ID_DEPART").isNull())
                return;
            const QVariant price = db::selectValue(
                m_dm.TR_VORTA, QStringLiteral("SELECT PU_TR FROM DESTINATION WHERE ID_DESTINATION = :ID"),
                {{QStringLiteral("ID"), field("ID_DEPART").value()}});
            field("TOTAL_TRANSPORT_HT").setValueWithoutRules(QVariant::fromValue(moneyFromVariant(price)));
        });
        for (const char* column : {"MONTANT_DEVISE", "FRET", "FRET_DA"})
            on(column, [this] {
                ImportHeader i = importHeader();
                importAmountChanged(i, kind() == 1);
                write(i, kind() == 1);
            });
        // The column name is captured by value as a pointer to a string literal, so it is still
        // valid when the handler runs long after this loop.
        for (const char* column : {"CV_DINARS", "CV_D10", "AUTRES_CHARGES", "TOTAL_DD_HT",
                                   "TOTAL_TRANSITE_HT", "TOTAL_TRANSPORT_HT", "TOTAL_AUTRES_HT"})
            on(column, [this, column] {
                if (kind() != 1)
                    return;
                ImportHeader i = importHeader();
                // Only a change of CV_DINARS rebuilds CV_D10: with FRET_DA 500 and CV_DINARS
                // 141,225 it becomes 141,725. A change of CV_D10 itself is kept as entered and
                // goes straight into the total.
                if (QLatin1String(column) == QLatin1String("CV_DINARS"))
                    i.convertedD10 = i.freightDa + i.convertedDinars;
                importTotalChanged(i);
                write(i, true);
            });

        m_dm.ENTREES().afterPost.add([this](Dataset& d) {
            if (!d.quiet())
                updateSellingPrices(d);
        });

        // The invoices attached to a header go with it (else they stay behind, counted by nobody's
        // header, still offered to the supplier's settlement).
        h.beforeDelete.add([](Dataset& d) {
            // Runs in the header's own transaction, so rolling back the deletion brings the
            // attached invoices back as well.
            db::executeSql(d.transaction(), QStringLiteral("DELETE FROM FACT_DD_JOINTE WHERE ID_DD = :ID"),
                           {{QStringLiteral("ID"), d.field(QStringLiteral("ID_ENT_ENT")).value()}});
        });

        // The VAT footer of the entry screen follows every line stored or deleted.
        Dataset& footer = PIED_ACHAT(m_dm);
        // A closed footer stays closed, and quiet line changes are passed over, so whoever posts
        // lines quietly has to reopen the footer if it must be current.
        auto reopenFooter = [&footer](Dataset& d) {
            if (!d.quiet() && footer.isActive())
                footer.reopen();
        };
        m_dm.ENTREES().afterPost.add(reopenFooter);
        m_dm.ENTREES().afterDelete.add(reopenFooter);
    }

private:
    Field& field(const char* column) const { return m_dm.ENTET_ENTREES().field(QLatin1String(column)); }
    // Read from the current row at each use, because the same handlers serve documents of every
    // kind.
    int kind() const { return field("NATURE_ENTREE").asInt(); }
    bool hasTotals() const { return kind() != 1 && kind() != 10; }

    HeaderTotals totals() const
    {
        HeaderTotals t;
        t.totalHt = field("TOTAL_HT").asMoney();
        t.totalVat = field("TOTAL_TVA").asMoney();
        t.totalTtc = field("TOTAL_TTC").asMoney();
        t.otherTaxes = field("AUTRES_TAXES").asMoney();
        t.stampDuty = field("TIMBRE").asMoney();
        t.discountRate = field("TAUX_REMISE").asMoney();
        t.discount = field("REMISE").asMoney();
        t.netToPay = field("NET_A_PAYER").asMoney();
        return t;
    }
    void put(const char* column, Money value) const
    {
        // An equal value is not written again, but a null column is always filled, so a computed 0
        // is stored as 0 and not left empty.
        if (field(column).asMoney() != value || field(column).isNull())
            field(column).setValueWithoutRules(QVariant::fromValue(value));
    }
    // TOTAL_HT, TOTAL_TVA and TOTAL_TTC are inputs of the rules and are not written back.
    void write(const HeaderTotals& t) const
    {
        put("AUTRES_TAXES", t.otherTaxes);
        put("TIMBRE", t.stampDuty);
        put("TAUX_REMISE", t.discountRate);
        put("REMISE", t.discount);
        put("NET_A_PAYER", t.netToPay);
    }
    ImportHeader importHeader() const
    {
        ImportHeader i;
        i.amountCurrency = field("MONTANT_DEVISE").asMoney();
        i.freight = field("FRET").asMoney();
        i.freightDa = field("FRET_DA").asMoney();
        i.exchangeRate = field("TAUX_CHANGE").asDouble();
        i.convertedDinars = field("CV_DINARS").asMoney();
        i.convertedD10 = field("CV_D10").asMoney();
        i.duties = field("TOTAL_DD_HT").asMoney();
        i.transit = field("TOTAL_TRANSITE_HT").asMoney();
        i.transport = field("TOTAL_TRANSPORT_HT").asMoney();
        i.others = field("TOTAL_AUTRES_HT").asMoney();
        i.otherCharges = field("AUTRES_CHARGES").asMoney();
        return i;
    }
    void write(const ImportHeader& i, bool importFile) const
    {
        put("CV_DINARS", i.convertedDinars);
        if (!importFile)
            return;
        put("CV_D10", i.convertedD10);
        put("TOTAL_D10_DA", i.landedTotal);
    }

    // Sums the lines as the database holds them, so a line still being edited is not counted until
    // it is posted. A header without a key yet has no lines to sum.
    Money linesOtherTaxes() const
    {
        const QVariant id = field("ID_ENT_ENT").value();
        if (id.isNull())
            return Money();
        return moneyFromVariant(db::selectValue(
            m_dm.TR_VORTA,
            QStringLiteral("SELECT SUM(AUTRES_TAXES) FROM ENTREES WHERE ID_ENTETE = :ID_ENTETE"),
            {{QStringLiteral("ID_ENTETE"), id}}));
    }
    StampRule stampRule() const
    {
        StampRule s;
        // Only the mode's yes or no is wanted here, hence the zero amount; the duty itself is
        // computed later through the function below.
        s.modeBearsStamp = m_stamp.ofMode(field("ID_REGLEMENT").value(), Money()).bears;
        s.duty = [this](Money amount) { return m_stamp.F_calcul_timbre(amount); };
        return s;
    }

    // In average-cost companies a purchase line's selling price becomes the article's three prices
    // when the settings ask for it.
    void updateSellingPrices(Dataset& lines)
    {
        // A line without an article or with a price of 0 changes nothing, so an empty price cannot
        // wipe those of the article. ACT_PRIX_V must be 1, and TAUX_IFU 2 rules the update out. A
        // line at 150 then sets all three prices to 150, in the line's transaction, so both are
        // kept or undone together.
        const Money price = lines.field(QStringLiteral("PRIX_VENTE")).asMoney();
        if (lines.field(QStringLiteral("ID_ARTICLE")).isNull() || price.isZero())
            return;
        Dataset& p = m_dm.PARAMETRES();
        Dataset& company = m_dm.DOSSIERS();
        if (!documents::hasCurrentRow(p) || p.field(QStringLiteral("ACT_PRIX_V")).asInt() != 1)
            return;
        if (documents::hasCurrentRow(company) && company.field(QStringLiteral("TAUX_IFU")).asInt() == 2)
            return;
        db::executeSql(
            lines.transaction(),
            QStringLiteral("UPDATE ARTICLES SET PRIX_V1 = :P, PRIX_V2 = :P, PRIX_V3 = :P WHERE ID_ART = :A"),
            {{QStringLiteral("P"), QVariant::fromValue(price)},
             {QStringLiteral("A"), lines.field(QStringLiteral("ID_ARTICLE")).value()}});
    }

    TDM& m_dm;
    vorta::rules::StampDuty m_stamp;
    bool m_writing = false;
};

} // namespace

Dataset& PIED_ACHAT(TDM& dm)
{
    // Looked up by name first, so repeated calls share one dataset and the rules refresh the same
    // footer the screen shows.
    if (Dataset* d = dm.findDataset(QStringLiteral("PIED_ACHAT")))
        return *d;
    return dm.addDataset(
        QStringLiteral("PIED_ACHAT"), TDM::On::Company,
        {QStringLiteral("select TAUX_TVA as TAUX, sum(HT_AVANT_REMISE) as HTAVR, sum(REMISES) as REMISE,"),
         QStringLiteral("sum(HT) as HT, sum(TVA) as TVA, sum(TTC) as TCC"), QStringLiteral("from ENTREES"),
         QStringLiteral("where ID_ENTETE = :ID_ENT_ENT"), QStringLiteral("group by TAUX_TVA"),
         QStringLiteral("order by TAUX_TVA")});
}

// Meant to run once per data module: each call adds another full set of handlers.
void installPurchaseRules(TDM& dm)
{
    installAttachedInvoiceRules(dm);
    documents::proposeRecoveryPeriod(dm.ds(QStringLiteral("FACT_DD_JOINT")), QStringLiteral("DATE_FACT"));
    auto* rules = new PurchaseRules(dm); // owned by the data module, as the other rules are
    rules->install();
}

} // namespace vorta::purchases::rules
