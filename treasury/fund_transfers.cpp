/*
 * Describes fund transfers to the shared document machinery through one schema, then adds the few
 * things that are particular to them. The list fills in the header of a new or changed transfer;
 * the entry works on that same dataset, which it looks up in the data module at each use instead
 * of keeping a row of its own. Validation runs the box checks and, once they pass, hands over to a
 * save whose single step draws the number. The voucher reads the same dataset, so the transfer to
 * print has to be its current row when the print runs.
 */
#include "treasury/fund_transfers.h"

#include "core/commands/commands.h"
#include "core/dm/tdm.h"
#include "core/money/amount_in_words.h"
#include "core/report/dataset_source.h"
#include "documents/document_data.h"
#include "documents/fiscal_year.h"
#include "documents/printing/page_setup.h"
#include "documents/printing/pdf_names.h"

namespace vorta::treasury {

using data::Dataset;
using namespace fund_transfer_texts;

namespace {

documents::DocumentSchema buildSchema()
{
    documents::DocumentSchema s;
    s.name = QStringLiteral("FUND_TRANSFER");
    s.headerDataset = QStringLiteral("VIR_FONDS");
    s.headerTable = QStringLiteral("VIR_FONDS");
    s.key = QStringLiteral("ID_VIR");
    s.number = QStringLiteral("NUM_VIR_FOND");
    s.date = QStringLiteral("DATE_OPER");
    s.fromParam = QStringLiteral("d1");
    s.toParam = QStringLiteral("d2");
    s.selectSlots = {{QStringLiteral("GRID_FILTER"), 2}};
    // The condition begins with AND, so it can only follow a WHERE clause already in the
    // statement; it holds for every row that has a key and so narrows nothing.
    s.noGridFilter = QStringLiteral("AND ID_VIR IS NOT NULL");
    // One series; 0 until "Valider" numbers the transfer, so that the number is drawn and stored in
    // one transaction under the series lock.
    s.numbering.perKind = {QStringLiteral("NUM_VIR_FONDS"), {}, QStringLiteral("VIR_FONDS.NUM_VIR_FOND"), {}};
    s.numbering.unnumbered = QStringLiteral("0");
    s.numbering.width = 0;
    return s;
}

QString text(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

// Built on the first call and shared from then on; callers may keep the reference, since the
// static lives until the program ends.
const documents::DocumentSchema& fundTransferSchema()
{
    static const documents::DocumentSchema schema = buildSchema();
    return schema;
}

// ------------------------------------------------------------------ list

FundTransferList::FundTransferList(TDM& dm, UserInteraction& ui, const Clock& clock, documents::ListUser user)
    : DocumentList(dm, ui, clock, fundTransferSchema(), 0, user)
{
}

void FundTransferList::prepareNewDocument(Dataset& header)
{
    DocumentList::prepareNewDocument(header);
    // Set after the base class has prepared the header, so that the 1 stands whatever that call
    // wrote.
    header.field(QStringLiteral("LOCKED")).setValue(1);
}

void FundTransferList::prepareChange(Dataset& header, const QVariant&)
{
    // A change books the transfer on the day it is made, unless the user types another date.
    header.field(QStringLiteral("DATE_OPER")).setValue(proposedDate(m_dm, m_clock.today()));
}

// ------------------------------------------------------------------ entry

FundTransferEntry::FundTransferEntry(TDM& dm, UserInteraction& ui) : m_dm(dm), m_ui(ui) {}

Dataset& FundTransferEntry::row() const
{
    return m_dm.ds(fundTransferSchema().headerDataset);
}

// Shows the message and returns it together with the box to go back to, so a caller passing the
// result on must not warn a second time.
documents::CheckResult FundTransferEntry::refuse(const char* message, documents::EntryField box)
{
    m_ui.warn(text(message));
    return documents::CheckResult::refused(box, text(message));
}

documents::CheckResult FundTransferEntry::dateLeft()
{
    const data::Field& date = row().field(QStringLiteral("DATE_OPER"));
    // Tested before the fiscal year, which can only be judged on a real date.
    if (date.isNull())
        return refuse(kDateRequired, documents::EntryField::Date);
    return documents::checkFamilyYear(m_dm, m_ui, fundTransferSchema(), date.asDate());
}

documents::CheckResult FundTransferEntry::creditLeft()
{
    if (row().field(QStringLiteral("ID_COMPTE_CREDIT")).isNull())
        return refuse(kCreditRequired, documents::EntryField::CreditAccount);
    return documents::CheckResult::accepted();
}

documents::CheckResult FundTransferEntry::debitLeft()
{
    Dataset& r = row();
    const data::Field& debit = r.field(QStringLiteral("ID_COMPTE_DEBIT"));
    const data::Field& credit = r.field(QStringLiteral("ID_COMPTE_CREDIT"));
    documents::CheckResult refused = documents::CheckResult::accepted();
    if (debit.isNull())
        refused = refuse(kDebitRequired, documents::EntryField::DebitAccount);
    // With no debit account, this holds only if the credit account is missing too. With one, both
    // must be filled and equal: debit 5 and credit 5 is refused, debit 5 and credit 3 passes, and
    // debit 5 without a credit account passes here because creditLeft covers that case. When both
    // tests fail, the second result replaces the first, but they name the same box.
    if (debit.isNull() ? credit.isNull() : (!credit.isNull() && debit.asInt() == credit.asInt()))
        refused = refuse(kSameAccount, documents::EntryField::DebitAccount);
    return refused;
}

documents::CheckResult FundTransferEntry::labelLeft()
{
    // Trimmed first, so a label made of spaces counts as empty.
    if (row().field(QStringLiteral("LIBELLE")).asString().trimmed().isEmpty())
        return refuse(kLabelRequired, documents::EntryField::Label);
    return documents::CheckResult::accepted();
}

documents::CheckResult FundTransferEntry::amountLeft()
{
    const data::Field& amount = row().field(QStringLiteral("MONTANT"));
    if (amount.isNull() || amount.asMoney().isZero())
        return refuse(kAmountRequired, documents::EntryField::Amount);
    return documents::CheckResult::accepted();
}

documents::CheckResult FundTransferEntry::validate()
{
    // Stops at the first refusal, so the user is sent to one box at a time. Since creditLeft comes
    // before debitLeft, the comparison of the two accounts is reached here only with a credit
    // account filled in.
    for (const auto& check :
         {&FundTransferEntry::dateLeft, &FundTransferEntry::creditLeft, &FundTransferEntry::debitLeft,
          &FundTransferEntry::labelLeft, &FundTransferEntry::amountLeft}) {
        const documents::CheckResult refused = (this->*check)();
        if (!refused.ok)
            return refused;
    }
    Save save(m_dm, m_ui);
    // Read before the save, because posting the row takes it out of the insert state.
    const bool inserted = row().state() == data::DatasetState::Insert;
    return save.save(0, inserted) ? documents::CheckResult::accepted()
                                  : documents::CheckResult::refused(documents::EntryField::None);
}

void FundTransferEntry::cancel()
{
    Dataset& r = row();
    if (r.isEditing())
        r.cancel();
    // Comes after the dataset has dropped its pending edit and before the reload, so that the rows
    // read again are those left by the rollback.
    m_dm.TR_VORTA.rollbackRetaining();
    // Rows already fetched could still show what the rollback has undone, so an open dataset is
    // read afresh; a closed one stays closed.
    if (r.isActive()) {
        r.close();
        r.open();
    }
}

FundTransferEntry::Save::Save(TDM& dm, UserInteraction& ui) : DocumentSave(dm, ui, fundTransferSchema()) {}

// Numbering is the only step particular to a transfer, whether the row is new or changed, hence
// the unused second parameter.
std::vector<documents::DocumentSave::Step> FundTransferEntry::Save::steps(int kind, bool)
{
    return {numberStep(kind)};
}

// ------------------------------------------------------------------ voucher

namespace {

// Looks up both account names once, at construction, and serves them whatever row index is asked
// for: they belong to the transfer that was current at that moment. The added fields capture this,
// so the object must stay at one address while the report uses it.
struct VoucherSources
{
    explicit VoucherSources(TDM& dm)
        : rows(dm.ds(fundTransferSchema().headerDataset)), row(rows),
          company(documents::opened(dm.DOSSIERS()))
    {
        db::Transaction& tr = dm.TR_VORTA;
        const auto name = [&](const char* column) {
            return db::selectValue(
                tr, QStringLiteral("SELECT NOM_CPTE FROM COMPTES_TRESORIE WHERE ID_CPTE = :ID"),
                {{QStringLiteral("ID"), rows.field(QLatin1String(column)).value()}});
        };
        credit = name("ID_COMPTE_CREDIT");
        debit = name("ID_COMPTE_DEBIT");
        row.addField(QStringLiteral("COMPTE_CREDIT"), [this](int) { return credit; });
        row.addField(QStringLiteral("COMPTE_DEBIT"), [this](int) { return debit; });
    }

    // Declared before the source built on it, since members are initialised in the order of their
    // declaration.
    Dataset& rows;
    report::DatasetSource row, company;
    QVariant credit, debit;
};

} // namespace

documents::DocumentPrint fundTransferPrint(TDM& dm, const QString& archiveFolder)
{
    // The closures below copy this pointer and no values: amount, number and accounts are read
    // when each closure is called. The module must therefore outlive the print.
    TDM* module = &dm;
    documents::DocumentPrint print;
    print.layout = QStringLiteral("VIR_FONDS");
    print.parameters = [module] {
        documents::ReportParameters p;
        p.insert(
            QStringLiteral("LETTRE"),
            convertir(module->ds(QStringLiteral("VIR_FONDS")).field(QStringLiteral("MONTANT")).asMoney()));
        return p;
    };
    print.prepare = [module, archiveFolder](report::ReportRunner& runner) {
        documents::prepareRun(runner, *module, archiveFolder);
        // Held on the heap because the runner receives the addresses of its members; the returned
        // handle owns it and has to be kept until the run is over.
        auto sources = std::make_shared<VoucherSources>(*module);
        runner.bindSource(QStringLiteral("VIR_FONDS"), &sources->row);
        runner.bindSource(QStringLiteral("DOSSIERS"), &sources->company);
        return std::shared_ptr<void>(sources);
    };
    print.pdfFileName = [module] {
        return documents::documentPdfName(
            QStringLiteral("VIR_FONDS"),
            module->ds(QStringLiteral("VIR_FONDS")).field(QStringLiteral("NUM_VIR_FOND")).asString());
    };
    return print;
}

} // namespace vorta::treasury
