#include "stock/stock_reports.h"

#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/report/dataset_source.h"
#include "core/report/report_runner.h"
#include "documents/document_data.h"
#include "documents/printing/page_setup.h"

#include <cmath>

namespace vorta::stock {

using data::Dataset;

// The result selects datasets, filter columns, layouts and connections in the functions below.
CostingMode costingMode(const TDM& dm)
{
    return entryReferenceMode(dm) ? CostingMode::EntryReference : CostingMode::AverageCost;
}

namespace {

// Line 0 of the balance datasets: the balance procedure and what the screens show beside it, looked up
// per balance row (a few thousand rows) through the article indexes.
QString balanceLine(const QString& call, bool oneDepot, bool byReference)
{
    // The text for all depots has no :ID_MAGAZIN parameter; NULL takes its place in the sales
    // call.
    const QString depot = oneDepot ? QStringLiteral(":ID_MAGAZIN") : QStringLiteral("NULL");
    QString s = QStringLiteral("SELECT * FROM (SELECT B.*, ");
    // Gives a depot only when the article's movements up to AU all lie in one: depots 3 and 3 give
    // 3, depots 3 and 5 give null.
    if (!oneDepot)
        s += QStringLiteral("(SELECT IIF(MIN(M.ID_MAGAZIN) = MAX(M.ID_MAGAZIN), MIN(M.ID_MAGAZIN), NULL) "
                            "FROM VIEW_MOUVEMENTS M WHERE M.ID_ARTICLE = B.ID_ART AND M.DATE_OPER <= :AU) "
                            "AS ID_MAGAZIN, ");
    // By reference, the sales value is limited to the row's own REF_ENTREE through the arguments 1
    // and B.REF_ENTREE; otherwise 0 and NULL are passed. Without this the same article's sales
    // would be looked up alike for each of its references.
    s += QStringLiteral(
             "(SELECT V.VAL_VTE FROM VENTES_ARTICLE_DU_AU(B.ID_ART, %1, :DU, :AU, %2, %3) V) AS VAL_VTE, ")
             .arg(depot, byReference ? QStringLiteral("1") : QStringLiteral("0"),
                  byReference ? QStringLiteral("B.REF_ENTREE") : QStringLiteral("NULL"));
    // The entry date is the earliest movement with an opening or entered quantity for this article
    // and reference. IS NOT DISTINCT FROM also matches a null reference with a null one, which "="
    // would miss.
    if (byReference)
        s += QStringLiteral(
            "(SELECT MIN(M.DATE_OPER) FROM VIEW_MOUVEMENTS M WHERE M.ID_ARTICLE = B.ID_ART "
            "AND M.REF_ENTREE IS NOT DISTINCT FROM B.REF_ENTREE AND (M.QTE_INI <> 0 OR M.QTE_ENT <> 0)) "
            "AS DATE_ENTREE, ");
    // Each division is guarded against zero: an opening stock of 4 worth 100 gives a PAMP_INI of
    // 25.00, an opening stock of 0 gives 0. Cartons and pallets are divided in floating point, so
    // 30 units at 12 per carton give 2.5. The left join keeps balance rows without an article
    // record, whose minimum and packing then count as 0. SMILTY is 0 when the stock is below the
    // minimum and 1 from the minimum upwards.
    s += QStringLiteral(
             "CAST(IIF(B.ST_INI <> 0, B.VAL_INI / B.ST_INI, 0) AS NUMERIC(18,2)) AS PAMP_INI, "
             "CAST(COALESCE(A.STOCK_MIN, 0) AS NUMERIC(18,6)) AS STOCK_MIN, "
             "CAST(COALESCE(A.CONDITIONNEMENT, 0) AS NUMERIC(18,6)) AS NBRE_CARTON, "
             "CAST(COALESCE(A.PALETTES, 0) AS NUMERIC(18,6)) AS NBRE_PALETTE, "
             "CAST(IIF(COALESCE(A.CONDITIONNEMENT, 0) <> 0, "
             "CAST(B.STOCK AS DOUBLE PRECISION) / A.CONDITIONNEMENT, 0) AS NUMERIC(18,6)) AS STOCK_CARTON, "
             "CAST(IIF(COALESCE(A.PALETTES, 0) <> 0, "
             "CAST(B.STOCK AS DOUBLE PRECISION) / A.PALETTES, 0) AS NUMERIC(18,6)) AS STOCK_PALETTE, "
             "CAST(IIF(B.STOCK < COALESCE(A.STOCK_MIN, 0), 0, 1) AS SMALLINT) AS SMILTY "
             "FROM %1 B LEFT JOIN ARTICLES A ON A.ID_ART = B.ID_ART) BALANCE")
             .arg(call);
    return s;
}

// Compares before writing, so calling this again with the same text leaves an open dataset and its
// rows alone. When the text does change, the dataset is closed and stays closed until a report
// opens it.
void setBalanceLine(Dataset& d, const QString& call, bool oneDepot, bool byReference)
{
    const QString line = balanceLine(call, oneDepot, byReference);
    if (d.sqlLine(0) != line) {
        d.close();
        d.setSqlLine(0, line);
    }
}

} // namespace

void ensureStockStatusQueries(TDM& dm)
{
    auto ensure = [&dm](const char* name, const QStringList& lines) {
        if (!dm.hasDataset(QLatin1String(name)))
            dm.addDataset(QLatin1String(name), TDM::On::Company, lines);
    };
    ensure("ETAT_STOCK_SC", {"select * from ETAT_STOCK(:D) ", "WHERE ID_ARTICLE IS NOT NULL"});
    ensure("ETAT_STOCK_DEPOT_SC",
           {"SELECT * FROM ETAT_STOCK_DEPOT(:ID_MAGAZIN, :D)", "WHERE ID_ARTICLE IS NOT NULL"});
}

void ensureStockReportQueries(TDM& dm, TDM_REF_ENTREE* ref)
{
    auto ensure = [&dm](const char* name, const QStringList& lines) {
        if (!dm.hasDataset(QLatin1String(name)))
            dm.addDataset(QLatin1String(name), TDM::On::Company, lines);
    };
    ensureStockStatusQueries(dm);
    // Every stock movement up to D with its label, as the stock card names it; transfers are not listed.
    ensure(
        "MVT_STK",
        {"select M.MAGAZIN, A.DESIGNATION, F.ID_MAGAZIN as ID_MAG, F.NUM as NUM_PIECE, F.ID_ARTICLE,",
         "F.DATE_OPER as DATE_PIECE, F.REF_ENTREE,",
         "cast(case",
         " when F.SOURCE = 'I' then 'Stock initial de l''exercice'",
         " when F.SOURCE = 'E' and F.NATURE = 1 then 'Importation dossier No : ' || coalesce(F.NUM_DOS, '')",
         " when F.SOURCE = 'E' and F.NATURE = 2 then 'Achat local facture No :' || coalesce(F.NUM, '')",
         " when F.SOURCE = 'E' and F.NATURE = 3 then 'Fiche de production No : ' || coalesce(F.NUM, '')",
         " when F.SOURCE = 'E' and F.NATURE = 4 then 'Facture d''avoir founisseur No : ' || coalesce(F.NUM, "
         "'')",
         " when F.SOURCE = 'E' then 'Bon d''entré No : ' || coalesce(F.NUM, '')",
         " when F.NATURE = 5 then 'Facture d''avoir client No : ' || coalesce(F.NUM, '')",
         " when F.NATURE = 7 then 'Bon de reour client No : ' || coalesce(F.NUM, '')",
         " when F.NATURE = 1 and F.CESSION = 1 then 'Facture de Cession No : ' || coalesce(F.NUM, '')",
         " when F.NATURE = 1 then 'Facture de Vente No : ' || coalesce(F.NUM, '')",
         " when F.NATURE = 2 then 'Bon de livraison No : ' || coalesce(F.NUM, '')",
         " when F.NATURE = 3 then 'Bon de caisse No : ' || coalesce(F.NUM, '')",
         " when F.NATURE = 4 then 'Consommation fiche de production No : ' || coalesce(F.NUM, '')",
         " when F.NATURE = 6 then 'Facture de Cession No : ' || coalesce(F.NUM, '')",
         " else 'Bon sortie No : ' || coalesce(F.NUM, '') end as varchar(128)) as LIBELLE,",
         "F.CLIENT_FOURNISSEUR as BENEFICIARE,",
         "iif(F.SOURCE = 'I' or (F.SOURCE = 'E' and F.NATURE <> 4) or (F.SOURCE = 'S' and F.NATURE in (5, "
         "7)),",
         "F.QUANTITE, 0) as QTE_ENTREE,",
         "iif(F.SOURCE = 'I' or (F.SOURCE = 'E' and F.NATURE <> 4) or (F.SOURCE = 'S' and F.NATURE in (5, "
         "7)),",
         "0, F.QUANTITE) as QTE_SORTIE, F.COUT as CR_U,",
         "iif(F.SOURCE = 'I' or (F.SOURCE = 'E' and F.NATURE <> 4) or (F.SOURCE = 'S' and F.NATURE in (5, "
         "7)),",
         "'+', '-') as SENS",
         "from VIEW_FICHE_STOCK F",
         "left join MAGAZINS M on M.ID_MAG = F.ID_MAGAZIN",
         "left join ARTICLES A on A.ID_ART = F.ID_ARTICLE",
         "where F.SOURCE in ('I', 'E', 'S') and F.DATE_OPER <= :D and F.QUANTITE <> 0",
         "order by M.MAGAZIN, A.DESIGNATION, F.REF_ENTREE, F.DATE_OPER, F.ID_ES"});

    setBalanceLine(dm.ds(QStringLiteral("BALANCE_STOCK")), QStringLiteral("INVENTAIRE_DU_AU(:DU, :AU)"),
                   false, false);
    setBalanceLine(dm.ds(QStringLiteral("BALANCE_STOCK_DEPOT")),
                   QStringLiteral("INVENTAIRE_DU_AU_DEPOT(:ID_MAGAZIN, :DU, :AU)"), true, false);
    // `ref` may be null, in which case only the average-cost balances are prepared.
    if (ref) {
        setBalanceLine(ref->ds(QStringLiteral("BALANCE_STOCK")),
                       QStringLiteral("INVENTAIRE_DU_AU_REF_ENTREE(:DU, :AU)"), false, true);
        setBalanceLine(ref->ds(QStringLiteral("BALANCE_STOCK_DEPOT")),
                       QStringLiteral("INV_DUAU_DPT_REF_ENTREE(:ID_MAGAZIN, :DU, :AU)"), true, true);
    }
}

Dataset& reportDataset(TDM& dm, TDM_REF_ENTREE* ref, CostingMode mode, StockReport report)
{
    // Without the entry-reference module the average-cost datasets are used, even if the mode asks
    // for references.
    const bool byRef = mode == CostingMode::EntryReference && ref;
    switch (report) {
    case StockReport::Status:
        return byRef ? ref->ds(QStringLiteral("ETAT_STOCK")) : dm.ds(QStringLiteral("ETAT_STOCK_SC"));
    case StockReport::DepotStatus:
        return byRef ? ref->ds(QStringLiteral("ETAT_STOCK_DEPOT"))
                     : dm.ds(QStringLiteral("ETAT_STOCK_DEPOT_SC"));
    case StockReport::Balance:
        return byRef ? ref->ds(QStringLiteral("BALANCE_STOCK")) : dm.ds(QStringLiteral("BALANCE_STOCK"));
    case StockReport::DepotBalance:
        return byRef ? ref->ds(QStringLiteral("BALANCE_STOCK_DEPOT"))
                     : dm.ds(QStringLiteral("BALANCE_STOCK_DEPOT"));
    }
    // Reached only by a value outside the enumeration; a reference has to be returned, so the
    // status of all depots answers.
    return dm.ds(QStringLiteral("ETAT_STOCK_SC"));
}

QString filterLine(StockReport report, CostingMode mode, bool allMovements)
{
    // The test is "not zero", so negative stock stays in the list: -3 is shown and 0 is hidden.
    if (!allMovements)
        return (report == StockReport::Status || report == StockReport::DepotStatus) &&
                       mode == CostingMode::AverageCost
                   ? QStringLiteral("WHERE stock <> 0")
                   : QStringLiteral("WHERE STOCK <> 0");
    switch (report) {
    case StockReport::Status:
        return mode == CostingMode::AverageCost ? QStringLiteral("WHERE ID_ARTICLE IS NOT NULL")
                                                : QStringLiteral("WHERE id_art IS NOT NULL");
    case StockReport::DepotStatus:
        return mode == CostingMode::AverageCost ? QStringLiteral("WHERE ID_ARTICLE IS NOT NULL")
                                                : QStringLiteral("WHERE  ID_ART IS NOT NULL");
    case StockReport::Balance:
    case StockReport::DepotBalance:
        return QStringLiteral("WHERE ID_Art IS NOT NULL");
    }
    return {};
}

// Closes the dataset, changes its text and parameters, then opens it, so the rows always come from
// the new settings. `report` and `mode` should be those the dataset was chosen with, because the
// filter names a column that differs between them.
void reopenReport(Dataset& d, StockReport report, CostingMode mode, bool allMovements,
                  const std::vector<std::pair<QString, QVariant>>& params)
{
    d.close();
    d.setSqlLine(1, filterLine(report, mode, allMovements));
    for (const auto& [name, value] : params)
        d.setParam(name, value);
    d.open();
}

std::optional<QString> decimalsFormat(double typed)
{
    const double n = std::nearbyint(typed); // the default rounding mode: halves to the even number
    if (n == 0)
        return QString();
    if (n < 1 || n > 6)
        return std::nullopt;
    return QStringLiteral("#,0.") + QString(int(n), QLatin1Char('0'));
}

// Zero decimals give an explicit whole-number format here, where decimalsFormat gives an empty
// text; 3 gives "#,0.000". A negative count is treated as zero.
QString quantityFooterFormat(int decimals)
{
    return decimals > 0 ? QStringLiteral("#,0.") + QString(decimals, QLatin1Char('0'))
                        : QStringLiteral("#,0");
}

QString statusLayout(CostingMode mode, StatusChoice choice)
{
    // By entry reference there are two layouts, so any choice other than Quantities, None
    // included, gives the values one.
    if (mode == CostingMode::EntryReference)
        return choice == StatusChoice::Quantities ? QStringLiteral("ETAT_stock_REF_ENTREE_QTE")
                                                  : QStringLiteral("ETAT_stock_REF_ENTREE_VALEUR");
    switch (choice) {
    case StatusChoice::Quantities:
        return QStringLiteral("ETAT_stock_QTE");
    case StatusChoice::Values:
        return QStringLiteral("ETAT_stock_VALEUR");
    case StatusChoice::Sales:
        return QStringLiteral("ETAT_STOCK_PRIX_VENTE");
    // With average cost, None ends in an empty name, meaning that no layout was chosen.
    case StatusChoice::None:
        break;
    }
    return {};
}

// Never returns an empty name: whatever is not Quantities prints values, so a caller that must
// refuse None has to test for it first.
QString depotStatusLayout(CostingMode mode, StatusChoice choice)
{
    const bool qte = choice == StatusChoice::Quantities;
    if (mode == CostingMode::EntryReference)
        return qte ? QStringLiteral("ETAT_STOCK_DEPOT_ref_entree_QTE")
                   : QStringLiteral("ETAT_STOCK_DEPOT_ref_entree_VAL");
    return qte ? QStringLiteral("ETAT_STOCK_DEPOT_QTE") : QStringLiteral("ETAT_STOCK_DEPOT_VAL");
}

// The names are written out in full because the reference suffix is not spelt alike: the depot
// card to date uses "_ref_entree" in small letters, the others "_REF_ENTREE".
QString cardLayout(CardKind kind, CostingMode mode)
{
    const bool r = mode == CostingMode::EntryReference;
    switch (kind) {
    case CardKind::ToDate:
        return r ? QStringLiteral("FICHE_stock_REF_ENTREE") : QStringLiteral("FICHE_stock");
    case CardKind::DepotToDate:
        return r ? QStringLiteral("FICHE_stock_DEPOT_ref_entree") : QStringLiteral("FICHE_stock_DEPOT");
    case CardKind::Period:
        return r ? QStringLiteral("FICHE_stock_DU_AU_REF_ENTREE") : QStringLiteral("FICHE_stock_DU_AU");
    case CardKind::DepotPeriod:
        return r ? QStringLiteral("FICHE_stock_DU_AU_DEPOT_REF_ENTREE")
                 : QStringLiteral("FICHE_stock_DU_AU_DEPOT");
    }
    return {};
}

// The dataset name is the same in both costing modes, unlike the layout and the connection.
QString cardDataset(CardKind kind)
{
    switch (kind) {
    case CardKind::ToDate:
        return QStringLiteral("FICHE_DE_STOCK");
    case CardKind::DepotToDate:
        return QStringLiteral("FICHE_DE_STOCK_DEPOT");
    case CardKind::Period:
        return QStringLiteral("FICHE_STOCK_DU_AU");
    case CardKind::DepotPeriod:
        return QStringLiteral("FICHE_STOCK_DU_AU_DEPOT");
    }
    return {};
}

// The name under which the card's rows are bound for the layout, so `kind` and `mode` must be
// those given to cardLayout. A depot card to date by reference gives
// RV_FICHE_DE_STOCK_DEPOT_REF_ENTREE; the "DE" appears in that kind only, which is why the names
// are not built from one pattern.
QString cardConnection(CardKind kind, CostingMode mode)
{
    const QString suffix = mode == CostingMode::EntryReference ? QStringLiteral("_REF_ENTREE") : QString();
    switch (kind) {
    case CardKind::ToDate:
        return QStringLiteral("RV_FICHE_STOCK") + suffix;
    case CardKind::DepotToDate:
        return QStringLiteral("RV_FICHE_DE_STOCK_DEPOT") + suffix;
    case CardKind::Period:
        return QStringLiteral("RV_FICHE_STOCK_DU_AU") + suffix;
    case CardKind::DepotPeriod:
        return QStringLiteral("RV_FICHE_STOCK_DU_AU_DEPOT") + suffix;
    }
    return {};
}

// One depot by entry reference gives BALANCE_STOCK_DEPOT_REF_ENTREE: the depot part comes before
// the reference part.
QString balanceLayout(bool oneDepot, CostingMode mode)
{
    QString name = oneDepot ? QStringLiteral("BALANCE_STOCK_DEPOT") : QStringLiteral("BALANCE_STOCK");
    if (mode == CostingMode::EntryReference)
        name += QStringLiteral("_REF_ENTREE");
    return name;
}

// The counterpart of cardConnection for the status and balance reports, with a regular suffix for
// the entry-reference mode.
QString reportConnection(StockReport report, CostingMode mode)
{
    const QString suffix = mode == CostingMode::EntryReference ? QStringLiteral("_REF_ENTREE") : QString();
    switch (report) {
    case StockReport::Status:
        return QStringLiteral("RV_ETAT_STOCK") + suffix;
    case StockReport::DepotStatus:
        return QStringLiteral("RV_ETAT_STOCK_DEPOT") + suffix;
    case StockReport::Balance:
        return QStringLiteral("RV_BALANCE_STOCK") + suffix;
    case StockReport::DepotBalance:
        return QStringLiteral("RV_BALANCE_STOCK_DEPOT") + suffix;
    }
    return {};
}

// Binds the company row and, when there is one, the report's dataset, sets the parameters and
// makes the preview. The dataset is printed as it stands, with the filter and parameters it was
// last opened with.
report::Document previewStockReport(TDM& dm, const report::ReportProject& project,
                                    const StockReportPrint& print, const QString& archiveFolder)
{
    report::ReportRunner runner(project);
    documents::prepareRun(runner, dm, archiveFolder);
    // The company source, the rows and the depot names are locals that the runner reaches by
    // pointer or reference, so they have to live until preview has returned.
    report::DatasetSource company(documents::opened(dm.DOSSIERS()));
    runner.bindSource(QStringLiteral("DOSSIERS"), &company);
    // Stays empty for a print without a dataset, which then receives only the company and the
    // parameters.
    std::optional<report::DatasetSource> rows;
    QHash<qint64, QString> depots;
    if (print.dataset) {
        rows.emplace(*print.dataset);
        // Rows that carry a depot identifier get an extra column, DEPOT_NOM, for the layout. The
        // names are read once into a map, which avoids a query for each printed row.
        if (const data::Field* depot = print.dataset->findField(QStringLiteral("ID_MAGAZIN"))) {
            db::Query q(dm.TR_VORTA, QStringLiteral("SELECT ID_MAG, MAGAZIN FROM MAGAZINS"));
            q.open();
            while (q.next())
                depots.insert(q.value(0).toLongLong(), q.value(1).toString().trimmed());
            const data::Dataset* d = print.dataset;
            const int index = depot->index();
            // Works out the name from the row's identifier when the column is asked for. A null
            // identifier gives null, while an identifier missing from the map gives an empty text.
            rows->addField(QStringLiteral("DEPOT_NOM"), [d, index, &depots](int row) {
                const QVariant id = d->valueAt(row, index);
                return id.isNull() ? QVariant() : QVariant(depots.value(id.toLongLong()));
            });
        }
        // The same rows can be bound under two names, the long connection name and a short one
        // such as "FICHE", so a layout may refer to either. An empty name is skipped.
        if (!print.connection.isEmpty())
            runner.bindSource(print.connection, &*rows);
        if (!print.shortName.isEmpty())
            runner.bindSource(print.shortName, &*rows);
    }
    for (const auto& [name, value] : print.parameters)
        runner.setParameter(name, value);
    return runner.preview(print.layout);
}

// The inner join means that an article without a unit gives an empty text, just as an unknown
// article does.
QString unitOfArticle(TDM& dm, const QVariant& articleId)
{
    db::Query q(dm.TR_VORTA,
                QStringLiteral("SELECT U.UNITE FROM ARTICLES A JOIN UNITES U ON U.ID_UNITE = A.ID_UNITE "
                               "WHERE A.ID_ART = :ID"));
    q.bind(QStringLiteral("ID"), articleId);
    q.open();
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

QString depotName(TDM& dm, const QVariant& depotId)
{
    // No depot means no query; stockCardPrint turns the empty name into "Tous les dépôts".
    if (depotId.isNull() || !depotId.isValid())
        return {};
    db::Query q(dm.TR_VORTA, QStringLiteral("SELECT MAGAZIN FROM MAGAZINS WHERE ID_MAG = :ID"));
    q.bind(QStringLiteral("ID"), depotId);
    q.open();
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

// Gathers what one stock card needs for previewStockReport. The card should already be open on its
// article, because the unit is read from its current row and, for the kinds not tied to a depot,
// the depot from its parameter. The print keeps a pointer to `card`, which must outlive it.
StockReportPrint stockCardPrint(TDM& dm, CardKind kind, CostingMode mode, data::Dataset& card,
                                const QString& product, const QString& depotShown)
{
    StockReportPrint print;
    print.layout = cardLayout(kind, mode);
    print.dataset = &card;
    print.connection = cardConnection(kind, mode);
    print.shortName = QStringLiteral("FICHE");
    print.parameters = {{QStringLiteral("TITRE"), QStringLiteral("FICHE DE STOCK")},
                        {QStringLiteral("PRODUIT"), product}};
    // The depot card to date gets no UNITE parameter, so the unit is looked up only for the other
    // three kinds.
    if (kind != CardKind::DepotToDate)
        print.parameters.emplace_back(
            QStringLiteral("UNITE"),
            unitOfArticle(dm, documents::currentValue(card, QStringLiteral("ID_ARTICLE"))));
    // Every card says which depot its movements are of.
    switch (kind) {
    // The two depot cards receive the same text under different parameter names, MAGAZIN to date
    // and DEPOT for a period, so the cases cannot be merged.
    case CardKind::DepotToDate:
        print.parameters.emplace_back(QStringLiteral("MAGAZIN"), depotShown);
        break;
    case CardKind::DepotPeriod:
        print.parameters.emplace_back(QStringLiteral("DEPOT"), depotShown);
        break;
    case CardKind::ToDate:
    case CardKind::Period: {
        // Taken from the card's own ID_MAG parameter and not from `depotShown`, so the page names
        // the depot the rows were read for.
        const QString name = depotName(dm, card.param(QStringLiteral("ID_MAG")));
        print.parameters.emplace_back(QStringLiteral("MAGAZIN"),
                                      name.isEmpty() ? QStringLiteral("Tous les dépôts") : name);
        break;
    }
    }
    return print;
}

// Reopens the shared Actif_user dataset on `userId` and leaves it open there, so other readers of
// that dataset see this user afterwards.
bool superAdmin(TDM& dm, qint64 userId)
{
    // Without a connection to GEST_DOS, or with a negative identifier, the answer is no and
    // Actif_user is not touched.
    if (!dm.GEST_DOS.isConnected() || userId < 0)
        return false;
    Dataset& user = dm.Actif_user();
    user.close();
    user.setParam(QStringLiteral("ID"), userId);
    user.open();
    return documents::currentValue(user, QStringLiteral("SUPER_ADM")).toLongLong() == 1;
}

// The fixed pattern pads day and month with zeros: the 5th of March 2024 gives 05/03/2024.
QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace vorta::stock
