/*
 * Holds the rules, lists, entry and printing of expenses and receipts, two kinds of single-row
 * treasury document that share most of their code. Each kind is described by a schema naming its
 * table, key, number and date, and the lists, the entry and the vouchers work from that schema.
 * Rules installed on the datasets fill in defaults and derived fields while a row is typed. A list
 * prepares the new row, the entry checks it and saves it with its number, and the prints read the
 * dataset's current row, which is the state they all share.
 */
#include "treasury/expenses.h"

#include "core/dm/tdm.h"
#include "core/money/amount_in_words.h"
#include "core/report/dataset_source.h"
#include "documents/document_data.h"
#include "documents/fiscal_year.h"
#include "documents/printing/page_setup.h"
#include "documents/printing/pdf_names.h"
#include "documents/recovery_period.h"
#include "treasury/settlement_list.h"

namespace vorta::treasury {

using data::Dataset;
using data::Field;
using namespace expense_texts;

// The discount comes off after tax and stamp duty are added, so it does not reduce the tax: 1000
// before tax, 190 of tax, 10 of stamp and a discount of 50 give 1150.
Money expenseAmount(Money beforeTax, Money vat, Money stampDuty, Money discount)
{
    return beforeTax + vat + stampDuty - discount;
}

// Attaches handlers to the data module's datasets, so it has to run before rows are added or
// edited for the defaults and totals to appear. The handlers keep their own copy of userName,
// which may be an empty function: the user column is then left alone.
void installExpenseRules(TDM& dm, std::function<QString()> userName)
{
    Dataset& expenses = dm.ds(QStringLiteral("DEPENSES"));
    documents::proposeRecoveryPeriod(expenses, QStringLiteral("DATE_FACT"));
    expenses.afterInsert.add([userName](Dataset& r) {
        if (userName)
            r.field(QStringLiteral("UTILISATEUR")).setValue(userName().left(32));
        // BARRE at 1 means that a cheque printed for a new expense is crossed unless the user
        // changes it; expenseCheque reads the same column.
        for (const char* flag : {"COMPTABILISE_ENGAGEMENT", "COMPTABILISE_REGLEMENT", "BARRE"})
            r.field(QLatin1String(flag)).setValue(1);
        r.field(QStringLiteral("IS_INVESTISSEMENT")).setValue(0);
    });
    // Read by its key rather than by moving FAMILLES_DEPENSES, whose current row the entry's boxes follow.
    expenses.defineField(QStringLiteral("ID_CHARGE")).onChange.add([&expenses](Field& f) {
        // Clearing the family leaves the account already in CPTE_CHARGE as it was.
        if (f.isNull())
            return;
        // The lookup runs in the expenses' own transaction, and its result replaces an account
        // typed by hand before the family was chosen.
        expenses.field(QStringLiteral("CPTE_CHARGE"))
            .setValue(db::selectValue(expenses.transaction(),
                                      QStringLiteral("SELECT CPTE FROM FAMILLES_CHARGES WHERE ID_FAM = :ID"),
                                      {{QStringLiteral("ID"), f.value()}}));
    });
    // The same handler goes on all four parts, and each change recomputes MONTANT from all of them
    // rather than adding a difference, so the order of typing does not matter. A value written
    // straight into MONTANT lasts until the next change of a part.
    for (const char* part : {"MONTANT_HT", "MONTANT_TVA", "MONTANT_TIMBRE", "REMISE"}) {
        expenses.defineField(QLatin1String(part)).onChange.add([&expenses](Field&) {
            const auto amount = [&](const char* column) {
                return expenses.field(QLatin1String(column)).asMoney();
            };
            expenses.field(QStringLiteral("MONTANT"))
                .set(expenseAmount(amount("MONTANT_HT"), amount("MONTANT_TVA"), amount("MONTANT_TIMBRE"),
                                   amount("REMISE")));
        });
    }

    // Receipts get only the user's name here; no rule in this function derives their MONTANT.
    dm.ds(QStringLiteral("RECETTES")).afterInsert.add([userName](Dataset& r) {
        if (userName)
            r.field(QStringLiteral("UTILISATEUR")).setValue(userName().left(32));
    });
}

namespace {

// Fills what the two schemas have in common. The dataset and the table bear the same name, so one
// argument serves for both.
documents::DocumentSchema treasuryRowSchema(const char* name, const char* dataset, const char* key,
                                            const char* number, const char* date, const char* from,
                                            const char* to, const char* procedure)
{
    documents::DocumentSchema s;
    s.name = QLatin1String(name);
    s.headerDataset = QLatin1String(dataset);
    s.headerTable = QLatin1String(dataset);
    s.key = QLatin1String(key);
    s.number = QLatin1String(number);
    s.date = QLatin1String(date);
    s.fromParam = QLatin1String(from);
    s.toParam = QLatin1String(to);
    s.selectSlots = {{QStringLiteral("GRID_FILTER"), 2}};
    // The filter is built from the key, so s.key must be set first. For expenses it reads "AND
    // ID_DEP IS NOT NULL", a condition every row with a key meets.
    s.noGridFilter = QStringLiteral("AND %1 IS NOT NULL").arg(s.key);
    // The number's column is qualified by its table, as in DEPENSES.NUM_DEP, so headerTable and
    // number must be set before this line.
    s.numbering.perKind = {QLatin1String(procedure), {}, s.headerTable + QLatin1Char('.') + s.number, {}};
    s.numbering.unnumbered = QStringLiteral("0");
    s.numbering.width = 0;
    return s;
}

documents::DocumentSchema buildExpenseSchema()
{
    // 0 until the first "Valider" numbers the expense, so that the number is drawn and stored in one
    // transaction under the series lock.
    return treasuryRowSchema("EXPENSE", "DEPENSES", "ID_DEP", "NUM_DEP", "DATE_DEP", "d1", "d2", "NUM_DEP");
}

documents::DocumentSchema buildReceiptSchema()
{
    documents::DocumentSchema s =
        treasuryRowSchema("RECEIPT", "RECETTES", "ID_REC", "NUM_REC", "DATE_REC", "D1", "D2", "NUM_REC");
    // Numbered as it is added and committed at once: the series is free again while the user types,
    // and a given-up receipt's number goes to the next one.
    s.life = {documents::FirstDate::Today, documents::FiscalYearRule::Period, documents::NewHeader::Numbered,
              QStringLiteral("MONTANT")};
    return s;
}

void startTreasuryRow(Dataset& header)
{
    header.field(QStringLiteral("LOCKED")).setValue(1);
    header.field(QStringLiteral("ETAT")).setValue(QString::fromUtf8(settlement_states::kOk));
}

// The texts are stored as UTF-8, so reading them as Latin-1 would spoil accented letters.
QString expenseText(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

// Built on the first call and kept until the program ends, so callers may hold its address, as the
// voucher callbacks do.
const documents::DocumentSchema& expenseSchema()
{
    static const documents::DocumentSchema schema = buildExpenseSchema();
    return schema;
}

const documents::DocumentSchema& receiptSchema()
{
    static const documents::DocumentSchema schema = buildReceiptSchema();
    return schema;
}

// ------------------------------------------------------------------ lists

ExpenseList::ExpenseList(TDM& dm, UserInteraction& ui, const Clock& clock, documents::ListUser user)
    : DocumentList(dm, ui, clock, expenseSchema(), 0, user)
{
}

// The shared preparation runs first, so the lock and state set afterwards are the values that
// stand.
void ExpenseList::prepareNewDocument(Dataset& header)
{
    DocumentList::prepareNewDocument(header);
    startTreasuryRow(header);
}

// Switches the list between its own order and the statement's, which groups by account, then by
// family, then by date. The order in force is remembered when the statement order is put on.
void ExpenseList::setStatementOrder(bool statement)
{
    const QString order = QString::fromLatin1(select_slots::kOrder);
    Dataset& h = documents();
    if (statement) {
        m_ownOrder = h.slotText(order);
        setSlot(order, QStringLiteral("order by ID_CPTE, ID_CHARGE, DATE_DEP"));
    } else {
        // With no order remembered, for instance when the statement order was never put on, the
        // slot goes back to its default text.
        setSlot(order, m_ownOrder.isEmpty() ? h.defaultSlotText(order) : m_ownOrder);
    }
}

ReceiptList::ReceiptList(TDM& dm, UserInteraction& ui, const Clock& clock, documents::ListUser user)
    : DocumentList(dm, ui, clock, receiptSchema(), 0, user)
{
}

void ReceiptList::prepareNewDocument(Dataset& header)
{
    DocumentList::prepareNewDocument(header);
    startTreasuryRow(header);
}

// ------------------------------------------------------------------ entry

class TreasuryRowEntry::Save : public documents::DocumentSave
{
public:
    Save(TDM& dm, UserInteraction& ui, const documents::DocumentSchema& schema) : DocumentSave(dm, ui, schema)
    {
    }

protected:
    // The row has no detail lines, so drawing the number is the only step supplied to the shared
    // save.
    std::vector<Step> steps(int kind, bool) override { return {numberStep(kind)}; }
    QString emptyLinesMessage() const override { return {}; }
};

// m_stay is built from m_schema, and members are initialised in the order of their declaration, so
// m_schema must stay declared before m_stay.
TreasuryRowEntry::TreasuryRowEntry(TDM& dm, UserInteraction& ui, TreasuryRow row, bool isNew)
    : m_dm(dm), m_ui(ui), m_row(row),
      m_schema(row == TreasuryRow::Expense ? expenseSchema() : receiptSchema()), m_stay(dm, m_schema, isNew)
{
}

TreasuryRowEntry::~TreasuryRowEntry() = default;

Dataset& TreasuryRowEntry::row() const
{
    return m_dm.ds(m_schema.headerDataset);
}

// An empty date is accepted without a check; a filled one must pass the year check, whose refusal
// is returned unchanged.
documents::CheckResult TreasuryRowEntry::dateLeft()
{
    const Field& date = row().field(m_schema.date);
    if (!date.isNull())
        if (const documents::CheckResult year =
                documents::checkFamilyYear(m_dm, m_ui, m_schema, date.asDate());
            !year.ok)
            return year;
    return documents::CheckResult::accepted();
}

documents::CheckResult TreasuryRowEntry::validate()
{
    // An expense is accepted without its account, as without its family or amount.
    if (m_row == TreasuryRow::Receipt && row().field(QStringLiteral("ID_CPTE")).isNull()) {
        m_ui.warn(expenseText(kAccountRequired));
        // The refusal names the account box and carries the same text as the warning.
        return documents::CheckResult::refused(documents::EntryField::Account, expenseText(kAccountRequired));
    }
    Save save(m_dm, m_ui, m_schema);
    // A failed save names no field, since it is not tied to one box. The Save object lives for
    // this call only, so pressing "Valider" again starts with a new one.
    if (!m_stay.savedBy(save, 0, m_stay.isNew()))
        return documents::CheckResult::refused(documents::EntryField::None);
    return documents::CheckResult::accepted();
}

void TreasuryRowEntry::cancel()
{
    m_stay.giveUp();
}

// ------------------------------------------------------------------ prints

namespace {

// The row a voucher prints, with the names its keys stand for, and the company.
struct TreasuryVoucherSources
{
    // One lookup: the value found by sql, with the row's key column as :ID, is offered to the
    // layout under the name in field.
    struct Name
    {
        const char* field;
        const char* sql; // one value, parameter :ID
        const char* key; // the row's column bound to :ID
    };

    TreasuryVoucherSources(TDM& dm, Dataset& rows, const std::vector<Name>& names)
        : row(rows), company(documents::opened(dm.DOSSIERS()))
    {
        // Read once, as the row stands when the print starts (it may not be stored yet).
        for (const Name& n : names) {
            const QString field = QLatin1String(n.field);
            const QVariant key = rows.field(QLatin1String(n.key)).value();
            // A null key gives a null value without a query, so an expense with no third party
            // still prints, with no name.
            values.insert(field, key.isNull() ? QVariant()
                                              : db::selectValue(dm.TR_VORTA, QLatin1String(n.sql),
                                                                {{QStringLiteral("ID"), key}}));
            // The lambda keeps this object's address, so the object must not be copied or moved
            // once built. The row index is ignored because a voucher prints a single row.
            row.addField(field, [this, field](int) { return values.value(field); });
        }
    }

    report::DatasetSource row, company;
    QHash<QString, QVariant> values;
};

// Returns callbacks and reads no row itself: the amount, names and number are taken from whatever
// row is current when each callback runs. They hold plain pointers to the data module and the
// schema, so both must outlive the print.
documents::DocumentPrint
treasuryVoucherPrint(TDM& dm, const QString& archiveFolder, const documents::DocumentSchema& schema,
                     const char* layout, std::initializer_list<TreasuryVoucherSources::Name> names,
                     std::function<void(Dataset&, documents::ReportParameters&)> more)
{
    TDM* module = &dm;
    const documents::DocumentSchema* s = &schema;
    const QString name = QLatin1String(layout);
    // The array behind an initializer_list may be gone once the call returns, so the prepare
    // callback needs its own copy.
    const std::vector<TreasuryVoucherSources::Name> looked(names);
    documents::DocumentPrint print;
    print.layout = name;
    print.parameters = [module, s, more] {
        Dataset& r = module->ds(s->headerDataset);
        documents::ReportParameters p;
        p.insert(QStringLiteral("LETTRE"), convertir(r.field(QStringLiteral("MONTANT")).asMoney()));
        // Receipts pass an empty function, which would throw if called.
        if (more)
            more(r, p);
        return p;
    };
    print.prepare = [module, s, archiveFolder, looked](report::ReportRunner& runner) {
        documents::prepareRun(runner, *module, archiveFolder);
        auto sources =
            std::make_shared<TreasuryVoucherSources>(*module, module->ds(s->headerDataset), looked);
        runner.bindSource(s->headerDataset, &sources->row);
        runner.bindSource(QStringLiteral("DOSSIERS"), &sources->company);
        // The runner was given raw addresses of the two sources, so the caller must hold this
        // pointer until the run is over. Although typed as void, it still destroys the sources
        // correctly.
        return std::shared_ptr<void>(sources);
    };
    print.pdfFileName = [module, s, name] {
        return documents::documentPdfName(name, module->ds(s->headerDataset).field(s->number).asString());
    };
    return print;
}

constexpr TreasuryVoucherSources::Name kAccountName{
    "NOM_CPTE", "SELECT NOM_CPTE FROM COMPTES_TRESORIE WHERE ID_CPTE = :ID", "ID_CPTE"};

} // namespace

documents::DocumentPrint expenseVoucherPrint(TDM& dm, const QString& archiveFolder)
{
    return treasuryVoucherPrint(
        dm, archiveFolder, expenseSchema(), "BON_DEPENSE",
        {kAccountName,
         {"FAMILLE", "SELECT FAMILLE FROM FAMILLES_CHARGES WHERE ID_FAM = :ID", "ID_CHARGE"},
         {"DENOMINATION", "SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = :ID", "ID_TIERS"}},
        [](Dataset& r, documents::ReportParameters& p) {
            // A cheque number made only of blanks counts as none, so the cashier signs; any other
            // text puts the finance manager's title on the voucher.
            const bool byCheque = !r.field(QStringLiteral("NUM_CHEQUE")).asString().trimmed().isEmpty();
            p.insert(QStringLiteral("signataire"), expenseText(byCheque ? kFinanceManager : kCashier));
        });
}

documents::DocumentPrint receiptVoucherPrint(TDM& dm, const QString& archiveFolder)
{
    return treasuryVoucherPrint(
        dm, archiveFolder, receiptSchema(), "BON_RECETTE",
        {kAccountName,
         {"FAMILLE", "SELECT FAMILLE FROM FAMILLES_RECETTES WHERE ID_FAM_REC = :ID", "ID_TYPE_REC"}},
        {});
}

// Copies the current expense row as it stands, including values typed but not yet saved.
Cheque expenseCheque(TDM& dm)
{
    Dataset& r = dm.ds(expenseSchema().headerDataset);
    Cheque cheque;
    cheque.amount = r.field(QStringLiteral("MONTANT")).asMoney();
    cheque.payee = r.field(QStringLiteral("ORDRE_DE")).asString();
    cheque.date = r.field(QStringLiteral("DATE_DEP")).asDate();
    // Only 1 gives a crossed cheque; 0 or another number selects the uncrossed layout.
    cheque.crossed = r.field(QStringLiteral("BARRE")).asInt() == 1;
    cheque.wrapWidth = kFreeChequeWidth;
    return cheque;
}

} // namespace vorta::treasury
