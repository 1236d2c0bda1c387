#pragma once
// The stock analysis reports: inventories, the stock alert and the negative-stock check, the monthly
// variations, the consumption, the period reports over the documents, the movement journals and the
// weekly dashboard. Their queries belong to the data module (added here when it lacks them); what
// the screens set into them (filter lines, parameters) and what their prints receive are worked out
// here, so that the screens only show and the rules can be checked without a display.
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

namespace vorta {
class TDM;
namespace data {
class Dataset;
}
namespace report {
class Document;
class ReportProject;
} // namespace report
} // namespace vorta

namespace vorta::stock {

// Adds the reports' datasets to the data module when it does not hold them yet (their texts are
// the data module's from then on, as every shared dataset's): STOCK_ALERTE, CHECK_NEGATIVE_STOCK,
// inventaires_marques, VARIATION_STOCK, VARIATION_STOCK_DEPOT, ALL_CONSOMMATION, CONSOMMATION_DEPOT,
// BALANCE_FOURNISSEURS, BALANCE_CLIENTS, RECAP_MENS_VENTES, ACHATS_LOC_ART_FOUR, ACHATS_IMP_ART_FOUR,
// VENTES_MENSUEL_PRODUIT, CA_PAR_MREGL, the five journals MVT_... and dashboard_01; and the stock
// status ETAT_STOCK_SC of the stock reports (ensureStockStatusQueries).
void ensureStockAnalysisQueries(TDM& dm);

// ---------------------------------------------------------------- consumption filters

// The choices of the consumption screens, in the order of their boxes.
enum class ImportChoice { All, Imports, Local };
enum class FittingChoice { All, Resale, SupplyAndFit };
enum class TradeChoice { All, Retail, Wholesale };
enum class KindChoice { All, MaterialsAndPackaging, Goods, FinishedProducts };

// The filter line each choice writes into ALL_CONSOMMATION / CONSOMMATION_DEPOT: line 1 for the
// import and the article-kind choices (the one chosen last is in force), line 2 the resale choice,
// line 3 the wholesale choice. `depotScreen` gives the depot screen's text of "Produits finis".
QString importLine(ImportChoice c);
QString fittingLine(FittingChoice c);
QString tradeLine(TradeChoice c);
QString kindLine(KindChoice c, bool entryReference, bool depotScreen);

// The parameters of the consumption layouts: "du", "Au" and the six flags of Etat_Consommation
// ("import", "local", "revente", "fp", "gros", "detail": "X" when included), or the three captions of
// CONSOMMATION ("importation", "Fonctionnement", "gros_detail": the box's text, empty for "Toutes").
using Parameters = QList<std::pair<QString, QString>>;
Parameters consumptionFlags(const QString& du, const QString& au, ImportChoice i, FittingChoice f,
                            TradeChoice t);
Parameters consumptionCaptions(const QString& du, const QString& au, const QString& importText,
                               const QString& fittingText, const QString& tradeText);

// The exit lines without a wholesale or a production flag get 0, as the consumption commands do
// before opening their report (committed with the transaction's context kept).
void fillConsumptionFlags(TDM& dm);

// ---------------------------------------------------------------- dates

// The week of `today`, Monday to Sunday.
std::pair<QDate, QDate> weekOf(const QDate& today);

// ---------------------------------------------------------------- layouts

// One named layout of the report project run over the data module's datasets: each source name
// ("INVENTAIRES", "CONSOMMATION", ...) bound to its dataset as it stands, the company row as
// DOSSIERS, the parameters set; the company pictures come from `archiveFolder`.
struct LayoutRun
{
    QString layout;
    Parameters parameters;
    QList<std::pair<QString, data::Dataset*>> sources;
};
report::Document runLayout(const report::ReportProject& project, TDM& dm, const LayoutRun& run,
                           const QString& archiveFolder);

// ---------------------------------------------------------------- fetching with progress

} // namespace vorta::stock
