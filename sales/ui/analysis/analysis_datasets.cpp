#include "sales/ui/analysis/analysis_datasets.h"

#include "core/dataset/dataset.h"
#include "core/dm/tdm.h"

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

// The quantities per customer read the lines adding to the receivables, of articles with a unit.
QStringList quantityLines(bool depot, const QString& extra)
{
    QStringList l{QStringLiteral("from SORTIES S"), QStringLiteral("join ARTICLES A on A.ID_ART = S.ID_ARTICLE"),
                  QStringLiteral("join UNITES U on U.ID_UNITE = A.ID_UNITE")};
    l << QStringLiteral("where S.DATE_PIECE between :DU and :AU and S.AJOUTER_CREANCE = 1");
    if (depot)
        l << QStringLiteral("and S.ID_MAGAZIN = :ID_MAGAZIN");
    if (!extra.isEmpty())
        l << extra;
    return l;
}

// Sales by article (and family, and depot) over a period: invoices, delivery notes and counter sales
// less credit notes and returns, by the lines' dates.
QStringList salesByArticle(bool family, bool depot)
{
    QStringList l{QStringLiteral("select")};
    if (family)
        l << QStringLiteral("coalesce(S.ID_FAMILLE, A.ID_FAMILLE) as ID_FAMILLE, coalesce(F.FAMILLE, '') as FAMILLE,");
    l << QStringLiteral("A.ID_ART, A.REF, A.DESIGNATION, U.UNITE,");
    const auto signedSum = [](const char* column, const char* as) {
        return QStringLiteral("sum(iif(S.NATURE_SORTIE in (5, 7), -1, 1) * coalesce(S.%1, 0)) as %2")
            .arg(QLatin1String(column), QLatin1String(as));
    };
    l << signedSum("QUANTITE", "QTE") + ',' << signedSum("HT", "HT") + ',' << signedSum("TVA", "TVA") + ','
      << signedSum("TTC", "TTC") + ',' << signedSum("CONSOMATION", "CONSOMMATION") + ','
      << QStringLiteral("sum(iif(S.NATURE_SORTIE in (5, 7), -1, 1) * (coalesce(S.HT, 0) - coalesce(S.CONSOMATION, 0)))"
                        " as MARGE");
    l << QStringLiteral("from SORTIES S join ARTICLES A on A.ID_ART = S.ID_ARTICLE")
      << QStringLiteral("left join UNITES U on U.ID_UNITE = A.ID_UNITE");
    if (family)
        l << QStringLiteral("left join FAMILLES F on F.ID_FAMILLE = coalesce(S.ID_FAMILLE, A.ID_FAMILLE)");
    l << QStringLiteral("where S.DATE_PIECE between :DU and :AU and S.NATURE_SORTIE in (1, 2, 3, 5, 7)");
    if (depot)
        l << QStringLiteral("and S.ID_MAGAZIN = :ID_MAGAZIN");
    l << (family ? QStringLiteral("group by coalesce(S.ID_FAMILLE, A.ID_FAMILLE), F.FAMILLE, A.ID_ART, A.REF, A.DESIGNATION, U.UNITE")
                 : QStringLiteral("group by A.ID_ART, A.REF, A.DESIGNATION, U.UNITE"));
    l << (family ? QStringLiteral("order by 2, 4") : QStringLiteral("order by A.REF, A.DESIGNATION"));
    return l;
}

} // namespace

