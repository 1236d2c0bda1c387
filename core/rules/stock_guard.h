#pragma once
// What the sales line rules ask of the stock guard before a line that takes stock out is posted.
#include <QDate>
#include <QString>
#include <optional>

namespace vorta::rules {

class StockGuard
{
public:
    virtual ~StockGuard() = default;

    // May `quantity` of `article` leave `depot` on `date` (drawn on the entry reference `refEntree`
    // in entry-reference mode), in place of what the stored line `lineId` (empty for a new line)
    // took out until now, without a balance turning negative at that date or later in the year? Empty
    // optional: yes. Otherwise the refusal, carrying the guard's own French message for a later negative
    // balance, or an empty text when the stock at the date itself is short (the caller then says "Quantité
    // insuffisante en stock").
    //
    // Called only for lines of a stock-managed article (GESTION_STOCK 1, not a service) that take
    // stock out (DESTOCKER 1, not a credit note or a return), inside a savepoint of the open
    // transaction that is rolled back once it has answered: a guard may store the line to test it,
    // nothing it writes stays, and a refused line leaves nothing posted.
    virtual std::optional<QString> check(qint64 article, qint64 depot, const QDate& date, double quantity,
                                         std::optional<qint64> lineId, const QString& refEntree) = 0;
};

} // namespace vorta::rules
