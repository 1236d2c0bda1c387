/*
 * Carries the cost of an entry's article lines over to later exits, by reading the lines into
 * memory and then calling the database procedure once for each of them.
 */
#include "purchases/recost.h"

#include <vector>

namespace vorta::purchases {

void recostLaterExits(db::Transaction& tr, const QVariant& headerId, const QDate& date, bool byLot)
{
    struct Line
    {
        // Held as QVariant so that a null depot, cost or lot is passed on as null instead of
        // turning into 0.
        QVariant article, depot, cost, lot;
    };
    std::vector<Line> lines;
    {
        // Lines without an article are left out, and an entry with none left makes no call. The
        // enclosing block ends this query before the first update starts.
        db::Query q(tr,
                    QStringLiteral("SELECT ID_ARTICLE, ID_MAGAZIN, COUT_ACHAT, REF_ENTREE FROM ENTREES "
                                   "WHERE ID_ENTETE = :ID AND ID_ARTICLE IS NOT NULL ORDER BY ID_ENTREE"));
        q.bind(QStringLiteral("ID"), headerId);
        q.open();
        while (q.next())
            lines.push_back(
                {q.fieldValue(QStringLiteral("ID_ARTICLE")), q.fieldValue(QStringLiteral("ID_MAGAZIN")),
                 q.fieldValue(QStringLiteral("COUT_ACHAT")), q.fieldValue(QStringLiteral("REF_ENTREE"))});
    }
    for (const Line& l : lines)
        db::executeSql(
            tr, QStringLiteral("EXECUTE PROCEDURE RECALCUL_COUTS_SORTIES(:A, :M, :D, :BY_LOT, :COUT, :LOT)"),
            {{QStringLiteral("A"), l.article},
             {QStringLiteral("M"), l.depot},
             {QStringLiteral("D"), date},
             {QStringLiteral("BY_LOT"), byLot ? 1 : 0},
             {QStringLiteral("COUT"), l.cost},
             {QStringLiteral("LOT"), l.lot}});
}

} // namespace vorta::purchases
