/*
 * Runs the entry of an import file on the shared header and lines datasets: checks on the header,
 * the spreading of its charges over the lines, and the save or cancel of the whole. Leaving a
 * price or quantity spreads onto the line in edit, while spreadCharges() goes over every line;
 * both take charges() from the header, sum the lines, get shares from the pure arithmetic and set
 * them field by field. Operations that walk the lines first call postLine() and stop when it
 * fails. Saving goes through the nested Save, whose steps run with m_saving raised.
 */
#include "purchases/import_file.h"

#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/money/format.h"
#include "documents/document_data.h"
#include "documents/document_save.h"
#include "documents/fiscal_year.h"
#include "documents/recovery_period.h"
#include "purchases/recost.h"
#include "purchases/rules/purchase_rules.h"
#include "stock/other_movement_schema.h"

namespace vorta::purchases {

using data::Dataset;
using data::Field;
using namespace import_texts;

namespace {

documents::DocumentSchema buildImportEntrySchema()
{
    documents::DocumentSchema s = stock::entryDocumentSchema(
        QStringLiteral("IMPORT_FILES"), QStringLiteral("NUM_DOS"), QStringLiteral("NUM_DOS_IMPORTATION"));
    s.numbering.unnumbered = QStringLiteral("0");
    s.numbering.width = 0;
    // The period is tested on the D10 date, not on the file's own DATE_DOS.
    s.periodText = QStringLiteral("AND DATE_D10 BETWEEN :D1 AND :D2");
    s.life = {documents::FirstDate::Today, documents::FiscalYearRule::Year, documents::NewHeader::Appended};
    return s;
}

QString importText(const char* t)
{
    return QString::fromUtf8(t);
}

// The columns a line's shares go to, in the order they are assigned.
struct ImportShareColumn
{
    const char* column;
    Money ImportShares::*share;
};
// Reading, summing and writing the lines all loop over this table. A charge added here also needs
// its line in importSharesByValue() and importRemainders(), which name the members one by one.
constexpr ImportShareColumn kImportShareColumns[] = {
    {"DD", &ImportShares::duties},        {"FRET_DA", &ImportShares::freightDa},
    {"TRANSITE", &ImportShares::transit}, {"TRANSPORT", &ImportShares::transport},
    {"AUTRES", &ImportShares::others},    {"FRET", &ImportShares::freight}};

} // namespace

const documents::DocumentSchema& importEntrySchema()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const documents::DocumentSchema schema = buildImportEntrySchema();
    return schema;
}

// ------------------------------------------------------------------ arithmetic

ImportShares importSharesByValue(const ImportCharges& c, Money lineAmount, Money lineCbm, bool takesDuties)
{
    ImportShares s;
    s.takesDuties = takesDuties;
    if (takesDuties)
        s.duties = rules::chargeShare(lineAmount, c.duties, c.amountCurrency);
    // For an invoice of 3000 and transit charges of 100, a line of 1000 takes 100 x 1000 / 3000 =
    // 33.33.
    s.transit = rules::chargeShare(lineAmount, c.transit, c.amountCurrency);
    s.transport = rules::chargeShare(lineAmount, c.transport, c.amountCurrency);
    s.others = rules::chargeShare(lineAmount, c.others, c.amountCurrency);
    s.freightDa = rules::chargeShare(lineAmount, c.freightDa, c.amountCurrency);
    // With a volume on the header, freight of 500 over 10 CBM gives a line of 2 CBM 100, whatever
    // its amount. Without one, the freight is shared by amount like the other charges.
    s.freight = c.cbm.isZero() ? rules::chargeShare(lineAmount, c.freight, c.amountCurrency)
                               : rules::chargeShare(lineCbm, c.freight, c.cbm);
    return s;
}

