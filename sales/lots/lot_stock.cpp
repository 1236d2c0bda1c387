/*
 * Supplies the articles and lots a lot sale picks from, and tests its lines against the stock of
 * their own lot. The list is one dataset held by the data module under kLotListName and reopened
 * with new parameters. The guard keeps a single stock guard and hands it to the stock module's
 * rules for each check.
 */
#include "sales/lots/lot_stock.h"

#include "core/dataset/dataset.h"
#include "core/dm/tdm.h"
#include "core/rules/stock_module_guard.h"

namespace vorta::sales::lots {

QStringList lotListText()
{
    // A lot at stock 0 stays listed while a line of this document draws on it. Both coalesce calls
    // let a line without a lot match a row without one, since null never equals null in SQL. The
    // casts in the second branch give its empty columns a type for the union.
    return {
        "select L.ID_ART, L.NUM_LOT, L.DATE_PEREMPTION, L.REF, L.DESIGNATION, L.COUT, L.STOCK, L.PRIX,",
        "L.REF_ENTREE",
        "from (",
        "select I.ID_ART, I.NUM_LOT, I.DATE_PEREMPTION, cast(I.REF as varchar(20)) as REF,",
        "I.DESIGNATION, I.COUT, I.STOCK, I.PRIX_HT as PRIX,",
        "cast(I.NUM_LOT as varchar(12)) as REF_ENTREE",
        "from INVENTAIRE_LOT_DEPOT(:ID_MAGAZIN, :D) I",
        "where I.STOCK <> 0 or exists (select 1 from SORTIES S where S.ID_ENTETE = :ID_ENTET",
        "  and S.ID_ARTICLE = I.ID_ART and coalesce(S.REF_ENTREE, '') = coalesce(I.NUM_LOT, ''))",
        "union all",
        "select A.ID_ART, cast(null as varchar(32)), cast(null as date), A.REF, A.DESIGNATION,",
        "cast(0 as numeric(18,2)), cast(0 as numeric(18,6)), cast(0 as numeric(18,2)),",
        "cast(null as varchar(12))",
        "from ARTICLES A",
        "where A.MATIERE = 1 or A.GESTION_STOCK = 0",
        ") L",
        "order by L.DESIGNATION, L.DATE_PEREMPTION nulls last, L.NUM_LOT",
    };
}

data::Dataset& lotList(TDM& dm)
{
    const QString name = QString::fromLatin1(kLotListName);
    if (data::Dataset* d = dm.findDataset(name))
        return *d;
    return dm.addDataset(name, TDM::On::Company, lotListText());
}

void openLotList(data::Dataset& list, const QVariant& depot, const QDate& date, const QVariant& document)
{
    // Closing first makes open run the select with the new values: with 10 in a lot and 6 sold on
    // 1 May, March shows 10 and June 4.
    list.close();
    list.setParam(QStringLiteral("ID_MAGAZIN"), depot);
    list.setParam(QStringLiteral("D"), date);
    list.setParam(QStringLiteral("ID_ENTET"), document);
    list.open();
}

// Entry-reference mode counts by lot: with 10 in L1 and 4 in L2, drawing 6 from L2 is refused
// though the article holds 14.
LotStockGuard::LotStockGuard(db::Transaction& tr) : m_guard(tr, stock::StockMode::EntryReference)
{
    m_guard.setLaterAmountSaid(false);
}

std::optional<QString> LotStockGuard::check(qint64 article, qint64 depot, const QDate& date, double quantity,
                                            std::optional<qint64> lineId, const QString& refEntree)
{
    return rules::StockModuleGuard(m_guard).check(article, depot, date, quantity, lineId, refEntree);
}

std::optional<rules::StockGuard::Refusal>
LotStockGuard::checkStoredLines(const QDate& date, const std::vector<StoredLine>& lines)
{
    return rules::StockModuleGuard::checkStoredLines(m_guard, date, lines);
}

void LotStockGuard::holdStock(const QVariant& document, const QVariant& headerDepot)
{
    rules::StockModuleGuard::holdStock(m_guard, document, headerDepot);
}

std::optional<rules::StockGuard::DocumentRefusal>
LotStockGuard::checkStoredDocument(const QVariant& document, const QDate& date, const QVariant& headerDepot,
                                   const std::vector<StoredLine>&)
{
    // The caller's lines are ignored; the document is identified by its key alone.
    return rules::StockModuleGuard::checkStoredDocument(m_guard, document, date, headerDepot);
}

} // namespace vorta::sales::lots
