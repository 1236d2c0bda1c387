#include "sales/ui/analysis/analysis_datasets.h"

#include "core/dataset/dataset.h"
#include "core/dm/tdm.h"
#include "sales/analysis/sales_analysis.h"

namespace vorta::sales::ui {

namespace {

constexpr auto kAmount = "#,0.00";
constexpr auto kQuantity = "#,0.00";

// `filterLine`: the line of the text a grid filter writes ("And (...)"), declared as GRID_FILTER.
data::Dataset& ensure(TDM& dm, const char* name, const QStringList& lines, const QStringList& amounts = {},
                      const QStringList& quantities = {}, int filterLine = -1)
{
    if (dm.hasDataset(QLatin1String(name)))
        return dm.ds(QLatin1String(name));
    data::Dataset& ds = dm.addDataset(QLatin1String(name), TDM::On::Company, lines);
    if (filterLine >= 0)
        ds.declareSlot(QStringLiteral("GRID_FILTER"), filterLine);
    for (const QString& f : amounts)
        ds.defineField(f).setDisplayFormat(QLatin1String(kAmount));
    for (const QString& f : quantities)
        ds.defineField(f).setDisplayFormat(QLatin1String(kQuantity));
    return ds;
}

// What is a sale and its sign: the lines of VENTES_LIGNES times SENS (15_sales_rule.sql).
QString signedSum(const char* column, const char* as)
{
    return QStringLiteral("sum(S.SENS * coalesce(S.%1, 0)) as %2")
        .arg(QLatin1String(column), QLatin1String(as));
}

const char* const kSignedMargin = "sum(S.SENS * (coalesce(S.HT, 0) - coalesce(S.CONSOMATION, 0))) as MARGE";

// Sales less returns of the exit lines S, each sum and each value counted as 0 when empty: kinds 1
// and 2 count, credit notes (5) and returns (7) are taken off.
QString net(const char* column, const char* as)
{
    return QStringLiteral("coalesce(sum(iif(S.NATURE_SORTIE in (1, 2), coalesce(S.%1, 0), 0)), 0)"
                          " - coalesce(sum(iif(S.NATURE_SORTIE in (5, 7), coalesce(S.%1, 0), 0)), 0) as %2")
        .arg(QLatin1String(column), QLatin1String(as));
}

QStringList netColumns()
{
    return {net("QUANTITE", "QTE") + ',', net("HT", "HT") + ',', net("TVA", "TVA") + ',', net("TTC", "TTC")};
}

// The quantities per customer read the lines adding to the receivables, as the quantity lists do.
QStringList quantityLines(bool depot, const QString& extra)
{
    QStringList l{QStringLiteral("from SORTIES S"),
                  QStringLiteral("join ARTICLES A on A.ID_ART = S.ID_ARTICLE"),
                  QStringLiteral("left join UNITES U on U.ID_UNITE = A.ID_UNITE")};
    l << QStringLiteral("where S.DATE_PIECE between :DU and :AU and S.AJOUTER_CREANCE = 1");
    if (depot)
        l << QStringLiteral("and S.ID_MAGAZIN = :ID_MAGAZIN");
    if (!extra.isEmpty())
        l << extra;
    return l;
}

// Net sales by article (and family, and depot) over a period, by the lines' dates.
QStringList salesByArticle(bool family, bool depot)
{
    QStringList l{QStringLiteral("select")};
    if (family)
        l << QStringLiteral(
            "coalesce(S.ID_FAMILLE, A.ID_FAMILLE) as ID_FAMILLE, coalesce(F.FAMILLE, '') as FAMILLE,");
    l << QStringLiteral("A.ID_ART, A.REF, A.DESIGNATION, U.UNITE,");
    l << signedSum("QUANTITE", "QTE") + ',' << signedSum("HT", "HT") + ',' << signedSum("TVA", "TVA") + ','
      << signedSum("TTC", "TTC") + ',' << signedSum("CONSOMATION", "CONSOMMATION") + ','
      << QString::fromLatin1(kSignedMargin);
    l << QStringLiteral("from VENTES_LIGNES S join ARTICLES A on A.ID_ART = S.ID_ARTICLE")
      << QStringLiteral("left join UNITES U on U.ID_UNITE = A.ID_UNITE");
    if (family)
        l << QStringLiteral("left join FAMILLES F on F.ID_FAMILLE = coalesce(S.ID_FAMILLE, A.ID_FAMILLE)");
    l << QStringLiteral("where S.DATE_PIECE between :DU and :AU");
    if (depot)
        l << QStringLiteral("and S.ID_MAGAZIN = :ID_MAGAZIN");
    l << (family ? QStringLiteral("group by coalesce(S.ID_FAMILLE, A.ID_FAMILLE), F.FAMILLE, A.ID_ART, "
                                  "A.REF, A.DESIGNATION, U.UNITE")
                 : QStringLiteral("group by A.ID_ART, A.REF, A.DESIGNATION, U.UNITE"));
    l << (family ? QStringLiteral("order by 2, 4") : QStringLiteral("order by A.REF, A.DESIGNATION"));
    return l;
}

} // namespace

void ensureSalesReportDatasets(TDM& dm)
{
    analysis::ensureSalesAnalysisDatasets(dm);
    // The lists with a filter row read their rows through a derived table, so that the row's
    // conditions apply to any of their columns, sums included.
    for (const char* name : {analysis::kRotation, analysis::kProductCustomerTurnover,
                             analysis::kCustomerQuantities, analysis::kDepotCustomerQuantities}) {
        data::Dataset& ds = dm.ds(QLatin1String(name));
        if (ds.hasSlot(QStringLiteral("GRID_FILTER")))
            continue;
        QStringList lines{QStringLiteral("select * from (")};
        lines << ds.selectSql() << QStringLiteral(") Q where 1 = 1") << QString();
        ds.setSelectSql(lines, {{QStringLiteral("GRID_FILTER"), int(lines.size() - 1)}});
    }
    if (dm.hasDataset(QStringLiteral("DASHBOARD")))
        return;
    const QStringList money{"HT", "TVA", "TTC"};
    const QString join = QStringLiteral("join CLIENTS C on C.ID_CLIENT = S.ID_CLIENT");
    for (const bool depot : {false, true}) {
        const QString suffix = depot ? QStringLiteral("_depot") : QString();
        // The print of the details: every customer's articles, by customer (one group each).
        QStringList print{
            QStringLiteral("select S.ID_CLIENT, C.DENOMINATION, A.REF, S.DESIGNATION, U.UNITE,")};
        print << netColumns() << quantityLines(depot, {})
              << QStringLiteral("group by S.ID_CLIENT, C.DENOMINATION, A.REF, S.DESIGNATION, U.UNITE")
              << QStringLiteral("order by 2, 1, 4");
        print.insert(print.indexOf(QStringLiteral("left join UNITES U on U.ID_UNITE = A.ID_UNITE")) + 1,
                     join);
        ensure(dm, qPrintable(QStringLiteral("clients_quantites_details") + suffix), print, money, {"QTE"});
    }

    // The wholesale sales of the period by customer and family (resp. article), with the invoices'
    // numbers: the procedures' rows.
    for (const char* name : {"ETAT_VENTES_DCP_FAMILLES", "ETAT_VENTES_DCP_PRODUITS"})
        ensure(dm, name,
               {QStringLiteral("select * from %1(:DU, :AU)").arg(QLatin1String(name)),
                QStringLiteral("order by DENOMINATION")},
               {"QUANTITES", "MONTANTS"});

    const QStringList byArticle{"HT", "TVA", "TTC", "CONSOMMATION", "MARGE"};
    ensure(dm, "VENTES_PRODUITS", salesByArticle(false, false), byArticle, {"QTE"});
    ensure(dm, "vente_prod_mag", salesByArticle(false, true), byArticle, {"QTE"});
    ensure(dm, "ventes_produit_famille", salesByArticle(true, false), byArticle, {"QTE"});
    ensure(dm, "ventes_produit_famille_depot", salesByArticle(true, true), byArticle, {"QTE"});
    ensure(dm, "VENTES_FAMILLES",
           {"select coalesce(S.ID_FAMILLE, A.ID_FAMILLE) as ID_FAMILLE, coalesce(F.FAMILLE, '') as FAMILLE,",
            signedSum("QUANTITE", "QTE") + ',', signedSum("HT", "HT") + ',', signedSum("TVA", "TVA") + ',',
            signedSum("TTC", "TTC") + ',', signedSum("CONSOMATION", "CONSOMMATION") + ',',
            QString::fromLatin1(kSignedMargin),
            "from VENTES_LIGNES S left join ARTICLES A on A.ID_ART = S.ID_ARTICLE",
            "left join FAMILLES F on F.ID_FAMILLE = coalesce(S.ID_FAMILLE, A.ID_FAMILLE)",
            "where S.DATE_PIECE between :du and :au",
            "group by coalesce(S.ID_FAMILLE, A.ID_FAMILLE), F.FAMILLE", "order by 2"},
           byArticle, {"QTE"});
    // The recap of the period: the day-by-day figures of the dashboard.
    ensure(dm, "DASHBOARD", {"select * from DASHBOARD(:DU, :AU)"},
           {"CAPITAM_MP", "CAPITAM_PF", "ACHATS", "VENTES", "CREACES", "DETTES"});
}

} // namespace vorta::sales::ui
