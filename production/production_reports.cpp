/*
 * Registers the production report queries with the data module and prints them. Registration is
 * tied to dataset names, so it can be asked for before each opening at no cost, and
 * openProductionReport relies on that. Two kinds of print are built here. The consumption sheet
 * reads its own rows from the database for one sheet and gives up when there is nothing to show,
 * while the list prints take a dataset of the data module as the screen left it. Both prepare a
 * report runner, bind row sources that must stay alive until the preview returns, and run one
 * layout.
 */
#include "production/production_reports.h"

#include "core/dm/tdm.h"
#include "core/report/dataset_source.h"
#include "core/report/report_runner.h"
#include "documents/document_data.h"
#include "documents/printing/page_setup.h"
#include "documents/printing/row_sources.h"
#include "production/production_list.h"

namespace vorta::production {

using data::Dataset;

void ensureProductionQueries(TDM& dm)
{
    auto ensure = [&dm](const char* name, const QStringList& lines) -> Dataset* {
        if (dm.hasDataset(QLatin1String(name)))
            return nullptr;
        return &dm.addDataset(QLatin1String(name), TDM::On::Company, lines);
    };
    // A derived table, so that the filter row's conditions name the report's own columns.
    if (Dataset* d = ensure(
            "IMP_FICHE_PRODUCTION",
            {"select * from (select M.MAGAZIN, E.ID_ENTETE, H.ID_ENT_ENT, H.NUM_FACT, H.DATE_FACT, "
             "F.FAMILLE,",
             "A.REF, A.DESIGNATION, U.UNITE, E.QUANTITE, E.P_U_DA, E.COUT_ACHAT, E.NBRE_PREPARATION,",
             "E.COUT_DINARS, E.HT, E.AUTRES_CHARGES, E.ID_ENTREE",
             "from ENTETE_ENTREES H join ENTREES E on E.ID_ENTETE = H.ID_ENT_ENT",
             "join ARTICLES A on A.ID_ART = E.ID_ARTICLE", "left join MAGAZINS M on M.ID_MAG = H.ID_MAGAZIN",
             "left join UNITES U on U.ID_UNITE = coalesce(E.ID_UNITE, A.ID_UNITE)",
             "left join FAMILLES F on F.ID_FAMILLE = A.ID_FAMILLE",
             "where H.NATURE_ENTREE = 3 and H.DATE_FACT between :D1 and :D2) P", "where 1 = 1", "and 1 = 1",
             "order by P.DATE_FACT, P.NUM_FACT, P.ID_ENTREE"}))
        d->declareSlot(QStringLiteral("GRID_FILTER"), 10);
    // The sheets are found by kind and date (IDX_ENT_ENT_NAT_DATE); a sheet's lines carry its date.
    // Each sheet's consumption is reached through its header (ID_FP of the kind-4 exit), whatever the
    // consumption's date; a sheet of several products counts its whole consumption under each.
    ensure("recap_production",
           {"with LIGNES as (select E.ID_ARTICLE, E.ID_ENTETE, E.QUANTITE from ENTETE_ENTREES H",
            "  join ENTREES E on E.ID_ENTETE = H.ID_ENT_ENT where H.NATURE_ENTREE = 3",
            "  and H.DATE_FACT between :du and :Au and E.DATE_ENTREE between :du and :Au),",
            "PRODUITS as (select ID_ARTICLE, sum(QUANTITE) as QTE from LIGNES group by ID_ARTICLE),",
            "FICHES as (select distinct ID_ARTICLE, ID_ENTETE from LIGNES),",
            "CONSOMME as (select P.ID_ARTICLE as ID_PF, S.ID_ARTICLE as ID_MP, sum(S.QUANTITE) as QTE",
            "  from FICHES P join ENTETE_SORTIES C on C.ID_FP = P.ID_ENTETE and C.NATURE_SORTIE = 4",
            "  join SORTIES S on S.ID_ENTETE = C.ID_ENT_SORT group by P.ID_ARTICLE, S.ID_ARTICLE)",
            "select P.ID_ARTICLE as ID_ARTICLE_ENTREE, A.DESIGNATION as DESIGNATION_ENTREE,",
            "P.QTE as SOMME_QTE_ENTREE, C.ID_MP as ID_ARTICLE_SORTIE, M.DESIGNATION as DESIGNATION_SORTIE,",
            "coalesce(C.QTE, 0) as SOMME_QTE_SORTIE",
            "from PRODUITS P left join CONSOMME C on C.ID_PF = P.ID_ARTICLE",
            "left join ARTICLES A on A.ID_ART = P.ID_ARTICLE left join ARTICLES M on M.ID_ART = C.ID_MP",
            "order by P.ID_ARTICLE, C.ID_MP"});
    ensure("MVT_ENTREE_PRODUCTION", {"SELECT * FROM MVT_ENTREES_PRODUCTION(:D1, :D2)"});
}

void openProductionReport(TDM& dm, const QString& dataset, const QDate& from, const QDate& to)
{
    // The queries have to be registered before ds() looks one up by name, because a report may be
    // the first to need them in this session.
    ensureProductionQueries(dm);
    Dataset& d = dm.ds(dataset);
    d.close();
    // The recap names its period parameters du and Au where the other two queries use D1 and D2,
    // so the names follow the dataset. A new report with other parameter names needs its own case
    // here.
    const bool recap = dataset == QLatin1String("recap_production");
    d.setParam(recap ? QStringLiteral("du") : QStringLiteral("D1"), from);
    d.setParam(recap ? QStringLiteral("Au") : QStringLiteral("D2"), to);
    d.open();
}

QString consumptionSheetLayout(bool entryReference, bool batches)
{
    // Costing by entry reference is tested first, so a sheet that also has batches still gets the
    // lot layout.
    if (entryReference)
        return QString::fromLatin1(report_texts::kFifoSheet);
    return QString::fromLatin1(batches ? report_texts::kBiscuitSheet : report_texts::kPlainSheet);
}

namespace {

// The consumption header is joined by its own key :C and not through the sheet, so the result is
// one row describing both documents. If either key finds nothing, the row is missing altogether.
const char* const kSheetHeader =
    "select H.NUM_FACT, H.DATE_FACT, M.MAGAZIN as DEPOT_PF, N.MAGAZIN as DEPOT_MP, C.NUM_PIECE as "
    "NUM_CONSOMMATION "
    "from ENTETE_ENTREES H join ENTETE_SORTIES C on C.ID_ENT_SORT = :C "
    "left join MAGAZINS M on M.ID_MAG = H.ID_MAGAZIN left join MAGAZINS N on N.ID_MAG = C.ID_MAGAZIN "
    "where H.ID_ENT_ENT = :ID";
// The unit is the one on the line, or the article's when the line has none. The inner join on
// ARTICLES leaves out a line whose article does not exist.
const char* const kSheetProducts =
    "select A.REF, A.DESIGNATION, U.UNITE, E.QUANTITE, E.NBRE_PREPARATION, E.COUT_ACHAT, E.COUT_DINARS, "
    "E.AUTRES_CHARGES from ENTREES E join ARTICLES A on A.ID_ART = E.ID_ARTICLE "
    "left join UNITES U on U.ID_UNITE = coalesce(E.ID_UNITE, A.ID_UNITE) where E.ID_ENTETE = :ID order by "
    "E.ID_ENTREE";
// A designation typed on the line takes precedence over the article's. The left joins keep a
// consumed line in the print even when its article or unit is not found.
const char* const kSheetConsumption =
    "select A.REF, coalesce(S.DESIGNATION, A.DESIGNATION) as DESIGNATION, U.UNITE, S.REF_ENTREE, S.QUANTITE, "
    "S.CR_U, S.HT from SORTIES S left join ARTICLES A on A.ID_ART = S.ID_ARTICLE "
    "left join UNITES U on U.ID_UNITE = coalesce(S.ID_UNITE, A.ID_UNITE) where S.ID_ENTETE = :C order by "
    "S.ID_SORTIE";

} // namespace

std::optional<report::Document> previewConsumptionSheet(TDM& dm, const report::ReportProject& project,
                                                        const ConsumptionSheetPrint& print,
                                                        const QString& archiveFolder)
{
    db::Transaction& tr = dm.TR_VORTA;
    if (print.sheet.isNull())
        return std::nullopt;
    const bool hasProducts =
        db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM ENTREES WHERE ID_ENTETE = :ID"),
                        {{QStringLiteral("ID"), print.sheet}})
            .toLongLong() > 0;
    if (!hasProducts)
        return std::nullopt;
    // The dates bear on the consumption's own DATE_PIECE, not on the sheet's date. When several
    // exits qualify the lowest key is taken: of 41 and 57, the sheet prints 41.
    const QVariant consumption = db::selectValue(
        tr,
        QStringLiteral(
            "SELECT FIRST 1 ID_ENT_SORT FROM ENTETE_SORTIES WHERE ID_FP = :ID AND NATURE_SORTIE = 4 "
            "AND DATE_PIECE BETWEEN :D1 AND :D2 ORDER BY ID_ENT_SORT"),
        {{QStringLiteral("ID"), print.sheet},
         {QStringLiteral("D1"), print.from},
         {QStringLiteral("D2"), print.to}});
    if (consumption.isNull())
        return std::nullopt;
    const QVariantMap ids{{QStringLiteral("ID"), print.sheet}, {QStringLiteral("C"), consumption}};
    // The runner is given raw pointers to these rows, so they are held in locals of this function
    // until preview() has returned its document.
    auto header = documents::rowsOf(tr, QLatin1String(kSheetHeader), ids);
    auto products =
        documents::rowsOf(tr, QLatin1String(kSheetProducts), {{QStringLiteral("ID"), print.sheet}});
    auto lines =
        documents::rowsOf(tr, QLatin1String(kSheetConsumption), {{QStringLiteral("C"), consumption}});
    report::DatasetSource company(documents::opened(dm.DOSSIERS()));
    report::ReportRunner runner(project);
    documents::prepareRun(runner, dm, archiveFolder);
    runner.bindSource(QStringLiteral("FICHE"), header.get());
    runner.bindSource(QStringLiteral("PRODUITS"), products.get());
    runner.bindSource(QStringLiteral("CONSOMMATION"), lines.get());
    runner.bindSource(QStringLiteral("DOSSIERS"), &company);
    return runner.preview(print.layout);
}

report::Document previewProductionList(TDM& dm, const report::ReportProject& project, const QString& layout,
                                       const QString& dataset, const QString& du, const QString& au,
                                       const QString& archiveFolder)
{
    report::ReportRunner runner(project);
    documents::prepareRun(runner, dm, archiveFolder);
    // The dataset is bound without being reopened, so its current filter and period are what gets
    // printed. It is bound under its own name, which the layout has to use for its rows.
    report::DatasetSource rows(dm.ds(dataset)), company(documents::opened(dm.DOSSIERS()));
    runner.bindSource(dataset, &rows);
    runner.bindSource(QStringLiteral("DOSSIERS"), &company);
    runner.setParameter(QStringLiteral("DU"), du);
    runner.setParameter(QStringLiteral("AU"), au);
    return runner.preview(layout);
}

} // namespace vorta::production
