/*
 * Describes the print of the focused transfer as a set of callbacks: one reopens its lines, one
 * computes the report parameters, one binds the data sources and one names the PDF. Building the
 * description reads no dataset; each callback looks up the module's datasets when it runs, so it
 * works on the header row current at that moment. The bound sources read the same lines dataset
 * that the first callback reopens. What the first and third callbacks set up lives as long as the
 * shared pointers they return.
 */
#include "stock/transfer_prints.h"

#include "core/dm/tdm.h"
#include "core/money/amount_in_words.h"
#include "core/report/dataset_source.h"
#include "documents/document_data.h"
#include "documents/printing/page_setup.h"
#include "documents/printing/pdf_names.h"

namespace vorta::stock {

using data::Dataset;

namespace {

// A name of a table by its key, read once per print.
QHash<qint64, QString> namesOf(db::Transaction& tr, const QString& sql)
{
    // Column 0 of the query is the key and column 1 the name. A key that is not found later gives
    // an empty text through QHash::value.
    QHash<qint64, QString> names;
    db::Query q(tr, sql);
    q.open();
    while (q.next())
        names.insert(q.value(0).toLongLong(), q.value(1).toString().trimmed());
    return names;
}

// The lines of the transfer reopened for it, closed again when the print is over.
class LinesForTransfer
{
public:
    LinesForTransfer(TDM& dm, const QVariant& id) : m_dm(dm)
    {
        documents::reopenWith(dm.ds(QStringLiteral("LIGNES_TRANSFERT")), QStringLiteral("ID_ENTETE"), id);
    }
    ~LinesForTransfer()
    {
        // A destructor is noexcept by default, so an exception leaving close() would end the
        // program; it is swallowed here.
        try {
            m_dm.ds(QStringLiteral("LIGNES_TRANSFERT")).close();
        } catch (...) {
        }
    }

private:
    TDM& m_dm;
};

// The data of one print run: the header, lines and company sources plus the names the layouts
// need, loaded once up front so that no query runs per line. The added fields capture this, so the
// object must stay alive and at the same address while the report runs.
struct TransferSources
{
    explicit TransferSources(TDM& dm)
        : h(dm.ds(QStringLiteral("ENTET_TRANSFERT"))), l(dm.ds(QStringLiteral("LIGNES_TRANSFERT"))),
          header(h), lines(l), company(documents::opened(dm.DOSSIERS()))
    {
        db::Transaction& tr = dm.TR_VORTA;
        depots = namesOf(tr, QStringLiteral("SELECT ID_MAG, MAGAZIN FROM MAGAZINS"));
        units = namesOf(tr, QStringLiteral("SELECT ID_UNITE, UNITE FROM UNITES"));
        // Only the articles on this transfer are read, and DISTINCT returns an article used on
        // several lines once.
        db::Query q(
            tr, QStringLiteral(
                    "SELECT DISTINCT A.ID_ART, A.REF, A.DESIGNATION FROM ARTICLES A JOIN LIGNES_TRANSFERT L "
                    "ON L.ID_ARTICLE = A.ID_ART WHERE L.ID_ENTETE = :ID"));
        q.bind(QStringLiteral("ID"), documents::currentValue(h, QStringLiteral("ID_ENTETE")));
        q.open();
        while (q.next()) {
            references.insert(q.value(0).toLongLong(), q.value(1).toString().trimmed());
            designations.insert(q.value(0).toLongLong(), q.value(2).toString().trimmed());
        }
        // The row argument is ignored: the depot comes from the header's current row, so that row
        // must not move during the run.
        header.addField(QStringLiteral("DEPART"), [this](int) {
            return QVariant(
                depots.value(documents::currentValue(h, QStringLiteral("ID_MAGAZIN_1")).toLongLong()));
        });
        header.addField(QStringLiteral("DESTINATION"), [this](int) {
            return QVariant(
                depots.value(documents::currentValue(h, QStringLiteral("ID_MAGAZIN_2")).toLongLong()));
        });
        lines.addField(QStringLiteral("REF"),
                       [this](int row) { return QVariant(references.value(column(row, "ID_ARTICLE"))); });
        // A line stored without its designation (picked by code, converted) prints the article's.
        lines.addField(QStringLiteral("LIBELLE_ARTICLE"), [this](int row) {
            // A missing field and a text of blanks both end up empty here, and both fall back to
            // the article's designation.
            const data::Field* own = l.findField(QStringLiteral("DESIGNATION"));
            const QString text = own ? l.valueAt(row, own->index()).toString().trimmed() : QString();
            return QVariant(text.isEmpty() ? designations.value(column(row, "ID_ARTICLE")) : text);
        });
        lines.addField(QStringLiteral("UNITE"),
                       [this](int row) { return QVariant(units.value(column(row, "ID_UNITE"))); });
    }

