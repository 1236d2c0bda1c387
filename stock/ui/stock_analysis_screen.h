#pragma once
// The report screen of the stock and period reports: the shared report screen, keeping the stock
// screens' context for what the stock reports open (the article's stock card).
#include "stock/ui/stock_screens.h"
#include "ui_common/report_screen.h"

namespace vorta::stock::ui {

using widgets::ReportAction;
using widgets::ReportChart;
using widgets::ReportChoice;
using widgets::ReportColumn;
using widgets::ReportSetup;

class StockAnalysisScreen : public widgets::ReportScreen
{
    Q_OBJECT
public:
    StockAnalysisScreen(const StockScreenContext& context, ReportSetup setup, QWidget* parent = nullptr)
        : ReportScreen(context, std::move(setup), parent), m_stockCtx(context)
    {
    }

    const StockScreenContext& stockContext() const { return m_stockCtx; }

private:
    StockScreenContext m_stockCtx;
};

// The stock context of a report screen opened by a stock command (null for another screen).
inline const StockScreenContext* stockContextOf(const widgets::ReportScreen& screen)
{
    auto* s = qobject_cast<const StockAnalysisScreen*>(&screen);
    return s ? &s->stockContext() : nullptr;
}

} // namespace vorta::stock::ui