ImportShares importRemainders(const ImportCharges& c, const ImportOtherLines& others, bool takesDuties)
{
    // Subtracting absorbs the cents that rounding loses: 100 over three equal lines gives 33.33
    // twice, and the last line takes 100 - 66.66 = 33.34, so the shares add up to the charge
    // exactly.
    ImportShares s;
    s.takesDuties = takesDuties;
    if (takesDuties)
        s.duties = (c.duties - others.duties).rounded(2);
    s.freightDa = (c.freightDa - others.freightDa).rounded(2);
    s.transit = (c.transit - others.transit).rounded(2);
    s.transport = (c.transport - others.transport).rounded(2);
    s.others = (c.others - others.others).rounded(2);
    s.freight = (c.freight - others.freight).rounded(2);
    return s;
}

QString linesExceedInvoiceText(Money linesTotal, Money invoiceAmount)
{
    const QString mask = QStringLiteral("#,0.00");
    return QStringLiteral("Total lignes D10 = ") + formatNumber(linesTotal, mask) +
           QStringLiteral("\rest superieur au montant D10 = ") + formatNumber(invoiceAmount, mask);
}

bool importLotCosting(TDM& dm)
{
    return entryReferenceMode(dm);
}

// ------------------------------------------------------------------ save

class ImportFileEntry::Save : public documents::DocumentSave
{
public:
    Save(TDM& dm, UserInteraction& ui, ImportFileEntry& entry)
        : DocumentSave(dm, ui, importEntrySchema()), m_entry(entry)
    {
    }

protected:
    std::vector<Step> steps(int kind, bool inserted) override
    {
        // The sums are set on the header before postStep() so that they are stored with it. A
        // number is drawn only for a new file; a modified one keeps its own.
        std::vector<Step> s{{QStringLiteral("values"), [this] { writeLineSums(); }}};
        if (inserted)
            s.push_back(numberStep(kind));
        s.push_back(lockStep());
        s.push_back(postStep());
        return s;
    }
    // An import file may be recorded before its lines are known (the D10 date alone is required).
    QString emptyLinesMessage() const override { return {}; }
    // Uses the entry's own rule, so a line left without article is dropped here just as on leaving
    // the grid.
    void postPendingLine() override { m_entry.postLine(); }

private:
    // The header keeps the sums of its lines' stock values and their gaps from the landed values.
    void writeLineSums()
    {
        Dataset& h = header();
        if (!h.isEditing())
            h.edit();
        db::Query q(m_dm.TR_VORTA,
                    QStringLiteral("SELECT COUNT(*) AS N, SUM(VALEUR_STOCK) AS VS, SUM(ECART) AS EC "
                                   "FROM ENTREES WHERE ID_ENTETE = :ID"));
        q.bind(QStringLiteral("ID"), h.field(QStringLiteral("ID_ENT_ENT")).value());
        q.open();
        // COUNT tells a file without lines from one whose sums are 0: without lines, the header
        // keeps the values it has.
        if (!q.next() || q.fieldValue(QStringLiteral("N")).toInt() == 0)
            return;
        h.field(QStringLiteral("VALEUR_STOCK")).set(moneyFromVariant(q.fieldValue(QStringLiteral("VS"))));
        h.field(QStringLiteral("ECART")).set(moneyFromVariant(q.fieldValue(QStringLiteral("EC"))));
    }

    ImportFileEntry& m_entry;
};

// ------------------------------------------------------------------ entry

namespace {

// The sums of the lines' charge columns and amounts in currency over every row of the lines dataset,
// the row being edited with what it holds now.
struct ImportLineSums
{
    Money amountCurrency;
    ImportShares charges;
};

Money importLineValue(const Dataset& s, int row, const char* column)
{
    // A column the dataset does not have counts as 0 instead of failing.
    const Field* f = s.findField(QLatin1String(column));
    return f ? moneyFromVariant(s.valueAt(row, f->index())) : Money();
}

ImportLineSums importRowValues(const Dataset& s, int row)
{
    ImportLineSums v;
    v.amountCurrency = importLineValue(s, row, "MNT_DEVISE");
    for (const ImportShareColumn& c : kImportShareColumns)
        v.charges.*c.share = importLineValue(s, row, c.column);
    return v;
}

// Adds the row for a positive sign and takes it out otherwise, which lets callers replace one
// line's part in the sums without reading all the lines again.
void addImportRow(ImportLineSums& into, const ImportLineSums& row, int sign)
{
    into.amountCurrency =
        sign > 0 ? into.amountCurrency + row.amountCurrency : into.amountCurrency - row.amountCurrency;
    for (const ImportShareColumn& c : kImportShareColumns)
        into.charges.*c.share = sign > 0 ? into.charges.*c.share + row.charges.*c.share
                                         : into.charges.*c.share - row.charges.*c.share;
}

ImportLineSums importLineSums(Dataset& s)
{
    ImportLineSums all;
    if (!s.isActive())
        return all;
    // Rows not fetched yet would be missing from the sums and from recordCount(), by which
    // importLineShares() recognises the last line.
    s.fetchAll();
    for (int row = 0; row < s.recordCount(); ++row)
        addImportRow(all, importRowValues(s, row), 1);
    return all;
}

} // namespace

