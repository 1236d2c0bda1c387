#pragma once
// The logic of the direct purchase-and-sale screen TACHAT_VENTE: a load bought from a supplier and
// delivered straight to a customer on a hired truck. One "Valider" writes the purchase receipt (kind 2)
// and the resale (an invoice or a delivery note) with its transport price and expenses, through the
// purchase save and the sales save of the shared machinery, under one savepoint: both documents or
// neither. The resale is numbered in its own series and its line is checked against the stock like
// any sale; the supplier's invoice number stays the purchase's NUM_FACT.
//
// Works on the data module's ENTET_ENTREES / ENTREES and ENTET_SORTIES / SORTIES with the purchase,
// entry-line and sales rules installed; the screen's choices come in a DirectTrip.
#include "core/commands/rights.h"
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/money/money.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <vector>

namespace vorta {
class TDM;
}
namespace vorta::rules {
class StockGuard;
}

namespace vorta::weighbridge {

// One row of the screen's expense list.
struct TransportExpense
{
    QString label; // LIBELLE
    Money amount;  // MNT
};

// What the screen holds when "Valider" is pressed. Empty QVariants are boxes left empty.
struct DirectTrip
{
    QDate date;
    QString supplierInvoice; // "Num facture fournisseur"
    QVariant supplier, purchaseMode, product, depot, customer, saleMode, truck, driver, route;
    QString truckText, driverText, destinationText; // what the boxes show
    QString observation;
    double quantity = 0;
    Money purchasePrice, salePrice; // "P.U." of each side
    double transportQuantity = 0;   // follows the quantity
    Money transportPrice;
    int saleKind = 1; // 1 "Facture", 2 "B. L."
    std::vector<TransportExpense> expenses;
};

// What a "Valider" wrote: the keys of the documents (empty when that side was not written) and the
// resale's number.
struct DirectTripSaved
{
    bool saved = false;
    QVariant purchase, sale;
    QString saleNumber;
};

class DirectPurchaseSale
{
public:
    // `stockGuard`: the guard of the sales lines (null: not tested, as the sales rules then do).
    DirectPurchaseSale(TDM& dm, UserInteraction& ui, const Clock& clock, QString userName,
                       rules::StockGuard* stockGuard);

    // ---- the boxes' exits
    // Whether `date` lies in the fiscal year (EXER_DU..EXER_AU); says "Date hors exercice...!" when not.
    bool dateExit(const QDate& date);
    // The unit price of the supplier's latest purchase line of the product (0 without one).
    Money lastPurchasePrice(const QVariant& product, const QVariant& supplier);
    // The price proposed to the customer: its price list's, else the purchase price raised by the
    // article's margin rate TAUX_M1 (2 decimals), else by its fixed margin MARGE1, else PRIX_V1.
    Money proposedSalePrice(const QVariant& customer, const QVariant& product, const Money& purchasePrice);
    // The route's transport unit price (0 for an unknown route).
    Money routePrice(const QVariant& route);
    // The driver of exactly that name, added (uncommitted: the next "Valider" commits it, "Fermer"
    // drops it) when there is none; empty for an empty name.
    QVariant driverNamed(const QString& name);
    // The truck of exactly that registration, added the same way.
    QVariant truckNamed(const QString& registration);

    // ---- "Valider"
    // Writes the purchase (when a product and a supplier are chosen) and the resale with its transport
    // and expenses (when a product and a customer are chosen), then commits. Any refusal (date outside
    // the year, the stock, a number that cannot be drawn, a database error) writes nothing, says why in
    // French and leaves the driver and truck rows added since the last save as they were. Without a
    // product nothing is written and what is pending is committed.
    // A purchase needs the right to add local purchases, the sale the right to add documents of its
    // kind: without it "Valider" writes nothing and says so as the menu does.
    DirectTripSaved save(const DirectTrip& trip);
    // Whose rights "Valider" asks (the data module's ROLES when none is set).
    void setRights(RightsLookup rights) { m_rights = std::move(rights); }

    // "Fermer": everything not committed since the last save goes (drivers and trucks added).
    void close();

private:
    QVariant writePurchase(const DirectTrip& trip);
    QVariant writeSale(const DirectTrip& trip, QString& number);
    void writeExpenses(const QVariant& sale, const DirectTrip& trip);
    QVariant namedRow(const char* dataset, const char* column, const char* key, const QString& text);
    void putDatasetsBack();

    TDM& m_dm;
    UserInteraction& m_ui;
    const Clock& m_clock;
    QString m_user;
    rules::StockGuard* m_guard;
    RightsLookup m_rights;
};

namespace direct_texts {
inline constexpr auto kOutsideYear = "Date hors exercice...!";
inline constexpr auto kNotSaved =
    "Enregistrement impossible : %1\nNi l'achat ni la vente n'ont été enregistrés.";
} // namespace direct_texts

} // namespace vorta::weighbridge
