#pragma once
// The stock reports' logic, without widgets: the stock status at a date (all depots or one), the
// stock cards and the stock balances. Their queries live in the data modules (TDM for average-cost
// companies, TDM_REF_ENTREE for companies costed by entry reference) and keep their names; which
// module a report reads is decided by the company's costing mode, read afresh for every command.
//
// Prints run a named layout of the report project (reports/stock_status.xml, stock_cards.xml,
// stock_balances.xml) over the report's dataset, bound under its report connection name
// ("RV_ETAT_STOCK", "RV_FICHE_STOCK_DU_AU_REF_ENTREE"...) and under the family's short name that the
// layouts read ("ETAT", "FICHE", "BALANCE"), with the company row "DOSSIERS".
#include "core/report/document.h"
#include "core/report/report_project.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace vorta {
class TDM;
class TDM_REF_ENTREE;
namespace data {
class Dataset;
}
} // namespace vorta

namespace vorta::stock {

enum class CostingMode { AverageCost, EntryReference };

// DOSSIERS.TAUX_IFU of the open company: 2 is entry-reference costing.
CostingMode costingMode(const TDM& dm);

// Adds the queries of the stock status screens that the data module does not define yet:
// `ETAT_STOCK_SC` (D), `ETAT_STOCK_DEPOT_SC` (ID_MAGAZIN, D) and `MVT_STK` (D); and gives the balance
// datasets of both modules the columns their screens show besides the balance (ID_MAGAZIN, the only
// depot an article moved in; VAL_VTE, its sales over the period; DATE_ENTREE, the first day an entry
// reference came in; STOCK_MIN, the packing sizes and cartons, SMILTY).
void ensureStockReportQueries(TDM& dm, TDM_REF_ENTREE* ref);
// The one definition of `ETAT_STOCK_SC` and `ETAT_STOCK_DEPOT_SC` (one row per depot and article at
// D), which the status screens and the monthly sales of a product both read, whichever opens first.
void ensureStockStatusQueries(TDM& dm);

// The reports whose lists the screens show.
enum class StockReport { Status, DepotStatus, Balance, DepotBalance };

// The dataset of `report` in `mode`: ETAT_STOCK_SC or ETAT_STOCK of TDM_REF_ENTREE, and so on.
data::Dataset& reportDataset(TDM& dm, TDM_REF_ENTREE* ref, CostingMode mode, StockReport report);

// The filter line (line 1) of a report's dataset: every line when `allMovements`, else only the
// lines whose stock is not 0.
QString filterLine(StockReport report, CostingMode mode, bool allMovements);

// Reopens `d` with `params` (by name) and its filter line for `allMovements`.
void reopenReport(data::Dataset& d, StockReport report, CostingMode mode, bool allMovements,
                  const std::vector<std::pair<QString, QVariant>>& params);

// The quantities' display format for a number of decimals typed in the decimals box: rounded to
// the nearest whole number, halves to the even one; 0 clears the format (empty text); 1 to 6 give
// "#,0.0" to "#,0.000000"; any other number changes nothing (no value).
std::optional<QString> decimalsFormat(double typed);
// The footer sums' format of quantities: "#,0", and "." with `decimals` zeros when above 0.
QString quantityFooterFormat(int decimals);

// ------------------------------------------------------------------ layouts

// What the choice dialog of the status print answered.
enum class StatusChoice { None, Quantities, Values, Sales };

// The status print's layout: empty when nothing is to be printed (no choice, all-depot average cost).
QString statusLayout(CostingMode mode, StatusChoice choice);
QString depotStatusLayout(CostingMode mode, StatusChoice choice);

// The four card screens.
enum class CardKind { ToDate, DepotToDate, Period, DepotPeriod };
QString cardLayout(CardKind kind, CostingMode mode);
QString cardDataset(CardKind kind);                      // FICHE_DE_STOCK, FICHE_STOCK_DU_AU_DEPOT...
QString cardConnection(CardKind kind, CostingMode mode); // RV_FICHE_STOCK, ...
QString balanceLayout(bool oneDepot, CostingMode mode);
QString reportConnection(StockReport report, CostingMode mode); // RV_ETAT_STOCK, RV_BALANCE_STOCK_DEPOT...

// A layout run over one report dataset. `shortName` is the name its family's layouts read.
struct StockReportPrint
{
    QString layout;
    data::Dataset* dataset = nullptr;
    QString connection, shortName;
    std::vector<std::pair<QString, QString>> parameters;
};
// Lays the print out; throws report::ReportError (French) when the layout is missing. A list whose rows
// carry their depot (ID_MAGAZIN) gets the depot's name beside, as DEPOT_NOM.
report::Document previewStockReport(TDM& dm, const report::ReportProject& project,
                                    const StockReportPrint& print, const QString& archiveFolder);

// The article's unit name (the card prints' "UNITE"); empty when it has none.
QString unitOfArticle(TDM& dm, const QVariant& articleId);
// A depot's name by its key; empty when none.
QString depotName(TDM& dm, const QVariant& depotId);

// The print of a stock card shown on `card` (its dataset, open on the card's rows): "TITRE", "PRODUIT"
// (`product`, the screen's heading), the unit and the depot the card covers: `depotShown` (the screen's
// depot label) for the depot cards, the depot the card was opened in (its parameter ID_MAG) for the
// card to a date, "Tous les dépôts" for a card that covers every depot.
StockReportPrint stockCardPrint(TDM& dm, CardKind kind, CostingMode mode, data::Dataset& card,
                                const QString& product, const QString& depotShown);

// The logged-in user's SUPER_ADM, `Actif_user` reopened for `userId` so that it is current (false
// without a company-file list or a user).
bool superAdmin(TDM& dm, qint64 userId);

// Dates as the date boxes show them ("dd/MM/yyyy").
QString dateText(const QDate& d);

} // namespace vorta::stock
