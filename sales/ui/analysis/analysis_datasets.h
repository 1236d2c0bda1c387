#pragma once
// The data-module datasets behind the sales reports of the "Etats" menu: the analysis datasets of
// sales/analysis, and those of the prints and screens it does not hold (sales by article, family and
// depot, the period's recap, the wholesale sales, the details of every customer's quantities for
// their print). Each is added when the data module does not hold it yet. The lists under a filter
// row carry the slot GRID_FILTER (an "And (...)" after a WHERE).
namespace vorta {
class TDM;
}

namespace vorta::sales::ui {

void ensureSalesReportDatasets(TDM& dm);

} // namespace vorta::sales::ui
