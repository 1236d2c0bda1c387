#pragma once
// The weighbridge tickets (BULLETIN_PESEES): saving a new or modified ticket, numbering a new one
// under the series lock so that two workstations never share a number, deleting and locking. Each
// operation commits (commit retaining of TR_VORTA) or leaves nothing.
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/money/money.h"

#include <QDate>
#include <QVariant>
#include <optional>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}

namespace vorta::weighbridge {

namespace ticket_texts {
inline constexpr auto kTruckRequired = "Choisir le matrcule...!";
inline constexpr auto kPartyRequired = "Choisir le Client/Fournisseur...!";
inline constexpr auto kProductRequired = "Choisir le produit...!";
inline constexpr auto kGrossBelowTare = "Erreur valeurs entre Brure et Tare...!";
inline constexpr auto kConfirmDelete = "Confirmer la supprression...?";
inline constexpr auto kLocked = "Document verouillé";
inline constexpr auto kChangeTare = "Voulez vous changer le tare...?";
inline constexpr auto kChangeGross = "Voulez vous changer le poids brute...?";
inline constexpr auto kUndoTare = "Voullez vous annuler la modification du tare...?";
inline constexpr auto kUndoGross = "Voullez vous annuler la modification du brute...?";
inline constexpr auto kSaveFailed = "Le bulletin n'a pas été enregistré : %1\nRien n'a été enregistré.";
} // namespace ticket_texts

// The register's list: the tickets weighed from `from` to `to` (whole days) with the truck, driver,
// route, third party and product they name, in weighing order. Its select line kTicketFilterSlot takes
// the filter row's conditions (columns from code, the typed values as parameters).
inline constexpr auto kTicketList = "BULLETIN_PESEES_LISTE";
inline constexpr auto kTicketFilterSlot = "TICKET_FILTER";
data::Dataset& openTicketList(TDM& dm, const QDate& from, const QDate& to);

// The series of the ticket numbers in VERROU_SERIES.
inline constexpr auto kTicketSeries = "BULLETIN_PESEES.NUM_BUL";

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

enum class TicketBox { None, Truck, Party, Product, Net };

struct SavedTicket
{
    qint64 id = 0;
    QString number;
};

// The number after `highest` (the highest number the tickets' digits make, empty without any):
// highest + 1, left-padded with "0" to five digits.
QString nextTicketNumber(std::optional<qint64> highest);

class TicketRegister
{
public:
    TicketRegister(TDM& dm, UserInteraction& ui, const Clock& clock);

    // "Valider". A refusal says why and names the box in `focus`.
    std::optional<SavedTicket> save(const TicketEntry& entry, TicketBox* focus = nullptr);
    // "Supprimer": an unlocked ticket, after confirmation. True when deleted.
    bool remove(qint64 id);
    // Double click on the list: on the lock column a user who may unlock switches the lock, anyone
    // else is told "Document verouillé"; an unlocked ticket is locked in every other case.
    void lockClicked(qint64 id, bool onLockColumn, bool mayUnlock);
    // "Modifier" may open the ticket: it is not locked.
    bool isUnlocked(qint64 id);

private:
    TDM& m_dm;
    UserInteraction& m_ui;
    const Clock& m_clock;
};

} // namespace vorta::weighbridge
