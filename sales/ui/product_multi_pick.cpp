/*
 * Holds a pick list of articles with quantities and prices, and turns the chosen rows into lines
 * of the current sale, transfer or purchase document. fill() or fillWithLastPurchasePrices() loads
 * the rows, the setters change one row and recompute its amounts, and AjouterClick() appends; the
 * tag given at construction decides which kind of line is made. Sales and transfers can also take
 * whole batches from a second dataset. An append method answers true when it posted a line or had
 * nothing to add, and false when the dataset refused the line, which stops the run.
 */
#include "sales/ui/product_multi_pick.h"

#include "core/dm/tdm.h"
#include "core/rules/amounts.h"
#include "core/stock/stock_procedures.h"
#include "masterdata/catalogue.h"
#include "sales/sales_common.h"
#include "sales/ui/sale_lines.h"

#include <algorithm>
#include <map>

namespace vorta::sales::ui {

using data::Dataset;
using detail::currentValue;

namespace {

double asNumber(const QVariant& v)
{
    return v.userType() == qMetaTypeId<Money>() ? v.value<Money>().toDouble() : v.toDouble();
}

// Keeps an unset column apart from a stored zero: null gives no value, 0 gives a Money of zero.
std::optional<Money> optionalMoney(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return moneyFromVariant(v);
}

// Reads the whole article row into a map keyed by upper-case column name. An empty map means there
// is no such article, and the append methods test for exactly that.
QVariantMap readArticle(db::Transaction& tr, qint64 id)
{
    QVariantMap a;
    db::Query q(tr, QStringLiteral("SELECT * FROM ARTICLES WHERE ID_ART = :ID"));
    q.bind(QStringLiteral("ID"), id);
    q.open();
    if (q.next())
        for (int c = 0; c < q.columnCount(); ++c)
            a.insert(q.columns()[size_t(c)].name.toUpper(), q.value(c));
    return a;
}

// Tells whether the document already has a line of the article; the sale and transfer methods add
// one line per article. A document without an identifier has none. The table name goes in as text
// because a name cannot be a bound parameter, so pass only fixed names, never input.
bool hasLineOf(db::Transaction& tr, const QString& table, const QVariant& document, qint64 article)
{
    if (document.isNull())
        return false;
    return db::selectValue(
               tr,
               QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_ENTETE = :ID AND ID_ARTICLE = :ART")
                   .arg(table),
               {{QStringLiteral("ID"), document}, {QStringLiteral("ART"), article}})
               .toLongLong() > 0;
}

// The depot's running average of the article at the date; 0 when it never moved there.
Money averageCost(db::Transaction& tr, qint64 article, const QVariant& depot, const QDate& date)
{
    if (depot.isNull() || !date.isValid())
        return Money();
    return stock::depotAverageCost(tr, int(article), depot.toInt(), date).value_or(Money());
}

// The retail price of a line appended by the multi-pick: the cost on a cession invoice, else the
// customer's catalogue price (when `catalogue` is asked for), else the retail level of the article.
// The document's wholesale flag plays no part here.
Money retailPrice(bool cession, Money cost, std::optional<Money> catalogue, const QVariantMap& a)
{
    const PriceLevel retail{optionalMoney(a.value(QStringLiteral("TAUX_M1"))),
                            optionalMoney(a.value(QStringLiteral("MARGE1"))),
                            optionalMoney(a.value(QStringLiteral("PRIX_V1")))};
    return saleLinePrice(cession, cost, catalogue, false, retail, PriceLevel{});
}

// The retail price of the article `a` on the current sales header, as a line appended by the
// multi-pick takes it; the article's cost is read only where the price is drawn from it.
Money documentRetailPrice(TDM& dm, const QVariantMap& a)
{
    db::Transaction& tr = dm.TR_VORTA;
    const Dataset& h = dm.ENTET_SORTIES();
    const qint64 article = a.value(QStringLiteral("ID_ART")).toLongLong();
    const std::optional<Money> catalogue =
        masterdata::cataloguePrice(tr, currentValue(h, QStringLiteral("ID_CLIENT")), article);
    const bool cession = currentValue(h, QStringLiteral("CESSION")).toLongLong() == 1;
    // A zero rate or margin counts as unset, the same as null.
    auto set = [&](const char* column) {
        const std::optional<Money> v = optionalMoney(a.value(QLatin1String(column)));
        return v && !v->isZero();
    };
    // Reading the average cost takes more database work, so it is done only on a cession, or when
    // no catalogue price exists and the retail level has a rate or margin. An article with MARGE1
    // = 20 and no catalogue price needs it; one with only PRIX_V1 set does not, and a zero cost is
    // passed on.
    const bool fromCost = cession || (!catalogue && (set("TAUX_M1") || set("MARGE1")));
    const Money cost = fromCost ? averageCost(tr, article, currentValue(h, QStringLiteral("ID_MAGAZIN")),
                                              currentValue(h, QStringLiteral("DATE_PIECE")).toDate())
                                : Money();
    return retailPrice(cession, cost, catalogue, a);
}

void copyArticle(Dataset& lines, const QVariantMap& a,
                 std::initializer_list<std::pair<const char*, const char*>> copies)
{
    for (const auto& [from, to] : copies)
        lines.field(QLatin1String(to)).setValue(a.value(QLatin1String(from)));
}

} // namespace

ProductMultiPick::ProductMultiPick(TDM& dm, UserInteraction& ui, int tag, Dataset* batches)
    : m_dm(dm), m_ui(ui), m_tag(tag), m_batches(batches)
{
}

namespace {

// A price with the article's VAT, to the cent.
Money withTax(Money price, Money rate)
{
    // The product is taken before the division and rounded once at the end: 9.99 at 19 gives 9.99
    // * 119 / 100 = 11.8881, so 11.89.
    return (price * (Money::fromInt(100) + rate) / Money::fromInt(100)).rounded(2);
}

} // namespace

void ProductMultiPick::fill(Dataset& list)
{
    m_rows.clear();
    if (!list.isActive())
        return;
    list.fetchAll();
    // Every article's VAT rate in one read: the list of articles carries prices before tax only.
    std::map<qint64, Money> rates;
    {
        db::Query q(m_dm.TR_VORTA, QStringLiteral("SELECT ID_ART, TAUX_TVA FROM ARTICLES"));
        q.open();
        while (q.next())
            rates[q.value(0).toLongLong()] = moneyFromVariant(q.value(1));
    }
    // A column the list does not have reads as a null value instead of failing, so lists with
    // fewer columns can be shown too.
    auto cell = [&](int r, const char* column) {
        const data::Field* f = list.findField(QLatin1String(column));
        return f ? list.valueAt(r, f->index()) : QVariant();
    };
    for (int r = 0; r < list.recordCount(); ++r) {
        ProductPickRow row;
        row.article = cell(r, "ID_ARTICLE").toLongLong();
        row.reference = cell(r, "REF").toString();
        row.designation = cell(r, "DESIGNATION").toString();
        row.stock = asNumber(cell(r, "STOCK"));
        row.unitPrice = moneyFromVariant(cell(r, "PRIX_HT"));
        // A sale shows the price its line will take, whatever price the list of articles carries.
        if (m_tag == SaleLines && detail::hasCurrentRow(m_dm.ENTET_SORTIES())) {
            // Uses the same price rules as appendSaleLine(), so list and line agree as long as the
            // header and the article's data do not change in between. It needs a current sales
            // header for the customer, depot and date; without one the list's price stays.
            const QVariantMap a = readArticle(m_dm.TR_VORTA, row.article);
            if (!a.isEmpty())
                row.unitPrice = documentRetailPrice(m_dm, a);
        }
        // An article without a rate entry keeps vatRate unset, and setUnitPrice() then leaves its
        // price with tax alone.
        const auto rate = rates.find(row.article);
        if (rate != rates.end()) {
            row.vatRate = rate->second;
            row.unitPriceWithTax = withTax(row.unitPrice, rate->second);
        }
        recompute(row);
        m_rows.push_back(row);
    }
}

// Loads every article with its last purchase price, ordered by designation. No stock is read; for
// purchases none is needed, because setQuantity() does not compare it there.
void ProductMultiPick::fillWithLastPurchasePrices()
{
    m_rows.clear();
    db::Query q(m_dm.TR_VORTA, QStringLiteral("SELECT ID_ART, REF, DESIGNATION, DERNIER_P_ACHAT, TAUX_TVA "
                                              "FROM ARTICLES ORDER BY DESIGNATION"));
    q.open();
    while (q.next()) {
        ProductPickRow row;
        row.article = q.fieldValue(QStringLiteral("ID_ART")).toLongLong();
        row.reference = q.fieldValue(QStringLiteral("REF")).toString();
        row.designation = q.fieldValue(QStringLiteral("DESIGNATION")).toString();
        row.unitPrice = moneyFromVariant(q.fieldValue(QStringLiteral("DERNIER_P_ACHAT")));
        row.vatRate = moneyFromVariant(q.fieldValue(QStringLiteral("TAUX_TVA")));
        row.unitPriceWithTax = withTax(row.unitPrice, *row.vatRate);
        addRow(row);
    }
}

void ProductMultiPick::addRow(const ProductPickRow& row)
{
    m_rows.push_back(row);
    recompute(m_rows.back());
}

// The two amounts are derived from quantity and prices and must be refreshed after a change to
// either; an unset quantity counts as 0.
void ProductMultiPick::recompute(ProductPickRow& row) const
{
    const double q = row.quantity.value_or(0);
    row.value = rules::perQuantity(q, row.unitPrice);
    row.valueWithTax = rules::perQuantity(q, row.unitPriceWithTax);
}

// Refuses more than the stock outside purchases, but only for articles with GESTION_STOCK = 1:
// with 5 in stock, 5 passes and 6 brings the warning. A refusal returns false and leaves the
// former quantity and amounts in place. The article is read only once the quantity exceeds the
// stock. An index outside the rows throws from at().
bool ProductMultiPick::setQuantity(int r, std::optional<double> quantity)
{
    ProductPickRow& row = m_rows.at(size_t(r));
    if (m_tag != PurchaseLines && quantity && *quantity > row.stock) {
        const QVariantMap a = readArticle(m_dm.TR_VORTA, row.article);
        if (a.value(QStringLiteral("GESTION_STOCK")).toLongLong() == 1) {
            m_ui.warn(QString::fromUtf8(pick_texts::kMoreThanStock));
            return false;
        }
    }
    row.quantity = quantity;
    recompute(row);
    return true;
}

void ProductMultiPick::setUnitPrice(int r, Money price)
{
    ProductPickRow& row = m_rows.at(size_t(r));
    row.unitPrice = price;
    if (row.vatRate)
        row.unitPriceWithTax = withTax(price, *row.vatRate);
    recompute(row);
}

// Works one way only: the price before tax is not derived back, so totalValue() does not move.
void ProductMultiPick::setUnitPriceWithTax(int r, Money price)
{
    ProductPickRow& row = m_rows.at(size_t(r));
    row.unitPriceWithTax = price;
    recompute(row);
}

// Adds the amounts stored in the rows, so it is right only if the rows went through recompute()
// after their last change.
Money ProductMultiPick::totalValue() const
{
    Money sum;
    for (const ProductPickRow& r : m_rows)
        sum += r.value;
    return sum;
}

Money ProductMultiPick::totalValueWithTax() const
{
    Money sum;
    for (const ProductPickRow& r : m_rows)
        sum += r.valueWithTax;
    return sum;
}

// A missing or closed batch dataset, or one without a TOTAL column, gives zero; row numbers
// outside it are skipped.
Money ProductMultiPick::selectedBatchesTotal(const QList<int>& batchRows) const
{
    Money sum;
    const data::Field* total =
        m_batches && m_batches->isActive() ? m_batches->findField(QStringLiteral("TOTAL")) : nullptr;
    for (int r : batchRows)
        if (total && r >= 0 && r < m_batches->recordCount())
            sum += moneyFromVariant(m_batches->valueAt(r, total->index()));
    return sum;
}

// ------------------------------------------------------------------ appending

bool ProductMultiPick::postLine(Dataset& lines)
{
    // A validation refusal becomes a warning and false, while other exceptions are passed on after
    // the same cancel.
    try {
        lines.post();
    } catch (const data::ValidationError& e) {
        // The refused line is not left half-entered in the caller's grid.
        if (lines.isEditing())
            lines.cancel();
        m_ui.warn(e.message());
        return false;
    } catch (...) {
        if (lines.isEditing())
            lines.cancel();
        throw;
    }
    return true;
}

// Stops at the first refused line and sets complete to false; lines posted before it stay. Rows
// passed over, such as an article already on the document, do not clear complete, so appended can
// be lower than the number chosen.
ProductMultiPick::Outcome ProductMultiPick::AjouterClick(const QList<int>& selectedBatchRows)
{
    Outcome out;
    // The append methods count posted lines through this member. It is reset on entry as well,
    // because an exception leaves the last run's count behind.
    m_appended = 0;
    if (m_tag == SaleLines || m_tag == TransferLines) {
        if (byBatch()) {
            QList<int> rows = selectedBatchRows;
            // Batches are taken in list order, not in the order of selection: {4, 1} appends row 1
            // and then row 4. This matters because the first batch of an article wins and later
            // ones are left out.
            std::sort(rows.begin(), rows.end());
            for (int r : rows) {
                bool ok = true;
                if (m_tag == SaleLines) {
                    ok = appendSaleBatch(r);
                } else if (r >= 0 && r < m_batches->recordCount()) {
                    auto cell = [&](const char* c) {
                        return m_batches->valueAt(r, m_batches->field(QLatin1String(c)).index());
                    };
                    // A batch moves whole: its stock is passed both as the quantity and as the
                    // stock.
                    const double stock = asNumber(cell("STOCK"));
                    ok = appendTransferLine(cell("ID_ART").toLongLong(), stock, stock,
                                            cell("REF_ENTREE").toString());
                }
                if (!ok) {
                    out.complete = false;
                    break;
                }
            }
        } else {
            for (const ProductPickRow& row : m_rows) {
                if (!row.quantity || *row.quantity == 0)
                    continue;
                const bool ok = m_tag == SaleLines
                                    ? appendSaleLine(row)
                                    : appendTransferLine(row.article, *row.quantity, row.stock, std::nullopt);
                if (!ok) {
                    out.complete = false;
                    break;
                }
            }
        }
    } else if (m_tag == PurchaseLines) {
        for (const ProductPickRow& row : m_rows) {
            if (!row.quantity || *row.quantity == 0)
                continue;
            if (!appendPurchaseLine(row)) {
                out.complete = false;
                break;
            }
        }
    }
    out.appended = m_appended;
    m_appended = 0;
    return out;
}

bool ProductMultiPick::appendSaleLine(const ProductPickRow& row)
{
    Dataset& h = m_dm.ENTET_SORTIES();
    Dataset& s = m_dm.SORTIES();
    db::Transaction& tr = m_dm.TR_VORTA;
    // Both checks come before append(), so a skipped article leaves no pending record, and true
    // lets the run go on to the next row.
    const QVariantMap a = readArticle(tr, row.article);
    if (a.isEmpty())
        return true;
    const QVariant document = currentValue(h, QStringLiteral("ID_ENT_SORT"));
    if (hasLineOf(tr, QStringLiteral("SORTIES"), document, row.article))
        return true;

    s.append();
    s.field(QStringLiteral("ID_ARTICLE")).setValue(row.article);
    copyArticle(s, a,
                {{"ID_UNITE", "ID_UNITE"},
                 {"ID_FAMILLE", "ID_FAMILLE"},
                 {"TAUX_TVA", "TAUX_TVA"},
                 {"CPTE_VENTE", "CPTE_VENTE"},
                 {"CPTE_ACHAT", "CPTE_ACHAT"},
                 {"CPTE_STOCK", "CPTE_STOCK"},
                 {"CPTE_CONSOM", "CPTE_CONS"},
                 {"AUTRE_TAXE", "AUTRE_TAXE_U"},
                 {"DESIGNATION", "DESIGNATION"},
                 {"POIDS", "POIDS_U"}});
    s.field(QStringLiteral("STOCK")).setValue(row.stock);
    // Here the cost is read whatever the price comes from, because the line stores it in CR_U and
    // uses it for CONSOMATION.
    const Money cost = averageCost(tr, row.article, currentValue(h, QStringLiteral("ID_MAGAZIN")),
                                   currentValue(h, QStringLiteral("DATE_PIECE")).toDate());
    s.field(QStringLiteral("CR_U")).set(cost);
    s.field(QStringLiteral("QUANTITE")).setValue(*row.quantity);
    s.field(QStringLiteral("CONSOMATION")).set(rules::perQuantity(*row.quantity, cost));

    // The price typed in the list gives way to the customer's catalogue or the article's margin.
    const std::optional<Money> catalogue =
        masterdata::cataloguePrice(tr, currentValue(h, QStringLiteral("ID_CLIENT")), row.article);
    const bool cession = currentValue(h, QStringLiteral("CESSION")).toLongLong() == 1;
    s.field(QStringLiteral("P_U_A_REM")).set(retailPrice(cession, cost, catalogue, a));
    if (!postLine(s))
        return false;
    ++m_appended;
    return true;
}

// Appends the whole stock of one batch as a sale line. No catalogue price is looked up, so the
// price comes from the cost on a cession and otherwise from the article's retail level.
bool ProductMultiPick::appendSaleBatch(int r)
{
    Dataset& h = m_dm.ENTET_SORTIES();
    Dataset& s = m_dm.SORTIES();
    db::Transaction& tr = m_dm.TR_VORTA;
    if (!m_batches->isActive() || r < 0 || r >= m_batches->recordCount())
        return true;
    auto cell = [&](const char* c) {
        return m_batches->valueAt(r, m_batches->field(QLatin1String(c)).index());
    };
    const qint64 article = cell("ID_ART").toLongLong();
    const QVariantMap a = readArticle(tr, article);
    if (a.isEmpty())
        return true;
    // One line per article: a second batch of an article already on the document is left out.
    if (hasLineOf(tr, QStringLiteral("SORTIES"), currentValue(h, QStringLiteral("ID_ENT_SORT")), article))
        return true;
    const double stock = asNumber(cell("STOCK"));

    s.append();
    s.field(QStringLiteral("ID_ARTICLE")).setValue(article);
    copyArticle(s, a,
                {{"ID_UNITE", "ID_UNITE"},
                 {"ID_FAMILLE", "ID_FAMILLE"},
                 {"TAUX_TVA", "TAUX_TVA"},
                 {"CPTE_VENTE", "CPTE_VENTE"},
                 {"CPTE_ACHAT", "CPTE_ACHAT"},
                 {"CPTE_STOCK", "CPTE_STOCK"},
                 {"CPTE_CONSOM", "CPTE_CONS"},
                 {"AUTRE_TAXE", "AUTRE_TAXE_U"}});
    s.field(QStringLiteral("QUANTITE")).setValue(stock);
    s.field(QStringLiteral("STOCK")).setValue(stock);
    s.field(QStringLiteral("REF_ENTREE"))
        .setValue(stock::storedEntryReference(cell("REF_ENTREE").toString()));
    // The cost is taken at the depot and date the batch list was queried with, not those of the
    // sales header.
    const Money cost = averageCost(tr, article, m_batches->param(QStringLiteral("ID_MAGAZIN")),
                                   m_batches->param(QStringLiteral("D")).toDate());
    s.field(QStringLiteral("CR_U")).set(cost);
    const bool cession = currentValue(h, QStringLiteral("CESSION")).toLongLong() == 1;
    s.field(QStringLiteral("P_U_A_REM")).set(retailPrice(cession, cost, std::nullopt, a));
    if (!postLine(s))
        return false;
    ++m_appended;
    return true;
}

// Serves both plain lines and batches; the presence of batch decides where the cost is read and
// whether REF_ENTREE is filled. The line is valued at cost, HT being the quantity at PAMP.
bool ProductMultiPick::appendTransferLine(qint64 article, double quantity, double stock,
                                          const std::optional<QString>& batch)
{
    Dataset& t = m_dm.ds(QStringLiteral("LIGNES_TRANSFERT"));
    Dataset& header = m_dm.ds(QStringLiteral("ENTET_TRANSFERT"));
    db::Transaction& tr = m_dm.TR_VORTA;
    const QVariantMap a = readArticle(tr, article);
    if (a.isEmpty())
        return true;
    // The document is the one the lines dataset was opened for, taken from its parameter rather
    // than from the header record.
    const QVariant transfer = t.param(QStringLiteral("ID_ENTETE"));
    if (hasLineOf(tr, QStringLiteral("LIGNES_TRANSFERT"), transfer, article))
        return true;
    // A batch is costed at the list's depot and date, a plain line at the source depot's.
    const Money pamp = batch ? averageCost(tr, article, m_batches->param(QStringLiteral("ID_MAGAZIN")),
                                           m_batches->param(QStringLiteral("D")).toDate())
                             : averageCost(tr, article, currentValue(header, QStringLiteral("ID_MAGAZIN_1")),
                                           currentValue(header, QStringLiteral("DATE_PIECE")).toDate());
    t.append();
    if (t.field(QStringLiteral("ID_ENTETE")).isNull())
        t.field(QStringLiteral("ID_ENTETE")).setValue(transfer);
    t.field(QStringLiteral("ID_ARTICLE")).setValue(article);
    t.field(QStringLiteral("QUANTITE")).setValue(quantity);
    t.field(QStringLiteral("STOCK")).setValue(stock);
    if (batch)
        t.field(QStringLiteral("REF_ENTREE")).setValue(stock::storedEntryReference(*batch));
    // The designation at the time of entry, as a line picked in the grid gets it.
    copyArticle(t, a,
                {{"ID_UNITE", "ID_UNITE"}, {"ID_FAMILLE", "ID_FAMILLE"}, {"DESIGNATION", "DESIGNATION"}});
    t.field(QStringLiteral("PAMP")).set(pamp);
    t.field(QStringLiteral("HT")).set(rules::perQuantity(quantity, pamp));
    if (!postLine(t))
        return false;
    ++m_appended;
    return true;
}

// Unlike sales and transfers there is no check for an existing line, so an article can appear
// several times on a purchase.
bool ProductMultiPick::appendPurchaseLine(const ProductPickRow& row)
{
    Dataset& e = m_dm.ENTREES();
    const QVariantMap a = readArticle(m_dm.TR_VORTA, row.article);
    if (a.isEmpty())
        return true;
    e.append();
    if (e.field(QStringLiteral("ID_ENTETE")).isNull())
        e.field(QStringLiteral("ID_ENTETE")).setValue(e.param(QStringLiteral("ID_ENT_ENT")));
    e.field(QStringLiteral("ID_ARTICLE")).setValue(row.article);
    e.field(QStringLiteral("QUANTITE")).setValue(*row.quantity);
    copyArticle(e, a, {{"ID_UNITE", "ID_UNITE"}, {"ID_FAMILLE", "ID_FAMILLE"}});
    // The price typed in the list is kept here, whereas a sale line works its own out again.
    e.field(QStringLiteral("P_U_DA_AV_REM")).set(row.unitPrice);
    if (!postLine(e))
        return false;
    ++m_appended;
    return true;
}

} // namespace vorta::sales::ui
