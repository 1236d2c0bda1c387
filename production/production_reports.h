#pragma once
// The production reports: the output lines of a period with their cost (IMP_FICHE_PRODUCTION), the
// recap of each product against the materials its sheets consumed (recap_production), the output lines
// summed per article, depot and unit cost (MVT_ENTREE_PRODUCTION over MVT_ENTREES_PRODUCTION), and
// their prints: the consumption sheet of one production sheet in three layouts, "ETAT_PRODUCTION" and
// "RECAP_PRODUCTION" (reports/production.xml).
#include "core/report/document.h"
#include "core/report/report_project.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace vorta {
class TDM;
}

namespace vorta::production {

// The data module's production queries, added once: `IMP_FICHE_PRODUCTION` (D1, D2, the header's
// DATE_FACT; a GRID_FILTER slot), `recap_production` (du, Au, the lines' DATE_ENTREE) and
// `MVT_ENTREE_PRODUCTION` (D1, D2).
void ensureProductionQueries(TDM& dm);

// Closes `dataset`, sets its period parameters and opens it.
void openProductionReport(TDM& dm, const QString& dataset, const QDate& from, const QDate& to);

// The consumption sheet's layout: by lot for a company costing by entry reference (TAUX_IFU 2), else
// the biscuit-factory one for sheets with batches, else the plain one.
QString consumptionSheetLayout(bool entryReference, bool batches);

// The consumption sheet of production sheet `sheet`: its product lines and the consumption found among
// the kind-4 exits dated between `from` and `to`. Empty (nothing printed) when the sheet has no product
// line or no consumption in those dates. Sources: FICHE (NUM_FACT, DATE_FACT, DEPOT_PF, DEPOT_MP,
// NUM_CONSOMMATION), PRODUITS, CONSOMMATION and DOSSIERS.
struct ConsumptionSheetPrint
{
    QVariant sheet;
    QDate from, to;
    QString layout;
};
std::optional<report::Document> previewConsumptionSheet(TDM& dm, const report::ReportProject& project,
                                                        const ConsumptionSheetPrint& print,
                                                        const QString& archiveFolder);

// `layout` over the data module's `dataset` as it stands (the report screen's rows), "DU" and "AU"
// the texts of the screen's dates.
report::Document previewProductionList(TDM& dm, const report::ReportProject& project, const QString& layout,
                                       const QString& dataset, const QString& du, const QString& au,
                                       const QString& archiveFolder);

namespace report_texts {
inline constexpr auto kFifoSheet = "FICHE_CONS_PROD_FIFO";
inline constexpr auto kBiscuitSheet = "F_P_B";
inline constexpr auto kPlainSheet = "FICHE_CONSOMMATION_PRODUCTION";
inline constexpr auto kProductionState = "ETAT_PRODUCTION";
inline constexpr auto kProductionRecap = "RECAP_PRODUCTION";
} // namespace report_texts

} // namespace vorta::production
