/*
 * Builds the print jobs for settlement receipts: each is a layout name with three callbacks that
 * give its parameters, its data sources and its PDF file name. The callbacks read the current row
 * of REGLT_TIERS when they are called, not when the job is built, so that row must stay on the
 * settlement until printing is done. Both public print functions end in settlementPrint; the
 * list's version passes it an extra callback that adds balances for the models that show them.
 */
#include "treasury/settlement_prints.h"

#include "core/dm/tdm.h"
#include "core/money/amount_in_words.h"
#include "core/money/format.h"
#include "core/report/dataset_source.h"
#include "documents/document_data.h"
#include "documents/printing/page_setup.h"
#include "documents/printing/pdf_names.h"
#include "treasury/settlement_list.h"
#include "treasury/settlement_schema.h"

namespace vorta::treasury {

using data::Dataset;

namespace {

// Holds what the receipt's data sources read while the report runs. The computed fields capture
// this object's address, so it must stay where it was built; a copy's fields would still read the
// original.
struct ReceiptSources
{
    explicit ReceiptSources(TDM& dm)
        : rows(dm.REGLT_TIERS()), row(rows), company(documents::opened(dm.DOSSIERS()))
    {
        db::Transaction& tr = dm.TR_VORTA;
        // The account's name and the party's code are looked up once, here, and the computed
        // fields below return the stored values whatever row index they are given.
        account =
            db::selectValue(tr, QStringLiteral("SELECT NOM_CPTE FROM COMPTES_TRESORIE WHERE ID_CPTE = :ID"),
                            {{QStringLiteral("ID"), rows.field(QStringLiteral("ID_CPTE")).value()}});
        code = db::selectValue(tr, QStringLiteral("SELECT CODE FROM CLIENTS WHERE ID_CLIENT = :ID"),
                               {{QStringLiteral("ID"), rows.field(QStringLiteral("ID_TIER")).value()}});
        row.addField(QStringLiteral("COMPTE"), [this](int) { return account; });
        row.addField(QStringLiteral("CODE"), [this](int) { return code; });
    }

    // Must stay declared before row, which the constructor initialises from it; members are
    // initialised in the order of declaration.
    Dataset& rows;
    report::DatasetSource row, company;
    QVariant account, code;
};

} // namespace

QString receiptLayout(int side)
{
    return side == 1 ? QStringLiteral("REGLT_TIERS") : QStringLiteral("REGL_four");
}

namespace {

// The receipt over the current settlement: its row with the account's name and the party's code, the
// company, the amount in words and what `more` adds.
documents::DocumentPrint settlementPrint(TDM& dm, const QString& layout,
                                         std::function<void(documents::ReportParameters&)> more,
                                         const QString& archiveFolder)
{
    // The callbacks run after this function has returned, so they capture a pointer and copies of
    // the strings instead of references to locals. The data module itself must outlive the print.
    TDM* module = &dm;
    documents::DocumentPrint print;
    print.layout = layout;
    print.parameters = [module, more] {
        documents::ReportParameters p;
        p.insert(QStringLiteral("LETTRE"),
                 convertir(module->REGLT_TIERS().field(QStringLiteral("MONTANT")).asMoney()));
        // An empty std::function tests false here, and calling it would throw; this is how
        // receiptPrint asks for no extra parameters.
        if (more)
            more(p);
        return p;
    };
    print.prepare = [module, archiveFolder](report::ReportRunner& runner) {
        documents::prepareRun(runner, *module, archiveFolder);
        // The runner is given plain pointers into this object. Returning it as a shared_ptr<void>
        // hands its lifetime to the caller, who must keep the result until the run ends, without
        // having to know its type.
        auto sources = std::make_shared<ReceiptSources>(*module);
        runner.bindSource(QStringLiteral("REGLT_TIERS"), &sources->row);
        runner.bindSource(QStringLiteral("DOSSIERS"), &sources->company);
        return std::shared_ptr<void>(sources);
    };
    print.pdfFileName = [module, layout] {
        return documents::documentPdfName(
            layout, module->REGLT_TIERS().field(QStringLiteral("NUM_PIECE")).asString());
    };
    return print;
}

QString amountText(const Money& m)
{
    return formatNumber(m, QStringLiteral("#,0.00"));
}

} // namespace

documents::DocumentPrint receiptPrint(TDM& dm, int side, const QString& archiveFolder)
{
    return settlementPrint(dm, receiptLayout(side), {}, archiveFolder);
}

QString receiptLayout(SettlementReceipt receipt, int kind)
{
    using namespace settlement_kinds;
    struct Layouts
    {
        int kind;
        const char* model01;
        const char* model02;
    };
    // One row per kind: the kind, its Model 01 layout, then its Model 02 layout. A kind added to
    // the receipts needs a row here, otherwise the search below finds nothing and the layout is
    // empty.
    static const Layouts layouts[] = {{CustomerPayment, "REGLT_TIERS", "RECU_PAIEMENT"},
                                      {SupplierPayment, "REGL_four", "RECU_PAIEMENT_FOUR"},
                                      {CustomerCreditNote, "AVOIR_COM_CLIENT", "AVOIR_COM_CLIENT_01"},
                                      {SupplierCreditNote, "AVOIR_COM_FOUR", "AVOIR_COM_FOUR_01"}};
    // The voucher is settled before the table is searched, because the choice further down treats
    // whatever is not Model01 as Model 02.
    if (receipt == SettlementReceipt::CashVoucher)
        return kind == CustomerPayment ? QStringLiteral("BON_CAISSE") : QString();
    for (const Layouts& l : layouts)
        if (l.kind == kind)
            return QLatin1String(receipt == SettlementReceipt::Model01 ? l.model01 : l.model02);
    return {};
}

documents::DocumentPrint listReceiptPrint(TDM& dm, SettlementList& list, SettlementReceipt receipt,
                                          const QString& archiveFolder)
{
    // The callbacks keep this pointer, so the list must live until the print has taken its
    // parameters.
    SettlementList* l = &list;
    std::function<void(documents::ReportParameters&)> more;
    if (receipt == SettlementReceipt::Model02) {
        more = [l](documents::ReportParameters& p) {
            // The balances are read once and shared by the three parameters, so they all describe
            // the same settlement at the same moment.
            const ReceiptBalances b = l->receiptBalances();
            p.insert(QStringLiteral("SOLDE"), amountText(b.balance));
            p.insert(QStringLiteral("SOLDE_ANT"), amountText(b.before));
            p.insert(QStringLiteral("SOLDE_FIN"), amountText(b.after));
        };
    } else if (receipt == SettlementReceipt::Model01 && list.kind() == settlement_kinds::CustomerPayment) {
        // Model 01 carries a balance for customer payments only; for other kinds, and for the cash
        // voucher, more stays empty and the receipt gets just the amount in words.
        more = [l](documents::ReportParameters& p) {
            p.insert(QStringLiteral("SOLDE"), amountText(l->balanceAtDate()));
            p.insert(QStringLiteral("LSOLDE"), QStringLiteral("Solde :"));
        };
    }
    return settlementPrint(dm, receiptLayout(receipt, list.kind()), more, archiveFolder);
}

} // namespace vorta::treasury
