#include "treasury/settlement_prints.h"

#include "core/dm/tdm.h"
#include "core/money/amount_in_words.h"
#include "core/report/dataset_source.h"
#include "documents/document_data.h"
#include "documents/printing/page_setup.h"
#include "documents/printing/pdf_names.h"

namespace vorta::treasury {

using data::Dataset;

namespace {

struct ReceiptSources
{
    explicit ReceiptSources(TDM& dm)
        : rows(dm.REGLT_TIERS()), row(rows), company(documents::opened(dm.DOSSIERS()))
    {
        db::Transaction& tr = dm.TR_VORTA;
        account =
            db::selectValue(tr, QStringLiteral("SELECT NOM_CPTE FROM COMPTES_TRESORIE WHERE ID_CPTE = :ID"),
                            {{QStringLiteral("ID"), rows.field(QStringLiteral("ID_CPTE")).value()}});
        code = db::selectValue(tr, QStringLiteral("SELECT CODE FROM CLIENTS WHERE ID_CLIENT = :ID"),
                               {{QStringLiteral("ID"), rows.field(QStringLiteral("ID_TIER")).value()}});
        row.addField(QStringLiteral("COMPTE"), [this](int) { return account; });
        row.addField(QStringLiteral("CODE"), [this](int) { return code; });
    }

    Dataset& rows;
    report::DatasetSource row, company;
    QVariant account, code;
};

} // namespace

QString receiptLayout(int side)
{
    return side == 1 ? QStringLiteral("REGLT_TIERS") : QStringLiteral("REGL_four");
}

documents::DocumentPrint receiptPrint(TDM& dm, int side, const QString& archiveFolder)
{
    TDM* module = &dm;
    documents::DocumentPrint print;
    print.layout = receiptLayout(side);
    print.parameters = [module] {
        documents::ReportParameters p;
        p.insert(QStringLiteral("LETTRE"),
                 convertir(module->REGLT_TIERS().field(QStringLiteral("MONTANT")).asMoney()));
        return p;
    };
    print.prepare = [module, archiveFolder](report::ReportRunner& runner) {
        documents::prepareRun(runner, *module, archiveFolder);
        auto sources = std::make_shared<ReceiptSources>(*module);
        runner.bindSource(QStringLiteral("REGLT_TIERS"), &sources->row);
        runner.bindSource(QStringLiteral("DOSSIERS"), &sources->company);
        return std::shared_ptr<void>(sources);
    };
    print.pdfFileName = [module, side] {
        return documents::documentPdfName(
            receiptLayout(side), module->REGLT_TIERS().field(QStringLiteral("NUM_PIECE")).asString());
    };
    return print;
}

} // namespace vorta::treasury