    // An absent column gives 0, and so does an unset key. The maps then return an empty name
    // unless a row is stored under 0.
    qint64 column(int row, const char* name) const
    {
        const data::Field* f = l.findField(QLatin1String(name));
        return f ? l.valueAt(row, f->index()).toLongLong() : 0;
    }

    void bind(report::ReportRunner& runner)
    {
        runner.bindSource(QStringLiteral("ENTET_TRANSFERT"), &header);
        runner.bindSource(QStringLiteral("LIGNES_TRANSFERT"), &lines);
        runner.bindSource(QStringLiteral("DOSSIERS"), &company);
    }

    // The references stand before the sources because members are initialised in declaration order
    // and header and lines are built from h and l.
    Dataset& h;
    Dataset& l;
    report::DatasetSource header, lines, company;
    QHash<qint64, QString> depots, units, references, designations;
};

} // namespace

QString layoutName(TransferLayout layout)
{
    switch (layout) {
    case TransferLayout::Voucher01:
        return QStringLiteral("bon_transfert");
    case TransferLayout::Voucher02:
        return QStringLiteral("bon_transf02");
    case TransferLayout::CessionInvoice:
        return QStringLiteral("FACT_CESSION_TR");
    }
    // Reached only by a value outside the enumerators. With no default label, a compiler that
    // warns about unhandled enumerators points here when a layout is added.
    return {};
}

documents::DocumentPrint transferPrint(TDM& dm, TransferLayout layout, const QString& archiveFolder)
{
    // The callbacks run after this function has returned, so they hold the module by pointer; it
    // must outlive the returned print.
    TDM* module = &dm;
    documents::DocumentPrint print;
    print.layout = layoutName(layout);
    print.openDocument = [module] {
        return std::make_shared<LinesForTransfer>(
            *module, documents::currentValue(module->ds(QStringLiteral("ENTET_TRANSFERT")),
                                             QStringLiteral("ID_ENTETE")));
    };
    print.parameters = [module, layout] {
        documents::ReportParameters p;
        if (layout == TransferLayout::CessionInvoice)
            p.insert(QStringLiteral("LETTRE"), convertir(module->ds(QStringLiteral("ENTET_TRANSFERT"))
                                                             .field(QStringLiteral("TOTAL_HT"))
                                                             .asMoney()));
        return p;
    };
    // The runner receives the addresses of members of TransferSources, so the object is handed
    // back for the caller to keep until the report is done. Held as a void pointer, it is still
    // destroyed as a TransferSources.
    print.prepare = [module, archiveFolder](report::ReportRunner& runner) {
        documents::prepareRun(runner, *module, archiveFolder);
        auto sources = std::make_shared<TransferSources>(*module);
        sources->bind(runner);
        return std::shared_ptr<void>(sources);
    };
    print.pdfFileName = [module, layout] {
        return documents::documentPdfName(
            layoutName(layout),
            module->ds(QStringLiteral("ENTET_TRANSFERT")).field(QStringLiteral("NUM_PIECE")).asString());
    };
    return print;
}

} // namespace vorta::stock