// Save receives this entry before its construction is finished; its constructor only keeps the
// reference and must not call into the entry.
ImportFileEntry::ImportFileEntry(TDM& dm, UserInteraction& ui, const Clock& clock, bool inserted)
    : m_dm(dm), m_ui(ui), m_clock(clock), m_inserted(inserted), m_save(std::make_unique<Save>(dm, ui, *this)),
      m_stay(dm, importEntrySchema(), inserted)
{
}

// Defined here because unique_ptr needs the complete Save to delete it, and the header only
// declares that class.
ImportFileEntry::~ImportFileEntry() = default;

documents::CheckResult ImportFileEntry::exchangeRateExit()
{
    Dataset& h = m_dm.ENTET_ENTREES();
    Field& rate = h.field(QStringLiteral("TAUX_CHANGE"));
    if (rate.isNull() || rate.asDouble() == 0)
        return documents::CheckResult::refused(documents::EntryField::Amount);
    // Kept to five decimals as its decimal text says, so that the stored rate is the one shown.
    const double rounded = QString::number(rate.asDouble(), 'f', 5).toDouble();
    // Written only when rounding changes the value, so leaving an unchanged box does not put the
    // header in edit: 134.123456 becomes 134.12346, while 134.5 is left alone.
    if (rounded != rate.asDouble()) {
        if (!h.isEditing())
            h.edit();
        rate.setValue(rounded);
    }
    return {};
}

documents::CheckResult ImportFileEntry::amountExit()
{
    // This amount is the denominator of the shares; at 0 the lines would get nothing by value.
    if (m_dm.ENTET_ENTREES().field(QStringLiteral("MONTANT_DEVISE")).asMoney().isZero())
        return documents::CheckResult::refused(documents::EntryField::Amount);
    return {};
}

documents::CheckResult ImportFileEntry::supplierExit()
{
    Dataset& h = m_dm.ENTET_ENTREES();
    if (h.field(QStringLiteral("ID_FOURN")).isNull()) {
        m_ui.inform(importText(kSupplierRequired));
        return documents::CheckResult::refused(documents::EntryField::Supplier,
                                               importText(kSupplierRequired));
    }
    // Read again at each exit, so the header's DENOMINATION follows a change of supplier.
    const QVariant name = db::selectValue(
        m_dm.TR_VORTA, QStringLiteral("SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = :ID"),
        {{QStringLiteral("ID"), h.field(QStringLiteral("ID_FOURN")).value()}});
    if (!h.isEditing())
        h.edit();
    h.field(QStringLiteral("DENOMINATION")).setValue(name);
    return {};
}

documents::CheckResult ImportFileEntry::depotExit()
{
    if (m_dm.ENTET_ENTREES().field(QStringLiteral("ID_MAGAZIN")).isNull()) {
        m_ui.inform(importText(kDepotRequired));
        return documents::CheckResult::refused(documents::EntryField::Depot, importText(kDepotRequired));
    }
    return {};
}

documents::CheckResult ImportFileEntry::fileDateExit()
{
    const QDate d = m_dm.ENTET_ENTREES().field(QStringLiteral("DATE_DOS")).asDate();
    return documents::checkFamilyYear(m_dm, m_ui, importEntrySchema(), d, documents::EntryField::Date,
                                      documents::Saying::Inform);
}

