#pragma once
// The weighbridge tickets (BULLETIN_PESEES), a document family of their own: saving a new or modified
// ticket through the family's save (one savepoint, the number drawn under the series lock so that two
// workstations never share one), deleting and locking through the family's list. Each operation
// commits (commit retaining of TR_VORTA) or leaves nothing.
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/money/money.h"
#include "documents/check_result.h"
#include "weighbridge/truck_tare.h"

#include <QDate>
#include <QVariant>
#include <optional>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}
namespace vorta::documents {
struct DocumentSchema;
}

namespace vorta::weighbridge {

namespace ticket_texts {
inline constexpr auto kTruckRequired = "Choisir le matrcule...!";
inline constexpr auto kPartyRequired = "Choisir le Client/Fournisseur...!";
inline constexpr auto kProductRequired = "Choisir le produit...!";
inline constexpr auto kGrossBelowTare = "Erreur valeurs entre Brure et Tare...!";
inline constexpr auto kConfirmDelete = "Confirmer la supprression...?";
inline constexpr auto kTicketGone = "Ce bulletin n'existe plus : un autre poste l'a supprimé.";
inline constexpr auto kLocked = "Document verouillé";
inline constexpr auto kChangeTare = "Voulez vous changer le tare...?";
inline constexpr auto kChangeGross = "Voulez vous changer le poids brute...?";
inline constexpr auto kUndoTare = "Voullez vous annuler la modification du tare...?";
inline constexpr auto kUndoGross = "Voullez vous annuler la modification du brute...?";
} // namespace ticket_texts

// The register's list: the tickets weighed from `from` to `to` (whole days) with the truck, driver,
// route, third party and product they name, in weighing order. Its select line kTicketFilterSlot takes
// the filter row's conditions (columns from code, the typed values as parameters).
inline constexpr auto kTicketList = "BULLETIN_PESEES_LISTE";
inline constexpr auto kTicketFilterSlot = "TICKET_FILTER";
data::Dataset& openTicketList(TDM& dm, const QDate& from, const QDate& to);

// The series of the ticket numbers in VERROU_SERIES, and the data module's dataset of one ticket.
inline constexpr auto kTicketSeries = "BULLETIN_PESEES.NUM_BUL";
inline constexpr auto kTicketDataset = "BULLETIN_PESEES";

// The family: the data module's ticket dataset BULLETIN_PESEES (one ticket, parameter ID_BUL) as its
// header, no lines, one series numbered by NUM_BUL_PESEES, five digits left-padded; a new ticket is
// stored by "Valider" alone; its lock column needs the VEROUILLER right; no closing, no date check.
const documents::DocumentSchema& ticketSchema();
// The ticket dataset opened on ticket `id` (no row for a null id: a new ticket is appended to it).
data::Dataset& openTicket(TDM& dm, const QVariant& id);

struct TicketEntry
{
    std::optional<qint64> id; // the ticket opened with "Modifier"; empty for a new one
    bool purchase = false;    // "Achats"
    QVariant truck, party, article, driver, destination, carrier;
    qint64 tare = 0, gross = 0;
    bool tareWeighed = false, grossWeighed = false, automatic = true;
    Money unitPrice;
    bool flatPrice = false;
    Money transportPrice;
    bool flatTransport = false;
    int unite = 1000;
};

struct SavedTicket
{
    qint64 id = 0;
    QString number;
};

class TicketRegister
{
public:
    // `userId`: the logged-in user, whose VEROUILLER right the lock column reads again; -1: the
    // right passed to lockClicked.
    TicketRegister(TDM& dm, UserInteraction& ui, const Clock& clock, qint64 userId = -1);

    // What "Valider" checks first, in order; a refusal is said and names the box to go back to.
    documents::CheckResult check(const TicketEntry& entry);
    // "Valider": checked, then saved. A refusal or a failure says why; `result` gets the check's answer.
    std::optional<SavedTicket> save(const TicketEntry& entry, documents::CheckResult* result = nullptr);
    // "Supprimer": an unlocked ticket, after confirmation. True when deleted.
    bool remove(qint64 id);
    // Double click on the list: on the lock column a user who may unlock switches the lock, anyone
    // else is told "Document verouillé"; an unlocked ticket is locked in every other case.
    void lockClicked(qint64 id, bool onLockColumn, bool mayUnlock);
    // "Annuller" of a modification: the tares its weighing wrote to trucks are put back, and the ticket
    // is locked again and committed.
    void changeGivenUp(qint64 id, WeighedTares& tares);
    // "Modifier" may open the ticket: it is not locked.
    bool isUnlocked(qint64 id);

private:
    TDM& m_dm;
    UserInteraction& m_ui;
    const Clock& m_clock;
    qint64 m_userId;
};

} // namespace vorta::weighbridge
