/*
 * Registers the sales analysis queries as named datasets on the company database and opens them on
 * the caller's period. The openers pass through ensureSalesAnalysisDatasets, which defines
 * everything at the first call, then through reopen, which closes the dataset, sets its parameters
 * and opens it. The two customer quantity lists work differently: each drives a details dataset
 * through event handlers set by follow, and openHeld opens the pair while holding back the
 * reopening on each move. The returned datasets belong to the data module and are shared, so
 * opening one again changes what earlier users of it see.
 */
#include "sales/analysis/sales_analysis.h"

#include "core/db/database.h"
#include "core/dm/tdm.h"

#include <QStringList>

namespace vorta::sales::analysis {

using data::Dataset;
using data::DatasetFlag;

namespace {

constexpr auto kAmount = "#,0.00";

// Returns an existing dataset unchanged, ignoring the lines and amounts given. A setup that was
// interrupted can therefore be run again: what is already defined is kept and the rest is added.
Dataset& ensure(TDM& dm, const char* name, const QStringList& lines, const QStringList& amounts = {})
{
    if (Dataset* existing = dm.findDataset(QLatin1String(name)))
        return *existing;
    Dataset& ds = dm.addDataset(QLatin1String(name), TDM::On::Company, lines);
    for (const QString& f : amounts)
        ds.defineField(f).setDisplayFormat(QLatin1String(kAmount));
    return ds;
}

// The net sums of the quantities lists: invoices and delivery notes (kinds 1 and 2) less customer
// credit notes and returns (kinds 5 and 7), an empty sum or value counting 0.
QString netSum(const char* column, const char* alias)
{
    // Each half has its own coalesce, because in SQL a null on either side would make the whole
    // difference null. Invoices of 10 and 5 with a return of 3 give 15 - 3 = 12; a customer with
    // only that return gives 0 - 3 = -3. Lines of other kinds add nothing, though they can still
    // bring their group into the result.
    return QStringLiteral("coalesce(sum(iif(S.NATURE_SORTIE in (1, 2), S.%1, null)), 0)"
                          " - coalesce(sum(iif(S.NATURE_SORTIE in (5, 7), S.%1, null)), 0) as %2")
        .arg(QLatin1String(column), QLatin1String(alias));
}

// The text neither starts nor ends with a comma, so the callers put their own around it. Quantity
// comes first, then the three amounts.
QString netSums()
{
    return netSum("QUANTITE", "QTE") + QStringLiteral(", ") + netSum("HT", "HT") + QStringLiteral(", ") +
           netSum("TVA", "TVA") + QStringLiteral(", ") + netSum("TTC", "TTC");
}

// The exit lines of the period that add to the customer's balance, with their article and its unit.
// A line whose article has no unit still counts (shown without unit).
const QStringList kQuantityLines{
    "from SORTIES S join ARTICLES A on A.ID_ART = S.ID_ARTICLE",
    "left join UNITES U on U.ID_UNITE = A.ID_UNITE",
};

QStringList customerList(bool depot)
{
    // The depot is selected, not just filtered on, because the details dataset reads ID_MAGAZIN
    // from the list's current row.
    QStringList l{QStringLiteral("select S.ID_CLIENT, C.DENOMINATION, C.ACTIVITE, C.ADRESSE1, C.ADRESSE2, ") +
                  netSums() + (depot ? QStringLiteral(", S.ID_MAGAZIN") : QString())};
    l << kQuantityLines;
    // This join must come after the shared lines, which open the from clause, and before the
    // where.
    l << QStringLiteral("join CLIENTS C on C.ID_CLIENT = S.ID_CLIENT")
      << QStringLiteral("where S.DATE_PIECE between :DU and :AU and S.AJOUTER_CREANCE = 1");
    if (depot)
        l << QStringLiteral("and S.ID_MAGAZIN = :ID_MAGAZIN");
    // The depot has to be grouped as well whenever it is selected, since it is not an aggregate.
    l << QStringLiteral("group by S.ID_CLIENT, C.DENOMINATION, C.ACTIVITE, C.ADRESSE1, C.ADRESSE2") +
             (depot ? QStringLiteral(", S.ID_MAGAZIN") : QString());
    return l;
}

QStringList customerDetails(bool depot)
{
    // The designation is the one on the sales line, not the article's. An article sold to a
    // customer under two designations therefore gives two rows.
    QStringList l{QStringLiteral("select S.ID_CLIENT, A.REF, S.DESIGNATION, U.UNITE, ") + netSums()};
    l << kQuantityLines;
    l << QStringLiteral("where S.DATE_PIECE between :DU and :AU and S.AJOUTER_CREANCE = 1")
      << QStringLiteral("and S.ID_CLIENT = :ID_CLIENT");
    if (depot)
        l << QStringLiteral("and S.ID_MAGAZIN = :ID_MAGAZIN");
    l << QStringLiteral("group by S.ID_CLIENT, S.DESIGNATION, A.REF, U.UNITE");
    return l;
}

QStringList globalQuantities(bool depot)
{
    QStringList l{QStringLiteral("select A.REF, A.DESIGNATION, U.UNITE, ") + netSums()};
    l << kQuantityLines;
    l << QStringLiteral("where S.DATE_PIECE between :DU and :AU and S.AJOUTER_CREANCE = 1");
    if (depot)
        l << QStringLiteral("and S.ID_MAGAZIN = :ID_MAGAZIN");
    // Repeats the quantity expression netSum builds, and the two must be changed together. An
    // article with 10 sold and 10 returned nets to 0 and is left out, even if its amounts do not
    // cancel out.
    l << QStringLiteral("group by A.REF, A.DESIGNATION, U.UNITE")
      << QStringLiteral("having coalesce(sum(iif(S.NATURE_SORTIE in (1, 2), S.QUANTITE, null)), 0)"
                        " - coalesce(sum(iif(S.NATURE_SORTIE in (5, 7), S.QUANTITE, null)), 0) <> 0");
    return l;
}

QVariant rowValue(const Dataset& d, const char* column)
{
    // A closed list or one without a current row gives a null value. As a query parameter it
    // equals nothing in SQL, so the details then come out empty instead of failing.
    if (!d.isActive() || d.recNo() < 0)
        return {};
    return d.field(QLatin1String(column)).value();
}

// The details follow the list's focused customer: opened and closed with the list, reopened on each
// move unless held.
void follow(Dataset& list, Dataset& details, bool depot)
{
    // The handlers hold references to both datasets, which must live as long as each other; both
    // belong to the data module. Opening the details needs no parameters here, since their own
    // beforeOpen handler fetches them.
    list.afterOpen.add([&details](Dataset&) { details.open(); });
    list.beforeClose.add([&details](Dataset&) { details.close(); });
    list.afterScroll.add([&details](Dataset&) {
        // Set by openHeld while the list opens, so that cursor moves during the opening do not
        // each run the details query.
        if (details.hasFlag(DatasetFlag::DetailsHeld))
            return;
        // The close is what makes the open run again for the new customer.
        details.close();
        details.open();
    });
    // The details pull their parameters from the list at each opening, whoever opens them. The
    // period is the one set on the list, the customer and depot those of its current row, so the
    // list has to be prepared first.
    details.beforeOpen.add([&list, depot](Dataset& d) {
        d.setParam(QStringLiteral("DU"), list.param(QStringLiteral("DU")));
        d.setParam(QStringLiteral("AU"), list.param(QStringLiteral("AU")));
        d.setParam(QStringLiteral("ID_CLIENT"), rowValue(list, "ID_CLIENT"));
        if (depot)
            d.setParam(QStringLiteral("ID_MAGAZIN"), rowValue(list, "ID_MAGAZIN"));
    });
}

// A parameter missing from the map is not touched, so callers pass all those the query names. The
// close comes first so that the open runs the query with the new values.
Dataset& reopen(TDM& dm, const char* name, const QVariantMap& params)
{
    ensureSalesAnalysisDatasets(dm);
    Dataset& d = dm.ds(QLatin1String(name));
    d.close();
    for (auto it = params.begin(); it != params.end(); ++it)
        d.setParam(it.key(), it.value());
    d.open();
    return d;
}

QVariantMap period(const QDate& du, const QDate& au)
{
    return {{QStringLiteral("DU"), du}, {QStringLiteral("AU"), au}};
}

} // namespace

void ensureSalesAnalysisDatasets(TDM& dm)
{
    // Tests the dataset that is defined last, so a setup that stopped halfway is not taken for a
    // complete one.
    if (dm.hasDataset(QLatin1String(kCustomerQuantities)))
        return;
    // QTE is left out on purpose of the format: quantities do not get the two decimals of an
    // amount.
    const QStringList amounts{"HT", "TVA", "TTC"};

    // ---- procedures
    ensure(dm, kMonthlyByPaymentMode, {"select * from VENTES_MENSUEL_MR"},
           {"HT", "AVOIRS", "CONSOMMATIONS", "MARGE", "TVA", "TTC", "TIMBRE", "REMISE", "VENTES"});
    ensure(dm, kSalesByWilaya, {"select * from VENTES_WILAYA"}, {"MONTANT"});
    ensure(dm, kProductsByWilaya, {"select * from VENTES_WILAYA_PRODUITS"}, {"MONTANT"});
    ensure(dm, kCustomerBands, {"SELECT * FROM CLIENTS_TRANCHES(:DU, :AU, :MT1, :MT2)"}, {"MONTANT"});
    // Takes no parameter in its SQL. The day it works on is set by openRotation, so opening this
    // dataset by any other way would use whatever day the session last received.
    ensure(dm, kRotation, {"SELECT * FROM RORATION"}, {"CAC", "CAV", "CA", "P100CA"});
    ensure(dm, kProductCustomerTurnover, {"SELECT * FROM CAPROD_CACLIENT(:DU,:AU)"},
           {"CACP", "CAP", "P100CA"});
    ensure(dm, kFamilySales, {"SELECT * FROM ETAT_VENTES(:DU,:AU)"});

    // ---- queries over the lines
    // Lines that take goods out, of the invoices and delivery notes of the period (the header's date).
    ensure(dm, kProductSales,
           {"select C.DENOMINATION as CLIENT, C.WILAYA, F.FAMILLE, A.REF, A.DESIGNATION as PRODUIT,",
            "S.DATE_PIECE, H.NUM_PIECE, R.LIBELLE as REGLEMENT, S.REF_ENTREE, S.QUANTITE as QTE,",
            "S.PRIX_UNITAIRE, S.HT, S.TVA, S.TTC",
            "from ENTETE_SORTIES H join SORTIES S on S.ID_ENTETE = H.ID_ENT_SORT",
            "join CLIENTS C on C.ID_CLIENT = H.ID_CLIENT", "join ARTICLES A on A.ID_ART = S.ID_ARTICLE",
            "left join REGLEMENTS R on R.ID_REGLEMENT = H.ID_REGLEMENT",
            "left join FAMILLES F on F.ID_FAMILLE = S.ID_FAMILLE",
            "where H.NATURE_SORTIE in (1, 2) and H.DATE_PIECE between :du and :au and S.DESTOCKER = 1",
            "order by A.REF, A.DESIGNATION"},
           {"PRIX_UNITAIRE", "HT", "TVA", "TTC"});
    // Lines of kind 10 only. The left joins keep a line whose type, article or header is absent,
    // and the columns named PRIX_UNITAIRE and TTC are filled from CR_U and CONSOMATION, not from
    // the selling price.
    ensure(dm, kOtherExits,
           {"select T.LIBELLE as PROJET, A.REF, A.DESIGNATION as PRODUIT, S.DATE_PIECE, H.NUM_PIECE,",
            "S.REF_ENTREE, S.QUANTITE as QTE, S.CR_U as PRIX_UNITAIRE, S.CONSOMATION as TTC",
            "from SORTIES S left join TYPE_AUTRES_SORTIES T on T.ID_TYPE = S.ID_AUTRES_SORTIES",
            "left join ARTICLES A on A.ID_ART = S.ID_ARTICLE",
            "left join ENTETE_SORTIES H on H.ID_ENT_SORT = S.ID_ENTETE",
            "where S.NATURE_SORTIE = 10 and S.DATE_PIECE between :du and :au and S.DESTOCKER = 1",
            "order by S.DATE_PIECE, H.NUM_PIECE"},
           {"PRIX_UNITAIRE", "TTC"});
    // The period is tested on the header's date, while the date shown is the line's. No kind of
    // document is filtered out here, unlike in the product sales above.
    ensure(dm, kCustomerProductLines,
           {"select S.DESIGNATION, S.QUANTITE, H.NUM_PIECE, S.DATE_PIECE, C.DENOMINATION, C.ACTIVITE,",
            "trim(coalesce(C.ADRESSE1, '') || ' ' || coalesce(C.ADRESSE2, '')) as ADRESSE, C.WILAYA",
            "from ENTETE_SORTIES H join SORTIES S on S.ID_ENTETE = H.ID_ENT_SORT",
            "left join CLIENTS C on C.ID_CLIENT = S.ID_CLIENT", "where H.DATE_PIECE between :du and :au",
            "order by S.DESIGNATION"});
    // Has no period: each opening lists all the lines of kind 1.
    ensure(dm, kInvoicedProducts,
           {"select H.NUM_PIECE, H.DATE_PIECE, C.DENOMINATION,",
            "trim(coalesce(C.ADRESSE1, '') || '  ' || coalesce(C.ADRESSE2, '')) as ADRESSE,",
            "C.REF_RC, C.I_F, A.DESIGNATION, U.UNITE, S.QUANTITE, S.PRIX_UNITAIRE, S.HT",
            "from SORTIES S join ENTETE_SORTIES H on H.ID_ENT_SORT = S.ID_ENTETE",
            "left join CLIENTS C on C.ID_CLIENT = H.ID_CLIENT",
            "left join ARTICLES A on A.ID_ART = S.ID_ARTICLE",
            "left join UNITES U on U.ID_UNITE = A.ID_UNITE", "where S.NATURE_SORTIE = 1",
            "order by H.NUM_PIECE"},
           {"PRIX_UNITAIRE", "HT"});
    // One row per article and date. ALCOOL counts as a percentage: 200 units of volume 0.75 at 40
    // give 200 * 0.75 * 40 / 100 = 60. The test on ALCOOL also drops articles where it is null,
    // because a comparison with null is never true in SQL.
    ensure(dm, kAlcoholJournal,
           {"select F.FAMILLE, A.REF, A.DESIGNATION, A.ALCOOL, A.VOLUME, S.DATE_PIECE,",
            "sum(S.QUANTITE) as QUANTITE, sum(S.QUANTITE) * A.VOLUME * A.ALCOOL / 100 as QUANTITE_ALCOOL",
            "from SORTIES S join ARTICLES A on A.ID_ART = S.ID_ARTICLE",
            "left join FAMILLES F on F.ID_FAMILLE = A.ID_FAMILLE",
            "where S.DATE_PIECE between :du and :au and A.ALCOOL <> 0",
            "group by F.FAMILLE, A.REF, A.DESIGNATION, A.ALCOOL, A.VOLUME, S.DATE_PIECE",
            "order by 1, 2, 3, 4, 5, 6"});
    // The same families, in the same order, as ETAT_VENTES's columns.
    ensure(dm, kPeriodFamilies,
           {"select ID_FAMILLE, FAMILLE from INVOICED_FAMILIES(:DU, :AU)", "order by RANG"});
    // The exists test gives each article once, however many lines it has. The order by id matters
    // beyond display: periodArticleCodes turns a row's position here into the number of the MNT
    // column it names.
    ensure(dm, kStatisticalArticles,
           {"select A.ID_ART as ID_ARTICLE from ARTICLES A", "where A.STATISTIQUE = 1",
            // Each article's lines through the article index alone (the date index would list the
            // whole period for every article).
            "and exists (select 1 from SORTIES S where S.ID_ARTICLE = A.ID_ART",
            "and S.DATE_PIECE + 0 between :du and :au)", "order by A.ID_ART"});

    // ---- quantities per customer
    ensure(dm, kGlobalQuantities, globalQuantities(false), amounts);
    ensure(dm, kDepotGlobalQuantities, globalQuantities(true), amounts);
    // The details are defined before their list because follow needs both, and the list of the
    // plain pair has to stay last.
    Dataset& details = ensure(dm, kCustomerQuantityDetails, customerDetails(false), amounts);
    Dataset& depotDetails = ensure(dm, kDepotCustomerQuantityDetails, customerDetails(true), amounts);
    Dataset& depotList = ensure(dm, kDepotCustomerQuantities, customerList(true), amounts);
    // The list last: its presence says the whole module is in place.
    Dataset& list = ensure(dm, kCustomerQuantities, customerList(false), amounts);
    // Reached once per data module, thanks to the test at the top. Linking a pair a second time
    // would add its handlers again and run the details query twice on each move.
    follow(list, details, false);
    follow(depotList, depotDetails, true);
}

data::Dataset& openMonthlyByPaymentMode(TDM& dm)
{
    return reopen(dm, kMonthlyByPaymentMode, {});
}

data::Dataset& openSalesByWilaya(TDM& dm)
{
    return reopen(dm, kSalesByWilaya, {});
}

data::Dataset& openProductsByWilaya(TDM& dm)
{
    return reopen(dm, kProductsByWilaya, {});
}

data::Dataset& openCustomerBands(TDM& dm, const QDate& du, const QDate& au, Money mt1, Money mt2)
{
    // The two limits travel with the period in one map, under the names CLIENTS_TRANCHES expects
    // in the SQL.
    QVariantMap p = period(du, au);
    p.insert(QStringLiteral("MT1"), QVariant::fromValue(mt1));
    p.insert(QStringLiteral("MT2"), QVariant::fromValue(mt2));
    return reopen(dm, kCustomerBands, p);
}

data::Dataset& openRotation(TDM& dm, const QDate& today)
{
    ensureSalesAnalysisDatasets(dm);
    // The procedure has no parameter: the day reaches it through the attachment's context.
    db::selectValue(
        dm.TR_VORTA,
        QStringLiteral("select rdb$set_context('USER_SESSION', 'VORTA_TODAY', :D) from rdb$database"),
        {{QStringLiteral("D"), today.toString(Qt::ISODate)}});
    // Opened only after the context is set, since the query reads it while it runs. USER_SESSION
    // values last as long as the attachment, so the day is set again at each opening, and on the
    // same connection.
    return reopen(dm, kRotation, {});
}

data::Dataset& openProductCustomerTurnover(TDM& dm, const QDate& du, const QDate& au)
{
    return reopen(dm, kProductCustomerTurnover, period(du, au));
}

data::Dataset& openFamilySales(TDM& dm, const QDate& du, const QDate& au)
{
    Dataset& rows = reopen(dm, kFamilySales, period(du, au));
    // The heading query is opened on the same dates as the rows. Left on an earlier period, its
    // names would stand over other families' quantities, as the two are matched by position only.
    openPeriodFamilies(dm, du, au);
    return rows;
}

data::Dataset& openPeriodFamilies(TDM& dm, const QDate& du, const QDate& au)
{
    Dataset& families = reopen(dm, kPeriodFamilies, period(du, au));
    // Puts the cursor back on the first family, so a caller can read the names from the start.
    families.first();
    return families;
}

data::Dataset& openProductSales(TDM& dm, const QDate& du, const QDate& au)
{
    return reopen(dm, kProductSales, period(du, au));
}

data::Dataset& openOtherExits(TDM& dm, const QDate& du, const QDate& au)
{
    return reopen(dm, kOtherExits, period(du, au));
}

data::Dataset& openCustomerProductLines(TDM& dm, const QDate& du, const QDate& au)
{
    return reopen(dm, kCustomerProductLines, period(du, au));
}

data::Dataset& openInvoicedProducts(TDM& dm)
{
    return reopen(dm, kInvoicedProducts, {});
}

data::Dataset& openAlcoholJournal(TDM& dm, const QDate& du, const QDate& au)
{
    return reopen(dm, kAlcoholJournal, period(du, au));
}

data::Dataset& openStatisticalArticles(TDM& dm, const QDate& du, const QDate& au)
{
    return reopen(dm, kStatisticalArticles, period(du, au));
}

namespace {

Dataset& openHeld(TDM& dm, const char* listName, const char* detailsName, const QVariantMap& params)
{
    ensureSalesAnalysisDatasets(dm);
    Dataset& list = dm.ds(QLatin1String(listName));
    Dataset& details = dm.ds(QLatin1String(detailsName));
    // Closing the list closes its details too, through the beforeClose handler, so neither keeps
    // rows of the previous period.
    list.close();
    // The parameters go to the list alone; the details copy the period from it when they open.
    for (auto it = params.begin(); it != params.end(); ++it)
        list.setParam(it.key(), it.value());
    // The hold ends when the function returns or throws. From then on, moving in the list reopens
    // the details for the customer reached.
    data::FlagScope held(details, DatasetFlag::DetailsHeld);
    list.open();
    details.open();
    return list;
}

} // namespace

data::Dataset& openCustomerQuantities(TDM& dm, const QDate& du, const QDate& au)
{
    return openHeld(dm, kCustomerQuantities, kCustomerQuantityDetails, period(du, au));
}

data::Dataset& openDepotCustomerQuantities(TDM& dm, const QDate& du, const QDate& au, int depot)
{
    QVariantMap p = period(du, au);
    // This value filters the list. The details take their depot from the list's current row
    // instead, so an empty list also leaves them empty.
    p.insert(QStringLiteral("ID_MAGAZIN"), depot);
    return openHeld(dm, kDepotCustomerQuantities, kDepotCustomerQuantityDetails, p);
}

data::Dataset& openGlobalQuantities(TDM& dm, const QDate& du, const QDate& au)
{
    return reopen(dm, kGlobalQuantities, period(du, au));
}

data::Dataset& openDepotGlobalQuantities(TDM& dm, const QDate& du, const QDate& au, int depot)
{
    QVariantMap p = period(du, au);
    p.insert(QStringLiteral("ID_MAGAZIN"), depot);
    // No details dataset hangs on this list, so the plain reopen is enough and nothing has to be
    // held.
    return reopen(dm, kDepotGlobalQuantities, p);
}

} // namespace vorta::sales::analysis
