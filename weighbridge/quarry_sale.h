#pragma once
// "Valider" of the quarry sale: the weighed load saved as a sales document of the calling list's kind,
// numbered in that kind's series, with the customer's settlement when money was collected, all in the
// documents writer's one savepoint of TR_VORTA and committed once at its end. A numbering failure, a missing
// reference or a database error stops the save with its French reason, and nothing is written.
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/money/money.h"
#include "documents/document_login.h"
#include "weighbridge/weighed_sale.h"

#include <QDate>
#include <QVariant>
#include <functional>
#include <optional>

namespace vorta {
class TDM;
}
namespace vorta::db {
class Transaction;
}

namespace vorta::weighbridge {

namespace quarry_texts {
inline constexpr auto kTruckRequired = "Champs matricule obligatoire...!";
inline constexpr auto kCustomerRequired = "Champs client obligatoire...!";
inline constexpr auto kProductRequired = "Champs produit obligatoire...!";
inline constexpr auto kPurchasesNotSaved =
    "En mode « Achats », cet écran n'enregistre pas la pesée : il imprime le bulletin libre (second "
    "« Imprimer »).\nLes pesées d'achat s'enregistrent dans « Bulletins de pesées ».\nRien n'a été "
    "enregistré.";
inline constexpr auto kNoSalesDepot =
    "Le dépôt de vente n'est pas choisi : le bon ne saurait de quel dépôt sortir la marchandise.\n"
    "Choisissez le « Dépôt de vente » dans « Paramètres ».\nRien n'a été enregistré.";
inline constexpr auto kNoAccount =
    "Compte obligatoire : le montant encaissé n'a pas de compte de trésorerie.";
inline constexpr auto kRegistrationTooLong =
    "Matricule du camion : %1 sur le bon de livraison. Raccourcissez-le dans la fiche du camion.";
inline constexpr auto kSaveFailed = "Le bon n'a pas été enregistré : %1\nRien n'a été enregistré.";
inline constexpr auto kNotStable = "Balance n'est pas stable...!";
inline constexpr auto kNotStableWait = "Balance n'est pas stable veuillez patientez...!";
inline constexpr auto kSelectTruck = "Selectionnez le matricule du camion SVP...!";
inline constexpr auto kSelectProduct = "Selectionnez le produit à peser...!";
inline constexpr auto kConfirmTare = "Voullez vous tarrer ce camion...?";
inline constexpr auto kCustomerMissing = "Client obligatoire";
inline constexpr auto kProductMissing = "Produit obligatoire";
} // namespace quarry_texts

// The unit price the quarry sale proposes once the product is chosen: the customer's catalogue price
// of the article (masterdata::cataloguePrice, the rule every sale reads), else the article's sale
// price PRIX_V1 (0 when it has none). No customer: PRIX_V1.
Money quarryUnitPrice(db::Transaction& tr, const QVariant& customer, const QVariant& article);

// What the screen holds when "Valider" is pressed.
struct QuarrySaleEntry
{
    int kind = 2; // the calling sales list's kind
    QDate date;
    bool purchases = false; // the switch on "Achats"
    QVariant truck;         // CAMION.ID_CAMION
    QVariant driver;        // CHAUFFEURS.ID_CHAUFFEUR, null when none is chosen
    QVariant customer;      // CLIENTS.ID_CLIENT
    QVariant article;       // ARTICLES.ID_ART
    QVariant paymentMode;   // REGLEMENTS.ID_REGLEMENT
    Money tare, gross;
    QDate tareDate;
    Money unitPrice, discount, transportUnitPrice;
    Money collected; // "Encaisser"
    int unite = 1000;
};

enum class QuarryBox { None, Truck, Customer, Product };

struct QuarrySaveResult
{
    bool saved = false;
    QuarryBox focus = QuarryBox::None; // where the refusal sends the focus
    WrittenSale sale;
    std::optional<qint64> settlement; // REGL_TIERS.ID_REGL
};

class QuarrySale
{
public:
    // `chooseAccount`: the treasury-account list shown when the payment mode names no account; the
    // account chosen, or nothing.
    QuarrySale(TDM& dm, UserInteraction& ui, const Clock& clock, documents::DocumentLogin login,
               std::function<std::optional<int>()> chooseAccount = {});

    QuarrySaveResult save(const QuarrySaleEntry& entry);

private:
    // The entry's refusals, said in French (`focus` where they send it); the sales depot when it may be
    // saved.
    QVariant checkEntry(const QuarrySaleEntry& entry, QuarryBox& focus);
    WeighedSale weighedSale(const QuarrySaleEntry& entry, const QVariant& depot);
    void settle(const QuarrySaleEntry& entry, QuarrySaveResult& result);
    qint64 writeSettlement(const QuarrySaleEntry& entry, const WrittenSale& sale);

    TDM& m_dm;
    UserInteraction& m_ui;
    const Clock& m_clock;
    documents::DocumentLogin m_login;
    std::function<std::optional<int>()> m_chooseAccount;
};

} // namespace vorta::weighbridge
