/*
 * Creates, fills and saves stock exits that have no customer. Checking the header opens a pick
 * list for its depot, date and document; a pick then fills the current line with the article's
 * columns, its cost and a price, the quantity is put to the stock guard, and the line is posted on
 * leaving the grid. The cost of a pick may come from the pick list's own parameters, so the list
 * has to be opened before lines are filled. Saving copies the header's values into the lines again
 * and checks the stock of all of them together.
 */
#include "stock/other_exits.h"

#include "core/db/savepoint.h"
#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/rules/stock_guard.h"
#include "core/stock/stock_procedures.h"
#include "documents/document_data.h"
#include "documents/fiscal_year.h"
#include "masterdata/catalogue.h"
#include "sales/sales_common.h"
#include "sales/sales_kind.h"
#include "sales/save_sales_document.h"
#include "stock/other_movement_common.h"
#include "stock/other_movement_schema.h"

namespace vorta::stock {

using data::Dataset;
using documents::currentValue;
using documents::hasCurrentRow;
using namespace exit_texts;

namespace {

// What an exit line takes of its article: unit, family, tax, accounts and sizes.
void copyArticleColumns(Dataset& s, const ArticleRow& article)
{
    // Line column first, article column second. Most names match, but CPTE_CONS, AUTRE_TAXE_U,
    // CBM_U and POIDS_U read an article column of another name. Values are copied as they are, so
    // an empty article column empties the line's.
    static const std::pair<const char*, const char*> columns[] = {
        {"ID_UNITE", "ID_UNITE"},     {"ID_FAMILLE", "ID_FAMILLE"},   {"TAUX_TVA", "TAUX_TVA"},
        {"CPTE_VENTE", "CPTE_VENTE"}, {"CPTE_ACHAT", "CPTE_ACHAT"},   {"CPTE_STOCK", "CPTE_STOCK"},
        {"CPTE_CONS", "CPTE_CONSOM"}, {"AUTRE_TAXE_U", "AUTRE_TAXE"}, {"CBM_U", "CBM"},
        {"VOLUME", "VOLUME"},         {"ALCOOL", "ALCOOL"},           {"POIDS_U", "POIDS"}};
    for (const auto& [to, from] : columns)
        s.field(QLatin1String(to)).setValue(article.value(QLatin1String(from)));
}

// Apart from copyArticleColumns because a pick in entry-reference mode takes the other columns
// without the sizes.
void copyPackSizes(Dataset& s, const ArticleRow& article)
{
    s.field(QStringLiteral("QUANTITE_PALETTE_U")).setValue(article.value(QStringLiteral("PALETTES")));
    s.field(QStringLiteral("QUANTITE_CONDITIONNE_U"))
        .setValue(article.value(QStringLiteral("CONDITIONNEMENT")));
}

} // namespace

// The first case that applies wins: cost for a cession, then the catalogue price, the rate, the
// margin, the fixed price and at last 0. With a cost of 80, a rate of 25 gives 100.00 and, without
// a rate, a margin of 15 gives 95. A rate that is present but 0 still wins and gives the cost.
// Only the rate's result is rounded here, to cents: 10.33 at 15 makes 11.8795, kept as 11.88.
Money pickedLinePrice(Money cost, bool cession, std::optional<Money> cataloguePrice, const PriceSet& set)
{
    if (cession)
        return cost;
    if (cataloguePrice)
        return *cataloguePrice;
    if (set.rate)
        return (cost + (cost * *set.rate) / Money::fromInt(100)).rounded(2);
    if (set.margin)
        return cost + *set.margin;
    return set.price.value_or(Money());
}

// ------------------------------------------------------------------ list

OtherExitList::OtherExitList(TDM& dm, UserInteraction& ui, const Clock& clock, documents::ListUser user)
    : DocumentList(dm, ui, clock, otherExitSchema(), kOtherMovementKind, user)
{
}

void OtherExitList::openForEntry(bool)
{
    documents::opened(m_dm.MAGAZINS());
    documents::opened(m_dm.ds(QStringLiteral("TYPE_AUTRES_SORTIES")));
    // Has to be open before prepareNewDocument, which takes the new header's ID_REGLEMENT from
    // this list's current row.
    documents::opened(m_dm.ds(QStringLiteral("REGLEMENTS")));
}

// LOCKED is not set here, unlike for a new other entry: the lock comes with the save.
void OtherExitList::prepareNewDocument(Dataset& h)
{
    h.field(QStringLiteral("DATE_PIECE")).setValue(documents::firstDate(m_dm, m_clock, schema(), kind()));
    h.field(QStringLiteral("NATURE_SORTIE")).setValue(kOtherMovementKind);
    h.field(QStringLiteral("ID_CLIENT")).setValue(kNoThirdParty);
    h.field(QStringLiteral("ID_REGLEMENT"))
        .setValue(currentValue(m_dm.ds(QStringLiteral("REGLEMENTS")), QStringLiteral("ID_REGLEMENT")));
}

// ------------------------------------------------------------------ save

class OtherExitEntry::Save : public documents::DocumentSave
{
public:
    Save(TDM& dm, UserInteraction& ui, const Clock& clock, rules::StockGuard* guard)
        : DocumentSave(dm, ui, otherExitSchema()), m_clock(clock), m_guard(guard)
    {
    }

protected:
    // The order matters. The moment is set before the post so that it is stored with the header;
    // the lines are restamped after it, from the header's final values; the stock check comes last
    // because it reads the lines as stored.
    std::vector<Step> steps(int, bool) override
    {
        return {lockStep(),
                {QStringLiteral("moment"),
                 [this] {
                     Dataset& h = header();
                     h.field(QStringLiteral("DATETIME_PIECE"))
                         .setValue(documentMoment(h.field(QStringLiteral("DATE_PIECE")).asDate(), m_clock));
                 }},
                postStep(),
                {QStringLiteral("lines"), [this] { restampLines(); }},
                {QStringLiteral("stock"), [this] { recheckStock(); }}};
    }
    // An other exit may be stored without lines.
    QString emptyLinesMessage() const override { return {}; }

private:
    // Every line takes the header's kind, date and kind of other exit again, and is posted through
    // its rules (the stock guard and the copy of the header's depot included).
    void restampLines()
    {
        Dataset& h = header();
        Dataset& s = lines();
        // Without this, recordCount could leave out rows not loaded yet, and those lines would
        // keep the old date or kind.
        s.fetchAll();
        for (int row = 0; row < s.recordCount(); ++row) {
            s.moveTo(row);
            s.edit();
            for (const char* column : {"NATURE_SORTIE", "DATE_PIECE", "ID_AUTRES_SORTIES"})
                s.field(QLatin1String(column)).setValue(h.field(QLatin1String(column)).value());
            // Posted one line at a time, so a line its rules refuse stops the loop there and the
            // later ones are not restamped.
            s.post();
        }
    }