documents::CheckResult ImportFileEntry::d10DateExit()
{
    const QDate d = m_dm.ENTET_ENTREES().field(QStringLiteral("DATE_D10")).asDate();
    const documents::CheckResult year = documents::checkFamilyYear(
        m_dm, m_ui, importEntrySchema(), d, documents::EntryField::InvoiceDate, documents::Saying::Inform);
    // A refused date proposes nothing, so a mistyped year does not reach the recovery period.
    if (year.ok)
        proposeRecoveryPeriod();
    return year;
}

void ImportFileEntry::proposeRecoveryPeriod()
{
    // The customs declaration's month is the one its VAT is deducted in unless the user moves it: the
    // G50 deducts nothing of a file left without it.
    documents::fillRecoveryPeriodOf(m_dm, importEntrySchema(), m_dm.ENTET_ENTREES(),
                                    QStringLiteral("DATE_D10"));
}

bool ImportFileEntry::hasLines() const
{
    // A closed dataset counts as having no lines.
    Dataset& s = m_dm.ENTREES();
    return s.isActive() && !s.isEmpty();
}

bool ImportFileEntry::operatingMayChange()
{
    if (!hasLines())
        return true;
    m_ui.inform(importText(kLinesNotEmpty));
    return false;
}

void ImportFileEntry::investmentChanged()
{
    Dataset& s = m_dm.ENTREES();
    // The line in edit is settled before the loop moves the cursor. Posting may drop a line
    // without article, so hasLines() is asked after it.
    if (!postLine() || !hasLines())
        return;
    const QVariant investment = m_dm.ENTET_ENTREES().field(QStringLiteral("INVESTISSMENT")).value();
    s.fetchAll();
    for (int row = 0; row < s.recordCount(); ++row) {
        s.moveTo(row);
        s.edit();
        // The header's column is spelled INVESTISSMENT and the line's INVESTISSEMENT; the two
        // names are not interchangeable.
        s.field(QStringLiteral("INVESTISSEMENT")).setValue(investment);
        s.post();
    }
}

void ImportFileEntry::gridEnter()
{
    documents::enterLines(m_dm.ENTREES());
}

// False means the line could not be settled; callers that go on to walk the lines return at once.
bool ImportFileEntry::postLine()
{
    return documents::postOrDropLine(m_dm.ENTREES(), importEntrySchema().lineArticle);
}

void ImportFileEntry::gridExit()
{
    postLine();
}

Money ImportFileEntry::linesAmountCurrency() const
{
    return importLineSums(m_dm.ENTREES()).amountCurrency;
}

ImportCharges ImportFileEntry::charges() const
{
    const Dataset& h = m_dm.ENTET_ENTREES();
    auto money = [&h](const char* column) { return h.field(QLatin1String(column)).asMoney(); };
    ImportCharges c;
    c.amountCurrency = money("MONTANT_DEVISE");
    c.freight = money("FRET");
    c.freightDa = money("FRET_DA");
    c.duties = money("TOTAL_DD_HT");
    c.transit = money("TOTAL_TRANSITE_HT");
    c.transport = money("TOTAL_TRANSPORT_HT");
    c.others = money("TOTAL_AUTRES_HT");
    c.cbm = money("CBM");
    // Duties are spread only for type 1; otherwise takesDuties is false for every line and the DD
    // column is left untouched.
    c.spreadDuties = h.field(QStringLiteral("ID_TYPE_AUTRES_ENTREES")).asInt() == 1;
    return c;
}

