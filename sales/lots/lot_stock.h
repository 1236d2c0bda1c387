#pragma once
// Lot-tracked sales: a lot is an entry reference (REF_ENTREE) of an article, so two lots of one
// article at one cost stay apart. The lot list is what the lines of a lot sale are picked from (the
// lots of the document's depot at its date, with their number, expiry date, cost and stock), and the
// lot guard tests every line against the stock of its own lot, at the document's date and at every
// later balance of that lot in the fiscal year, counting the document's other lines as they stand in
// the transaction (all of them, however many draw on the lot).
#include "core/rules/stock_guard.h"
#include "core/stock/stock_guard.h"

#include <QDate>
#include <QStringList>
#include <QVariant>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}

namespace vorta::sales::lots {

// The data module's name of the lot list.
inline constexpr auto kLotListName = "PRODUIT_A_VENDRE_LOT";

// The lot list's select, parameters ID_MAGAZIN (the depot), D (the date) and ID_ENTET (the
// document): every lot of INVENTAIRE_LOT_DEPOT whose stock is not 0 or that a line of the document
// draws on, then every service and article kept out of stock (no lot, no cost, no stock). Columns
// ID_ART, NUM_LOT, DATE_PEREMPTION, REF, DESIGNATION, COUT, STOCK, PRIX and REF_ENTREE (the lot
// number as the lines store it), ordered by designation, then expiry, then lot.
QStringList lotListText();

// The lot list of the data module, added to it on first use.
data::Dataset& lotList(TDM& dm);

// The list read again for the depot, date and document given.
void openLotList(data::Dataset& list, const QVariant& depot, const QDate& date, const QVariant& document);

// The sales line rules' guard of a lot sale: the stock module's exit guard by entry reference,
// whatever the company's costing mode. Reads only.
class LotStockGuard : public rules::StockGuard
{
public:
    explicit LotStockGuard(db::Transaction& tr);

    std::optional<QString> check(qint64 article, qint64 depot, const QDate& date, double quantity,
                                 std::optional<qint64> lineId, const QString& refEntree) override;
    bool writes() const override { return false; }
    std::optional<Refusal> checkStoredLines(const QDate& date, const std::vector<StoredLine>& lines) override;
    void holdStock(const QVariant& document, const QVariant& headerDepot) override;
    std::optional<DocumentRefusal> checkStoredDocument(const QVariant& document, const QDate& date,
                                                       const QVariant& headerDepot,
                                                       const std::vector<StoredLine>& lines) override;

    const stock::StockGuard& exitGuard() const { return m_guard; }

private:
    stock::StockGuard m_guard;
};

} // namespace vorta::sales::lots
