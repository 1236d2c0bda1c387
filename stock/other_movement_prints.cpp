/*
 * Builds the printed vouchers and the period lists of other exits and other entries. A voucher is
 * returned as a set of callbacks: its queries run only when `prepare` is called, for the header
 * row current at that moment. A period list runs at once: the named dataset is opened on the given
 * dates, bound to a runner, previewed and closed again. Both bind the company data as DOSSIERS,
 * and the other source names must match those the layout uses.
 */
#include "stock/other_movement_prints.h"

#include "core/dm/tdm.h"
#include "core/report/data_source.h"
#include "core/report/dataset_source.h"
#include "core/report/report_runner.h"
#include "documents/document_data.h"
#include "documents/printing/page_setup.h"
#include "documents/printing/pdf_names.h"
#include "documents/printing/row_sources.h"
#include "stock/other_movement_schema.h"

namespace vorta::stock {

using data::Dataset;

void ensureOtherMovementQueries(TDM& dm)
{
    // A dataset already registered under the name is kept with its own statement, so a repeated
    // call adds nothing and an edit to the text below has no effect on it.
    auto ensure = [&dm](const char* name, const QStringList& lines) {
        if (!dm.hasDataset(QLatin1String(name)))
            dm.addDataset(QLatin1String(name), TDM::On::Company, lines);
    };
    // The kind is written into this statement, so only the two dates are parameters, and both
    // bounds are included. The left joins keep a line that has no kind of other exit or no
    // article, with those columns null.
    ensure("LISTE_AUTRES_SORTIES",
           {"select T.LIBELLE as PROJET, A.REF, A.DESIGNATION as PRODUIT, S.DATE_PIECE, H.NUM_PIECE,",
            "S.REF_ENTREE, S.QUANTITE as QTE, S.CR_U as PRIX_UNITAIRE, S.CONSOMATION as TTC",
            "from SORTIES S join ENTETE_SORTIES H on H.ID_ENT_SORT = S.ID_ENTETE",
            "left join TYPE_AUTRES_SORTIES T on T.ID_TYPE = S.ID_AUTRES_SORTIES",
            "left join ARTICLES A on A.ID_ART = S.ID_ARTICLE",
            "where S.NATURE_SORTIE = 10 and S.DESTOCKER = 1 and S.DATE_PIECE between :du and :au",
            "order by S.DATE_PIECE, H.NUM_PIECE"});
    // The designation grouped on is the line's, not the article's: one article sold as "Box" (3)
    // and "Box large" (2) from the same depot gives two rows, not one of 5. The inner join drops
    // lines without an article, while coalesce keeps articles whose MATIERE is null.
    ensure("liste_articles_sorties",
           {"select M.MAGAZIN, A.REF, S.DESIGNATION, sum(S.QUANTITE) as QUANTITE",
            "from SORTIES S join ARTICLES A on A.ID_ART = S.ID_ARTICLE",
            "left join MAGAZINS M on M.ID_MAG = S.ID_MAGAZIN",
            "where S.NATURE_SORTIE = :NATURE_SORTIE and S.DATE_PIECE between :DU and :AU",
            "and A.GESTION_STOCK = 1 and coalesce(A.MATIERE, 0) <> 1",
            "group by S.ID_MAGAZIN, M.MAGAZIN, S.ID_ARTICLE, A.REF, S.DESIGNATION",
            "order by S.ID_MAGAZIN, A.REF"});
    // Grouped on the article's own designation, so an article gives one row per depot whatever the
    // number of entry lines.
    ensure("liste_articles_entree",
           {"select M.MAGAZIN, A.REF, A.DESIGNATION, sum(E.QUANTITE) as QUANTITE",
            "from ENTREES E join ARTICLES A on A.ID_ART = E.ID_ARTICLE",
            "left join MAGAZINS M on M.ID_MAG = E.ID_MAGAZIN",
            "where E.NATURE_ENTREE = :NATURE_ENTREE and E.DATE_ENTREE between :DU and :AU",
            "group by E.ID_MAGAZIN, M.MAGAZIN, E.ID_ARTICLE, A.REF, A.DESIGNATION",
            "order by E.ID_MAGAZIN, A.REF"});
    // The unit price is part of the group: 2 pieces at 10 and 3 at 12 stay two rows. This
    // statement also needs ID_MAGAZIN, and a null depot would match no line.
    ensure("ventes_details",
           {"select A.REF, S.DESIGNATION, S.PRIX_UNITAIRE, sum(S.QUANTITE) as QUANTITE, sum(S.HT) as HT,",
            "sum(S.TVA) as TVA, sum(S.TTC) as TTC",
            "from SORTIES S left join ARTICLES A on A.ID_ART = S.ID_ARTICLE",
            "where S.NATURE_SORTIE = :NATURE_SORTIE and S.ID_MAGAZIN = :ID_MAGAZIN",
            "and S.DATE_PIECE between :Du and :Au", "group by A.REF, S.DESIGNATION, S.PRIX_UNITAIRE",
            "order by A.REF"});
    ensure("PRODUIT_ACHAT_LOCAL", {"select ID_ART, REF, DESIGNATION from ARTICLES", "order by DESIGNATION"});
}

namespace {

// The runner is bound to raw pointers into this struct, so it must live as long as the run.
struct VoucherSources
{
    std::unique_ptr<report::MemoryDataSource> voucher, lines;
    std::unique_ptr<report::DatasetSource> company;
};

// The total is summed from the stored lines, and coalesce makes it 0 for a voucher without lines.
// The left joins keep the voucher when its depot or kind is not set.
const char* const kExitVoucher =
    "select H.NUM_PIECE as NUMERO, H.DATE_PIECE as DATE_BON, M.MAGAZIN as DEPOT, T.LIBELLE as NATURE, "
    "H.REPRESENTANT as BENEFICIAIRE, "
    "(select coalesce(sum(S.CONSOMATION), 0) from SORTIES S where S.ID_ENTETE = H.ID_ENT_SORT) as TOTAL "
    "from ENTETE_SORTIES H left join MAGAZINS M on M.ID_MAG = H.ID_MAGAZIN "
    "left join TYPE_AUTRES_SORTIES T on T.ID_TYPE = H.ID_AUTRES_SORTIES where H.ID_ENT_SORT = :ID";
const char* const kExitLines =
    "select A.REF, S.DESIGNATION, U.UNITE, S.QUANTITE, S.CR_U as COUT, S.CONSOMATION as VALEUR, S.REF_ENTREE "
    "from SORTIES S left join ARTICLES A on A.ID_ART = S.ID_ARTICLE "
    "left join UNITES U on U.ID_UNITE = S.ID_UNITE where S.ID_ENTETE = :ID order by S.ID_SORTIE";
// Gives the same column names as the exit voucher; an entry has no beneficiary here, so a typed
// null fills that column.
const char* const kEntryVoucher =
    "select H.NUM_FACT as NUMERO, H.DATE_FACT as DATE_BON, M.MAGAZIN as DEPOT, T.LIBELLE as NATURE, "
    "cast(null as varchar(128)) as BENEFICIAIRE, "
    "(select coalesce(sum(E.HT), 0) from ENTREES E where E.ID_ENTETE = H.ID_ENT_ENT) as TOTAL "
    "from ENTETE_ENTREES H left join MAGAZINS M on M.ID_MAG = H.ID_MAGAZIN "
    "left join TYPE_AUTRES_ENTREES T on T.ID_TYPE = H.ID_TYPE_AUTRES_ENTREES where H.ID_ENT_ENT = :ID";
const char* const kEntryLines =
    "select A.REF, A.DESIGNATION, U.UNITE, E.QUANTITE, E.P_U_DA_AV_REM as COUT, E.HT as VALEUR, E.REF_ENTREE "
    "from ENTREES E left join ARTICLES A on A.ID_ART = E.ID_ARTICLE "
    "left join UNITES U on U.ID_UNITE = E.ID_UNITE where E.ID_ENTETE = :ID order by E.ID_ENTREE";

} // namespace

documents::DocumentPrint movementVoucher(TDM& dm, MovementFamily family, const QString& layout,
                                         const QString& archiveFolder)
{
    const bool exit = family == MovementFamily::OtherExit;
    const documents::DocumentSchema& schema = exit ? otherExitSchema() : otherEntrySchema();
    documents::DocumentPrint print;
    print.layout = layout;
    print.parameters = [] { return documents::ReportParameters(); };
    // `exit` and the folder are captured by copy because this runs after movementVoucher has
    // returned; the module and the schema are held by reference and must outlive the print.
    print.prepare = [&dm, &schema, exit, archiveFolder](report::ReportRunner& runner) {
        documents::prepareRun(runner, dm, archiveFolder);
        // Only the key is taken from the header dataset. The voucher and its lines are selected
        // again from the database, so an edit not yet posted does not appear.
        const QVariant id = documents::currentValue(dm.ds(schema.headerDataset), schema.key);
        auto sources = std::make_shared<VoucherSources>();
        sources->voucher = documents::rowsOf(dm.TR_VORTA, QLatin1String(exit ? kExitVoucher : kEntryVoucher),
                                             {{QStringLiteral("ID"), id}});
        sources->lines = documents::rowsOf(dm.TR_VORTA, QLatin1String(exit ? kExitLines : kEntryLines),
                                           {{QStringLiteral("ID"), id}});
        sources->company = std::make_unique<report::DatasetSource>(dm.DOSSIERS());
        runner.bindSource(QStringLiteral("BON"), sources->voucher.get());
        runner.bindSource(QStringLiteral("LIGNES"), sources->lines.get());
        runner.bindSource(QStringLiteral("DOSSIERS"), sources->company.get());
        // Handing the sources back as the result passes their ownership to the caller of
        // `prepare`; without it they would be destroyed on return and the bound pointers would
        // dangle.
        return std::shared_ptr<void>(sources);
    };
    // The number is read when the name is asked for, not when the print is built.
    print.pdfFileName = [&dm, &schema] {
        return documents::documentPdfName(QStringLiteral("Bon"),
                                          dm.ds(schema.headerDataset).field(schema.number).asString());
    };
    return print;
}

std::optional<report::Document> previewPeriodList(TDM& dm, const report::ReportProject& project,
                                                  const PeriodListPrint& print, const QString& archiveFolder)
{
    ensureOtherMovementQueries(dm);
    Dataset& d = dm.ds(print.dataset);
    d.close();
    // Both kind parameters are set whatever the list, as exit lists filter on the first and entry
    // lists on the second.
    for (const char* kind : {"NATURE_SORTIE", "NATURE_ENTREE"})
        d.setParam(QLatin1String(kind), kOtherMovementKind);
    d.setParam(QStringLiteral("DU"), print.from);
    d.setParam(QStringLiteral("AU"), print.to);
    if (print.depot.isValid())
        d.setParam(QStringLiteral("ID_MAGAZIN"), print.depot);
    d.open();
    // Closes the dataset on every way out, the empty return and an exception included. Being
    // declared before the runner and the sources, it is destroyed after them, so the rows stay
    // open while they are in use.
    struct Closer
    {
        Dataset& d;
        ~Closer() { d.close(); }
    } closer{d};
    // Without skipWhenEmpty, a period with no rows still goes on to a preview.
    if (print.skipWhenEmpty && d.isEmpty())
        return std::nullopt;
    report::ReportRunner runner(project);
    documents::prepareRun(runner, dm, archiveFolder);
    report::DatasetSource rows(d), company(dm.DOSSIERS());
    // The rows are bound under the dataset's own name, so renaming a dataset also breaks the
    // layouts that refer to it.
    runner.bindSource(print.dataset, &rows);
    runner.bindSource(QStringLiteral("DOSSIERS"), &company);
    // The query received real dates; the layout gets them as text, 5 March 2024 as 05/03/2024.
    runner.setParameter(QStringLiteral("DU"), print.from.toString(QStringLiteral("dd/MM/yyyy")));
    runner.setParameter(QStringLiteral("AU"), print.to.toString(QStringLiteral("dd/MM/yyyy")));
    return runner.preview(print.layout);
}

} // namespace vorta::stock
