/*
 * Builds the purchase prints and registers the queries behind the purchase views. Each builder
 * returns a DocumentPrint whose callbacks do their work when called: prepare binds the company and
 * the print's own sources to the runner and returns the object that owns them. Document prints
 * query the database by the current header's ID_ENT_ENT, whereas period prints read a dataset in
 * the state its caller left it. The recap and transport prints therefore need their query opened
 * first, which openRecap does for the recap. The TDM is captured by reference and must outlive the
 * returned print.
 */
#include "purchases/printing/purchase_prints.h"

#include "core/dm/tdm.h"
#include "core/money/amount_in_words.h"
#include "core/money/money.h"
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

// The list is kept by hand: a layout constant added to the namespace must be added here too.
QStringList purchase_layouts::all()
{
    return {kInvoiceState,   kReception,         kDetailedReception, kSupplierInvoice,         kReturnNote,
            kRecap,          kTransportServices, kImportReception,   kImportDetailedReception, kImportFiles,
            kImportCostSheet};
}

void ensurePurchaseViewQueries(TDM& dm)
{
    // A name already registered keeps its present statement and state, so repeated calls neither
    // add duplicates nor reset a filter.
    auto ensure = [&dm](const char* name, const QStringList& lines) {
        if (!dm.hasDataset(QLatin1String(name)))
            dm.addDataset(QLatin1String(name), TDM::On::Company, lines);
    };
    // A line's TTC and discount are its own: the header's net to pay repeated on every line of a
    // document would be summed once per line by the footer.
    ensure(
        "LISTE_ACHAT_PRODUITS",
        {"select * from (",
         "select E.DATE_ENTREE, case when E.NATURE_ENTREE = 1 then H.NUM_D10 else H.NUM_FACT end as "
         "NUM_FACT,",
         "C.CODE, C.DENOMINATION as FOURNISSEUR, A.DESIGNATION as PRODUIT, E.REF_ENTREE, A.REF, E.QUANTITE,",
         "case when E.NATURE_ENTREE = 1 then E.COUT_ACHAT else E.P_U_DA end as P_U_DA, E.HT, E.TVA, E.TTC,",
         "E.REMISES as REMISE, H.MATRICULE, H.INFO_REGLEMENT, M.MAGAZIN, H.ID_ENT_ENT, E.ID_ENTREE",
         "from ENTREES E join ENTETE_ENTREES H on H.ID_ENT_ENT = E.ID_ENTETE left join CLIENTS C on "
         "C.ID_CLIENT = H.ID_FOURN",
         "left join ARTICLES A on A.ID_ART = E.ID_ARTICLE left join MAGAZINS M on M.ID_MAG = E.ID_MAGAZIN",
         "where E.NATURE_ENTREE in (1, 2) and E.QUANTITE <> 0 and E.DATE_ENTREE between :DU and :AU) P",
         "where P.ID_ENT_ENT is not null", "and P.ID_ENT_ENT is not null",
         "order by P.DATE_ENTREE, P.NUM_FACT, P.ID_ENTREE"});
    // The period is tested on the header's DATE_FACT, where LISTE_ACHAT_PRODUITS tests the line's
    // DATE_ENTREE, so the two views can place the same line in different periods.
    ensure("LISTE_ENTREES",
           {"select * from (",
            "select H.ID_ENT_ENT, H.LOCKED, H.FACTURE, H.NUM_DOS, H.NUM_FACT, H.DATE_FACT, H.DATE_SAISIE, "
            "H.DATE_ECHEANCE,",
            "H.DENOMINATION, CH.NOM as CHAUFFEUR, H.MATRICULE, A.DESIGNATION, A.BAR_CODE, E.QUANTITE, "
            "E.P_U_DA, E.HT,",
            "E.TVA, E.TTC, H.MOIS, H.ANNEE, H.NATURE_ENTREE, E.ID_ENTREE",
            "from ENTETE_ENTREES H left join ENTREES E on E.ID_ENTETE = H.ID_ENT_ENT",
            "left join ARTICLES A on A.ID_ART = E.ID_ARTICLE left join CHAUFFEURS CH on CH.ID_CHAUFFEUR = "
            "H.ID_CHAUFFEUR",
            "where H.DATE_FACT between :d1 and :d2) L", "where L.ID_ENT_ENT is not null",
            "and L.ID_ENT_ENT is not null", "order by L.DATE_FACT, L.NUM_DOS, L.ID_ENT_ENT, L.ID_ENTREE"});
    // Unit cost is part of the grouping: lines of 5 and 3 units of one article at 10 give one row
    // of 8, while a further 2 units at 12 give a second row.
    ensure("RECAP_ACHATS_PP",
           {"select A.DESIGNATION, E.COUT_ACHAT, sum(E.QUANTITE) as QUANTITE, sum(E.HT) as MONTANT",
            "from ENTREES E join ENTETE_ENTREES H on H.ID_ENT_ENT = E.ID_ENTETE",
            "left join ARTICLES A on A.ID_ART = E.ID_ARTICLE", "where H.DATE_FACT between :D1 and :D2",
            "group by A.DESIGNATION, E.COUT_ACHAT", "order by A.DESIGNATION, E.COUT_ACHAT"});
}

