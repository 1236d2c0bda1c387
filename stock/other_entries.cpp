/*
 * Creates, fills and saves stock entries that have no supplier. The list side opens the lookups
 * and gives a new header its fixed values; the entry side checks the header, fills lines from a
 * picked or scanned article and posts them. Header and lines are shared datasets, and the totals
 * are summed from the lines stored in the company transaction, so a line has to be posted before
 * writeTotals can count it. Saving computes the totals once more before the header is locked and
 * posted.
 */
#include "stock/other_entries.h"

#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "documents/document_data.h"
#include "documents/document_save.h"
#include "stock/other_movement_common.h"
#include "stock/other_movement_schema.h"

namespace vorta::stock {

using data::Dataset;
using documents::currentValue;
using documents::hasCurrentRow;

// An average of 0 counts as no average: average 0 with a last purchase price of 12.50 gives 12.50.
// With neither, the cost is 0.
Money entryPickCost(std::optional<Money> averageCost, std::optional<Money> lastPurchasePrice)
{
    if (averageCost && !averageCost->isZero())
        return *averageCost;
    return lastPurchasePrice.value_or(Money());
}

// ------------------------------------------------------------------ list

OtherEntryList::OtherEntryList(TDM& dm, UserInteraction& ui, const Clock& clock, documents::ListUser user)
    : DocumentList(dm, ui, clock, otherEntrySchema(), kOtherMovementKind, user)
{
}

// The flag is ignored: the depot list goes back to its first row whether a document is being added
// or not.
void OtherEntryList::openForEntry(bool)
{
    // A new entry goes to the first depot of the list.
    Dataset& depots = documents::opened(m_dm.MAGAZINS());
    if (!depots.isEmpty())
        depots.first();
    documents::opened(m_dm.ds(QStringLiteral("TYPE_AUTRES_ENTREES")));
    documents::opened(m_dm.ds(QStringLiteral("REGLEMENTS")));
}

// The kind written here is the one the constructor gives the list, so both must stay the same
// constant for the new document to belong to it.
void OtherEntryList::prepareNewDocument(Dataset& h)
{
    h.field(QStringLiteral("LOCKED")).setValue(1);
    h.field(QStringLiteral("NATURE_ENTREE")).setValue(kOtherMovementKind);
    h.field(QStringLiteral("DATE_FACT")).setValue(documents::firstDate(m_dm, m_clock, schema(), kind()));
    h.field(QStringLiteral("ID_FOURN")).setValue(kNoThirdParty);
}

// ------------------------------------------------------------------ save

class OtherEntryEntry::Save : public documents::DocumentSave
{
public:
    Save(TDM& dm, UserInteraction& ui, OtherEntryEntry& entry)
        : DocumentSave(dm, ui, otherEntrySchema()), m_entry(entry)
    {
    }

protected:
    // Totals come first because they only change the header's fields; the post that follows is
    // what stores them. Both arguments are unused, so the steps are the same for every save.
    std::vector<Step> steps(int, bool) override
    {
        return {{QStringLiteral("totals"), [this] { m_entry.writeTotals(); }}, lockStep(), postStep()};
    }
    // An other entry may be stored without lines.
    QString emptyLinesMessage() const override { return {}; }

private:
    // Not owned: the entry builds this object with a reference to itself and must outlive it.
    OtherEntryEntry& m_entry;
};

// ------------------------------------------------------------------ entry

OtherEntryEntry::OtherEntryEntry(TDM& dm, UserInteraction& ui, bool inserted)
    : OtherMovementEntry(dm, ui, otherEntrySchema(), inserted)
{
    m_save = std::make_unique<Save>(dm, ui, *this);
    // Read once, so a screen already open keeps the mode it started with.
    m_entryReference = entryReferenceMode(m_dm);
}

OtherEntryEntry::~OtherEntryEntry() = default;

documents::CheckResult OtherEntryEntry::depotExit()
{
    if (depotMissing())
        return documents::CheckResult::refused(documents::EntryField::Depot);
    return {};
}

// The kind is checked before enterLines, so a refusal leaves the lines as they were, with none
// appended.
documents::CheckResult OtherEntryEntry::gridEnter()
{
    if (const documents::CheckResult filled = documents::checkFilled(
            m_ui, header(),
            {{"ID_TYPE_AUTRES_ENTREES", entry_texts::kKindRequired, documents::EntryField::Kind}},
            documents::Saying::Inform);
        !filled.ok)
        return filled;
    enterLines();
    return {};
}

// Lines of 100.00 and 50.25 give TOTAL_HT 150.25, TOTAL_TVA 0 and TOTAL_TTC 150.25; a document
// without lines gets 0 through the COALESCE. The header is put in edit if it was not, and is left
// there: posting it is up to the caller.
void OtherEntryEntry::writeTotals()
{
    Dataset& h = header();
    const Money ht = moneyFromVariant(db::selectValue(
        m_dm.TR_VORTA, QStringLiteral("SELECT COALESCE(SUM(HT), 0) FROM ENTREES WHERE ID_ENTETE = :ID"),
        {{QStringLiteral("ID"), h.field(QStringLiteral("ID_ENT_ENT")).value()}}));
    if (!h.isEditing())
        h.edit();
    h.field(QStringLiteral("TOTAL_HT")).set(ht);
    h.field(QStringLiteral("TOTAL_TVA")).set(Money());
    h.field(QStringLiteral("TOTAL_TTC")).set(ht);
}

// Totals are rewritten only once the current line is posted or dropped. When posting fails they
// stay as they were and the caller is told not to leave the grid.
bool OtherEntryEntry::gridExit()
{
    if (!documents::postOrDropLine(lines(), m_schema.lineArticle, [this] { return postLine(); }))
        return false;
    writeTotals();
    return true;
}

// Fills the line but does not post it; gridExit does. False means no line is in edit or the id
// matches no article, and nothing has been written in either case.
bool OtherEntryEntry::pickArticle(const QVariant& articleId)
{
    Dataset& s = lines();
    if (!s.isEditing())
        return false;
    const std::optional<ArticleRow> article = articleById(m_dm.TR_VORTA, articleId);
    if (!article)
        return false;
    Dataset& h = header();
    // In both costing modes the entry is valued at the depot's average cost.
    const std::optional<Money> average = averageCost(m_dm, article->value(QStringLiteral("REF")).toString(),
                                                     h.field(QStringLiteral("ID_MAGAZIN")).value(),
                                                     h.field(QStringLiteral("DATE_FACT")).asDate());
    const QVariant last = article->value(QStringLiteral("DERNIER_P_ACHAT"));
    s.field(QStringLiteral("ID_ARTICLE")).setValue(articleId);
    s.field(QStringLiteral("P_U_DA_AV_REM"))
        .set(entryPickCost(average,
                           last.isNull() ? std::nullopt : std::optional<Money>(moneyFromVariant(last))));
    s.field(QStringLiteral("NBRE_CARTON_U")).setValue(article->value(QStringLiteral("CONDITIONNEMENT")));
    s.field(QStringLiteral("NBRE_PALEETTE_U")).setValue(article->value(QStringLiteral("PALETTES")));
    return true;
}

// Posts the line itself, unlike pickArticle. A code already on a line holding 3 makes it 4 and
// leaves its cost alone. A new line takes the average cost or 0, without falling back to the last
// purchase price.
void OtherEntryEntry::scanBarcode(const QString& code)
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
        s.field(QStringLiteral("QUANTITE")).setValue(s.field(QStringLiteral("QUANTITE")).asDouble() + 1);
        postLine();
        return;
    }
    const Money cost = averageCost(m_dm, article->value(QStringLiteral("REF")).toString(),
                                   h.field(QStringLiteral("ID_MAGAZIN")).value(),
                                   h.field(QStringLiteral("DATE_FACT")).asDate())
                           .value_or(Money());
    s.append();
    s.field(QStringLiteral("QUANTITE")).setValue(1.0);
    s.field(QStringLiteral("ID_ARTICLE")).setValue(id);
    s.field(QStringLiteral("P_U_DA_AV_REM")).set(cost);
    s.field(QStringLiteral("NBRE_CARTON_U")).setValue(article->value(QStringLiteral("CONDITIONNEMENT")));
    s.field(QStringLiteral("NBRE_PALEETTE_U")).setValue(article->value(QStringLiteral("PALETTES")));
    // A refused new line is cancelled, so that it does not stay open in the grid for the next
    // scan.
    if (!postLine())
        s.cancel();
}

} // namespace vorta::stock