namespace {

// The current line's shares written into it, each through its rule (the line's costs follow).
void writeImportShares(Dataset& s, const ImportShares& shares)
{
    for (const ImportShareColumn& c : kImportShareColumns) {
        // A line that takes no duties keeps the DD it has; writing the share would overwrite it
        // with 0.
        if (c.share == &ImportShares::duties && !shares.takesDuties)
            continue;
        s.field(QLatin1String(c.column)).set(shares.*c.share);
    }
}

// The current line's shares given the sums over every line (the current one counted as it stands).
ImportShares importLineShares(const ImportCharges& c, const Dataset& s, const ImportLineSums& all)
{
    // A line with its own TAUX_DD is left out of the spreading of duties, even when the header
    // spreads them.
    const bool takesDuties = c.spreadDuties && s.field(QStringLiteral("TAUX_DD")).isNull();
    const bool last = s.recNo() == s.recordCount() - 1;
    // Both conditions count: while the lines total less than the invoice, the last one is shared
    // by value too, since more lines may follow. For an invoice of 3000 with lines of 1000 and
    // 1500, the second takes 1500 / 3000 of each charge; raised to 2000, it takes the remainders.
    if (all.amountCurrency >= c.amountCurrency && last) {
        ImportLineSums others = all;
        // The sums include this line's old shares, which must come out first or they would be
        // deducted from its own remainder.
        addImportRow(others, importRowValues(s, s.recNo()), -1);
        return importRemainders(c, others.charges, takesDuties);
    }
    return importSharesByValue(c, s.field(QStringLiteral("MNT_DEVISE")).asMoney(),
                               s.field(QStringLiteral("CBM")).asMoney(), takesDuties);
}

} // namespace

void ImportFileEntry::spreadCurrentLine()
{
    Dataset& s = m_dm.ENTREES();
    const ImportCharges c = charges();
    const ImportLineSums all = importLineSums(s);
    // Only a warning: the shares are written even when the lines exceed the invoice.
    if (all.amountCurrency > c.amountCurrency)
        m_ui.inform(linesExceedInvoiceText(all.amountCurrency, c.amountCurrency));
    writeImportShares(s, importLineShares(c, s, all));
}

bool ImportFileEntry::priceOrQuantityLeft(bool quantity)
{
    Dataset& s = m_dm.ENTREES();
    // During a save, or when no line is in edit, leaving the cell neither checks nor spreads, so
    // merely moving through the grid changes nothing.
    if (m_saving || !s.isEditing())
        return true;
    const Field& left = s.field(quantity ? QStringLiteral("QUANTITE") : QStringLiteral("P_U_DEVISE_N"));
    if (left.isNull() || left.asDouble() == 0) {
        m_ui.inform(importText(quantity ? kQuantityRequired : kPriceRequired));
        return false;
    }
    spreadCurrentLine();
    return true;
}

bool ImportFileEntry::chargesLeft()
{
    Dataset& s = m_dm.ENTREES();
    // Taken before the line is posted, counting it with its present values. For an invoice of
    // 3000, lines totalling 2000 lead to a new line, and 3000 ends the entry.
    const bool complete =
        linesAmountCurrency() >= m_dm.ENTET_ENTREES().field(QStringLiteral("MONTANT_DEVISE")).asMoney();
    postLine();
    if (!complete)
        s.append();
    return complete;
}

// Walks the lines in order because the last one takes what the others carry, so their new shares
// must already be in the sums. The closing UPDATE is limited to the articles of this file; without
// its WHERE, the other articles would have DERNIER_P_ACHAT set to null.
void ImportFileEntry::spreadCharges()
{
    Dataset& s = m_dm.ENTREES();
    if (!postLine() || !hasLines())
        return;
    const ImportCharges c = charges();
    // The sums follow each line's new shares rather than being read again for every line.
    ImportLineSums all = importLineSums(s);
    for (int row = 0; row < s.recordCount(); ++row) {
        s.moveTo(row);
        const double price = s.field(QStringLiteral("P_U_DEVISE_N")).asDouble();
        // The line is skipped, not the run: its existing shares stay in the sums and still reduce
        // what the last line takes.
        if (price == 0) {
            m_ui.inform(importText(kPriceRequired));
            continue;
        }
        // Read before the edit, as these are the values the sums hold for this line.
        const ImportLineSums before = importRowValues(s, row);
        s.edit();
        if (all.amountCurrency > c.amountCurrency)
            m_ui.inform(linesExceedInvoiceText(all.amountCurrency, c.amountCurrency));
        writeImportShares(s, importLineShares(c, s, all));
        {
            // The articles' last purchase prices are written once each below, not once per line.
            const data::FlagScope quiet(s, data::DatasetFlag::Quiet);
            s.post();
        }
        // Replaces the line's old part with its new one: transit sums of 90 with a line going from
        // 20 to 33.33 become 103.33. The row is read again after the post to pick up what was
        // stored.
        addImportRow(all, before, -1);
        addImportRow(all, importRowValues(s, row), 1);
    }
    // An article on several lines keeps the cost of its last one, as posting them one by one leaves it.
    db::executeSql(
        m_dm.TR_VORTA,
        QStringLiteral("UPDATE ARTICLES A SET DERNIER_P_ACHAT = (SELECT FIRST 1 E.COUT_ACHAT FROM ENTREES E "
                       "WHERE E.ID_ENTETE = :ID AND E.ID_ARTICLE = A.ID_ART ORDER BY E.ID_ENTREE DESC) "
                       "WHERE A.ID_ART IN (SELECT ID_ARTICLE FROM ENTREES WHERE ID_ENTETE = :ID)"),
        {{QStringLiteral("ID"), m_dm.ENTET_ENTREES().field(QStringLiteral("ID_ENT_ENT")).value()}});
    s.first();
    m_ui.inform(importText(kSpreadDone));
}

