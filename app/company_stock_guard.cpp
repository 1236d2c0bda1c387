/*
 * Runs the stock checks for the open company. Each call reads the stock mode afresh, builds a
 * stock::StockGuard on the company transaction TR_VORTA and lets rules::StockModuleGuard decide
 * with it, so no mode is cached here and a changed switch counts from the next call.
 */
#include "app/company_stock_guard.h"

#include "app/company_session.h"
#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/money/money.h"
#include "core/rules/stock_module_guard.h"
#include "core/stock/stock_guard.h"

namespace vorta {

stock::StockMode CompanyStockGuard::mode() const
{
    // Keeps its default value when no company is open or TAUX_IFU is NULL; stockModeFromSwitch
    // then picks the mode from that.
    Money tauxIfu;
    if (m_session.isOpen()) {
        // The switch is read through T_GEST_DOS, the transaction of the company list, not through
        // the fiscal-year database that the guards work on.
        const QVariant v = db::selectValue(m_dm.T_GEST_DOS,
                                           QStringLiteral("SELECT TAUX_IFU FROM LISTE_DOS WHERE ID_DOS = :D"),
                                           {{QStringLiteral("D"), m_session.state().idDos}});
        if (!v.isNull())
            tauxIfu = v.value<Money>();
    }
    return stock::stockModeFromSwitch(tauxIfu);
}

std::optional<QString> CompanyStockGuard::check(qint64 article, qint64 depot, const QDate& date,
                                                double quantity, std::optional<qint64> lineId,
                                                const QString& refEntree)
{
    const stock::StockGuard exitGuard(m_dm.TR_VORTA, mode());
    return rules::StockModuleGuard(exitGuard).check(article, depot, date, quantity, lineId, refEntree);
}

std::optional<rules::StockGuard::Refusal>
CompanyStockGuard::checkStoredLines(const QDate& date, const std::vector<StoredLine>& lines)
{
    const stock::StockGuard exitGuard(m_dm.TR_VORTA, mode());
    return rules::StockModuleGuard::checkStoredLines(exitGuard, date, lines);
}

void CompanyStockGuard::holdStock(const QVariant& document, const QVariant& headerDepot)
{
    rules::StockModuleGuard::holdStock(stock::StockGuard(m_dm.TR_VORTA, mode()), document, headerDepot);
}

// The lines passed in are ignored: the check gets the document's identifier and the header depot
// instead, unlike checkStoredLines, which hands its lines on.
std::optional<rules::StockGuard::DocumentRefusal>
CompanyStockGuard::checkStoredDocument(const QVariant& document, const QDate& date,
                                       const QVariant& headerDepot, const std::vector<StoredLine>&)
{
    return rules::StockModuleGuard::checkStoredDocument(stock::StockGuard(m_dm.TR_VORTA, mode()), document,
                                                        date, headerDepot);
}

} // namespace vorta
