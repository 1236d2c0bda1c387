/*
 * Drives the editing of one production sheet: each box's exit posts the header, reads the sheet
 * back from the database, lets ExtractionRun work on the stored rows and reopens the two grids on
 * the result. Header, outputs and consumption lines are datasets of the data module, read and
 * changed in its TR_VORTA transaction. Reopening drops an edit in progress, so a typed output has
 * to be posted first, as gridExit() does. Saving goes through the nested DocumentSave, which calls
 * back into finishSave(); cancelling undoes the stay and, for a new sheet, its consumption.
 */
#include "production/extraction_entry.h"

#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/money/format.h"
#include "documents/document_data.h"
#include "documents/document_save.h"
#include "documents/document_schema.h"
#include "production/production_list.h"
#include "production/production_sheet.h"

namespace vorta::production {

using data::Dataset;
using documents::CheckResult;
using documents::EntryField;

namespace {

QString extractionText(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

class ExtractionSheetEntry::Save : public documents::DocumentSave
{
public:
    // Keeps a reference to the entry that owns it, so it must not outlive that entry.
    Save(TDM& dm, UserInteraction& ui, const documents::DocumentSchema& schema, ExtractionSheetEntry& entry)
        : DocumentSave(dm, ui, schema), m_entry(entry)
    {
    }

protected:
    std::vector<Step> steps(int, bool) override
    {
        // The steps are listed in order: finishSave() completes the sheet's rows ahead of
        // lockStep() and postStep().
        return {{QStringLiteral("extraction"), [this] { m_entry.finishSave(); }}, lockStep(), postStep()};
    }
    // A sheet without outputs is kept: the norm may have no rate yet, the consumption says what left.
    QString emptyLinesMessage() const override { return {}; }

private:
    ExtractionSheetEntry& m_entry;
};

// m_settings is declared before m_stay and so is initialised first; m_stay must read isNew from
// the member, because the argument has been moved from by then.
ExtractionSheetEntry::ExtractionSheetEntry(TDM& dm, UserInteraction& ui,
                                           const documents::DocumentSchema& schema,
                                           ExtractionEntrySettings settings)
    : m_dm(dm), m_ui(ui), m_schema(schema), m_settings(std::move(settings)),
      m_stay(dm, schema, m_settings.isNew)
{
    m_save = std::make_unique<Save>(dm, ui, schema, *this);
    documents::opened(dm.MAGAZINS());
    reopenLines();
}

// Defined here, where Save is a complete type: the header only declares it, and the unique_ptr
// needs the full class to delete it.
ExtractionSheetEntry::~ExtractionSheetEntry() = default;

Dataset& ExtractionSheetEntry::header() const
{
    return m_dm.ds(m_schema.headerDataset);
}

Dataset& ExtractionSheetEntry::outputs() const
{
    return m_dm.ds(m_schema.linesDataset);
}

Dataset& ExtractionSheetEntry::lines() const
{
    return m_dm.SORTIES();
}

void ExtractionSheetEntry::postHeader()
{
    Dataset& h = header();
    if (h.isEditing())
        h.post();
}

ExtractionSheet ExtractionSheetEntry::sheet()
{
    // Posting comes first because the sheet is read back from the database, where values still
    // being typed would be missing. Every caller of sheet() therefore stores the header as a side
    // effect.
    postHeader();
    const qint64 id = header().field(m_schema.key).asInt();
    // A sheet that cannot be read becomes a blank one; callers that test s.material then stop
    // without doing anything.
    ExtractionSheet s = readExtractionSheet(m_dm.TR_VORTA, id).value_or(ExtractionSheet{});
    s.variant = m_settings.variant;
    s.entryLots = entryReferenceMode(m_dm);
    if (s.user.isEmpty())
        s.user = m_settings.userName;
    return s;
}

void ExtractionSheetEntry::reopenLines()
{
    const QVariant id = header().field(m_schema.key).value();
    Dataset& o = outputs();
    // An edit in progress is cancelled, not posted: callers that want to keep a typed row must
    // post it beforehand.
    if (o.isEditing())
        o.cancel();
    documents::reopenWith(o, m_schema.linesParam, id);
    Dataset& s = lines();
    if (s.isEditing())
        s.cancel();
    std::optional<qint64> consumption;
    if (!id.isNull()) {
        // Only the id is filled in for this lookup. Without a consumption the lines dataset is
        // closed, so it cannot go on showing rows of an earlier one.
        ExtractionSheet s;
        s.id = id.toLongLong();
        consumption = ExtractionRun(m_dm.TR_VORTA).consumptionHeader(s, false);
    }
    if (consumption)
        documents::reopenWith(s, QStringLiteral("ID"), *consumption);
    else
        s.close();
}

void ExtractionSheetEntry::readMaterial(const ExtractionSheet& s)
{
    m_stock = materialStock(m_dm.TR_VORTA, s);
    // The cost is read for extraction sheets only, as outputCellLeft() does not use it on derived
    // ones. A material without a cost counts as zero.
    if (!derived())
        m_materialCost = materialCost(m_dm.TR_VORTA, s).value_or(Money());
    m_stockLabel = extractionText(extraction_texts::kStockLabel)
                       .arg(formatNumber(Decimal(m_stock).toMoney(), QStringLiteral("# ### ### ##0.0000")));
}

CheckResult ExtractionSheetEntry::dateExit()
{
    return documents::checkFamilyYear(m_dm, m_ui, m_schema,
                                      header().field(QStringLiteral("DATE_FACT")).asDate(), EntryField::Date,
                                      documents::Saying::Inform);
}

CheckResult ExtractionSheetEntry::materialExit()
{
    const ExtractionSheet s = sheet();
    if (!s.material)
        return {};
    readMaterial(s);
    // Tested before clear(), so a material refused for lack of stock leaves the existing outputs
    // and consumption in place.
    if (m_stock <= Decimal()) {
        m_ui.warn(extractionText(extraction_texts::kNoStock));
        return CheckResult::refused(EntryField::Product, extractionText(extraction_texts::kNoStock));
    }
    ExtractionRun(m_dm.TR_VORTA).clear(s);
    reopenLines();
    return CheckResult::accepted(EntryField::Quantity);
}

CheckResult ExtractionSheetEntry::quantityEnter()
{
    const ExtractionSheet s = sheet();
    if (!s.material)
        return {};
    readMaterial(s);
    // The stock is read again on entry. With none left, an empty or zero quantity still lets the
    // user into the box.
    if (m_stock <= Decimal() && s.quantity > Decimal()) {
        m_ui.warn(extractionText(extraction_texts::kNoStock));
        return CheckResult::refused(EntryField::Quantity, extractionText(extraction_texts::kNoStock));
    }
    return {};
}

CheckResult ExtractionSheetEntry::quantityExit()
{
    const ExtractionSheet s = sheet();
    if (!s.material)
        return {};
    const ExtractionResult r = ExtractionRun(m_dm.TR_VORTA).generate(s);
    // Done before the outcome is examined, so the grids show the stored rows after a refusal too.
    reopenLines();
    if (r.outcome != ExtractionOutcome::Written) {
        m_ui.warn(r.message);
        return CheckResult::refused(
            r.outcome == ExtractionOutcome::NoStock ? EntryField::Product : EntryField::Quantity, r.message);
    }
    return CheckResult::accepted(EntryField::Amount);
}

void ExtractionSheetEntry::chargesExit()
{
    // sheet() stores the charges just typed in the header before they are spread.
    const ExtractionSheet s = sheet();
    ExtractionRun(m_dm.TR_VORTA).spreadOtherCharges(s);
    reopenLines();
}

CheckResult ExtractionSheetEntry::gridExit()
{
    Dataset& o = outputs();
    // The row is settled before the outputs are checked: one without an article is dropped, any
    // other is posted.
    if (o.isActive() && o.isEditing()) {
        if (o.field(QStringLiteral("ID_ARTICLE")).isNull())
            o.cancel();
        else
            o.post();
    }
    const ExtractionSheet s = sheet();
    ExtractionRun run(m_dm.TR_VORTA);
    // Derived sheets only get their consumption header here; the typed outputs are not checked
    // against the consumed quantity.
    if (derived()) {
        run.consumptionHeader(s, true);
        reopenLines();
        return {};
    }
    const QString refused = run.acceptTypedOutputs(s);
    if (!refused.isEmpty()) {
        // A refusal returns before anything is reloaded, and the row posted above stays stored for
        // the user to correct.
        m_ui.warn(refused);
        return CheckResult::refused(EntryField::Lines, refused);
    }
    header().refresh();
    reopenLines();
    return {};
}

void ExtractionSheetEntry::outputCellLeft()
{
    Dataset& o = outputs();
    // A price already present, even zero, is kept; only a null one is filled, with the cost cached
    // by the last readMaterial().
    if (derived() || !o.isActive() || !o.isEditing() || o.field(QStringLiteral("ID_ARTICLE")).isNull() ||
        !o.field(QStringLiteral("P_U_DA_AV_REM")).isNull())
        return;
    o.field(QStringLiteral("P_U_DA_AV_REM")).set(m_materialCost);
}

void ExtractionSheetEntry::finishSave()
{
    // Unlike sheet(), this neither posts the header nor fills in a missing user name, so it works
    // only from what is already stored.
    const qint64 id = header().field(m_schema.key).asInt();
    ExtractionSheet s = readExtractionSheet(m_dm.TR_VORTA, id).value_or(ExtractionSheet{});
    s.variant = m_settings.variant;
    s.entryLots = entryReferenceMode(m_dm);
    ExtractionRun(m_dm.TR_VORTA).finish(s);
    header().refresh();
}

CheckResult ExtractionSheetEntry::save()
{
    // A date outside the year is only a warning here: said again, then saved.
    dateExit();
    // An extraction never stores more than it consumed, however "Valider" was reached: an output still
    // being typed goes through the grid's own check, and stored outputs are summed again.
    if (!derived()) {
        // Equality passes: with 100 consumed, outputs totalling 100 are saved and 100.5 is
        // refused. Derived sheets skip the test.
        if (outputs().isActive() && outputs().isEditing()) {
            const CheckResult typed = gridExit();
            if (!typed.ok)
                return typed;
        } else if (const ExtractionSheet s = sheet(); ExtractionRun(m_dm.TR_VORTA).produced(s) > s.quantity) {
            const QString refused = extractionText(extraction_texts::kTooMuchProduced);
            m_ui.warn(refused);
            return CheckResult::refused(EntryField::Lines, refused);
        }
    }
    // EntryField::None leaves the focus alone, and no message is added here.
    if (!m_stay.savedBy(*m_save, kProductionKind, m_settings.isNew))
        return CheckResult::refused(EntryField::None);
    reopenLines();
    return {};
}

void ExtractionSheetEntry::cancel()
{
    for (Dataset* d : {&lines(), &outputs()})
        if (d->isActive() && d->isEditing())
            d->cancel();
    // Read before giveUp(), after which the header may no longer stand on this sheet.
    const QVariant sheetId = header().field(m_schema.key).value();
    m_stay.giveUp();
    if (m_settings.isNew && !sheetId.isNull()) {
        // The list stored and committed the new sheet's consumption header with it: it goes too.
        removeSheetConsumption(m_dm.TR_VORTA, sheetId, true);
        m_dm.TR_VORTA.commitRetaining();
    }
}

// Stores the header through sheet() first, then shows each returned text separately.
QStringList ExtractionSheetEntry::recalcul()
{
    const QStringList shown = recalculQuantities(m_dm.TR_VORTA, sheet().id);
    for (const QString& text : shown)
        m_ui.inform(text);
    return shown;
}

} // namespace vorta::production
