#pragma once
// Typed callers of the company database's stock procedures: one function per procedure, rows as
// structs. Quantities are NUMERIC(18,6) in the database and travel as double; costs and values are
// NUMERIC(18,2) and travel as Money. Every call runs in the caller's transaction, so it sees that
// transaction's uncommitted lines. Database errors (RUPTURE_STOCK, STOCK_INSUFISANT included) come out
// as db::DatabaseError.
#include "core/db/database.h"
#include "core/money/money.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace vorta::stock {

// The company's stock mode, from the company switch TAUX_IFU: 2 keeps stock by entry reference (first
// in, first out), any other value at the weighted average cost per article and depot.
enum class StockMode { AverageCost, EntryReference };
StockMode stockModeFromSwitch(const Money& tauxIfu);

// What a line stores as its entry reference: null for none (an empty or blank text), so that the lines
// drawn from a batch without a reference stay one batch with it.
QVariant storedEntryReference(const QString& ref);

// ------------------------------------------------------------------ movements (MOUVEMENTS...)

struct Movement
{
    std::optional<int> article;
    QString refEntree;
    std::optional<int> depot;
    QDate date;
    Money cost;
    double qteIni = 0, qteEnt = 0, qteSrt = 0;
    Money valIni, valEnt, valSrt;
    QString sens; // "1".."7": which kind of line produced the row
};
std::vector<Movement> movements(db::Transaction& tr);

// MOUVEMENTS_DU_AU: the INI_ figures (movements before `du`) keep the nulls of their lines.
struct PeriodMovement
{
    std::optional<int> article;
    QString refEntree;
    std::optional<int> depot;
    QDate date;
    Money cost;
    std::optional<double> iniQteIni, iniQteEnt, iniQteSrt;
    std::optional<Money> iniValIni, iniValEnt, iniValSrt;
    double qteIni = 0, qteEnt = 0, qteSrt = 0;
    Money valIni, valEnt, valSrt;
    QString sens; // "01".."07" before the period, "08".."14" inside it
};
std::vector<PeriodMovement> movementsBetween(db::Transaction& tr, const QDate& du, const QDate& au);

// EN_STOCK: opening inventory + entries - exits of the article in the depot up to `date` included.
double stockAt(db::Transaction& tr, int article, int depot, const QDate& date);
// EN_STOCK_REF_ENTREE: the same for the movements of one entry reference.
double stockAtForEntry(db::Transaction& tr, const QString& refEntree, int article, int depot,
                       const QDate& date);

// ------------------------------------------------------------------ stock lists

// A row of INVENTAIRE_DEPOT, INVENTAIRES, INVENTAIRE_DEPOT_REF_ENTREE and INVENTAIRES_REF_ENTREE.
struct StockListRow
{
    std::optional<int> depot; // INVENTAIRES only
    std::optional<int> article;
    QString ref, refEntree, designation, unite, famille;
    Money cout;
    double nbreCarton = 0, nbrePalette = 0, stockCarton = 0, stockPalette = 0;
    double stIni = 0, stEnt = 0, stSrt = 0, stock = 0;
    Money valIni, valEnt, valSrt, valeur, prixHt, prixTtc, valeurHt, valeurTtc;
};
std::vector<StockListRow> depotInventory(db::Transaction& tr, int depot, const QDate& d); // INVENTAIRE_DEPOT
std::vector<StockListRow> inventories(db::Transaction& tr, const QDate& d);               // INVENTAIRES
std::vector<StockListRow> depotInventoryByEntry(db::Transaction& tr, int depot,
                                                const QDate& d); // INVENTAIRE_DEPOT_REF_ENTREE
std::vector<StockListRow> inventoriesByEntry(db::Transaction& tr, const QDate& d); // INVENTAIRES_REF_ENTREE

// A row of the period balances INVENTAIRE_DU_AU, INVENTAIRE_DU_AU_DEPOT and their entry-reference
// versions.
struct BalanceRow
{
    std::optional<int> article;
    QString ref, refEntree, designation, unite, famille;
    double iniStIni = 0, iniStEnt = 0, iniStSrt = 0;
    Money iniValIni, iniValEnt, iniValSrt;
    double stIni = 0, stEnt = 0, stSrt = 0, stock = 0;
    Money valIni, valEnt, valSrt, cout, valeur, prixHt, prixTtc, valeurHt, valeurTtc;
};
std::vector<BalanceRow> periodBalance(db::Transaction& tr, const QDate& du, const QDate& au);
std::vector<BalanceRow> depotPeriodBalance(db::Transaction& tr, int depot, const QDate& du, const QDate& au);
std::vector<BalanceRow> periodBalanceByEntry(db::Transaction& tr, const QDate& du, const QDate& au);
std::vector<BalanceRow> depotPeriodBalanceByEntry(db::Transaction& tr, int depot, const QDate& du,
                                                  const QDate& au);

// STOCK_NOT_NORMAL: per article and depot, whatever the article.
struct StockAnomalyRow
{
    std::optional<int> article, depot;
    QString ref, designation;
    double stIni = 0, stEnt = 0, stSrt = 0, stock = 0;
    Money valIni, valEnt, valSrt, cout, valeur;
};
std::vector<StockAnomalyRow> stockAnomalies(db::Transaction& tr, const QDate& d);