// Gives an empty text for an invalid date, which is also what a null DATE_FACT converts to.
QString invoiceMonth(const QDate& date)
{
    if (!date.isValid())
        return {};
    const QDate first(date.year(), date.month(), 1);
    // Stepping back from the first of the next month gives the right length for each month:
    // 15/02/2024 gives 01/02/2024, then 01/03/2024, then 29/02/2024. December rolls into the next
    // year the same way.
    const QDate last = first.addMonths(1).addDays(-1);
    return QStringLiteral("DU : %1 AU : %2")
        .arg(first.toString(QStringLiteral("dd/MM/yyyy")), last.toString(QStringLiteral("dd/MM/yyyy")));
}

namespace {

// Left joins keep the header's row when it has no depot or payment mode; MAGAZIN and REGLEMENT are
// then null.
const char* const kHeader = "select H.*, M.MAGAZIN, R.LIBELLE as REGLEMENT from ENTETE_ENTREES H "
                            "left join MAGAZINS M on M.ID_MAG = H.ID_MAGAZIN left join REGLEMENTS R on "
                            "R.ID_REGLEMENT = H.ID_REGLEMENT "
                            "where H.ID_ENT_ENT = :ID";
// The inner join returns no row at all when the header names no known supplier.
const char* const kSupplier =
    "select C.* from ENTETE_ENTREES H join CLIENTS C on C.ID_CLIENT = H.ID_FOURN where H.ID_ENT_ENT = :ID";
// The unit is the line's own, or the article's when the line has none. Ordering by ID_ENTREE keeps
// the printed order stable.
const char* const kLines =
    "select E.*, A.REF, A.DESIGNATION, U.UNITE from ENTREES E left join ARTICLES A on A.ID_ART = "
    "E.ID_ARTICLE "
    "left join UNITES U on U.ID_UNITE = coalesce(E.ID_UNITE, A.ID_UNITE) where E.ID_ENTETE = :ID "
    "order by E.ID_ENTREE";
// One row per rate: lines with HT 100 and 50 at 19 and one with 200 at 9 give 200 for rate 9, then
// 150 for rate 19.
const char* const kVatRates =
    "select TAUX_TVA as TAUX, sum(HT_AVANT_REMISE) as HTAVR, sum(REMISES) as REMISE, sum(HT) as HT, "
    "sum(TVA) as TVA, sum(TTC) as TCC from ENTREES where ID_ENTETE = :ID group by TAUX_TVA order by TAUX_TVA";

// What a run reads, kept until it is over.
struct Sources
{
    std::vector<std::unique_ptr<report::DataSource>> held;
    // The runner receives a bare pointer while `held` owns the object, so this structure must live
    // as long as the runner reads from it. Growth of the vector moves the unique_ptrs but not the
    // sources they point to.
    void bind(report::ReportRunner& runner, const QString& name, std::unique_ptr<report::DataSource> source)
    {
        // The pointer has to be taken before the move, which leaves `source` null.
        runner.bindSource(name, source.get());
        held.push_back(std::move(source));
    }
};

// Common start of the prepare callbacks here: it readies the runner, binds DOSSIERS and returns
// the holder to which the caller adds its own sources.
std::shared_ptr<Sources> companySources(TDM& dm, report::ReportRunner& runner, const QString& archiveFolder)
{
    documents::prepareRun(runner, dm, archiveFolder);
    auto sources = std::make_shared<Sources>();
    sources->bind(runner, QStringLiteral("DOSSIERS"), std::make_unique<report::DatasetSource>(dm.DOSSIERS()));
    return sources;
}

// The invoice number used in the PDF name, or the file number NUM_DOS when NUM_FACT is empty or
// only spaces.
QString number(TDM& dm)
{
    const Dataset& h = dm.ENTET_ENTREES();
    const QString invoice = h.field(QStringLiteral("NUM_FACT")).asString().trimmed();
    return invoice.isEmpty() ? h.field(QStringLiteral("NUM_DOS")).asString().trimmed() : invoice;
}

// A print of the list's period, over `dataset` bound under its own name.
documents::DocumentPrint periodPrint(TDM& dm, const QString& layout, Dataset* dataset,
                                     const documents::ReportParameters& parameters,
                                     const QString& archiveFolder)
{
    documents::DocumentPrint print;
    print.layout = layout;
    // The parameters are copied, so they stay as given when the print was built, even though the
    // dataset is read later.
    print.parameters = [parameters] { return parameters; };
    print.prepare = [&dm, dataset, archiveFolder](report::ReportRunner& runner) {
        auto sources = companySources(dm, runner, archiveFolder);
        // The source takes the dataset's own name, so renaming the dataset changes the name a
        // layout must use to find it. The rows are not copied here: the source is built on the
        // live dataset, which has to stay open during the run.
        sources->bind(runner, dataset->name(), std::make_unique<report::DatasetSource>(*dataset));
        // The void pointer still destroys a Sources, because a shared_ptr keeps the deleter it was
        // created with. Whoever holds it keeps the bound sources alive.
        return std::shared_ptr<void>(sources);
    };
    print.pdfFileName = [layout] { return layout + QStringLiteral(".pdf"); };
    return print;
}

} // namespace