void ImportFileEntry::refreshLotReferences()
{
    // Without lot costing nothing is touched and no message is shown.
    if (!importLotCosting(m_dm))
        return;
    Dataset& s = m_dm.ENTREES();
    if (!postLine())
        return;
    if (hasLines()) {
        // Read once from the header, so every line receives the same reference.
        const QVariant d10 = m_dm.ENTET_ENTREES().field(QStringLiteral("NUM_D10")).value();
        s.fetchAll();
        for (int row = 0; row < s.recordCount(); ++row) {
            s.moveTo(row);
            s.edit();
            s.field(QStringLiteral("REF_ENTREE")).setValue(d10);
            s.post();
        }
        s.first();
    }
    m_ui.inform(importText(kLotsDone));
}

void ImportFileEntry::recost()
{
    Dataset& h = m_dm.ENTET_ENTREES();
    try {
        // The line in edit is settled first, and a header without ID_ENT_ENT has nothing to recost
        // from.
        if (postLine() && !h.field(QStringLiteral("ID_ENT_ENT")).isNull())
            recostLaterExits(m_dm.TR_VORTA, h.field(QStringLiteral("ID_ENT_ENT")).value(),
                             h.field(QStringLiteral("DATE_D10")).asDate(), importLotCosting(m_dm));
    } catch (...) {
        m_ui.inform(importText(recost_texts::kDone));
        throw;
    }
    m_ui.inform(importText(recost_texts::kDone));
}

bool ImportFileEntry::save()
{
    if (m_dm.ENTET_ENTREES().field(QStringLiteral("DATE_D10")).isNull()) {
        m_ui.inform(importText(kD10DateRequired));
        return false;
    }
    // Done before the save so that the month and year are stored with the header, even when the
    // D10 box was never left.
    proposeRecoveryPeriod();
    // Posting lines during the save may make the grid leave its cells; the flag keeps
    // priceOrQuantityLeft() from spreading again. It is lowered on both paths below, or later
    // edits would go unchecked.
    m_saving = true;
    bool saved = false;
    try {
        saved = m_save->save(kImportNature, m_inserted);
    } catch (...) {
        m_saving = false;
        throw;
    }
    m_saving = false;
    // The stay is told only of a save that succeeded; after a refusal the file can still be given
    // up with cancel().
    if (saved)
        m_stay.saved();
    return saved;
}

void ImportFileEntry::cancel()
{
    // The attached invoice being typed goes with the file's changes.
    if (Dataset* attached = m_dm.findDataset(QStringLiteral("FACT_DD_JOINT"));
        attached && attached->isEditing())
        attached->cancel();
    if (Dataset& s = m_dm.ENTREES(); s.isEditing())
        s.cancel();
    // Comes last, once the pending invoice and line are cancelled, so that neither is still in
    // edit when the header's stay is given up.
    m_stay.giveUp();
}

} // namespace vorta::purchases
