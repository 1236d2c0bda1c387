/*
 * Supplies the analysis reports with their queries, filter lines, print parameters and layout
 * runs. The queries are added to the data module under fixed names, with a money format on their
 * amount columns. The choice functions return whole SQL lines meant to replace the neutral lines
 * of the consumption queries, and the parameter functions turn choices into marks or captions for
 * the printed page. Printing binds the datasets as they stand, so queries, lines and parameters
 * must be in place and the datasets open beforehand.
 */
#include "stock/stock_analysis.h"

#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/report/dataset_source.h"
#include "core/report/document.h"
#include "core/report/report_runner.h"
#include "documents/printing/page_setup.h"
#include "stock/stock_reports.h"

#include <memory>
#include <vector>

namespace vorta::stock {

namespace {

constexpr auto kAmount = "#,0.00";

// A dataset that already exists is left untouched, text and formats included, so changing a query
// here has no effect where the data module already holds one of that name. For a new dataset, each
// name in `amounts` becomes a field shown with grouped thousands and two decimals.
void ensure(TDM& dm, const char* name, const QStringList& lines, const QStringList& amounts = {})
{
    if (dm.hasDataset(QLatin1String(name)))
        return;
    data::Dataset& ds = dm.addDataset(QLatin1String(name), TDM::On::Company, lines);
    for (const QString& f : amounts)
        ds.defineField(f).setDisplayFormat(QLatin1String(kAmount));
}

} // namespace

void ensureStockAnalysisQueries(TDM& dm)
{
    // The alert reads the stock of every depot and article at the date: one row per depot, without it.
    ensure(dm, "STOCK_ALERTE",
           {" SELECT", "    I.REF, I.DESIGNATION, I.STOCK, A.STOCK_MIN",
            "from INVENTAIRES(:D) I join ARTICLES A on A.ID_ART = I.ID_ART", "Where I.STOCK < A.STOCK_MIN",
            "and I.STOCK >= 0"});
    ensure(dm, "CHECK_NEGATIVE_STOCK", {"select * from CHECK_NEGATIVE_STOCK ( :D )"},
           {"COUT", "VALEUR_ENTREE", "VALEUR_SORTIE", "VALEUR_STOCK", "P_A_M_P"});
    ensure(dm, "inventaires_marques", {"select * from inventaires_marques(:DU, :AU)"},
           {"VAL_INI", "VAL_ENT", "VAL_SRT", "VALEUR", "VENTES", "MARGES"});
    const QStringList variation{"VAL_STK_INI",   "ACHAT_IMPO",  "ACHAT_LOC",  "AVOIR_ACHAT",
                                "CONSOMMATIONS", "AVOIR_VENTE", "STOCK_FINAL"};
    ensure(dm, "VARIATION_STOCK", {"SELECT * FROM BALANCE_STOCK_MENSUEL(:M)", "ORDER BY CODE_MOIS"},
           variation);
    ensure(dm, "VARIATION_STOCK_DEPOT", {"SELECT * FROM BALANCE_STOCK_MENSUEL_DEPOT(:ID_MAGAZIN, :ANNEE)"},
           variation);
    ensure(dm, "ALL_CONSOMMATION",
           {"SELECT * FROM CONSOMMATION_ALL(:D1,:D2)", "where ID_ART is not null", "and ID_ART is not null",
            "and ID_ART is not null", "and ID_ART is not null"},
           {"COUT", "VALEUR"});
    ensure(dm, "CONSOMMATION_DEPOT",
           {"SELECT * FROM CONSOMMATION_DEPOT(:DU,:AU,:ID_MAGAZIN)", "where ID_ART is not null"},
           {"COUT", "VALEUR"});
    const QStringList balance{"SOLDE_INI",    "TOTAL_ACHATS",    "TOTAL_VENTES",
                              "TOTAL_AVOIRS", "TOTAL_REGLEMENT", "SOLDE"};
    // Keeps a supplier as soon as one of the five columns is not zero: an opening balance of 0
    // with purchases of 500 stays through TOTAL_ACHATS. A row with zero or null in all five is
    // dropped.
    ensure(dm, "BALANCE_FOURNISSEURS",
           {"SELECT * FROM BALANCE_FOURNISSEURS_LOC(:D1,:D2)", "WHERE ROTATION <> 0", "OR SOLDE_INI <> 0",
            "OR TOTAL_ACHATS <> 0", "OR TOTAL_AVOIRS <> 0", "OR TOTAL_REGLEMENT <>0", "ORDER BY NOM_FOURN"},
           balance);
    ensure(dm, "BALANCE_CLIENTS", {"SELECT * FROM BALANCE_CLIENTS(:D1,:D2)", "ORDER BY NOM_CLIENT"}, balance);
    ensure(dm, "RECAP_MENS_VENTES", {"SELECT * FROM BALANCE_VENTES_MENSUEL"},
           {"AVOIR", "HT", "TVA", "TTC", "TIMBRE", "REMISE", "T_FACT", "T_REGT", "CA", "CONS", "MARGE"});
    ensure(dm, "ACHATS_LOC_ART_FOUR", {"SELECT * FROM ACHATS_LOC_ART_FOUR(:D1,:D2)"},
           {"MOYEN_P_U", "TOTAL_HT"});
    ensure(dm, "ACHATS_IMP_ART_FOUR", {"SELECT * FROM ACHATS_IMP_ART_FOUR(:D1,:D2)"},
           {"MOYEN_P_U", "TOTAL_HT"});
    ensure(dm, "VENTES_MENSUEL_PRODUIT", {"SELECT * FROM VENTES_MENSUEL_PRODUIT(:ID_ART)"},
           variation + QStringList{"TOTAL_VENTE", "CA", "MARGE"});
    // SENS carries the sign of each document: 1000 with SENS 1 and 200 with SENS -1 total 800. The
    // left join keeps documents without a payment mode, under an empty label, and grouping by the
    // identifier as well as the label keeps two modes of the same name apart.
    ensure(dm, "CA_PAR_MREGL",
           {"select cast(substring(coalesce(R.LIBELLE, '') from 1 for 32) as varchar(32)) as MODE_REGLEMENT,",
            "sum(H.SENS * H.TOTAL_HT) as HT, sum(H.SENS * H.TOTAL_TVA) as TVA, sum(H.SENS * H.TOTAL_TTC) as "
            "TTC,",
            "sum(H.SENS * H.TIMBRE) as TIMBRE, sum(H.SENS * H.REMISE) as REMISE,",
            "sum(H.SENS * H.TOTAL_FACTURE) as TOTAL",
            // The net sales (the sales rule, VENTES_ENTETES), whoever carries their receivable.
            "from VENTES_ENTETES H left join REGLEMENTS R on R.ID_REGLEMENT = H.ID_REGLEMENT",
            "where H.DATE_PIECE between :d1 and :d2", "group by H.ID_REGLEMENT, R.LIBELLE"},
           {"HT", "TVA", "TTC", "TIMBRE", "REMISE", "TOTAL"});
    // The articles of the monthly sales of a product are those of the stock status at a date.
    ensureStockStatusQueries(dm);
    // Each journal's procedure has the name of its dataset, so MVT_SORTIES becomes SELECT * FROM
    // MVT_SORTIES(:D1,:D2).
    for (const char* journal :
         {"MVT_SORTIES", "MVT_AV_SORTIES", "MVT_ENTREES_LOC", "MVT_ENTREES_IMP", "MVT_AV_ENTREES"})
        ensure(dm, journal, {QStringLiteral("SELECT * FROM %1(:D1,:D2)").arg(QLatin1String(journal))},
               {"PRIX_U", "MNT_HT"});
    ensure(dm, "dashboard_01", {"select * from DASHBOARD_01(:du,:au)"},
           {"CAPITAM_MP", "CAPITAM_PF", "ACHATS", "VENTES", "CREACES", "DETTES"});
}

// "All" returns the same neutral text the query was created with, so choosing it again undoes an
// earlier filter without moving the other lines.
QString importLine(ImportChoice c)
{
    switch (c) {
    case ImportChoice::All:
        return QStringLiteral("where ID_ART is not null");
    case ImportChoice::Imports:
        return QStringLiteral("where import = 1");
    case ImportChoice::Local:
        return QStringLiteral("where import = 0");
    }
    return {};
}

QString fittingLine(FittingChoice c)
{
    switch (c) {
    case FittingChoice::All:
        return QStringLiteral("and ID_ART is not null");
    case FittingChoice::Resale:
        return QStringLiteral("and fp  = 0");
    case FittingChoice::SupplyAndFit:
        return QStringLiteral("and fp  = 1");
    }
    return {};
}

// A null `gros` would satisfy neither test, since SQL comparisons with null are not true;
// fillConsumptionFlags turns the nulls stored in SORTIES into 0 beforehand.
QString tradeLine(TradeChoice c)
{
    switch (c) {
    case TradeChoice::All:
        return QStringLiteral("and ID_ART is not null");
    case TradeChoice::Retail:
        return QStringLiteral("and gros  = 0");
    case TradeChoice::Wholesale:
        return QStringLiteral("and gros  = 1");
    }
    return {};
}

QString kindLine(KindChoice c, bool entryReference, bool depotScreen)
{
    switch (c) {
    case KindChoice::All:
        return QStringLiteral("where ID_ART is not null");
    case KindChoice::MaterialsAndPackaging:
        return QStringLiteral("where ((matiere = 2)or(matiere = 5))");
    case KindChoice::Goods:
        return QStringLiteral("where matiere = 3");
    case KindChoice::FinishedProducts:
        // The three texts select the same rows and differ only in brackets and letter case. The
        // depot screen is tested first, so `entryReference` does not matter there.
        if (depotScreen)
            return QStringLiteral("where ((matiere = 4))");
        return entryReference ? QStringLiteral("where matiere = 4")
                              : QStringLiteral("Where (((matiere = 4)))");
    }
    return {};
}

Parameters consumptionFlags(const QString& du, const QString& au, ImportChoice i, FittingChoice f,
                            TradeChoice t)
{
    // A flag is marked unless the opposite choice was made: All marks both "import" and "local",
    // while Imports leaves "local" empty.
    auto x = [](bool on) { return on ? QStringLiteral("X") : QString(); };
    return {{"du", du},
            {"Au", au},
            {"import", x(i != ImportChoice::Local)},
            {"local", x(i != ImportChoice::Imports)},
            {"revente", x(f != FittingChoice::SupplyAndFit)},
            {"fp", x(f != FittingChoice::Resale)},
            {"gros", x(t != TradeChoice::Retail)},
            {"detail", x(t != TradeChoice::Wholesale)}};
}

Parameters consumptionCaptions(const QString& du, const QString& au, const QString& importText,
                               const QString& fittingText, const QString& tradeText)
{
    // Compares the text shown in the box, so the entry must read exactly "Toutes" to be left off
    // the page; other texts are printed as they are.
    auto caption = [](const QString& text) { return text == QLatin1String("Toutes") ? QString() : text; };
    return {{"du", du},
            {"Au", au},
            {"importation", caption(importText)},
            {"Fonctionnement", caption(fittingText)},
            {"gros_detail", caption(tradeText)}};
}

void fillConsumptionFlags(TDM& dm)
{
    db::executeSql(dm.TR_VORTA, QStringLiteral("UPDATE SORTIES SET SORTIES.gros = 0 WHERE GROS IS NULL"));
    db::executeSql(dm.TR_VORTA, QStringLiteral("UPDATE SORTIES SET SORTIES.f_p = 0 WHERE f_p IS NULL"));
    // Makes both updates permanent in one commit while the transaction goes on.
    dm.TR_VORTA.commitRetaining();
}

std::pair<QDate, QDate> weekOf(const QDate& today)
{
    // Qt numbers the days from 1 for Monday to 7 for Sunday: a Wednesday goes back 2 days, a
    // Sunday 6 and a Monday none.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    return {monday, monday.addDays(6)};
}

// Prepares the runner, sets the parameters, binds the sources, then previews. The datasets of
// `run.sources` are neither opened nor refreshed here, and their pointers must not be null because
// each is dereferenced.
report::Document runLayout(const report::ReportProject& project, TDM& dm, const LayoutRun& run,
                           const QString& archiveFolder)
{
    report::ReportRunner runner(project);
    documents::prepareRun(runner, dm, archiveFolder);
    for (const auto& [name, value] : run.parameters)
        runner.setParameter(name, value);
    // The runner is given plain pointers, so the sources are owned here until the preview has been
    // made. Holding them by unique_ptr keeps their addresses fixed when the vector grows.
    std::vector<std::unique_ptr<report::DatasetSource>> sources;
    data::Dataset& company = dm.DOSSIERS();
    if (!company.isActive())
        company.open();
    sources.push_back(std::make_unique<report::DatasetSource>(company));
    runner.bindSource(QStringLiteral("DOSSIERS"), sources.back().get());
    for (const auto& [name, ds] : run.sources) {
        sources.push_back(std::make_unique<report::DatasetSource>(*ds));
        runner.bindSource(name, sources.back().get());
    }
    return runner.preview(run.layout);
}

} // namespace vorta::stock
