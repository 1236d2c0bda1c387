/*
 * Prints a supplier order in one of several layouts that share the same sources. The header is
 * copied from the ENTET_BC_F dataset, while lines, VAT totals, supplier and payment mode are
 * queried in the TR_VORTA transaction with keys taken from that header. All of this happens in the
 * prepare callback, so the order printed is the one current when the run starts. The callbacks
 * capture the TDM by reference, and it must outlive the returned print.
 */
#include "purchases/printing/supplier_order_prints.h"

#include "core/dm/tdm.h"
#include "core/report/data_source.h"
#include "core/report/dataset_source.h"
#include "core/report/report_runner.h"
#include "documents/document_data.h"
#include "documents/printing/page_setup.h"
#include "documents/printing/pdf_names.h"
#include "documents/printing/row_sources.h"

#include <memory>
#include <vector>

namespace vorta::purchases {

using data::Dataset;

namespace {

Dataset& printedOrderHeader(TDM& dm)
{
    return dm.ds(QStringLiteral("ENTET_BC_F"));
}

// Left joins keep a line that has no article or unit. The unit comes from the line alone, with no
// fallback to the article's.
const char* const kOrderLines =
    "select L.*, A.REF, U.UNITE from BC_F L left join ARTICLES A on A.ID_ART = L.ID_ART "
    "left join UNITES U on U.ID_UNITE = L.ID_UNITE where L.ID_ENTET = :ID "
    "order by L.ID_BC_F";
// The total is derived from the two sums: lines of HT 100 and 50 at 19, with TVA 19 and 9.5, give
// 150, 28.5 and 178.5.
const char* const kOrderVatRates =
    "select TAUX_TVA as TAUX, sum(HT) as HT, sum(TVA) as TVA, sum(HT) + sum(TVA) as TCC "
    "from BC_F where ID_ENTET = :ID group by TAUX_TVA order by TAUX_TVA";
const char* const kOrderSupplier = "select * from CLIENTS where ID_CLIENT = :ID";
const char* const kOrderPaymentMode = "select * from REGLEMENTS where ID_REGLEMENT = :ID";

// Owns the sources of one run; the runner has only bare pointers to them, so the structure must
// last until the run ends.
struct OrderPrintSources
{
    std::vector<std::unique_ptr<report::DataSource>> held;
    void bind(report::ReportRunner& runner, const QString& name, std::unique_ptr<report::DataSource> source)
    {
        runner.bindSource(name, source.get());
        held.push_back(std::move(source));
    }
};

// The current order as its fields hold it: an order being entered prints what was typed, posted
// or not.
std::unique_ptr<report::MemoryDataSource> printedOrder(const Dataset& h)
{
    QStringList names;
    QVariantList values;
    for (int i = 0; i < h.fieldCount(); ++i) {
        const data::Field& f = h.field(i);
        names << f.name();
        // Field values are read only when there is a current row; otherwise a null stands in, and
        // the list is not used.
        values << (documents::hasCurrentRow(h) ? f.value() : QVariant());
    }
    auto source = std::make_unique<report::MemoryDataSource>(names);
    // Without a current order the source still has its column names but no row.
    if (documents::hasCurrentRow(h))
        source->appendRow(values);
    return source;
}

} // namespace

const std::vector<SupplierOrderPrintCommand>& supplierOrderPrintCommands()
{
    // Layout names do not follow the captions (M_03 prints BC_04, M_05 prints BC_6), so each
    // pairing is written out and must not be computed from the model number.
    static const std::vector<SupplierOrderPrintCommand> commands = {
        {QStringLiteral("Bon de commande M_00"), QStringLiteral("Lafacture1Click"), QStringLiteral("BC_F")},
        {QStringLiteral("Bon de commande M_01"), QStringLiteral("BondecommandeMo011Click"),
         QStringLiteral("BC_F_M1")},
        {QStringLiteral("Bon de commande M_02"), QStringLiteral("BondecommandeM021Click"),
         QStringLiteral("BC_F_M2")},
        {QStringLiteral("Bon de commande M_03"), QStringLiteral("BondecommandeM031Click"),
         QStringLiteral("BC_04")},
        {QStringLiteral("Bon de commande M_04"), QStringLiteral("BondecommandeM041Click"),
         QStringLiteral("BC_05")},
        {QStringLiteral("Bon de commande M_05"), QStringLiteral("BondecommandeM051Click"),
         QStringLiteral("BC_6")},
    };
    return commands;
}

documents::DocumentPrint supplierOrderPrint(TDM& dm, const QString& layout, const QString& archiveFolder)
{
    documents::DocumentPrint print;
    print.layout = layout;
    print.prepare = [&dm, archiveFolder](report::ReportRunner& runner) {
        documents::prepareRun(runner, dm, archiveFolder);
        const Dataset& h = printedOrderHeader(dm);
        auto sources = std::make_shared<OrderPrintSources>();
        const auto value = [&h](const char* column) {
            return documents::currentValue(h, QLatin1String(column));
        };
        // Lines and VAT totals are found by this key in the database, so they show posted rows,
        // while the header bound next may hold values not posted yet.
        const QVariantMap id{{QStringLiteral("ID"), value("ID_ENT_BD_F")}};
        sources->bind(runner, QStringLiteral("ENTET_BC_F"), printedOrder(h));
        sources->bind(runner, QStringLiteral("LIGNES_BC_F"),
                      documents::rowsOf(dm.TR_VORTA, QLatin1String(kOrderLines), id));
        sources->bind(runner, QStringLiteral("PIED_BC_F"),
                      documents::rowsOf(dm.TR_VORTA, QLatin1String(kOrderVatRates), id));
        // The key is the header's present ID_TIER, so a supplier just chosen in the entry is
        // printed before the order is posted. The payment mode below works the same way.
        sources->bind(runner, QStringLiteral("FOURNISSEURS"),
                      documents::rowsOf(dm.TR_VORTA, QLatin1String(kOrderSupplier),
                                        {{QStringLiteral("ID"), value("ID_TIER")}}));
        sources->bind(runner, QStringLiteral("REGLEMENTS"),
                      documents::rowsOf(dm.TR_VORTA, QLatin1String(kOrderPaymentMode),
                                        {{QStringLiteral("ID"), value("ID_REGLEMENT")}}));
        sources->bind(runner, QStringLiteral("DOSSIERS"),
                      std::make_unique<report::DatasetSource>(dm.DOSSIERS()));
        // The returned pointer is what keeps the bound sources alive; dropping it early would
        // leave the runner with dangling pointers.
        return std::shared_ptr<void>(sources);
    };
    print.pdfFileName = [&dm] {
        // The number is read when the name is requested and goes through fileNamePart before being
        // used: order 12 is meant for BC_12.pdf.
        return QStringLiteral("BC_%1.pdf")
            .arg(documents::fileNamePart(
                documents::currentValue(printedOrderHeader(dm), QStringLiteral("NUM_BC")).toString()));
    };
    return print;
}

} // namespace vorta::purchases
