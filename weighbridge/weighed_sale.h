#pragma once
// A sales document made from a weighing, as the quarry sale saves it and a ticket's transfer writes
// it: one header with the load's weights and transport, one line of the weighed product costed at its
// depot's average cost, the totals by the sales family's rule (with the payment mode's stamp duty), and
// the customer's balance before and after it. Written through the documents writer of the sales family,
// inside the caller's write (its savepoint); nothing is committed here.
#include "core/money/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace vorta::db {
class Transaction;
}
namespace vorta::documents {
class DocumentWriter;
}

namespace vorta::weighbridge {

struct WeighedSale
{
    int kind = 2; // NATURE_SORTIE; the number is drawn in this kind's series
    QDate date;
    QDateTime moment; // DATETIME_PIECE
    int customer = 0;
    QVariant paymentMode; // ID_REGLEMENT
    QVariant depot;       // ID_MAGAZIN (the company's sales depot)
    int article = 0;
    Money quantity;
    Money unitPrice;
    Money discount; // REMISE of the header
    Money tare, gross;
    QDate tareDate;
    Money transportUnitPrice, transportQuantity, transportAmount;
    QVariant truck, carrier, driver, destination; // null when not chosen
    QString registration, driverName, destinationName;
    QString user;
};

// The sale's driver `driver` with the name its record gives; none when it is not chosen or is gone.
void setDriver(db::Transaction& tr, WeighedSale& sale, const QVariant& driver);

struct WrittenSale
{
    qint64 document = 0; // ID_ENT_SORT
    qint64 line = 0;     // ID_SORTIE of the weighed line
    QString number;      // NUM_PIECE
    Money ht, vat, ttc, stamp, total;
};

// Writes a new document (numbered in the series of `sale.kind`, or of that kind and the depot when the
// company numbers per depot), or rewrites `existing`: its header takes the sale's values and keeps
// its number, and the weighed line `replacedLine` (when it is still one of its lines) gives way to
// the new one, so that the document never counts the same load twice. `writer` writes for the sales
// family (sales::salesSchema). Throws on any failure (a number that cannot be drawn, a missing article,
// a database error), leaving the rest to the writer's savepoint.
WrittenSale writeWeighedSale(documents::DocumentWriter& writer, const WeighedSale& sale,
                             std::optional<qint64> existing = std::nullopt,
                             std::optional<qint64> replacedLine = std::nullopt);

} // namespace vorta::weighbridge
