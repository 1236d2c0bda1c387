/*
 * Turns a picked article into the values of the current sales line, then re-checks and recomputes
 * that line as the user moves between columns. The free functions hold the price and discount
 * arithmetic and touch no dataset, so they can be used without a line. fillFromPick writes the
 * cost and the price before discount; columnLeft later reads both back to derive the discount, the
 * net price and the warnings. Totals come last: postAndShowTotals posts the line before showTotals
 * reads the document's lines through the transaction. The methods share the data module's SORTIES
 * and ENTET_SORTIES datasets, so both must stand on the right rows when a method is called.
 */
#include "sales/ui/sale_lines.h"

#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/rules/amounts.h"
#include "core/rules/stamp_duty.h"
#include "core/rules/stock_guard.h"
#include "core/stock/stock_procedures.h"
#include "masterdata/catalogue.h"
#include "masterdata/pricing.h"
#include "sales/sales_common.h"
#include "sales/sales_kind.h"

namespace vorta::sales::ui {

using data::Dataset;
using detail::currentValue;
using namespace line_texts;

namespace {

QString text(const char* s)
{
    return QString::fromUtf8(s);
}

// A level holding 0 falls through to the next one exactly like an empty one, so a rate of 0 lets
// the margin decide.
bool isSet(const std::optional<Money>& v)
{
    return v && !v->isZero();
}

// Keeps a NULL column apart from a stored 0, which a plain conversion to Money would lose.
std::optional<Money> optionalMoney(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return moneyFromVariant(v);
}

// The article's row, read by its id.
struct Article
{
    QVariantMap values;
    // Keys are upper-case column names, so callers must pass upper case. A column that is absent
    // gives an invalid QVariant, which reads as null, or as 0 through toLongLong.
    QVariant operator[](const char* column) const { return values.value(QLatin1String(column)); }
};

// An unknown id gives an Article with an empty map rather than an error; callers test
// values.isEmpty() where the difference matters.
Article readArticle(db::Transaction& tr, qint64 id)
{
    Article a;
    db::Query q(tr, QStringLiteral("SELECT * FROM ARTICLES WHERE ID_ART = :ID"));
    q.bind(QStringLiteral("ID"), id);
    q.open();
    if (q.next())
        for (int c = 0; c < q.columnCount(); ++c)
            a.values.insert(q.columns()[size_t(c)].name.toUpper(), q.value(c));
    return a;
}

// Both conditions are needed: an article with GESTION_STOCK 1 but MATIERE 1, which columnLeft
// treats as a service, is left out of the stock tests.
bool takesStockManagement(const Article& a)
{
    return a["GESTION_STOCK"].toLongLong() == 1 && a["MATIERE"].toLongLong() != 1;
}

// The cost of one entry reference of an article in a depot at a date (GET_COUT_REF_ENTREE); 0 when
// the depot holds no such batch (a service, an article without stock management).
Money batchCost(TDM_REF_ENTREE& module, const QVariant& depot, const QDate& date, qint64 article,
                const QString& refEntree)
{
    Dataset& q = module.ds(QStringLiteral("GET_COUT_REF_ENTREE"));
    // The dataset belongs to the module and may still be open on another batch; closing it first
    // makes the open below run with the new parameters.
    q.close();
    q.setParam(QStringLiteral("ID_MAGAZIN"), depot);
    q.setParam(QStringLiteral("DATE_OPER"), date);
    q.setParam(QStringLiteral("ID_ARTICLE"), article);
    q.setParam(QStringLiteral("REF_ENTREE"), refEntree);
    q.open();
    Money cost;
    if (!q.isEmpty())
        cost = optionalMoney(q.field(QStringLiteral("COUT")).value()).value_or(Money());
    q.close();
    return cost;
}

} // namespace

// The first rule that applies wins. The catalogue is tested for presence, not for zero, so a
// catalogue price of 0 is used as it is. With a cost of 80, no cession or catalogue, a rate of 0
// and a margin of 15, the rate is passed over and the price is 80 + 15 = 95, whatever the level's
// own price says.
Money saleLinePrice(bool cession, Money cost, std::optional<Money> catalogue, bool wholesale,
                    const PriceLevel& retail, const PriceLevel& wholesaleLevel)
{
    if (cession)
        return cost;
    if (catalogue)
        return *catalogue;
    const PriceLevel& level = wholesale ? wholesaleLevel : retail;
    if (isSet(level.rate))
        return masterdata::levelSalePrice(cost, level.rate, std::nullopt, std::nullopt).rounded(2);
    if (isSet(level.margin))
        return cost + *level.margin;
    return level.price.value_or(Money());
}

// The retail branch reuses saleLinePrice with cession and catalogue already ruled out, so the
// empty wholesale level it passes is not read. The expiry test comes last because it overrides the
// other results: with a catalogue price of 90 and a list price of 100, an ordinary article sells
// at 90 and an expiring one at 100.
Money entryReferenceLinePrice(bool cession, Money cost, std::optional<Money> catalogue, bool wholesale,
                              const PriceLevel& retail, Money listPrice, bool expiring)
{
    if (cession)
        return cost;
    Money price;
    if (catalogue)
        price = *catalogue;
    else if (wholesale)
        price = listPrice;
    else
        price = saleLinePrice(false, cost, std::nullopt, false, retail, PriceLevel{});
    return expiring ? listPrice : price;
}

Money discountFromRate(Money priceBeforeDiscount, Money ratePercent)
{
    return rules::unitDiscount(priceBeforeDiscount, ratePercent);
}

// The zero test avoids dividing by zero. Rounding loses detail: a discount of 1 on a price of 700
// gives 0.14 %, and 0.14 % of 700 is only 0.98, so a typed discount must not be recomputed from
// this rate.
Money rateFromDiscount(Money priceBeforeDiscount, Money discount)
{
    if (priceBeforeDiscount.isZero())
        return Money();
    return (discount * Money::fromInt(100) / priceBeforeDiscount).rounded(2);
}

QStringList SaleLines::priceColumns()
{
    return {QStringLiteral("P_U_A_REM"), QStringLiteral("PRIX_UNITAIRE"), QStringLiteral("TAUX_REMISE"),
            QStringLiteral("REMISE")};
}

// Stores references and plain pointers without taking ownership: the data module, the interaction
// object, the guard and the reference module must outlive this object.
SaleLines::SaleLines(TDM& dm, UserInteraction& ui, int kind, rules::StockGuard* guard,
                     TDM_REF_ENTREE* refModule)
    : m_dm(dm), m_ui(ui), m_kind(kind), m_guard(guard), m_refModule(refModule)
{
}

// ------------------------------------------------------------------ picking

bool SaleLines::fillFromPick(const PickedArticle& picked)
{
    Dataset& s = m_dm.SORTIES();
    Dataset& h = m_dm.ENTET_SORTIES();
    // Tested before anything is read or written, so a call without a line in edit or without a
    // real article id changes nothing.
    if (!s.isEditing() || picked.article <= 0)
        return false;
    db::Transaction& tr = m_dm.TR_VORTA;
    // The picked row names its article by id: two articles sharing a reference cannot be mixed up.
    const Article a = readArticle(tr, picked.article);
    if (a.values.isEmpty())
        return false;

    const QVariant document = currentValue(h, QStringLiteral("ID_ENT_SORT"));
    // Counts the document's other lines with this article. IS DISTINCT FROM matters for a new line
    // whose ID_SORTIE is still NULL: an ordinary <> would compare to NULL and count no line at
    // all.
    const qint64 others =
        db::selectValue(
            tr,
            QStringLiteral("SELECT COUNT(*) FROM SORTIES WHERE ID_ENTETE = :ID AND ID_ARTICLE = :ART "
                           "AND ID_SORTIE IS DISTINCT FROM :LINE"),
            {{QStringLiteral("ID"), document},
             {QStringLiteral("ART"), picked.article},
             {QStringLiteral("LINE"), s.field(QStringLiteral("ID_SORTIE")).value()}})
            .toLongLong();
    // Only a warning: the filling goes on and the same article may stand on several lines.
    if (others > 0)
        m_ui.warn(text(kAlreadyOnDocument));

    s.field(QStringLiteral("ID_ARTICLE")).setValue(picked.article);
    // Applies to a line being inserted; changing the article of an existing line skips it. A
    // listed stock of 0 passes here, since the typed quantity is tested later in columnLeft.
    if (s.state() == data::DatasetState::Insert && takesStockManagement(a) && !bringsStockBack(m_kind) &&
        picked.stock < 0) {
        m_ui.warn(text(kNegativeQuantity));
        s.field(QStringLiteral("ID_ARTICLE")).clear();
        return false;
    }

    struct Copy
    {
        const char* from;
        const char* to;
    };
    // Article column first, line column second; the pairs are spelled out because several names
    // differ, such as CPTE_CONSOM to CPTE_CONS and POIDS to POIDS_U.
    for (const Copy& c :
         {Copy{"ID_UNITE", "ID_UNITE"}, Copy{"ID_FAMILLE", "ID_FAMILLE"}, Copy{"TAUX_TVA", "TAUX_TVA"},
          Copy{"CPTE_VENTE", "CPTE_VENTE"}, Copy{"CPTE_ACHAT", "CPTE_ACHAT"},
          Copy{"CPTE_STOCK", "CPTE_STOCK"}, Copy{"CPTE_CONSOM", "CPTE_CONS"},
          Copy{"AUTRE_TAXE", "AUTRE_TAXE_U"}, Copy{"CBM", "CBM_U"}, Copy{"VOLUME", "VOLUME"},
          Copy{"ALCOOL", "ALCOOL"}, Copy{"POIDS", "POIDS_U"}, Copy{"PALETTES", "QUANTITE_PALETTE_U"},
          Copy{"CONDITIONNEMENT", "QUANTITE_CONDITIONNE_U"}})
        s.field(QLatin1String(c.to)).setValue(a[c.from]);
    if (picked.refEntree)
        s.field(QStringLiteral("REF_ENTREE")).setValue(stock::storedEntryReference(*picked.refEntree));
    s.field(QStringLiteral("STOCK")).setValue(picked.stock);

    // The cost of the line: the batch's own cost when it draws on an entry reference, else the
    // depot's running average; both at the document's date.
    const QVariant depot = currentValue(h, QStringLiteral("ID_MAGAZIN"));
    const QDate date = currentValue(h, QStringLiteral("DATE_PIECE")).toDate();
    Money cost;
    // A cost carried by the row wins over any lookup, even when it is 0. Otherwise the cost stays
    // 0 if the header has no depot or no valid date, or if a batch is picked without the reference
    // module.
    if (picked.cost) {
        cost = *picked.cost;
    } else if (!depot.isNull() && date.isValid()) {
        if (picked.refEntree) {
            if (m_refModule)
                cost = batchCost(*m_refModule, depot, date, picked.article, *picked.refEntree);
        } else {
            cost = stock::depotAverageCost(tr, int(picked.article), depot.toInt(), date).value_or(Money());
        }
    }
    // Kept on the line as well as used for the price below: columnLeft compares PRIX_UNITAIRE with
    // it to warn about a sale at or below cost.
    s.field(QStringLiteral("CR_U")).set(cost);

    const std::optional<Money> catalogue =
        masterdata::cataloguePrice(tr, currentValue(h, QStringLiteral("ID_CLIENT")), picked.article);
    const bool cession = currentValue(h, QStringLiteral("CESSION")).toLongLong() == 1;
    // Any value other than 0 makes the document wholesale, whereas CESSION has to be exactly 1.
    const bool wholesale = currentValue(h, QStringLiteral("REFACTION")).toLongLong() != 0;
    const PriceLevel retail{optionalMoney(a["TAUX_M1"]), optionalMoney(a["MARGE1"]),
                            optionalMoney(a["PRIX_V1"])};
    const PriceLevel trade{optionalMoney(a["TAUX_M2"]), optionalMoney(a["MARGE2"]),
                           optionalMoney(a["PRIX_V2"])};
    // An engaged refEntree selects the batch rules even when its text is empty. Either branch sets
    // the price before discount; this method does not write PRIX_UNITAIRE itself.
    if (picked.refEntree) {
        const bool expiring = a["PEREMPTION"].toLongLong() == 1;
        s.field(QStringLiteral("P_U_A_REM"))
            .set(entryReferenceLinePrice(cession, cost, catalogue, wholesale, retail, picked.listPrice,
                                         expiring));
    } else {
        s.field(QStringLiteral("P_U_A_REM"))
            .set(saleLinePrice(cession, cost, catalogue, wholesale, retail, trade));
    }
    return true;
}

// ------------------------------------------------------------------ columns

QString SaleLines::columnEntered(const QString& field)
{
    Dataset& s = m_dm.SORTIES();
    if (field == QLatin1String("ID_UNITE") && s.isEditing() &&
        s.field(QStringLiteral("ID_ARTICLE")).isNull()) {
        m_ui.warn(text(kArticleRequired));
        return QStringLiteral("DETAIL_VENTEDESIGANTION");
    }
    return {};
}

// Asks the guard whether the line's quantity can leave the depot, without keeping anything the
// test writes. Answers true untested when there is no guard, the kind brings stock back, DESTOCKER
// is not 1 or the article has no stock management.
bool SaleLines::stockAccepts()
{
    Dataset& s = m_dm.SORTIES();
    Dataset& h = m_dm.ENTET_SORTIES();
    if (!m_guard || bringsStockBack(m_kind) || s.field(QStringLiteral("DESTOCKER")).asInt() != 1)
        return true;
    db::Transaction& tr = s.transaction();
    const Article a = readArticle(tr, s.field(QStringLiteral("ID_ARTICLE")).asInt());
    if (!takesStockManagement(a))
        return true;
    // An edited line passes its own id so that the guard can tell it from the others; a line being
    // inserted passes none.
    std::optional<qint64> lineId;
    if (s.state() == data::DatasetState::Edit)
        lineId = s.field(QStringLiteral("ID_SORTIE")).asInt();
    QVariant depot = currentValue(h, QStringLiteral("ID_MAGAZIN"));
    QDate date = currentValue(h, QStringLiteral("DATE_PIECE")).toDate();
    // The header decides the depot and date; the line's own values serve only where the header has
    // none.
    if (depot.isNull())
        depot = s.field(QStringLiteral("ID_MAGAZIN")).value();
    if (!date.isValid())
        date = s.field(QStringLiteral("DATE_PIECE")).asDate();
    // The guard may store the line to test it; nothing it writes stays.
    db::executeSql(tr, QStringLiteral("SAVEPOINT SALES_LINE_COLUMN_GUARD"));
    std::optional<QString> refusal;
    try {
        refusal = m_guard->check(s.field(QStringLiteral("ID_ARTICLE")).asInt(), depot.toLongLong(), date,
                                 s.field(QStringLiteral("QUANTITE")).asDouble(), lineId,
                                 s.field(QStringLiteral("REF_ENTREE")).asString());
    } catch (...) {
        // Rolling back to a savepoint undoes the work but leaves the savepoint itself in place,
        // hence the release after it. ONLY limits the release to this one. Both run before the
        // rethrow so that the transaction stays usable without the guard's writes.
        db::executeSql(tr, QStringLiteral("ROLLBACK TO SAVEPOINT SALES_LINE_COLUMN_GUARD"));
        db::executeSql(tr, QStringLiteral("RELEASE SAVEPOINT SALES_LINE_COLUMN_GUARD ONLY"));
        throw;
    }
    // The same undo runs when the guard accepts: the test must leave no line behind, as the real
    // one is stored by the post.
    db::executeSql(tr, QStringLiteral("ROLLBACK TO SAVEPOINT SALES_LINE_COLUMN_GUARD"));
    db::executeSql(tr, QStringLiteral("RELEASE SAVEPOINT SALES_LINE_COLUMN_GUARD ONLY"));
    // A refusal with an empty text still refuses, but shows nothing here; columnLeft then shows
    // its own short-stock message in either case.
    if (refusal && !refusal->isEmpty())
        m_ui.warn(*refusal);
    return !refusal;
}

// The blocks run in a fixed order: the minimum price, then the discount, then the quantity, then
// the cost, so the cost warning sees the net price just computed. A missing article or a refused
// quantity returns at once; a price below the minimum only records the focus and carries on.
QString SaleLines::columnLeft(const QString& field)
{
    Dataset& s = m_dm.SORTIES();
    Dataset& h = m_dm.ENTET_SORTIES();
    if (!s.isEditing())
        return {};
    const QString pua = QStringLiteral("P_U_A_REM");
    const QString pu = QStringLiteral("PRIX_UNITAIRE");

    if (field == QLatin1String("ID_ARTICLE") && s.field(QStringLiteral("ID_ARTICLE")).isNull()) {
        m_ui.warn(text(kArticleRequired));
        return QStringLiteral("DETAIL_VENTEDESIGANTION");
    }

    QString focus;
    if (field == pua || field == pu) {
        const Article a = readArticle(s.transaction(), s.field(QStringLiteral("ID_ARTICLE")).asInt());
        const std::optional<Money> minimum = optionalMoney(a["PRIX_V3"]);
        // A price equal to the minimum passes: with PRIX_V3 at 50, 49.99 is refused and 50
        // accepted. Whichever price column was left, P_U_A_REM is the one reset to 0 and given the
        // focus.
        if (isSet(minimum) && s.field(field).asMoney() < *minimum) {
            m_ui.warn(text(kBelowMinimum));
            s.field(pua).set(Money());
            focus = pua;
        }
    }
    // Whichever of the two was typed is kept and the other derived from it, then the net price
    // follows. With P_U_A_REM at 200, a rate of 10 gives a discount of 20 and a PRIX_UNITAIRE of
    // 180; typing the discount 20 gives back the rate 10.
    if (field == QLatin1String("TAUX_REMISE") || field == QLatin1String("REMISE")) {
        const Money before = s.field(pua).asMoney();
        Money discount;
        if (field == QLatin1String("TAUX_REMISE")) {
            discount = discountFromRate(before, s.field(QStringLiteral("TAUX_REMISE")).asMoney());
            s.field(QStringLiteral("REMISE")).set(discount);
        } else {
            discount = s.field(QStringLiteral("REMISE")).asMoney();
            s.field(QStringLiteral("TAUX_REMISE")).set(rateFromDiscount(before, discount));
        }
        s.field(pu).set(before - discount);
        s.field(QStringLiteral("REMISES"))
            .set(rules::perQuantity(s.field(QStringLiteral("QUANTITE")).asDouble(), discount));
    }
    if (field == QLatin1String("QUANTITE_PALETTES") || field == QLatin1String("QUANTITE_CONDITIONNE") ||
        field == QLatin1String("QUANTITE")) {
        const data::Field& q = s.field(QStringLiteral("QUANTITE"));
        // Leaving the pallet or pack column tests QUANTITE too, not the column left. An empty
        // quantity skips the guard and is refused just below with the negative-quantity text; 0 is
        // not refused there.
        if (!q.isNull() && !bringsStockBack(m_kind) && !stockAccepts()) {
            m_ui.warn(text(kShortStock));
            if (m_clearRefused)
                s.field(QStringLiteral("QUANTITE")).setValue(0);
            return QStringLiteral("QUANTITE");
        }
        if (q.isNull() || q.asDouble() < 0) {
            m_ui.warn(text(kNegativeQuantity));
            return QStringLiteral("QUANTITE");
        }
    }
    if (field == pu || field == pua || field == QLatin1String("TAUX_REMISE") ||
        field == QLatin1String("REMISE")) {
        const bool cession = currentValue(h, QStringLiteral("CESSION")).toLongLong() == 1;
        const Article a = readArticle(s.transaction(), s.field(QStringLiteral("ID_ARTICLE")).asInt());
        const bool service = a["MATIERE"].toLongLong() == 1;
        // Warns without blocking or moving the focus. The negated comparison includes equality:
        // with CR_U at 80, a net price of 80 warns and 80.01 does not. An article that cannot be
        // read gives no warning.
        if (!cession && !bringsStockBack(m_kind) && !service && !a.values.isEmpty() &&
            !(s.field(QStringLiteral("CR_U")).asMoney() < s.field(pu).asMoney()))
            m_ui.warn(text(kBelowCost));
    }
    return focus;
}

// ------------------------------------------------------------------ totals

void SaleLines::showTotals(bool stampDuty)
{
    Dataset& h = m_dm.ENTET_SORTIES();
    const QVariant document = h.field(QStringLiteral("ID_ENT_SORT")).value();
    Dataset& footer = m_dm.ds(QStringLiteral("PIED_VENTE"));
    // Closed and reopened so that the footer query runs again for this document and picks up lines
    // posted since.
    footer.close();
    footer.setParam(QStringLiteral("Entet"), document);
    footer.open();

    // Computed from the transaction and the document id, not from the line in the grid, so amounts
    // still being edited do not count until they are posted.
    const detail::LineTotals totals = detail::storedLineTotals(m_dm.TR_VORTA, document);
    detail::writeHeaderTotals(h, totals);
    const Money ht = totals.ht, vat = totals.vat;
    if (!stampDuty)
        return;
    // The duty follows the document's own payment mode, as the save computes it.
    h.field(QStringLiteral("TIMBRE"))
        .set(rules::StampDuty(m_dm, &m_ui)
                 .ofPaymentMode(h.field(QStringLiteral("ID_REGLEMENT")).value(), ht + vat));
}

bool SaleLines::postAndShowTotals(bool stampDuty, bool backToEdit)
{
    Dataset& s = m_dm.SORTIES();
    // With no line in edit there is nothing to post: the totals are simply refreshed and the
    // result is true.
    if (s.isEditing()) {
        try {
            s.post();
        } catch (const data::ValidationError& e) {
            m_ui.warn(e.message());
            return false;
        }
        if (backToEdit)
            s.edit();
    }
    showTotals(stampDuty);
    return true;
}

} // namespace vorta::sales::ui
