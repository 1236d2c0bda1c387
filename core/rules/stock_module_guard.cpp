#include "core/rules/stock_module_guard.h"

namespace vorta::rules {

std::optional<QString> StockModuleGuard::check(qint64 article, qint64 depot, const QDate& date,
                                               double quantity, std::optional<qint64> lineId,
                                               const QString& refEntree)
{
    stock::StockExit exit;
    exit.article = int(article);
    exit.depot = int(depot);
    exit.date = date;
    exit.quantity = quantity;
    exit.refEntree = refEntree;
    exit.table = stock::LineTable::Sorties;
    if (lineId)
        exit.replacedLine = int(*lineId);
    const stock::StockVerdict verdict = m_guard.checkExit(exit);
    if (verdict.accepted())
        return std::nullopt;
    return verdict.message; // empty when the stock at the date itself is short
}

} // namespace vorta::rules