    // As a sale's save: the stock of the document's pairs is held until the commit, then the stored
    // lines are checked together, so that two workstations taking the same goods out never both pass.
    void recheckStock()
    {
        // Nothing is checked without a guard, or for a kind that brings goods back, since such a
        // document cannot make stock run short.
        Dataset& h = header();
        if (!m_guard || sales::bringsStockBack(h.field(QStringLiteral("NATURE_SORTIE")).asInt()))
            return;
        sales::recheckStoredLines(m_dm, *m_guard, m_ui, h.field(QStringLiteral("ID_ENT_SORT")).value(),
                                  h.field(QStringLiteral("DATE_PIECE")).asDate(),
                                  h.field(QStringLiteral("ID_MAGAZIN")).value());
    }

    const Clock& m_clock;
    // Not owned, and may be null: the stock check of the save is then skipped.
    rules::StockGuard* m_guard;
};

// ------------------------------------------------------------------ entry

OtherExitEntry::OtherExitEntry(TDM& dm, UserInteraction& ui, const Clock& clock, bool inserted,
                               rules::StockGuard* stockGuard, TDM_REF_ENTREE* refModule)
    : OtherMovementEntry(dm, ui, otherExitSchema(), inserted), m_clock(clock), m_guard(stockGuard),
      m_refModule(refModule)
{
    m_save = std::make_unique<Save>(dm, ui, clock, stockGuard);
    // The mode needs the module that holds its pick list and cost query. Without that module it
    // stays off whatever the setting says, which keeps pickList and fillFromPick from using a null
    // pointer.
    m_entryReference = m_refModule && entryReferenceMode(m_dm);
}

OtherExitEntry::~OtherExitEntry() = default;

// Both modules have a dataset of this name; the mode decides which one the entry opens and reads.
Dataset& OtherExitEntry::pickList() const
{
    if (m_entryReference)
        return m_refModule->ds(QStringLiteral("PRODUIT_A_VENDRE"));
    return m_dm.ds(QStringLiteral("PRODUIT_A_VENDRE"));
}

documents::CheckResult OtherExitEntry::dateExit()
{
    const QDate d = header().field(QStringLiteral("DATE_PIECE")).asDate();
    if (const documents::CheckResult year = documents::checkFamilyYear(
            m_dm, m_ui, otherExitSchema(), d, documents::EntryField::Date, documents::Saying::Inform);
        !year.ok)
        return year;
    return {};
}

documents::CheckResult OtherExitEntry::depotExit()
{
    if (depotMissing())
        return documents::CheckResult::refused(documents::EntryField::Depot);
    return {};
}

// More than a check: when number, date and kind are filled, the pick list is reopened on the
// header's current values. A refusal leaves the list as it was.
documents::CheckResult OtherExitEntry::headerCheck()
{
    Dataset& h = header();
    if (const documents::CheckResult filled =
            documents::checkFilled(m_ui, h,
                                   {{"NUM_PIECE", kNumberRequired, documents::EntryField::Number},
                                    {"DATE_PIECE", kDateRequired, documents::EntryField::Date},
                                    {"ID_AUTRES_SORTIES", kKindRequired, documents::EntryField::Kind}},
                                   documents::Saying::Inform);
        !filled.ok)
        return filled;
    reopenPickList();
    return {};
}

// Closed before its parameters change, so that the open runs the query with the new ones. The
// parameter for the document is spelled ID_ENTET in one module's query and ID_ENTETE in the
// other's, so the two names must not be merged. Outside entry-reference mode, fillFromPick reads
// ID_MAGAZIN and D back from here.
void OtherExitEntry::reopenPickList()
{
    Dataset& h = header();
    Dataset& list = pickList();
    list.close();
    list.setParam(QStringLiteral("ID_MAGAZIN"), h.field(QStringLiteral("ID_MAGAZIN")).value());
    list.setParam(QStringLiteral("D"), h.field(QStringLiteral("DATE_PIECE")).value());
    list.setParam(m_entryReference ? QStringLiteral("ID_ENTET") : QStringLiteral("ID_ENTETE"),
                  h.field(QStringLiteral("ID_ENT_SORT")).value());
    list.open();
}

// The current line is settled first; if it cannot be posted, no new one is appended. The list is
// refreshed between the two, so that the stock offered for the next line counts the one just
// posted.
bool OtherExitEntry::lineDone(bool another)
{
    if (!gridExit())
        return false;
    if (another) {
        // A credit note's lines come back into stock: no stock list to refresh for them.
        if (header().field(QStringLiteral("NATURE_SORTIE")).asInt() != 5)
            reopenPickList();
        lines().append();
    }
    return true;
}

documents::CheckResult OtherExitEntry::gridEnter()
{
    const documents::CheckResult refused = headerCheck();
    if (!refused.ok)
        return refused;
    enterLines();
    return {};
}

// Only the line is handled here; unlike for other entries, no header totals are written.
bool OtherExitEntry::gridExit()
{
    return documents::postOrDropLine(lines(), m_schema.lineArticle, [this] { return postLine(); });
}

// Fills the line in edit without posting it. False means the pick was not taken: no line in edit,
// no such article, an article already present in the designation list of entry-reference mode, or
// negative stock. The stock figure comes from the caller and is not read again here.
bool OtherExitEntry::fillFromPick(const QString& refOrDesignation, const QString& refEntree, double stock,
                                  bool byDesignation)
{
    Dataset& s = lines();
    Dataset& h = header();
    if (!s.isEditing())
        return false;
    db::Transaction& tr = m_dm.TR_VORTA;
    const std::optional<ArticleRow> article =
        byDesignation ? articleByDesignation(tr, refOrDesignation) : articleByRef(tr, refOrDesignation);
    if (!article)
        return false;
    const QVariant id = article->value(QStringLiteral("ID_ART"));
    const QDate date = h.field(QStringLiteral("DATE_PIECE")).asDate();
    const QVariant depot = h.field(QStringLiteral("ID_MAGAZIN")).value();

    // In entry-reference mode the cost belongs to one entry of the article, so it depends on the
    // reference picked. Otherwise it is the average at the depot and date the pick list was opened
    // with, which keeps cost and listed stock on the same basis even if the header has changed
    // since.
    Money cost;
    if (m_entryReference) {
        Dataset& q = m_refModule->ds(QStringLiteral("GET_COUT_REF_ENTREE"));
        q.close();
        q.setParam(QStringLiteral("ID_ARTICLE"), id);
        q.setParam(QStringLiteral("REF_ENTREE"), refEntree);
        q.setParam(QStringLiteral("ID_MAGAZIN"), depot);
        q.setParam(QStringLiteral("DATE_OPER"), date);
        q.open();
        cost = moneyFromVariant(currentValue(q, QStringLiteral("COUT")));
        q.close();
    } else {
        const Dataset& list = pickList();
        cost = averageCost(m_dm, article->value(QStringLiteral("REF")).toString(), list.param("ID_MAGAZIN"),
                           list.param(QStringLiteral("D")).toDate())
                   .value_or(Money());
    }

    // Counts stored lines only: the same article on a line not yet posted goes unnoticed.
    const bool already =
        db::selectValue(tr,
                        QStringLiteral("SELECT COUNT(*) FROM SORTIES WHERE ID_ENTETE = :H "
                                       "AND ID_ARTICLE = :A"),
                        {{QStringLiteral("H"), h.field(QStringLiteral("ID_ENT_SORT")).value()},
                         {QStringLiteral("A"), id}})
            .toLongLong() > 0;
    // Outside the case below the user is only warned, and the article may appear on several lines.
    if (already) {
        m_ui.warn(QString::fromUtf8(kAlreadyOnDocument));
        // The designation list of entry-reference mode does not take an article twice.
        if (byDesignation && m_entryReference)
            return false;
    }
    s.field(QStringLiteral("ID_ARTICLE")).setValue(id);
    // Stock is followed only for an article with GESTION_STOCK 1 that is not a service (MATIERE
    // 1).
    const bool managed = article->value(QStringLiteral("GESTION_STOCK")).toLongLong() == 1 &&
                         article->value(QStringLiteral("MATIERE")).toLongLong() != 1;
    // A line of kind 7 escapes the negative-stock test when picked by reference, but not when
    // picked by designation.
    const bool lineKindChecked = byDesignation || s.field(QStringLiteral("NATURE_SORTIE")).asInt() != 7;
    // Applies to a new line only. A stock of 0 passes and -1 is refused; whether the stock covers
    // the quantity is asked later, in quantityExit. The article was written just above, so a
    // refusal has to empty it again.
    if (s.state() == data::DatasetState::Insert && managed &&
        h.field(QStringLiteral("NATURE_SORTIE")).asInt() != 5 && lineKindChecked && stock < 0) {
        m_ui.warn(QString::fromUtf8(kNegativeStock));
        s.field(QStringLiteral("ID_ARTICLE")).setValue(QVariant());
        return false;
    }
    copyArticleColumns(s, *article);
    // One or the other: the pack sizes, or the entry the goods are taken from.
    if (!m_entryReference) {
        copyPackSizes(s, *article);
    } else {
        s.field(QStringLiteral("REF_ENTREE")).setValue(storedEntryReference(refEntree));
    }
    s.field(QStringLiteral("STOCK")).setValue(stock);
    s.field(QStringLiteral("CR_U")).set(cost);

    // A non-zero REFACTION on the header switches rate, margin and price together to the article's
    // second set; the two sets are not mixed.
    const bool secondSet = h.field(QStringLiteral("REFACTION")).asInt() != 0;
    // Null has to stay distinct from 0: an empty rate lets the margin decide, while a rate of 0
    // prices the line at cost.
    auto optionalMoney = [&](const char* column) -> std::optional<Money> {
        const QVariant v = article->value(QLatin1String(column));
        if (v.isNull())
            return std::nullopt;
        return moneyFromVariant(v);
    };
    const PriceSet set =
        secondSet ? PriceSet{optionalMoney("TAUX_M2"), optionalMoney("MARGE2"), optionalMoney("PRIX_V2")}
                  : PriceSet{optionalMoney("TAUX_M1"), optionalMoney("MARGE1"), optionalMoney("PRIX_V1")};
    // A cession is priced at cost, so the catalogue is not even queried.
    const bool cession = h.field(QStringLiteral("CESSION")).asInt() != 0;
    const std::optional<Money> catalogue =
        cession ? std::nullopt
                : masterdata::cataloguePrice(tr, h.field(QStringLiteral("ID_CLIENT")).value(), id);
    s.field(QStringLiteral("P_U_A_REM")).set(pickedLinePrice(cost, cession, catalogue, set));
    return true;
}

// Asks the guard as soon as a quantity is typed, before the line is posted. Lines with no quantity
// or article, documents of kind 5, lines whose DESTOCKER is not 1 and articles whose stock is not
// followed pass unasked, as does every line when there is no guard.
documents::CheckResult OtherExitEntry::quantityExit()
{
    Dataset& s = lines();
    Dataset& h = header();
    if (!s.isEditing() || s.field(QStringLiteral("QUANTITE")).isNull() || !m_guard ||
        s.field(QStringLiteral("ID_ARTICLE")).isNull() ||
        h.field(QStringLiteral("NATURE_SORTIE")).asInt() == 5 ||
        s.field(QStringLiteral("DESTOCKER")).asInt() != 1)
        return {};
    const std::optional<ArticleRow> article =
        articleById(m_dm.TR_VORTA, s.field(QStringLiteral("ID_ARTICLE")).value());
    if (!article || article->value(QStringLiteral("MATIERE")).toLongLong() == 1 ||
        article->value(QStringLiteral("GESTION_STOCK")).toLongLong() != 1)
        return {};
    // Tells the guard which stored line is being changed; a line being inserted has no id to give.
    std::optional<qint64> lineId;
    if (s.state() == data::DatasetState::Edit)
        lineId = s.field(QStringLiteral("ID_SORTIE")).asInt();
    std::optional<QString> refusal;
    {
        // The guard may store the line to test it: nothing it writes stays.
        db::Savepoint probe(m_dm.TR_VORTA, QStringLiteral("OTHER_EXIT_QUANTITY"));
        refusal = m_guard->check(
            s.field(QStringLiteral("ID_ARTICLE")).asInt(), h.field(QStringLiteral("ID_MAGAZIN")).asInt(),
            h.field(QStringLiteral("DATE_PIECE")).asDate(), s.field(QStringLiteral("QUANTITE")).asDouble(),
            lineId, s.field(QStringLiteral("REF_ENTREE")).asString());
        // Rolled back whatever the answer, since this is only a question: the real write comes
        // when the line is posted.
        probe.rollback();
    }
    // No value means accepted. An empty text is still a refusal, one without a message of its own,
    // and only the general notice is shown for it.
    if (!refusal)
        return {};
    if (!refusal->isEmpty())
        m_ui.warn(*refusal);
    m_ui.inform(QString::fromUtf8(kShortStock));
    // A refused quantity does not stay in the cell: a stored line whose OLD_QUANTITY is 5, changed
    // to 9, goes back to 5, and a new line goes to 0.
    s.field(QStringLiteral("QUANTITE"))
        .setValue(lineId ? s.field(QStringLiteral("OLD_QUANTITE")).asDouble() : 0.0);
    return documents::CheckResult::refused(documents::EntryField::Quantity);
}

// Posts the line itself, so one scan is one complete movement. It does not use the pick list, and
// takes depot and date for the cost straight from the header.
void OtherExitEntry::scanBarcode(const QString& code)
{
    Dataset& s = lines();
    Dataset& h = header();
    const std::optional<ArticleRow> article = scannedArticle(code);
    if (!article)
        return;
    const QVariant id = article->value(QStringLiteral("ID_ART"));
    if (const std::optional<int> row = s.find(QStringLiteral("ID_ARTICLE"), id)) {
        s.moveTo(*row);
        s.edit();
        const double quantity = s.field(QStringLiteral("QUANTITE")).asDouble();
        s.field(QStringLiteral("QUANTITE")).setValue(quantity + 1);
        try {
            // Posted directly, not through postLine, so that the failure is caught here while the
            // former quantity is still known. A line at 3 that may not become 4 is set back to 3
            // and posted again, which takes it out of edit.
            s.post();
        } catch (const std::exception& e) {
            m_ui.warn(documents::failureMessage(e));
            s.field(QStringLiteral("QUANTITE")).setValue(quantity);
            postLine();
        }
        return;
    }
    const Money cost = averageCost(m_dm, article->value(QStringLiteral("REF")).toString(),
                                   h.field(QStringLiteral("ID_MAGAZIN")).value(),
                                   h.field(QStringLiteral("DATE_PIECE")).asDate())
                           .value_or(Money());
    s.append();
    s.field(QStringLiteral("ID_ARTICLE")).setValue(id);
    copyArticleColumns(s, *article);
    s.field(QStringLiteral("QUANTITE")).setValue(1.0);
    copyPackSizes(s, *article);
    s.field(QStringLiteral("CR_U")).set(cost);
    try {
        s.post();
    } catch (const std::exception& e) {
        m_ui.warn(documents::failureMessage(e));
        // The appended line is dropped after a refusal; otherwise it would stay in edit, holding
        // an article that could not be taken out.
        s.cancel();
    }
}

} // namespace vorta::stock
