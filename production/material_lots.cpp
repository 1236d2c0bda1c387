/*
 * Reads what each entry lot of a material holds in a depot and splits a needed quantity over those
 * lots. materialLots nets the movements by reference and sorts the result; drawOnLots walks its
 * list in the order given, so that sort decides which goods leave first. The taken map carries
 * state from one draw to the next, so the draws of one run must share it.
 */
#include "production/material_lots.h"

#include <algorithm>
#include <tuple>

namespace vorta::production {

std::vector<MaterialLot> materialLots(db::Transaction& tr, int material, int depot, const QDate& date,
                                      const std::map<QString, Decimal>& givenBack)
{
    db::Query q(tr, QStringLiteral("SELECT REF_ENTREE, MIN(DATE_OPER), MAX(COUT), "
                                   "SUM(QTE_INI) + SUM(QTE_ENT) - SUM(QTE_SRT) FROM VIEW_MOUVEMENTS "
                                   "WHERE ID_ARTICLE = :A AND ID_MAGAZIN = :M AND DATE_OPER <= :D "
                                   "GROUP BY REF_ENTREE"));
    q.bind(QStringLiteral("A"), material);
    q.bind(QStringLiteral("M"), depot);
    q.bind(QStringLiteral("D"), date);
    q.open();
    std::vector<MaterialLot> lots;
    while (q.next()) {
        MaterialLot l{q.value(0).toString(), q.value(1).toDate(), moneyFromVariant(q.value(2)),
                      Decimal::fromVariant(q.value(3)).value_or(Decimal())};
        if (const auto back = givenBack.find(l.ref); back != givenBack.end())
            l.stock += back->second;
        // Tested after the give-back, so a lot now at 0 whose stored lines took 5 is kept with 5.
        if (l.stock > Decimal())
            lots.push_back(l);
    }
    std::sort(lots.begin(), lots.end(), [](const MaterialLot& a, const MaterialLot& b) {
        return std::tie(a.first, a.ref) < std::tie(b.first, b.ref);
    });
    return lots;
}

LotDraw drawOnLots(const std::vector<MaterialLot>& lots, Decimal quantity, std::map<QString, Decimal>& taken)
{
    LotDraw draw;
    Decimal left = quantity;
    for (const MaterialLot& lot : lots) {
        if (!(left > Decimal()))
            break;
        // Held by reference so that the share is recorded in the caller's map. With lots of 4 and
        // 10, a draw of 6 takes 4 and 2; a second draw of 9 skips the first lot, takes 8 and
        // leaves 1 uncovered.
        Decimal& already = taken[lot.ref];
        const Decimal stock = lot.stock - already;
        if (!(stock > Decimal()))
            continue;
        const Decimal share = stock < left ? stock : left;
        already += share;
        draw.shares.push_back({lot.ref, share, stock, lot.cost});
        left -= share;
    }
    draw.uncovered = left > Decimal() ? left : Decimal();
    return draw;
}

} // namespace vorta::production