struct FamilyStockRow
{
    QString famille;
    double stock = 0;
    Money valeur;
};
std::vector<FamilyStockRow> stockByFamily(db::Transaction& tr, const QDate& d); // STOCK_FAMILLE

struct ProductPriceRow
{
    int article = 0;
    QString ref, designation, unite;
    double stock = 0;
    Money cout, prix;
};
std::vector<ProductPriceRow> productList(db::Transaction& tr, const QDate& d); // LISTE_PRODUIT

struct AvailableProductRow
{
    int article = 0;
    QString ref, refEntree, designation;
    double stock = 0;
    Money valeur, cout, prixHt, prixTtc;
};
std::vector<AvailableProductRow> availableProducts(db::Transaction& tr, int depot, const QDate& d);
std::vector<AvailableProductRow> availableProductsByEntry(db::Transaction& tr, int depot, const QDate& d);

// CONSOMMATION_ALL_REF_ENTREE and CONSOMMATION_DEPOT_REF_ENTREE.
struct ConsumptionRow
{
    int article = 0;
    QString designation, refEntree;
    std::optional<int> matiere, importation, fp, gros;
    double qte = 0;
    Money cout, valeur;
};
std::vector<ConsumptionRow> consumptionByEntry(db::Transaction& tr, const QDate& d1, const QDate& d2);
std::vector<ConsumptionRow> depotConsumptionByEntry(db::Transaction& tr, const QDate& du, const QDate& au,
                                                    int depot);

// ------------------------------------------------------------------ stock cards

// A row of every stock card. Entry, exit and their values are empty where they are 0; `lineId` (the
// source line's key) and `salePrice` exist only on the cards to a date in average-cost mode.
struct CardRow
{
    std::optional<int> lineId;
    QString number;
    int article = 0;
    QDate date;
    QString label, party;
    std::optional<double> entree, sortie;
    std::optional<Money> cout;
    Money salePrice;
    std::optional<Money> valeurEntree, valeurSortie;
    double stock = 0;
    Money valeurStock, averageCost;
    QString oper; // "E" entry, "S" exit
};
std::vector<CardRow> depotStockCard(db::Transaction& tr, const QDate& d, int article,
                                    int depot); // FICHE_DE_STOCK_DEPOT
std::vector<CardRow> stockCard(db::Transaction& tr, const QDate& d, int article, int depot); // FICHE_DE_STOCK
std::vector<CardRow> periodStockCard(db::Transaction& tr, const QDate& du, const QDate& au,
                                     int article); // FICHE_DE_STOCK_DU_AU
std::vector<CardRow> depotPeriodStockCard(db::Transaction& tr, int depot, const QDate& du, const QDate& au,
                                          int article); // FICHE_DE_STOCK_DU_AU_DEPOT
std::vector<CardRow> depotStockCardByEntry(db::Transaction& tr, const QDate& d, int article, int depot,
                                           const QString& refEntree); // FICHE_DE_STOCK_DEPOT_REF_ENTREE
std::vector<CardRow> stockCardByEntry(db::Transaction& tr, const QDate& d, int article,
                                      const QString& refEntree); // FICHE_DE_STOCK_REF_ENTREE
std::vector<CardRow> periodStockCardByEntry(db::Transaction& tr, const QDate& du, const QDate& au,
                                            int article,
                                            const QString& refEntree); // FICHE_DE_STOCK_DU_AU_REF_ENTREE
std::vector<CardRow> depotPeriodStockCardByEntry(db::Transaction& tr, int depot, const QDate& du,
                                                 const QDate& au, int article,
                                                 const QString& refEntree); // FCH_STOCK_DUAU_DPT_REF_ENTREE

// ------------------------------------------------------------------ average cost

// PAMP_DEPOT: the running average of the depot card at `d`; empty when the article never moved there.
std::optional<Money> depotAverageCost(db::Transaction& tr, int article, int depot, const QDate& d);
// PAMP: the all-depot average of the opening inventory and the purchase-side lines.
Money averageCost(db::Transaction& tr, int article, const QDate& d);
// UPDATE_PAMP: re-costs consumption, production output, invoices and delivery notes at the average.
void recomputeAverageCosts(db::Transaction& tr);
// UPDATE_COUT_REF_ENTREE: the same in entry-reference mode, at the cost of each line's reference.
void recomputeEntryCosts(db::Transaction& tr);

// ------------------------------------------------------------------ server-side checks
// Each raises the database exception RUPTURE_STOCK (STOCK_INSUFISANT for checkStock) when the stock of
// the depot would turn negative; an empty `refEntree` checks the whole article.

void checkExitOnCard(db::Transaction& tr, const QDate& du, int article, int depot, double quantity,
                     const QString& refEntree); // VERIF_FICHE_DE_STOCK_DEPOT
void checkEntryLineChange(db::Transaction& tr, const QDate& oldDate, const QDate& newDate, int article,
                          int depot, double oldQuantity, double newQuantity,
                          const QString& refEntree); // VRF_FCH_STK_DPT_DTE_UPD_E
void checkExitLineChange(db::Transaction& tr, const QDate& oldDate, const QDate& newDate, int article,
                         int depot, double oldQuantity, double newQuantity,
                         const QString& refEntree); // VRF_FCH_STK_DPT_DTE_UPTE_S
void checkStock(db::Transaction& tr, int article, int depot, const QDate& date, double oldQuantity,
                double newQuantity, const QString& refEntree); // VERIFIER_STOCK

} // namespace vorta::stock
