/*
 * Runs the two kinds of tile production sheet, press and polishing, from the list through entry to
 * the checked save. The list opens and numbers headers through a schema filtered by stage; an
 * entry then works on the current header row, its output lines and, for polishing, a consumption
 * document of the sales tables linked by ID_FP. These datasets belong to TDM, so the entry
 * attaches to them on construction and detaches in its destructor. Saving posts pending lines and
 * then runs ordered steps that check outputs, store the header, finish the consumption and test
 * the stock. A failing step throws a ValidationError.
 */
#include "production/tile_production.h"

#include "core/common/clock.h"
#include "core/db/database.h"
#include "core/db/savepoint.h"
#include "core/dm/tdm.h"
#include "core/rules/stock_guard.h"
#include "documents/document_data.h"
#include "documents/document_save.h"
#include "documents/document_writer.h"
#include "documents/fiscal_year.h"
#include "production/consumption_generator.h"
#include "production/decimal.h"
#include "production/production_list.h"
#include "production/production_sheet.h"
#include "sales/sales_schema.h"
#include "stock/other_movement_schema.h"

#include <cmath>

namespace vorta::production {

using data::Dataset;
using documents::CheckResult;
using documents::currentValue;
using documents::EntryField;
using documents::hasCurrentRow;

namespace {

// Names the bind parameter that carries the stage. It has to match the :TYPE_PRODUCTION
// placeholder in the schema's period text, or the stage value would have nothing to bind to.
const QString kStageParam = QStringLiteral("TYPE_PRODUCTION");

QString tileText(const char* text)
{
    return QString::fromUtf8(text);
}

// Starts from the general stock entry schema and overrides what is particular to tiles: the period
// condition with its stage parameter, the sort order and the way a new header is dated and
// numbered.
documents::DocumentSchema buildTileSchema()
{
    // The series of every production sheet: a tile sheet takes the next number after the latest
    // sheet of any variant, under the same series lock.
    documents::DocumentSchema s = stock::entryDocumentSchema(
        QStringLiteral("TILES"), QStringLiteral("NUM_FACT"), QStringLiteral("NUM_ENTET_ENTREE"));
    s.periodText = QStringLiteral("AND DATE_FACT BETWEEN :D1 AND :D2 AND TYPE_PRODUCTION = :TYPE_PRODUCTION");
    s.variantParam = kStageParam;
    // The latest sheets first, whatever the settings' order.
    s.order = {{}, QStringLiteral("order by ENTETE_ENTREES.DATE_FACT desc, ENTETE_ENTREES.NUM_DOS desc")};
    // A crew's sheets follow one another: a new one starts on the latest production sheet's day.
    s.life = {documents::FirstDate::LatestOrToday, documents::FiscalYearRule::Period,
              documents::NewHeader::Numbered};
    return s;
}

// NULL, an empty string and a string of spaces all count as blank. A zero does not, since its text
// is "0".
bool tileBlank(const QVariant& v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// A stored quantity as the decimal it is (NUMERIC(18,6)); NULL is 0.
Decimal tileQuantity(const QVariant& v)
{
    // Any value that fromVariant gives no decimal for also counts as 0, so callers can add and
    // compare without testing for a missing quantity.
    return Decimal::fromVariant(v).value_or(Decimal());
}

// What grade `grade` of `article` holds in `depot` at `date` (EN_STOCK_REF_ENTREE), every stored line of
// this transaction counted.
Decimal tileGradeStock(db::Transaction& tr, const QString& grade, const QVariant& article,
                       const QVariant& depot, const QDate& date)
{
    // The balance is read inside the caller's transaction, so a line already stored there has
    // already lowered it. A caller asking what a line may take must add that line's own stored
    // quantity back.
    return tileQuantity(
        db::selectValue(tr, QStringLiteral("SELECT STOCK FROM EN_STOCK_REF_ENTREE(:R, :A, :M, :D)"),
                        {{QStringLiteral("R"), grade},
                         {QStringLiteral("A"), article},
                         {QStringLiteral("M"), depot},
                         {QStringLiteral("D"), date}}));
}

// The consumption of a polishing sheet: an exit document of the sales tables, numbered in its kind's
// own series as plain digits ("7"), whatever series the company numbers its sales in.
const documents::DocumentSchema& polishingConsumptionSchema()
{
    // Built on the first call and kept for the life of the program. The numbering changes are made
    // on a local copy, so ordinary sales documents keep their own settings.
    static const documents::DocumentSchema schema = [] {
        documents::DocumentSchema s = sales::salesSchema();
        s.numbering.width = 0;
        s.numbering.perDepotSwitch.clear();
        s.numbering.drawnInDepot = {};
        return s;
    }();
    return schema;
}

} // namespace

// The list serves both as the test in checkOutputs and, joined by commas, as the choices quoted in
// its message. Semi-finished is absent, so a polishing sheet cannot put tiles back into stock
// unpolished.
QStringList polishedGrades()
{
    return {tileText(tile_grades::kFirstChoice), tileText(tile_grades::kSecondChoice),
            tileText(tile_grades::kBroken)};
}

// First choice is absent: a consumption line with that grade is refused in finishConsumption.
QStringList polishingInputGrades()
{
    return {tileText(tile_grades::kSemiFinished), tileText(tile_grades::kSecondChoice),
            tileText(tile_grades::kBroken)};
}

const documents::DocumentSchema& tileSchema()
{
    static const documents::DocumentSchema schema = buildTileSchema();
    return schema;
}

// The stage goes in as the value of the schema's variant parameter, so one schema serves both the
// press and the polishing lists.
void openTileSheets(TDM& dm, int stage, const QDate& from, const QDate& to)
{
    documents::openListDocuments(dm, tileSchema(), kProductionKind, from, to, stage);
}

void closeTileSheets(TDM& dm)
{
    documents::closeListDocuments(dm, tileSchema());
}

// ------------------------------------------------------------------ list

TileSheetList::TileSheetList(TDM& dm, UserInteraction& ui, const Clock& clock, int stage,
                             documents::ListUser user)
    : DocumentList(dm, ui, clock, tileSchema(), kProductionKind, user), m_stage(stage)
{
    // The schema's period condition refers to the stage, so the base list is given its value here,
    // before anything is opened through it.
    setVariant(stage);
}

// When the supplier helper reports a change, it is committed before the base class starts the new
// sheet. Giving up the sheet later therefore cannot roll back the supplier that other sheets will
// refer to. commitRetaining keeps the transaction usable for the steps that follow.
void TileSheetList::add(const std::function<void()>& showEntry)
{
    if (ensureProductionSupplier(m_dm.TR_VORTA))
        m_dm.TR_VORTA.commitRetaining();
    DocumentList::add(showEntry);
}

// The flag is ignored because adding and modifying need the same lookup data.
void TileSheetList::openForEntry(bool)
{
    documents::opened(m_dm.MAGAZINS());
    documents::opened(m_dm.ds(QStringLiteral("CHAUFFEURS")));
    finishedProducts(m_dm);
}

// The base class fills the header first and the production values are then set over it, so this
// order decides which value wins where both set the same field.
void TileSheetList::prepareNewDocument(Dataset& h)
{
    DocumentList::prepareNewDocument(h);
    h.field(QStringLiteral("ID_FOURN")).setValue(kProductionSupplier);
    h.field(QStringLiteral("ID_DEVISES")).setValue(-1);
    h.field(QStringLiteral("ID_REGLEMENT")).setValue(-1);
    // A production sheet owes nothing to its placeholder supplier.
    h.field(QStringLiteral("AJOUTER_DETTES")).setValue(0);
    h.field(QStringLiteral("STOCKER")).setValue(1);
    h.field(QStringLiteral("LOCKED")).setValue(1);
    // The day of entry comes from the clock and is separate from DATE_FACT, which may start on the
    // day of an earlier sheet.
    h.field(QStringLiteral("DATE_SAISIE")).setValue(m_clock.today());
    // The list's period condition compares this column with the stage; a sheet stored without it
    // would not show in its own list.
    h.field(QStringLiteral("TYPE_PRODUCTION")).setValue(m_stage);
}

// ------------------------------------------------------------------ save

class TileSheetEntry::Save : public documents::DocumentSave
{
public:
    // Keeps a plain reference to the entry. The entry owns this object through m_save, so the
    // reference stays valid as long as the object does.
    Save(TDM& dm, UserInteraction& ui, TileSheetEntry& entry)
        : DocumentSave(dm, ui, tileSchema()), m_entry(entry)
    {
    }

protected:
    // The order matters. Outputs are checked before the header is touched; the header is posted
    // before the consumption copies its date and key; the consumption writes its depot and date to
    // its lines before the stock step reads balances that depend on them. Both arguments are
    // ignored, since the steps are the same for every save.
    std::vector<Step> steps(int, bool) override
    {
        return {
            {QStringLiteral("outputs"), [this] { m_entry.checkOutputs(); }},
            {QStringLiteral("sheet"),
             [this] {
                 Dataset& h = header();
                 if (!h.isEditing())
                     h.edit();
                 // The sheet's number and date are also its file's (NUM_DOS, DATE_DOS), as the
                 // production sheets' series and lists read them.
                 h.field(QStringLiteral("NUM_DOS")).setValue(h.field(QStringLiteral("NUM_FACT")).value());
                 h.field(QStringLiteral("DATE_DOS")).setValue(h.field(QStringLiteral("DATE_FACT")).value());
                 h.field(QStringLiteral("NATURE_ENTREE")).setValue(kProductionKind);
                 h.field(QStringLiteral("TYPE_PRODUCTION")).setValue(m_entry.stage());
                 h.post();
             }},
            {QStringLiteral("consumption"), [this] { m_entry.finishConsumption(); }},
            {QStringLiteral("stock"), [this] { m_entry.checkConsumptionStock(); }}};
    }
    QString emptyLinesMessage() const override { return tileText(tile_texts::kNoOutput); }
    // The checks read the lines back with SQL, so a line still in a grid's edit buffer would
    // escape them unless it is posted first. Inputs are touched for polishing only, as a press
    // sheet does not open them.
    void postPendingLine() override
    {
        documents::postOrDropLine(m_entry.outputs(), QStringLiteral("ID_ARTICLE"));
        if (m_entry.polishing())
            documents::postOrDropLine(m_entry.inputs(), QStringLiteral("ID_ARTICLE"));
    }

private:
    TileSheetEntry& m_entry;
};

// ------------------------------------------------------------------ entry

TileSheetEntry::TileSheetEntry(TDM& dm, UserInteraction& ui, TileSheetSettings settings)
    : m_dm(dm), m_ui(ui), m_settings(settings), m_stay(dm, tileSchema(), settings.isNew)
{
    m_save = std::make_unique<Save>(dm, ui, *this);
    documents::opened(dm.MAGAZINS());
    Dataset& out = outputs();
    // Added before the lines are opened, so the first line appended already gets its grade.
    // Inserts made while the dataset is quiet are left alone.
    if (!polishing())
        m_outputDefault = out.afterInsert.add([](Dataset& d) {
            if (!d.quiet())
                d.field(QStringLiteral("REF_ENTREE")).setValue(tileText(tile_grades::kSemiFinished));
        });
    documents::reopenWith(out, tileSchema().linesParam, header().field(tileSchema().key).value());
    if (polishing())
        findConsumption();
}

// The datasets outlive the screen. The insert handler is removed so that it does not go on grading
// lines added elsewhere, and a half-typed input line is cancelled before the lines and then their
// consumption header are closed.
TileSheetEntry::~TileSheetEntry()
{
    outputs().afterInsert.remove(m_outputDefault);
    if (polishing()) {
        if (inputs().isEditing())
            inputs().cancel();
        inputs().close();
        closeSheetConsumption(m_dm);
    }
}

Dataset& TileSheetEntry::header() const
{
    return m_dm.ENTET_ENTREES();
}

Dataset& TileSheetEntry::outputs() const
{
    return m_dm.ENTREES();
}

Dataset& TileSheetEntry::consumption() const
{
    return m_dm.ENTET_SORTIES();
}

Dataset& TileSheetEntry::inputs() const
{
    return m_dm.SORTIES();
}

// Places the consumption dataset on the sheet's exit document, creating it if needed, then opens
// the input lines on its key. Where several exits of kind 4 refer to the sheet, the one with the
// lowest ID_ENT_SORT is used, so each opening picks the same one.
void TileSheetEntry::findConsumption()
{
    // Found by the sheet alone: a sheet whose date changed keeps its consumption.
    const QVariant sheet = header().field(tileSchema().key).value();
    openSheetConsumption(m_dm, sheet);
    Dataset& c = consumption();
    const QVariant stored =
        db::selectValue(m_dm.TR_VORTA,
                        QStringLiteral("SELECT FIRST 1 ID_ENT_SORT FROM ENTETE_SORTIES WHERE ID_FP = :ID "
                                       "AND NATURE_SORTIE = 4 ORDER BY ID_ENT_SORT"),
                        {{QStringLiteral("ID"), sheet}});
    if (stored.isNull() || !c.locate(QStringLiteral("ID_ENT_SORT"), stored)) {
        // Stored now so that its lines refer to it, as every production sheet's consumption is written;
        // numbered at "Valider", dropped there when it has no line, undone with the rest by "Annuler".
        // Its depot is the one the user picks.
        const Dataset& h = header();
        const qint64 key = insertConsumptionHeader(m_dm.TR_VORTA, sheet, QString(),
                                                   h.field(QStringLiteral("DATE_FACT")).asDate(), QVariant(),
                                                   h.field(QStringLiteral("UTILISATEUR")).asString());
        // The header was inserted through the transaction and not through the dataset, which has
        // to be reopened before the new row can be located.
        openSheetConsumption(m_dm, sheet);
        c.locate(QStringLiteral("ID_ENT_SORT"), key);
    }
    documents::reopenWith(inputs(), QStringLiteral("ID"), c.field(QStringLiteral("ID_ENT_SORT")).value());
    inputs().fetchAll();
}

// Called when the date field is left and again at the start of save, so a date that was never left
// is still checked.
CheckResult TileSheetEntry::dateExit()
{
    return documents::checkFamilyYear(m_dm, m_ui, tileSchema(),
                                      header().field(QStringLiteral("DATE_FACT")).asDate(), EntryField::Date,
                                      documents::Saying::Inform);
}

// A header still being inserted is posted first, so that the lines have a stored row to belong to.
// A header that is merely being edited stays in edit.
void TileSheetEntry::outputsEnter()
{
    Dataset& h = header();
    if (h.isEditing() && h.state() == data::DatasetState::Insert)
        h.post();
    Dataset& out = outputs();
    // The second test protects a first line that is still being typed: the dataset may hold no
    // stored row yet, and another append would disturb that line.
    if (out.isEmpty() && !out.isEditing())
        out.append();
}

void TileSheetEntry::outputsLeft()
{
    documents::postOrDropLine(outputs(), QStringLiteral("ID_ARTICLE"));
}

// Unlike outputsEnter, this posts the consumption header in any editing state, so a depot just
// picked is stored before lines are entered under it.
void TileSheetEntry::inputsEnter()
{
    if (!polishing())
        return;
    Dataset& c = consumption();
    if (c.isEditing())
        c.post();
    Dataset& in = inputs();
    if (in.isEmpty() && !in.isEditing())
        in.append();
}

void TileSheetEntry::inputsLeft()
{
    if (polishing())
        documents::postOrDropLine(inputs(), QStringLiteral("ID_ARTICLE"));
}

// Compares the typed quantity with what its grade holds at the sheet's date, and on refusal warns
// and puts the stored quantity back. For example, a stored line of 10 with a balance of 5 gives 15
// available: typing 12 passes, while typing 16 is refused and the field returns to 10.
CheckResult TileSheetEntry::inputQuantityLeft()
{
    Dataset& s = inputs();
    if (!polishing() || !s.isEditing() || s.field(QStringLiteral("ID_ARTICLE")).isNull())
        return {};
    const QString grade = s.field(QStringLiteral("REF_ENTREE")).asString().trimmed();
    const QVariant depot = consumption().field(QStringLiteral("ID_MAGAZIN")).value();
    // Without a grade or a depot there is no lot to look up. The line is accepted for now, and
    // finishConsumption refuses the sheet if either is still missing.
    if (grade.isEmpty() || depot.isNull())
        return {};
    const QDate date = header().field(QStringLiteral("DATE_FACT")).asDate();
    const Decimal quantity = tileQuantity(s.field(QStringLiteral("QUANTITE")).value());
    // Only a line in Edit state has a stored version. One being inserted has taken nothing from
    // the balance yet, so nothing is added back for it.
    const std::optional<qint64> lineId =
        s.state() == data::DatasetState::Edit
            ? std::optional<qint64>(s.field(QStringLiteral("ID_SORTIE")).asInt())
            : std::nullopt;
    // The stored quantity counts only if the line still draws on the same article, grade and
    // depot. If the user changed the grade, the old quantity was taken from another lot, and
    // adding it here would overstate what the new one holds.
    const QVariant stored =
        lineId
            ? db::selectValue(m_dm.TR_VORTA,
                              QStringLiteral("SELECT QUANTITE FROM SORTIES WHERE ID_SORTIE = :ID "
                                             "AND ID_ARTICLE = :A AND REF_ENTREE = :R AND ID_MAGAZIN = :M"),
                              {{QStringLiteral("ID"), *lineId},
                               {QStringLiteral("A"), s.field(QStringLiteral("ID_ARTICLE")).value()},
                               {QStringLiteral("R"), grade},
                               {QStringLiteral("M"), depot}})
            : QVariant();
    const Decimal available =
        tileGradeStock(m_dm.TR_VORTA, grade, s.field(QStringLiteral("ID_ARTICLE")).value(), depot, date) +
        tileQuantity(stored);
    if (quantity <= available)
        return {};
    const QString message = tileText(tile_texts::kGradeShort)
                                .arg(s.field(QStringLiteral("DESIGNATION")).asString().trimmed(), grade,
                                     available.toString(), date.toString(QStringLiteral("dd/MM/yyyy")));
    m_ui.warn(message);
    // Looked up by key alone, unlike the query above: the previous quantity is restored even when
    // the article or grade has changed. A new line has none and goes back to 0.
    const QVariant back =
        lineId ? db::selectValue(m_dm.TR_VORTA,
                                 QStringLiteral("SELECT QUANTITE FROM SORTIES WHERE ID_SORTIE = :ID"),
                                 {{QStringLiteral("ID"), *lineId}})
               : QVariant();
    s.field(QStringLiteral("QUANTITE")).setValue(back.isNull() ? QVariant(0.0) : back);
    return CheckResult::refused(EntryField::Quantity, message);
}

// ------------------------------------------------------------------ Valider

void TileSheetEntry::checkOutputs()
{
    Dataset& h = header();
    if (tileBlank(h.field(QStringLiteral("ID_MAGAZIN")).value()))
        throw data::ValidationError(tileText(tile_texts::kOutputDepotRequired));
    const QStringList grades = polishedGrades();
    const QVariant sheet = h.field(tileSchema().key).value();
    db::Transaction& tr = m_dm.TR_VORTA;
    if (!polishing())
        // Every tile off the press enters stock semi-finished.
        db::executeSql(
            tr,
            QStringLiteral("UPDATE ENTREES SET REF_ENTREE = :R WHERE ID_ENTETE = :ID "
                           "AND REF_ENTREE IS DISTINCT FROM :R"),
            {{QStringLiteral("R"), tileText(tile_grades::kSemiFinished)}, {QStringLiteral("ID"), sheet}});
    // Read after the update above, so the loop sees the final grades. The left join keeps a line
    // whose article is not found, so its quantity and grade are still checked.
    db::Query q(tr, QStringLiteral("SELECT E.QUANTITE, E.REF_ENTREE, A.DESIGNATION FROM ENTREES E "
                                   "LEFT JOIN ARTICLES A ON A.ID_ART = E.ID_ARTICLE "
                                   "WHERE E.ID_ENTETE = :ID ORDER BY E.ID_ENTREE"));
    q.bind(QStringLiteral("ID"), sheet);
    q.open();
    while (q.next()) {
        const QString name = q.value(2).toString().trimmed();
        // Zero and NULL quantities pass; only a value below zero is refused.
        if (tileQuantity(q.value(0)).isNegative())
            throw data::ValidationError(tileText(tile_texts::kNegativeQuantity).arg(name));
        if (polishing() && !grades.contains(q.value(1).toString().trimmed()))
            throw data::ValidationError(
                tileText(tile_texts::kGradeRequired).arg(name, grades.join(QStringLiteral(", "))));
    }
}

// Turns the provisional consumption into its final form: removed if it has no line, otherwise
// checked, numbered, dated like the sheet and copied down to its lines. It relies on pending lines
// having been posted, since it counts and reads them with SQL.
void TileSheetEntry::finishConsumption()
{
    if (!polishing())
        return;
    Dataset& c = consumption();
    if (!hasCurrentRow(c))
        return;
    db::Transaction& tr = m_dm.TR_VORTA;
    const QVariant id = c.field(QStringLiteral("ID_ENT_SORT")).value();
    const QVariantMap key{{QStringLiteral("ID"), id}};
    if (db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM SORTIES WHERE ID_ENTETE = :ID"), key)
            .toLongLong() == 0) {
        // A sheet that took nothing keeps no empty consumption.
        if (c.isEditing())
            c.cancel();
        db::executeSql(tr, QStringLiteral("DELETE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = :ID"), key);
        return;
    }
    // Asked for only once lines are known to exist, so a polishing sheet that took nothing can be
    // saved without choosing this depot.
    const QVariant depot = c.field(QStringLiteral("ID_MAGAZIN")).value();
    if (tileBlank(depot))
        throw data::ValidationError(tileText(tile_texts::kInputDepotRequired));
    const QStringList grades = polishingInputGrades();
    {
        db::Query q(tr, QStringLiteral("SELECT S.QUANTITE, S.REF_ENTREE, A.DESIGNATION FROM SORTIES S "
                                       "LEFT JOIN ARTICLES A ON A.ID_ART = S.ID_ARTICLE "
                                       "WHERE S.ID_ENTETE = :ID ORDER BY S.ID_SORTIE"));
        q.bind(QStringLiteral("ID"), id);
        q.open();
        while (q.next()) {
            const QString name = q.value(2).toString().trimmed();
            if (!q.isNull(0) && q.value(0).toDouble() < 0)
                throw data::ValidationError(tileText(tile_texts::kNegativeQuantity).arg(name));
            if (!grades.contains(q.value(1).toString().trimmed()))
                throw data::ValidationError(
                    tileText(tile_texts::kGradeRequired).arg(name, grades.join(QStringLiteral(", "))));
        }
    }
    const Dataset& sheet = header();
    if (!c.isEditing())
        c.edit();
    // Only a blank number or "0" draws a new one. Saving an existing sheet again therefore keeps
    // the number it has and uses up no other.
    const QString number = c.field(QStringLiteral("NUM_PIECE")).asString().trimmed();
    if (number.isEmpty() || number == QLatin1String("0"))
        // The consumptions' own series, drawn under its lock and committed with the sheet.
        c.field(QStringLiteral("NUM_PIECE"))
            .setValue(documents::DocumentWriter(m_dm, polishingConsumptionSchema(), SystemClock())
                          .drawNumber(kConsumptionKind, depot));
    // The tiles leave the semi-finished depot on the sheet's day, whatever day the sheet had when its
    // consumption was begun.
    c.field(QStringLiteral("DATE_PIECE")).setValue(sheet.field(QStringLiteral("DATE_FACT")).value());
    c.field(QStringLiteral("ID_FP")).setValue(sheet.field(tileSchema().key).value());
    c.post();
    // Each line holds its own copy of the date, depot, sheet and kind. Lines entered before the
    // user changed the date or depot would keep the old values, and the stock step would then read
    // balances that do not reflect them.
    db::executeSql(tr,
                   QStringLiteral("UPDATE SORTIES SET DATE_PIECE = :D, ID_MAGAZIN = :M, ID_FP = :S, "
                                  "NATURE_SORTIE = 4 WHERE ID_ENTETE = :ID"),
                   {{QStringLiteral("D"), sheet.field(QStringLiteral("DATE_FACT")).value()},
                    {QStringLiteral("M"), depot},
                    {QStringLiteral("S"), sheet.field(tileSchema().key).value()},
                    {QStringLiteral("ID"), id}});
}

// Tests the stored consumption twice: first that no grade is overdrawn at the sheet's date, then,
// when a stock guard is supplied, whether the guard accepts the lines.
void TileSheetEntry::checkConsumptionStock()
{
    if (!polishing())
        return;
    Dataset& c = consumption();
    if (!hasCurrentRow(c))
        return;
    db::Transaction& tr = m_dm.TR_VORTA;
    const QVariant id = c.field(QStringLiteral("ID_ENT_SORT")).value();
    // The dataset may still show a header that finishConsumption has just deleted with SQL, so the
    // table itself is asked whether it exists.
    if (db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE ID_ENT_SORT = :ID"),
                        {{QStringLiteral("ID"), id}})
            .toLongLong() == 0)
        return;
    const QVariant depot = c.field(QStringLiteral("ID_MAGAZIN")).value();
    const QDate date = header().field(QStringLiteral("DATE_FACT")).asDate();
    struct Taken
    {
        qint64 line = 0, article = 0;
        Decimal quantity;
        QString grade, name;
    };
    std::vector<Taken> taken;
    {
        // Only articles managed in stock and not flagged MATIERE = 1 are tested; a NULL flag
        // counts as not set. The inner join leaves out lines without an article.
        db::Query q(tr,
                    QStringLiteral("SELECT S.ID_SORTIE, S.ID_ARTICLE, S.QUANTITE, S.REF_ENTREE, "
                                   "A.DESIGNATION FROM SORTIES S JOIN ARTICLES A ON A.ID_ART = S.ID_ARTICLE "
                                   "WHERE S.ID_ENTETE = :ID AND A.GESTION_STOCK = 1 "
                                   "AND COALESCE(A.MATIERE, 0) <> 1 ORDER BY S.ID_SORTIE"));
        q.bind(QStringLiteral("ID"), id);
        q.open();
        while (q.next())
            taken.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(), tileQuantity(q.value(2)),
                             q.value(3).toString().trimmed(), q.value(4).toString().trimmed()});
    }
    if (taken.empty())
        return;
    // The hold comes before the balances are read. Taken afterwards, it would let two sheets both
    // read the same tiles as available.
    if (m_settings.stockGuard)
        // Kept until the commit: another workstation polishing the same tiles waits for this sheet and
        // then sees what it took.
        m_settings.stockGuard->holdStock(id, depot);
    // The grade is the lot the tiles are drawn from, whatever the company's costing mode: each grade
    // of each article must hold what the sheet takes (the sheet's own lines are stored already).
    for (const Taken& t : taken) {
        const Decimal left = tileGradeStock(tr, t.grade, t.article, depot, date);
        // The lines are already stored, so this is the balance after the sheet. Exactly zero is
        // allowed: the sheet may empty a lot.
        if (left.isNegative()) {
            // What the grade held before this sheet: what is left plus all the sheet takes of it.
            Decimal held = left;
            // All lines of the same article and grade are added back, not just the current one. If
            // a lot held 20 and two lines take 15 and 10, the balance reads -5, and -5 + 15 + 10
            // gives the 20 quoted in the message.
            for (const Taken& o : taken)
                if (o.article == t.article && o.grade == t.grade)
                    held += o.quantity;
            throw data::ValidationError(
                tileText(tile_texts::kGradeShort)
                    .arg(t.name, t.grade, held.toString(), date.toString(QStringLiteral("dd/MM/yyyy"))));
        }
    }
    if (!m_settings.stockGuard)
        return;
    // Filled in the same order as taken, because a refusal identifies its line by index and the
    // name for the message is looked up in taken.
    std::vector<rules::StockGuard::StoredLine> lines;
    for (const Taken& t : taken)
        // The guard's own interface takes the quantity as it travels to EN_STOCK.
        lines.push_back({t.line, t.article, depot.toLongLong(), t.quantity.toDouble(), t.grade});
    std::optional<rules::StockGuard::Refusal> refusal;
    {
        // The guard's check runs inside its own savepoint, which is rolled back whatever the
        // result, so changes made during the test do not reach the saved sheet. Release then
        // removes the savepoint, which a rollback to it leaves in place.
        db::Savepoint test(tr, QStringLiteral("TILE_SAVE_STOCK"));
        refusal = m_settings.stockGuard->checkStoredLines(date, lines);
        test.rollback();
        test.release();
    }
    if (refusal)
        throw data::ValidationError(
            tileText(tile_texts::kLaterShort).arg(taken[refusal->line].name, refusal->message));
}

// The date is checked before any step runs, and its refusal is returned as it is so that focus can
// go to the date. A refusal from the save itself names no field.
CheckResult TileSheetEntry::save()
{
    if (const CheckResult date = dateExit(); !date.ok)
        return date;
    if (!m_stay.savedBy(*m_save, kProductionKind, m_settings.isNew))
        return CheckResult::refused(EntryField::None);
    return {};
}

// Open edits are cancelled before the stay is given up, so no dataset is left editing a row that
// is about to be undone. The isActive test matters for a press sheet, whose inputs and consumption
// are not opened here.
void TileSheetEntry::cancel()
{
    for (Dataset* d : {&outputs(), &inputs(), &consumption()})
        if (d->isActive() && d->isEditing())
            d->cancel();
    m_stay.giveUp();
}

} // namespace vorta::production
