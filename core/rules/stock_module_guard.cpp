/*
 * Answers the sales rules' stock questions by translating them into the stock module's exits and
 * documents, on the SORTIES line table, and its verdicts back into refusals. The overrides for
 * stored lines, holds and whole documents pass m_guard to static overloads, so a caller holding
 * just a stock::StockGuard gets the same answers without an adapter object.
 */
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
    // A new line leaves replacedLine at its default, as there is no stored exit to set aside.
    if (lineId)
        exit.replacedLine = int(*lineId);
    const stock::StockVerdict verdict = m_guard.checkExit(exit);
    if (verdict.accepted())
        return std::nullopt;
    // The optional is engaged even when the text is empty, so callers must test the optional and
    // not the message.
    return verdict.message; // empty when the stock at the date itself is short
}

std::optional<StockGuard::Refusal> StockModuleGuard::checkStoredLines(const QDate& date,
                                                                      const std::vector<StoredLine>& lines)
{
    return checkStoredLines(m_guard, date, lines);
}

std::optional<StockGuard::Refusal> StockModuleGuard::checkStoredLines(const stock::StockGuard& guard,
                                                                      const QDate& date,
                                                                      const std::vector<StoredLine>& lines)
{
    // Exits are built one per line and in the same order, because the index of a refused verdict
    // is returned as the index in lines.
    std::vector<stock::StockExit> exits;
    exits.reserve(lines.size());
    for (const StoredLine& l : lines) {
        stock::StockExit exit;
        exit.article = int(l.article);
        exit.depot = int(l.depot);
        exit.date = date;
        exit.quantity = l.quantity;
        exit.refEntree = l.refEntree;
        exit.table = stock::LineTable::Sorties;
        // These lines are already stored, so each names itself as replaced; otherwise its quantity
        // would count twice.
        exit.replacedLine = int(l.id);
        exits.push_back(exit);
    }
    const std::vector<stock::StockVerdict> verdicts = guard.checkExits(exits);
    for (std::size_t i = 0; i < verdicts.size(); ++i)
        if (!verdicts[i].accepted())
            return Refusal{i, verdicts[i].message};
    return std::nullopt;
}

void StockModuleGuard::holdStock(const QVariant& document, const QVariant& headerDepot)
{
    holdStock(m_guard, document, headerDepot);
}

// The lines argument is ignored: the stock guard is given the document's key, date and header
// depot instead.
std::optional<StockGuard::DocumentRefusal>
StockModuleGuard::checkStoredDocument(const QVariant& document, const QDate& date,
                                      const QVariant& headerDepot, const std::vector<StoredLine>&)
{
    return checkStoredDocument(m_guard, document, date, headerDepot);
}

void StockModuleGuard::holdStock(const stock::StockGuard& guard, const QVariant& document,
                                 const QVariant& headerDepot)
{
    // The empty third value is the date's place, since a hold is asked without one.
    guard.holdStock({stock::LineTable::Sorties, document, {}, headerDepot});
}

std::optional<StockGuard::DocumentRefusal>
StockModuleGuard::checkStoredDocument(const stock::StockGuard& guard, const QVariant& document,
                                      const QDate& date, const QVariant& headerDepot)
{
    const auto refusal = guard.checkStoredDocument({stock::LineTable::Sorties, document, date, headerDepot});
    if (!refusal)
        return std::nullopt;
    // Here line is the refused line's key, unlike Refusal::line, which is an index.
    return DocumentRefusal{refusal->line, refusal->verdict.message};
}

} // namespace vorta::rules
