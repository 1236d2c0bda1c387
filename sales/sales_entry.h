#pragma once
// The logic of the sales entry screen `TEDIT_VENTE` for one document of the list's kind: its set-up,
// the checks made when the user leaves each header box, entering and leaving the line grid, the
// register control of the customer, cancelling and saving. The screen binds its boxes to the current
// row of `ENTET_SORTIES` and its grid to `SORTIES`, and calls these functions from its handlers.
//
// Everything the screen writes stays uncommitted until the save commits it: the document's stay
// (documents::EntryStay) starts when the screen opens, so that "Annuler" takes back everything, a new
// document's header included.
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/db/savepoint.h"
#include "documents/check_result.h"
#include "documents/document_life.h"
#include "sales/register_control.h"
#include "sales/sales_common.h"
#include "sales/sales_login.h"
#include "sales/save_sales_document.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vorta {
class TDM;
class TDM_REF_ENTREE;
} // namespace vorta
namespace vorta::rules {
class StockGuard;
}

namespace vorta::sales {

// The dialogs the counter-sale set-up opens when nothing is flagged for counter sales yet: the
// payment-mode editor over `REGLEMENTS`, the accounts list over `COMPTES`, the depots list over
// `MAGAZINS`. Each may change the flags and leaves its dataset on the row the user ended on.
struct CounterSaleEditors
{
    std::function<void()> paymentModes, accounts, depots;
};

struct EntryOptions
{
    int kind = 1;                            // the list's kind
    bool inserted = false;                   // a document added by "Ajouter"
    RegisterPortal* portal = nullptr;        // null: no portal settings (the control passes)
    rules::StockGuard* stockGuard = nullptr; // the line rules' guard, re-asked by the save
    // The entry-reference data module; null (or a company not keeping stock by entry reference):
    // the lines pick from the central module's list of articles for sale.
    TDM_REF_ENTREE* refModule = nullptr;
    // A lot sale: the lots the lines pick from, read again on the document's depot and date each
    // time the grid is entered (as the per-reference list is). Null: the lists above.
    data::Dataset* lotList = nullptr;
    const documents::DocumentSchema* schema = nullptr; // as the list numbers (EntryRequest::schema)
    CounterSaleEditors editors;
};

// What the screen shows of its columns (FormShow).
struct EntryDisplay
{
    bool pricesEditable = true; // rights row 42 "Modifier prix de ventes"
    bool pallets = false;       // PARAMETRES.USE_PALETTE
    bool distance = false;      // PARAMETRES.TRANSPORT
    bool quality = false;       // PARAMETRES.GEST_QUALITE
};

class SalesEntry
{
public:
    // FormCreate: remembers the date at opening, starts the document's stay and, for a new
    // counter sale, picks the counter customer "C0000" (creating it when absent), the payment mode,
    // treasury account and depot flagged for counter sales, today's date and REGLEE 1.
    SalesEntry(TDM& dm, UserInteraction& ui, const Clock& clock, SalesLogin login, EntryOptions options);
    ~SalesEntry();
    SalesEntry(const SalesEntry&) = delete;
    SalesEntry& operator=(const SalesEntry&) = delete;

    int kind() const { return m_options.kind; }
    bool inserted() const { return m_options.inserted; }
    // The company keeps stock by entry reference (read when the screen opens): the lines pick from
    // the per-reference list of the entry-reference module.
    bool entryReference() const { return m_entryReference; }
    // The list the lines pick from: the per-reference list in entry-reference mode, else the central
    // list of articles for sale.
    data::Dataset& articleList() const;

    // FormShow: the customer lists offer only customers (or mixed third parties) that are not blocked;
    // a counter sale dated after the fiscal year takes its last day.
    EntryDisplay show();
    // FormClose: forgets the depots' next numbers and puts the customers query back.
    void close();

    // ---- header boxes
    documents::CheckResult
    dateExit(); // fiscal year, warnings before the last date of the kind or on a change
    // Required, a depot first (the number goes back to what it was when the entry started), unique
    // per kind and depot for a new document.
    documents::CheckResult numberExit();
    documents::CheckResult customerExit(); // balance, wholesale flag, fraud-list warning, register control
    void depotEnter();
    documents::CheckResult depotExit(); // issuer identity of the depot, next number of the depot
    void truckExit(const QString& shownMatricule);
    void driverExit(const QString& shownName);
    void destinationExit(const QString& shownDestination);
    void franchiseClicked(bool ticked);

    // ---- line grid
    // Refuses an incomplete header; opens the list the lines pick from on the document's depot, date
    // and id (the plain list only when one of them changed, the per-reference list every time);
    // stores a new header (uncommitted) and appends the first line of an empty document (focus Lines).
    documents::CheckResult gridEnter(const std::function<void()>& working = {});
    // Cancels a line without article, posts the line being edited (false, with the rule's message,
    // when it is refused) and brings the header totals up to date.
    bool gridExit();

    // ---- register control of the customer
    CustomerRegisterControl& registerControl() { return m_control; }

    // "Annuler": a new document leaves nothing stored, a changed one goes back to what was stored.
    void cancel();
    // "Valider" (see SaveSalesDocument::save); true when committed.
    bool save();
    SaveSalesDocument& saver() { return m_save; }

private:
    void counterSaleSetUp();
    QVariant locateFlagged(data::Dataset& target, const QString& key, const QString& flaggedSql,
                           const QString& message, const std::function<void()>& editor);
    data::Dataset& header() const;
    data::Dataset& lines() const;

    TDM& m_dm;
    UserInteraction& m_ui;
    const Clock& m_clock;
    SalesLogin m_login;
    EntryOptions m_options;
    NoRegisterPortal m_noPortal;
    CustomerRegisterControl m_control;
    SaveSalesDocument m_save;
    QDate m_dateAtOpen;
    QVariant m_numberAtOpen;
    QVariant m_depotAtEnter;
    bool m_entryReference = false;
    documents::EntryStay m_stay;
};

// Messages of the entry screen.
namespace entry_texts {
inline constexpr auto kDateRequired = "Date facture obligatoire";
inline constexpr auto kEarlierDate =
    "Vous allez ajouter une facture à une date anterieur à celle de la dernière facture";
inline constexpr auto kDateChanged =
    "Attention..! changement de la date peut provoquer une rupture des stocks";
inline constexpr auto kNumberRequired = "N° Facture obligatoire";
inline constexpr auto kDepotFirst = "Choisir dépôt de vente...!";
inline constexpr auto kNumberExists = "N° Facture existe";
inline constexpr auto kCustomerRequired = "Nom client obligatoire";
inline constexpr auto kFraudList = "Attention ce client est enregistrer dans la liste des fraudeurs";
inline constexpr auto kDepotRequired = "Dépôt obligatoire";
inline constexpr auto kGridNumberRequired = "N° facture obligatoire";
inline constexpr auto kNoCounterMode =
    "Vous devez selectionner un mode de règlement pour les ventes au comptoire";
inline constexpr auto kNoCounterAccount =
    "Vous devez selectionner un compte de tresorerie pour les ventes au comptoire";
inline constexpr auto kNoCounterDepot = "Vous devez selectionner un dépot pour les ventes au comptoire";
} // namespace entry_texts

} // namespace vorta::sales
