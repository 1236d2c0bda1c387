#pragma once
// The data-module datasets behind the sales analysis screens and the "Etats" prints: the sales by
// article, customer, wilaya, family and depot, the quantities per customer with their details, the
// alcohol journal and the lists of the period. Each is added to the data module when it does not
// hold it yet; from then on its text is the data module's, as every shared dataset's. The datasets a
// grid filter row writes into carry the slot GRID_FILTER (an "And (...)" after a WHERE).
namespace vorta {
class TDM;
}

namespace vorta::sales::ui {

void ensureSalesAnalysisDatasets(TDM& dm);

} // namespace vorta::sales::ui
