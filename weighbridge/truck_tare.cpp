/*
 * Writes a truck's empty weight in a transaction of its own and remembers what was there before.
 * WeighedTares collects those earlier values while a ticket is being weighed, and then either
 * forgets them or writes them back through the same function.
 */
#include "weighbridge/truck_tare.h"

#include "core/db/database.h"

namespace vorta::weighbridge {

TruckTare recordTruckTare(db::Database& db, const QVariant& truck, Money tare, const QVariant& date)
{
    db::Transaction own(db);
    TruckTare before;
    {
        db::Query q(own, QStringLiteral("select TARE, DATE_TARE from CAMION where ID_CAMION = :ID"));
        q.bind(QStringLiteral("ID"), truck);
        q.open();
        if (q.next()) {
            before.tare = moneyFromVariant(q.value(0));
            before.date = q.value(1);
        }
    }
    db::executeSql(own, QStringLiteral("update CAMION set TARE = :T, DATE_TARE = :D where ID_CAMION = :ID"),
                   {{QStringLiteral("T"), QVariant::fromValue(tare)},
                    {QStringLiteral("D"), date},
                    {QStringLiteral("ID"), truck}});
    own.commit();
    return before;
}

void WeighedTares::record(db::Database& db, const QVariant& truck, Money tare, const QVariant& date)
{
    const TruckTare before = recordTruckTare(db, truck, tare, date);
    // The new tare is already written at this point; the search only decides whether to remember
    // the old one.
    for (const auto& kept : std::as_const(m_before))
        if (kept.first == truck)
            return; // the earliest tare is the one to put back
    m_before.append({truck, before});
}

void WeighedTares::putBack(db::Database& db)
{
    // Latest first, so that a truck tared twice ends as it was found.
    while (!m_before.isEmpty()) {
        // These names refer into the list's last entry, so it is removed only after the write. If
        // the write throws, the entry is still there.
        const auto& [truck, before] = m_before.constLast();
        recordTruckTare(db, truck, before.tare, before.date);
        m_before.removeLast();
    }
}

} // namespace vorta::weighbridge
