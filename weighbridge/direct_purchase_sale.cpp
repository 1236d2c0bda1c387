/*
 * Writes the purchase and the resale of one trip in a single transaction, and answers the price
 * and name lookups made while the trip is typed. save() checks the date and the rights, opens a
 * savepoint, writes the purchase, the sale and its expenses in that order, then commits. Both
 * writers work on datasets shared through the data module: they narrow the header lists to
 * nothing, and putDatasetsBack() undoes this after a success, a failure or a close. In each
 * document the header is posted before its line, which is linked by the header's key. Driver and
 * truck rows stay pending in the same transaction until save() commits them or close() rolls them
 * back.
 */
#include "weighbridge/direct_purchase_sale.h"

#include "core/db/savepoint.h"
#include "core/dm/tdm.h"
#include "core/rules/amounts.h"
#include "documents/document_data.h"
#include "documents/fiscal_year.h"
#include "masterdata/catalogue.h"
#include "purchases/purchase_entry.h"
#include "purchases/purchase_schema.h"
#include "sales/sales_common.h"
#include "sales/sales_kind.h"
#include "sales/sales_schema.h"
#include "sales/save_sales_document.h"

namespace vorta::weighbridge {

using data::Dataset;
using documents::currentValue;

namespace {

constexpr int kPurchaseKind = 2;

// A slot line of a document dataset that keeps the list empty while a document is written into it:
// the screen never shows the list, and years of documents need not be read for one more.
const QString kNoListedDocument = QStringLiteral("AND 1 = 0");

// Turns a null that still carries a type into a plain invalid QVariant, so that the fields receive
// one form of "empty".
QVariant noneIfEmpty(const QVariant& v)
{
    return v.isNull() || !v.isValid() ? QVariant() : v;
}

// Tests presence, not content: a key of 0 counts as chosen.
bool chosen(const QVariant& v)
{
    return v.isValid() && !v.isNull();
}

} // namespace

DirectPurchaseSale::DirectPurchaseSale(TDM& dm, UserInteraction& ui, const Clock& clock, QString userName,
                                       rules::StockGuard* stockGuard)
    : m_dm(dm), m_ui(ui), m_clock(clock), m_user(std::move(userName)), m_guard(stockGuard)
{
}

// An invalid date gets the same warning, without the fiscal year being consulted. save() calls
// this again, so a date is tested even if its box was not left.
bool DirectPurchaseSale::dateExit(const QDate& date)
{
    if (date.isValid() && documents::inFiscalYear(m_dm, date, documents::FiscalYearRule::Period))
        return true;
    m_ui.warn(QString::fromUtf8(direct_texts::kOutsideYear));
    return false;
}

Money DirectPurchaseSale::lastPurchasePrice(const QVariant& product, const QVariant& supplier)
{
    if (!chosen(product) || !chosen(supplier))
        return {};
    const QVariant price = db::selectValue(
        m_dm.TR_VORTA,
        QStringLiteral("SELECT FIRST 1 COALESCE(P_U_DA, 0) FROM ENTREES WHERE ID_ARTICLE = :ART AND "
                       "ID_FOUR = :FOUR ORDER BY DATE_ENTREE DESC, ID_ENTREE DESC"),
        {{QStringLiteral("ART"), product}, {QStringLiteral("FOUR"), supplier}});
    return moneyFromVariant(price);
}

// The first source that has a value wins. The tests are for null, not zero: a TAUX_M1 of 0
// proposes the purchase price itself and MARGE1 is not looked at.
Money DirectPurchaseSale::proposedSalePrice(const QVariant& customer, const QVariant& product,
                                            const Money& purchasePrice)
{
    if (!chosen(customer) || !chosen(product))
        return {};
    db::Transaction& tr = m_dm.TR_VORTA;
    if (const std::optional<Money> listed = masterdata::cataloguePrice(tr, customer, product))
        return *listed;
    db::Query q(tr, QStringLiteral("SELECT TAUX_M1, MARGE1, PRIX_V1 FROM ARTICLES WHERE ID_ART = :A"));
    q.bind(QStringLiteral("A"), product);
    q.open();
    if (!q.next())
        return {};
    // The rate is a percentage: a purchase price of 120.50 with a rate of 12 gives 120.50 + 14.46
    // = 134.96.
    if (!q.isNull(0)) {
        const Money rate = moneyFromVariant(q.value(0));
        return (purchasePrice + purchasePrice * rate / Money::fromInt(100)).rounded(2);
    }
    if (!q.isNull(1))
        return purchasePrice + moneyFromVariant(q.value(1));
    // The last resort does not depend on the purchase price.
    return moneyFromVariant(q.value(2));
}

Money DirectPurchaseSale::routePrice(const QVariant& route)
{
    if (!chosen(route))
        return {};
    return moneyFromVariant(db::selectValue(
        m_dm.TR_VORTA, QStringLiteral("SELECT PU_TR FROM DESTINATION WHERE ID_DESTINATION = :ID"),
        {{QStringLiteral("ID"), route}}));
}

// Finds the row holding `text` or adds it, and returns its key either way. Trimming serves just
// the emptiness test: a name typed with spaces around it is searched and stored with them.
QVariant DirectPurchaseSale::namedRow(const char* dataset, const char* column, const char* key,
                                      const QString& text)
{
    if (text.trimmed().isEmpty())
        return {};
    Dataset& d = documents::opened(m_dm.ds(QLatin1String(dataset)));
    // Exactly that text: a name typed with other capitals is another driver.
    if (const std::optional<int> row = d.find(QLatin1String(column), text)) {
        // currentValue() reads the current row, so the dataset must first stand on the one found.
        d.moveTo(*row);
        return currentValue(d, QLatin1String(key));
    }
    // Posted but not committed here, so close() can still drop the row.
    d.append();
    d.field(QLatin1String(column)).setValue(text);
    d.post();
    return currentValue(d, QLatin1String(key));
}

QVariant DirectPurchaseSale::driverNamed(const QString& name)
{
    return namedRow("CHAUFFEURS", "NOM", "ID_CHAUFFEUR", name);
}

QVariant DirectPurchaseSale::truckNamed(const QString& registration)
{
    return namedRow("CAMIONS", "MATRICULE", "ID_CAMION", registration);
}

// ------------------------------------------------------------------ the purchase

QVariant DirectPurchaseSale::writePurchase(const DirectTrip& trip)
{
    // Closed first, because the parameter and the SQL line are changed before the list is opened
    // again.
    Dataset& h = m_dm.ENTET_ENTREES();
    h.close();
    h.setParam(QStringLiteral("NATURE_ENTREE"), kPurchaseKind);
    h.setSqlLine(2, kNoListedDocument);
    h.open();
    h.append();
    const auto set = [&h](const char* column, const QVariant& v) {
        h.field(QLatin1String(column)).setValue(v);
    };
    set("NATURE_ENTREE", kPurchaseKind);
    set("NUM_DOS", purchases::purchaseSchema().numbering.unnumbered);
    set("LOCKED", 1);
    set("DATE_SAISIE", m_clock.today());
    set("DATE_DOS", trip.date);
    set("DATE_FACT", trip.date);
    set("NUM_FACT", trip.supplierInvoice);
    set("ID_FOURN", trip.supplier);
    set("ID_MAGAZIN", noneIfEmpty(trip.depot));
    set("ID_DEPART", noneIfEmpty(trip.route));
    set("ID_MATRICULE", noneIfEmpty(trip.truck));
    set("ID_CHAUFFEUR", noneIfEmpty(trip.driver));
    set("ID_REGLEMENT", noneIfEmpty(trip.purchaseMode));
    set("STOCKER", 1);
    set("AJOUTER_DETTES", 1);
    set("UTILISATEUR", m_user);
    set("MOIS", trip.date.month());
    set("ANNEE", trip.date.year());
    // The key links the entry line to this header and is what save() reports for the purchase.
    const QVariant id = h.field(QStringLiteral("ID_ENT_ENT")).value();

    // Stored here, inside the trip's savepoint: the entry lines store a header still being inserted
    // when their first line is added, and commit it.
    h.post();
    purchases::PurchaseEntry entry(m_dm, m_ui, m_clock, nullptr, true);
    Dataset& s = m_dm.ENTREES();
    documents::reopenWith(s, QStringLiteral("ID_ENT_ENT"), id);
    s.append();
    s.field(QStringLiteral("DATE_ENTREE")).setValue(trip.date);
    s.field(QStringLiteral("ID_ARTICLE")).setValue(trip.product);
    s.field(QStringLiteral("QUANTITE")).setValue(trip.quantity);
    s.field(QStringLiteral("P_U_DA_AV_REM")).set(trip.purchasePrice);
    // No commit follows here: save() commits once the sale is written too, so its rollback can
    // still take the purchase back.
    entry.saveWithin();
    return id;
}

// ------------------------------------------------------------------ the resale

QVariant DirectPurchaseSale::writeSale(const DirectTrip& trip, QString& number)
{
    Dataset& h = m_dm.ENTET_SORTIES();
    h.close();
    h.setParam(QStringLiteral("NATURE_SORTIE"), trip.saleKind);
    h.setParam(QStringLiteral("D1"), trip.date);
    h.setParam(QStringLiteral("D2"), trip.date);
    // Restored by putDatasetsBack() under the same slot name.
    h.setSlot(QLatin1String(select_slots::kGridFilter), kNoListedDocument);
    h.open();
    // Raised before the append and lowered once the document is saved. If a step in between
    // throws, putDatasetsBack() lowers it.
    h.setFlag(data::DatasetFlag::NewDocument);
    h.append();
    const auto set = [&h](const char* column, const QVariant& v) {
        h.field(QLatin1String(column)).setValue(v);
    };
    const QVariant id = h.field(QStringLiteral("ID_ENT_SORT")).value();
    set("DATE_PIECE", trip.date);
    set("NATURE_SORTIE", trip.saleKind);
    set("NUM_PIECE", sales::salesSchema().numbering.unnumbered);
    set("ID_CLIENT", trip.customer);
    set("DENOMINATION",
        db::selectValue(m_dm.TR_VORTA,
                        QStringLiteral("SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = :ID"),
                        {{QStringLiteral("ID"), trip.customer}}));
    set("DESTOCKER", 1);
    set("AJOUTER_CREANCE", 1);
    set("CESSION", 0);
    set("ID_REGLEMENT", noneIfEmpty(trip.saleMode));
    set("UTILISATEUR", m_user);
    Dataset& depots = documents::opened(m_dm.MAGAZINS());
    set("ID_MAGAZIN", noneIfEmpty(trip.depot));
    // Without a depot, or with one missing from the list, the sale is written without the depot's
    // identity.
    if (chosen(trip.depot) && depots.locate(QStringLiteral("ID_MAG"), trip.depot))
        sales::detail::copyDepotIdentity(h, depots);
    set("ID_CHAUF1", noneIfEmpty(trip.driver));
    set("CHAUFFEUR", trip.driverText);
    set("ID_CAMION", noneIfEmpty(trip.truck));
    set("MATRICULE", trip.truckText);
    set("ID_DESTINATION", noneIfEmpty(trip.route));
    set("DESTINATION", trip.destinationText);
    set("FRANCHISE", 0);
    set("REGLEE", 0);
    set("ID_CODE_TAP", currentValue(documents::opened(m_dm.PARAMETRES()), QStringLiteral("ID_CODE_TAP")));
    set("REFACTION", 1);
    set("OBS", trip.observation);
    // The carrier is the truck's owner, named by the transport statement.
    set("ID_FOUR_TR", QVariant());
    set("QTE_TR", trip.transportQuantity);
    h.field(QStringLiteral("PU_TR")).set(trip.transportPrice);
    h.field(QStringLiteral("MONTANT_TR"))
        .set(rules::transportAmount(trip.transportPrice, trip.transportQuantity));
    // The header carries the total, 750 for expenses of 500 and 250; writeExpenses() stores the
    // detail rows.
    Money expenses;
    for (const TransportExpense& e : trip.expenses)
        expenses += e.amount;
    h.field(QStringLiteral("DEPENSES")).set(expenses);

    // Stored here, inside the trip's savepoint: the sales lines store a header still being inserted
    // when their first line is added, and commit it.
    h.post();
    Dataset& s = m_dm.SORTIES();
    documents::reopenWith(s, QStringLiteral("ID"), id);
    s.append();
    s.field(QStringLiteral("ID_ARTICLE")).setValue(trip.product);
    s.field(QStringLiteral("TAUX_TVA"))
        .setValue(db::selectValue(m_dm.TR_VORTA,
                                  QStringLiteral("SELECT TAUX_TVA FROM ARTICLES WHERE ID_ART = :ID"),
                                  {{QStringLiteral("ID"), trip.product}}));
    s.field(QStringLiteral("GROS")).setValue(1);
    s.field(QStringLiteral("QUANTITE")).setValue(trip.quantity);
    s.field(QStringLiteral("P_U_A_REM")).set(trip.salePrice);
    // The goods sold cost what they were bought for.
    s.field(QStringLiteral("CR_U")).set(trip.purchasePrice);
    // The cost of the whole line, from the purchase price and not the sale price.
    s.field(QStringLiteral("CONSOMATION")).set(rules::lineAmount(trip.purchasePrice, trip.quantity));
    // Posted through the line rules: the stock guard answers for this line as for any sale.
    s.post();

    sales::SaveSalesDocument save(m_dm, m_ui, m_clock, sales::SalesLogin{m_user}, m_guard);
    save.saveWithin(trip.saleKind, true);
    h.setFlag(data::DatasetFlag::NewDocument, false);
    // Read after the save, because the header was filled with the "unnumbered" value above.
    number = h.field(QStringLiteral("NUM_PIECE")).asString();
    return id;
}

// Needs the key of a sale already written. An empty expense list adds no row.
void DirectPurchaseSale::writeExpenses(const QVariant& sale, const DirectTrip& trip)
{
    Dataset& d = documents::opened(m_dm.ds(QStringLiteral("DEP_TR")));
    for (const TransportExpense& e : trip.expenses) {
        d.append();
        d.field(QStringLiteral("ID_ENTETE")).setValue(sale);
        // Longer labels are cut: one of 130 characters loses its last two.
        d.field(QStringLiteral("LIBELLES")).setValue(e.label.left(128));
        d.field(QStringLiteral("MNT_DEP_TR")).set(e.amount);
        d.post();
    }
    d.close();
}

// ------------------------------------------------------------------ save

void DirectPurchaseSale::putDatasetsBack()
{
    // This runs after a success, a failure and a close, so each edit is tested before it is
    // cancelled. Lines are cancelled before their headers.
    for (Dataset* d : {&m_dm.SORTIES(), &m_dm.ENTREES()})
        if (d->isEditing())
            d->cancel();
    Dataset& sales = m_dm.ENTET_SORTIES();
    if (sales.isEditing())
        sales.cancel();
    sales.setFlag(data::DatasetFlag::NewDocument, false);
    sales.close();
    // Done once the dataset is closed, like the change it undoes; the next opening then uses the
    // usual filter.
    sales.restoreSlot(QLatin1String(select_slots::kGridFilter));
    Dataset& purchases = m_dm.ENTET_ENTREES();
    if (purchases.isEditing())
        purchases.cancel();
    purchases.close();
    purchases.restoreSqlLine(2);
    m_dm.SORTIES().close();
    m_dm.ENTREES().close();
    // A trip without a sale does not open DEP_TR, so the dataset may not be found.
    if (Dataset* d = m_dm.findDataset(QStringLiteral("DEP_TR")))
        d->close();
}

DirectTripSaved DirectPurchaseSale::save(const DirectTrip& trip)
{
    DirectTripSaved out;
    if (!dateExit(trip.date))
        return out;
    // Each side stands alone: a product with a customer but no supplier writes just the sale.
    const bool product = chosen(trip.product);
    const bool purchase = product && chosen(trip.supplier);
    const bool sale = product && chosen(trip.customer);
    auto mayAdd = [this](int screen) {
        return (m_rights ? m_rights(screen) : rightsOf(m_dm, screen)).ajouter;
    };
    // Both rights are tested before anything is written, so a refused sale does not leave a
    // purchase behind.
    if ((purchase && !mayAdd(purchases::kPurchaseScreen)) ||
        (sale && !mayAdd(sales::salesKind(trip.saleKind).listRightsRow))) {
        m_ui.inform(QString::fromUtf8(kNoRightsMessage));
        return out;
    }
    db::Savepoint point(m_dm.TR_VORTA, QStringLiteral("DIRECT_PURCHASE_SALE"));
    try {
        // The purchase goes first, so its receipt is already in the transaction when the resale's
        // line is posted.
        if (purchase)
            out.purchase = writePurchase(trip);
        if (sale) {
            out.sale = writeSale(trip, out.saleNumber);
            writeExpenses(out.sale, trip);
        }
        // Also commits the driver and truck rows added since the last save.
        m_dm.TR_VORTA.commitRetaining();
        point.release();
    } catch (const std::exception& e) {
        // Neither document stays; the drivers and trucks added before stay pending as they were.
        point.rollback();
        point.release();
        putDatasetsBack();
        m_ui.error(QString::fromUtf8(direct_texts::kNotSaved).arg(documents::failureMessage(e)));
        // A fresh result, because `out` may already hold the key of a purchase that was just
        // rolled back.
        return DirectTripSaved{};
    }
    putDatasetsBack();
    // Also reached when neither side was written: `saved` is then true with both keys empty.
    out.saved = true;
    return out;
}

// The datasets drop their edits and close before the transaction is rolled back, so none stays
// open on rows that are gone. The transaction itself remains usable.
void DirectPurchaseSale::close()
{
    putDatasetsBack();
    m_dm.TR_VORTA.rollbackRetaining();
}

} // namespace vorta::weighbridge