// The layout decides only the parameters and the file name; the same sources are bound whichever
// layout is asked for.
documents::DocumentPrint purchaseDocumentPrint(TDM& dm, const QString& layout, const QString& archiveFolder)
{
    documents::DocumentPrint print;
    print.layout = layout;
    const bool invoice = layout.compare(purchase_layouts::kSupplierInvoice, Qt::CaseInsensitive) == 0;
    // Evaluated when called, so the amount and month come from the header current at that moment,
    // not at the time the print was built.
    print.parameters = [&dm, invoice] {
        documents::ReportParameters p;
        if (invoice) {
            const Dataset& h = dm.ENTET_ENTREES();
            p.insert(QStringLiteral("LETTRE"), convertir(h.field(QStringLiteral("NET_A_PAYER")).asMoney()));
            p.insert(QStringLiteral("periode"),
                     invoiceMonth(h.field(QStringLiteral("DATE_FACT")).value().toDate()));
        }
        return p;
    };
    print.prepare = [&dm, archiveFolder](report::ReportRunner& runner) {
        auto sources = companySources(dm, runner, archiveFolder);
        // Read once per run and shared by the four statements, so header, supplier, lines and VAT
        // totals belong to the same document.
        const QVariantMap id{{QStringLiteral("ID"),
                              documents::currentValue(dm.ENTET_ENTREES(), QStringLiteral("ID_ENT_ENT"))}};
        sources->bind(runner, QStringLiteral("ENTETE_ENTREES"),
                      documents::rowsOf(dm.TR_VORTA, QLatin1String(kHeader), id));
        sources->bind(runner, QStringLiteral("FOURNISSEURS"),
                      documents::rowsOf(dm.TR_VORTA, QLatin1String(kSupplier), id));
        sources->bind(runner, QStringLiteral("ENTREES"),
                      documents::rowsOf(dm.TR_VORTA, QLatin1String(kLines), id));
        sources->bind(runner, QStringLiteral("PIED_ACHAT"),
                      documents::rowsOf(dm.TR_VORTA, QLatin1String(kVatRates), id));
        return std::shared_ptr<void>(sources);
    };
    print.pdfFileName = [&dm, layout] { return documents::documentPdfName(layout, number(dm)); };
    return print;
}

// Reads the live header dataset, so the rows printed are those of the list's current period and
// filter; the title and dates are only text and select nothing.
documents::DocumentPrint invoiceStatePrint(TDM& dm, const QString& title, const QString& du,
                                           const QString& au, const QString& archiveFolder)
{
    return periodPrint(
        dm, purchase_layouts::kInvoiceState, &dm.ENTET_ENTREES(),
        {{QStringLiteral("TITRE"), title}, {QStringLiteral("DU"), du}, {QStringLiteral("AU"), au}},
        archiveFolder);
}

documents::DocumentPrint importFilesPrint(TDM& dm, const QString& du, const QString& au,
                                          const QString& archiveFolder)
{
    return periodPrint(dm, purchase_layouts::kImportFiles, &dm.ENTET_ENTREES(),
                       {{QStringLiteral("DU"), du}, {QStringLiteral("AU"), au}}, archiveFolder);
}

