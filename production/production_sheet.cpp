/*
 * Drives the entry of a production sheet: one product line that enters stock and the consumption
 * exit that takes its materials out. The product, norm and quantity are filled in turn; leaving
 * the quantity runs the generator supplied in the settings, reads the datasets again and costs the
 * product from the consumed lines plus charges. The consumption sits in the shared ENTET_SORTIES
 * dataset, whose query is narrowed to the sheet while the entry lives and restored by its
 * destructor. Entering the quantity or the grid clears m_canValidate, and a successful exit sets
 * it again. Saving aligns the consumption with the sheet, costs it from stored rows, then checks
 * stock before the posting step.
 */
#include "production/production_sheet.h"

#include "core/common/clock.h"
#include "core/db/savepoint.h"
#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/rules/stock_guard.h"
#include "documents/document_data.h"
#include "documents/document_save.h"
#include "documents/document_schema.h"
#include "documents/fiscal_year.h"
#include "stock/other_movement_common.h"

#include <cmath>

namespace vorta::production {

using data::Dataset;
using documents::CheckResult;
using documents::currentValue;
using documents::EntryField;
using documents::hasCurrentRow;

namespace {

// NATURE_ENTREE of a production sheet and NATURE_SORTIE of its consumption.
constexpr int kSheetEntryKind = 3;
// Several SQL texts in this file write this kind as a literal 4, so changing the constant means
// changing those statements too.
constexpr int kSheetConsumptionKind = 4;

QString sheetText(const char* text)
{
    return QString::fromUtf8(text);
}

// A blank or spaces-only string counts as unset just like a null, since a cleared box may leave
// either. A numeric zero counts as a value.
bool unsetValue(const QVariant& v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

double sheetQuantity(const Dataset& d, const QString& field)
{
    return d.field(field).asDouble();
}

} // namespace

// ENTET_SORTIES shows the consumption headers of one sheet: its lines 2 to 5 (the sales list's
// period, sale type, trade and grid filter) are replaced while an entry shows, and put back after.
namespace {
// closeSheetConsumption restores the slots named here, so this list has to cover the same slots
// that openSheetConsumption replaces. One left out would keep the sheet's condition in a dataset
// that other screens share.
constexpr const char* kConsumptionSlots[] = {select_slots::kPeriod, select_slots::kSaleType,
                                             select_slots::kTrade, select_slots::kGridFilter};
} // namespace

std::vector<qint64> sheetConsumptionHeaders(db::Transaction& tr, const QVariant& sheet)
{
    std::vector<qint64> headers;
    // The "+ 0" keep the optimizer on the ID_FP index rather than walking every consumption header or
    // every exit header in key order.
    db::Query q(tr, QStringLiteral("SELECT ID_ENT_SORT FROM ENTETE_SORTIES WHERE ID_FP = :S AND "
                                   "NATURE_SORTIE + 0 = 4 ORDER BY ID_ENT_SORT + 0"));
    q.bind(QStringLiteral("S"), sheet);
    q.open();
    while (q.next())
        headers.push_back(q.value(0).toLongLong());
    return headers;
}

// The header keys are read before anything is deleted, and the lines of a header go before the
// header itself. With andHeaders false the headers stay behind, empty. The keys found are returned
// in either case, and committing is left to the caller.
std::vector<qint64> removeSheetConsumption(db::Transaction& tr, const QVariant& sheet, bool andHeaders)
{
    const std::vector<qint64> headers = sheetConsumptionHeaders(tr, sheet);
    for (const qint64 header : headers) {
        const QVariantMap key{{QStringLiteral("H"), header}};
        db::executeSql(tr, QStringLiteral("DELETE FROM SORTIES WHERE ID_ENTETE = :H"), key);
        if (andHeaders)
            db::executeSql(tr, QStringLiteral("DELETE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = :H"), key);
    }
    return headers;
}

// The condition on the sheet takes the place of the period, and the other three slots get a
// condition that holds for any stored header, so none of the sales list's filters can hide the
// consumption. The slot text brings in :ID_FP, which is why the slots are filled before the
// parameters are set.
void openSheetConsumption(TDM& dm, const QVariant& sheet)
{
    Dataset& h = dm.ENTET_SORTIES();
    if (h.isEditing())
        h.cancel();
    h.close();
    h.setSlot(QLatin1String(select_slots::kPeriod), QStringLiteral("and ID_FP = :ID_FP"));
    for (const char* slot : {select_slots::kSaleType, select_slots::kTrade, select_slots::kGridFilter})
        h.setSlot(QLatin1String(slot), QStringLiteral("and ID_ENT_SORT is not null"));
    h.setParam(QStringLiteral("NATURE_SORTIE"), kSheetConsumptionKind);
    h.setParam(QStringLiteral("ID_FP"), sheet);
    h.open();
    // The sheet's first consumption header is the one it keeps; "Valider" removes any other.
    h.last();
}

// Pending changes are cancelled and the dataset closed before its original query lines go back, so
// the next user of ENTET_SORTIES starts from the ordinary list.
void closeSheetConsumption(TDM& dm)
{
    Dataset& h = dm.ENTET_SORTIES();
    if (h.isEditing())
        h.cancel();
    h.close();
    for (const char* slot : kConsumptionSlots)
        h.restoreSlot(QLatin1String(slot));
}

// The query is added the first time it is needed and found by name afterwards. The list is limited
// to articles whose MATIERE is 4 or 6.
data::Dataset& finishedProducts(TDM& dm)
{
    if (!dm.hasDataset(QStringLiteral("PFPSF")))
        dm.addDataset(QStringLiteral("PFPSF"), TDM::On::Company,
                      {QStringLiteral("select ID_ART, REF, DESIGNATION, ID_FAMILLE from ARTICLES"),
                       QStringLiteral("where MATIERE in (4, 6)"), QStringLiteral("order by DESIGNATION")});
    return documents::opened(dm.ds(QStringLiteral("PFPSF")));
}

// Without a connection to GEST_DOS or with a negative user id the answer is no, so costs stay
// hidden when the rights cannot be read. The user's row is read afresh on each call, and either
// administrator flag is enough.
bool userSeesCosts(TDM& dm, qint64 userId)
{
    if (!dm.GEST_DOS.isConnected() || userId < 0)
        return false;
    Dataset& user = dm.Actif_user();
    user.close();
    user.setParam(QStringLiteral("ID"), userId);
    user.open();
    const bool sees = currentValue(user, QStringLiteral("ADM")).toLongLong() == 1 ||
                      currentValue(user, QStringLiteral("SUPER_ADM")).toLongLong() == 1;
    user.close();
    return sees;
}

// For 100.00 of materials, 25.00 of charges and a quantity of 3, the amount is 1250000
// ten-thousandths and the quantity 3000000 millionths. 1250000 x 1000000 / (3000000 x 100) is
// 4166.67, rounded to 4167 cents, so the unit cost is 41.67. The product is formed in 128 bits
// because a large amount times a million can pass 64 bits.
Money ProductionSheetEntry::unitCost(Money consumed, Money charges, double quantity)
{
    // The quantity in millionths, as it is stored (NUMERIC(18,6)), and the cost worked out on the whole
    // ten-thousandths of the amount: rounded once, to cents, half away from zero.
    const qint64 micro = qint64(std::llround(quantity * 1e6));
    // A quantity that is zero, or rounds to zero millionths, gives a zero cost instead of a
    // division by zero.
    if (micro == 0)
        return Money();
    const std::int64_t cents =
        divRoundHalfAway(Int128((consumed + charges).units()) * 1000000, Int128(micro) * 100);
    return Money::fromUnits(cents * 100);
}

// ------------------------------------------------------------------ save

class ProductionSheetEntry::Save : public documents::DocumentSave
{
public:
    Save(TDM& dm, UserInteraction& ui, const documents::DocumentSchema& schema, ProductionSheetEntry& entry)
        : DocumentSave(dm, ui, schema), m_entry(entry)
    {
    }

protected:
    // The order matters: finishSave writes the final date and depot onto the stored consumption
    // lines, and checkCompulsoryStock reads those lines back from the database. Posting comes
    // last, so an exception thrown by either step arises before it.
    std::vector<Step> steps(int, bool) override
    {
        return {{QStringLiteral("consumption"), [this] { m_entry.finishSave(); }},
                {QStringLiteral("stock"), [this] { m_entry.checkCompulsoryStock(); }},
                postStep()};
    }
    QString emptyLinesMessage() const override { return sheetText(sheet_texts::kProductRequired); }
    // A grid line without an article is dropped and one with an article is posted, so the save's
    // steps, which work from stored rows, find what was typed last. The product line follows with
    // its header.
    void postPendingLine() override
    {
        documents::postOrDropLine(m_entry.lines(), QStringLiteral("ID_ARTICLE"));
        m_entry.postProduct();
    }

private:
    ProductionSheetEntry& m_entry;
};

// ------------------------------------------------------------------ opening

ProductionSheetEntry::ProductionSheetEntry(TDM& dm, UserInteraction& ui,
                                           const documents::DocumentSchema& schema,
                                           ProductionSheetSettings settings)
    : m_dm(dm), m_ui(ui), m_schema(schema), m_settings(std::move(settings)),
      m_stay(dm, schema, m_settings.isNew)
{
    // The save object keeps a reference to this entry and calls back into its private steps, so it
    // must not be used after the entry is gone.
    m_save = std::make_unique<Save>(dm, ui, schema, *this);
    m_lotMode = entryReferenceMode(dm);
    Dataset& p = documents::opened(dm.PARAMETRES());
    m_pallets = currentValue(p, QStringLiteral("USE_PALETTE")).toLongLong() == 1;
    // An existing sheet already has its consumption and can be validated as it stands. A new one
    // has to pass through the quantity or the grid first.
    m_canValidate = !m_settings.isNew;
    documents::opened(dm.MAGAZINS());
    openProductLine();
    findConsumption();
}

ProductionSheetEntry::~ProductionSheetEntry()
{
    closeSheetConsumption(m_dm);
}

Dataset& ProductionSheetEntry::header() const
{
    return m_dm.ds(m_schema.headerDataset);
}

Dataset& ProductionSheetEntry::product() const
{
    return m_dm.ds(m_schema.linesDataset);
}

Dataset& ProductionSheetEntry::consumption() const
{
    return m_dm.ENTET_SORTIES();
}

Dataset& ProductionSheetEntry::lines() const
{
    return m_dm.SORTIES();
}

Dataset& ProductionSheetEntry::norms() const
{
    return m_dm.ds(QStringLiteral("CAT_PROD"));
}

// Leaves the product dataset with a row to work on in either case: a sheet without a line gets one
// in insert state, and an existing sheet stands on its first line with the matching norms loaded.
void ProductionSheetEntry::openProductLine()
{
    Dataset& s = product();
    const QVariant id = header().field(m_schema.key).value();
    if (s.isEditing())
        s.cancel();
    s.close();
    s.setParam(m_schema.linesParam, id);
    s.open();
    if (s.isEmpty()) {
        s.append();
        return;
    }
    s.first();
    // The norms of the product the sheet has.
    const QVariant article = s.field(QStringLiteral("ID_ARTICLE")).value();
    if (!article.isNull()) {
        if (const auto a = stock::articleById(m_dm.TR_VORTA, article)) {
            // With DEPUIS_FAMILLE set to 1 the norms are looked up by the article's family,
            // otherwise by the article itself. productExit makes the same choice, and the two must
            // agree or reopening a sheet would offer other norms than entering it did.
            const bool byFamily =
                currentValue(m_dm.PARAMETRES(), QStringLiteral("DEPUIS_FAMILLE")).toLongLong() == 1;
            documents::reopenWith(
                norms(), QStringLiteral("ID_FAM_PROD"),
                a->value(byFamily ? QStringLiteral("ID_FAMILLE") : QStringLiteral("ID_ART")));
        }
    }
}

// Asks the database rather than the dataset, and takes the lowest key when an interrupted entry
// left several headers. The answer does not depend on the order in which ENTET_SORTIES shows them.
std::optional<QVariant> ProductionSheetEntry::storedConsumption() const
{
    const QVariant id = db::selectValue(
        m_dm.TR_VORTA,
        QStringLiteral(
            "SELECT FIRST 1 ID_ENT_SORT FROM ENTETE_SORTIES WHERE ID_FP = :ID AND NATURE_SORTIE = 4 "
            "ORDER BY ID_ENT_SORT"),
        {{QStringLiteral("ID"), header().field(m_schema.key).value()}});
    if (id.isNull())
        return std::nullopt;
    return id;
}

// Opens the sheet's consumption, stands on the header to keep, and creates one if there is none.
// The depot is remembered last, once a current header is certain, so that materialsDepotExit can
// tell a real change from a mere visit to the box.
void ProductionSheetEntry::findConsumption()
{
    openSheetConsumption(m_dm, header().field(m_schema.key).value());
    Dataset& h = consumption();
    if (const std::optional<QVariant> id = storedConsumption())
        h.locate(QStringLiteral("ID_ENT_SORT"), *id);
    ensureConsumption();
    m_storedDepot = h.field(QStringLiteral("ID_MAGAZIN")).value();
}

void ProductionSheetEntry::ensureConsumption()
{
    Dataset& h = consumption();
    Dataset& sheet = header();
    // A header is filled when none is current or when one is still being inserted. A stored header
    // is left untouched, and its number and date are brought into line with the sheet by
    // finishSave.
    if (!hasCurrentRow(h) || h.state() == data::DatasetState::Insert) {
        if (!h.isEditing())
            h.append();
        h.field(QStringLiteral("NUM_PIECE")).setValue(sheet.field(QStringLiteral("NUM_FACT")).value());
        h.field(QStringLiteral("ID_FP")).setValue(sheet.field(m_schema.key).value());
        h.field(QStringLiteral("DATE_PIECE")).setValue(sheet.field(QStringLiteral("DATE_FACT")).value());
        // No screen clock reaches the sheet's exit, which has no customer: the workstation's.
        h.field(QStringLiteral("DATETIME_PIECE"))
            .setValue(documentMoment(sheet.field(QStringLiteral("DATE_FACT")).asDate(), SystemClock()));
        h.field(QStringLiteral("NATURE_SORTIE")).setValue(kSheetConsumptionKind);
        h.field(QStringLiteral("ID_CLIENT")).setValue(-1);
        if (!m_materialsDepot.isNull())
            h.field(QStringLiteral("ID_MAGAZIN")).setValue(m_materialsDepot);
        h.post();
    }
    reopenLines();
}

// Any line still being edited is abandoned, so callers that want to keep it must post it first.
// Fetching everything makes recordCount cover the whole consumption for the loops that add it up.
void ProductionSheetEntry::reopenLines()
{
    Dataset& s = lines();
    if (s.isEditing())
        s.cancel();
    documents::reopenWith(s, QStringLiteral("ID"),
                          consumption().field(QStringLiteral("ID_ENT_SORT")).value());
    s.fetchAll();
}

QVariant ProductionSheetEntry::materialsDepot() const
{
    return currentValue(consumption(), QStringLiteral("ID_MAGAZIN"));
}

// The header is left in edit state. materialsDepotExit, quantityExit or finishSave posts it.
void ProductionSheetEntry::setMaterialsDepot(const QVariant& depot)
{
    Dataset& h = consumption();
    if (!h.isEditing())
        h.edit();
    h.field(QStringLiteral("ID_MAGAZIN")).setValue(depot);
}

// ------------------------------------------------------------------ header boxes

CheckResult ProductionSheetEntry::dateExit()
{
    // Runs when the date box is left and again at the start of save(), so a date refused here also
    // stops the save.
    return documents::checkFamilyYear(m_dm, m_ui, m_schema,
                                      header().field(QStringLiteral("DATE_FACT")).asDate(), EntryField::Date,
                                      documents::Saying::Inform);
}

CheckResult ProductionSheetEntry::finishedDepotExit()
{
    Dataset& h = header();
    if (unsetValue(h.field(QStringLiteral("ID_MAGAZIN")).value())) {
        m_ui.inform(sheetText(sheet_texts::kDepotRequired));
        return CheckResult::refused(EntryField::Depot, sheetText(sheet_texts::kDepotRequired));
    }
    // The header is posted first, then the product line takes over its depot, because the line
    // carries its own ID_MAGAZIN. A line with no article yet is skipped here and gets the depot in
    // finishSave.
    if (h.isEditing())
        h.post();
    Dataset& p = product();
    if (hasCurrentRow(p) && !p.field(QStringLiteral("ID_ARTICLE")).isNull()) {
        if (!p.isEditing())
            p.edit();
        p.field(QStringLiteral("ID_MAGAZIN")).setValue(h.field(QStringLiteral("ID_MAGAZIN")).value());
        p.post();
    }
    return {};
}

CheckResult ProductionSheetEntry::materialsDepotExit()
{
    Dataset& h = consumption();
    if (unsetValue(h.field(QStringLiteral("ID_MAGAZIN")).value())) {
        m_ui.inform(sheetText(sheet_texts::kDepotRequired));
        return CheckResult::refused(EntryField::SourceDepot, sheetText(sheet_texts::kDepotRequired));
    }
    if (h.isEditing())
        h.post();
    const QVariant depot = h.field(QStringLiteral("ID_MAGAZIN")).value();
    // An unchanged depot ends here, so passing through the box does not generate the consumption
    // again and overwrite quantities corrected in the grid.
    if (documents::sameValue(depot, m_storedDepot))
        return {};
    // The new depot is recorded before the consumption is generated again. With no quantity
    // entered yet there is nothing to generate, and refreshing the pickers is enough.
    m_storedDepot = depot;
    openPickers();
    if (sheetQuantity(product(), QStringLiteral("QUANTITE")) > 0)
        return quantityExit();
    return {};
}

CheckResult ProductionSheetEntry::productExit()
{
    Dataset& p = product();
    const QVariant article = p.field(QStringLiteral("ID_ARTICLE")).value();
    if (unsetValue(article)) {
        m_ui.inform(sheetText(sheet_texts::kProductRequired));
        return CheckResult::refused(EntryField::Product, sheetText(sheet_texts::kProductRequired));
    }
    // An article that cannot be found is accepted without touching the norms or the per-unit
    // figures already on the line.
    const std::optional<stock::ArticleRow> a = stock::articleById(m_dm.TR_VORTA, article);
    if (!a)
        return {};
    const bool byFamily = currentValue(m_dm.PARAMETRES(), QStringLiteral("DEPUIS_FAMILLE")).toLongLong() == 1;
    documents::reopenWith(norms(), QStringLiteral("ID_FAM_PROD"),
                          a->value(byFamily ? QStringLiteral("ID_FAMILLE") : QStringLiteral("ID_ART")));
    if (!p.isEditing())
        p.edit();
    // These per-unit figures are copied onto the line for the later boxes: palletsExit works out
    // the quantity and the cartons from two of them, and quantityExit the charges from
    // AUTRE_TAXE_U.
    p.field(QStringLiteral("AUTRE_TAXE_U")).setValue(a->value(QStringLiteral("CHARGE_U_PROD")));
    p.field(QStringLiteral("NBRE_PALEETTE_U")).setValue(a->value(QStringLiteral("PALETTES")));
    p.field(QStringLiteral("NBRE_CARTON_U")).setValue(a->value(QStringLiteral("CONDITIONNEMENT")));
    return {};
}

CheckResult ProductionSheetEntry::normExit()
{
    Dataset& p = product();
    if (unsetValue(p.field(QStringLiteral("ID_NORME")).value())) {
        m_ui.inform(sheetText(sheet_texts::kNormRequired));
        return CheckResult::refused(EntryField::Norm, sheetText(sheet_texts::kNormRequired));
    }
    // Another norm starts an empty consumption; leaving the quantity writes it again.
    postProduct();
    ensureConsumption();
    Dataset& s = lines();
    {
        // The quiet scope spares the per-line reactions while the grid is emptied. The loop ends
        // because each removal leaves one row fewer, and the lines are read again afterwards.
        data::QuietScope quiet(s);
        s.first();
        while (!s.isEmpty())
            s.remove();
    }
    reopenLines();
    // A company working with pallets goes on to the pallet count, from which the quantity is
    // derived. Others go straight to the quantity.
    return CheckResult::accepted(m_pallets ? EntryField::Pallets : EntryField::Quantity);
}

void ProductionSheetEntry::palletsExit()
{
    Dataset& p = product();
    if (!p.isEditing())
        p.edit();
    const double perPallet = sheetQuantity(p, QStringLiteral("NBRE_PALEETTE_U"));
    const double pallets = sheetQuantity(p, QStringLiteral("PALETTES"));
    // Whole micro-units: 3 pallets of 40 are 120, not 119.99999999.
    const double quantity = std::round(perPallet * pallets * 1e6) / 1e6;
    p.field(QStringLiteral("QUANTITE")).setValue(quantity);
    const double perCarton = sheetQuantity(p, QStringLiteral("NBRE_CARTON_U"));
    // With 3 pallets of 40 and 12 per carton the quantity is 120 and the cartons 10. A product
    // with no carton size keeps whatever CARTONS held, which also avoids dividing by zero.
    if (std::abs(perCarton) > 1e-9)
        p.field(QStringLiteral("CARTONS")).setValue(std::round(quantity / perCarton * 1e6) / 1e6);
}

void ProductionSheetEntry::quantityEnter()
{
    // Validation is closed as soon as the quantity is entered, since the consumption may no longer
    // match it, until quantityExit or gridExit allows it again.
    m_canValidate = false;
    openPickers();
}

// The header goes first because the product line belongs to it by key.
void ProductionSheetEntry::postProduct()
{
    Dataset& h = header();
    if (h.isEditing())
        h.post();
    Dataset& p = product();
    if (p.isEditing())
        p.post();
}

CheckResult ProductionSheetEntry::quantityExit()
{
    Dataset& p = product();
    // The charges follow the quantity at the product's charge per unit.
    const QVariant perUnit = p.field(QStringLiteral("AUTRE_TAXE_U")).value();
    // A charge of 2.50 per unit on a quantity of 120 gives 300.00. A product with no charge per
    // unit, or a zero one, keeps the charges typed by hand.
    if (!perUnit.isNull() && !moneyFromVariant(perUnit).isZero()) {
        if (!p.isEditing())
            p.edit();
        p.field(QStringLiteral("AUTRES_CHARGES"))
            .set(Money::fromDouble(moneyFromVariant(perUnit).toDouble() *
                                   sheetQuantity(p, QStringLiteral("QUANTITE"))));
    }
    // Pending changes are posted before the generator runs, because it writes by statements and
    // the datasets are read again after it. An edit left open would be lost or written over its
    // result.
    postProduct();
    if (consumption().isEditing())
        consumption().post();
    // Without a generator the consumption stays as it is, and the product is costed from the lines
    // already there.
    if (!m_settings.generate) {
        chargesExit();
        m_canValidate = true;
        return {};
    }
    const ConsumptionResult result = m_settings.generate(*this);
    m_storedDepot = materialsDepot();
    // The generator wrote by statements: the datasets read the sheet again.
    const QVariant productId = p.field(QStringLiteral("ID_ENTREE")).value();
    p.close();
    p.open();
    p.locate(QStringLiteral("ID_ENTREE"), productId);
    findConsumption();
    openPickers();
    // Written is the one outcome that costs the product and opens validation. NothingToDo leaves
    // m_canValidate as it was, while a shortage or a stop closes it and keeps the user on the
    // quantity.
    switch (result.outcome) {
    case ConsumptionOutcome::NothingToDo:
        return {};
    case ConsumptionOutcome::Written:
        m_canValidate = true;
        chargesExit();
        return CheckResult::accepted(EntryField::Amount);
    case ConsumptionOutcome::Short:
    case ConsumptionOutcome::Stopped:
        m_canValidate = false;
        m_ui.warn(result.message.isEmpty() ? sheetText(sheet_texts::kShortMaterials) : result.message);
        return CheckResult::refused(EntryField::Quantity, result.message);
    }
    return {};
}

// Values are read by row number without moving the cursor, so the grid stays on its current line.
// Closed lines count as zero, and the rest is fetched first because recordCount is the bound of
// the loop.
Money ProductionSheetEntry::consumedValue() const
{
    Dataset& s = lines();
    Money total;
    if (!s.isActive())
        return total;
    s.fetchAll();
    const int ht = s.field(QStringLiteral("HT")).index();
    for (int row = 0; row < s.recordCount(); ++row)
        total += moneyFromVariant(s.valueAt(row, ht));
    return total;
}

void ProductionSheetEntry::writeProductCost(Money consumed)
{
    Dataset& p = product();
    if (!hasCurrentRow(p) && !p.isEditing())
        return;
    if (!p.isEditing())
        p.edit();
    const Money charges = p.field(QStringLiteral("AUTRES_CHARGES")).asMoney();
    const Money cost = unitCost(consumed, charges, sheetQuantity(p, QStringLiteral("QUANTITE")));
    // The discount is set to zero so that the price and amount before discount are also those
    // after it.
    p.field(QStringLiteral("TAUX_REMISE")).set(Money());
    p.field(QStringLiteral("REMISE")).set(Money());
    p.field(QStringLiteral("P_U_DA_AV_REM")).set(cost);
    p.field(QStringLiteral("HT_AVANT_REMISE")).set(consumed);
    p.field(QStringLiteral("HT")).set(consumed);
    // The product enters stock at what it cost, the materials and the charges: the line's rules would
    // derive its net price, value and unit cost (COUT_ACHAT, the cost stock uses) from the materials
    // alone and leave the charges out of the stock's value. The generator writes the same figures.
    const Money value = consumed + charges + p.field(QStringLiteral("TRANSPORT")).asMoney() +
                        p.field(QStringLiteral("AUTRES")).asMoney();
    // These three are set last and quietly, so that the line's rules, which react to the fields
    // above, do not replace them.
    documents::setQuietly(p.field(QStringLiteral("P_U_DA")), QVariant::fromValue(cost));
    documents::setQuietly(p.field(QStringLiteral("COUT_DINARS")), QVariant::fromValue(value));
    documents::setQuietly(p.field(QStringLiteral("COUT_ACHAT")), QVariant::fromValue(cost));
    p.post();
}

void ProductionSheetEntry::chargesExit()
{
    writeProductCost(consumedValue());
}

// ------------------------------------------------------------------ consumption grid

void ProductionSheetEntry::openPickers()
{
    // Both pickers take the depot, the sheet's date and the current consumption header, so they
    // must be reopened when one of these changes. The queries differ in the name of the header
    // parameter, ID_ENTETE for one and ID_ENTET for the lot one.
    const Dataset& h = consumption();
    Dataset& avg = m_dm.ds(QStringLiteral("PRODUIT_A_VENDRE"));
    auto open = [&](Dataset& d, const QString& linesParam) {
        d.close();
        d.setParam(QStringLiteral("ID_MAGAZIN"), currentValue(h, QStringLiteral("ID_MAGAZIN")));
        d.setParam(QStringLiteral("D"), header().field(QStringLiteral("DATE_FACT")).value());
        d.setParam(linesParam, currentValue(h, QStringLiteral("ID_ENT_SORT")));
        d.open();
    };
    open(avg, QStringLiteral("ID_ENTETE"));
    if (m_lotMode && m_settings.dmRef)
        open(m_settings.dmRef->ds(QStringLiteral("PRODUIT_A_VENDRE")), QStringLiteral("ID_ENTET"));
}

Dataset& ProductionSheetEntry::picker() const
{
    // The same condition as in openPickers, so the picker returned is one that method opened. In
    // lot mode without the lot data module, the ordinary picker is used.
    if (m_lotMode && m_settings.dmRef)
        return m_settings.dmRef->ds(QStringLiteral("PRODUIT_A_VENDRE"));
    return m_dm.ds(QStringLiteral("PRODUIT_A_VENDRE"));
}

void ProductionSheetEntry::gridEnter()
{
    // Editing the materials by hand suspends validation until gridExit has checked them. The
    // product and a consumption header are secured first, since new lines need a header to belong
    // to.
    m_canValidate = false;
    postProduct();
    ensureConsumption();
    openPickers();
}

bool ProductionSheetEntry::pickMaterial(const Dataset& picked, int row)
{
    Dataset& s = lines();
    if (!s.isEditing())
        return false;
    // A column the picker does not have reads as null, which lets the same code serve both pickers
    // although their columns differ.
    auto at = [&](const char* column) {
        const data::Field* f = picked.findField(QLatin1String(column));
        return f ? picked.valueAt(row, f->index()) : QVariant();
    };
    const QVariant articleId = m_lotMode ? at("ID_ART") : at("ID_ARTICLE");
    const std::optional<stock::ArticleRow> a = stock::articleById(m_dm.TR_VORTA, articleId);
    if (!a)
        return false;
    const double pickedStock = at("STOCK").isNull() ? 0 : at("STOCK").toDouble();
    s.field(QStringLiteral("ID_ARTICLE")).setValue(articleId);
    // The negative stock test concerns new lines of articles managed in stock, except those whose
    // MATIERE is 1. A stock of exactly zero passes. On refusal the article just set is cleared
    // again, so the line counts as empty and postOrDropLine can drop it.
    if (s.state() == data::DatasetState::Insert &&
        a->value(QStringLiteral("GESTION_STOCK")).toLongLong() == 1 &&
        a->value(QStringLiteral("MATIERE")).toLongLong() != 1 && pickedStock < 0) {
        m_ui.inform(sheetText(sheet_texts::kNegativeStock));
        s.field(QStringLiteral("ID_ARTICLE")).setValue(QVariant());
        return false;
    }
    auto copy = [&](const char* to, const char* from) {
        s.field(QLatin1String(to)).setValue(a->value(QLatin1String(from)));
    };
    copy("ID_UNITE", "ID_UNITE");
    copy("ID_FAMILLE", "ID_FAMILLE");
    copy("TAUX_TVA", "TAUX_TVA");
    copy("CPTE_VENTE", "CPTE_VENTE");
    copy("CPTE_ACHAT", "CPTE_ACHAT");
    copy("CPTE_STOCK", "CPTE_STOCK");
    copy("CPTE_CONS", "CPTE_CONSOM");
    copy("AUTRE_TAXE_U", "AUTRE_TAXE");
    copy("CBM_U", "CBM");
    copy("VOLUME", "VOLUME");
    copy("ALCOOL", "ALCOOL");
    copy("POIDS_U", "POIDS");
    s.field(QStringLiteral("STOCK")).setValue(pickedStock);
    Money cost;
    // In lot mode the cost is that of the chosen entry, and REF_ENTREE ties the line to it.
    // Otherwise it is the article's average cost in the materials depot on the sheet's date, or
    // zero when there is none.
    if (m_lotMode) {
        cost = at("COUT").isNull() ? Money() : moneyFromVariant(at("COUT"));
        s.field(QStringLiteral("REF_ENTREE")).setValue(at("REF_ENTREE"));
    } else {
        cost = stock::averageCost(m_dm, a->value(QStringLiteral("REF")).toString(), materialsDepot(),
                                  header().field(QStringLiteral("DATE_FACT")).asDate())
                   .value_or(Money());
    }
    // The three price fields receive the same cost, since a consumption leaves stock at cost and
    // carries no margin.
    s.field(QStringLiteral("CR_U")).set(cost);
    s.field(QStringLiteral("PRIX_UNITAIRE")).set(cost);
    s.field(QStringLiteral("P_U_A_REM")).set(cost);
    return true;
}

CheckResult ProductionSheetEntry::lineQuantityLeft()
{
    Dataset& s = lines();
    // Nothing is tested while the lines are quiet, before both article and quantity are known, or
    // without a stock guard.
    if (!s.isEditing() || s.quiet() || s.field(QStringLiteral("QUANTITE")).isNull() ||
        s.field(QStringLiteral("ID_ARTICLE")).isNull() || !m_settings.stockGuard)
        return {};
    const std::optional<stock::ArticleRow> a =
        stock::articleById(m_dm.TR_VORTA, s.field(QStringLiteral("ID_ARTICLE")).value());
    if (!a || a->value(QStringLiteral("GESTION_STOCK")).toLongLong() != 1 ||
        a->value(QStringLiteral("MATIERE")).toLongLong() == 1)
        return {};
    std::optional<qint64> lineId;
    // A line being inserted has no stored row, so lineId stays empty for it. The guard is then
    // told of no existing line, and the fallback quantity further down is zero.
    if (s.state() == data::DatasetState::Edit)
        lineId = s.field(QStringLiteral("ID_SORTIE")).asInt();
    std::optional<QString> refusal;
    {
        // The check runs inside a savepoint that is rolled back whatever the answer, so anything
        // it writes is undone while the rest of the transaction stays as it was.
        db::Savepoint test(m_dm.TR_VORTA, QStringLiteral("PRODUCTION_LINE_STOCK"));
        refusal = m_settings.stockGuard->check(a->value(QStringLiteral("ID_ART")).toLongLong(),
                                               materialsDepot().toLongLong(),
                                               header().field(QStringLiteral("DATE_FACT")).asDate(),
                                               s.field(QStringLiteral("QUANTITE")).asDouble(), lineId,
                                               s.field(QStringLiteral("REF_ENTREE")).asString());
        test.rollback();
        test.release();
    }
    // An absent value means accepted. A value holding an empty text is still a refusal, just one
    // without a message of its own, so the test is on presence and not on the text.
    if (!refusal)
        return {};
    if (!refusal->isEmpty())
        m_ui.warn(*refusal);
    m_ui.inform(sheetText(sheet_texts::kShortStock));
    // The quantity the line had when it was read.
    const QVariant stored =
        lineId ? db::selectValue(m_dm.TR_VORTA,
                                 QStringLiteral("SELECT QUANTITE FROM SORTIES WHERE ID_SORTIE = :ID"),
                                 {{QStringLiteral("ID"), *lineId}})
               : QVariant(0.0);
    s.field(QStringLiteral("QUANTITE")).setValue(stored.isNull() ? QVariant(0.0) : stored);
    return CheckResult::refused(EntryField::Quantity, sheetText(sheet_texts::kShortStock));
}

// Posts or drops the last line, then goes through the materials until one is refused. Validation
// opens again when none is.
bool ProductionSheetEntry::gridExit()
{
    m_canValidate = false;
    Dataset& s = lines();
    documents::postOrDropLine(s, QStringLiteral("ID_ARTICLE"));
    bool refused = false;
    Money total;
    if (s.isActive()) {
        s.fetchAll();
        for (int row = 0; row < s.recordCount() && !refused; ++row) {
            s.moveTo(row);
            const QString designation = s.field(QStringLiteral("DESIGNATION")).asString();
            if (s.field(QStringLiteral("PROD_STRICT")).asInt() == 1) {
                const double needed = s.field(QStringLiteral("QUANTITE_NECESSAIRE")).asDouble();
                const double quantity = s.field(QStringLiteral("QUANTITE")).asDouble();
                // A compulsory material whose quantity departs from the norm needs the user's
                // agreement. Once agreed, or when there is no difference, the stock is still
                // checked. The small tolerance absorbs floating-point noise between two equal
                // quantities.
                if (std::abs(needed - quantity) > 1e-9 &&
                    !m_ui.confirm(sheetText(sheet_texts::kCompulsoryDiffers).arg(designation)))
                    refused = true;
                else if (m_settings.stockGuard) {
                    std::optional<QString> refusal;
                    db::Savepoint test(m_dm.TR_VORTA, QStringLiteral("PRODUCTION_GRID_STOCK"));
                    refusal = m_settings.stockGuard->check(
                        s.field(QStringLiteral("ID_ARTICLE")).asInt(), materialsDepot().toLongLong(),
                        header().field(QStringLiteral("DATE_FACT")).asDate(), quantity,
                        s.field(QStringLiteral("ID_SORTIE")).asInt(),
                        s.field(QStringLiteral("REF_ENTREE")).asString());
                    test.rollback();
                    test.release();
                    const std::optional<stock::ArticleRow> a =
                        stock::articleById(m_dm.TR_VORTA, s.field(QStringLiteral("ID_ARTICLE")).value());
                    // The guard's refusal counts only for articles managed in stock whose MATIERE
                    // is not 1, the same exemption as in lineQuantityLeft and
                    // checkCompulsoryStock.
                    const bool tested = a && a->value(QStringLiteral("GESTION_STOCK")).toLongLong() == 1 &&
                                        a->value(QStringLiteral("MATIERE")).toLongLong() != 1;
                    if (refusal && tested) {
                        m_ui.warn(sheetText(sheet_texts::kCompulsoryShort).arg(designation));
                        refused = true;
                    }
                }
            }
            total += s.field(QStringLiteral("HT")).asMoney();
        }
    }
    writeProductCost(total);
    m_canValidate = !refused;
    return !refused;
}

// ------------------------------------------------------------------ Valider, Annuler

void ProductionSheetEntry::finishSave()
{
    Dataset& sheetHeader = header();
    Dataset& h = consumption();
    if (!hasCurrentRow(h))
        ensureConsumption();
    if (!h.isEditing())
        h.edit();
    // The number and date are copied again because the user may have changed them on the sheet
    // after the consumption header was created.
    h.field(QStringLiteral("NUM_PIECE")).setValue(sheetHeader.field(QStringLiteral("NUM_FACT")).value());
    h.field(QStringLiteral("DATE_PIECE")).setValue(sheetHeader.field(QStringLiteral("DATE_FACT")).value());
    h.post();
    const QVariant id = h.field(QStringLiteral("ID_ENT_SORT")).value();
    const QVariant sheetId = sheetHeader.field(m_schema.key).value();
    db::Transaction& tr = m_dm.TR_VORTA;
    const QVariantMap keys{{QStringLiteral("ID_FP"), sheetId}, {QStringLiteral("ID_ENTETE"), id}};
    // Other consumption headers of the sheet (left by an entry that was interrupted) go with their lines.
    db::executeSql(
        tr,
        QStringLiteral("delete from sorties where id_fp = :id_fp and sorties.ID_ENTETE <> :id_entete "
                       "and ID_ENTETE in (select ID_ENT_SORT from ENTETE_SORTIES where ID_FP = :id_fp "
                       "and NATURE_SORTIE = 4)"),
        keys);
    // The headers go after their lines: the statement above finds the lines through these headers,
    // and would find none if they were already deleted.
    db::executeSql(tr,
                   QStringLiteral("delete from ENTETE_SORTIES where id_fp = :id_fp and NATURE_SORTIE = 4 and "
                                  "ENTETE_SORTIES.ID_ENT_SORT <> :id_entete"),
                   keys);
    // The consumption leaves stock on the sheet's date and from the materials depot.
    db::executeSql(
        tr, QStringLiteral("UPDATE SORTIES SET DATE_PIECE = :D, ID_MAGAZIN = :M WHERE ID_ENTETE = :ID"),
        {{QStringLiteral("D"), sheetHeader.field(QStringLiteral("DATE_FACT")).value()},
         {QStringLiteral("M"), h.field(QStringLiteral("ID_MAGAZIN")).value()},
         {QStringLiteral("ID"), id}});
    Dataset& p = product();
    // The exception ends the save at this step, so a sheet without a product gets no cost and does
    // not reach the stock check.
    if (p.field(QStringLiteral("ID_ARTICLE")).isNull())
        throw data::ValidationError(sheetText(sheet_texts::kProductRequired));
    if (!p.isEditing())
        p.edit();
    p.field(QStringLiteral("DATE_ENTREE")).setValue(sheetHeader.field(QStringLiteral("DATE_FACT")).value());
    p.field(QStringLiteral("ID_MAGAZIN")).setValue(sheetHeader.field(QStringLiteral("ID_MAGAZIN")).value());
    // The product's cost from the consumption as it is stored, whatever the grid showed last, by the rule
    // "Recalculer PAMP" costs the sheet again with after a purchase.
    const Money consumed = moneyFromVariant(
        db::selectValue(tr, QStringLiteral("SELECT COALESCE(SUM(HT), 0) FROM SORTIES WHERE ID_ENTETE = :ID"),
                        {{QStringLiteral("ID"), id}}));
    writeProductCost(consumed);
    // The procedure works on stored rows, so it runs after writeProductCost has posted the line.
    // The refresh then brings what it wrote into the dataset, which would otherwise still show the
    // earlier figures.
    db::executeSql(tr, QStringLiteral("EXECUTE PROCEDURE COUTS_PRODUITS_FICHE(:S)"),
                   {{QStringLiteral("S"), sheetId}});
    p.refresh();
}

void ProductionSheetEntry::checkCompulsoryStock()
{
    if (!m_settings.stockGuard)
        return;
    const Dataset& h = consumption();
    const QVariant id = h.field(QStringLiteral("ID_ENT_SORT")).value();
    const QVariant depot = h.field(QStringLiteral("ID_MAGAZIN")).value();
    std::vector<rules::StockGuard::StoredLine> checked;
    std::vector<QString> names;
    {
        // A material the bill leaves free may run short; a compulsory one (PROD_STRICT 1 or empty) may
        // not, and no lot is ever drawn on beyond what it holds (two sheets would take it twice).
        db::Query q(
            m_dm.TR_VORTA,
            QStringLiteral("SELECT S.ID_SORTIE, S.ID_ARTICLE, S.ID_MAGAZIN, S.QUANTITE, S.REF_ENTREE, "
                           "A.DESIGNATION FROM SORTIES S JOIN ARTICLES A ON A.ID_ART = S.ID_ARTICLE "
                           "WHERE S.ID_ENTETE = :ID AND (COALESCE(S.PROD_STRICT, 1) = 1 OR "
                           "(:LOTS = 1 AND S.REF_ENTREE IS NOT NULL)) AND "
                           "A.GESTION_STOCK = 1 AND COALESCE(A.MATIERE, 0) <> 1 ORDER BY S.ID_SORTIE"));
        // Outside lot mode LOTS is 0, which switches off the lot half of the condition and leaves
        // the compulsory materials alone to be checked.
        q.bind(QStringLiteral("ID"), id);
        q.bind(QStringLiteral("LOTS"), m_lotMode ? 1 : 0);
        q.open();
        while (q.next()) {
            checked.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(),
                               (q.isNull(2) ? depot : q.value(2)).toLongLong(), q.value(3).toDouble(),
                               q.value(4).toString()});
            // The names are filled in step with the checked lines, because the refusal gives a
            // line's position and the message takes the designation from the same position.
            names.push_back(q.value(5).toString().trimmed());
        }
    }
    // A sheet with nothing to check also takes no hold on the stock, so it does not make other
    // workstations wait.
    if (checked.empty())
        return;
    // Kept until the commit: another workstation producing from the same materials waits for this
    // sheet and then sees what it took.
    m_settings.stockGuard->holdStock(id, depot);
    std::optional<rules::StockGuard::Refusal> refusal;
    {
        db::Savepoint test(m_dm.TR_VORTA, QStringLiteral("PRODUCTION_SAVE_STOCK"));
        refusal = m_settings.stockGuard->checkStoredLines(
            header().field(QStringLiteral("DATE_FACT")).asDate(), checked);
        test.rollback();
        test.release();
    }
    if (refusal) {
        // The guard's own explanation is shown first, then the exception stops the save and names
        // the material that is short.
        if (!refusal->message.isEmpty())
            m_ui.warn(refusal->message);
        throw data::ValidationError(sheetText(sheet_texts::kCompulsoryShort).arg(names[refusal->line]));
    }
}

CheckResult ProductionSheetEntry::save()
{
    if (const CheckResult date = dateExit(); !date.ok)
        return date;
    // A save that did not go through returns a refusal with no field named, so no particular box
    // is singled out.
    if (!m_stay.savedBy(*m_save, kSheetEntryKind, m_settings.isNew))
        return CheckResult::refused(EntryField::None);
    return {};
}

void ProductionSheetEntry::cancel()
{
    // The key is read before anything is given up, because the header may no longer stand on the
    // sheet once giveUp has run.
    const QVariant sheetId = header().field(m_schema.key).value();
    Dataset& h = consumption();
    if (h.isEditing())
        h.cancel();
    if (lines().isEditing())
        lines().cancel();
    m_stay.giveUp();
    // Only a new sheet loses its consumption here; for an existing one the stored consumption
    // stays. The removal is committed at once, and the retaining commit keeps the transaction open
    // for what follows.
    if (m_settings.isNew && !sheetId.isNull()) {
        // Whatever of its consumption reached a commit goes with the sheet.
        db::Transaction& tr = m_dm.TR_VORTA;
        removeSheetConsumption(tr, sheetId, true);
        tr.commitRetaining();
    }
    h.close();
    lines().close();
}

} // namespace vorta::production
