#pragma once
// The sales line rules' stock guard answered by the stock module's exit guard (STOCK_OK).
#include "core/rules/stock_guard.h"
#include "core/stock/stock_guard.h"

namespace vorta::rules {

class StockModuleGuard : public StockGuard
{
public:
    // `guard` must outlive this object (the composition root owns both).
    explicit StockModuleGuard(const stock::StockGuard& guard) : m_guard(guard) {}

    std::optional<QString> check(qint64 article, qint64 depot, const QDate& date, double quantity,
                                 std::optional<qint64> lineId, const QString& refEntree) override;
    // The exit guard reads the movements and writes nothing.
    bool writes() const override { return false; }
    // One query for the movements of every line's article.
    std::optional<Refusal> checkStoredLines(const QDate& date, const std::vector<StoredLine>& lines) override;
    // The same over any exit guard.
    static std::optional<Refusal> checkStoredLines(const stock::StockGuard& guard, const QDate& date,
                                                   const std::vector<StoredLine>& lines);
    // The save's hold and its one statement for every line (stock::StockGuard::holdStock and
    // checkStoredDocument over SORTIES).
    void holdStock(const QVariant& document, const QVariant& headerDepot) override;
    std::optional<DocumentRefusal> checkStoredDocument(const QVariant& document, const QDate& date,
                                                       const QVariant& headerDepot,
                                                       const std::vector<StoredLine>& lines) override;
    static void holdStock(const stock::StockGuard& guard, const QVariant& document,
                          const QVariant& headerDepot);
    static std::optional<DocumentRefusal> checkStoredDocument(const stock::StockGuard& guard,
                                                              const QVariant& document, const QDate& date,
                                                              const QVariant& headerDepot);

private:
    const stock::StockGuard& m_guard;
};

} // namespace vorta::rules