// The second half adds the import file itself as a row: its customs value stands as both net and
// total, with VAT and stamp at zero. A CV_DINARS of 5000 gives 5000, 0, 0, 5000. The casts give
// the zeros a numeric type to match the columns above them. Sorting is by position, date then
// number, and both halves must keep the same column order.
QString importCostSheetStatement()
{
    // Each attached invoice once, under the supplier who invoiced it (its fiscal supplier when that one
    // is missing): joined on either supplier, an invoice naming two of them would be counted twice in
    // the file's landed cost.
    return QStringLiteral(
        "select F.NUM_FACT, F.DATE_FACT, C.DENOMINATION, F.MNT_HT, F.TVA, F.TIMBRE, F.TTC "
        "from FACT_DD_JOINTE F left join CLIENTS C on C.ID_CLIENT = coalesce(F.ID_FOURN, F.ID_FOURN_FISCAL) "
        "where F.ID_DD = :ID_ENT_ENT "
        "union "
        "select H.NUM_D10, H.DATE_D10, C.DENOMINATION, H.CV_DINARS, cast(0 as numeric(18, 2)), "
        "cast(0 as numeric(18, 2)), H.CV_DINARS "
        "from ENTETE_ENTREES H left join CLIENTS C on C.ID_CLIENT = H.ID_FOURN where H.ID_ENT_ENT = "
        ":ID_ENT_ENT "
        "order by 2, 1");
}

documents::DocumentPrint importCostSheetPrint(TDM& dm, const QString& archiveFolder)
{
    documents::DocumentPrint print;
    print.layout = purchase_layouts::kImportCostSheet;
    print.prepare = [&dm, archiveFolder](report::ReportRunner& runner) {
        auto sources = companySources(dm, runner, archiveFolder);
        // One id serves both statements under two parameter names: ID_ENT_ENT for the cost rows
        // and ID for the shared header query.
        const QVariant id = documents::currentValue(dm.ENTET_ENTREES(), QStringLiteral("ID_ENT_ENT"));
        sources->bind(
            runner, QStringLiteral("calcul_cout"),
            documents::rowsOf(dm.TR_VORTA, importCostSheetStatement(), {{QStringLiteral("ID_ENT_ENT"), id}}));
        sources->bind(runner, QStringLiteral("ENTETE_ENTREES"),
                      documents::rowsOf(dm.TR_VORTA, QLatin1String(kHeader), {{QStringLiteral("ID"), id}}));
        return std::shared_ptr<void>(sources);
    };
    // Named after the customs declaration number, unlike purchaseDocumentPrint, which uses the
    // invoice or file number.
    print.pdfFileName = [&dm] {
        return documents::documentPdfName(
            purchase_layouts::kImportCostSheet,
            dm.ENTET_ENTREES().field(QStringLiteral("NUM_D10")).asString().trimmed());
    };
    return print;
}

documents::DocumentPrint recapPrint(TDM& dm, const QString& du, const QString& au,
                                    const QString& archiveFolder)
{
    // Comes first because the dataset is fetched by name just below. This only registers the
    // query; openRecap gives it its period and opens it.
    ensurePurchaseViewQueries(dm);
    documents::DocumentPrint print =
        periodPrint(dm, purchase_layouts::kRecap, &dm.ds(QStringLiteral("RECAP_ACHATS_PP")),
                    {{QStringLiteral("DU"), du}, {QStringLiteral("AU"), au}}, archiveFolder);
    print.needsCurrentDocument = false;
    return print;
}

documents::DocumentPrint transportServicesPrint(TDM& dm, const QString& du, const QString& au,
                                                const QDate& today, const QString& archiveFolder)
{
    // Registers the query without opening it: its DU and AU parameters are the caller's to set,
    // and should match the texts passed here, which only feed the caption.
    ensurePurchaseViewQueries(dm);
    documents::DocumentPrint print =
        periodPrint(dm, purchase_layouts::kTransportServices, &dm.ds(QStringLiteral("LISTE_ACHAT_PRODUITS")),
                    {{QStringLiteral("duau"), QStringLiteral("Du : %1 Au : %2").arg(du, au)},
                     {QStringLiteral("le"), today.toString(QStringLiteral("dd/MM/yyyy"))}},
                    archiveFolder);
    print.needsCurrentDocument = false;
    return print;
}

bool openRecap(TDM& dm, const QDate& from, const QDate& to)
{
    ensurePurchaseViewQueries(dm);
    Dataset& d = dm.ds(QStringLiteral("RECAP_ACHATS_PP"));
    // Closing before the date check means that a false result never leaves the rows of an earlier
    // period open. It also lets the new parameters take effect at the open below.
    d.close();
    if (!from.isValid() || !to.isValid())
        return false;
    d.setParam(QStringLiteral("D1"), from);
    d.setParam(QStringLiteral("D2"), to);
    d.open();
    // An empty result is closed again, so true means that the dataset is open with at least one
    // row. Both bounds are included in the period.
    if (d.isEmpty()) {
        d.close();
        return false;
    }
    return true;
}

} // namespace vorta::purchases
