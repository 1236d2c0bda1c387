/*
 * Runs the entry of a stock transfer between two depots and its save. During entry the header is
 * checked, a product list is opened for the stock mode in force, a picked row fills the current
 * line, and the line's quantity is tested against the source depot before it is posted. The save
 * is a sequence of steps that ends with a second stock check on the stored lines. Both halves work
 * on the data module's shared datasets and its one transaction, so what is posted by one method is
 * what the next one reads. On closing, a stored transfer that was not given up is locked and
 * committed.
 */
#include "stock/transfer_entry.h"

#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/stock/stock_guard.h"
#include "documents/document_data.h"
#include "stock/transfer_rules.h"
#include "stock/transfer_schema.h"

namespace vorta::stock {

using data::Dataset;
using documents::currentValue;
using documents::hasCurrentRow;
using namespace transfer_texts;

namespace {

double asNumber(const QVariant& v)
{
    return v.userType() == qMetaTypeId<Money>() ? v.value<Money>().toDouble() : v.toDouble();
}

// The stock mode hangs on the company switch TAUX_IFU, asked for again on each call rather than
// kept.
StockMode companyMode(TDM& dm)
{
    return stockModeFromSwitch(Money::fromInt(documents::companySwitch(dm, QStringLiteral("TAUX_IFU"))));
}

// Returns the article's row keyed by upper-case column name, so lookups do not depend on the case
// the database reports. An empty map means that the article was not found.
QVariantMap readArticle(db::Transaction& tr, const QVariant& id)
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

// A column missing from the map reads as 0, which passes the MATIERE test but fails the
// GESTION_STOCK one, so an empty map counts as not managed.
bool managedInStock(const QVariantMap& a)
{
    return a.value(QStringLiteral("MATIERE")).toLongLong() != 1 &&
           a.value(QStringLiteral("GESTION_STOCK")).toLongLong() == 1;
}

// The cost of a batch in a depot at a date: its row of the depot's per-reference inventory.
Money batchCost(db::Transaction& tr, const QVariant& article, const QVariant& depot, const QDate& date,
                const QString& batch)
{
    // The reference is trimmed on both sides, in the SQL and in the bound value, so padding does
    // not hide a match. No matching row, or a null cost, ends as a zero Money.
    const QVariant v = db::selectValue(
        tr,
        QStringLiteral("SELECT FIRST 1 I.COUT FROM INVENTAIRE_DEPOT_REF_ENTREE(:M, :D) I WHERE I.ID_ART = :A "
                       "AND TRIM(COALESCE(I.REF_ENTREE, '')) = :R"),
        {{QStringLiteral("M"), depot},
         {QStringLiteral("D"), date},
         {QStringLiteral("A"), article},
         {QStringLiteral("R"), batch.trimmed()}});
    return v.isNull() ? Money() : moneyFromVariant(v);
}

} // namespace

// ------------------------------------------------------------------ save

TransferSave::TransferSave(TDM& dm, UserInteraction& ui) : DocumentSave(dm, ui, transferSchema()) {}

QString TransferSave::emptyLinesMessage() const
{
    return QString::fromUtf8(kEmptyLines);
}

// Rewords only a duplicate; for other errors it returns nothing and the caller rethrows the
// original. The new error keeps the category and the codes, so code that tests them still sees a
// duplicate.
std::optional<db::DatabaseError> TransferSave::explainRefusedNumber(const db::DatabaseError& error,
                                                                    const QString& number)
{
    if (error.category() != db::ErrorCategory::Duplicate)
        return std::nullopt;
    return db::DatabaseError(db::ErrorCategory::Duplicate, QString::fromUtf8(kNumberTaken).arg(number),
                             error.gdsCode(), error.sqlCode(), error.sqlState());
}

// Copies the header's date, depots and number into the stored lines. IS DISTINCT FROM treats null
// as a value: a line whose depot is still null is updated, where a plain <> would give unknown and
// skip it. The number is sent as text.
void TransferSave::writeHeaderIntoLines()
{
    Dataset& h = header();
    // Only the lines that differ: a transfer saved again with its date, depots and number as they were
    // rewrites none of its lines (nor logs them in the audit trail again).
    db::executeSql(m_dm.TR_VORTA,
                   QStringLiteral("UPDATE LIGNES_TRANSFERT SET DATE_PIECE = :D, ID_MAGAZIN_1 = :M1, "
                                  "ID_MAGAZIN_2 = :M2, NUM_PIECE = :N WHERE ID_ENTETE = :ID AND "
                                  "(DATE_PIECE IS DISTINCT FROM :D OR ID_MAGAZIN_1 IS DISTINCT FROM :M1 OR "
                                  "ID_MAGAZIN_2 IS DISTINCT FROM :M2 OR NUM_PIECE IS DISTINCT FROM :N)"),
                   {{QStringLiteral("D"), h.field(QStringLiteral("DATE_PIECE")).value()},
                    {QStringLiteral("M1"), h.field(QStringLiteral("ID_MAGAZIN_1")).value()},
                    {QStringLiteral("M2"), h.field(QStringLiteral("ID_MAGAZIN_2")).value()},
                    {QStringLiteral("N"), QString::number(h.field(QStringLiteral("NUM_PIECE")).asInt())},
                    {QStringLiteral("ID"), h.field(QStringLiteral("ID_ENTETE")).value()}});
}

void TransferSave::recheckStock()
{
    Dataset& h = header();
    // A transfer whose SORTIE_STOCK is not 1 is neither held nor checked.
    if (h.field(QStringLiteral("SORTIE_STOCK")).asInt() != 1)
        return;
    const StoredDocument document{LineTable::LignesTransfert, h.field(QStringLiteral("ID_ENTETE")).value(),
                                  h.field(QStringLiteral("DATE_PIECE")).asDate(),
                                  h.field(QStringLiteral("ID_MAGAZIN_1")).value()};
    const StockGuard guard(m_dm.TR_VORTA, companyMode(m_dm));
    // Kept until the commit: another workstation taking the same articles out of the source depot
    // waits for this transfer and then counts it.
    guard.holdStock(document);
    // Checked after the hold: in the reverse order, another workstation could take the same stock
    // between the check and the hold.
    const std::optional<DocumentRefusal> refusal = guard.checkStoredDocument(document);
    if (!refusal)
        return;
    // The guard's own message wins, with the general short-stock text as the fallback. The refused
    // line's designation, when it has one, is put in front, as in "Vis : " followed by the
    // message.
    QString why = refusal->verdict.message.isEmpty() ? shortStockMessage() : refusal->verdict.message;
    const QString name =
        db::selectValue(m_dm.TR_VORTA,
                        QStringLiteral("SELECT DESIGNATION FROM LIGNES_TRANSFERT WHERE ID_LIGNE = :ID"),
                        {{QStringLiteral("ID"), refusal->line}})
            .toString()
            .trimmed();
    if (!name.isEmpty())
        why = name + QStringLiteral(" : ") + why;
    // A step returns nothing, so throwing is how it refuses the save.
    throw data::ValidationError(why);
}

// The order matters. Depots are checked before a number is taken, the header is posted before its
// values are copied into the lines, and the stock check comes last because it works on the stored
// document. The steps capture this, so they must not outlive the object.
std::vector<documents::DocumentSave::Step> TransferSave::steps(int kind, bool)
{
    return {
        {QStringLiteral("depots"),
         [this] {
             Dataset& h = header();
             // The two missing-depot tests come before the comparison so that an empty depot gets
             // its own message instead of the one for identical depots.
             if (h.field(QStringLiteral("ID_MAGAZIN_1")).isNull())
                 throw data::ValidationError(QString::fromUtf8(kSourceRequired));
             if (h.field(QStringLiteral("ID_MAGAZIN_2")).isNull())
                 throw data::ValidationError(QString::fromUtf8(kDestinationRequired));
             if (h.field(QStringLiteral("ID_MAGAZIN_1")).asInt() ==
                 h.field(QStringLiteral("ID_MAGAZIN_2")).asInt())
                 throw data::ValidationError(QString::fromUtf8(kSameDepots));
         }},
        {QStringLiteral("number"),
         [this, kind] {
             Dataset& h = header();
             // The field changes and the post below need the header in edit state, and it may
             // arrive here merely browsing.
             if (!h.isEditing())
                 h.edit();
             if (h.field(QStringLiteral("NUM_PIECE")).isNull())
                 h.field(QStringLiteral("NUM_PIECE")).setValue(0);
             numberDocument(kind);
             // Set before the post, so the number and the lock reach the database in the same
             // write.
             h.field(QStringLiteral("LOCKED")).setValue(1);
             try {
                 h.post(); // the header's rule sums the lines
             } catch (const db::DatabaseError& e) {
                 // The number is read back from the header after the failed post, so the message
                 // quotes the number that was refused. An error with no explanation goes on
                 // unchanged through the bare throw.
                 if (auto explained =
                         explainRefusedNumber(e, h.field(QStringLiteral("NUM_PIECE")).asString()))
                     throw *explained;
                 throw;
             }
         }},
        {QStringLiteral("lines"), [this] { writeHeaderIntoLines(); }},
        {QStringLiteral("stock"), [this] { recheckStock(); }},
    };
}

// ------------------------------------------------------------------ entry

TransferEntry::TransferEntry(TDM& dm, TDM_REF_ENTREE* dmRef, UserInteraction& ui, bool isNew)
    : m_dm(dm), m_dmRef(dmRef), m_ui(ui), m_new(isNew), m_stay(dm, transferSchema(), isNew)
{
    // Remembered at construction, so the header dataset must already stand on the transfer by
    // then. closing() relies on this key even if the dataset has since moved to another row.
    m_id = currentValue(header(), QStringLiteral("ID_ENTETE"));
}

// Without the per-batch data module the mode is average cost whatever the company switch says,
// which keeps productList() and products() from using a null m_dmRef.
StockMode TransferEntry::mode() const
{
    return m_dmRef ? companyMode(m_dm) : StockMode::AverageCost;
}

// The dataset is called ENTET_TRANSFERT, while the table named in the SQL of closing() is
// ENTETE_TRANSFERT.
Dataset& TransferEntry::header() const
{
    return m_dm.ds(QStringLiteral("ENTET_TRANSFERT"));
}

Dataset& TransferEntry::lines() const
{
    return m_dm.ds(QStringLiteral("LIGNES_TRANSFERT"));
}

// The two lists do not share their names: the article is ID_ART in the batch list and ID_ARTICLE
// in the other, and the document parameter is ID_ENTET or ID_ENTETE. Callers have to choose by
// mode as well.
Dataset& TransferEntry::productList() const
{
    if (mode() == StockMode::EntryReference)
        return m_dmRef->ds(QStringLiteral("PRODUIT_A_TRANSFERER"));
    return productsToTransfer(m_dm);
}

documents::CheckResult TransferEntry::dateLeft()
{
    const QDate d = currentValue(header(), QStringLiteral("DATE_PIECE")).toDate();
    // Refused first, so the check on the year only receives a valid date.
    if (!d.isValid())
        return documents::refuseSaying(m_ui, documents::EntryField::Date, kDateRequired);
    return documents::checkFamilyYear(m_dm, m_ui, transferSchema(), d);
}

documents::CheckResult TransferEntry::destinationLeft()
{
    // Empty depots compare as 0.
    const Dataset& h = header();
    // Two empty depots are therefore refused as identical, 0 against 0, while source 3 with an
    // empty destination passes here; linesEntered() is what asks for the missing one.
    if (currentValue(h, QStringLiteral("ID_MAGAZIN_1")).toLongLong() ==
        currentValue(h, QStringLiteral("ID_MAGAZIN_2")).toLongLong())
        return documents::refuseSaying(m_ui, documents::EntryField::SourceDepot, kSameDepots);
    return {};
}

// Opens the grid once the header is filled: the product list is made ready, the lines are opened
// if needed, and the cursor is left on a line that can be worked on.
documents::CheckResult TransferEntry::linesEntered()
{
    Dataset& h = header();
    if (const documents::CheckResult filled = documents::checkFilled(
            m_ui, h,
            {{"NUM_PIECE", kNumberRequired, documents::EntryField::Number},
             {"DATE_PIECE", kDateRequired, documents::EntryField::Date},
             {"ID_MAGAZIN_1", kSourceRequired, documents::EntryField::SourceDepot},
             {"ID_MAGAZIN_2", kDestinationRequired, documents::EntryField::DestinationDepot}});
        !filled.ok)
        return filled;

    Dataset& list = productList();
    const bool byBatch = mode() == StockMode::EntryReference;
    // The average-cost list stays as it is read (a change of the source depot closes it); the batch
    // list is read again every time.
    if (byBatch || !list.isActive()) {
        // Closed before the parameters change, so that the open below runs the query with the new
        // depot, date and document.
        list.close();
        list.setParam(QStringLiteral("ID_MAGAZIN"), currentValue(h, QStringLiteral("ID_MAGAZIN_1")));
        list.setParam(QStringLiteral("D"), currentValue(h, QStringLiteral("DATE_PIECE")));
        list.setParam(byBatch ? QStringLiteral("ID_ENTET") : QStringLiteral("ID_ENTETE"), m_id);
        list.open();
    }
    Dataset& l = lines();
    if (!l.isActive())
        documents::reopenWith(l, QStringLiteral("ID_ENTETE"), m_id);
    // A line already being typed stays as it is; moving to the last row or appending would take
    // the user off it.
    if (l.isEditing())
        return {};
    // Rows may still be waiting to be fetched, and the count and the move to the last line need
    // them in.
    l.fetchAll();
    if (l.recordCount() > 0)
        l.last();
    else
        l.append();
    return {};
}

// A list without a STOCK column counts as zero stock.
double TransferEntry::rowStock(int r) const
{
    const Dataset& list = productList();
    const data::Field* f = list.findField(QStringLiteral("STOCK"));
    return f ? asNumber(list.valueAt(r, f->index())) : 0.0;
}

// Fills the line being edited from row r of the product list, then completes it from the article's
// own record. It does nothing when no line is in edit, the list is closed, r is out of range or
// the article cannot be found.
void TransferEntry::pickArticle(int r)
{
    Dataset& l = lines();
    Dataset& list = productList();
    if (!l.isEditing() || !list.isActive() || r < 0 || r >= list.recordCount())
        return;
    const bool byBatch = mode() == StockMode::EntryReference;
    auto cell = [&](const char* column) {
        const data::Field* f = list.findField(QLatin1String(column));
        return f ? list.valueAt(r, f->index()) : QVariant();
    };
    // The row's own article: references and designations are not unique.
    const QVariant article = cell(byBatch ? "ID_ART" : "ID_ARTICLE");
    const QVariantMap a = readArticle(m_dm.TR_VORTA, article);
    if (a.isEmpty())
        return;
    const Dataset& h = header();
    const QVariant depot = currentValue(h, QStringLiteral("ID_MAGAZIN_1"));
    const QDate date = currentValue(h, QStringLiteral("DATE_PIECE")).toDate();
    const double stock = rowStock(r);
    QString batch;
    Money cost;
    if (byBatch) {
        batch = cell("REF_ENTREE").toString().trimmed();
        // A blank batch reference becomes "-", and that same value is used to look up the cost and
        // is stored on the line.
        if (batch.isEmpty())
            batch = QStringLiteral("-");
        cost = batchCost(m_dm.TR_VORTA, article, depot, date, batch);
        // Applies only to a line being inserted, in batch mode, for an article managed in stock: a
        // stock of -2 is refused, 0 is accepted. The article is cleared so that the line does not
        // keep an earlier choice.
        if (l.state() == data::DatasetState::Insert && managedInStock(a) && stock < 0) {
            l.field(QStringLiteral("ID_ARTICLE")).clear();
            m_ui.inform(QString::fromUtf8(kNegativeQuantity));
            return;
        }
    } else if (!depot.isNull() && date.isValid()) {
        // With no depot or no valid date this is skipped and the cost stays a default Money; an
        // article without an average cost also gets one.
        cost =
            depotAverageCost(m_dm.TR_VORTA, int(article.toLongLong()), depot.toInt(), date).value_or(Money());
    }
    l.field(QStringLiteral("ID_ARTICLE")).setValue(article);
    l.field(QStringLiteral("DESIGNATION")).setValue(a.value(QStringLiteral("DESIGNATION")));
    l.field(QStringLiteral("POIDS_U")).setValue(a.value(QStringLiteral("POIDS")));
    l.field(QStringLiteral("CBM_U")).setValue(a.value(QStringLiteral("CBM")));
    l.field(QStringLiteral("ID_UNITE")).setValue(a.value(QStringLiteral("ID_UNITE")));
    l.field(QStringLiteral("ID_FAMILLE")).setValue(a.value(QStringLiteral("ID_FAMILLE")));
    // A copy of the list's figure at the moment of picking; quantityLeft() asks the guard again
    // instead of trusting it.
    l.field(QStringLiteral("STOCK")).setValue(stock);
    l.field(QStringLiteral("PAMP")).set(cost);
    if (byBatch)
        l.field(QStringLiteral("REF_ENTREE")).setValue(batch);
}

// Returns true when there is nothing to check: no line in edit, no quantity or no article.
// Otherwise the guard decides, and false means that the line is still open with its quantity put
// back to 0.
bool TransferEntry::quantityLeft()
{
    Dataset& l = lines();
    if (!l.isEditing() || l.field(QStringLiteral("QUANTITE")).isNull() ||
        l.field(QStringLiteral("ID_ARTICLE")).isNull())
        return true;
    const Dataset& h = header();
    StockExit e;
    e.article = int(l.field(QStringLiteral("ID_ARTICLE")).asInt());
    e.depot = int(currentValue(h, QStringLiteral("ID_MAGAZIN_1")).toLongLong());
    e.date = currentValue(h, QStringLiteral("DATE_PIECE")).toDate();
    e.quantity = l.field(QStringLiteral("QUANTITE")).asDouble();
    e.refEntree = l.field(QStringLiteral("REF_ENTREE")).asString();
    e.table = LineTable::LignesTransfert;
    // Names the stored line that this quantity replaces, so the guard can tell a changed line from
    // an additional one. A line being inserted has nothing to replace.
    if (l.state() != data::DatasetState::Insert)
        e.replacedLine = int(l.field(QStringLiteral("ID_LIGNE")).asInt());
    const StockVerdict v =
        StockGuard(m_dm.TR_VORTA, mode())
            .checkTransferLine(int(currentValue(h, QStringLiteral("SORTIE_STOCK")).toLongLong()), e);
    if (!v.accepted()) {
        // The guard's message is optional and comes first; the general short-stock warning follows
        // in either case.
        if (!v.message.isEmpty())
            m_ui.warn(v.message);
        m_ui.warn(shortStockMessage());
        l.field(QStringLiteral("QUANTITE")).setValue(0);
        return false;
    }
    // Posted, so that the stock read for the next lines counts it.
    l.post();
    return true;
}

// Gives either a refusal or an offer of products. In batch mode the offer points to an open
// dataset that the data module owns; in average-cost mode it carries copied rows.
std::variant<documents::CheckResult, TransferEntry::ProductsOffer> TransferEntry::products()
{
    Dataset& h = header();
    if (currentValue(h, QStringLiteral("ID_MAGAZIN_1")).isNull())
        return documents::refuseSaying(m_ui, documents::EntryField::SourceDepot, kDepotsRequired);
    if (currentValue(h, QStringLiteral("ID_MAGAZIN_2")).isNull())
        return documents::refuseSaying(m_ui, documents::EntryField::DestinationDepot, kDepotsRequired);
    // An empty line waiting in the grid gives way to the lines the list appends.
    documents::postOrDropLine(lines(), transferSchema().lineArticle);
    // Posting sends the pending header values to the transaction, and the edit that follows leaves
    // the header open for typing as before.
    if (h.isEditing()) {
        h.post();
        h.edit();
    }
    ProductsOffer offer;
    if (mode() == StockMode::EntryReference) {
        Dataset& batches = m_dmRef->ds(QStringLiteral("PRODUIT_A_VENDRE"));
        batches.close();
        batches.setParam(QStringLiteral("ID_MAGAZIN"), currentValue(h, QStringLiteral("ID_MAGAZIN_1")));
        batches.setParam(QStringLiteral("D"), currentValue(h, QStringLiteral("DATE_PIECE")));
        // The list's third part holds a sales document's lines: no sales document is this transfer.
        batches.setParam(QStringLiteral("ID_ENTET"), -1);
        batches.open();
        offer.batches = &batches;
        return offer;
    }
    Dataset& state = m_dm.ds(QStringLiteral("ETAT_STOCK_DEPOT"));
    state.close();
    state.setParam(QStringLiteral("ID"), currentValue(h, QStringLiteral("ID_MAGAZIN_1")));
    state.setParam(QStringLiteral("D"), currentValue(h, QStringLiteral("DATE_PIECE")));
    state.open();
    // Without this the loop could stop at the rows fetched so far, since it runs up to
    // recordCount().
    state.fetchAll();
    auto cell = [&](int r, const char* c) {
        const data::Field* f = state.findField(QLatin1String(c));
        return f ? state.valueAt(r, f->index()) : QVariant();
    };
    for (int r = 0; r < state.recordCount(); ++r) {
        const double stock = asNumber(cell(r, "STOCK"));
        // Only articles with something to transfer are offered: of stocks 4, 0 and -1, just the
        // first is kept.
        if (stock <= 0 || cell(r, "ID_ART").isNull())
            continue;
        offer.rows.push_back({cell(r, "ID_ART").toLongLong(), cell(r, "REF").toString(),
                              cell(r, "DESIGNATION").toString(), stock, moneyFromVariant(cell(r, "PRIX_HT")),
                              moneyFromVariant(cell(r, "PRIX_TTC"))});
    }
    // The rows were copied into the offer, so the dataset can be closed before returning.
    state.close();
    return offer;
}

void TransferEntry::infos()
{
    Dataset& h = header();
    Dataset& l = lines();
    // The line is posted before the header because the header's post sums the lines. A line
    // without an article stays in edit.
    if (l.isEditing() && !l.field(QStringLiteral("ID_ARTICLE")).isNull())
        l.post();
    if (h.isEditing()) {
        h.post();
        h.edit();
    }
}

bool TransferEntry::valider()
{
    TransferSave save(m_dm, m_ui);
    return m_stay.savedBy(save, kTransferKind, m_new);
}

void TransferEntry::annuler()
{
    m_stay.giveUp();
}

// Leaves a stored transfer locked and committed when the entry ends. Unposted changes to the line
// and the header are cancelled, not saved.
void TransferEntry::closing()
{
    if (m_stay.givenUp())
        return;
    Dataset& h = header();
    Dataset& l = lines();
    if (l.isEditing())
        l.cancel();
    // The query yields null when the header has no row in the database; there is then nothing to
    // lock.
    const bool stored =
        !db::selectValue(m_dm.TR_VORTA,
                         QStringLiteral("SELECT 1 FROM ENTETE_TRANSFERT WHERE ID_ENTETE = :ID"),
                         {{QStringLiteral("ID"), m_id}})
             .isNull();
    if (!stored)
        return;
    if (h.isEditing())
        h.cancel();
    // The shared dataset may have moved to another document, and locking its current row blindly
    // would lock the wrong transfer.
    if (!hasCurrentRow(h) || currentValue(h, QStringLiteral("ID_ENTETE")) != m_id)
        h.locate(QStringLiteral("ID_ENTETE"), m_id);
    if (hasCurrentRow(h) && currentValue(h, QStringLiteral("ID_ENTETE")) == m_id) {
        h.edit();
        h.field(QStringLiteral("LOCKED")).setValue(1);
        h.post();
    } else {
        // When the dataset cannot be brought to the transfer, the lock is written straight to the
        // table by key.
        db::executeSql(m_dm.TR_VORTA,
                       QStringLiteral("UPDATE ENTETE_TRANSFERT SET LOCKED = 1 WHERE ID_ENTETE = :ID"),
                       {{QStringLiteral("ID"), m_id}});
    }
    // Commits while keeping the transaction's context, so datasets opened on it can go on being
    // used.
    m_dm.TR_VORTA.commitRetaining();
}

} // namespace vorta::stock
