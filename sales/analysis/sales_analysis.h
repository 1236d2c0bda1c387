#pragma once
// The sales analysis datasets of the data module: the procedures of the company database's analysis
// (monthly recap by payment mode, sales by wilaya, customer bands, rotation, customer share of an
// article's turnover, quantities by family), the listings over the sales lines, and the quantities
// per customer with their details following the customer focused in the list. The screens and the
// report commands open them through the functions below, which set each dataset's parameters, so
// that the parameter names live here only.
#include "core/money/money.h"

#include <QDate>

namespace vorta {
class TDM;
namespace data {
class Dataset;
}
} // namespace vorta

namespace vorta::sales::analysis {

// ---------------------------------------------------------------- dataset names
// Procedures (their columns are the procedures' results).
inline constexpr auto kMonthlyByPaymentMode = "VENTES_MENSUEL_MR";  // no parameter
inline constexpr auto kSalesByWilaya = "VENTES_WILAYA";             // no parameter
inline constexpr auto kProductsByWilaya = "VENTES_WILAYA_PRODUITS"; // no parameter
inline constexpr auto kCustomerBands = "CLIENTS_TRANCHES";          // DU, AU, MT1, MT2
inline constexpr auto kRotation = "ROTATION";                       // procedure RORATION, no parameter
inline constexpr auto kProductCustomerTurnover = "CAPROD_CACLIENT"; // DU, AU
inline constexpr auto kFamilySales = "ETAT_VENTES";                 // DU, AU: QTE1..QTE10
// Queries.
inline constexpr auto kProductSales = "LISTE_VENTE_PRODUITS";            // du, au
inline constexpr auto kOtherExits = "LISTE_AUTRES_SORTIES";              // du, au
inline constexpr auto kCustomerProductLines = "vente_client_prod";       // du, au
inline constexpr auto kInvoicedProducts = "etat_vente_clients_produits"; // no parameter
inline constexpr auto kAlcoholJournal = "journal_alcool";                // du, au
inline constexpr auto kPeriodFamilies = "FAM_PROD_PERIODE";              // DU, AU: ID_FAMILLE, FAMILLE
inline constexpr auto kStatisticalArticles = "articles_sorties_periode"; // du, au: ID_ARTICLE
// Quantities per customer, returns and credit notes netted out (DU, AU; the depot forms ID_MAGAZIN).
inline constexpr auto kCustomerQuantities = "Liste_clients_quatites";
inline constexpr auto kCustomerQuantityDetails = "Details_clients_quatites";
inline constexpr auto kGlobalQuantities = "gloable_quantites";
inline constexpr auto kDepotCustomerQuantities = "Liste_clients_quatites_depot";
inline constexpr auto kDepotCustomerQuantityDetails = "Details_clients_quatites_depot";
inline constexpr auto kDepotGlobalQuantities = "gloable_quantites_depot";

// Adds the datasets above to the data module when it does not hold them yet, with their amount
// formats, and installs the rules by which each quantities list drives its details: opened with the
// list, closed with it, reopened on every move in the list unless held (DetailsHeld) — the details
// take DU and AU from the list's parameters and ID_CLIENT (and ID_MAGAZIN) from the list's row.
void ensureSalesAnalysisDatasets(TDM& dm);

// ---------------------------------------------------------------- opening
// Each closes the dataset, sets its parameters and opens it (the module's datasets are added first
// when missing); it returns the dataset.
data::Dataset& openMonthlyByPaymentMode(TDM& dm);
data::Dataset& openSalesByWilaya(TDM& dm);
data::Dataset& openProductsByWilaya(TDM& dm);
data::Dataset& openCustomerBands(TDM& dm, const QDate& du, const QDate& au, Money mt1, Money mt2);
// The rotation's categories count the months back from `today` (the program's clock).
data::Dataset& openRotation(TDM& dm, const QDate& today);
data::Dataset& openProductCustomerTurnover(TDM& dm, const QDate& du, const QDate& au);
// ETAT_VENTES and FAM_PROD_PERIODE over the same period (the rows and the names of their columns);
// returns ETAT_VENTES, FAM_PROD_PERIODE is left on its first row.
data::Dataset& openFamilySales(TDM& dm, const QDate& du, const QDate& au);
data::Dataset& openPeriodFamilies(TDM& dm, const QDate& du, const QDate& au);
data::Dataset& openProductSales(TDM& dm, const QDate& du, const QDate& au);
data::Dataset& openOtherExits(TDM& dm, const QDate& du, const QDate& au);
data::Dataset& openCustomerProductLines(TDM& dm, const QDate& du, const QDate& au);
data::Dataset& openInvoicedProducts(TDM& dm);
data::Dataset& openAlcoholJournal(TDM& dm, const QDate& du, const QDate& au);
data::Dataset& openStatisticalArticles(TDM& dm, const QDate& du, const QDate& au);

// The quantities list and its details over DU..AU, the details held while both open so that they
// are read once, for the list's first customer. `depot` given: the depot forms, for that depot.
// Returns the list.
data::Dataset& openCustomerQuantities(TDM& dm, const QDate& du, const QDate& au);
data::Dataset& openDepotCustomerQuantities(TDM& dm, const QDate& du, const QDate& au, int depot);
// The articles' net quantities over DU..AU (all depots, or one), the rows whose quantity is not 0.
data::Dataset& openGlobalQuantities(TDM& dm, const QDate& du, const QDate& au);
data::Dataset& openDepotGlobalQuantities(TDM& dm, const QDate& du, const QDate& au, int depot);

} // namespace vorta::sales::analysis