void ensureSalesAnalysisDatasets(TDM& dm)
{
    const QStringList money{"HT", "TVA", "TTC"};
    const QStringList monthly{"HT", "AVOIRS", "CONSOMMATIONS", "MARGE", "TVA", "TTC", "TIMBRE", "REMISE", "VENTES"};
    ensure(dm, "VENTES_MENSUEL_MR", {"SELECT * FROM VENTES_MENSUEL_MR", "ORDER BY CODE_MOIS, MODE_REGLEMENT"}, monthly);
    ensure(dm, "VENTES_WILAYA", {"select * from VENTES_WILAYA"}, {"MONTANT"});
    ensure(dm, "VENTES_WILAYA_PRODUITS", {"select * from VENTES_WILAYA_PRODUITS"}, {}, {"MONTANT"});
    ensure(dm, "CLIENTS_TRANCHES", {"SELECT * FROM CLIENTS_TRANCHES(:DU, :AU, :MT1, :MT2)"}, {"MONTANT"});
    ensure(dm, "ROTATION", {"SELECT * FROM RORATION", "where ID_CLIENT is not null", ""},
           {"CAC", "CAV", "CA", "P100CA"}, {}, 2);
    ensure(dm, "CAPROD_CACLIENT", {"SELECT * FROM CAPROD_CACLIENT(:DU,:AU)", "where ID_CLIENT is not null", ""},
           {"CACP", "CAP", "P100CA"}, {"QTE"}, 2);

    ensure(dm, "LISTE_VENTE_PRODUITS",
           {"select C.DENOMINATION as CLIENT, C.WILAYA, F.FAMILLE, A.REF, A.DESIGNATION as PRODUIT, S.DATE_PIECE,",
            "H.NUM_PIECE, R.LIBELLE as REGLEMENT, S.REF_ENTREE, S.QUANTITE as QTE, S.PRIX_UNITAIRE, S.HT, S.TVA, S.TTC",
            "from SORTIES S join ENTETE_SORTIES H on H.ID_ENT_SORT = S.ID_ENTETE",
            "join CLIENTS C on C.ID_CLIENT = S.ID_CLIENT", "join ARTICLES A on A.ID_ART = S.ID_ARTICLE",
            "join REGLEMENTS R on R.ID_REGLEMENT = H.ID_REGLEMENT", "left join FAMILLES F on F.ID_FAMILLE = S.ID_FAMILLE",
            "where S.DESTOCKER = 1 and H.NATURE_SORTIE in (1, 2) and H.DATE_PIECE between :du and :au",
            "order by A.REF, A.DESIGNATION"},
           {"PRIX_UNITAIRE", "HT", "TVA", "TTC"}, {"QTE"});
    // The address reads "ADRESSE1 ADRESSE2", either part missing.
    ensure(dm, "vente_client_prod",
           {"select S.DESIGNATION, S.QUANTITE, H.NUM_PIECE, S.DATE_PIECE, C.DENOMINATION, C.ACTIVITE,",
            "trim(coalesce(C.ADRESSE1, '') || ' ' || coalesce(C.ADRESSE2, '')) as ADRESSE, C.WILAYA",
            "from SORTIES S join ENTETE_SORTIES H on H.ID_ENT_SORT = S.ID_ENTETE",
            "left join CLIENTS C on C.ID_CLIENT = S.ID_CLIENT", "where H.DATE_PIECE between :du and :au",
            "order by S.DESIGNATION"},
           {}, {"QUANTITE"});
    ensure(dm, "etat_vente_clients_produits",
           {"select H.NUM_PIECE, H.DATE_PIECE, C.DENOMINATION,",
            "trim(coalesce(C.ADRESSE1, '') || '  ' || coalesce(C.ADRESSE2, '')) as ADRESSE, C.REF_RC, C.I_F,",
            "A.DESIGNATION, U.UNITE, S.QUANTITE, S.PRIX_UNITAIRE, S.HT",
            "from SORTIES S join ENTETE_SORTIES H on H.ID_ENT_SORT = S.ID_ENTETE",
            "left join CLIENTS C on C.ID_CLIENT = H.ID_CLIENT", "left join ARTICLES A on A.ID_ART = S.ID_ARTICLE",
            "left join UNITES U on U.ID_UNITE = A.ID_UNITE", "where S.NATURE_SORTIE = 1", "order by H.NUM_PIECE"},
           {"PRIX_UNITAIRE", "HT"}, {"QUANTITE"});
    ensure(dm, "journal_alcool",
           {"select F.FAMILLE, A.REF, A.DESIGNATION, A.ALCOOL, A.VOLUME, S.DATE_PIECE,",
            "sum(S.QUANTITE) as QUANTITE, sum(S.QUANTITE) * A.VOLUME * A.ALCOOL / 100 as QUANTITE_ALCOOL",
            "from SORTIES S join ARTICLES A on A.ID_ART = S.ID_ARTICLE",
            "left join FAMILLES F on F.ID_FAMILLE = A.ID_FAMILLE",
            "where S.DATE_PIECE between :du and :au and A.ALCOOL is not null and A.ALCOOL <> 0",
            "group by F.FAMILLE, A.REF, A.DESIGNATION, A.ALCOOL, A.VOLUME, S.DATE_PIECE",
            "order by S.DATE_PIECE, F.FAMILLE, A.REF"},
           {"ALCOOL", "VOLUME"}, {"QUANTITE", "QUANTITE_ALCOOL"});

    // Quantities per customer, returns netted; the list and the details are filtered by their grids.
    const QStringList customer{"S.ID_CLIENT, C.DENOMINATION, C.ACTIVITE, C.ADRESSE1, C.ADRESSE2,"};
    const QStringList customerGroup{"group by S.ID_CLIENT, C.DENOMINATION, C.ACTIVITE, C.ADRESSE1, C.ADRESSE2"};
    for (const bool depot : {false, true}) {
        const QString suffix = depot ? QStringLiteral("_depot") : QString();
        const QString join = QStringLiteral("join CLIENTS C on C.ID_CLIENT = S.ID_CLIENT");
        QStringList list{QStringLiteral("select * from (select")};
        list << customer;
        if (depot)
            list << QStringLiteral("S.ID_MAGAZIN,");
        list << netColumns() << quantityLines(depot, {}) << customerGroup;
        list.insert(list.indexOf(QStringLiteral("join UNITES U on U.ID_UNITE = A.ID_UNITE")) + 1, join);
        if (depot)
            list.last() += QStringLiteral(", S.ID_MAGAZIN");
        list << QStringLiteral(") Q where Q.ID_CLIENT is not null") << QString();
        ensure(dm, qPrintable(QStringLiteral("Liste_clients_quatites") + suffix), list, money, {"QTE"},
               int(list.size() - 1));

        QStringList details{QStringLiteral("select S.ID_CLIENT, A.REF, S.DESIGNATION, U.UNITE,")};
        details << netColumns() << quantityLines(depot, QStringLiteral("and S.ID_CLIENT = :ID_CLIENT"))
                << QStringLiteral("group by S.ID_CLIENT, A.REF, S.DESIGNATION, U.UNITE") << QStringLiteral("order by 3");
        ensure(dm, qPrintable(QStringLiteral("Details_clients_quatites") + suffix), details, money, {"QTE"});

        QStringList global{QStringLiteral("select A.REF, A.DESIGNATION, U.UNITE,")};
        global << netColumns() << quantityLines(depot, {}) << QStringLiteral("group by A.REF, A.DESIGNATION, U.UNITE")
               << QStringLiteral("having coalesce(sum(iif(S.NATURE_SORTIE in (1, 2), coalesce(S.QUANTITE, 0), 0)), 0)"
                                 " - coalesce(sum(iif(S.NATURE_SORTIE in (5, 7), coalesce(S.QUANTITE, 0), 0)), 0) <> 0")
               << QStringLiteral("order by A.REF");
        ensure(dm, qPrintable(QStringLiteral("gloable_quantites") + suffix), global, money, {"QTE"});

        // The print of the details: every customer's articles, by customer (one group each).
        QStringList print{QStringLiteral("select S.ID_CLIENT, C.DENOMINATION, A.REF, S.DESIGNATION, U.UNITE,")};
        print << netColumns() << quantityLines(depot, {})
              << QStringLiteral("group by S.ID_CLIENT, C.DENOMINATION, A.REF, S.DESIGNATION, U.UNITE")
              << QStringLiteral("order by 2, 1, 4");
        print.insert(print.indexOf(QStringLiteral("join UNITES U on U.ID_UNITE = A.ID_UNITE")) + 1, join);
        ensure(dm, qPrintable(QStringLiteral("clients_quantites_details") + suffix), print, money, {"QTE"});
    }

    // The wholesale sales of the period; a procedure that returns no customer gives no row.
    ensure(dm, "ETAT_VENTES_DCP_FAMILLES",
           {"SELECT * FROM ETAT_VENTES_DCP_FAMILLES(:DU, :AU)", "where ID_CLIENT is not null", "order by DENOMINATION"},
           {"QUANTITES", "MONTANTS"});
    ensure(dm, "ETAT_VENTES_DCP_PRODUITS",
           {"SELECT * FROM ETAT_VENTES_DCP_PRODUITS(:DU, :AU)", "where ID_CLIENT is not null", "order by DENOMINATION"},
           {"QUANTITES", "MONTANTS"});

    const QStringList byArticle{"HT", "TVA", "TTC", "CONSOMMATION", "MARGE"};
    ensure(dm, "VENTES_PRODUITS", salesByArticle(false, false), byArticle, {"QTE"});
    ensure(dm, "vente_prod_mag", salesByArticle(false, true), byArticle, {"QTE"});
    ensure(dm, "ventes_produit_famille", salesByArticle(true, false), byArticle, {"QTE"});
    ensure(dm, "ventes_produit_famille_depot", salesByArticle(true, true), byArticle, {"QTE"});
    ensure(dm, "VENTES_FAMILLES",
           {"select coalesce(S.ID_FAMILLE, A.ID_FAMILLE) as ID_FAMILLE, coalesce(F.FAMILLE, '') as FAMILLE,",
            "sum(iif(S.NATURE_SORTIE in (5, 7), -1, 1) * coalesce(S.QUANTITE, 0)) as QTE,",
            "sum(iif(S.NATURE_SORTIE in (5, 7), -1, 1) * coalesce(S.HT, 0)) as HT,",
            "sum(iif(S.NATURE_SORTIE in (5, 7), -1, 1) * coalesce(S.TVA, 0)) as TVA,",
            "sum(iif(S.NATURE_SORTIE in (5, 7), -1, 1) * coalesce(S.TTC, 0)) as TTC,",
            "sum(iif(S.NATURE_SORTIE in (5, 7), -1, 1) * coalesce(S.CONSOMATION, 0)) as CONSOMMATION,",
            "sum(iif(S.NATURE_SORTIE in (5, 7), -1, 1) * (coalesce(S.HT, 0) - coalesce(S.CONSOMATION, 0))) as MARGE",
            "from SORTIES S left join ARTICLES A on A.ID_ART = S.ID_ARTICLE",
            "left join FAMILLES F on F.ID_FAMILLE = coalesce(S.ID_FAMILLE, A.ID_FAMILLE)",
            "where S.DATE_PIECE between :du and :au and S.NATURE_SORTIE in (1, 2, 3, 5, 7)",
            "group by coalesce(S.ID_FAMILLE, A.ID_FAMILLE), F.FAMILLE", "order by 2"},
           byArticle, {"QTE"});
    // The recap of the period: the day-by-day figures of the dashboard.
    ensure(dm, "DASHBOARD", {"select * from DASHBOARD_01(:DU, :AU)"},
           {"CAPITAM_MP", "CAPITAM_PF", "ACHATS", "VENTES", "CREACES", "DETTES"});
}

} // namespace vorta::sales::ui
