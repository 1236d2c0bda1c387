#pragma once
// The stock guard the sales line rules ask before a line takes goods out: the stock module's exit
// guard on the open company's transaction, in the company's costing mode (its TAUX_IFU, read at each
// check, since the company file and its mode change while the program runs).
#include "core/rules/stock_guard.h"
#include "core/stock/stock_procedures.h"

namespace vorta {

class TDM;
class CompanySession;

class CompanyStockGuard : public rules::StockGuard
{
public:
    CompanyStockGuard(TDM& dm, const CompanySession& session) : m_dm(dm), m_session(session) {}

    std::optional<QString> check(qint64 article, qint64 depot, const QDate& date, double quantity,
                                 std::optional<qint64> lineId, const QString& refEntree) override;
    // The exit guard reads the movements and writes nothing.
    bool writes() const override { return false; }
    std::optional<Refusal> checkStoredLines(const QDate& date, const std::vector<StoredLine>& lines) override;
    void holdStock(const QVariant& document, const QVariant& headerDepot) override;
    std::optional<DocumentRefusal> checkStoredDocument(const QVariant& document, const QDate& date,
                                                       const QVariant& headerDepot,
                                                       const std::vector<StoredLine>& lines) override;

private:
    stock::StockMode mode() const;

    TDM& m_dm;
    const CompanySession& m_session;
};

} // namespace vorta
