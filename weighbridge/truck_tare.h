#pragma once
// A truck's tare (CAMION.TARE, DATE_TARE), what it weighs empty. It is a fact of the truck, written by a
// transaction of its own the moment the truck is tared: never a commit of what the session holds
// pending, never lost with another screen's "Annuler".
#include "core/money/money.h"

#include <QList>
#include <QVariant>
#include <utility>

namespace vorta::db {
class Database;
}

namespace vorta::weighbridge {

struct TruckTare
{
    Money tare;
    QVariant date; // null when the truck was never tared
};

// Writes the truck's tare and its date by a transaction of its own on `db`, committed at once, and
// returns what the truck had before. Throws DatabaseError (a lock conflict while another workstation
// changes the truck, uncommitted; nothing is written then).
TruckTare recordTruckTare(db::Database& db, const QVariant& truck, Money tare, const QVariant& date);

// The tares a ticket being weighed wrote to its trucks, each truck's earlier tare kept so that a ticket
// given up puts them back, as it found them; a ticket saved keeps them.
class WeighedTares
{
public:
    void record(db::Database& db, const QVariant& truck, Money tare, const QVariant& date);
    // Puts every earlier tare back (each by its own save) and forgets them.
    void putBack(db::Database& db);
    // The ticket was saved: its tares stay.
    void keep() { m_before.clear(); }
    bool isEmpty() const { return m_before.isEmpty(); }

private:
    QList<std::pair<QVariant, TruckTare>> m_before;
};

} // namespace vorta::weighbridge
